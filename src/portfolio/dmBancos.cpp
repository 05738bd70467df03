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
}

} // namespace portfolio
