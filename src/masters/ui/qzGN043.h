// The Incoterms shared by every company (menu code GN043): a grid by code; opened on
// an empty table, it offers to write the 11 standard terms.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcIncoterms;

class TqzGN043 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcIncoterms* dcIncoterms = nullptr;
};

} // namespace masters
