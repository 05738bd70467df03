// The administrative centres window (menu code GN045): the centres that
// electronic invoices name, shared by every company, with all their fields,
// by code.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace sales {

class TdcCentrosAdministrativos;

class TqzGN045 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcCentrosAdministrativos* dcCentrosAdministrativos = nullptr;
};

} // namespace sales
