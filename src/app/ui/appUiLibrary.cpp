#include "app/ui/appUiLibrary.h"

#include "app/ui/frmActualizatBD.h"
#include "app/ui/kxDlgAvancedUserForm.h"
#include "framework/windows/kxModulsFactory.h"

namespace app {

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, [] {
                                        InstallRestrictedAreaDialog();
                                        RegisterModuleClass<TqzActualizarBD>(QStringLiteral("TqzActualizarBD"));
                                    }};
    return library;
}

} // namespace app
