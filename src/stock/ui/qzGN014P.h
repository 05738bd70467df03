// "Almacenes" (GN014P): the warehouse picker that returns one warehouse
// code. With a filter text in the user filter syntax (Filtro) it lists the
// active warehouses whose code the filter takes, its values bound; a text
// the parser rejects is reported and nothing runs. Without one it lists
// every warehouse of the company, inactive ones too. "  OK  " or a double
// click keeps the row's code as the link's result with the modal result OK.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace products {
class TdcAlmacenes;
}

namespace stock {

class TqzGN014P : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

    QString Filtro;
    products::TdcAlmacenes* dcAlmacenes = nullptr;
};

} // namespace stock
