#include "masters/mastersLibrary.h"

#include "framework/data/kxFields.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/spAuxiliares.h"

namespace masters {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcEmpresa>(QStringLiteral("TdcEmpresa"));
    RegisterDataComponentClass<TdcContadores>(QStringLiteral("TdcContadores"));
    RegisterLookUpListClass(QStringLiteral("TluEmpresa"), [](QObject* owner) { return new TluEmpresa(owner); });
    RegisterAuxiliares();
    RegisterCotizacionProcedures();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("masters"), &MastersTables, &Register};
    return library;
}

} // namespace masters
