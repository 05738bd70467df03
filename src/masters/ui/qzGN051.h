// The pallet types shared by every company (menu code GN051): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcPalets;

class TqzGN051 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcPalets* dcPalets = nullptr;
};

} // namespace masters
