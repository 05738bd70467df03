// "Riesgo en Cobros" (menu "Cartera > Cobros > Informe Riesgo", code CA625)
// and "Previsión de Pagos" ("Cartera > Pagos > Informe Previsión", CA425):
// the pending bills of the portfolio by due period (TqrEstadistica).
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace treasury {

class TqrEstadistica;

class TqzCA625 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrEstadistica* report = nullptr;
};

class TqzCA425 : public TqzCA625 {
    Q_OBJECT
public:
    using TqzCA625::TqzCA625;
    void mfOnCreate() override;
};

} // namespace treasury
