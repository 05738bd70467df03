// Accounting groups of product (menu code GN030): a grid window over the
// groups of the company, ordered by code, with the "&Cuentas" menu that
// opens the accounts configuration (GN010).
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcGruposContablesProductos;

class TqzGN030 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcGruposContablesProductos* dcGruposContablesProductos = nullptr;
};

} // namespace masters
