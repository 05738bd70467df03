// "Inventario Valorado" (PR351): one line per product with its stock,
// units in and out, cost (average restarted when the stock ran out, or the
// last cost), values, the dates of its last entry and exit (regularisations
// aside), its stock-outs and packages, up to "Fecha Cálculo" and in the
// warehouses chosen. "Últ. Entrada este entre" and "Últ. Salida este entre"
// take a period (a single date is refused with an example). A line opens
// the product's movements up to the calculation date.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInformesStock.h"

namespace stock {

class TqmProductoStockValorado;

namespace qzPR351 {

class TqrInventarioProductos : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrInventarioProductos(QObject* owner);
    void BeforeGenerate(TLineReport* engine) override;
    void AfterGenerate() override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void DrillDown(const QString& key) override;
    TqmProductoStockValorado* Valorado() const { return m_valorado; }

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    // The period of a "last entry/exit" option checked: a range, not one day.
    void ComprobarPeriodo(const QString& nombre, const QString& quien) const;
    QString FechaCalculo() const;
    TqmProductoStockValorado* m_valorado;
    TkxQueryCol* m_colEnvase = nullptr;
    TkxQueryCol* m_colUltEntrada = nullptr;
    TkxQueryCol* m_colUltSalida = nullptr;
    QString m_almacenes;
};

} // namespace qzPR351

class TqzPR351 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR351::TqrInventarioProductos* report = nullptr;
};

} // namespace stock
