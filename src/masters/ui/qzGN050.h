// The Intrastat ports shared by every company (menu code GN050): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcIntrastatPuerto;

class TqzGN050 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcIntrastatPuerto* dcIntrastatPuerto = nullptr;
};

} // namespace masters
