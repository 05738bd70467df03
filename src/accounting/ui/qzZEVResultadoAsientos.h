// "Asientos Generados": the entries a posting run generated, listed from
// the in-memory dataset "ListaAsientos" (Titulo, Fecha, Empresa, Ejercicio,
// Numero) that the run fills. Opening a row shows its entry in the
// journal-entry window, unless it belongs to another company.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QDateTime>
#include <QString>

class QObject;
class TDataSet;

namespace accounting {

// The empty "ListaAsientos", open, owned by owner.
TDataSet* CreateListaAsientosDataSet(QObject* owner);
// Appends and saves one row.
void AddListaAsientos(TDataSet* lista, int empresa, int16_t ejercicio, const QString& titulo,
                      const QDateTime& fecha, int numero);
// Shows TqzZEVResultadoAsientos modally over the list.
void ShowResultadoAsientos(TDataSet* lista);

class TqzZEVResultadoAsientos : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void SetLista(TDataSet* lista);
    // The journal-entry window on the row (refusals: another company).
    void OpenRecord() override;
};

} // namespace accounting
