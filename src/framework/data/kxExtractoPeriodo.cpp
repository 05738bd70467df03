/*
 * Works out which rows of a ledger fall in a period, with the balance before them and their
 * totals, reading rows by index. Dates and amounts are read through KxValorFila, which turns a
 * missing column or an out-of-range row into an unassigned value. A period text becomes dates in
 * KxFechasPeriodoExtracto, and KxCalcularPeriodoExtracto takes such dates. Its two loops share one
 * row index and depend on the rows being in date order.
 */
#include "framework/data/kxExtractoPeriodo.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"

Variant KxValorFila(const TDataSet* ds, const QString& campo, int fila)
{
    const TField* f = ds->FindField(campo);
    // FieldNo counts from 1, so field 3 is read at index 2, and a number of 0 or less has no
    // stored value.
    if (!f || f->FieldNo() <= 0 || fila < 0 || fila >= ds->RecordCount()) return Variant();
    return ds->RecordValues(fila).at(static_cast<size_t>(f->FieldNo() - 1));
}

QDate KxFechaFila(const TDataSet* ds, const QString& campo, int fila)
{
    const Variant v = KxValorFila(ds, campo, fila);
    if (v.IsEmpty()) return QDate();
    const QDate fecha = v.ToDateTime().date();
    return fecha.isValid() ? fecha : QDate();
}

Money KxImporteFila(const TDataSet* ds, const QString& campo, int fila)
{
    const Variant v = KxValorFila(ds, campo, fila);
    return v.IsEmpty() ? Money() : v.ToMoney();
}

QString KxPeriodoPropuestoExtracto(const TDataSet* lineas, const QString& fecha)
{
    if (!lineas || !lineas->Active() || lineas->RecordCount() == 0) return QString();
    const int ultima = lineas->RecordCount() - 1;
    const int actual = lineas->RecNo() - 1;
    // RecNo counts from 1: with 5 rows, RecNo 3 gives index 3, the fourth row, and RecNo 5 gives
    // 0.
    const int desde = actual >= 0 && actual < ultima ? actual + 1 : 0;
    return DateRangeToText(KxFechaFila(lineas, fecha, desde), KxFechaFila(lineas, fecha, ultima));
}

void KxFechasPeriodoExtracto(const QString& periodo, QDate& desde, QDate& hasta, QDate hoy)
{
    TextToDateRange(PeriodNameToDateRangeText(periodo.trimmed(), hoy), desde, hasta);
}

TkxPeriodoExtracto KxCalcularPeriodoExtracto(const TDataSet* lineas, const QDate& desde, const QDate& hasta,
                                             const TkxColumnasExtracto& columnas)
{
    TkxPeriodoExtracto p;
    p.Desde = desde;
    p.Hasta = hasta;
    if (!lineas || !lineas->Active()) return p;
    const int filas = lineas->RecordCount();
    int fila = 0;
    for (; fila < filas; ++fila) {
        const QDate fecha = KxFechaFila(lineas, columnas.Fecha, fila);
        // An undated row does not end this loop, so a marker row ahead of the period also
        // overwrites the opening balance.
        if (fecha.isValid() && (!desde.isValid() || fecha >= desde)) break;
        p.SaldoAnterior = KxImporteFila(lineas, columnas.Saldo, fila);
        p.HaySaldoAnterior = !KxValorFila(lineas, columnas.Saldo, fila).IsEmpty();
    }
    for (; fila < filas; ++fila) {
        const QDate fecha = KxFechaFila(lineas, columnas.Fecha, fila);
        // An undated row inside the period is kept; the first date past the end stops the scan.
        if (fecha.isValid() && hasta.isValid() && fecha > hasta) break;
        p.Filas << fila;
        p.TotalDebe += KxImporteFila(lineas, columnas.Debe, fila);
        p.TotalHaber += KxImporteFila(lineas, columnas.Haber, fila);
    }
    return p;
}
