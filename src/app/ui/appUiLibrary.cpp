/*
 * Describes the library app_ui and does its registration. UiLibrary hands out the description,
 * which names the libraries it depends on and points to Register. Register then makes the window
 * classes known to the module factory and fills hooks that lower libraries leave open: the
 * document formats import, the company editor's password and access checks, and the journals'
 * variant selector. Through these hooks, code in masters and stock reaches dialogs it does not
 * itself depend on.
 */
#include "app/ui/appUiLibrary.h"

#include "app/appLibrary.h"
#include "app/kxBDScript.h"
#include "app/kxDlgAvancedUser.h"
#include "app/ui/frmActualizatBD.h"
#include "app/ui/kxDlgAvancedUserForm.h"
#include "app/ui/kxHelp.h"
#include "app/ui/kxMenuAccess.h"
#include "app/ui/kxNotificationsForm.h"
#include "app/ui/kxPassword.h"
#include "app/ui/qzGN080.h"
#include "app/ui/qzGN081.h"
#include "app/ui/qzGN081A.h"
#include "app/ui/qzGN085.h"
#include "app/ui/qzGN086.h"
#include "app/ui/qzGN091.h"
#include "app/ui/qzGN099.h"
#include "app/ui/qzGN110.h"
#include "app/ui/qzGN111.h"
#include "app/ui/qzGN112.h"
#include "app/ui/qzGN903.h"
#include "app/ui/qzGN905.h"
#include "app/ui/qzGN906.h"
#include "app/ui/qzGN907.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxReportsXML.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "masters/ui/qzGN901B.h"
#include "products/ui/qzPR002VU.h"
#include "stock/ui/qzVariantesDiario.h"

namespace app {

namespace {

// The products' variant selector (TqzPR002VU) on a journal line's product,
// preset with its attributes and quantity: the variants given a quantity.
bool ElegirVariantesProducto(QWidget* parent, const QString& producto, const QString& atributo1, const QString& atributo2,
                             const QString& atributo3, Money cantidad, QList<stock::TVarianteDiario>& variantes)
{
    // The selector fills a list of its own type, so the caller's list is still untouched when the
    // selection returns false.
    QList<products::TVarianteSeleccionada> elegidas;
    if (!products::ElegirVariantesLinea(parent, producto, {atributo1, atributo2, atributo3, cantidad.ToDouble()}, elegidas))
        return false;
    // Earlier variants are replaced, not added to. Quantities go to the selector as double and
    // come back to Money here.
    variantes.clear();
    for (const products::TVarianteSeleccionada& s : elegidas)
        variantes << stock::TVarianteDiario{s.Atributo1, s.Atributo2, s.Atributo3, Money::FromDouble(s.Unidades)};
    return true;
}

// Runs when the library is registered. The hooks it sets capture nothing, so they stay valid for
// the whole run of the program.
void Register()
{
    InstallRestrictedAreaDialog();
    RegisterModuleClass<TMenuAccess>();
    RegisterModuleClass<TqzGN080>();
    RegisterModuleClass<TqzGN081>();
    RegisterModuleClass<TqzGN081A>();
    RegisterModuleClass<TqzGN085>();
    RegisterModuleClass<TqzGN086>();
    RegisterModuleClass<TqzGN110>();
    RegisterModuleClass<TqzGN110A>();
    RegisterModuleClass<TqzGN111>();
    RegisterModuleClass<TqzGN112>();
    RegisterModuleClass<TfrmNotifications>();
    RegisterModuleClass<TqzActualizarBD>();
    // The upgrade wizard looks for this class by the name TGN905 and goes on without a backup
    // window when it is not registered.
    RegisterModuleClass<TGN905>();
    RegisterModuleClass<TGN906>();
    RegisterModuleClass<TqzGN907>();
    RegisterModuleClass<TqzGN903>();
    RegisterModuleClass<TkxHelpForm>();
    RegisterModuleClass<TqzGN091>();
    RegisterModuleClass<TqzGN099>();
    RegisterModuleClass<TqzGN099A>();
    // A new database gets the program's document formats.
    SetDocumentFormatsImport([](const QString& fileName, TkxConnection& connection) {
        // ImportAll reports failure by its result; the exception turns that into an error naming
        // the file, so the caller cannot mistake a failed import for a finished one.
        if (!TLineReportsXML().ImportAll(fileName, &connection))
            throw EkxException(QStringLiteral("No se han podido leer los formatos de documento del fichero ") + fileName);
    });
    // The company editor asks the certificate password with the password
    // dialog, and deleting a company needs the restricted-area check.
    masters::TGN901B::PasswordDialogHook() = [](const QString& caption, QString& password) {
        // Each request gets a new dialog, with the caller's caption and the strength rule off. The
        // text comes back through password, and the result is whatever AskPassword returns.
        TfrmPassword dialog;
        dialog.setWindowTitle(caption);
        dialog.SetEnforceStrength(false);
        return dialog.AskPassword(password);
    };
    masters::TGN901B::RestrictedCheckHook() = [](const QString& login) { CheckRestrictedModuleAccess(login); };
    // The stock journals pick a line's variants with the products' selector.
    stock::SelectorVariantesDiario() = &ElegirVariantesProducto;
}

} // namespace

const TkxLibrary& UiLibrary()
{
    // Built once, on the first call. The libraries in braces are registered before this one, so
    // Register can count on what they bring.
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, &Register,
                                    {&Library(), &masters::UiLibrary(), &FrameworkWindowsLibrary(), &FrameworkReportsUiLibrary()}};
    return library;
}

} // namespace app
