#include "purchases/dmProveedores.h"

#include "purchases/purchasesSchema.h"

namespace purchases {

void TdcProveedores::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("Proveedores"));
}

void TdcProveedores::DefineFields()
{
    SetCaption(QStringLiteral("Proveedores"));
    Decorate(QStringLiteral("Codigo"), QStringLiteral("Código"));
    Decorate(QStringLiteral("Nombre"), QStringLiteral("Nombre"));
    Decorate(QStringLiteral("Estatus"), QStringLiteral("Estatus"));
    Decorate(QStringLiteral("NIF"), QStringLiteral("NIF"));
}

void TdcProveedoresCtaPago::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("ProveedoresCtaPago"));
}

void TdcProveedoresCtaPago::DefineFields()
{
    SetCaption(QStringLiteral("Cuentas de Pago de Proveedores"));
    Decorate(QStringLiteral("NumeroCuenta"), QStringLiteral("Número Cuenta"));
    Decorate(QStringLiteral("Swift"), QStringLiteral("Swift"));
}

} // namespace purchases
