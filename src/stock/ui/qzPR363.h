// "Informe Stock a Reponer" (PR363): every product of the company with its
// stock, its minimum, what is still to receive and to serve up to the
// forecast date ("Calcular nescesidades hasta Fecha"), its last sale and,
// when "Calcular Ventas Previstas" is on, the units delivered in the
// history period ("según Período Histórico", of a series) and the sales
// they let one expect; the virtual stock, the urgent quantity against the
// minimum and the one that subtracts the expected sales (the rules of
// pcStockAReponer). The line's menu makes a purchase order of its product,
// purchase orders for every line by supplier (from the first line, all in
// one transaction), supply and production orders, and opens the documents
// behind each figure; a click on a figure opens what explains it.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/pcStockAReponer.h"
#include "stock/ui/qrInformesStock.h"

namespace stock {

class TqrStockAReponerBase : public TqrInformeStock {
    Q_OBJECT
public:
    explicit TqrStockAReponerBase(QObject* owner);
    void BeforeDefineQuery() override;
    void FilterRecord(const Variant& values, bool& reject) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;

    // The quantity the single-product actions take: the forecast column's
    // value on the current line when sales are forecast and the layout has
    // it, else the urgent column's, else 0.
    Money GetCantidadAReponer() const;
    // The derived tables' text (their values bound on the maker).
    QString BuildCalculoStockSQL(TkxQueryMaker* maker);
    QString BuildVentasSinTemporadaSQL(TkxQueryMaker* maker);

    // The line menu's actions.
    void CrearPedidoCompra();
    void CrearPedidosAutomaticos();
    void DetallePorDia();
    void PendienteRecibir();
    void PendienteServir();
    void MovimientosPeriodo();
    void FichaProducto();
    void Stocks();
    void CrearOrdenAprovisionamiento();
    void VerOrdenesAprovisionamiento();
    void PlanificarProduccion();
    void Planificaciones();
    void PrevistoSalirProduccion();
    void PrevistoEntrarProduccion();

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    // The row of the report's line table holding the product, -1 when none.
    int FilaProducto(const QString& producto) const;
    // Whether the layout has the engine column.
    bool TieneColumna(const QString& nombre) const;
    void AccionColumna(const QString& campo);
    void AbrirPorNombre(const QString& clase);
    QDate FechaPrevision() const;

    TFigurasReposicion Figuras() const;
    THorizonteReposicion m_horizonte;
    TLineaReposicion m_linea;
    QString m_almacenes;
    // What each product had to receive when the run read its figures: the
    // orders made from the run leave out a product ordered since.
    QHash<QString, Money> m_pendientesLeidos;
    QString m_periodo;
    QDate m_desde, m_hasta;
    QList<TkxQueryCol*> m_fijas;
    TkxQueryCol* m_colSalidas = nullptr;
    TkxQueryCol* m_colPlazo = nullptr;
};

class TqrStockAReponer : public TqrStockAReponerBase {
    Q_OBJECT
public:
    using TqrStockAReponerBase::TqrStockAReponerBase;
};

class TqzPR363 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrStockAReponer* report = nullptr;

};

} // namespace stock
