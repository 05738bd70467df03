/*
 * Runs a master-detail window: mfOnCreate adopts the caller's carrier component or creates its
 * own, and LoadTariffs fills the grid for that carrier's current Codigo. OpenData and the
 * OnMasterChange handler both go through LoadTariffs, which remembers the last code in m_loaded so
 * that a repeated notice doesn't select again.
 */
#include "masters/ui/qzGN002T.h"

#include "masters/dmTransporte.h"

namespace masters {

void TqzGN002T::mfOnCreate()
{
    SetTitle(QStringLiteral("Tarifa Transportista"));
    dcTransportistas = dynamic_cast<TdcTransportistas*>(Link().Caller.data());
    m_ownMaster = dcTransportistas == nullptr;
    if (m_ownMaster) dcTransportistas = CreateDataComponent<TdcTransportistas>(this, Connection());
    dcTransportistasTarifas = CreateDataComponent<TdcTransportistasTarifas>(this, dcTransportistas->Connection());
    dcTransportistasTarifas->SetMasterDataSet(dcTransportistas->Query());
    dcTransportistasTarifas->OnMasterChange = [this](TkxDataComponent*) { LoadTariffs(); };
    DataSets().Add(dcTransportistas->Query());
    DataSets().Add(dcTransportistasTarifas->Query());
    SetDataSet(dcTransportistas->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dcTransportistasTarifas->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;Precio"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));
}

void TqzGN002T::OpenData()
{
    if (m_ownMaster) dcTransportistas->SelectByPK(Link().InputValue);
    // Opening again has to read the tariffs even when the carrier is still the same.
    m_loadedOnce = false;
    LoadTariffs();
}

void TqzGN002T::LoadTariffs()
{
    if (!dcTransportistas->GetActive()) return;
    const QString code = dcTransportistas->FieldByName(QStringLiteral("Codigo"))->AsString();
    // A change of the master's record, not an edit of the same one.
    if (m_loadedOnce && code == m_loaded && dcTransportistasTarifas->GetActive()) return;
    // An empty code equals the initial m_loaded, so the flag tells a first load from a repeated
    // one.
    m_loadedOnce = true;
    m_loaded = code;
    dcTransportistasTarifas->SelectCarrier(code);
}

} // namespace masters
