// "Tabla Fabricantes" (PR024), "Tabla Tipos Productos" (PR025): the
// manufacturers and the product types, each a grid over every row by code.
// A company without product types gets the five usual ones when PR025
// opens.
#pragma once

#include "products/ui/qzPR014.h"

namespace products {

class TdcProductosFabricantes;
class TdcProductosTipos;

class TqzPR024 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
    TdcProductosFabricantes* dcFabricantes = nullptr;
};

class TqzPR025 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
    void OpenData() override;
    TdcProductosTipos* dcTipos = nullptr;
};

} // namespace products
