#include "accounting/dmZEVCuentas.h"

#include "accounting/accountingSchema.h"

namespace accounting {

void TdcZEVCuentas::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVCuentas"));
}

void TdcZEVCuentas::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas Contables"));
    Decorate(QStringLiteral("Cuenta"), QStringLiteral("Cuenta"));
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    Decorate(QStringLiteral("NIF"), QStringLiteral("NIF"));
    Decorate(QStringLiteral("CuentaBanco"), QStringLiteral("Cuenta Banco"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
}

} // namespace accounting
