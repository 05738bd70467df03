/*
 * Shows the rows of one product in a grid whose main dataset is the product, so that moving the
 * window moves the product and the rows follow. SetUp links the two components; OpenData and each
 * product change then end in LoadRows, which filters by the current code. SetUp must run before
 * the other methods, which use dcProductos unchecked.
 */
#include "products/ui/qzProductosSubGrid.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"

namespace products {

void TqzProductoSubGrid::SetUp(TkxDataComponent* dc, const QString& orderBy, const QString& title, const QString& columns,
                               const QString& captionFields)
{
    m_detalle = dc;
    m_orderBy = orderBy;
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_ownMaster = dcProductos == nullptr;
    if (m_ownMaster) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    dc->SetMasterDataSet(dcProductos->Query());
    // LoadRows takes no code: it asks Codigo for the product current at that moment.
    dc->OnMasterChange = [this](TkxDataComponent*) { LoadRows(); };
    // The product's own rules run before any of its rows is written.
    dc->Query()->BeforeInsert = [this](TDataSet*) { PostProducto(); };
    dc->Query()->BeforePost = [this](TDataSet*) { PostProducto(); };
    DataSets().Add(dcProductos->Query());
    DataSets().Add(dc->Query());
    SetDataSet(dcProductos->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dc->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    SetCaptionFields(captionFields);
    if (SoloLectura()) SetReadOnly(1);
}

bool TqzProductoSubGrid::SoloLectura() const
{
    // Before login nobody is held back: the right counts only once a user is logged in.
    return Session().UserLoggedIn && Session().UserProductsRight != 0;
}

void TqzProductoSubGrid::OpenData()
{
    if (m_ownMaster) dcProductos->SelectByPK(Link().InputValue);
    LoadRows();
}

void TqzProductoSubGrid::LoadRows()
{
    if (!m_detalle) return;
    m_detalle->SelectWhere({QStringLiteral("Producto")}, 0, m_orderBy, Variant(Codigo()), Variant(QStringLiteral("=")));
}

void TqzProductoSubGrid::Navigate(int kind)
{
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

QString TqzProductoSubGrid::Codigo() const
{
    // A closed or empty query has no record to read, so the code comes back empty.
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TqzProductoSubGrid::PostProducto()
{
    TDataSet* p = dcProductos->Query();
    // Posts only a product in Edit or Insert; otherwise the detail row goes on without touching
    // it.
    if (p->Active() && (p->State() == TDataSetState::Edit || p->State() == TDataSetState::Insert)) p->Post();
}

} // namespace products
