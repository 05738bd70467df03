/*
 * Shows the zones in a plain grid: mfOnCreate makes the component's query the window's data set,
 * and OpenData reads it by code.
 */
#include "masters/ui/qzGN016.h"

#include "masters/dmTransporte.h"

namespace masters {

void TqzGN016::mfOnCreate()
{
    dcZonas = CreateDataComponent<TdcZonas>(this, Connection());
    SetTitle(QStringLiteral("Zonas"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcZonas->Query());
    SetDataSet(dcZonas->Query());
}

void TqzGN016::OpenData()
{
    dcZonas->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
