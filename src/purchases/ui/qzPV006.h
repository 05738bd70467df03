// "Categorias Proveedores" (PV006): every supplier category of the
// company, by code; the category list's "Editar..." opens it.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace purchases {

class TdcProveedoresCategorias;

class TqzPV006 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;

    TdcProveedoresCategorias* dcCategorias = nullptr;
};

} // namespace purchases
