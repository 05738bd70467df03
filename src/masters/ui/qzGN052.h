// Phytosanitary hazard classes (module code GN052): a grid window over the
// classes shared by every company, ordered by code; found empty, the table
// gets the ten standard classes without a question.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcClasificacionFitosanitarios;

class TqzGN052 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcClasificacionFitosanitarios* dcClasificacion = nullptr;
};

} // namespace masters
