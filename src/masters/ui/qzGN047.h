// Allergens (module code GN047): a grid window over the allergens shared by
// every company, ordered by name.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcAlergenos;

class TqzGN047 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcAlergenos* dcAlergenos = nullptr;
};

} // namespace masters
