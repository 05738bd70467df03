// "Inventario por Lotes (Próximos a Caducar)" (PR362): the batches in stock
// today (never those at 0) that expire within "Dias que faltan para
// Caducar" days or have already expired; batches without an expiry date
// are left out. A line opens its movements.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInventarioDerivado.h"

namespace stock {
namespace qzPR362 {

class TqrIventarioLotes : public TqrInventarioDerivado {
    Q_OBJECT
public:
    explicit TqrIventarioLotes(QObject* owner);
    void DrillDown(const QString& key) override;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    QString m_almacenes;
};

} // namespace qzPR362

class TqzPR362 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR362::TqrIventarioLotes* report = nullptr;
};

} // namespace stock
