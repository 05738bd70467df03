// "Diario de Comisiones" (VE422, menu Ventas > Vendedores > Diario
// Comisiones): a list report of the invoices' commissions, one line per
// invoice and agent, with its invoice and agent. A line opens its invoice
// (window TqzVE402). The option "Solo Totales" prints the totals only.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace sales {

class TdcFacturasVentas;
class TdcFacturasVentasComi;
class TdcVendedores;

namespace qzVE422 {

class TqrDiarioComisiones : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrDiarioComisiones(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    TdcFacturasVentasComi* dcFacturasVentasComi = nullptr;
    TdcFacturasVentas* dcFacturasVentas = nullptr;
    TdcVendedores* dcVendedores = nullptr;
};

} // namespace qzVE422

class TqzVE422 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzVE422::TqrDiarioComisiones* report = nullptr;
};

} // namespace sales
