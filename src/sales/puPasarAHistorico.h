// Moving sales delivery notes to history ("Pasar Albaranes a Histórico"):
// each note given gets Estado 3 "Histórico", after which the editing rules
// refuse it and the invoicing no longer offers it. The notes are read by
// key and posted through a delivery-note component whose modification
// stamping is off, so that each keeps its FechaActualizado and Operador.
//
// The notes are written in batches of TamanoLote, each batch one
// transaction on the connection given (the program's shared one for the
// wizard). A failure (a note deleted meanwhile, a database error) rolls its
// batch back whole and stops the run: the notes of the batches committed
// before stay in history, every other note keeps its state, and the error
// goes on to the caller as EStop with its message followed by a line that
// says how many notes were moved (kHistoricoResultado). A caller that
// holds a transaction of its own on the connection gets the whole run
// inside it instead.
//
// How the wizard uses it:
//   if (!ConfirmarNoFacturados(estadosMarcados)) return;
//   TpuPasarAHistorico paso(this, conexion);
//   paso.Progreso = {.Inicio = [](int n) { bar.BeginProcess(); bar.SetProcessCount(n); },
//                    .Albaran = [](const QString& numero) { bar.SetProcessTask(numero); },
//                    .Paso = [] { bar.StepProcess(); },
//                    .Fin = [] { bar.EndProcess(); }};
//   paso.Ejecutar(numerosMarcados);
// (bar: ModuleStatusBar() of the windows library.)
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TkxConnection;

namespace sales {

class TdcAlbaranesVentasCab;

// The question about notes not invoiced.
extern const QString kHistoricoNoFacturados; // "ATENCIÓN: Ha seleccionado albaranes que no estan facturados!\r\n¿Confirma que desea Continuar?"
// The line added to the error of a failed run: the notes moved and the
// notes given ("%1", "%2").
extern const QString kHistoricoResultado; // "Pasados a Histórico: %1 de %2 albaranes. Los demás conservan su estado."

// Whether any of the notes' states is below 2 (not invoiced).
bool HayNoFacturados(const QList<int>& estados);
// The warning Yes/No question (No the default) asked once when any state
// is below 2; true to go on: always when every note is invoiced, else when
// the answer is Yes.
bool ConfirmarNoFacturados(const QList<int>& estados);

// The progress of a run, each optional: Inicio with the number of notes,
// Albaran before each note with its number, Paso after each note written,
// Fin at the end of every run that called Inicio, also after an error.
struct TProgresoHistorico {
    std::function<void(int total)> Inicio;
    std::function<void(const QString& numero)> Albaran;
    std::function<void()> Paso;
    std::function<void()> Fin;
};

class TpuPasarAHistorico : public QObject {
public:
    TpuPasarAHistorico(QObject* owner, TkxConnection* connection);
    ~TpuPasarAHistorico() override;

    // Notes per transaction.
    int TamanoLote = 500;
    TProgresoHistorico Progreso;

    // Moves the notes (numbers of the current company) in the order given;
    // returns how many were moved. See above for a failure.
    int Ejecutar(const QStringList& numeros);
    // The notes moved by the last run and committed.
    int Movidos() const { return m_movidos; }

private:
    void PasarLote(const QStringList& numeros, qsizetype desde, qsizetype hasta);

    TkxConnection* m_connection = nullptr;
    TdcAlbaranesVentasCab* m_albaranes = nullptr;
    int m_movidos = 0;
};

} // namespace sales
