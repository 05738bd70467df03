// "Listado de Bancos" (menu "Cartera > Bancos > Listado", code CA005): the
// company's banks in the list-report window (TqrBancos).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace treasury {

class TqrBancos;

class TqzCA005 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrBancos* report = nullptr;
};

} // namespace treasury
