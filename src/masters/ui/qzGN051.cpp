/*
 * Connects the grid to the pallet query at creation, with the barcode among its default columns,
 * and reads it by code in OpenData.
 */
#include "masters/ui/qzGN051.h"

#include "masters/dmTransporte.h"

namespace masters {

void TqzGN051::mfOnCreate()
{
    dcPalets = CreateDataComponent<TdcPalets>(this, Connection());
    SetTitle(QStringLiteral("Tabla Palets"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;CodigoBarras"));
    DataSets().Add(dcPalets->Query());
    SetDataSet(dcPalets->Query());
}

void TqzGN051::OpenData()
{
    dcPalets->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
