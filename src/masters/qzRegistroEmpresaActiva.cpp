/*
 * Hands out process-wide state by reference, each object built on the first call of its function.
 */
#include "masters/qzRegistroEmpresaActiva.h"

namespace masters {

TqzRegistroEmpresaActiva& RegistroEmpresaActiva()
{
    static TqzRegistroEmpresaActiva record;
    return record;
}

QString& OTTituloObjeto()
{
    static QString caption = QStringLiteral("Máquina");
    return caption;
}

} // namespace masters
