/*
 * Shows the hazard classes in a grid and seeds the table when the first read finds it empty, then
 * reads it a second time.
 */
#include "masters/ui/qzGN052.h"

#include "masters/dmAuxiliaresProductos.h"

#include <QApplication>

namespace masters {

void TqzGN052::mfOnCreate()
{
    dcClasificacion = CreateDataComponent<TdcClasificacionFitosanitarios>(this, Connection());
    SetTitle(QStringLiteral("Tabla Clasificación Fitosanitarios"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcClasificacion->Query());
    SetDataSet(dcClasificacion->Query());
}

void TqzGN052::OpenData()
{
    if (dcClasificacion->SelectAll(QStringLiteral("Codigo"))) return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor gives the cursor back even if the seeding throws; override cursors stack,
        // so each set needs its restore.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        dcClasificacion->SeedStandardClasses();
    }
    dcClasificacion->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
