/*
 * Binds the shared import window to payment accounts by passing CuentasPago and its title to the
 * base constructor.
 */
#include "purchases/ui/qzPV072.h"

namespace purchases {

TqzPV072::TqzPV072(QObject* caller, bool embedded)
    : TqzImportacionProveedores(caller, embedded, TImportacionProveedores::CuentasPago, QStringLiteral("Importar Dir. Pago Proveedores"))
{
}

} // namespace purchases
