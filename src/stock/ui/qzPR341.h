// "Diario de Movimientos" (PR341): one line per movement with its entry or
// exit units and amount and the running balances; the balance of a detail
// line runs from the start of the report to the end (across products), a
// summary line shows the net of its group. "Solo Totales" prints the
// summaries only. A line opens its document by the movement's origin (work
// orders and the origins without a window open nothing).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInformesStock.h"

#include <array>

namespace stock {

class TqrConsultaMovimientos : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrConsultaMovimientos(QObject* owner);
    void BeforeGenerate(TLineReport* engine) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;
    void DrillDown(const QString& key) override;

    Money SaldoUnidades(TLineSummaryLevel level) const;
    Money SaldoImporte(TLineSummaryLevel level) const;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    static constexpr int kNiveles = 6;
    std::array<Money, kNiveles> m_unidades{};
    std::array<Money, kNiveles> m_importe{};
    TkxQueryCol* m_colImporte = nullptr;
    TkxQueryCol* m_colTipo = nullptr;
    TkxQueryCol* m_colUnidades = nullptr;
};

class TqzPR341 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrConsultaMovimientos* report = nullptr;
};

} // namespace stock
