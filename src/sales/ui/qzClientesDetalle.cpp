/*
 * Ties a grid of detail rows to one customer, either the caller's or the window's own. SetUp must
 * come first, as it creates the objects the other methods use; OpenData then selects the customer
 * and loads the rows. Navigate only moves the customer, and the callback given to SeguirCliente
 * reloads the grid.
 */
#include "sales/ui/qzClientesDetalle.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "sales/dmClientes.h"
#include "sales/pcClientesDetalle.h"

#include <limits>

namespace sales {

namespace {
// A code no customer has: what a window without customer selects.
constexpr int kNingunCliente = std::numeric_limits<int>::min();
} // namespace

void TClienteVentana::Preparar(TkxModuleDBForm* window, TkxConnection* connection)
{
    dcClientes = dynamic_cast<TdcClientes*>(window->Link().Caller.data());
    Propio = dcClientes == nullptr;
    if (Propio) dcClientes = CreateDataComponent<TdcClientes>(window, connection);
}

void TClienteVentana::Abrir(const Variant& linkValue)
{
    if (!Propio) return;
    const QString text = linkValue.IsEmpty() ? QString() : linkValue.ToString().trimmed();
    bool ok = false;
    const int codigo = text.toInt(&ok);
    // A link of "12" selects customer 12; an empty one or "12a" does not convert and selects
    // nobody.
    dcClientes->SelectByPK(Variant(ok ? codigo : kNingunCliente));
    // Visibility is judged on the loaded record, so the customer is read first and replaced by an
    // empty selection if hidden.
    if (!ClienteVisible(*dcClientes)) dcClientes->SelectByPK(Variant(kNingunCliente));
}

bool TClienteVentana::HayCliente() const { return dcClientes->GetActive() && !dcClientes->IsEmpty(); }

int TClienteVentana::Codigo() const
{
    return HayCliente() ? dcClientes->FieldByName(QStringLiteral("Codigo"))->AsInteger() : kNingunCliente;
}

bool TClienteVentana::Navegar(int kind)
{
    const int inicial = Codigo();
    int direction = kind;
    bool moved = false;
    for (;;) {
        if (!dcClientes->Navigate(direction)) {
            // Hidden customers were stepped over without finding a visible one, so the starting
            // customer is selected again.
            if (moved) dcClientes->SelectByPK(Variant(inicial));
            return false;
        }
        moved = true;
        if (ClienteVisible(*dcClientes)) return true;
        // When the first customer is hidden the search goes on forwards, and from a hidden last
        // one backwards; repeating 0 or 3 would land on the same record for ever.
        if (direction == 0) direction = 2;
        else if (direction == 3) direction = 1;
    }
}

void TqzClienteDetalleGrid::SetUp(TkxDataComponent* dc, const QString& title, const QString& columns, const QString& order,
                                  const QString& defaultField, bool precios)
{
    m_dc = dc;
    m_order = order;
    m_cliente.Preparar(this, dc->Connection());
    dc->SetMasterDataSet(dcClientes()->Query());
    m_detalle = new TDetalleCliente(dcClientes(), dc, !m_cliente.Propio, defaultField);
    m_detalle->SeguirCliente([this] { LoadRows(); });
    DataSets().Add(dcClientes()->Query());
    DataSets().Add(dc->Query());
    SetDataSet(dcClientes()->Query());
    if (!m_cliente.Propio) SetSharedDataSet(true);
    SetGridDataSet(dc->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    if (ClientesSoloLectura() || (precios && !Session().UserCanChangePrices)) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzClienteDetalleGrid::OpenData()
{
    m_cliente.Abrir(Link().InputValue);
    m_detalle->Cargar();
}

void TqzClienteDetalleGrid::LoadRows()
{
    // Without a customer, Codigo() gives the code nobody has, so the grid comes out empty.
    m_dc->SelectWhere({QStringLiteral("Cliente")}, 0, m_order, Variant(Codigo()), Variant(QStringLiteral("=")));
}

void TqzClienteDetalleGrid::Navigate(int kind)
{
    if (!m_cliente.Navegar(kind)) WarningBeep();
}

} // namespace sales
