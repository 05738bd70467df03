// The delivery routes of the company (menu code GN034): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcRutas;

class TqzGN034 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcRutas* dcRutas = nullptr;
};

} // namespace masters
