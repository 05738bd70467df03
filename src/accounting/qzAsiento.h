// Journal entries built in memory and posted. The entry in memory (the
// TAsiento family, with the accumulations of a builder) lives in
// qzAsientoMemoria.h; the posting engine is declared below it.
#pragma once

#include "accounting/qzAsientoMemoria.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TkxConnection;

namespace accounting {

// What a posting wrote.
struct TAsientoContabilizado {
    int Empresa = 0;       // company the entry was posted in
    int16_t Ejercicio = 0; // fiscal year of the entry
    int Numero = 0;        // entry number
    int16_t FacturaLibro = 0; // book of the last VAT-book invoice: 0 received, 1 issued
    int FacturaNumero = 0;    // its register number; 0 when the entry carried none
};

// The one road of an entry built in memory to the books: the accounts it
// lists, the fiscal year of its date, the next entry number, header, lines,
// VAT-book invoices with their register numbers, the issued twin of a
// received intra-community invoice and the links of its bills, all on the
// connection given, inside the caller's transaction (the engine opens
// none). Origen: 1 sales invoice, 2 purchase invoice, 3 collection ... (the
// option list of ZEVAsientosCab.Origen).
class TNURAsiento : public QObject {
public:
    // Without a connection the engine works on one of its own.
    explicit TNURAsiento(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNURAsiento() override;

    // Posts the entry in the open company, as a draft (Estado 0).
    void Contabilizar(TAsiento& asiento, uint8_t origen, const QString& origenDocumento, TAsientoContabilizado& resultado);
    // The same in another company (0: the open one); the open company is
    // restored on every path.
    void ContabilizarEnEmpresa(int empresa, TAsiento& asiento, uint8_t origen, const QString& origenDocumento,
                               TAsientoContabilizado& resultado);
    // ContabilizarEnEmpresa, then the full check of the entry written: its
    // first error stops the posting (EStop); a correct entry goes to the
    // journal (Estado 1).
    void ContabilizarYDiagnosticar(int empresa, TAsiento& asiento, uint8_t origen, const QString& origenDocumento,
                                   TAsientoContabilizado& resultado);

    // A run of postings in one transaction of the caller, from EmpezarLote
    // to TerminarLote: the parameters of each company posted into, the
    // check of a year whose number was already drawn in the run (its row
    // stays locked until the transaction ends), the accounts and centres
    // found, the accounts the run wrote and the diagnosis' account, year
    // and centre checks are read once and kept from one posting to the
    // next; the entries' lines, VAT bases and bills' links are gathered
    // and written together; ContabilizarYDiagnosticar checks the entries in batches, in
    // order, as the drafts' passing to the journal does (the first error
    // stops the run). TerminarLote() writes and checks what is gathered (errors propagate:
    // call it before the commit); TerminarLote(false) drops it (on the way
    // to a rollback). An account the engine creates empties the diagnosis'
    // checks. Inside a transaction the run keeps the movements of the
    // balance sums aside (TSaldosAplazados) and applies them once per
    // account and period when it ends. VolcarLote writes and checks what is
    // gathered so far and applies the sums, the run going on (before
    // another unit reads what the run posted).
    void EmpezarLote();
    // In a run inside a transaction, before its entries of the open company
    // (`empresa` 0 or the open one) dated `fechas` are posted: the accounts
    // they will list, read together, and those whose data differ (or that
    // are new) written together, as each posting would write them, after
    // the lock of their years. When any of them fails, none is written and
    // each entry writes its accounts itself, as outside a batch. Elsewhere
    // it does nothing.
    void PrepararCuentas(int empresa, const QList<QDate>& fechas, const std::vector<TAsientoCuenta>& cuentas);
    void VolcarLote();
    void TerminarLote(bool escribir = true);

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

// The company a document of the series is posted in: the company of the
// VAT-exempt series when the series is that one, else the open company.
int GetEmpresaContable(int serie);

// The records a sales invoice left emptied in the issued book of a company
// (amounts zero, no entry: its posting was undone while the invoice kept
// its number), found through the customer's account: each goes with its
// bases, inside the caller's transaction, and gives its register number
// back when it was its book's last of the year (DevolverNumeroFactura). The
// one of the year `conservar` keeps its number for the caller instead: the
// result (0 when none), which the invoice posted again takes, so that one
// invoice never stands twice in the book.
// `libro` 0 does the same for a purchase invoice in the received book,
// found through the supplier's account and the supplier's number.
int QuitarRegistrosVaciados(TkxConnection& connection, int empresa, const QString& cuenta, const QString& documento,
                            int conservar = 0, int libro = 1);

} // namespace accounting
