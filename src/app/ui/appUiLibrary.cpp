#include "app/ui/appUiLibrary.h"

#include "app/kxBDScript.h"
#include "app/ui/frmActualizatBD.h"
#include "app/ui/kxDlgAvancedUserForm.h"
#include "app/ui/qzGN091.h"
#include "app/ui/qzGN905.h"
#include "app/ui/qzGN906.h"
#include "framework/data/kxExceptions.h"
#include "framework/reports/kxReportsXML.h"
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
    // A new database gets the program's document formats.
    SetDocumentFormatsImport([](const QString& fileName, TkxConnection& connection) {
        if (!TLineReportsXML().ImportAll(fileName, &connection))
            throw EkxException(QStringLiteral("No se han podido leer los formatos de documento del fichero ") + fileName);
    });
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, &Register};
    return library;
}

} // namespace app
