// The company's fiscal years with the counters of journal entries and of
// the two VAT books (ZEVEjercicios).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QDate>
#include <QHash>
#include <QSet>

class TkxConnection;
class TkxQuery;

namespace accounting {

// A fiscal year: Estado 0 "Abierto", 1 "Cerrado". A new row is open with
// ContadorAsientos 1 and the book counters empty.
class TdcZEVEjercicios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The next number of the year the component stands on: the entry
    // number (a new year gives 2 first), the register number of the
    // received-invoice book (0) and of the issued-invoice book (1) (1
    // first). The year row is re-read and locked inside the caller's
    // transaction (another program drawing in the same year waits for it,
    // and a rollback gives the number back); outside any transaction the
    // draw runs in a short one of its own. The component's row shows the
    // new value afterwards.
    int NextNumeroAsiento();
    int NextNumeroFacturaCompra();
    int NextNumeroFacturaVenta();
    // Whether a draw re-reads the year row afterwards (on by default); a
    // caller that only wants the numbers (the posting engine) switches it
    // off and saves a round trip per number.
    void SetReleerTrasNumero(bool value) { m_releer = value; }
    // A run of draws in one transaction (the posting engine's run): the
    // first draw of a year's counter takes the row's lock and reads it as
    // always; while the transaction holds that lock no one else draws from
    // the row, so the next numbers are counted on in memory, and
    // WriteDeferredDraws writes each counter drawn once, as its last number
    // (then the next draw reads the row again). EndDeferredDraws forgets
    // what is not written (on the way to a rollback). Outside a transaction
    // every draw reads the row.
    void BeginDeferredDraws();
    void WriteDeferredDraws();
    void EndDeferredDraws();

    // Adds the year (1 January to 31 December, open) to the current
    // company, or to the company given; a year outside 1986..9999 is
    // refused with EStop "No es psoible añadir un ejercicio con el año: ".
    void AddEjercicio(int year);
    void AddEjercicioEmpresa(int company, int year);

    // Selects the year and checks the date: no year (RaiseNoExisteEjercicio),
    // a closed year, a date outside its range stop with EStop.
    void ComprobarFechaEjercicio(int year, const QDate& date);
    // The same, then an opening entry (tipo 0) must be dated on the first
    // day and a closing one (tipo 2) on the last.
    void ComprobarFechaAsiento(int year, int tipo, const QDate& date);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforeEdit() override;
    void BeforePost() override;
    void OnNewRecord() override;

private:
    int Draw(const QString& column);
    int m_estadoInicial = 0;
    bool m_releer = true;
    QHash<QString, TkxQuery*> m_draws; // the draw of each counter, prepared once
    // The deferred draws: the last number of each counter ("company|year|column")
    // read from the row in the run, and those counted on since.
    bool m_deferred = false;
    QHash<QString, int> m_deferredLast;
    QSet<QString> m_deferredUnwritten;
};

// The company's fiscal years, newest first; read on a read-only connection
// of its own made on the first drop-down (unless one is given) and
// re-selected at each; "Editar..." opens TqzZEV591.
class TluZEVEjercicios : public TkxDataComponentLookUpList {
public:
    explicit TluZEVEjercicios(QObject* owner = nullptr);
};

// EStop "No existe ningun ejercicio para la fecha ...".
[[noreturn]] void RaiseNoExisteEjercicio(const QDate& date);

// A year's counter given back after its number left the table, inside the
// caller's transaction: when the number was the counter's last, the counter
// goes to the highest number the year still holds (with none, to where a new
// year starts: 1 for the entries, 0 for a book), so that the next draw
// follows it; a number from the middle leaves its gap. The entries' counter
// after an entry's deletion, and a VAT book's (0 received, 1 issued) after
// an invoice's.
void DevolverNumeroAsiento(TkxConnection& connection, int empresa, int ejercicio, int numero);
void DevolverNumeroFactura(TkxConnection& connection, int empresa, int ejercicio, int libro, int numero);

} // namespace accounting
