// Analysis codes (module code GN038): a grid window over the company's
// laboratory analysis codes, ordered by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcCodigosAnalisis;

class TqzGN038 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcCodigosAnalisis* dcCodigosAnalisis = nullptr;
};

} // namespace masters
