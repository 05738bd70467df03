#include "services/ui/qzVE013.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "sales/dmClientes.h"
#include "services/dmOTTarifas.h"

namespace services {

void TqzVE013::mfOnCreate()
{
    dcClientes = dynamic_cast<sales::TdcClientes*>(Link().Caller.data());
    m_ownMaster = dcClientes == nullptr;
    if (m_ownMaster) dcClientes = CreateDataComponent<sales::TdcClientes>(this, Connection());
    dcTarifas = CreateDataComponent<TdcOTOperacionesTarifasClientes>(this, Connection());
    dcTarifas->SetMasterDataSet(dcClientes->Query());
    dcTarifas->OnMasterChange = [this](TkxDataComponent*) { LoadRows(); };
    DataSets().Add(dcClientes->Query());
    DataSets().Add(dcTarifas->Query());
    SetDataSet(dcClientes->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dcTarifas->Query());
    SetTitle(QString::fromUtf8("Precios por Operación Taller"));
    SetDefaultColumns(QStringLiteral("Tipo;Precio;Dto1;"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    // Prices are changed by users with the right only.
    if (!Session().UserCanChangePrices) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzVE013::OpenData()
{
    if (m_ownMaster) dcClientes->SelectByPK(Link().InputValue);
    LoadRows();
}

void TqzVE013::Navigate(int kind)
{
    if (!dcClientes->Navigate(kind)) WarningBeep();
}

void TqzVE013::LoadRows()
{
    const bool hay = dcClientes->GetActive() && !dcClientes->IsEmpty();
    const Variant cliente = hay ? dcClientes->FieldByName(QStringLiteral("Codigo"))->Value() : Variant(-2147483647);
    dcTarifas->SelectWhere({QStringLiteral("Cliente")}, 0, QStringLiteral("Tipo"), cliente, Variant(QStringLiteral("=")));
}

} // namespace services
