/*
 * Sorts, names and titles the period texts of due dates and turns them into date ranges. The SQL
 * expression, captions and ranges come from the shared period functions, reached by casting the
 * interval, so both enums must number the intervals alike. TituloPeriodo captions the name
 * NombrePeriodo rebuilds, while RangoPeriodo works on the raw text.
 */
#include "treasury/pcPeriodosVto.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxPeriodos.h"

#include <algorithm>

namespace treasury {

namespace {

struct TPartes {
    int Anyo = 0, Numero = 0, Dia = 0;
    bool Valido = false;
};

// Splits at "/" and trims each part, so the padded "2024/ 3" gives 2024 and 3. A missing part
// reads as an empty text, fails to convert and leaves Valido false.
TPartes Partes(TIntervaloPeriodos intervalo, const QString& periodo)
{
    TPartes p;
    const QStringList trozos = periodo.split(u'/');
    bool ok = false;
    p.Anyo = trozos.value(0).trimmed().toInt(&ok);
    if (!ok) return p;
    if (intervalo == TIntervaloPeriodos::Anyos) {
        p.Valido = true;
        return p;
    }
    p.Numero = trozos.value(1).trimmed().toInt(&ok);
    if (!ok) return p;
    if (intervalo == TIntervaloPeriodos::Dias) {
        p.Dia = trozos.value(2).trimmed().toInt(&ok);
        if (!ok) return p;
    }
    p.Valido = true;
    return p;
}

} // namespace

QStringList IntervalosPeriodos() { return PeriodIntervalNames(); }

QString ExpresionPeriodo(const TkxDialect& dialect, TIntervaloPeriodos intervalo, const QString& fecha)
{
    return PeriodKeyExpression(dialect, static_cast<TkxPeriodInterval>(intervalo), fecha);
}

QStringList PeriodosOrdenados(const QStringList& periodos, int maximo)
{
    QStringList l = periodos;
    l.removeAll(QString());
    // Text order is period order because the padding blank sorts before the digits: "2024/ 3"
    // comes before "2024/12". std::unique drops only neighbouring repeats, so it needs the sort,
    // and the cap keeps the earliest periods.
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
    if (l.size() > maximo) l = l.mid(0, maximo);
    return l;
}

QString NombrePeriodo(TIntervaloPeriodos intervalo, const QString& periodo)
{
    const TPartes p = Partes(intervalo, periodo);
    if (!p.Valido) return periodo;
    const QString anyo = QString::number(p.Anyo) + u'/';
    switch (intervalo) {
    case TIntervaloPeriodos::Anyos: return anyo;
    case TIntervaloPeriodos::Dias:
        return anyo + QString::asprintf("%2d", p.Numero) + u'/' + QString::asprintf("%2d", p.Dia);
    default: return anyo + QString::asprintf("%2d", p.Numero);
    }
}

QString TituloPeriodo(TIntervaloPeriodos intervalo, const QString& periodo)
{
    return PeriodKeyCaption(static_cast<TkxPeriodInterval>(intervalo), NombrePeriodo(intervalo, periodo));
}

QPair<QDate, QDate> RangoPeriodo(TIntervaloPeriodos intervalo, const QString& periodo)
{
    return PeriodKeyRange(static_cast<TkxPeriodInterval>(intervalo), periodo);
}

QString FiltroRangoPeriodo(const QPair<QDate, QDate>& rango) { return DateRangeFilterText(rango.first, rango.second); }

} // namespace treasury
