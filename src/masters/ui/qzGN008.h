// Accounting groups of business (menu code GN008): a grid window over the
// groups of the company, ordered by code, with the "&Cuentas" menu that
// opens the accounts configuration (GN010).
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcGruposContablesNegocio;

class TqzGN008 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcGruposContablesNegocio* dcGruposContablesNegocio = nullptr;
};

} // namespace masters
