#include "treasury/ui/qzCA426.h"

#include "framework/data/kxClass.h"
#include "treasury/ui/qrCACuadre.h"

namespace treasury {

void TqzCA426::mfOnCreate()
{
    SetTitle(QStringLiteral("Cuadre Cartera con Cuentas"));
    report = new TqrCACuadre(this, Connection());
    SetReport(report);
    // The customer and supplier groups, the filter the window opens with.
    GetFieldFilters().Add(QStringLiteral("ZEVCuentas"), QStringLiteral("Cuenta"), TqrCACuadre::FiltroGrupos());
}

} // namespace treasury
