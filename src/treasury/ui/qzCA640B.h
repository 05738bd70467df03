// "Listado Remesa Cobros" (CA640B): the list of a collection remittance's
// bills in the list-report window (TqrRemesasCobros); "Imprimir Lista..."
// of "Remesa Cobros" opens it filtered on its number.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace treasury {

class TqrRemesasCobros;

class TqzCA640B : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrRemesasCobros* report = nullptr;
};

} // namespace treasury
