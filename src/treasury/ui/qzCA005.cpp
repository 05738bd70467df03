/*
 * Creates the bank report, owned by the window, and hands it to SetReport.
 */
#include "treasury/ui/qzCA005.h"

#include "treasury/ui/qrBancos.h"

namespace treasury {

void TqzCA005::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Bancos"));
    report = new TqrBancos(this, Connection());
    SetReport(report);
}

} // namespace treasury
