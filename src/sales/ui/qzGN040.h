// The discounts by categories window (menu code GN040): the discounts of
// each customer category for each product category, ordered by the two
// categories. The grid shows the component, which the window saves and
// cancels with the others, but it is not the window's main dataset: the
// standard actions work on the grid's dataset as the active one.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace sales {

class TdcCategoriasDtos;

class TqzGN040 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcCategoriasDtos* dcCategoriasDtos = nullptr;
};

} // namespace sales
