// The four attribute masters of products: "Atributos Productos (1)" (PR014)
// to "(4)" (PR017), each a grid over every row of its table by code; the
// windows the attribute drop-downs open with "Editar...". PR015 is also the
// catalogue entry "Atributos".
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxDataComponent;

namespace products {

// A grid over every row of one master table, by code; read-only for a
// user who may not change products.
class TqzProductosMaestroGrid : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    TkxDataComponent* dcMaestro = nullptr;

protected:
    // The component, the window's title and default columns.
    void SetUp(TkxDataComponent* dc, const QString& title, const QString& columns);
};

class TqzPR014 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};
class TqzPR015 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};
class TqzPR016 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};
class TqzPR017 : public TqzProductosMaestroGrid {
public:
    using TqzProductosMaestroGrid::TqzProductosMaestroGrid;
    void mfOnCreate() override;
};

} // namespace products
