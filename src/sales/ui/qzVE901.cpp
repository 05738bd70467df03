/*
 * Creates the agents' component on the window's own connection and hands it to the shared grid.
 */
#include "sales/ui/qzVE901.h"

#include "sales/dmVendedores.h"

namespace sales {

void TqzVE901::mfOnCreate()
{
    auto* dc = dcVendedores = CreateDataComponent<TdcVendedores>(this, OwnConnection());
    ShowTable(dc, QStringLiteral("Vendedores"), QStringLiteral("Codigo;Nombre;GrupoComis;Email1"), QStringLiteral("Codigo"));
}

} // namespace sales
