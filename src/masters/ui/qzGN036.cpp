/*
 * Shows the activities in a plain grid: mfOnCreate makes the component's query the window's data
 * set, and OpenData reads it in code order.
 */
#include "masters/ui/qzGN036.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN036::mfOnCreate()
{
    dcActividades = CreateDataComponent<TdcActividades>(this, Connection());
    SetTitle(QStringLiteral("Actividades"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcActividades->Query());
    SetDataSet(dcActividades->Query());
}

void TqzGN036::OpenData()
{
    dcActividades->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
