// The EDI operational points window (menu code GN027): code, description and
// EAN location code by code; an EAN that is not a valid EAN-13 is kept only
// when the user confirms the warning.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcPuntosOperacionales;

class TqzGN027 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcPuntosOperacionales* dcPuntosOperacionales = nullptr;
};

} // namespace masters
