#include "app/ui/appUiLibrary.h"

#include "app/ui/kxDlgAvancedUserForm.h"

namespace app {

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, &InstallRestrictedAreaDialog};
    return library;
}

} // namespace app
