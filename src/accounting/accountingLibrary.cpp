#include "accounting/accountingLibrary.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCuentas.h"

namespace accounting {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcZEVCuentas>(QStringLiteral("TdcZEVCuentas"));
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("accounting"), &AccountingTables, &Register};
    return library;
}

} // namespace accounting
