/*
 * Hands the first supplier key and its title to the shared window TqzClaveClasificacion.
 */
#include "masters/ui/qzGN021.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

TqzGN021::TqzGN021(QObject* caller, bool embedded)
    : TqzClaveClasificacion(caller, embedded, QStringLiteral("Clave Proveedores 1"), kClaveProveedores1)
{
}

} // namespace masters
