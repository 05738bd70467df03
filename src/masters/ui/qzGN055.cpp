/*
 * Shows the nutrition analysis types on the main connection. An empty table leads to a question,
 * and a yes to seeding and a second read in the same order.
 */
#include "masters/ui/qzGN055.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "products/dmFichaTecnica.h"

#include <QApplication>

namespace masters {

void TqzGN055::mfOnCreate()
{
    dcTipos = CreateDataComponent<products::TdcFichaTecnicaTiposAnalisisNutricional>(this, MainConnection());
    SetTitle(QStringLiteral("Tabla Ficha Técnica - Tipos Analísis Nutricional"));
    SetDefaultColumns(QStringLiteral("Clave;ValorIRAdultos"));
    DataSets().Add(dcTipos->Query());
    SetDataSet(dcTipos->Query());
}

void TqzGN055::OpenData()
{
    const QString order = QStringLiteral("Posicion, Clave");
    if (dcTipos->SelectAll(order)) return;
    const QString question =
        QStringLiteral("La tabla \"%1\" esta vacia. ¿Desea cargarla con datos de ejemplo?").arg(dcTipos->GetCaption());
    // A no ends here with nothing written, so an empty table asks again at its next opening.
    if (!ConfirmYesNo(question, QString(), 1)) return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Its destructor restores the cursor at the end of the block, whether the seeding finishes
        // or throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        dcTipos->SeedStandardTypes();
    }
    dcTipos->SelectAll(order);
}

} // namespace masters
