// The employees window (menu code GN035): code and name, by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcEmpleados;

class TqzGN035 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcEmpleados* dcEmpleados = nullptr;
};

} // namespace masters
