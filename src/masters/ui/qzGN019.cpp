/*
 * Passes this window's title and product key to TqzClaveClasificacion, which does the work.
 */
#include "masters/ui/qzGN019.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

TqzGN019::TqzGN019(QObject* caller, bool embedded)
    : TqzClaveClasificacion(caller, embedded, QStringLiteral("Clave Productos 1"), kClaveProductos1)
{
}

} // namespace masters
