// "Inventario por Lotes" (PR360, valued at the manual batch costs): one
// line per product, batch and expiry date with its stock over the period
// and warehouse chosen ("Periodo" gives the net movement of the period, not
// the stock at its end), its manual cost and value; "Solo con Movimiento"
// off lists every product, "Mostrar Sin Stock" off only batches in
// positive stock. A line opens its movements ("Nulo" for an empty batch).
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInventarioDerivado.h"

namespace stock {
namespace qzPR360 {

class TqrIventarioLotes : public TqrInventarioDerivado {
    Q_OBJECT
public:
    explicit TqrIventarioLotes(QObject* owner);
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    TkxQueryCol* m_colCoste = nullptr;
    TkxQueryCol* m_colStock = nullptr;
};

} // namespace qzPR360

class TqzPR360 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR360::TqrIventarioLotes* report = nullptr;
};

} // namespace stock
