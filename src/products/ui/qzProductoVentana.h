// What the windows hanging off one product share (pictures, links,
// translations, phases, allergens, phytosanitary classes): the product is
// the caller's product component when the link hands one (shared: not
// posted, counted or closed here, and the window closes with its caller),
// else one of the window's own, selected by the link value (the product's
// code). The window's detail component follows the product; navigation
// moves the product (a failed move beeps); a pending edit of the product is
// posted before a detail row is inserted or posted; a user who may not
// change products gets the window read-only.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QPointer>
#include <functional>

class TkxModuleDBForm;
class TkxDataComponent;

namespace products {

class TdcProductos;

class TProductoDeVentana {
public:
    TProductoDeVentana() = default;
    // The detail stops following the product (the window is going).
    ~TProductoDeVentana();
    TProductoDeVentana(const TProductoDeVentana&) = delete;
    TProductoDeVentana& operator=(const TProductoDeVentana&) = delete;

    // Sets the window up: product first, then the detail, main dataset the
    // product; `cargar` reads the detail rows of the product whose code it
    // gets ("" without one) and runs on every change of the product.
    void Enlazar(TkxModuleDBForm* window, TkxDataComponent* detalle, std::function<void(const QString&)> cargar);
    // Opening the data: the own product selected by the link value, then
    // the rows read.
    void Abrir();
    void Navegar(int kind);
    // The product's code ("" without one).
    QString Codigo() const;
    // Reads the rows again (unless suppressed).
    void Recargar();
    // Posts a pending edit or insert of the product.
    void PostarProducto();
    // Read-only for a user who may not change products; after the datasets
    // are in place.
    void AplicarPermiso();

    TdcProductos* dcProductos = nullptr;
    bool Propio = false;
    bool SinRecarga = false;

private:
    TkxModuleDBForm* m_window = nullptr;
    QPointer<TkxDataComponent> m_detalle;
    std::function<void(const QString&)> m_cargar;
};

// Whether the logged-in user may change products (his products permission
// is 0).
bool PuedeModificarProductos();

// A grid of one product's detail rows (links PR013, translations PR018,
// phases PR027).
class TqzProductoGrid : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProductos* dcProductos() const { return producto.dcProductos; }
    TProductoDeVentana producto;

protected:
    // Sets up the product and the detail component with the window's
    // title and default columns; LoadRows reads the rows.
    void SetUp(TkxDataComponent* dc, const QString& title, const QString& columns);
    virtual void LoadRows(const QString& codigo) = 0;
};

// A grid of one product's codes of a master (allergens, phytosanitary
// classes): a code that the master does not hold is refused with the
// master's not-found error.
class TqzProductoCodigosGrid : public TqzProductoGrid {
    Q_OBJECT
public:
    using TqzProductoGrid::TqzProductoGrid;

protected:
    // The detail dc, its code column, the master that holds the codes.
    void SetUpCodigos(TkxDataComponent* dc, const QString& column, TkxDataComponent* maestro, const QString& title);
    void LoadRows(const QString& codigo) override;

private:
    TkxDataComponent* m_dc = nullptr;
    QString m_column;
};

} // namespace products
