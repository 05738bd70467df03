// The provinces of the staff data (Estados): code and description, by code.
// The province drop-down's "Editar..." opens it.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcEstados;

class TqzRHEstados : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcEstados* dcEstados = nullptr;
};

} // namespace masters
