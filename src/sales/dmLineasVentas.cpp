/*
 * Passes the price, unit and amount calculations of sales lines and kit components to the shared
 * docs functions, which work on the record itself; only the defaults of a new line and the guard
 * around price setting are kept here.
 */
#include "sales/dmLineasVentas.h"

#include "sales/salesDocumentos_p.h"

namespace sales {

void TdcLineaVentas::SetPrecioVenta(const TkxDataComponent* cab, Money precio)
{
    if (!cab || m_settingPrice) return;
    m_settingPrice = true;
    try {
        docs::SetPrecioVenta(*this, *cab, precio);
    } catch (...) {
        // Lowered before rethrowing: left up, it would turn each later SetPrecioVenta on this
        // object into a silent no-op.
        m_settingPrice = false;
        throw;
    }
    m_settingPrice = false;
}

void TdcLineaVentas::CalcPrecioVentaConIVA() { docs::CalcPrecioVentaConIVA(*this); }

void TdcLineaVentas::CalcPrecioVentaFromConIVA() { docs::CalcPrecioVentaFromConIVA(*this); }

int TdcLineaVentas::GetTipoLinea() const { return docs::TipoLinea(*this); }

Money TdcLineaVentas::GetUnidadesFromCantidad() const { return docs::UnidadesDeCantidad(*this, "Unidades", "Cantidad"); }

void TdcLineaVentas::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("CantPorEnvase"))->SetAsFloat(1);
    FieldByName(QStringLiteral("DimVariantes"))->SetAsInteger(0);
}

void TdcComponenteVentas::CalcularImporte() { docs::CalcularImporteComponente(*this); }

void TdcComponenteVentas::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    docs::NuevoComponente(*this);
}

} // namespace sales
