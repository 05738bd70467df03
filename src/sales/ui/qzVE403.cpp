/*
 * Ties detail rows to an invoice that is either borrowed from the caller or read here, and builds
 * the VAT grid on top of that. A derived window calls PrepararFactura first, then creates its
 * detail component and hands it over with a loader function. That loader is kept in m_cargar and
 * runs on two occasions: when the invoice's current record changes and at the end of OpenData.
 */
#include "sales/ui/qzVE403.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

namespace sales {

// ------------------------------------------------------------ the invoice's grids

void TqzFacturaVentasGrid::PrepararFactura()
{
    // The cast gives null both when there is no caller and when the caller is some other
    // component; either way the window makes its own invoice component.
    dcFacturas = dynamic_cast<TdcFacturasVentas*>(Link().Caller.data());
    m_propia = dcFacturas == nullptr;
    if (m_propia) dcFacturas = CreateDataComponent<TdcFacturasVentas>(this, ConexionPropia());
    else SetSharedDataSet(true);
}

TkxConnection* TqzFacturaVentasGrid::ConexionPropia()
{
    if (!m_conexion) m_conexion = NewConnectionLike(*Connection(), this);
    return m_conexion;
}

void TqzFacturaVentasGrid::SeguirFactura(TkxDataComponent* detalle, std::function<void()> cargar, bool claveDeFactura)
{
    m_cargar = std::move(cargar);
    detalle->SetMasterDataSet(dcFacturas->Query());
    // With the master fields cleared, the link still reports record changes but gives a new detail
    // row no key.
    if (!claveDeFactura) detalle->SetMasterFields(QString());
    detalle->OnMasterChange = [this](TkxDataComponent*) { m_cargar(); };
}

QString TqzFacturaVentasGrid::NumeroFactura() const
{
    if (!dcFacturas->GetActive() || dcFacturas->IsEmpty()) return QString();
    return dcFacturas->FieldByName(QStringLiteral("Numero"))->AsString();
}

void TqzFacturaVentasGrid::OpenData()
{
    TkxModuleFormGrid::OpenData();
    if (m_propia) dcFacturas->SelectByPK(Variant(TextoClaveVentas(Link().InputValue)));
    // A borrowed invoice is already on its record and is not selected again here, so the rows are
    // loaded explicitly instead of waiting for a record change.
    if (m_cargar) m_cargar();
}

void TqzFacturaVentasGrid::PrepararLectura(TkxDataComponent* detalle, const QString& titulo, const QString& columnas,
                                           std::function<void()> cargar)
{
    SeguirFactura(detalle, std::move(cargar));
    SetTitle(titulo);
    DataSets().Add(dcFacturas->Query());
    DataSets().Add(detalle->Query());
    SetDataSet(dcFacturas->Query());
    SetGridDataSet(detalle->Query());
    SetCaptionFields(QStringLiteral("Numero;Nombre"));
    SetDefaultColumns(columnas);
    SetReadOnly(1);
    SetGridMode(1);
}

void TqzFacturaVentasGrid::SelectPorNumero(TkxDataComponent* detalle, const QString& orden)
{
    // Field, value and operator correspond by position, giving Numero = the current invoice's
    // number.
    detalle->SelectWhere({QStringLiteral("Numero")}, 0, orden, VarArrayOf({Variant(NumeroFactura())}),
                         VarArrayOf({Variant(QStringLiteral("="))}));
}

// ------------------------------------------------------------ VAT

void TqzVE403::mfOnCreate()
{
    PrepararFactura();
    dcIVA = CreateDataComponent<TdcFacturasVentasIVA>(this, dcFacturas->Connection());
    PrepararLectura(dcIVA, QStringLiteral("IVA"), QStringLiteral("Base;PorcIVA;CuotaIVA;PorcRE;CuotaRE;Tipo"), [this] { SelectIVA(); });
}

void TqzVE403::SelectIVA() { SelectPorNumero(dcIVA, QStringLiteral("Tipo")); }

} // namespace sales
