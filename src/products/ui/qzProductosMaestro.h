// What the minor product masters share (attributes PR014 to PR017,
// manufacturers PR024, product types PR025): a grid over every row of one
// master table of the company, by code, read-only for a user who may not
// change products.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxDataComponent;

namespace products {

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

} // namespace products
