// "Inventario por Lotes" (PR355) and "Inventario por Lotes y Almacenes"
// (PR355A): the stock of each batch and expiry date (of every product, or
// per warehouse too) with the quantity-weighted average cost of its
// entries, its value, the dates of its last entry and of its production
// and the days since each; batches that cancel out are not listed, the
// period gives the net of its movements. A line's "Movimientos", "Ficha
// Producto" and "Realizar un Traspaso" act on the line picked (a double
// click on it opens its movements at once).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "stock/ui/qrInventarioDerivado.h"

class QMenu;

namespace stock {
namespace qzPR355 {

class TqrIventarioLotes : public TqrInventarioDerivado {
    Q_OBJECT
public:
    explicit TqrIventarioLotes(QObject* owner, bool porAlmacen = false);
    void BeforeGenerate(TLineReport* engine) override;
    bool PorAlmacen() const { return m_porAlmacen; }

    // The line picked last: product, batch, expiry date and warehouse
    // ("Nulo" for what it does not hold; the warehouse empty in the plain
    // inventory).
    QString Producto, Lote, FechaCaducidad, Almacen;
    Money Stock;
    void Recordar(const Variant& clave);
    void Movimientos();
    void FichaProducto();
    void RealizarTraspaso();

protected:
    void DefinirConsulta(TkxQueryMaker* maker) override;

private:
    // Whether the batch had entries, and their average net price.
    bool Costeado() const;
    Money Coste() const;
    bool m_porAlmacen;
    TkxQueryCol* m_colStock = nullptr;
    TkxQueryCol* m_colImporte = nullptr;
    TkxQueryCol* m_colCantidad = nullptr;
    TkxQueryCol* m_colUltimaEntrada = nullptr;
    TkxQueryCol* m_colProduccion = nullptr;
    QString m_almacenes;
};

class TqrIventarioLotesDetalleAlmacen : public TqrIventarioLotes {
    Q_OBJECT
public:
    explicit TqrIventarioLotesDetalleAlmacen(QObject* owner) : TqrIventarioLotes(owner, true) {}
};

} // namespace qzPR355

class TqzPR355 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzPR355::TqrIventarioLotes* report = nullptr;

protected:
    // The report and the line actions on it.
    void Preparar(qzPR355::TqrIventarioLotes* informe, const QString& titulo);
    QMenu* m_menuLinea = nullptr;
};

class TqzPR355A : public TqzPR355 {
    Q_OBJECT
public:
    using TqzPR355::TqzPR355;
    void mfOnCreate() override;
};

} // namespace stock
