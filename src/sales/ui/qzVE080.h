// The promotion search (menu "Ventas > Promociones > Buscar", code VE080):
// the company's promotions found by a quick text (the beginning of words of
// the code or description, bound, never written into the statement) or by the filters,
// columns and order of the window's design. In "LOOKUP" mode the chosen
// promotion's code comes back as the link's "PK" result; otherwise the
// promotion window (VE081) opens on it. With promotions off in the company
// the window says so when it is created.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace sales {

class TdcPromociones;

class TqzVE080 : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;
    TdcPromociones* dcPromociones = nullptr;
};

} // namespace sales
