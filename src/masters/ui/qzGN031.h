// Document counters (menu code GN031): the company's counters in a grid by
// kind, series and starting date. Changes made here are audited (when data
// auditing is on), unlike the numbers that documents draw.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TdcContadores;

class TqzGN031 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcContadores* Contadores() const { return m_contadores; }

private:
    TdcContadores* m_contadores = nullptr;
};

} // namespace masters
