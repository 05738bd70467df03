// "Listado de Cartera Cobros" (menu "Cartera > Cobros > Informe Pdte.
// Cobrar", code CA620): the receivables portfolio in the list-report
// window (TqrCartera).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace treasury {

class TqrCartera;

class TqzCA620 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrCartera* report = nullptr;
};

} // namespace treasury
