/*
 * Hands the second supplier key and its title to the shared window TqzClaveClasificacion.
 */
#include "masters/ui/qzGN022.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

TqzGN022::TqzGN022(QObject* caller, bool embedded)
    : TqzClaveClasificacion(caller, embedded, QStringLiteral("Clave Proveedores 2"), kClaveProveedores2)
{
}

} // namespace masters
