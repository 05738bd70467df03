// The languages window (menu code GN028): the languages in a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcIdiomas;

class TqzGN028 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcIdiomas* Idiomas() const { return m_idiomas; }

private:
    TdcIdiomas* m_idiomas = nullptr;
};

} // namespace masters
