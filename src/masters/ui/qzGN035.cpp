/*
 * Shows the employees in a grid, with one query as both the main and the grid data set; OpenData
 * reads it in code order.
 */
#include "masters/ui/qzGN035.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN035::mfOnCreate()
{
    dcEmpleados = CreateDataComponent<TdcEmpleados>(this, Connection());
    SetTitle(QStringLiteral("Empleados"));
    SetDefaultColumns(QStringLiteral("Codigo;Nombre"));
    DataSets().Add(dcEmpleados->Query());
    SetDataSet(dcEmpleados->Query());
    SetGridDataSet(dcEmpleados->Query());
}

void TqzGN035::OpenData()
{
    dcEmpleados->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
