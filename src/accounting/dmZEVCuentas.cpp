#include "accounting/dmZEVCuentas.h"

#include "accounting/accountingSchema.h"

namespace accounting {

void TdcZEVCuentas::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(AccountingTables(), QStringLiteral("ZEVCuentas"));
}

void TdcZEVCuentas::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas Contables"));
    DeclaredField(QStringLiteral("Cuenta"))->SetDisplayLabel(QStringLiteral("Cuenta"));
    DeclaredField(QStringLiteral("Descripcion"))->SetDisplayLabel(QStringLiteral("Descripción"));
    DeclaredField(QStringLiteral("NIF"))->SetDisplayLabel(QStringLiteral("NIF"));
    DeclaredField(QStringLiteral("CuentaBanco"))->SetDisplayLabel(QStringLiteral("Cuenta Banco"));
    DeclaredField(QStringLiteral("Swift"))->SetDisplayLabel(QStringLiteral("Swift"));
}

} // namespace accounting
