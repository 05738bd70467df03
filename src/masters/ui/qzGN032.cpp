/*
 * Shows the centres in a grid: mfOnCreate sets one query as both the main and the grid data set,
 * and OpenData reads it by code.
 */
#include "masters/ui/qzGN032.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN032::mfOnCreate()
{
    dcCentros = CreateDataComponent<TdcCentros>(this, Connection());
    SetTitle(QStringLiteral("Centros"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;Almacen;Serie;CentroContable"));
    DataSets().Add(dcCentros->Query());
    SetDataSet(dcCentros->Query());
    SetGridDataSet(dcCentros->Query());
}

void TqzGN032::OpenData()
{
    dcCentros->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
