// The Intrastat transport modes shared by every company (menu code GN048): a grid by
// code; opened on an empty table, it writes the 8 standard modes.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcIntrastatModoTransporte;

class TqzGN048 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcIntrastatModoTransporte* dcIntrastatModoTransporte = nullptr;
};

} // namespace masters
