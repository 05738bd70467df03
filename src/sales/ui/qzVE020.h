// "Listado de Clientes" (menu "Ventas > Clientes > Listado", code VE020):
// the customers with their category, zone, sales agent, activity, payment
// method, default delivery address and default bank account; prospects
// never; a user limited to his own agent's customers sees those only. A
// line opens the customer card.
#pragma once

#include "sales/ui/qrListadosClientes.h"

namespace sales {

namespace qzVE020 {
class TqrClientes : public TqrListadoClientes {
    Q_OBJECT
public:
    TqrClientes(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzVE020

class TqzVE020 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace sales
