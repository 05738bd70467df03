/*
 * Binds the grid to the query of transaction natures; OpenData reads it by code and passes the
 * standard rows to the shared filler if nothing was found.
 */
#include "masters/ui/qzGN049.h"

#include "masters/dmIntrastat.h"
#include "masters/ui/qzTablasEstandar.h"

namespace masters {

void TqzGN049::mfOnCreate()
{
    dcIntrastatNaturalezaTransaccion = CreateDataComponent<TdcIntrastatNaturalezaTransaccion>(this, Connection());
    SetTitle(QStringLiteral("Naturaleza Transacción Intrastat"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcIntrastatNaturalezaTransaccion->Query());
    SetDataSet(dcIntrastatNaturalezaTransaccion->Query());
}

void TqzGN049::OpenData()
{
    // Existing rows are kept as they are: the standard ones are written, without a question, only
    // when this read finds nothing.
    if (dcIntrastatNaturalezaTransaccion->SelectAll(QStringLiteral("Codigo"))) return;
    FillEmptyTable(*dcIntrastatNaturalezaTransaccion, TdcIntrastatNaturalezaTransaccion::StandardRows(), TFillQuestion::None);
}

} // namespace masters
