#include "products/ui/productsUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "products/productsLibrary.h"
#include "products/ui/qzPR040.h"
#include "products/ui/qzPR042.h"
#include "products/ui/qzPR044.h"

namespace products {

namespace {

void Register()
{
    // Utilities: the bulk tariff raises and the manual tariff review.
    RegisterModuleClass<TqzPR040>();
    RegisterModuleClass<TqzPR042>();
    RegisterModuleClass<TqzPR044>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("products_ui"), nullptr, &Register, {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace products
