/*
 * Shows the freight terms in a plain grid: mfOnCreate connects the component's query to the
 * window, and OpenData reads it by code.
 */
#include "masters/ui/qzGN037.h"

#include "masters/dmTransporte.h"

namespace masters {

void TqzGN037::mfOnCreate()
{
    dcPortes = CreateDataComponent<TdcPortes>(this, Connection());
    SetTitle(QStringLiteral("Portes"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcPortes->Query());
    SetDataSet(dcPortes->Query());
}

void TqzGN037::OpenData()
{
    dcPortes->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
