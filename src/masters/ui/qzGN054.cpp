/*
 * Shows the characteristics on the main connection and, if there are none and the user agrees,
 * loads them from DataFile and reads the table again.
 */
#include "masters/ui/qzGN054.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "masters/ui/qzImportarZEV.h"
#include "products/dmFichaTecnica.h"

#include <QApplication>

namespace masters {

void TqzGN054::mfOnCreate()
{
    dcCaracteres = CreateDataComponent<products::TdcFichaTecnicaCaracteres>(this, MainConnection());
    SetTitle(QStringLiteral("Tabla Ficha Técnica Caracteres"));
    SetDefaultColumns(QStringLiteral("Grupo;Clave;Posicion;"));
    DataSets().Add(dcCaracteres->Query());
    SetDataSet(dcCaracteres->Query());
    // Set at creation and used only in OpenData, so a caller can put another file in between.
    DataFile = ZevFile(QStringLiteral("VAVAZFichaTecnicaCaracteres.txt"));
}

void TqzGN054::OpenData()
{
    const QString order = QStringLiteral("Grupo, Posicion");
    if (dcCaracteres->SelectAll(order)) return;
    const QString question = QStringLiteral("La tabla \"%1\" esta vacia. ¿Desea cargarla con datos de ejemplo?")
                                 .arg(dcCaracteres->GetCaption());
    // Refusing leaves the grid open and empty; the question returns the next time the empty table
    // is opened.
    if (!ConfirmYesNo(question, QString(), 1)) return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on leaving the block, also when the file cannot be loaded and an
        // exception passes through.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        dcCaracteres->LoadFromFile(DataFile);
    }
    dcCaracteres->SelectAll(order);
}

} // namespace masters
