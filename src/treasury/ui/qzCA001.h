// "Bancos" (CA001): the company's banks by code in a read-only grid, the
// pick list of the bank card's Find and of its code's button. Opening a
// row (Enter, double click): opened to pick, the window closes handing back
// the bank's code; otherwise the bank card (TqzCA003) opens on it.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace portfolio {
class TdcBancos;
}

namespace treasury {

class TqzCA001 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;
    void ReloadData() override { OpenData(); }
    void OpenRecord() override;
    void AppendGridRecord() override {}

    portfolio::TdcBancos* dcBancos = nullptr;
};

} // namespace treasury
