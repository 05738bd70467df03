// The order periodicities window (menu code GN033), by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcPedidosPeriocidad;

class TqzGN033 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcPedidosPeriocidad* dcPedidosPeriocidad = nullptr;
};

} // namespace masters
