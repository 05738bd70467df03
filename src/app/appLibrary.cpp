#include "app/appLibrary.h"

#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "framework/data/kxFields.h"

namespace app {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcUsuariosLogin>(QStringLiteral("TdcUsuariosLogin"));
    RegisterDataComponentClass<TdcUsuarios>(QStringLiteral("TdcUsuarios"));
    RegisterDataComponentClass<TdcUsuarios2>(QStringLiteral("TdcUsuarios2"));
    RegisterDataComponentClass<TdcUsuariosGrupos>(QStringLiteral("TdcUsuariosGrupos"));
    RegisterDataComponentClass<TdcUsuariosGruposPermisos>(QStringLiteral("TdcUsuariosGruposPermisos"));
    RegisterDataComponentClass<TdcUsuariosGruposEmpresa>(QStringLiteral("TdcUsuariosGruposEmpresa"));
    RegisterLookUpListClass(QStringLiteral("TluUsuarios"), [](QObject* owner) { return new TluUsuarios(owner); });
    RegisterLookUpListClass(QStringLiteral("TluUsuariosGrupos"), [](QObject* owner) { return new TluUsuariosGrupos(owner); });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("app"), &AdministrationTables, &Register};
    return library;
}

} // namespace app
