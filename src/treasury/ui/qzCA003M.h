// "Movimientos Banco" (the bank card's menu "Banco"): the statement
// movements of the bank the link names, by date, in a read-only grid with
// their value date, concepts, sign, amount and document.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace portfolio {
class TdcBancosMovimientos;
}

namespace treasury {

class TqzCA003M : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;
    void ReloadData() override { OpenData(); }
    void AppendGridRecord() override {}

    portfolio::TdcBancosMovimientos* dcMovimientos = nullptr;
};

} // namespace treasury
