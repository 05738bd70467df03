// Bill types (menu code GN007): the company's bill types in a grid by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace portfolio {

class TdcTiposEfecto;

class TqzGN007 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcTiposEfecto* TiposEfecto() const { return m_tipos; }

private:
    TdcTiposEfecto* m_tipos = nullptr;
};

} // namespace portfolio
