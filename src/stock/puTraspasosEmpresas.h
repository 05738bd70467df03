// What a warehouse transfer writes beyond itself, each on a connection of
// its own and in one transaction (everything is written or nothing):
//
// TpuEntradaTraspaso: the "Entrada Directa" of a transfer in another
// company (or the current one): a stock journal of entries and exits
// (CodDiario 0) numbered by counter 13 of the destination, one entry line
// per transfer line into the line's destination warehouse, and the
// transfer's Destino fields naming the journal.
//
// TpuDuplicarTraspaso: a copy of a transfer with a new date, optionally
// another series, centre, warehouses or company, numbered by counter 15 of
// the target; the copy names its source in its Origen fields (its Destino
// fields start empty), the source names the copy in its Destino fields.
// Missing warehouses and products of the target and stock refusals there
// are incidences: nothing is written and Duplicar answers false.
//
// Before anything is written both check that the user's group may work in
// the target company and that the date is outside its protected period.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class TkxConnection;
class TkxIncidenceCollection;

namespace stock {

// "No Tiene permisos para acceder a esta empresa"
extern const QString kTraspasoEmpresaSinPermiso;

// What every document written into a company checks first: the company
// must exist (the data component's error), the user's group must be allowed
// to work in it when it is not the current one (kTraspasoEmpresaSinPermiso),
// and the date must be outside its protected stock period (EStop).
void ComprobarEmpresaDestino(TkxConnection* connection, QObject* owner, int empresa, const QDateTime& fecha);

class TpuEntradaTraspaso : public QObject {
public:
    // On a connection of its own with the settings of `principal` (none:
    // the program's shared connection).
    explicit TpuEntradaTraspaso(QObject* owner = nullptr, TkxConnection* principal = nullptr);
    ~TpuEntradaTraspaso() override;

    void SetNumero(const QString& numero) { m_numero = numero; }
    int EmpresaDestino = 0; // 0: the current company
    // Called after each line is written (the tests stop the program there).
    std::function<void(int linea)> DespuesDeLinea;

    // The run in its transaction: the journal's number (empty when the
    // transfer has no lines and nothing was written). Raises, having
    // written nothing, on any failure.
    QString Ejecutar();
    // The work alone, inside the caller's transaction on Connection().
    QString CrearEntrada();
    TkxConnection* Connection() const { return m_connection; }

private:
    TkxConnection* m_connection;
    QString m_numero;
};

class TpuDuplicarTraspaso : public QObject {
public:
    explicit TpuDuplicarTraspaso(QObject* owner = nullptr, TkxConnection* principal = nullptr);
    ~TpuDuplicarTraspaso() override;

    QString Numero;          // in: the source transfer of the current company
    QDateTime Fecha;         // in: the copy's date
    int SerieDestino = 0;    // in: 1-26, 0 keeps the source's
    QString Centro;          // in: empty keeps the source's
    QString AlmacenOrigen;   // in: empty keeps each line's
    QString AlmacenDestino;  // in: empty keeps each line's
    int EmpresaDestino = 0;  // in: 0 the current company
    QString NuevoNumero;     // out
    std::function<void(int linea)> DespuesDeLinea;

    int Empresa() const;
    // The run: a transaction, the incidences emptied, Duplicar; committed
    // when it answers true, else rolled back (the incidences tell why); an
    // exception rolls back and goes on. A declined "volverlo a Duplicar"
    // question is a silent stop (EAbort).
    bool Ejecutar();
    bool Duplicar();
    TkxIncidenceCollection& Incidencias() { return *m_incidencias; }
    TkxConnection* Connection() const { return m_connection; }

private:
    TkxConnection* m_connection;
    TkxIncidenceCollection* m_incidencias;
};

} // namespace stock
