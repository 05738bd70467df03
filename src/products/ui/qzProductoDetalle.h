// What the detail grids of a product share (units TqzPR003, special
// tariffs TqzPR006, stocks TqzPR032E, kit components TqzPR102, and the
// customer prices of sales): the product is the caller's TdcProductos when
// the link hands one (shared: not posted, counted nor closed here; the
// window closes with its caller), else one of the window's own that selects
// the product the link's key names. The detail rows follow the product
// through a master/detail link; navigation moves the product, and a failed
// move beeps.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxConnection;
class TkxDataComponent;

namespace products {

class TdcProductos;

class TqzProductoDetalle : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProductos* dcProductos = nullptr;
    // The product's code ("" without one).
    QString Codigo() const;
    bool ProductoCompartido() const { return !m_ownMaster; }

protected:
    // Takes or makes the product component and links the detail component
    // to it (master change: LoadRows), with the window's title, default
    // columns and caption fields.
    void SetUp(TkxDataComponent* detalle, const QString& title, const QString& columns, const QString& captionFields);
    virtual void LoadRows(const QString& codigo) = 0;
    // A new detail row's defaults (its product's code is in place).
    virtual void NuevoDetalle() {}
    // Selects the product by the link's key (an own product only).
    virtual void SelectProducto();
    // The rows are loaded only while the product's query is open.
    bool SoloConProductoAbierto = false;
    // A pending edit of the product is posted.
    void PostProducto();
    // ... before a detail row is inserted or posted.
    void PostProductoAntesDeDetalle(TkxDataComponent* detalle);
    // Read-only for a user whose products permission is not 0; true when
    // the window was made read-only.
    bool SoloLecturaSinPermisoProductos();
    // A connection of the window's own, opened.
    TkxConnection* ConexionPropia();

private:
    bool m_ownMaster = false;
    TkxConnection* m_own = nullptr;
};

// Chains a handler before whatever the dataset event already runs.
void Antes(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler);

} // namespace products
