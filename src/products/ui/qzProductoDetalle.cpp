/*
 * Ties a window to one product and keeps its detail rows in step with it. Enlazar takes the
 * caller's product component or makes one and hooks the detail component to it; from then on a
 * change of product runs Recargar, which hands the current code to the loader given at set-up.
 * TqzProductoDetalle builds a grid on this, with the virtual LoadRows as its loader, and
 * TqzProductoGrid switches on two of its options. SetUp must run before OpenData, which uses the
 * components it stores.
 */
#include "products/ui/qzProductoDetalle.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsDB.h"
#include "products/dmProductos.h"
#include "products/pcProductosDetalle.h"

namespace products {

bool PuedeModificarProductos() { return Session().UserProductsRight == 0; }

void Antes(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler)
{
    // The closure keeps a copy of the old handler: with X in place, adding A and then B runs B, A,
    // X. A handler that throws stops those after it.
    event = [previous = event, handler = std::move(handler)](TDataSet* ds) {
        handler(ds);
        if (previous) previous(ds);
    };
}

// TProductoDeVentana

void TProductoDeVentana::Enlazar(TkxModuleDBForm* window, TkxDataComponent* detalle,
                                 std::function<void(const QString&)> cargar, bool postarAntes)
{
    m_window = window;
    m_cargar = std::move(cargar);
    // A missing caller, or one of another type, gives null here and so leads to an own component.
    dcProductos = dynamic_cast<TdcProductos*>(window->Link().Caller.data());
    Propio = dcProductos == nullptr;
    if (Propio) dcProductos = CreateDataComponent<TdcProductos>(window, window->Connection());
    window->DataSets().Add(dcProductos->Query());
    window->SetDataSet(dcProductos->Query());
    if (!Propio) window->SetSharedDataSet(true);
    window->SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    // Without a detail no product change triggers the loader, but Abrir still calls it.
    if (!detalle) return;
    m_detalle = detalle;
    detalle->SetMasterDataSet(dcProductos->Query());
    detalle->OnMasterChange = [this](TkxDataComponent*) { Recargar(); };
    window->DataSets().Add(detalle->Query());
    if (postarAntes) PostarAntesDe(detalle);
}

TProductoDeVentana::~TProductoDeVentana()
{
    // The handler captures this object, so it must be gone before the object is. The QPointer is
    // null when the detail was destroyed first.
    if (m_detalle) {
        m_detalle->OnMasterChange = nullptr;
        m_detalle->SetMasterDataSet(nullptr);
    }
}

void TProductoDeVentana::Abrir()
{
    if (Propio) {
        if (Seleccionar) Seleccionar();
        else dcProductos->SelectByPK(m_window->Link().InputValue);
    }
    Recargar();
}

void TProductoDeVentana::Recargar()
{
    if (SinRecarga || !m_cargar) return;
    m_cargar(Codigo());
}

void TProductoDeVentana::Navegar(int kind)
{
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

QString TProductoDeVentana::Codigo() const
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TProductoDeVentana::PostarProducto()
{
    if (!dcProductos->GetActive()) return;
    const TDataSetState state = dcProductos->GetState();
    // In any other state there is no pending change to post.
    if (state != TDataSetState::Edit && state != TDataSetState::Insert) return;
    // The detail row being written stays: no reading of the rows meanwhile.
    const bool before = SinRecarga;
    SinRecarga = true;
    // The destructor puts the flag back even when Post throws. It restores the earlier value, not
    // false: if a caller had already set SinRecarga, it is still set afterwards.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{SinRecarga, before};
    dcProductos->Post();
}

void TProductoDeVentana::PostarAntesDe(TkxDataComponent* detalle)
{
    // BeforeInsert covers a new row; BeforePost also covers changes to an existing row and a
    // product edited after the insert began.
    Antes(detalle->Query()->BeforeInsert, [this](TDataSet*) { PostarProducto(); });
    Antes(detalle->Query()->BeforePost, [this](TDataSet*) { PostarProducto(); });
}

void TProductoDeVentana::AplicarPermiso()
{
    if (!PuedeModificarProductos()) m_window->SetReadOnly(1);
}

// TqzProductoDetalle

TkxConnection* TqzProductoDetalle::ConexionPropia()
{
    if (!m_own) {
        m_own = new TkxConnection(this);
        m_own->Open();
    }
    return m_own;
}

void TqzProductoDetalle::SetUp(TkxDataComponent* detalle, const QString& title, const QString& columns, const QString& captionFields)
{
    m_detalle = detalle;
    m_producto.Seleccionar = [this] { SelectProducto(); };
    // The lambda calls the virtual LoadRows, so a derived window's own reading runs on every
    // change of product.
    m_producto.Enlazar(this, detalle, [this](const QString& codigo) { LoadRows(codigo); }, PostarProductoAntes);
    dcProductos = m_producto.dcProductos;
    // New rows take the product's code from the master/detail link.
    detalle->OnNewRecordHandler = [this](TkxDataComponent*) { NuevoDetalle(); };
    SetGridDataSet(detalle->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    // Enlazar has already set "Codigo;Nombre", which stays when captionFields is empty.
    if (!captionFields.isEmpty()) SetCaptionFields(captionFields);
    if (PermisoProductos) SoloLecturaSinPermisoProductos();
}

void TqzProductoDetalle::SetUpCodigos(TkxDataComponent* detalle, const QString& column, TkxDataComponent* maestro,
                                      const QString& title)
{
    // The one column serves as row order, as the grid's default column and as the field checked
    // against the master. The order is set before SetUp so that it is in place for the first
    // LoadRows.
    OrdenDetalle = column;
    SetUp(detalle, title, column);
    ExigirCodigoEnMaestro(detalle->FieldByName(column), maestro);
}

void TqzProductoDetalle::LoadRows(const QString& codigo)
{
    m_detalle->SelectWhere({QStringLiteral("Producto")}, 0, OrdenDetalle, Variant(codigo), Variant(QStringLiteral("=")));
}

void TqzProductoDetalle::SelectProducto() { dcProductos->SelectByPK(Link().InputValue); }

bool TqzProductoDetalle::SoloLectura() const
{
    // Logged in with right 2 gives true; right 0, or nobody logged in, gives false.
    return Session().UserLoggedIn && !PuedeModificarProductos();
}

void TqzProductoDetalle::OpenData()
{
    if (m_producto.Propio) SelectProducto();
    // Leaves before any reading, so the rows stay as they were when the product's query is closed.
    if (SoloConProductoAbierto && !dcProductos->GetActive()) return;
    m_producto.Recargar();
}

void TqzProductoDetalle::Navigate(int kind) { m_producto.Navegar(kind); }

QString TqzProductoDetalle::Codigo() const { return m_producto.Codigo(); }

void TqzProductoDetalle::PostProducto() { m_producto.PostarProducto(); }

void TqzProductoDetalle::PostProductoAntesDeDetalle(TkxDataComponent* detalle) { m_producto.PostarAntesDe(detalle); }

bool TqzProductoDetalle::SoloLecturaSinPermisoProductos()
{
    if (!SoloLectura()) return false;
    SetGridMode(1);
    SetReadOnly(1);
    return true;
}

// TqzProductoGrid

void TqzProductoGrid::SetUp(TkxDataComponent* detalle, const QString& title, const QString& columns)
{
    // Both options are set first because the base SetUp reads them: one goes to Enlazar, the other
    // decides the read-only step at its end.
    PostarProductoAntes = true;
    PermisoProductos = true;
    TqzProductoDetalle::SetUp(detalle, title, columns);
}

void TqzProductoGrid::SetUpCodigos(TkxDataComponent* detalle, const QString& column, TkxDataComponent* maestro,
                                   const QString& title)
{
    // The base SetUpCodigos calls the base SetUp, which is not virtual, so the options set in this
    // class's SetUp would be missed; they are set here too.
    PostarProductoAntes = true;
    PermisoProductos = true;
    TqzProductoDetalle::SetUpCodigos(detalle, column, maestro, title);
}

} // namespace products
