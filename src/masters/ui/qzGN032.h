// The centres window (menu code GN032): each centre with its warehouse,
// document series (shown as its letter) and analytic centre, by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcCentros;

class TqzGN032 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcCentros* dcCentros = nullptr;
};

} // namespace masters
