#include "purchases/dmProveedores.h"

#include "purchases/purchasesSchema.h"

namespace purchases {

void TdcProveedores::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(PurchasesTables(), QStringLiteral("Proveedores"));
}

void TdcProveedores::DefineFields()
{
    SetCaption(QStringLiteral("Proveedores"));
    DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
    DeclaredField(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre"));
    DeclaredField(QStringLiteral("Estatus"))->SetDisplayLabel(QStringLiteral("Estatus"));
    DeclaredField(QStringLiteral("NIF"))->SetDisplayLabel(QStringLiteral("NIF"));
}

void TdcProveedoresCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &TableOf(PurchasesTables(), QStringLiteral("ProveedoresCtaPago"));
}

void TdcProveedoresCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas de Pago de Proveedores"));
    DeclaredField(QStringLiteral("NumeroCuenta"))->SetDisplayLabel(QStringLiteral("Número Cuenta"));
    DeclaredField(QStringLiteral("Swift"))->SetDisplayLabel(QStringLiteral("Swift"));
}

} // namespace purchases
