/*
 * Ties a fractions grid to one currency record, either the caller's or one read from the link.
 * Each change of the master reaches LoadFractions, as does OpenData, and the code kept in m_loaded
 * decides whether the rows are read again.
 */
#include "masters/ui/qzGN012A.h"

#include "masters/dmAuxiliares.h"

namespace masters {

void TqzGN012A::mfOnCreate()
{
    SetTitle(QStringLiteral("Fracciones de la Moneda"));
    // A missing caller, or one of another type, gives null and makes the window create its own
    // master.
    dcMonedas = dynamic_cast<TdcMonedas*>(Link().Caller.data());
    m_ownMaster = dcMonedas == nullptr;
    if (m_ownMaster) dcMonedas = CreateDataComponent<TdcMonedas>(this, Connection());
    dcMonedasFracciones = CreateDataComponent<TdcMonedasFracciones>(this, dcMonedas->Connection());
    dcMonedasFracciones->SetMasterDataSet(dcMonedas->Query());
    dcMonedasFracciones->OnMasterChange = [this](TkxDataComponent*) { LoadFractions(); };
    DataSets().Add(dcMonedas->Query());
    DataSets().Add(dcMonedasFracciones->Query());
    SetDataSet(dcMonedas->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dcMonedasFracciones->Query());
    SetDefaultColumns(QStringLiteral("CodigoFraccion;Valor;"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));
}

void TqzGN012A::OpenData()
{
    if (m_ownMaster) dcMonedas->SelectByPK(Link().InputValue);
    m_loadedOnce = false;
    LoadFractions();
}

void TqzGN012A::LoadFractions()
{
    if (!dcMonedas->GetActive()) return;
    // If "EUR" is loaded and the handler runs with "EUR" again, nothing is read; moving to "USD"
    // loads the new rows.
    const QString code = dcMonedas->FieldByName(QStringLiteral("Codigo"))->AsString();
    // A change of the master's record, not an edit of the same one.
    if (m_loadedOnce && code == m_loaded && dcMonedasFracciones->GetActive()) return;
    m_loadedOnce = true;
    m_loaded = code;
    dcMonedasFracciones->LoadFractions(code);
}

} // namespace masters
