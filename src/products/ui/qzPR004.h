// The product categories (module code PR004, "Categorias Productos"): every
// category of the company by code, on the window's own connection. Codes
// accept any character here. "Insertar" (Ctrl+Insert) adds the first
// sub-category of the current one (its code and ":001", its description);
// a sub-code that exists already is refused with the duplicate-key message
// and nothing is added.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {

class TdcProductosCategorias;

class TqzPR004 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Insertar();

    TdcProductosCategorias* dcCategorias = nullptr;
    QAction* actInsertar = nullptr;
};

} // namespace products
