// "Atributos Productos (2)" (PR015): the values of the products' attribute
// 2, by code; the window the attribute's drop-down opens with "Editar...". It is also the catalogue entry
// "Atributos".
#pragma once

#include "products/ui/qzProductosMaestro.h"

namespace products {

class TqzPR015 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};

} // namespace products
