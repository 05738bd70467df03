/*
 * Shows the tariff types in a plain grid: mfOnCreate creates the component OpenData depends on, so
 * it has to run first.
 */
#include "masters/ui/qzGN004.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

void TqzGN004::mfOnCreate()
{
    dcTarifas = CreateDataComponent<TdcTarifas>(this, Connection());
    SetTitle(QStringLiteral("Tipos Tarifas"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcTarifas->Query());
    SetDataSet(dcTarifas->Query());
}

void TqzGN004::OpenData()
{
    dcTarifas->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
