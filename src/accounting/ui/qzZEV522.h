// "Diagnosis Asientos Borrador" (ZEV522): the draft entries the user's
// query selects are checked in full and the correct ones passed to the
// journal. With the option "Directo" every row of the query is processed at
// once, under the progress window, and the wizard stops without showing
// rows; a warning tells how many entries kept errors. Otherwise the rows are
// listed and the ticked ones processed: the first entry with errors is
// opened in the journal-entry window (TqzZEV521) on the key of its first
// error, whose text the warning shows, and the run stops; when all pass the
// wizard closes after its message. Loading a saved query sets "Directo"
// back to no.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QList>

class TkxConnection;

namespace accounting {

class TdcZEVAsientosCab;
class TqzTraspasoBorradores;
struct TClaveAsiento;

class TqzZEV522 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;

    void mfOnCreate() override;
    void BuildQuery() override;
    void ExecuteSelection() override;
    void OpenRecord() override;
    void AfterLoadUserQuery() override;

    // The option "Directo".
    bool Directo() const;
    void SetDirecto(bool value);

    // Every row of the open query: true when all passed, else the count
    // warning and false.
    bool ProcesarConsulta();
    // The ticked rows: true when all passed (the message, and the wizard
    // closes), else the first entry with errors shown and false.
    bool ProcesarSeleccion();

    TdcZEVAsientosCab* dcCabecera = nullptr;

private:
    // The entry keys of the current row, of every row or of the ticked ones.
    QList<TClaveAsiento> Claves(bool seleccionadas);
    // Runs the passing over the keys under the progress window.
    template <class Run>
    auto ConProgreso(int count, Run run);
    void AbrirAsiento(const Variant& clave);

    TkxConnection* m_connection = nullptr;
    TqzTraspasoBorradores* m_traspaso = nullptr;
};

} // namespace accounting
