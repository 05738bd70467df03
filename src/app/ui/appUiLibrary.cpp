#include "app/ui/appUiLibrary.h"

#include "app/ui/kxDlgAvancedUserForm.h"
#include "app/ui/kxNotificationsForm.h"
#include "framework/windows/kxModulsFactory.h"

namespace app {

namespace {

void Register()
{
    InstallRestrictedAreaDialog();
    RegisterModuleClass<TfrmNotifications>(QStringLiteral("TfrmNotifications"));
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, &Register};
    return library;
}

} // namespace app
