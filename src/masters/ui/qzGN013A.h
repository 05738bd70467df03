// One exchange rate (module code GN013A, opened from the rates query
// window): without a key in the link a new rate row is added at once (for
// today, no currency yet); with the key (currency, date) that rate is shown.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcMonedasCotizaciones;

class TqzGN013A : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcMonedasCotizaciones* dcMonedasCotizaciones = nullptr;
};

} // namespace masters
