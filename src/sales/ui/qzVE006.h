// "Categorias Clientes" (VE006): every customer category, by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace sales {

class TdcClientesCategorias;

class TqzVE006 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcClientesCategorias* dcCategorias = nullptr;
};

} // namespace sales
