// "Atributos Productos (4)" (PR017): the values of the products' attribute
// 4, by code; the window the attribute's drop-down opens with "Editar...".
#pragma once

#include "products/ui/qzProductosMaestro.h"

namespace products {

class TqzPR017 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};

} // namespace products
