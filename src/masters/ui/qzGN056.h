// Technical-sheet standards (module code GN056): a grid window over the
// standards shared by every company, ordered by group, key and position.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {
class TdcFichaTecnicaNormas;
}

namespace masters {

class TqzGN056 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    products::TdcFichaTecnicaNormas* dcNormas = nullptr;
};

} // namespace masters
