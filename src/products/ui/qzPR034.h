// The purchase history of products (module code PR034, "Histórico Compras
// Productos") and of one product (PR002HC, "Histórico Compras Producto",
// whose opener sets the supplier, dates and product filters): the lines of
// the purchase delivery notes with their product and note, and "Importe
// (DL)", the line's amount in the local currency (its amount times the
// note's rate). Restricted products are left out for a user without that
// right. "Solo Totales" shows the summary lines only; a line opens its
// delivery note (TqzPV302).
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

class TkxConnection;

namespace products {

// What the purchase histories of products (PR034) and of suppliers (PV031,
// in purchases) share over the purchase delivery-note lines: "Importe
// (DL)", the line's amount times its note's rate on a detail line (nothing
// on a total line), the option "Solo Totales", and a line that opens its
// delivery note. A descendant names its sources, joins and design; its
// DefineQuery calls this one, which adds the amount, quantity and rate.
class TqrHistoricoCompras : public TkxQueryLineReport {
    Q_OBJECT
public:
    explicit TqrHistoricoCompras(QObject* owner);

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeFillReport() override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;
};

namespace qzPR034 {

class TqrLineReport : public TqrHistoricoCompras {
    Q_OBJECT
public:
    TqrLineReport(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
};

} // namespace qzPR034

class TqzPR034 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR034::TqrLineReport* report = nullptr;
};

class TqzPR002HC : public TqzPR034 {
    Q_OBJECT
public:
    using TqzPR034::TqzPR034;
    void mfOnCreate() override;
    // Set by the opener before the window is shown.
    QString Proveedor, Fechas, Producto;
    // They become the window's field filters before its options are shown.
    void BeforeShowModule() override;
};

} // namespace products
