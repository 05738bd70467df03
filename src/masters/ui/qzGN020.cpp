/*
 * Hands the second product key and its title to the shared window TqzClaveClasificacion.
 */
#include "masters/ui/qzGN020.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

TqzGN020::TqzGN020(QObject* caller, bool embedded)
    : TqzClaveClasificacion(caller, embedded, QStringLiteral("Clave Productos 2"), kClaveProductos2)
{
}

} // namespace masters
