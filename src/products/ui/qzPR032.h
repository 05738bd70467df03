// "Stocks" (PR032): the stock of one product in three tabs, "  por
// Almacén  " (TqzPR032S), "  por Lotes  " (TqzPR032L) and "  por Variantes
// " (the variant stock grid TqzPR002VS), opening on the variants of a
// product with variants, else on the batches of a traced one, else on the
// warehouses. Opened by class name with a product code, or docked by a
// window that hands its own TdcProductos as link caller (the product then
// follows it). Each tab's window is made again, on the same product, when
// its tab is chosen.
//
// TqzPR032S "Stocks" (one window for both callers: docked, alone with a
// product code, and as TqzPR032E with [company, product], where choosing a
// row returns its warehouse): every active warehouse of the company once,
// with the product's stock, minimum, locations, pending orders and
// production, average cost, stock value and last movement
// (stock::TqzGetStockAlmacenes); "Ubicación", "Ubicación 2" and "Stock
// Mínimo" are typed in the grid and written at once
// (stock::GuardarPlanificacionStock); the buttons of the figures open the
// stock ledger (TqzPR030), the product history (TqzPR002H) and the pending
// detail lists (TqzPR002P, TqzPR002R) of the row's warehouse.
//
// TqzPR032L "Stocks por Lotes": the batches of the product as the batch
// picker lists them, read only; "Ubicación" shows where the current row's
// batch lies on production pallets (TqzPR002FU).
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulTabs.h"
#include "products/ui/qzProductoDetalle.h"

class TkxMemoryDataSet;
class TkxQuery;

namespace stock {
class TqzGetStockAlmacenes;
}

namespace products {

class TqzPR032 : public TkxModuleFormTabs {
    Q_OBJECT
public:
    using TkxModuleFormTabs::TkxModuleFormTabs;
    void mfOnCreate() override;
    void OpenData() override;
    void AfterShowModule() override;
    void Navigate(int kind) override;
    TdcProductos* dcProductos = nullptr;

protected:
    void TabChanged(int newIndex) override;

private:
    TProductoDeVentana m_producto;
};

class TqzPR032S : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void OpenRecord() override;

    // The rows shown ("Stocks").
    TkxMemoryDataSet* Stocks() const;
    QString Codigo() const { return m_producto.Codigo(); }
    // Reads the rows again for the product shown.
    void Recargar();
    // The warehouse chosen (TqzPR032E; empty until a row is chosen).
    QString AlmacenElegido;

protected:
    // The company of the rows: the open one, or the link's (TqzPR032E).
    virtual int Empresa() const;
    virtual void SeleccionarProducto();
    TProductoDeVentana m_producto;

private:
    void AbrirDetalle(const QString& clase, bool modal);
    stock::TqzGetStockAlmacenes* m_lector = nullptr;
    QObject* m_filas = nullptr;
    QString m_cargado;
    bool m_cargando = false;
};

// TqzPR032S of another company's product: the link's key is [company,
// product]; choosing a row closes it with OK and its warehouse.
class TqzPR032E : public TqzPR032S {
    Q_OBJECT
public:
    using TqzPR032S::TqzPR032S;

protected:
    int Empresa() const override;
    void SeleccionarProducto() override;
};

class TqzPR032L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TkxQuery* Query() const { return m_query; }

private:
    TProductoDeVentana m_producto;
    TkxQuery* m_query = nullptr;
};

} // namespace products
