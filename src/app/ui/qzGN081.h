// The users (menu code GN081): a browse grid of every user with the menu
// "&Usuario" (new, modify, assign password, groups). Administrators only.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>

namespace app {

class TdcUsuarios2;
class TqzGN081A;

class TqzGN081 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;

    // "Nuevo" (F6): the card of a new user; then the list on its last row.
    void NewUser();
    // "Modificar" (or a double click): the card of the current row's user;
    // then the list on that user.
    void ModifyUser();
    // "Asignar Contraseña": a new password for the current row's user (an
    // empty one removes it).
    void AssignPassword();

    void AppendGridRecord() override;
    void GridDblClick() override;

    // How the card is shown (modally; tests answer it) and how a new
    // password is asked (true on OK).
    std::function<void(TqzGN081A*)> ShowCard;
    std::function<bool(QString& password)> AskNewPassword;

    TdcUsuarios2* dcUsuarios = nullptr;
};

} // namespace app
