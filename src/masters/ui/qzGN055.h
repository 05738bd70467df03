// Nutrition analysis types of the technical sheets (module code GN055): a
// grid window over the types shared by every company, ordered by position
// and key. Found empty, the table gets the nine standard types once the
// user agrees.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {
class TdcFichaTecnicaTiposAnalisisNutricional;
}

namespace masters {

class TqzGN055 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    products::TdcFichaTecnicaTiposAnalisisNutricional* dcTipos = nullptr;
};

} // namespace masters
