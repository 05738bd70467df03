// The seasons of products (module code PR036, "Tabla Temporadas
// Productos"), on the window's own connection. A company without seasons
// gets the four default ones the first time the table is opened; once it
// has any, none is added again.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {

class TdcProductosTemporadas;

class TqzPR036 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;

    TdcProductosTemporadas* dcTemporadas = nullptr;
};

} // namespace products
