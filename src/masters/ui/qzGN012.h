// Currencies (menu code GN012): a grid window over the currencies shared by
// every company, ordered by code, with the menu "Monedas" whose action
// "Fracciones" shows the coins and notes of the current currency (GN012A).
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcMonedas;

class TqzGN012 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    // "Fracciones": the fractions window of the current currency, shown
    // modally and freed when it closes.
    void ShowFractions();
    TdcMonedas* dcMonedas = nullptr;
    QAction* actFracciones = nullptr;
};

} // namespace masters
