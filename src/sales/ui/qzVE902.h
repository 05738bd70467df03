// The grid of the commission groups (menu Ventas > Vendedores > Grupos Comisiones), by Codigo.
#pragma once

#include "sales/ui/qzVendedoresGrid.h"

namespace sales {

class TdcComisionesGrupos;

class TqzVE902 : public TqzVendedoresGrid {
public:
    using TqzVendedoresGrid::TqzVendedoresGrid;
    void mfOnCreate() override;
    TdcComisionesGrupos* dcComisionesGrupos = nullptr;
};

} // namespace sales
