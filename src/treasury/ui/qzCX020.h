// "Listado Movimientos" (menu "Caja > Informes > Listado Movimientos", code
// CX020): the cash movements in the list-report window, by number, with
// their date, desk, kind, state, counter-account, name and documents; the
// movements' fields filter and group them. A line opens its movement in
// the window of its kind.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace portfolio {
class TdcCajasMovimientos;
}

namespace treasury {

class TqrMovimientosCaja : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrMovimientosCaja(QObject* owner, TkxConnection* connection);
    void DrillDown(const QString& key) override;

    portfolio::TdcCajasMovimientos* dcMovimientos = nullptr;

private:
    TkxConnection* m_connection;
};

class TqzCX020 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrMovimientosCaja* report = nullptr;
};

} // namespace treasury
