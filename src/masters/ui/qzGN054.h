// Technical-sheet characteristics (module code GN054): a grid window over
// the characteristics shared by every company, ordered by group and
// position. Found empty, the table is loaded from the program's data file
// "ZEV/VAVAZFichaTecnicaCaracteres.txt" once the user agrees.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {
class TdcFichaTecnicaCaracteres;
}

namespace masters {

class TqzGN054 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    products::TdcFichaTecnicaCaracteres* dcCaracteres = nullptr;
    // The data file loaded into an empty table (the program's one unless
    // set before the window is shown).
    QString DataFile;
};

} // namespace masters
