/*
 * Ties a window's detail rows to one supplier. Preparar shares the supplier component of the
 * calling window or creates its own, Abrir selects the supplier and loads, and a later change of
 * supplier reloads through Cargar. TqzProveedorDetalleGrid builds on this for a grid: SetUp must
 * run before OpenData, because it supplies the load function and the supplier component.
 */
#include "purchases/ui/qzProveedoresDetalle.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDlgs.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/pcFichaProveedores.h"

#include <limits>

namespace purchases {

namespace {
// A code no supplier has: what a window without supplier selects.
constexpr int kNingunProveedor = std::numeric_limits<int>::min();
} // namespace

// Takes a single value or the first of a list: " 42 " gives 42, while an empty list or "12A" gives
// no code.
std::optional<int> CodigoProveedorDeVinculo(const Variant& value)
{
    if (value.IsEmpty()) return std::nullopt;
    const Variant first = value.IsArray() ? (value.ToArray().isEmpty() ? Variant() : value.ToArray().first()) : value;
    if (first.IsEmpty()) return std::nullopt;
    bool ok = false;
    const int codigo = first.ToString().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return codigo;
}

void TProveedorVentana::Preparar(TkxModuleDBForm* window, TkxConnection* connection, TkxDataComponent* detalle,
                                 std::function<void()> cargar)
{
    // The cast fails when the caller is no supplier component or is absent, and the window then
    // creates its own.
    dcProveedores = dynamic_cast<TdcProveedores*>(window->Link().Caller.data());
    Propio = dcProveedores == nullptr;
    if (Propio) dcProveedores = CreateDataComponent<TdcProveedores>(window, connection);
    m_detalle = detalle;
    m_cargar = std::move(cargar);
    detalle->SetMasterDataSet(dcProveedores->Query());
    // A pending supplier is saved before a detail row is inserted or posted, so the row has a
    // stored supplier to refer to.
    const auto guardar = [this](TDataSet*) { GuardarProveedor(); };
    detalle->Query()->BeforeInsert = guardar;
    detalle->Query()->BeforePost = guardar;
    detalle->OnMasterChange = [this](TkxDataComponent*) {
        // Changes that leave the code the same do not reload the rows.
        if (m_leido && *m_leido == Codigo()) return;
        Cargar();
    };
}

void TProveedorVentana::Abrir(const Variant& linkValue)
{
    // A shared component keeps the caller's supplier; moving it here would move the caller too.
    if (Propio) dcProveedores->SelectByPK(Variant(CodigoProveedorDeVinculo(linkValue).value_or(kNingunProveedor)));
    Cargar();
}

void TProveedorVentana::Cargar()
{
    // Noted before loading, so a change signalled meanwhile for the same supplier does not load
    // again.
    m_leido = Codigo();
    if (m_cargar) m_cargar();
}

bool TProveedorVentana::HayProveedor() const { return dcProveedores->GetActive() && !dcProveedores->IsEmpty(); }

int TProveedorVentana::Codigo() const
{
    return HayProveedor() ? dcProveedores->FieldByName(QStringLiteral("Codigo"))->AsInteger() : kNingunProveedor;
}

bool TProveedorVentana::Navegar(int kind) { return dcProveedores->Navigate(kind); }

void TProveedorVentana::GuardarProveedor()
{
    const TDataSetState state = dcProveedores->GetState();
    // A new supplier is posted even if untouched, an edited one only when modified.
    if (state == TDataSetState::Insert || (state == TDataSetState::Edit && dcProveedores->DataSet()->Modified()))
        dcProveedores->Post();
}

void TqzProveedorDetalleGrid::SetUp(TkxDataComponent* dc, const QString& title, const QString& columns, const QString& order)
{
    m_dc = dc;
    m_order = order;
    Proveedor.Preparar(this, dc->Connection(), dc, [this] { LoadRows(); });
    DataSets().Add(dcProveedores()->Query());
    DataSets().Add(dc->Query());
    SetDataSet(dcProveedores()->Query());
    if (!Proveedor.Propio) SetSharedDataSet(true);
    SetGridDataSet(dc->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    if (ProveedoresSoloLectura()) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzProveedorDetalleGrid::OpenData() { Proveedor.Abrir(Link().InputValue); }

void TqzProveedorDetalleGrid::LoadRows()
{
    // Without a supplier the code is kNingunProveedor, which matches no rows.
    m_dc->SelectWhere({QStringLiteral("Proveedor")}, 0, m_order, Variant(Proveedor.Codigo()), Variant(QStringLiteral("=")));
}

void TqzProveedorDetalleGrid::Navigate(int kind)
{
    if (!Proveedor.Navegar(kind)) WarningBeep();
}

} // namespace purchases
