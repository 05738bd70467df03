// A plain editable grid of the users (ID, name, login, password,
// restricted areas, design), opened by its class name only. A password
// typed into its cell is stored as its hash. Administrators only.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace app {

class TdcUsuarios;

class TqzGN080 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;

    TdcUsuarios* dcUsuarios = nullptr;
};

} // namespace app
