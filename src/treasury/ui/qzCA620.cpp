/*
 * Titles the window and attaches a TqrCartera report built on the window's own connection.
 */
#include "treasury/ui/qzCA620.h"

#include "treasury/ui/qrCartera.h"

namespace treasury {

void TqzCA620::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Cartera Cobros"));
    report = new TqrCartera(this, Connection());
    SetReport(report);
}

} // namespace treasury
