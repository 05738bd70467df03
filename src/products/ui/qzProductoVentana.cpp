/*
 * Links a window's detail rows to one product and builds two grid bases on that link. Enlazar
 * finds or makes the product component and hooks the detail to it; each product change then goes
 * through Recargar to the loader, which in the grids is LoadRows. SetUp has to run before OpenData
 * and Navigate, since both work on the product it puts in place.
 */
#include "products/ui/qzProductoVentana.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsDB.h"
#include "products/dmProductos.h"
#include "products/pcProductosDetalle.h"

namespace products {

bool PuedeModificarProductos() { return Session().UserProductsRight == 0; }

void TProductoDeVentana::Enlazar(TkxModuleDBForm* window, TkxDataComponent* detalle,
                                 std::function<void(const QString&)> cargar)
{
    m_window = window;
    m_cargar = std::move(cargar);
    // The cast gives null for a missing caller as well as for one of another type; either way the
    // window makes its own component.
    dcProductos = dynamic_cast<TdcProductos*>(window->Link().Caller.data());
    Propio = dcProductos == nullptr;
    if (Propio) dcProductos = CreateDataComponent<TdcProductos>(window, window->Connection());
    window->DataSets().Add(dcProductos->Query());
    window->SetDataSet(dcProductos->Query());
    if (!Propio) window->SetSharedDataSet(true);
    window->SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    if (!detalle) return;
    m_detalle = detalle;
    detalle->SetMasterDataSet(dcProductos->Query());
    detalle->OnMasterChange = [this](TkxDataComponent*) { Recargar(); };
    window->DataSets().Add(detalle->Query());
    TDataSet* ds = detalle->Query();
    // The product goes first on insert and again on post, as it may have been edited while the
    // detail row was open.
    ds->BeforeInsert = [this](TDataSet*) { PostarProducto(); };
    ds->BeforePost = [this](TDataSet*) { PostarProducto(); };
}

TProductoDeVentana::~TProductoDeVentana()
{
    // The handler holds a pointer to this object and must not outlive it; a detail already
    // destroyed reads as null.
    if (m_detalle) {
        m_detalle->OnMasterChange = nullptr;
        m_detalle->SetMasterDataSet(nullptr);
    }
}

void TProductoDeVentana::Abrir()
{
    if (Propio) dcProductos->SelectByPK(m_window->Link().InputValue);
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
    const TDataSetState state = dcProductos->GetState();
    if (state != TDataSetState::Edit && state != TDataSetState::Insert) return;
    // The detail row being written stays: no reading of the rows meanwhile.
    const bool before = SinRecarga;
    SinRecarga = true;
    // Restores the previous value on every way out, an exception from Post included, so that later
    // product changes read their rows again.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{SinRecarga, before};
    dcProductos->Post();
}

void TProductoDeVentana::AplicarPermiso()
{
    if (!PuedeModificarProductos()) m_window->SetReadOnly(1);
}

void TqzProductoGrid::SetUp(TkxDataComponent* dc, const QString& title, const QString& columns)
{
    producto.Enlazar(this, dc, [this](const QString& codigo) { LoadRows(codigo); });
    SetGridDataSet(dc->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    // Comes last because the datasets must be in place first.
    producto.AplicarPermiso();
}

void TqzProductoGrid::OpenData() { producto.Abrir(); }

void TqzProductoGrid::Navigate(int kind) { producto.Navegar(kind); }

void TqzProductoCodigosGrid::SetUpCodigos(TkxDataComponent* dc, const QString& column, TkxDataComponent* maestro,
                                          const QString& title)
{
    // Stored before SetUp, which links the detail to the product: LoadRows uses both members.
    m_dc = dc;
    m_column = column;
    SetUp(dc, title, column);
    ExigirCodigoEnMaestro(dc->FieldByName(column), maestro);
}

void TqzProductoCodigosGrid::LoadRows(const QString& codigo)
{
    m_dc->SelectWhere({QStringLiteral("Producto")}, 0, m_column, Variant(codigo), QStringLiteral("="));
}

} // namespace products
