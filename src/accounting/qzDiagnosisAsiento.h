// The check of a journal entry before it enters the journal (Diagnosticar)
// and before it leaves it (DiagnosticarBorrador), with the list of errors
// it finds, and the two procedures that other areas call when a document is
// undone or its fiscal data change: TqzBorrarAsiento deletes the entry of a
// document, TqzModificarDatosFiscalesAsiento changes the name, tax
// identifier and country of its VAT-book invoice.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class TkxConnection;

namespace accounting {

class TdcZEVAsientosCab;
class TdcZEVAsientosLin;
class TdcZEVEjercicios;
class TdcZEVCentros;
class TdcZEVFacturasCab;
class TdcBancosMovimientosConciliacion;
class TNURVerificarCuenta;

// One error of a check: its kind, the key of the record in error
// ([Ejercicio, Numero] of the header or [Ejercicio, Numero, Linea] of a
// line) and its detail.
struct TAsientoErrorItem {
    uint8_t TipoError = 20;
    QVariantList Clave;
    QString Texto;
    // "<kind name>:  <detail>" for kinds 0 to 19 (the name alone without a
    // detail); the detail, or "Indefinido", from kind 20.
    QString Mensaje() const;
};

// The errors of the last check; at most 4999 are kept.
class TAsientoErrorColeccion {
public:
    static constexpr int kMaximo = 4999;
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const TAsientoErrorItem& Item(int i) const { return m_items[i]; }
    void Add(uint8_t tipo, const QVariantList& clave, const QString& texto);

private:
    QList<TAsientoErrorItem> m_items;
};

// The name of an error kind ("Asiento Descuadrado" ... "Indefinido").
QString NombreTipoError(uint8_t tipo);

class TqzDiagnosisAsiento : public QObject {
public:
    // Without a connection the checker reads on a read-only one of its own.
    explicit TqzDiagnosisAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzDiagnosisAsiento() override;

    // The owner's header and lines, positioned on the entry and its lines
    // before each check.
    TdcZEVAsientosCab* Cabecera = nullptr;
    TdcZEVAsientosLin* Lineas = nullptr;

    // With `lanzar` the first error found is raised as EStop with its text;
    // without, every error is collected and the result is false when there
    // is one.
    bool Diagnosticar(bool lanzar);
    // The check before the entry leaves the journal (locks, dates and
    // periods only); when every line passes, the bank-reconciliation links
    // of its lines are removed, on the checker's connection (inside the
    // caller's transaction).
    bool DiagnosticarBorrador(bool lanzar);
    // Type, date, period, centres, decimals, signs and balance.
    bool DiagnosticarEstructura(bool lanzar);

    const TAsientoErrorColeccion& Errores() const { return m_errores; }

    // Sets Estado 1 (journal) or 0 (draft) and posts, when it differs.
    void MarcarDiario();
    void MarcarBorrador();

    // What a check reads of the fiscal years, the accounts (existence and
    // lock date) and the centres is read once per check. With
    // MantenerCache it is kept from one check to the next (a run over many
    // entries, which changes none of them) until VaciarCache or a change
    // of the open company.
    bool MantenerCache = false;
    void VaciarCache();
    // The hourglass while a check runs (off under a progress window).
    bool MostrarReloj = true;

private:
    friend class TqzTraspasoBorradores;
    bool Comprobar(int tipo, bool lanzar);
    struct TDatos;
    std::unique_ptr<TDatos> d;
    TAsientoErrorColeccion m_errores;
    // The passing to the journal reads the lines of a batch of entries
    // together: the check then takes the entry's lines from record
    // m_lineasDesde to m_lineasHasta of Lineas (none when the second is
    // lower) instead of every record.
    bool m_rangoLineas = false;
    int m_lineasDesde = 1, m_lineasHasta = 0;
};

// The key of a journal entry.
struct TClaveAsiento {
    int Ejercicio = 0;
    int Numero = 0;
};

// The passing of draft entries to the journal (the draft diagnosis): each
// entry of a list is selected (skipped when missing), checked in full
// (Diagnosticar(false)) on its lines and, without errors, marked Diario.
// The headers of a batch are read together and so are their lines, account
// and year reads are kept for the whole run, and the correct entries of
// each batch are marked in one statement. Outside a
// transaction of the caller each batch is committed on its own.
class TqzTraspasoBorradores : public QObject {
public:
    explicit TqzTraspasoBorradores(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzTraspasoBorradores() override;

    TdcZEVAsientosCab* Cabecera() const;
    TdcZEVAsientosLin* Lineas() const;
    TqzDiagnosisAsiento* Diagnosis() const;

    // Called before each entry with "Asiento: <year> / <number>" and after
    // it (the progress of the caller).
    std::function<void(const QString& tarea)> AlEmpezarAsiento;
    std::function<void()> AlTerminarAsiento;
    // True: the checks' reads (years, accounts, centres) are kept from one
    // call to the next, as in a posting run that checks its entries a batch
    // at a time; whoever adds an account meanwhile empties them
    // (Diagnosis()->VaciarCache()). False: each call reads them anew.
    bool MantenerCache = false;

    // Every entry: the correct ones go to the journal; the result is the
    // number of entries with errors.
    int ProcesarTodos(const QList<TClaveAsiento>& claves);
    // Stops at the first entry with errors (the entries before it stay in
    // the journal): false, with its first error in `error`; true when
    // every entry passed.
    bool ProcesarHastaError(const QList<TClaveAsiento>& claves, TAsientoErrorItem& error);

private:
    int Procesar(const QList<TClaveAsiento>& claves, bool pararEnError, TAsientoErrorItem* error);
    void LeerCabeceras(int ejercicio, const QList<int>& numeros);
    void MarcarDiarioEnBloque(int ejercicio, const QList<int>& numeros);
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

// Deletes the entry of a document in a company: false when the entry does
// not exist; refused (EStop) when it belongs to another document or its
// invoice is with the tax agency's SII, or (an entry in the journal) when the
// back-to-draft check fails. The entry's VAT-book invoices leave the book in
// the same transaction (bases removed, amounts zeroed, entry link cleared,
// register number kept). When the entry was the last of its year the year's
// entry counter goes back to the highest entry left; one from the middle
// leaves its gap. Another company is entered only when the company
// check of the data rights lets the user's group work in it (else EStop with
// its message); the open company is restored on every path.
class TqzBorrarAsiento : public QObject {
public:
    explicit TqzBorrarAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzBorrarAsiento() override;
    bool Borrar(int empresa, int ejercicio, const QString& documento, int numero);

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

// Changes the fiscal data of the VAT-book invoice of a document's entry.
class TqzModificarDatosFiscalesAsiento : public QObject {
public:
    explicit TqzModificarDatosFiscalesAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzModificarDatosFiscalesAsiento() override;
    bool Comprobar(int empresa, int ejercicio, const QString& documento, int numero);
    bool Modificar(int empresa, int ejercicio, int tipoNIF, const QString& nif, const QString& pais, const QString& nombre,
                   const QString& documento, int numero);

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace accounting
