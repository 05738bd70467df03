#include "treasury/ui/qzCA426.h"

#include "treasury/ui/qrCACuadre.h"

namespace treasury {

void TqzCA426::mfOnCreate()
{
    SetTitle(QStringLiteral("Cuadre Cartera con Cuentas"));
    report = new TqrCACuadre(this, Connection());
    SetReport(report);
}

} // namespace treasury
