// The activities window (menu code GN036), by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcActividades;

class TqzGN036 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcActividades* dcActividades = nullptr;
};

} // namespace masters
