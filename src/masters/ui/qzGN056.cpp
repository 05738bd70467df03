/*
 * Binds the grid to the standards query on the main connection and reads it in OpenData; position
 * decides the order only within one group and key.
 */
#include "masters/ui/qzGN056.h"

#include "framework/data/kxDB.h"
#include "products/dmFichaTecnica.h"

namespace masters {

void TqzGN056::mfOnCreate()
{
    dcNormas = CreateDataComponent<products::TdcFichaTecnicaNormas>(this, MainConnection());
    SetTitle(QStringLiteral("Tabla Ficha Técnica Normas"));
    SetDefaultColumns(QStringLiteral("Grupo;Clave;Texto;"));
    DataSets().Add(dcNormas->Query());
    SetDataSet(dcNormas->Query());
}

void TqzGN056::OpenData()
{
    dcNormas->SelectAll(QStringLiteral("Grupo, Clave, Posicion"));
}

} // namespace masters
