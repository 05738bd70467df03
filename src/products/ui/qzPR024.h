// "Tabla Fabricantes" (PR024): the manufacturers of products, by code.
#pragma once

#include "products/ui/qzProductosMaestro.h"

namespace products {

class TdcProductosFabricantes;

class TqzPR024 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
    TdcProductosFabricantes* dcFabricantes = nullptr;
};

} // namespace products
