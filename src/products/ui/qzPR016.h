// "Atributos Productos (3)" (PR016): the values of the products' attribute
// 3, by code; the window the attribute's drop-down opens with "Editar...".
#pragma once

#include "products/ui/qzProductosMaestro.h"

namespace products {

class TqzPR016 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};

} // namespace products
