#include "purchases/purchasesLibrary.h"

#include "framework/data/kxDataLibrary.h"
#include "purchases/dmProveedores.h"
#include "purchases/purchasesSchema.h"

namespace purchases {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcProveedores>();
    RegisterDataComponentClass<TdcProveedoresCtaPago>();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("purchases"), &PurchasesTables, &Register,
                                    {&FrameworkDataLibrary()}};
    return library;
}

} // namespace purchases
