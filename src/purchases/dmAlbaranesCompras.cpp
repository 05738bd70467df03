#include "purchases/dmAlbaranesCompras.h"

#include "framework/data/kxFields.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

void TdcAlbaranesComprasCab::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("AlbaranesComprasCab"));
}

void TdcAlbaranesComprasCab::DefineFields()
{
    SetCaption(QStringLiteral("Albaranes de Compra"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    Decorate(QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    Decorate(QStringLiteral("ComProveedor"), QStringLiteral("Proveedor"));
    Decorate(QStringLiteral("Cotizacion"), QStringLiteral("Cotización"));
}

void TdcAlbaranesComprasLin::GetParams(TkxDCParams& params)
{
    params.Table = &purchases::Table(QStringLiteral("AlbaranesComprasLin"));
}

void TdcAlbaranesComprasLin::DefineFields()
{
    SetCaption(QStringLiteral("Líneas de Albaranes de Compra"));
    Decorate(QStringLiteral("Numero"), QStringLiteral("Número"));
    Decorate(QStringLiteral("Linea"), QStringLiteral("Línea"));
    Decorate(QStringLiteral("Producto"), QStringLiteral("Producto"));
    Decorate(QStringLiteral("Cantidad"), QStringLiteral("Cantidad"));
    Decorate(QStringLiteral("Importe"), QStringLiteral("Importe"));
}

} // namespace purchases
