// What every window showing one product's detail rows shares (units PR003,
// special tariffs PR006, quantity prices PR009, links PR013, translations
// PR018, supplier tariffs PR019, phases PR027, allergens PR028,
// phytosanitary classes PR029, stocks PR032E, kit components PR102, the
// picture PR008 and the customer prices of sales): the product is the
// caller's TdcProductos when the link hands one (shared: not posted,
// counted nor closed here; the window closes with its caller), else one of
// the window's own that selects the product the link's key names. The
// detail rows follow the product through a master/detail link; navigation
// moves the product, and a failed move beeps. A pending edit of the
// product can be posted before a detail row is inserted or posted (the
// rows are not read again meanwhile); a user whose products right is not 0
// can be kept from changing anything.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QPointer>
#include <functional>

class TkxConnection;
class TkxDataComponent;
class TkxModuleDBForm;

namespace products {

class TdcProductos;

// Whether the logged-in user may change products (his products right is 0).
bool PuedeModificarProductos();

// Chains a handler before whatever the dataset event already runs.
void Antes(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler);

// The product of a window and its link with the window's detail component;
// the grid base below is built on it, and a window of another kind (the
// picture) uses it as a member.
class TProductoDeVentana {
public:
    TProductoDeVentana() = default;
    // The detail stops following the product (the window is going).
    ~TProductoDeVentana();
    TProductoDeVentana(const TProductoDeVentana&) = delete;
    TProductoDeVentana& operator=(const TProductoDeVentana&) = delete;

    // Sets the window up: product first, then the detail (if any), main
    // dataset the product, caption "Codigo;Nombre"; `cargar` reads the
    // detail rows of the product whose code it gets ("" without one) and
    // runs on every change of the product. With `postarAntes` a pending
    // edit of the product is posted before a detail row is inserted or
    // posted.
    void Enlazar(TkxModuleDBForm* window, TkxDataComponent* detalle, std::function<void(const QString&)> cargar,
                 bool postarAntes = true);
    // Opening the data: the own product selected (by `Seleccionar`, else
    // by the link value), then the rows read.
    void Abrir();
    void Navegar(int kind);
    // The product's code ("" without one).
    QString Codigo() const;
    // Reads the rows again (unless suppressed).
    void Recargar();
    // Posts a pending edit or insert of the product, the rows not read
    // again meanwhile.
    void PostarProducto();
    // A pending edit of the product is posted before a row of `detalle`
    // is inserted or posted.
    void PostarAntesDe(TkxDataComponent* detalle);
    // Read-only for a user who may not change products; after the datasets
    // are in place.
    void AplicarPermiso();

    TdcProductos* dcProductos = nullptr;
    bool Propio = false;
    bool SinRecarga = false;
    std::function<void()> Seleccionar;

private:
    TkxModuleDBForm* m_window = nullptr;
    QPointer<TkxDataComponent> m_detalle;
    std::function<void(const QString&)> m_cargar;
};

// The grid base of a product's detail rows.
class TqzProductoDetalle : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;

    TdcProductos* dcProductos = nullptr;
    // The product's code ("" without one).
    QString Codigo() const;
    bool ProductoCompartido() const { return !m_producto.Propio; }
    TkxDataComponent* Detalle() const { return m_detalle; }

protected:
    // Takes or makes the product component and links the detail component
    // to it (master change: LoadRows), with the window's title, default
    // columns and caption fields; applies the options below that are set.
    void SetUp(TkxDataComponent* detalle, const QString& title, const QString& columns,
               const QString& captionFields = QStringLiteral("Codigo;Nombre"));
    // A grid of codes of a master (column `column` of the detail): a code
    // the master does not hold is refused with the master's not-found
    // error; the rows are ordered by the code.
    void SetUpCodigos(TkxDataComponent* detalle, const QString& column, TkxDataComponent* maestro, const QString& title);
    // Reads the product's rows: by default those whose Producto is the
    // code, ordered by OrdenDetalle.
    virtual void LoadRows(const QString& codigo);
    // A new detail row's defaults (its product's code is in place).
    virtual void NuevoDetalle() {}
    // Selects the product by the link's key (an own product only).
    virtual void SelectProducto();
    // Whether the user may change nothing here: logged in with a products
    // right other than 0.
    virtual bool SoloLectura() const;

    // Options, set before SetUp.
    // The rows are loaded only while the product's query is open.
    bool SoloConProductoAbierto = false;
    // A pending edit of the product is posted before a row is inserted or
    // posted.
    bool PostarProductoAntes = false;
    // The window is made read-only when SoloLectura().
    bool PermisoProductos = false;
    // The order of the rows that LoadRows reads by default.
    QString OrdenDetalle;

    // A pending edit of the product is posted (the rows not read again).
    void PostProducto();
    // ... before a row of `detalle` is inserted or posted.
    void PostProductoAntesDeDetalle(TkxDataComponent* detalle);
    // Read-only (grid browsing) when SoloLectura(); true when the window
    // was made read-only.
    bool SoloLecturaSinPermisoProductos();
    // Reads the rows again (unless SinRecarga).
    void Recargar() { m_producto.Recargar(); }
    // While set, a change of the product does not read the rows again.
    bool& SinRecarga() { return m_producto.SinRecarga; }
    // A connection of the window's own, opened.
    TkxConnection* ConexionPropia();

private:
    TProductoDeVentana m_producto;
    TkxDataComponent* m_detalle = nullptr;
    TkxConnection* m_own = nullptr;
};

// The grids of PR013, PR018, PR027, PR028 and PR029: the product is posted
// before a row is written, the window is read-only for a user who may not
// change products, and the product component is read through a call.
class TqzProductoGrid : public TqzProductoDetalle {
    Q_OBJECT
public:
    using TqzProductoDetalle::TqzProductoDetalle;
    TdcProductos* dcProductos() const { return TqzProductoDetalle::dcProductos; }

protected:
    void SetUp(TkxDataComponent* detalle, const QString& title, const QString& columns);
    void SetUpCodigos(TkxDataComponent* detalle, const QString& column, TkxDataComponent* maestro, const QString& title);
};

} // namespace products
