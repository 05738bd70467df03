/*
 * Shows the order periodicities in a grid. The component's query is set as both main and grid data
 * set in mfOnCreate, and OpenData fills it in code order.
 */
#include "masters/ui/qzGN033.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN033::mfOnCreate()
{
    dcPedidosPeriocidad = CreateDataComponent<TdcPedidosPeriocidad>(this, Connection());
    SetTitle(QStringLiteral("Periocidad Pedidos"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcPedidosPeriocidad->Query());
    SetDataSet(dcPedidosPeriocidad->Query());
    SetGridDataSet(dcPedidosPeriocidad->Query());
}

void TqzGN033::OpenData()
{
    dcPedidosPeriocidad->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
