/*
 * Builds the menus of the stock journal window and carries out their commands. Reader import,
 * document print and labels first save the record on screen, then hand over to Edicion or to a
 * print window, so these work from what is stored and not from pending edits.
 */
#include "stock/ui/qzPR310.h"

#include "framework/windows/kxModulsFactory.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/ui/qzPR312.h"

#include <QAction>
#include <QMenu>

namespace stock {

void TqzPR310::mfOnCreate()
{
    Preparar(0, QStringLiteral("Diario de Entradas/Salidas"), QStringLiteral("Numero"));
    maAcciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("maAcciones"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), maAcciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { Nuevo(); });
    AddMenuSeparator(maAcciones);
    actDuplicar = AddAction(QStringLiteral("Duplicar"), maAcciones, 0, QStringLiteral("actDuplicar"), QString(), [this] { Duplicar(); });
    AddMenuSeparator(maAcciones);
    actImportarLector = AddAction(QStringLiteral("Importar Datos de Lector"), maAcciones, 0, QStringLiteral("actImportarLector"),
                                  QString(), [this] { ImportarLector(); });
    maImprimir = AddMenu(QStringLiteral("Imprimir"), QStringLiteral("maImprimir"));
    actDocumento = AddAction(QStringLiteral("Documento..."), maImprimir, 0, QStringLiteral("actDocumento"), QString(),
                             [this] { ImprimirDocumento(); });
    actEtiquetas = AddAction(QStringLiteral("Etiquetas..."), maImprimir, 0, QStringLiteral("actEtiquetas"), QString(),
                             [this] { ImprimirEtiquetas(); });
}

// In read-only mode the command, F6 included, returns silently without appending.
void TqzPR310::Nuevo()
{
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
}

void TqzPR310::ImportarLector()
{
    SaveData();
    // Runs after the save, so the import starts with the journal's own edits already written.
    Edicion->ImportLector();
}

void TqzPR310::ImprimirDocumento()
{
    SaveData();
    auto* w = CrearVentana<TqzPR310I>(this);
    // The number is set before the window is shown, so it opens on this journal.
    w->SetNumero(Numero());
    w->ShowModule();
}

void TqzPR310::ImprimirEtiquetas()
{
    SaveData();
    Edicion->PrintEtiquetas();
}

} // namespace stock
