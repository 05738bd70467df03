#include "sales/salesLibrary.h"

#include "framework/data/kxFields.h"
#include "sales/dmCentrosAdministrativos.h"
#include "sales/dmClientes.h"
#include "sales/salesSchema.h"

namespace sales {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcCategoriasDtos>(QStringLiteral("TdcCategoriasDtos"));
    RegisterDataComponentClass<TdcClientes>(QStringLiteral("TdcClientes"));
    RegisterDataComponentClass<TdcClientesCtaPago>(QStringLiteral("TdcClientesCtaPago"));
    RegisterDataComponentClass<TdcCentrosAdministrativos>(QStringLiteral("TdcCentrosAdministrativos"));
    RegisterLookUpListClass(QStringLiteral("TluCentrosAdministrativos"),
                            [](QObject* owner) { return new TluCentrosAdministrativos(owner); });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("sales"), &SalesTables, &Register};
    return library;
}

} // namespace sales
