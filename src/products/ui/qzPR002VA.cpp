/*
 * Shows and edits the values of one variant dimension in a grid that follows a product record.
 * mfOnCreate ties the rows to the product as their master, so a move to another product comes back
 * through OnMasterChange to LoadRows, which selects by product code and dimension. The data set's
 * events keep the writes in order: the product is posted before a value is inserted or posted, and
 * a value is checked for use before it is edited or deleted.
 */
#include "products/ui/qzPR002VA.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "stock/qmStockVariantes.h"

namespace products {

TqzPR002VA::TqzPR002VA(int dimension, QObject* caller, bool embedded)
    : TkxModuleFormGrid(caller, embedded), m_dimension(dimension)
{
}

void TqzPR002VA::mfOnCreate()
{
    // The cast gives null when there is no caller or it is of another type; m_ownProduct then
    // tells OpenData to open the product itself.
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_ownProduct = dcProductos == nullptr;
    if (m_ownProduct) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    dcVariantes = CreateDataComponent<TdcProductosVariantes>(this, dcProductos->Connection());
    dcVariantes->SetMasterDataSet(dcProductos->Query());
    dcVariantes->OnMasterChange = [this](TkxDataComponent*) { LoadRows(); };
    DataSets().Add(dcProductos->Query());
    DataSets().Add(dcVariantes->Query());
    SetDataSet(dcProductos->Query());
    if (!m_ownProduct) SetSharedDataSet(true);
    SetGridDataSet(dcVariantes->Query());
    SetDefaultColumns(QStringLiteral("Atributo"));
    dcVariantes->FieldByName(QStringLiteral("Atributo"))->SetDisplayLabel(QStringLiteral(" "));

    TDataSet* ds = dcVariantes->DataSet();
    // The product is posted before its name is read, and a name of spaces only counts as missing.
    // For dimension 2 the field read is Atributo2.
    ds->BeforeInsert = [this](TDataSet*) {
        PostProducto();
        const QString nombre = dcProductos->FieldByName(QStringLiteral("Atributo%1").arg(m_dimension))->AsString();
        if (nombre.trimmed().isEmpty())
            RaiseStop(QStringLiteral("Primero debe Indicar un nombre en la definición de la variante ") + QString::number(m_dimension));
    };
    // A new row takes the same two values LoadRows selects by, so it is still listed after a
    // reload.
    ds->OnNewRecord = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("CodProducto"))->SetAsString(Codigo());
        d->FieldByName(QStringLiteral("NumVariante"))->SetAsInteger(m_dimension);
    };
    ds->BeforePost = [this](TDataSet*) { PostProducto(); };
    // Checked before the edit starts, while the field still holds the stored value and not the one
    // about to be typed.
    ds->BeforeEdit = [this](TDataSet*) { CheckValorLibre(); };
    ds->BeforeDelete = [this](TDataSet*) { CheckValorLibre(); };

    // A user who may not change products only looks.
    if (Session().UserLoggedIn && Session().UserProductsRight != 0) {
        SetReadOnly(1);
        SetGridMode(1);
    }
}

QString TqzPR002VA::Codigo() const
{
    // With the product closed or without a record the code is empty, so LoadRows can be called at
    // any time after mfOnCreate.
    if (!dcProductos->GetActive() || dcProductos->IsEmpty()) return QString();
    return dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

void TqzPR002VA::LoadRows()
{
    dcVariantes->SelectWhere({QStringLiteral("CodProducto"), QStringLiteral("NumVariante")}, 0, QStringLiteral("Atributo"),
                             VarArrayOf({Codigo(), m_dimension}), VarArrayOf({QStringLiteral("="), QStringLiteral("=")}));
}

void TqzPR002VA::OpenData()
{
    if (m_ownProduct) dcProductos->SelectByPK(Link().InputValue);
    LoadRows();
}

void TqzPR002VA::Navigate(int kind)
{
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

void TqzPR002VA::PostProducto()
{
    // In other states there is no pending edit to write, so nothing is posted.
    const TDataSetState state = dcProductos->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcProductos->Post();
}

void TqzPR002VA::CheckValorLibre()
{
    if (dcVariantes->IsEmpty()) return;
    const QString valor = dcVariantes->FieldByName(QStringLiteral("Atributo"))->AsString();
    stock::CheckAtributoVarianteLibre(dcVariantes->Connection(), CurrentCompany(), Codigo(), m_dimension, valor);
}

} // namespace products
