// The variant grids of a product: every variant laid out as an indented
// list (TpcVariantes of products/dmVariantes.h), with a view menu on the
// caption bar that puts any dimension first. The product is the caller's
// TdcProductos when the window is opened with one (shared: not posted,
// counted or closed here, and the window closes with the card), else one
// of its own reading the product whose code the link gives. The product
// record is never edited here. Three windows derive from it and differ in
// mode: prices (TqzPR002VT), stocks (TqzPR002VS) and the quantities
// selector (TqzPR002VU).
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QPointer>

class QLabel;
class QMenu;
class QPainter;
class QRect;
class TColumn;

namespace stock {
class TqmStockProductoPorVariantes;
}

namespace products {

class TdcProductos;
class TpcVariantes;

class TqzPR002BaseV : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void DoneModule() override;
    void OpenData() override;
    void DataChanged() override;
    void ReloadData() override;
    void Navigate(int kind) override;

    // Rebuilds the list (the selector also places the line's quantity).
    virtual void CargarVariantes();
    // Accepts the window (the selector).
    virtual void Aceptar() {}

    // Makes the list for the mode and shows it in the grid.
    void SetModo(int modo);
    // The view menu of the product and the caption bar.
    void CrearMenuVer();
    void ActualizarVer();
    // Chooses the view that puts the dimension first.
    void Ver(int dimension);
    // A column for every warehouse field the grid does not show yet.
    void AddColumnasAlmacenes();

    TdcProductos* dcProductos = nullptr;
    TpcVariantes* Variantes() const { return m_pc; }
    QLabel* CaptionBar() const { return m_captionBar; }
    QMenu* MenuVer() const { return m_menuVer; }

private:
    void PintarCelda(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);
    QString Codigo() const;

    TpcVariantes* m_pc = nullptr;
    stock::TqmStockProductoPorVariantes* m_stock = nullptr;
    QLabel* m_captionBar = nullptr;
    QMenu* m_menuVer = nullptr;
    bool m_ownProduct = false;
    QString m_cargado;
    bool m_forzar = false;
};

} // namespace products
