// The balance summary of the journal: ZEVSubcuentasSaldos holds, per
// company, fiscal year, entry state, sub-account, centre, project and
// period of the entry, the sums of the lines' Debe and Haber and their
// count (Apuntes). The database keeps it in step with ZEVAsientosLin and
// with the Estado and Mes of ZEVAsientosCab, in the transaction that
// changes them, whatever writes them: triggers on both backends add and
// subtract each changed line's amounts and count, and a row whose count
// falls to 0 goes. A null centre and a null project form one group each.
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

// Rebuilds ZEVSubcuentasSaldos from the lines and their headers, in one
// transaction (or inside the caller's), with plain statements: no object
// of the schema is dropped or created. On PostgreSQL the table is locked
// against other writers first: a posting under way finishes before, one
// that starts meanwhile adds its lines after. The status bar says
// "Regenerando Saldos..." while it runs and is cleared after.
void RegenerarVistasSaldos(TkxConnection& connection);

} // namespace accounting
