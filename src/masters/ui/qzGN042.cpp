/*
 * Binds the grid to the query of a single data component when the form is created; OpenData later
 * fills that same query, sorted by code.
 */
#include "masters/ui/qzGN042.h"

#include "masters/dmIntrastat.h"

namespace masters {

void TqzGN042::mfOnCreate()
{
    dcIntraestatCodigosNC = CreateDataComponent<TdcIntraestatCodigosNC>(this, Connection());
    SetTitle(QStringLiteral("Codigos NC Intrastat"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcIntraestatCodigosNC->Query());
    SetDataSet(dcIntraestatCodigosNC->Query());
}

void TqzGN042::OpenData()
{
    dcIntraestatCodigosNC->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
