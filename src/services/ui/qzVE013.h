// "Precios por Operación Taller" (code VE013): a customer's prices of the
// workshop operations, one row per operation type, in a grid over the rows
// of one customer: the caller's customer component when the link hands one
// (shared), else one of its own reading the customer the link names.
// Navigation moves the customer. A user without the price-change right
// gets the grid read-only.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace sales {
class TdcClientes;
}

namespace services {

class TdcOTOperacionesTarifasClientes;

class TqzVE013 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    sales::TdcClientes* dcClientes = nullptr;
    TdcOTOperacionesTarifasClientes* dcTarifas = nullptr;

private:
    void LoadRows();
    bool m_ownMaster = false;
};

} // namespace services
