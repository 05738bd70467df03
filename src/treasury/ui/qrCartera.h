// The list report of a portfolio's pending bills: "Listado de Cartera
// Cobros" (TqzCA620, the receivables) and "Listado de Pagos" (TqzCA420,
// the payables). The bills with their account, customer or supplier, bank,
// bill type, payment method and sales agent as sources, pending only
// unless "Incluir Cancelados", "Solo Totales" leaving the total lines; the
// column "_Acumulado" ("Acumulado") shows a running total of the pending
// amount: six totals, one per grouping level (0 the whole list), each
// detail line adding to all six, a level's set back to zero once its total
// line is printed, each line showing its own level's. A line opens the bill
// in "Efecto a Cobrar" (TqzCA601) or "Efecto a Pagar" (TqzCA401).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/kxQueryLineReport.h"
#include "treasury/ui/qrEfectosComun.h"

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

    // The grouping level of a detail line: the deepest grouping in use.
    int NivelDetalle() const;

protected:
    TqrCartera(QObject* owner, TkxConnection* connection, portfolio::TCartera cartera);

private:
    portfolio::TCartera m_cartera;
    TAcumulados m_acumulado;
};

} // namespace treasury
