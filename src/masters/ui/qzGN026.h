// The EDI purchasing centrals window (menu code GN026): code, description and
// EAN location code by code; an EAN that is not a valid EAN-13 is kept only
// when the user confirms the warning.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcCentralesCompra;

class TqzGN026 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcCentralesCompra* dcCentralesCompra = nullptr;
};

} // namespace masters
