// "Informe de Roturas de Stock" (PR358): the product and warehouse pairs
// of the kept stocks whose running stock (from their first movement) was
// at or below 0 after at least one movement of "Periodo Calculo", with the
// count of those stock-outs, the current stock and the last entry and exit
// (regularisations aside). A line opens its movements in that warehouse.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInformesStock.h"

namespace stock {

class TqmProductoRoturasStock;

namespace qzPR358 {

class TqrInventarioProductos : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrInventarioProductos(QObject* owner);
    void BeforeGenerate(TLineReport* engine) override;
    void AfterGenerate() override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void DrillDown(const QString& key) override;

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    TqmProductoRoturasStock* m_roturas;
};

} // namespace qzPR358

class TqzPR358 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR358::TqrInventarioProductos* report = nullptr;
};

} // namespace stock
