#include "treasury/treasuryLibrary.h"

#include "accounting/accountingLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "sales/salesLibrary.h"

namespace treasury {

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("treasury"), nullptr, nullptr,
                                    {&sales::Library(), &purchases::Library(), &accounting::Library()}};
    return library;
}

} // namespace treasury
