// The zones of the company (menu code GN016): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcZonas;

class TqzGN016 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcZonas* dcZonas = nullptr;
};

} // namespace masters
