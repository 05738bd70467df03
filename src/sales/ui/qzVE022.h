// "Listado Dtos. Clientes/Productos" (code VE022): one line per special
// price of a customer, with the customer and the product; a line opens the
// customer's special prices (VE007).
#pragma once

#include "sales/ui/qrListadosClientes.h"

namespace sales {

namespace qzVE022 {
class TqrLineReport : public TqrListadoClientes {
    Q_OBJECT
public:
    TqrLineReport(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzVE022

class TqzVE022 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace sales
