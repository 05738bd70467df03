#include "purchases/purchasesLibrary.h"

#include "purchases/purchasesSchema.h"

namespace purchases {

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("purchases"), &PurchasesTables, nullptr};
    return library;
}

} // namespace purchases
