// The balance summary of the journal: ZEVSubcuentasSaldos holds, per
// company, fiscal year, entry state, sub-account, centre, project and
// period of the entry, the sums of the lines' Debe and Haber and their
// count (Apuntes). The database keeps it in step with ZEVAsientosLin and
// with the Estado and Mes of ZEVAsientosCab, in the transaction that
// changes them, whatever writes them: triggers on both backends add and
// subtract each changed line's amounts and count, and a row whose count
// falls to 0 goes. A null centre and a null project form one group each.
//
// A long run that changes the lines of many entries in one transaction (a
// posting run, the undo of invoices, ...) keeps the movements of the sums
// aside while it runs (TSaldosAplazados) and adds them to the summary rows
// once per group when it applies them: a summary row then changes once per
// application, not once per line or statement.
//
// On PostgreSQL the triggers first lock the row of the fiscal year in
// ZEVEjercicios (the lock the entry counter takes), so that every writer
// of a year's summary rows works after the others have committed: two
// programs posting into the same accounts and months wait for each other
// instead of locking summary rows in opposite orders. Within one statement
// the rows are touched in key order.
#pragma once

#include <QString>
#include <QStringList>

class TkxConnection;
class TkxDialect;

namespace accounting {

// The statements that come with the table when it is created, in the
// dialect's own SQL: the unique index of the groups (nulls included), the
// triggers of ZEVAsientosLin and ZEVAsientosCab, and the first filling
// from the lines already there (a database upgraded to it). Each is
// harmless when what it makes exists already.
QStringList SubcuentasSaldosStatements(const TkxDialect& dialect);

// The account of the summary rows of `alias` as the unique index keys it
// (a null account as a text no code equals): a condition or a grouping on
// it walks the index after the company, year and state, where one on the
// plain column reads every summary row of them.
QString CuentaSaldosIndexada(const QString& alias);
// The text that stands for a null account in that expression.
QString CuentaSaldosNula();

// The movements of the sums kept aside for a run, inside the connection's
// open transaction: from the construction on, the triggers of the lines
// and headers written on this connection (PostgreSQL: in this schema)
// put each statement's movements, summed per group, in a table of their
// own (the session's on PostgreSQL; on SQLite one of the database, which
// its only writer alone sees) instead of adding them to the summary rows.
// Aplicar adds what was kept to the summary rows in one statement, once
// per group, in key order, after the locks of the fiscal years' rows (the
// lock discipline of the triggers), and deletes the rows left without
// lines; the run goes on keeping them aside until Terminar (which applies
// what is left). Nothing of the run reads the summary meanwhile: its own
// transaction sees its sums only once applied. The destructor applies
// what is left while the transaction is open (on the way to a rollback its
// error is dropped). A database without the summary (a test's own tables)
// keeps nothing aside. Other programs see the summary as before: the kept
// movements are the run's own, and its sums come with its commit.
class TSaldosAplazados {
public:
    explicit TSaldosAplazados(TkxConnection& connection);
    ~TSaldosAplazados();
    TSaldosAplazados(const TSaldosAplazados&) = delete;
    TSaldosAplazados& operator=(const TSaldosAplazados&) = delete;

    void Aplicar();
    void Terminar();

private:
    // Adds what was kept to the summary rows; with `seguir` the run goes on
    // keeping them aside.
    void Volcar(bool seguir);

    TkxConnection& m_connection;
    bool m_activos = true;
};

// The table of the sums per company, fiscal year, entry state, sub-account
// and period alone (ZEVSubcuentasSaldosMes: the summary rows of every
// centre and project added together, with their count), kept in step with
// the summary rows by triggers on them, in the same transaction. It comes
// with the summary's statements; a trial balance that filters no centre or
// project reads it.
QString TablaSaldosMes();

// Rebuilds ZEVSubcuentasSaldos from the lines and their headers, in one
// transaction (or inside the caller's), with plain statements: no object
// of the schema is dropped or created. On PostgreSQL the table is locked
// against other writers first: a posting under way finishes before, one
// that starts meanwhile adds its lines after. The status bar says
// "Regenerando Saldos..." while it runs and is cleared after.
void RegenerarVistasSaldos(TkxConnection& connection);

} // namespace accounting
