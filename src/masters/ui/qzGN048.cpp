/*
 * Binds the grid to the transport mode query and fills the table with its standard rows when the
 * first read finds none.
 */
#include "masters/ui/qzGN048.h"

#include "masters/dmIntrastat.h"
#include "masters/ui/qzTablasEstandar.h"

namespace masters {

void TqzGN048::mfOnCreate()
{
    dcIntrastatModoTransporte = CreateDataComponent<TdcIntrastatModoTransporte>(this, Connection());
    SetTitle(QStringLiteral("Modos Transporte Intrastat"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcIntrastatModoTransporte->Query());
    SetDataSet(dcIntrastatModoTransporte->Query());
}

void TqzGN048::OpenData()
{
    // Rows already present end the method here; TFillQuestion::None makes the filling below go
    // ahead without asking.
    if (dcIntrastatModoTransporte->SelectAll(QStringLiteral("Codigo"))) return;
    FillEmptyTable(*dcIntrastatModoTransporte, TdcIntrastatModoTransporte::StandardRows(), TFillQuestion::None);
}

} // namespace masters
