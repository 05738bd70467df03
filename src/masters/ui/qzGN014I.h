// The inspections of one warehouse (module code GN014I, opened from the
// warehouse window): the warehouse is the window's main record, the grid
// shows its inspections by date. Handed a warehouse component, the window
// works on it (shared); otherwise it reads the warehouse whose code the
// link gives. The menu "&Analisis" shows the analyses of the current
// inspection (GN014A).
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {
class TdcAlmacenes;
class TdcAlmacenesInspecciones;
} // namespace products

namespace masters {

class TqzGN014I : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    // "&Analisis": posts the current inspection when it is being edited or
    // inserted, then shows its analyses modally.
    void ShowAnalyses();
    products::TdcAlmacenes* dcAlmacenes = nullptr;
    products::TdcAlmacenesInspecciones* dcInspecciones = nullptr;
    QAction* actAnalisis = nullptr;

private:
    void LoadInspections();
    bool m_ownMaster = false;
};

} // namespace masters
