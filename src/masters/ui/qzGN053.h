// Withholding types (menu code GN053): a grid window over the withholding types of the company, ordered by code;
// a company without any gets the four standard types when the window opens.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTiposIRPF;

class TqzGN053 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcTiposIRPF* dcTiposIRPF = nullptr;
};

} // namespace masters
