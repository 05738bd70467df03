#include "portfolio/dmBancos.h"

#include "framework/data/kxFields.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

void TdcBancos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Bancos"));
}

void TdcBancos::DefineFields()
{
    SetCaption(QStringLiteral("Bancos"));
    Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    Decorate(QStringLiteral("CCC"), QStringLiteral("Cuenta Bancaria"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
}

void TdcEfectos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Efectos"));
}

void TdcEfectos::DefineFields()
{
    SetCaption(QStringLiteral("Efectos"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    TField* cartera = Decorate(QStringLiteral("Cartera"), QStringLiteral("Cartera"));
    cartera->SetDisplayFormat(JoinOptions({QStringLiteral("Cobro"), QStringLiteral("Pago")}));
    Decorate(QStringLiteral("CCC"), QStringLiteral("Cuenta Bancaria"));
    Decorate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta"));
    Decorate(QStringLiteral("ClienteProveedor"), QStringLiteral("Cliente/Proveedor"));
    TField* situacion = Decorate(QStringLiteral("Situacion"), QStringLiteral("Situación"));
    situacion->SetDisplayFormat(JoinOptions({QStringLiteral(" "), QStringLiteral("Impagado"), QStringLiteral("Abono"),
                                             QStringLiteral("A Cuenta")}));
    Decorate(QStringLiteral("ImportePdte"), QStringLiteral("Importe Pendiente"));
    Decorate(QStringLiteral("Remesa"), QStringLiteral("Remesa"));
    Decorate(QStringLiteral("FechaVto"), QStringLiteral("Fecha Vto."));
}

void TdcEfectos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Cartera"))->SetAsInteger(static_cast<int>(m_cartera));
}

void TdcRemesasCobros::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("RemesasCobros"));
}

void TdcRemesasCobros::DefineFields()
{
    SetCaption(QStringLiteral("Remesas de Cobro"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    TField* estado = Decorate(QStringLiteral("Estado"), QStringLiteral("Estado"));
    estado->SetDisplayFormat(
        JoinOptions({QStringLiteral("Borrador"), QStringLiteral("Procesada"), QStringLiteral("Contabilizada")}));
    Decorate(QStringLiteral("FechaDescuento"), QStringLiteral("Fecha Descuento"));
}

} // namespace portfolio
