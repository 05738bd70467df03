#include "sales/salesLibrary.h"

#include "framework/data/kxFields.h"
#include "masters/mastersLibrary.h"
#include "sales/dmCentrosAdministrativos.h"
#include "sales/dmClientes.h"
#include "sales/salesSchema.h"

namespace sales {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcCategoriasDtos>();
    RegisterDataComponentClass<TdcClientes>();
    RegisterDataComponentClass<TdcClientesCtaPago>();
    RegisterDataComponentClass<TdcCentrosAdministrativos>();
    RegisterLookUpListClass<TluCentrosAdministrativos>();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("sales"), &SalesTables, &Register,
                                    {&masters::Library()}};
    return library;
}

} // namespace sales
