// The tariffs window (menu code GN004): the company's price tariffs in a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTarifas;

class TqzGN004 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcTarifas* dcTarifas = nullptr;
};

} // namespace masters
