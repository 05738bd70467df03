/*
 * Shows the Estados component in a grid: mfOnCreate creates it and registers its query with the
 * window and the grid, and OpenData reads it ordered by Codigo.
 */
#include "masters/ui/qzRHEstados.h"

#include "masters/dmPersonal.h"

namespace masters {

void TqzRHEstados::mfOnCreate()
{
    dcEstados = CreateDataComponent<TdcEstados>(this, Connection());
    SetTitle(QStringLiteral("Estados"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcEstados->Query());
    SetDataSet(dcEstados->Query());
    SetGridDataSet(dcEstados->Query());
}

void TqzRHEstados::OpenData()
{
    dcEstados->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
