// The detail lists that explain a stock figure of one product, list
// reports on their own connection opened from the figure with [product,
// warehouse] (an empty warehouse: all) or the texts set before they show:
// "Detalle Stock Pdt. Recibir" (TqzPR002R: the lines of purchase orders
// whose header is not in state 2), "Detalle Stock Producto" (TqzPR002S: the
// movements, also by batch, expiry date and a date filter), and, through
// the same base, the sales side's "Detalle Stock Pdt. Servir" (TqzPR002P in
// sales_ui). The order lists' columns are the fields of their line
// component; "Solo Totales" prints the band totals only; a row drills down
// into its order window ([2, number]) or, for a movement, its document.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace products {

// The pending-order list of one side: header and lines of the orders (the
// tables named so) and the products, with the header's state condition.
class TqrDetallePedidos : public TkxQueryLineReport {
    Q_OBJECT
public:
    struct TLado {
        QString TablaCab, TablaLin, Estado, Ventana;
        // The header and line components on the report's connection.
        std::function<TkxDataComponent*(QObject* owner, TkxConnection* conexion)> Cabecera, Lineas;
    };
    TqrDetallePedidos(QObject* owner, const TLado& lado);
    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;
    const TLado& Lado() const { return m_lado; }

private:
    TLado m_lado;
};

// The window of a detail list: the texts its opener sets, or the link's
// [product, warehouse], become field filters before it shows.
class TqzDetalleStock : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void BeforeShowModule() override;
    QString Producto, Almacen;
    // TqzPR002S only: batch, and date filter texts (".." + a date: up to it).
    QString Lote, Fecha, FechaCaducidad;

protected:
    // The table whose Producto and Almacen the texts filter.
    QString m_tabla;
};

// "Detalle Stock Pdt. Recibir".
class TqzPR002R : public TqzDetalleStock {
    Q_OBJECT
public:
    using TqzDetalleStock::TqzDetalleStock;
    void mfOnCreate() override;
    TqrDetallePedidos* report = nullptr;
};

// The movements of a product.
class TqrMovimientosProducto : public TkxQueryLineReport {
    Q_OBJECT
public:
    explicit TqrMovimientosProducto(QObject* owner);
    void DrillDown(const QString& key) override;
};

// "Detalle Stock Producto".
class TqzPR002S : public TqzDetalleStock {
    Q_OBJECT
public:
    using TqzDetalleStock::TqzDetalleStock;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    TqrMovimientosProducto* report = nullptr;
};

// Opens the document of a movement by its origin and document (nothing for
// an origin without a window).
void AbrirDocumentoMovimiento(int origen, const QString& documento);

// Makes `window` the detail list of a side's pending orders under `titulo`.
TqrDetallePedidos* PrepararDetallePedidos(TqzDetalleStock* window, const QString& titulo, const TqrDetallePedidos::TLado& lado);

} // namespace products
