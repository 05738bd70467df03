/*
 * Shows the EDI operational points in a grid. The component's single query is both the main data
 * set and the grid's, set up in mfOnCreate before OpenData reads it.
 */
#include "masters/ui/qzGN027.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN027::mfOnCreate()
{
    dcPuntosOperacionales = CreateDataComponent<TdcPuntosOperacionales>(this, Connection());
    SetTitle(QStringLiteral("Puntos Operacionales (EDI)"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;EAN"));
    DataSets().Add(dcPuntosOperacionales->Query());
    SetDataSet(dcPuntosOperacionales->Query());
    SetGridDataSet(dcPuntosOperacionales->Query());
}

void TqzGN027::OpenData()
{
    dcPuntosOperacionales->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
