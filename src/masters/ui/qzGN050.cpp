/*
 * Connects the grid to the ports query when the form is created; OpenData then reads all ports
 * into it, sorted by code.
 */
#include "masters/ui/qzGN050.h"

#include "masters/dmIntrastat.h"

namespace masters {

void TqzGN050::mfOnCreate()
{
    dcIntrastatPuerto = CreateDataComponent<TdcIntrastatPuerto>(this, Connection());
    SetTitle(QStringLiteral("Puertos Intrastat"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcIntrastatPuerto->Query());
    SetDataSet(dcIntrastatPuerto->Query());
}

void TqzGN050::OpenData()
{
    dcIntrastatPuerto->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
