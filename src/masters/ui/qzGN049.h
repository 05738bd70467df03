// The Intrastat transaction natures shared by every company (menu code GN049): a grid
// by code; opened on an empty table, it writes the 29 standard natures.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcIntrastatNaturalezaTransaccion;

class TqzGN049 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcIntrastatNaturalezaTransaccion* dcIntrastatNaturalezaTransaccion = nullptr;
};

} // namespace masters
