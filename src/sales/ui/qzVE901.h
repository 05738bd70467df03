// The grid of the sales agents (menu Ventas > Vendedores > Entrar), by Codigo.
#pragma once

#include "sales/ui/qzVendedoresGrid.h"

namespace sales {

class TdcVendedores;

class TqzVE901 : public TqzVendedoresGrid {
public:
    using TqzVendedoresGrid::TqzVendedoresGrid;
    void mfOnCreate() override;
    TdcVendedores* dcVendedores = nullptr;
};

} // namespace sales
