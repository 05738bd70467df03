/*
 * Binds the grid to the Incoterms query and, when reading it finds no rows, hands the component
 * and its standard rows to the shared table filler.
 */
#include "masters/ui/qzGN043.h"

#include "masters/dmIntrastat.h"
#include "masters/ui/qzTablasEstandar.h"

namespace masters {

void TqzGN043::mfOnCreate()
{
    dcIncoterms = CreateDataComponent<TdcIncoterms>(this, Connection());
    SetTitle(QStringLiteral("Tabla Incoterms"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;DescripcionIngles"));
    DataSets().Add(dcIncoterms->Query());
    SetDataSet(dcIncoterms->Query());
}

void TqzGN043::OpenData()
{
    // A true result means there are rows, so the question never appears over existing data.
    if (dcIncoterms->SelectAll(QStringLiteral("Codigo"))) return;
    FillEmptyTable(*dcIncoterms, TdcIncoterms::StandardRows(), TFillQuestion::Ask);
}

} // namespace masters
