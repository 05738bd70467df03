// The groups of users and what each may open (menu code GN085): a grid of
// the groups whose two calculated cells open the module rights editor and
// the company access window of the group. Administrators only.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>

namespace app {

class TdcUsuariosGrupos;
class TMenuAccess;
class TqzGN086;

class TqzGN085 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void LoadUserSettings() override;

    // The modules the current row's group may open, in the rights editor;
    // saved when the editor closes with its changes confirmed.
    void EditModuleAccess();
    // The companies the current row's group may open, in TqzGN086.
    void EditCompanyAccess();

    // How the two windows are shown (modally; tests answer them).
    std::function<void(TMenuAccess*)> ShowModuleEditor;
    std::function<void(TqzGN086*)> ShowCompanyAccess;

    TdcUsuariosGrupos* dcGrupos = nullptr;

private:
    QString CurrentGroup() const;
};

} // namespace app
