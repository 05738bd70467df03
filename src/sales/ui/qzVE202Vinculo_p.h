// What the options windows a sales order opens on one of its lines read
// from their link value [order number, line, third value]: the number and
// the line, and the third value as text (the order's warehouse, the line's
// product). Nothing is read from a value that is no array.
#pragma once

#include "framework/data/kxVariant.h"

#include <QString>

namespace sales {

struct TVinculoLineaPedido {
    QString Numero;
    int Linea = 0;
    QString Tercero;
};

inline bool LeerVinculoLineaPedido(const Variant& entrada, TVinculoLineaPedido& vinculo)
{
    if (!entrada.IsArray()) return false;
    const VariantList valores = entrada.Elements();
    vinculo.Numero = valores.value(0).ToString();
    vinculo.Linea = static_cast<int>(valores.value(1).ToInt());
    const Variant tercero = valores.value(2);
    vinculo.Tercero = tercero.IsEmpty() ? QString() : tercero.ToString();
    return true;
}

} // namespace sales
