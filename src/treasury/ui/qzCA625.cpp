/*
 * Both windows show the same report class and differ in title and in the portfolio number, chosen
 * before the report is attached.
 */
#include "treasury/ui/qzCA625.h"

#include "treasury/ui/qrEstadistica.h"

namespace treasury {

void TqzCA625::mfOnCreate()
{
    SetTitle(QStringLiteral("Riesgo en Cobros"));
    report = new TqrEstadistica(this, Connection());
    report->SetCartera(0);
    SetReport(report);
}

void TqzCA425::mfOnCreate()
{
    SetTitle(QStringLiteral("Previsión de Pagos"));
    report = new TqrEstadistica(this, Connection());
    report->SetCartera(1);
    SetReport(report);
}

} // namespace treasury
