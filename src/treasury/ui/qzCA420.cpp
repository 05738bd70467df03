/*
 * Fixes the shared portfolio report to the bills to pay and hands it to the list window, which is
 * its owner.
 */
#include "treasury/ui/qzCA420.h"

#include "portfolio/dmEfectos.h"

namespace treasury {

namespace qzCA420 {

TqrEfectos::TqrEfectos(QObject* owner, TkxConnection* connection) : TqrCartera(owner, connection, portfolio::TCartera::Pago) {}

} // namespace qzCA420

void TqzCA420::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Pagos"));
    report = new qzCA420::TqrEfectos(this, Connection());
    SetReport(report);
}

} // namespace treasury
