// Accounts configuration (menu code GN010): a grid window over the sales,
// purchase, stock and cost accounts of each pair of product and business
// accounting group. Accounts typed with a dot are expanded to full
// sub-accounts ("7.1" gives 70000001 with sub-accounts of 8 digits).
// Also the "&Cuentas" menu that the windows of the accounting groups
// (GN008, GN030) carry to open it.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxDataComponent;

namespace masters {

class TdcGruposContablesCtas;

class TqzGN010 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcGruposContablesCtas* dcGruposContablesCtas = nullptr;
};

// Adds the top menu "&Cuentas" with the action "Tabla Configuración Cuentas
// Contables": it posts the group being edited or inserted and opens the
// accounts configuration window. Returns the action.
QAction* AddAccountsConfigurationMenu(TkxModuleFormGrid* window, TkxDataComponent* groups);

} // namespace masters
