#include "purchases/purchasesLibrary.h"

#include "purchases/dmProveedores.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcProveedores>(QStringLiteral("TdcProveedores"));
    RegisterDataComponentClass<TdcProveedoresCtaPago>(QStringLiteral("TdcProveedoresCtaPago"));
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("purchases"), &PurchasesTables, &Register};
    return library;
}

} // namespace purchases
