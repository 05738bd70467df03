// The period a ledger's print covers, over its lines without a widget: the
// lines are a dataset in date order whose rows carry a date ("Fecha"; a
// marker row has none), a balance after the row and two amounts (debit and
// credit, entries and exits), each named by the ledger. The print proposes
// a period from the current row, reads a typed one (a date range, one date
// or a named period) and prints the balance before it, its rows and their
// sums.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QString>

class TDataSet;

// The stored value of a data field in a row (0-based, dataset order); an
// unassigned value when the dataset has no such field.
Variant KxValorFila(const TDataSet* ds, const QString& campo, int fila);
// The date of a row (null for an empty one), and an amount (0 for none).
QDate KxFechaFila(const TDataSet* ds, const QString& campo, int fila);
Money KxImporteFila(const TDataSet* ds, const QString& campo, int fila);

// The columns of a ledger's lines.
struct TkxColumnasExtracto {
    QString Fecha = QStringLiteral("Fecha");
    QString Saldo, Debe, Haber;
};

// The period proposed: from the date of the row after the current one (the
// first row when the current row is the last; a row without date leaves
// the start open) to the date of the last row, as a date range that
// TextToDateRange reads back. Empty for an empty dataset.
QString KxPeriodoPropuestoExtracto(const TDataSet* lineas, const QString& fecha = QStringLiteral("Fecha"));

// The dates of a period text: a named period gives its dates (computed
// from hoy, today when null), a missing start stays null, a missing end is
// 31-12-9999, a single date is both ends.
void KxFechasPeriodoExtracto(const QString& periodo, QDate& desde, QDate& hasta, QDate hoy = QDate());

struct TkxPeriodoExtracto {
    QDate Desde, Hasta;
    // The balance of the last row before the first row dated on or after
    // the start (an empty balance counts as 0); 0 when there is none, and
    // then HaySaldoAnterior is false.
    Money SaldoAnterior;
    bool HaySaldoAnterior = false;
    // The rows printed (0-based, the dataset's order): from that first row
    // while the date is not after the end.
    QList<int> Filas;
    // The sums of the two amounts over those rows.
    Money TotalDebe, TotalHaber;
};
TkxPeriodoExtracto KxCalcularPeriodoExtracto(const TDataSet* lineas, const QDate& desde, const QDate& hasta,
                                             const TkxColumnasExtracto& columnas);
