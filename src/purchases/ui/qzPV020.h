// "Listado de Proveedores" (menu "Compras > Proveedores > Listado", code
// PV020): the suppliers with their category, activity, payment method,
// bank and chosen payment account. A line opens the supplier card.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxTablesLineReport.h"

namespace purchases {

namespace qzPV020 {
class TqrProveedores : public TkxTablesLineReport {
    Q_OBJECT
public:
    TqrProveedores(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
};
} // namespace qzPV020

class TqzPV020 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
};

} // namespace purchases
