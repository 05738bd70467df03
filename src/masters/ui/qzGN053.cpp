/*
 * Shows the withholding types under the caption of their data component. OpenData seeds the
 * default types when the first read finds none and reads again to show them.
 */
#include "masters/ui/qzGN053.h"

#include "masters/dmAuxiliares.h"

#include <QApplication>
#include <QCursor>

namespace masters {

void TqzGN053::mfOnCreate()
{
    dcTiposIRPF = CreateDataComponent<TdcTiposIRPF>(this, Connection());
    SetTitle(dcTiposIRPF->GetCaption());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;PorcIRPF;Grupo;CalculoIRPF;CtaVentas;CtaCompras;"));
    DataSets().Add(dcTiposIRPF->Query());
    SetDataSet(dcTiposIRPF->Query());
}

void TqzGN053::OpenData()
{
    if (dcTiposIRPF->SelectAll(QStringLiteral("Codigo"))) return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Ties the cursor to the block, so it is restored before the second read and also on an
        // exception.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        dcTiposIRPF->SeedDefaultTypes();
    }
    dcTiposIRPF->SelectAll(QStringLiteral("Codigo"));
}

} // namespace masters
