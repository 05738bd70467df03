/*
 * Shows the analysis codes in a grid whose one default column is the code; mfOnCreate connects the
 * query and OpenData reads it in order.
 */
#include "masters/ui/qzGN038.h"

#include "masters/dmAuxiliaresProductos.h"

namespace masters {

void TqzGN038::mfOnCreate()
{
    dcCodigosAnalisis = CreateDataComponent<TdcCodigosAnalisis>(this, Connection());
    SetTitle(QStringLiteral("Códigos Análisis"));
    SetDefaultColumns(QStringLiteral("Codigo"));
    DataSets().Add(dcCodigosAnalisis->Query());
    SetDataSet(dcCodigosAnalisis->Query());
}

void TqzGN038::OpenData()
{
    dcCodigosAnalisis->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
