/*
 * Titles the list-report window and gives it a TqrRemesasCobros built on its connection.
 */
#include "treasury/ui/qzCA640B.h"

#include "treasury/ui/qrRemesasCobros.h"

namespace treasury {

void TqzCA640B::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Remesa Cobros"));
    report = new TqrRemesasCobros(this, Connection());
    SetReport(report);
}

} // namespace treasury
