/*
 * Creates the price component on the window's connection and passes it, with caption and columns,
 * to the inherited grid set-up.
 */
#include "services/ui/qzVE013.h"

#include "framework/windows/kxDlgs.h"
#include "services/dmOTTarifas.h"

namespace services {

void TqzVE013::mfOnCreate()
{
    dcTarifas = CreateDataComponent<TdcOTOperacionesTarifasClientes>(this, Connection());
    SetUp(dcTarifas, QString::fromUtf8("Precios por Operación Taller"), QStringLiteral("Tipo;Precio;Dto1;"), QStringLiteral("Tipo"),
          QString(), true);
}

} // namespace services
