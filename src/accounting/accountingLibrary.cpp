#include "accounting/accountingLibrary.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxDataLibrary.h"

namespace accounting {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcZEVCuentas>();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("accounting"), &AccountingTables, &Register,
                                    {&FrameworkDataLibrary()}};
    return library;
}

} // namespace accounting
