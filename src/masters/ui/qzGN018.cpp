/*
 * Supplies the title and key of this window; TqzClaveClasificacion does the rest.
 */
#include "masters/ui/qzGN018.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

TqzGN018::TqzGN018(QObject* caller, bool embedded)
    : TqzClaveClasificacion(caller, embedded, QStringLiteral("Clave Clientes 2"), kClaveClientes2)
{
}

} // namespace masters
