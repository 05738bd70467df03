/*
 * Binds the grid to the allergen query at creation and fills it by name in OpenData, since this
 * table is listed without a code.
 */
#include "masters/ui/qzGN047.h"

#include "masters/dmAuxiliaresProductos.h"

namespace masters {

void TqzGN047::mfOnCreate()
{
    dcAlergenos = CreateDataComponent<TdcAlergenos>(this, Connection());
    SetTitle(QStringLiteral("Tabla Alergenos"));
    SetDefaultColumns(QStringLiteral("Nombre;Descripcion"));
    DataSets().Add(dcAlergenos->Query());
    SetDataSet(dcAlergenos->Query());
}

void TqzGN047::OpenData()
{
    dcAlergenos->SelectAll(QStringLiteral("Nombre"));
}

} // namespace masters
