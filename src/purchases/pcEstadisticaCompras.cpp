#include "purchases/pcEstadisticaCompras.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxUtils.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace purchases {

namespace {

const QLocale& Espanol()
{
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

QString Dos(int n) { return QString::number(n).rightJustified(2, u' '); }

// A whole-number SQL expression as text right-aligned in two places.
QString DosSql(const QString& numero)
{
    return QStringLiteral("(CASE WHEN %1 < 10 THEN ' ' ELSE '' END || CAST(%1 AS TEXT))").arg(numero);
}

// The parts of a key: year, number (month, week or quarter; days: month)
// and day.
struct TClave {
    int Anyo = 0, Numero = 0, Dia = 0;
    bool Valida = false;
};

TClave Partes(TIntervaloEstadistica intervalo, const QString& clave)
{
    TClave p;
    const QStringList trozos = clave.split(u'/');
    bool ok = false;
    p.Anyo = trozos.value(0).trimmed().toInt(&ok);
    if (!ok || trozos.value(0).trimmed().size() != 4) return p;
    if (intervalo == TIntervaloEstadistica::Anyos) {
        p.Valida = true;
        return p;
    }
    p.Numero = trozos.value(1).trimmed().toInt(&ok);
    if (!ok) return p;
    if (intervalo == TIntervaloEstadistica::Dias) {
        p.Dia = trozos.value(2).trimmed().toInt(&ok);
        if (!ok) return p;
    }
    p.Valida = true;
    return p;
}

QString Corta(QDate d) { return d.toString(QStringLiteral("dd.MM.yy")); }

} // namespace

QStringList IntervalosEstadistica()
{
    return {QStringLiteral("Dias"), QStringLiteral("Semanas"), QStringLiteral("Meses"), QStringLiteral("Trimestres"),
            QString::fromUtf8("Años")};
}

QStringList MagnitudesEstadistica()
{
    return {QStringLiteral("Unidades"),
            QStringLiteral("Cantidad"),
            QStringLiteral("Importe"),
            QStringLiteral("Importe Sin Portes"),
            QStringLiteral("Cantidad Facturada"),
            QStringLiteral("Cantidad Sin Cargo"),
            QStringLiteral("Precio Neto Medio (Sobre Cant. a Facturar)"),
            QStringLiteral("Precio Neto Medio (Sobre Cantidad)")};
}

int SemanaEstadistica(QDate fecha)
{
    const QDate enero(fecha.year(), 1, 1);
    return (fecha.dayOfYear() - 1 + enero.dayOfWeek() - 1) / 7 + 1;
}

QString ClavePeriodoEstadistica(TIntervaloEstadistica intervalo, QDate fecha)
{
    if (!fecha.isValid()) return QString();
    const QString anyo = QString::number(fecha.year()).rightJustified(4, u' ') + u'/';
    switch (intervalo) {
    case TIntervaloEstadistica::Dias: return anyo + Dos(fecha.month()) + u'/' + Dos(fecha.day());
    case TIntervaloEstadistica::Semanas: return anyo + Dos(SemanaEstadistica(fecha));
    case TIntervaloEstadistica::Meses: return anyo + Dos(fecha.month());
    case TIntervaloEstadistica::Trimestres: return anyo + Dos((fecha.month() - 1) / 3 + 1);
    case TIntervaloEstadistica::Anyos: break;
    }
    return anyo;
}

QString ExpresionPeriodoEstadistica(const TkxDialect& dialect, TIntervaloEstadistica intervalo, const QString& fecha)
{
    const QString anyo = QStringLiteral("CAST(%1 AS TEXT) || '/'").arg(dialect.YearOf(fecha));
    switch (intervalo) {
    case TIntervaloEstadistica::Dias: return dialect.YearMonthText(fecha, true);
    case TIntervaloEstadistica::Semanas: return anyo + QStringLiteral(" || ") + DosSql(dialect.WeekOf(fecha));
    case TIntervaloEstadistica::Meses: return dialect.YearMonthText(fecha, false);
    case TIntervaloEstadistica::Trimestres: return anyo + QStringLiteral(" || ") + DosSql(dialect.QuarterOf(fecha));
    case TIntervaloEstadistica::Anyos: break;
    }
    return QStringLiteral("(%1)").arg(anyo);
}

QString ExpresionValorEstadistica(const TkxDialect& dialect, int magnitud, const QString& cab, const QString& lin)
{
    const QString importe = QStringLiteral("%1.Importe * %2.Cotizacion").arg(lin, cab);
    const auto suma = [&](const QString& campo) { return dialect.SumMoney(lin + u'.' + campo); };
    // An average price: the amount in the local currency over a quantity,
    // 0 when the quantities add up to 0.
    const auto precio = [&](const QString& cantidad) {
        return QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE %2 / %1 END").arg(cantidad, dialect.SumMoney(importe));
    };
    switch (magnitud) {
    case 0: return suma(QStringLiteral("Unidades"));
    case 1: return suma(QStringLiteral("Cantidad"));
    case 2: return dialect.SumMoney(importe);
    case 3: return dialect.SumMoney(QStringLiteral("(%1) - (%2.CostePortes * %3.Cotizacion)").arg(importe, lin, cab));
    case 4: return suma(QStringLiteral("CantAFacturar"));
    case 5: return dialect.SumMoney(QStringLiteral("%1.Cantidad - %1.CantAFacturar").arg(lin));
    case 6: return precio(suma(QStringLiteral("CantAFacturar")));
    case 7: return precio(suma(QStringLiteral("Cantidad")));
    default: return QString();
    }
}

QString ClaveAnyoAnterior(const QString& clave)
{
    bool ok = false;
    const int anyo = clave.left(4).toInt(&ok);
    if (!ok || clave.mid(4, 1) != QStringLiteral("/")) return clave;
    return QString::number(anyo - 1).rightJustified(4, u' ') + clave.mid(4);
}

QString TituloPeriodoEstadistica(TIntervaloEstadistica intervalo, const QString& clave)
{
    const TClave p = Partes(intervalo, clave);
    if (!p.Valida) return clave;
    const QString anyo = QString::number(p.Anyo);
    switch (intervalo) {
    case TIntervaloEstadistica::Dias: {
        const QDate d(p.Anyo, p.Numero, p.Dia);
        if (!d.isValid()) return clave;
        return Espanol().dayName(d.dayOfWeek(), QLocale::LongFormat) + u'\n' + Corta(d);
    }
    case TIntervaloEstadistica::Semanas: {
        const QPair<QDate, QDate> r = RangoPeriodoEstadistica(intervalo, clave);
        return r.first.isValid() ? Corta(r.first) + u' ' + Corta(r.second) : clave;
    }
    case TIntervaloEstadistica::Meses:
        if (p.Numero < 1 || p.Numero > 12) return clave;
        return anyo + u'\n' + Espanol().monthName(p.Numero, QLocale::ShortFormat);
    case TIntervaloEstadistica::Trimestres:
        if (p.Numero < 1 || p.Numero > 4) return clave;
        return anyo + u'\n' + Espanol().monthName(p.Numero * 3 - 2, QLocale::ShortFormat) + u'-' +
               Espanol().monthName(p.Numero * 3, QLocale::ShortFormat);
    case TIntervaloEstadistica::Anyos: break;
    }
    return anyo;
}

QPair<QDate, QDate> RangoPeriodoEstadistica(TIntervaloEstadistica intervalo, const QString& clave)
{
    const TClave p = Partes(intervalo, clave);
    if (!p.Valida) return {};
    switch (intervalo) {
    case TIntervaloEstadistica::Dias: {
        const QDate d(p.Anyo, p.Numero, p.Dia);
        return d.isValid() ? QPair<QDate, QDate>{d, d} : QPair<QDate, QDate>{};
    }
    case TIntervaloEstadistica::Semanas: {
        if (p.Numero < 1 || p.Numero > 54) return {};
        const QDate lunes = WeekStartDate(p.Numero, p.Anyo);
        return lunes.isValid() ? QPair<QDate, QDate>{lunes, lunes.addDays(6)} : QPair<QDate, QDate>{};
    }
    case TIntervaloEstadistica::Meses: {
        const QDate d(p.Anyo, p.Numero, 1);
        return d.isValid() ? QPair<QDate, QDate>{d, d.addMonths(1).addDays(-1)} : QPair<QDate, QDate>{};
    }
    case TIntervaloEstadistica::Trimestres: {
        if (p.Numero < 1 || p.Numero > 4) return {};
        const QDate d(p.Anyo, p.Numero * 3 - 2, 1);
        return {d, d.addMonths(3).addDays(-1)};
    }
    case TIntervaloEstadistica::Anyos: return {QDate(p.Anyo, 1, 1), QDate(p.Anyo, 12, 31)};
    }
    return {};
}

QDate AnyoAntes(QDate fecha) { return fecha.isValid() ? fecha.addYears(-1) : QDate(); }

QString TextoRangoFechas(QDate desde, QDate hasta)
{
    if (!desde.isValid() || !hasta.isValid()) return QString();
    const QString formato = FormatSettings().ShortDateFormat;
    return FormatDateTime(formato, QDateTime(desde, QTime())) + QStringLiteral("..") +
           FormatDateTime(formato, QDateTime(hasta, QTime()));
}

void TPeriodosEstadistica::Clear()
{
    m_claves.clear();
    m_omitidos.clear();
    m_valores.clear();
}

void TPeriodosEstadistica::Add(const QString& clave)
{
    if (clave.isEmpty()) return;
    const auto it = std::lower_bound(m_claves.begin(), m_claves.end(), clave);
    if (it != m_claves.end() && *it == clave) return;
    if (std::find(m_omitidos.begin(), m_omitidos.end(), clave) != m_omitidos.end()) return;
    if (static_cast<int>(m_claves.size()) < Maximo) {
        m_claves.insert(it, clave);
    } else if (it == m_claves.end()) {
        m_omitidos.push_back(clave);
    } else {
        // A smaller key takes the place of the largest, which is left out.
        m_omitidos.push_back(m_claves.back());
        m_claves.pop_back();
        m_claves.insert(std::lower_bound(m_claves.begin(), m_claves.end(), clave), clave);
    }
    m_valores.assign(m_claves.size(), Money());
}

int TPeriodosEstadistica::IndexOf(const QString& clave) const
{
    const auto it = std::lower_bound(m_claves.begin(), m_claves.end(), clave);
    return it != m_claves.end() && *it == clave ? static_cast<int>(it - m_claves.begin()) : -1;
}

void TPeriodosEstadistica::ResetValores() { std::fill(m_valores.begin(), m_valores.end(), Money()); }

void TPeriodosEstadistica::Sumar(const QString& clave, Money valor)
{
    if (const int i = IndexOf(clave); i >= 0) m_valores[static_cast<size_t>(i)] += valor;
}

Money TPeriodosEstadistica::Valor(const QString& clave) const
{
    const int i = IndexOf(clave);
    return i >= 0 ? m_valores[static_cast<size_t>(i)] : Money();
}

Money TPeriodosEstadistica::Total() const
{
    Money total;
    for (const Money& v : m_valores) total += v;
    return total;
}

QString AvisoPeriodosOmitidos(int omitidos)
{
    if (omitidos <= 0) return QString();
    return QString::fromUtf8("Columnas omitidas: se muestran los primeros %1 periodos; %2 periodo%3 más no se muestra%4.")
        .arg(TPeriodosEstadistica::Maximo)
        .arg(omitidos)
        .arg(omitidos == 1 ? QString() : QStringLiteral("s"))
        .arg(omitidos == 1 ? QString() : QStringLiteral("n"));
}

} // namespace purchases
