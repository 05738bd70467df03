// What the hand-held readers' windows share: a file row whose button opens
// the file dialog, the reader's program row (a setting of this computer,
// changed only by an administrator), the program run under the progress
// window with "Cancelar" and a time limit, and the result grid of what was
// read ("Ok" or "Conforme" accepts it; closing otherwise with rows asks
// "¿Desea cancelar la Importación de estos datos?").
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QString>
#include <QStringList>

class TkxDataSheet;
class TkxDataSheetNode;
class TkxMemoryDataComponent;

namespace stock {

// "¿Desea cancelar la Importación de estos datos?"
extern const QString kCancelarImportacion;
// The names of the program and data-file rows ("ProgramaLector", "Fichero").
extern const QString kFilaProgramaLector;
extern const QString kFilaFicheroLector;

// A text row of the sheet (under `padre` when given) whose button opens the
// file dialog on its value with the filter, writing the file chosen.
TkxDataSheetNode* FilaFichero(TkxDataSheet* hoja, TkxDataSheetNode* padre, const QString& titulo, const QString& nombre,
                              const QString& filtro);
// The program row of a window class: the program of this computer for it.
TkxDataSheetNode* FilaPrograma(TkxDataSheet* hoja, TkxDataSheetNode* padre, const QString& clase);
// The program row's value kept as this computer's program of the class
// when it changed (only an administrator may; an empty one runs none).
void GuardarPrograma(TkxDataSheetNode* fila, const QString& clase);
// Runs the program (not when empty) with its arguments under the progress
// window, whose "Cancelar" ends it; raises EStop when it cannot start, is
// cancelled or does not end within `limiteMs`.
void EjecutarConEspera(const QString& programa, const QStringList& argumentos, int limiteMs, const QString& fase);

// The readings of a reader in a grid, browse only, over the memory table
// the window is created with (its caller); the menu accepts them.
class TqzResultadoLector : public TkxModuleFormGrid {
    Q_OBJECT
public:
    TqzResultadoLector(QObject* caller, bool embedded, const QString& titulo, const QString& menu, const QString& columnas);
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void ModuleShown() override;
    bool CloseQuery() override;
    void Navigate(int) override {}
    // The menu: closes with OK.
    void Aceptar();

    TkxMemoryDataComponent* Lecturas = nullptr;
    // Columns whose text is drawn in red.
    QStringList ColumnasRojas;

private:
    void PintarColumnas();
    QString m_titulo, m_menu, m_columnas;
    bool m_aceptado = false;
};

} // namespace stock
