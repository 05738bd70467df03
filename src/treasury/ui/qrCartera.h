// The list report of the receivables portfolio (TqzCA620, "Listado de
// Cartera Cobros"): the bills to collect with their account, customer,
// bank, bill type, payment method and sales agent as sources, pending only
// unless "Incluir Cancelados", "Solo Totales" leaving the total lines; the
// column "_Acumulado" ("Acumulado") shows a running total of the pending
// amount: six totals, one per grouping level (0 the whole list), each
// detail line adding to all six, the start of a group of a level setting
// that level's back to zero, each line showing its own level's. A line
// opens the bill in "Efecto a Cobrar" (TqzCA601).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"

#include <array>

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqrCartera : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrCartera(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    portfolio::TdcEfectos* dcEfectos = nullptr;

    // The running totals, level 0 (the list) to 5.
    const std::array<Money, 6>& Acumulados() const { return m_acumulado; }
    // The grouping level of a detail line: the deepest grouping in use.
    int NivelDetalle() const;

private:
    std::array<Money, 6> m_acumulado{};
};

} // namespace treasury
