/*
 * Shows the purchasing centrals in a grid. One query serves as both the window's main data set and
 * the grid's, and OpenData fills it by code.
 */
#include "masters/ui/qzGN026.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN026::mfOnCreate()
{
    dcCentralesCompra = CreateDataComponent<TdcCentralesCompra>(this, Connection());
    SetTitle(QStringLiteral("Centrales Compra"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;EAN"));
    DataSets().Add(dcCentralesCompra->Query());
    SetDataSet(dcCentralesCompra->Query());
    SetGridDataSet(dcCentralesCompra->Query());
}

void TqzGN026::OpenData()
{
    dcCentralesCompra->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
