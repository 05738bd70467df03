/*
 * Fills one grid from a single component, which mfOnCreate has to create and bind before OpenData
 * selects the rows sorted by Codigo.
 */
#include "masters/ui/qzGN003.h"

#include "masters/dmTransporte.h"

namespace masters {

void TqzGN003::mfOnCreate()
{
    dcUnidadesMedida = CreateDataComponent<TdcUnidadesMedida>(this, Connection());
    SetTitle(QStringLiteral("Unidades Medida"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcUnidadesMedida->Query());
    SetDataSet(dcUnidadesMedida->Query());
}

void TqzGN003::OpenData()
{
    dcUnidadesMedida->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
