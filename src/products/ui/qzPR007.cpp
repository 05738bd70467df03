/*
 * Ties the notes dataset to a product dataset as its detail, so that each move of the product
 * selects the notes of its code. The product may belong to the caller or to this window, and
 * m_ownMaster decides whether OpenData has to select it. The notes events call PostProducto, so
 * the product is written before its notes.
 */
#include "products/ui/qzPR007.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

void TqzPR007::mfOnCreate()
{
    TkxModuleFormNotes::mfOnCreate();
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    dcNotas = CreateDataComponent<TdcProductosNotas>(this, conexion);
    // The cast gives null both when there is no caller and when the caller is another kind of
    // component; either way the window makes its own product.
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_ownMaster = dcProductos == nullptr;
    if (m_ownMaster) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    dcNotas->SetMasterDataSet(dcProductos->Query());
    dcNotas->OnMasterChange = [this](TkxDataComponent*) {
        dcNotas->SelectWhere({QStringLiteral("Producto")}, 0, QString(), Variant(Codigo()), Variant(QStringLiteral("=")));
    };
    Antes(dcNotas->Query()->BeforeInsert, [this](TDataSet*) { PostProducto(); });
    Antes(dcNotas->Query()->BeforePost, [this](TDataSet*) { PostProducto(); });
    DataSets().Add(dcProductos->Query());
    SetDataSet(dcProductos->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetTitle(dcNotas->GetCaption());
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetNotesField(QStringLiteral("Notas"));
    SetNotesDataSet(dcNotas->Query());
    if (Session().UserLoggedIn && Session().UserProductsRight != 0) SetReadOnly(1);
}

void TqzPR007::OpenData()
{
    if (m_ownMaster) dcProductos->SelectByPK(Link().InputValue);
    // A caller's product is already open and need not signal any change, so the handler is called
    // by hand to read the first notes.
    if (dcProductos->GetActive()) dcNotas->OnMasterChange(dcNotas);
}

void TqzPR007::Navigate(int kind)
{
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

QString TqzPR007::Codigo() const
{
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TqzPR007::PostProducto()
{
    // Outside Edit and Insert there is nothing to post, so the calls before the insert and again
    // before the post do no harm.
    const TDataSetState state = dcProductos->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcProductos->Post();
}

} // namespace products
