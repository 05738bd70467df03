#include "products/ui/qzProductoDetalle.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"

namespace products {

void Antes(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler)
{
    event = [previous = event, handler = std::move(handler)](TDataSet* ds) {
        handler(ds);
        if (previous) previous(ds);
    };
}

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
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_ownMaster = dcProductos == nullptr;
    if (m_ownMaster) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    detalle->SetMasterDataSet(dcProductos->Query());
    detalle->OnMasterChange = [this](TkxDataComponent*) { LoadRows(Codigo()); };
    // New rows take the product's code from the master/detail link.
    detalle->OnNewRecordHandler = [this](TkxDataComponent*) { NuevoDetalle(); };
    DataSets().Add(dcProductos->Query());
    DataSets().Add(detalle->Query());
    SetDataSet(dcProductos->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(detalle->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    if (!captionFields.isEmpty()) SetCaptionFields(captionFields);
}

void TqzProductoDetalle::SelectProducto() { dcProductos->SelectByPK(Link().InputValue); }

void TqzProductoDetalle::OpenData()
{
    if (m_ownMaster) SelectProducto();
    if (SoloConProductoAbierto && !dcProductos->GetActive()) return;
    LoadRows(Codigo());
}

void TqzProductoDetalle::Navigate(int kind)
{
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

QString TqzProductoDetalle::Codigo() const
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TqzProductoDetalle::PostProducto()
{
    const TDataSetState state = dcProductos->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcProductos->Post();
}

void TqzProductoDetalle::PostProductoAntesDeDetalle(TkxDataComponent* detalle)
{
    Antes(detalle->Query()->BeforeInsert, [this](TDataSet*) { PostProducto(); });
    Antes(detalle->Query()->BeforePost, [this](TDataSet*) { PostProducto(); });
}

bool TqzProductoDetalle::SoloLecturaSinPermisoProductos()
{
    if (!Session().UserLoggedIn || Session().UserProductsRight == 0) return false;
    SetGridMode(1);
    SetReadOnly(1);
    return true;
}

} // namespace products
