// "Movimientos Periodo" (PR586): per product and warehouse of the kept
// stocks that moved in "Periodo" or "Periodo Comparativo" (the same range a
// year earlier, set when "Periodo" changes), the current stock, the units
// in and out of each period, what is still to receive and to serve, and
// the dates of the last sale and purchase. An empty period asks for the
// previous quarter; a period that does not end after it starts is
// refused. A line's menu opens its movements of either period; a click on
// a column runs the action of that column (the pending documents, the
// product's stock ledger, its card, the movements). `TqzPR586DD` is the
// same window under the name the planning lists open.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInformesStock.h"

namespace stock {

class TqrMovimientosPeriodo : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrMovimientosPeriodo(QObject* owner);
    void DrillDown(const QString& key) override;
    void BeforeGenerate(TLineReport* engine) override;
    // The movements of the line picked last in "Periodo", or in "Periodo
    // Comparativo".
    void MovimientosPeriodo();
    void MovimientosComparativo();
    // The same range a year earlier, in the short date format ("" when the
    // text is no valid range).
    static QString PeriodoAnterior(const QString& periodo);

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;
};

class TqzPR586 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrMovimientosPeriodo* report = nullptr;
};

class TqzPR586DD : public TqzPR586 {
    Q_OBJECT
public:
    using TqzPR586::TqzPR586;
};

} // namespace stock
