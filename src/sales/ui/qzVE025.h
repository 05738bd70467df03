// "Cartas a Clientes" (menu "Ventas > Clientes > Cartas", code VE025): a
// letter design over the customers, with their address blocks, the
// company's creditor identifier ("Direcciones".IDPresentador) and the
// customer's default bank account.
#pragma once

#include "sales/ui/qrEtiquetasClientes.h"

namespace sales {

class TdcClientesCtaPago;

namespace qzVE025 {
class TqrClientesEtiquetas : public TqrEtiquetasClientesBase {
    Q_OBJECT
public:
    TqrClientesEtiquetas(QObject* owner, TkxConnection* connection);
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcClientesCtaPago* dcCuentas = nullptr;
};
} // namespace qzVE025

class TqzVE025 : public TkxModulePageLabels {
    Q_OBJECT
public:
    using TkxModulePageLabels::TkxModulePageLabels;
    void mfOnCreate() override;
    qzVE025::TqrClientesEtiquetas* report = nullptr;
};

} // namespace sales
