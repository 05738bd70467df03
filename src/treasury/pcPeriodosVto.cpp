#include "treasury/pcPeriodosVto.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxUtils.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace treasury {

namespace {

const QLocale& Espanol()
{
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

// A whole number as text, padded to two places with a blank on the left.
QString DosPlazas(const QString& numero)
{
    return QStringLiteral("(CASE WHEN %1 < 10 THEN ' ' ELSE '' END || CAST(%1 AS TEXT))").arg(numero);
}

struct TPartes {
    int Anyo = 0, Numero = 0, Dia = 0;
    bool Valido = false;
};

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

QString Corta(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yy")); }

} // namespace

QStringList IntervalosPeriodos()
{
    return {QStringLiteral("Dias"), QStringLiteral("Semanas"), QStringLiteral("Meses"), QStringLiteral("Trimestres"),
            QStringLiteral("Años")};
}

QString ExpresionPeriodo(const TkxDialect& dialect, TIntervaloPeriodos intervalo, const QString& fecha)
{
    const QString anyo = QStringLiteral("CAST(%1 AS TEXT) || '/'").arg(dialect.YearOf(fecha));
    switch (intervalo) {
    case TIntervaloPeriodos::Dias: return dialect.YearMonthText(fecha, true);
    case TIntervaloPeriodos::Semanas: return anyo + QStringLiteral(" || ") + DosPlazas(dialect.WeekOf(fecha));
    case TIntervaloPeriodos::Meses: return dialect.YearMonthText(fecha, false);
    case TIntervaloPeriodos::Trimestres: return anyo + QStringLiteral(" || ") + DosPlazas(dialect.QuarterOf(fecha));
    case TIntervaloPeriodos::Anyos: break;
    }
    return anyo;
}

QStringList PeriodosOrdenados(const QStringList& periodos, int maximo)
{
    QStringList l = periodos;
    l.removeAll(QString());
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
    const TPartes p = Partes(intervalo, periodo);
    if (!p.Valido) return periodo;
    const QString anyo = QString::number(p.Anyo);
    switch (intervalo) {
    case TIntervaloPeriodos::Dias: {
        const QDate d(p.Anyo, p.Numero, p.Dia);
        if (!d.isValid()) return NombrePeriodo(intervalo, periodo);
        return Espanol().dayName(d.dayOfWeek(), QLocale::LongFormat) + u'\n' + Corta(d);
    }
    case TIntervaloPeriodos::Semanas: {
        const QPair<QDate, QDate> r = RangoPeriodo(intervalo, periodo);
        return Corta(r.first) + u' ' + Corta(r.second);
    }
    case TIntervaloPeriodos::Meses:
        if (p.Numero < 1 || p.Numero > 12) return NombrePeriodo(intervalo, periodo);
        return anyo + u'\n' + Espanol().monthName(p.Numero, QLocale::ShortFormat);
    case TIntervaloPeriodos::Trimestres:
        if (p.Numero < 1 || p.Numero > 4) return NombrePeriodo(intervalo, periodo);
        return anyo + u'\n' + Espanol().monthName(p.Numero * 3 - 2, QLocale::ShortFormat) + u'-' +
               Espanol().monthName(p.Numero * 3, QLocale::ShortFormat);
    case TIntervaloPeriodos::Anyos: break;
    }
    return anyo;
}

QPair<QDate, QDate> RangoPeriodo(TIntervaloPeriodos intervalo, const QString& periodo)
{
    const TPartes p = Partes(intervalo, periodo);
    if (!p.Valido) return {};
    switch (intervalo) {
    case TIntervaloPeriodos::Dias: {
        const QDate d(p.Anyo, p.Numero, p.Dia);
        return d.isValid() ? QPair<QDate, QDate>{d, d} : QPair<QDate, QDate>{};
    }
    case TIntervaloPeriodos::Semanas: {
        // Week 1 holds 1 January and starts on the Monday of its week.
        const QDate enero(p.Anyo, 1, 1);
        if (!enero.isValid() || p.Numero < 1) return {};
        const QDate lunes = enero.addDays(1 - enero.dayOfWeek()).addDays(7 * (p.Numero - 1));
        return {lunes, lunes.addDays(6)};
    }
    case TIntervaloPeriodos::Meses: {
        const QDate d(p.Anyo, p.Numero, 1);
        return d.isValid() ? QPair<QDate, QDate>{d, d.addMonths(1).addDays(-1)} : QPair<QDate, QDate>{};
    }
    case TIntervaloPeriodos::Trimestres: {
        if (p.Numero < 1 || p.Numero > 4) return {};
        const QDate d(p.Anyo, p.Numero * 3 - 2, 1);
        return {d, d.addMonths(3).addDays(-1)};
    }
    case TIntervaloPeriodos::Anyos: return {QDate(p.Anyo, 1, 1), QDate(p.Anyo, 12, 31)};
    }
    return {};
}

QString FiltroRangoPeriodo(const QPair<QDate, QDate>& rango)
{
    if (!rango.first.isValid()) return QString();
    const QString formato = FormatSettings().ShortDateFormat;
    return FormatDateTime(formato, QDateTime(rango.first, QTime())) + QStringLiteral("..") +
           FormatDateTime(formato, QDateTime(rango.second, QTime()));
}

} // namespace treasury
