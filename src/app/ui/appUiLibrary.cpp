#include "app/ui/appUiLibrary.h"

#include "app/ui/frmActualizatBD.h"
#include "app/ui/kxDlgAvancedUserForm.h"
#include "app/ui/qzGN091.h"
#include "app/ui/qzGN905.h"
#include "app/ui/qzGN906.h"
#include "framework/windows/kxModulsFactory.h"

namespace app {

namespace {

void Register()
{
    InstallRestrictedAreaDialog();
    RegisterModuleClass<TqzActualizarBD>(QStringLiteral("TqzActualizarBD"));
    RegisterModuleClass<TGN905>(QStringLiteral("TGN905"));
    RegisterModuleClass<TGN906>(QStringLiteral("TGN906"));
    RegisterModuleClass<TqzGN091>(QStringLiteral("TqzGN091"));
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, &Register};
    return library;
}

} // namespace app
