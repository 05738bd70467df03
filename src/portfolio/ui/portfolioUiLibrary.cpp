/*
 * Describes the windows library in one object: its name, the function that registers three module
 * classes, and pointers to two other libraries.
 */
#include "portfolio/ui/portfolioUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/ui/qzGN005.h"
#include "portfolio/ui/qzGN007.h"
#include "portfolio/ui/qzTP304.h"

namespace portfolio {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN005>();
    RegisterModuleClass<TqzGN007>();
    RegisterModuleClass<TqzTP304>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    // Built on the first call and shared by later ones, so callers may keep the reference.
    static const TkxLibrary library{QStringLiteral("portfolio_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace portfolio
