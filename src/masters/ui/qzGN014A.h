// The analyses of one warehouse inspection (module code GN014A, opened from
// the inspections window): the inspection is the window's main record, the
// grid shows its analyses by code. Handed an inspections component, the
// window works on it (shared); otherwise it reads the inspection whose key
// (warehouse and date) the link gives. An inspection without analyses gets
// one per analysis code of the company, in the codes' order, the first time
// it is shown.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {
class TdcCodigosAnalisis;
}
namespace products {
class TdcAlmacenesInspecciones;
class TdcAlmacenesInspeccionesAnalisis;
} // namespace products

namespace masters {

class TqzGN014A : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    products::TdcAlmacenesInspecciones* dcInspecciones = nullptr;
    products::TdcAlmacenesInspeccionesAnalisis* dcAnalisis = nullptr;
    TdcCodigosAnalisis* dcCodigosAnalisis = nullptr;

private:
    void LoadAnalyses();
    bool m_ownMaster = false;
    QString m_loaded; // warehouse and date of the inspection shown
};

} // namespace masters
