/*
 * Sets up the base wizard to run CancelarEfectos over bills with Cancelado at 0.
 */
#include "treasury/ui/qzCA702.h"

namespace treasury {

TqzCA700Base::TUtilidad TqzCA702::Utilidad() const
{
    return {QStringLiteral("Cancelar Efectos"), QStringLiteral("0"), QStringLiteral("Confirma Cancelación"),
            kEfectosCancelados, &CancelarEfectos};
}

} // namespace treasury
