// "Histórico Proveedores" (menu "Compras > Proveedores > Histórico", code
// PV031): the purchase delivery-note lines with their note, supplier and
// product, "Importe (DL)" (the line's amount at its note's rate) and the
// option "Solo Totales"; a line opens its delivery note (TqzPV302). Its
// report is also the supplier history's.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "products/ui/qzPR034.h"

namespace purchases {

namespace qzPV031 {
class TqrLineReport : public products::TqrHistoricoCompras {
    Q_OBJECT
public:
    TqrLineReport(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzPV031

class TqzPV031 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace purchases
