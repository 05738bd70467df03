/*
 * Prefills the history report with the filters its opener chose. The public strings must be set
 * between creation and showing, because BeforeShowModule turns them into field filters once and
 * only then lets the base class continue.
 */
#include "purchases/ui/qzPV002H.h"

#include "framework/data/kxClass.h"

#include <tuple>

namespace purchases {

void TqzPV002H::mfOnCreate()
{
    TqzPV031::mfOnCreate();
    SetTitle(QString::fromUtf8("Histórico Proveedor"));
}

void TqzPV002H::BeforeShowModule()
{
    const Variant dado = Link().InputValue;
    // A supplier set by the opener wins over the link value, and an array is not taken as a code.
    if (Proveedor.trimmed().isEmpty() && !dado.IsEmpty() && !dado.IsArray()) Proveedor = dado.ToString();
    const QString cab = QStringLiteral("AlbaranesComprasCab");
    const std::tuple<QString, QString, const QString*> filtros[] = {
        {cab, QStringLiteral("ComProveedor"), &Proveedor},
        {cab, QStringLiteral("Fecha"), &FiltroFecha},
        {QStringLiteral("AlbaranesComprasLin"), QStringLiteral("Producto"), &FiltroProducto},
        {cab, QStringLiteral("Numero"), &Documento}};
    for (const auto& [tabla, campo, valor] : filtros)
        if (!valor->trimmed().isEmpty()) GetFieldFilters().Add(tabla, campo, valor->trimmed());
    TqzPV031::BeforeShowModule();
}

} // namespace purchases
