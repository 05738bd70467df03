// "Cuadre Cartera con Cuentas" (menu "Cartera > Informes > Cuadre", code
// CA426): the portfolio against the ledger balances (TqrCACuadre), on the
// shared connection.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"

namespace treasury {

class TqrCACuadre;

class TqzCA426 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrCACuadre* report = nullptr;
};

} // namespace treasury
