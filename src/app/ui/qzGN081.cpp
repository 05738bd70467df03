/*
 * Lists the users in a grid and runs the actions that change them. Creating and modifying go
 * through the card TqzGN081A, while a password is assigned directly on the current record of the
 * list. After the card closes the list is selected again, because the card writes through its own
 * data component. Both ShowCard and AskNewPassword are set in mfOnCreate, so they can be replaced
 * only after it.
 */
#include "app/ui/qzGN081.h"

#include "app/dmUsuarios.h"
#include "app/ui/kxPassword.h"
#include "app/ui/qzGN081A.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"

#include <QMenu>

namespace app {

namespace {

// Frees the window when the scope ends, also when an exception leaves the handler. A null window
// is skipped. It must not be copied, as both copies would free the same window.
struct TFreeUserWindow {
    TkxModuleForm* window;
    ~TFreeUserWindow()
    {
        if (window) FreeModule(window);
    }
};

} // namespace

void TqzGN081::mfOnCreate()
{
    RequireAdministrator();
    dcUsuarios = CreateDataComponent<TdcUsuarios2>(this, Connection());
    SetTitle(QStringLiteral("Usuarios"));
    SetDefaultColumns(QStringLiteral("ID;Nombre;Login;Grupo;Estatus"));
    DataSets().Add(dcUsuarios->Query());
    SetDataSet(dcUsuarios->Query());
    SetGridMode(1);
    ShowCard = [](TqzGN081A* card) { card->ShowModuleModal(); };
    AskNewPassword = [this](QString& password) {
        TfrmPassword dialog(this);
        dialog.setWindowTitle(QStringLiteral("Introducir Contraseña - ") + MessageApplicationTitle());
        dialog.SetRequiredStrength(Session().PasswordStrengthPercent);
        // Login and name are read from the current row each time the dialog opens, so the
        // forbidden prefixes belong to the user whose password is being set.
        dialog.Strength().ForbiddenPrefixes() << dcUsuarios->FieldByName(QStringLiteral("Login"))->AsString()
                                              << dcUsuarios->FieldByName(QStringLiteral("Nombre"))->AsString();
        dialog.SetMaxLength(80);
        return dialog.SetNewPassword(password);
    };
    QMenu* menu = AddMenu(QStringLiteral("&Usuario"), QStringLiteral("mnuUsuario"));
    AddAction(QStringLiteral("Nuevo"), menu, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { NewUser(); });
    AddAction(QStringLiteral("Modificar"), menu, 0, QStringLiteral("actModificar"), QString(), [this] { ModifyUser(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Asignar Contraseña"), menu, 0, QStringLiteral("actContrasenya"), QString(),
              [this] { AssignPassword(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Grupos y Permisos"), menu, 0, QStringLiteral("actGrupos"), QString(), [this] {
        TkxModuleForm* groups = CreateModule(QStringLiteral("TqzGN085"), this);
        TFreeUserWindow release{groups};
        groups->ShowModuleModal();
    });
}

void TqzGN081::OpenData()
{
    dcUsuarios->SelectAll(QStringLiteral("ID"));
}

void TqzGN081::NewUser()
{
    auto* card = static_cast<TqzGN081A*>(CreateModule(QStringLiteral("TqzGN081A"), this));
    TFreeUserWindow release{card};
    card->PrepareNew();
    ShowCard(card);
    // The order is by ID and the card proposes the highest code plus one, so a user saved with
    // that code is on the last row.
    dcUsuarios->SelectAll(QStringLiteral("ID"));
    dcUsuarios->Last();
}

void TqzGN081::ModifyUser()
{
    if (dcUsuarios->Query()->IsEmpty()) return;
    // The code is kept before the card opens because SelectAll reloads the list, and Locate needs
    // it to return to the same user.
    const int id = dcUsuarios->FieldByName(QStringLiteral("ID"))->AsInteger();
    auto* card = static_cast<TqzGN081A*>(CreateModule(QStringLiteral("TqzGN081A"), this));
    TFreeUserWindow release{card};
    card->LoadUser(id);
    ShowCard(card);
    dcUsuarios->SelectAll(QStringLiteral("ID"));
    dcUsuarios->Query()->Locate(QStringLiteral("ID"), Variant(id));
}

void TqzGN081::AssignPassword()
{
    if (dcUsuarios->Query()->IsEmpty()) return;
    QString typed;
    // Cancelling leaves the record untouched. Accepting an empty text goes on and clears the
    // password.
    if (!AskNewPassword(typed)) return;
    dcUsuarios->Edit();
    if (typed.isEmpty())
        dcUsuarios->ClearPassword();
    else
        dcUsuarios->SetNewPassword(typed);
    dcUsuarios->Post();
}

void TqzGN081::AppendGridRecord()
{
    NewUser();
}

void TqzGN081::GridDblClick()
{
    ModifyUser();
}

} // namespace app
