/*
 * Edits the attribute rows of one dimension of a template, as the detail of a master component
 * that is either shared with the docking window or created here. A change of master reloads the
 * rows, and each new row gets the template code and dimension from this window.
 */
#include "products/ui/qzPR035A.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "products/dmProductosVariantes.h"

namespace products {

TqzPR035A::TqzPR035A(int dimension, QObject* caller, bool embedded)
    : TkxModuleFormGrid(caller, embedded), m_dimension(dimension)
{
}

void TqzPR035A::mfOnCreate()
{
    // A missing caller, or one of another type, gives null, and the window then creates and reads
    // its own master.
    dcPlantillas = dynamic_cast<TdcProductosVariantesPlantillas*>(Link().Caller.data());
    m_ownMaster = dcPlantillas == nullptr;
    if (m_ownMaster) dcPlantillas = CreateDataComponent<TdcProductosVariantesPlantillas>(this, Connection());
    dcAtributos = CreateDataComponent<TdcProductosVariantesPlantillasAtributos>(this, dcPlantillas->Connection());
    dcAtributos->SetMasterDataSet(dcPlantillas->Query());
    dcAtributos->OnMasterChange = [this](TkxDataComponent*) { LoadRows(); };
    DataSets().Add(dcPlantillas->Query());
    DataSets().Add(dcAtributos->Query());
    SetDataSet(dcPlantillas->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dcAtributos->Query());
    SetDefaultColumns(QStringLiteral("Atributo"));
    dcAtributos->FieldByName(QStringLiteral("Atributo"))->SetDisplayLabel(QStringLiteral(" "));

    TDataSet* ds = dcAtributos->DataSet();
    // The rows refer to the template by code, so a template still being typed is stored before its
    // rows.
    ds->BeforeInsert = [this](TDataSet*) { PostPlantilla(); };
    ds->BeforePost = [this](TDataSet*) { PostPlantilla(); };
    // The grid shows only Atributo by default, so both key fields are filled in here.
    ds->OnNewRecord = [this](TDataSet* d) {
        d->FieldByName(QStringLiteral("CodPlantilla"))->SetAsString(Codigo());
        d->FieldByName(QStringLiteral("NumVariante"))->SetAsInteger(m_dimension);
    };
    if (Session().UserLoggedIn && Session().UserProductsRight != 0) {
        SetReadOnly(1);
        SetGridMode(1);
    }
}

QString TqzPR035A::Codigo() const
{
    if (!dcPlantillas->GetActive() || dcPlantillas->IsEmpty()) return QString();
    return dcPlantillas->FieldByName(QStringLiteral("Codigo"))->AsString();
}

// For template "T1" and dimension 2 this reads the rows with CodPlantilla "T1" and NumVariante 2,
// sorted by Atributo.
void TqzPR035A::LoadRows()
{
    dcAtributos->SelectWhere({QStringLiteral("CodPlantilla"), QStringLiteral("NumVariante")}, 0, QStringLiteral("Atributo"),
                             VarArrayOf({Codigo(), m_dimension}), VarArrayOf({QStringLiteral("="), QStringLiteral("=")}));
}

void TqzPR035A::OpenData()
{
    // A shared master is positioned by its owner; selecting here would move the docking window's
    // record.
    if (m_ownMaster) dcPlantillas->SelectByPK(Link().InputValue);
    LoadRows();
}

// Does nothing unless the template is being edited or inserted, so the repeated calls for one row
// are harmless.
void TqzPR035A::PostPlantilla()
{
    const TDataSetState state = dcPlantillas->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcPlantillas->Post();
}

} // namespace products
