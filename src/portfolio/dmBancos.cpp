#include "portfolio/dmBancos.h"

#include "framework/data/kxFields.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

void TdcBancos::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(PortfolioTables(), QStringLiteral("Bancos"));
}

void TdcBancos::DefineFields()
{
    SetCaption(QStringLiteral("Bancos"));
    DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
    DeclaredField(QStringLiteral("Descripcion"))->SetDisplayLabel(QStringLiteral("Descripción"));
    DeclaredField(QStringLiteral("CCC"))->SetDisplayLabel(QStringLiteral("Cuenta Bancaria"));
    DeclaredField(QStringLiteral("Swift"))->SetDisplayLabel(QStringLiteral("Swift"));
}

void TdcEfectos::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(PortfolioTables(), QStringLiteral("Efectos"));
}

void TdcEfectos::DefineFields()
{
    SetCaption(QStringLiteral("Efectos"));
    DeclaredField(QStringLiteral("Numero"))->SetDisplayLabel(QStringLiteral("Número"));
    TField* cartera = DeclaredField(QStringLiteral("Cartera"));
    cartera->SetDisplayLabel(QStringLiteral("Cartera"));
    cartera->SetDisplayFormat(JoinOptions({QStringLiteral("Cobro"), QStringLiteral("Pago")}));
    DeclaredField(QStringLiteral("CCC"))->SetDisplayLabel(QStringLiteral("Cuenta Bancaria"));
}

} // namespace portfolio
