/*
 * Lets the user pick a price from one carrier's tariffs. The input list holds the carrier's code
 * and then a postcode; OpenData selects the carrier, LoadTariffs fills the grid and moves to the
 * postcode, and OpenRecord returns the chosen row's price.
 */
#include "masters/ui/qzGN002S.h"

#include "framework/data/kxMessages.h"
#include "masters/dmTransporte.h"

namespace masters {

void TqzGN002S::mfOnCreate()
{
    SetTitle(QStringLiteral("Tarifa Transportista"));
    dcTransportistas = CreateDataComponent<TdcTransportistas>(this, Connection());
    dcTransportistasTarifas = CreateDataComponent<TdcTransportistasTarifas>(this, Connection());
    dcTransportistasTarifas->SetMasterDataSet(dcTransportistas->Query());
    dcTransportistasTarifas->OnMasterChange = [this](TkxDataComponent*) { LoadTariffs(); };
    DataSets().Add(dcTransportistas->Query());
    DataSets().Add(dcTransportistasTarifas->Query());
    SetDataSet(dcTransportistas->Query());
    SetGridDataSet(dcTransportistasTarifas->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;Precio"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));
    SetReadOnly(1);
    SetGridMode(1);
    AddOkMenu();
}

void TqzGN002S::OpenData()
{
    // Forgets the last load, so reopening the same carrier reads its tariffs again.
    m_loadedOnce = false;
    dcTransportistas->SelectByPK(Link().InputValue.Elements().value(0));
    LoadTariffs();
}

void TqzGN002S::LoadTariffs()
{
    if (!dcTransportistas->GetActive()) return;
    const QString code = dcTransportistas->FieldByName(QStringLiteral("Codigo"))->AsString();
    // LoadTariffs is called both by OnMasterChange and by OpenData; this test keeps the second
    // call for the same carrier from repeating the query and moving the cursor.
    if (m_loadedOnce && code == m_loaded && dcTransportistasTarifas->GetActive()) return;
    m_loadedOnce = true;
    m_loaded = code;
    dcTransportistasTarifas->SelectCarrier(code);
    dcTransportistasTarifas->LocatePostcode(Link().InputValue.Elements().value(1).ToString());
}

void TqzGN002S::OpenRecord()
{
    // With no tariff to choose, the window closes without setting a price or mrOk.
    if (dcTransportistasTarifas->GetActive() && !dcTransportistasTarifas->IsEmpty()) {
        Link().ResultValue = dcTransportistasTarifas->FieldByName(QStringLiteral("Precio"))->Value();
        SetModalResult(mrOk);
        return;
    }
    close();
}

} // namespace masters
