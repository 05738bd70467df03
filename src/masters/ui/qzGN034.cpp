/*
 * Shows the delivery routes in a plain grid: mfOnCreate connects the component's query to the
 * window, and OpenData reads it by code.
 */
#include "masters/ui/qzGN034.h"

#include "masters/dmTransporte.h"

namespace masters {

void TqzGN034::mfOnCreate()
{
    dcRutas = CreateDataComponent<TdcRutas>(this, Connection());
    SetTitle(QStringLiteral("Rutas"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcRutas->Query());
    SetDataSet(dcRutas->Query());
}

void TqzGN034::OpenData()
{
    dcRutas->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
