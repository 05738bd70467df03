// "Tabla Tipos Productos" (PR025): the product types, by code. A company
// without product types gets the five usual ones when the window opens.
#pragma once

#include "products/ui/qzProductosMaestro.h"

namespace products {

class TdcProductosTipos;

class TqzPR025 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcProductosTipos* dcTipos = nullptr;
};

} // namespace products
