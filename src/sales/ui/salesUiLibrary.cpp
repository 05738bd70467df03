#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qzGN040.h"
#include "sales/ui/qzGN045.h"
#include "sales/ui/qzVE200Base.h"
#include "sales/ui/qzVE301.h"
#include "sales/ui/qzVE401.h"
#include "sales/pcCreditoClientes.h"

namespace sales {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN040>();
    RegisterModuleClass<TqzGN045>();
    RegisterModuleClass<TqzVE101>();
    RegisterModuleClass<TqzVE201>();
    RegisterModuleClass<TqzVE301>();
    RegisterModuleClass<TqzVE401>();
    // The credit check's "Ver estado económico": the customer's economic
    // state, modally, by its class name.
    EstadoEconomicoHook() = [](int cliente) {
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002E"));
        window->Link().InputValue = Variant(static_cast<long long>(cliente));
        window->ShowModuleModal();
        FreeModule(window);
    };
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("sales_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace sales
