// "Histórico Ventas Fitosanitarios a Clientes" (code VE032): the delivery
// note lines with their customer, product and the product's usual supplier,
// and the product's phytosanitary classes in alphabetical order, each
// followed by ";". A line opens its delivery note (VE302), modally.
#pragma once

#include "sales/ui/qrListadosClientes.h"

namespace sales {

namespace qzVE032 {
class TqrLineReport : public TqrListadoClientes {
    Q_OBJECT
public:
    TqrLineReport(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;
};
} // namespace qzVE032

class TqzVE032 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace sales
