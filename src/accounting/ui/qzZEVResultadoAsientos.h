// "Asientos Generados": the entries a posting run generated, listed from
// the in-memory dataset "ListaAsientos" (Titulo, Fecha, Empresa, Ejercicio,
// Numero) that the run fills, and the warning of an entry with lines whose
// account was missing from the chart (Aviso). Opening a row shows its entry in the
// journal-entry window, unless it belongs to another company.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <QDateTime>
#include <QString>

class QObject;
class TDataSet;
class TkxConnection;

namespace accounting {

// The empty "ListaAsientos", open, owned by owner.
TDataSet* CreateListaAsientosDataSet(QObject* owner);
// Appends and saves one row.
void AddListaAsientos(TDataSet* lista, int empresa, int16_t ejercicio, const QString& titulo,
                      const QDateTime& fecha, int numero);
// Fills the rows' "Aviso": the accounts that lines of the entry hold in
// CuentaError, missing from the chart when it was posted ("Subcuenta no
// existe:  " and the codes), read on the connection; empty otherwise.
void AnotarCuentasError(TDataSet* lista, TkxConnection& connection);
// Shows TqzZEVResultadoAsientos modally over the list, with its warnings
// read on the connection (none: the program's).
void ShowResultadoAsientos(TDataSet* lista, TkxConnection* connection = nullptr);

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
