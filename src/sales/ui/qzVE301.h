// The delivery-note find window (VE301 "Buscar Albaranes Ventas"), with the
// totals and line count of each note from the notes' totals view.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace sales {

class TdcAlbaranesVentasCab;

class TqzVE301 : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcAlbaranesVentasCab* dcAlbaranes = nullptr;
};

} // namespace sales
