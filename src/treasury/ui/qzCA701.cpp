/*
 * Sets up the base wizard to run BorrarEfectosCancelados over bills with Cancelado at 1.
 */
#include "treasury/ui/qzCA701.h"

namespace treasury {

TqzCA700Base::TUtilidad TqzCA701::Utilidad() const
{
    return {QStringLiteral("Borrar Efectos Cancelados"), QStringLiteral("1"), QStringLiteral("Confirma Borrado"),
            kEfectosBorrados, &BorrarEfectosCancelados};
}

} // namespace treasury
