#include "masters/mastersLibrary.h"

#include "framework/data/kxFields.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/dmProyectos.h"
#include "masters/mastersSchema.h"

namespace masters {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcEmpresa>(QStringLiteral("TdcEmpresa"));
    RegisterDataComponentClass<TdcContadores>(QStringLiteral("TdcContadores"));
    RegisterLookUpListClass(QStringLiteral("TluEmpresa"), [](QObject* owner) { return new TluEmpresa(owner); });
    // Projects.
    RegisterDataComponentClass<TdcProyectos>(QStringLiteral("TdcProyectos"));
    RegisterDataComponentClass<TdcProyectosVinculos>(QStringLiteral("TdcProyectosVinculos"));
    RegisterDataComponentClass<TdcProyectosProductos>(QStringLiteral("TdcProyectosProductos"));
    RegisterDataComponentClass<TdcProyectosCompra>(QStringLiteral("TdcProyectosCompra"));
    RegisterLookUpListClass(QStringLiteral("TluProyectos"), [](QObject* owner) { return new TluProyectos(owner); });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("masters"), &MastersTables, &Register};
    return library;
}

} // namespace masters
