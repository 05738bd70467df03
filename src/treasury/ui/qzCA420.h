// "Listado de Pagos" (menu "Cartera > Pagos > Informe Pdte. de Pagar",
// code CA420): the payables portfolio in the list-report window, with the
// running total "Acumulado" and "Incluir Cancelados"; a line opens the bill
// in "Efecto a Pagar".
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "treasury/ui/qrCartera.h"

namespace treasury {

namespace qzCA420 {

// The payments list: the bills to pay, suppliers as a source.
class TqrEfectos : public TqrCartera {
    Q_OBJECT
public:
    TqrEfectos(QObject* owner, TkxConnection* connection);
};

} // namespace qzCA420

class TqzCA420 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    qzCA420::TqrEfectos* report = nullptr;
};

} // namespace treasury
