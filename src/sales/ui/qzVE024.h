// "Listado Crédito Disponible Clientes" (menu "Ventas > Clientes > Listado
// Crédito Disponible", code VE024): each customer (prospects never) with
// what he has pending (to invoice, to collect, to serve, unpaid, at risk,
// credit notes, on account), the credit consumed and the credit available
// (empty without a limit), the figures of all customers read at once
// (TCreditoClientesListado). "Mostrar": all, only with the credit exceeded,
// only with credit consumed, only with a limit. A user limited to his own
// agent's customers sees those only. A line opens the customer card.
#pragma once

#include "sales/pcListadosClientes.h"
#include "sales/ui/qrListadosClientes.h"

namespace sales {

namespace qzVE024 {
class TqrClientes : public TqrListadoClientes {
    Q_OBJECT
public:
    TqrClientes(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void FilterRecord(const Variant& values, bool& reject) override;

    TCreditoClientesListado* Credito = nullptr;
    // The figures of the line being written.
    TCreditoCliente Actual;

private:
    void AddColumn(const char* name, const char* caption, Money TCreditoCliente::*member, bool emptyWithoutLimit = false);
};
} // namespace qzVE024

class TqzVE024 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace sales
