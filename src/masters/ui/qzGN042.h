// The Intrastat commodity codes shared by every company (menu code GN042): a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcIntraestatCodigosNC;

class TqzGN042 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcIntraestatCodigosNC* dcIntraestatCodigosNC = nullptr;
};

} // namespace masters
