/*
 * Creates one data component on the window's connection, hands its query to the grid, and loads
 * every centre ordered by Codigo when the window opens its data.
 */
#include "sales/ui/qzGN045.h"

#include "sales/dmCentrosAdministrativos.h"

namespace sales {

void TqzGN045::mfOnCreate()
{
    dcCentrosAdministrativos = CreateDataComponent<TdcCentrosAdministrativos>(this, Connection());
    SetTitle(QStringLiteral("Tabla Centros Administrativos (e-Factura)"));
    DataSets().Add(dcCentrosAdministrativos->Query());
    SetDataSet(dcCentrosAdministrativos->Query());
}

void TqzGN045::OpenData()
{
    dcCentrosAdministrativos->SelectAll(QStringLiteral("Codigo"));
}

} // namespace sales
