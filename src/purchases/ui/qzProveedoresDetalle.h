// What the windows over a supplier's rows share (accounts PV005, notes
// PV003, tariffs PV007, links PV008, contacts PV009): the supplier is the
// card's component when the link hands one (shared: neither posted, counted
// nor closed here, and the window follows the card), else one of their own
// reading the supplier the link names (a code, or a key whose first value
// is the code). The supplier is posted before a row of its own is inserted
// or posted (the rows refer to the stored supplier); the rows follow the
// supplier; navigation moves the supplier (none to move to: a beep). A
// user whose suppliers right is read only changes nothing.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>
#include <optional>

class TkxDataComponent;

namespace purchases {

class TdcProveedores;

// The supplier's code of a link value: the value itself, or the first
// value of a key; nullopt for anything else.
std::optional<int> CodigoProveedorDeVinculo(const Variant& value);

class TProveedorVentana {
public:
    // Takes the caller's TdcProveedores when the link hands one, else
    // creates one on the connection; makes `detalle` the supplier's detail
    // (the supplier posted before its insert and post) and reads its rows
    // with `cargar` whenever the supplier moves to another code.
    void Preparar(TkxModuleDBForm* window, TkxConnection* connection, TkxDataComponent* detalle, std::function<void()> cargar);
    // Reads the supplier the link names (own component only), then the rows.
    void Abrir(const Variant& linkValue);
    // Moves the supplier (0 first, 1 prior, 2 next, 3 last); false when
    // there is none to move to.
    bool Navegar(int kind);
    bool HayProveedor() const;
    // The supplier's code; one no supplier has without a supplier.
    int Codigo() const;
    // Posts the supplier when it has pending changes.
    void GuardarProveedor();
    // Reads the rows now.
    void Cargar();

    TdcProveedores* dcProveedores = nullptr;
    bool Propio = false;

private:
    TkxDataComponent* m_detalle = nullptr;
    std::function<void()> m_cargar;
    std::optional<int> m_leido;
};

class TqzProveedorDetalleGrid : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    void Navigate(int kind) override;
    // Reads the supplier's rows again.
    virtual void LoadRows();

    TdcProveedores* dcProveedores() const { return Proveedor.dcProveedores; }
    TProveedorVentana Proveedor;

protected:
    // Sets the window up over the detail component: title, default
    // columns and the order of its rows.
    void SetUp(TkxDataComponent* dc, const QString& title, const QString& columns, const QString& order);
    TkxDataComponent* m_dc = nullptr;
    QString m_order;
};

} // namespace purchases
