// "Atributos Productos (1)" (PR014): the values of the products' attribute
// 1, by code; the window the attribute's drop-down opens with "Editar...".
#pragma once

#include "products/ui/qzProductosMaestro.h"

namespace products {

class TqzPR014 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};

} // namespace products
