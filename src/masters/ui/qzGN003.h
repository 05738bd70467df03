// The units of measure of the company (menu code GN003): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcUnidadesMedida;

class TqzGN003 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcUnidadesMedida* dcUnidadesMedida = nullptr;
};

} // namespace masters
