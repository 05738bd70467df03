// The freight terms of the company (menu code GN037): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcPortes;

class TqzGN037 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcPortes* dcPortes = nullptr;
};

} // namespace masters
