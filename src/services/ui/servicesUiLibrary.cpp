/*
 * Registers the price window and describes services_ui, which has no tables (the null argument)
 * and depends on services, sales_ui and the framework's windows library.
 */
#include "services/ui/servicesUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "services/servicesLibrary.h"
#include "services/ui/qzVE013.h"

namespace services {

namespace {

void Register()
{
    RegisterModuleClass<TqzVE013>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("services_ui"), nullptr, &Register,
                                    {&Library(), &sales::UiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace services
