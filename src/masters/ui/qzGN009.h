// VAT types (menu code GN009): a grid window over the VAT types of the company, ordered by name.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcTiposIVA;

class TqzGN009 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcTiposIVA* dcTiposIVA = nullptr;
};

} // namespace masters
