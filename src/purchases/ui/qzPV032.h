// "Histórico Compras Productos Fitosanitarios" (menu "Compras >
// Proveedores > Compras Fitosanitarios", code PV032, shown when the company
// controls phytosanitary products): the purchase delivery-note lines with
// their supplier and product, and the product's phytosanitary classes in
// alphabetical order, each followed by ";". A line opens its delivery note
// (PV302).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxTablesLineReport.h"

namespace purchases {

namespace qzPV032 {
class TqrLineReport : public TkxTablesLineReport {
    Q_OBJECT
public:
    TqrLineReport(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzPV032

class TqzPV032 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace purchases
