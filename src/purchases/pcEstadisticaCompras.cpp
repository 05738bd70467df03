/*
 * Builds the SQL aggregate each statistic sums and keeps the sorted period keys, each with its own
 * value. Keys are collected first through Add, then amounts go in through Sumar, because an Add
 * that changes the lists sets every value back to zero. Amounts of a key that was not kept go into
 * no value, so Total covers the kept periods only.
 */
#include "purchases/pcEstadisticaCompras.h"

#include "framework/data/kxDialect.h"

#include <algorithm>

namespace purchases {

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

QString ExpresionValorEstadistica(const TkxDialect& dialect, int magnitud, const QString& cab, const QString& lin)
{
    const QString importe = QStringLiteral("%1.Importe * %2.Cotizacion").arg(lin, cab);
    const auto suma = [&](const QString& campo) { return dialect.SumMoney(lin + u'.' + campo); };
    // An average price: the amount in the local currency over a quantity,
    // 0 when the quantities add up to 0.
    const auto precio = [&](const QString& cantidad) {
        // A quantity sum of 0 is caught before the division. A NULL sum does not equal 0, so it
        // reaches the ELSE branch and the result is NULL. An amount of 300 over a quantity of 4
        // gives 75.
        return QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE (%2) * 1.0 / (%1) END").arg(cantidad, dialect.SumMoney(importe));
    };
    // The numbers are positions in the MagnitudesEstadistica list, so both must change together.
    switch (magnitud) {
    case 0: return suma(QStringLiteral("Unidades"));
    case 1: return suma(QStringLiteral("Cantidad"));
    case 2: return dialect.SumMoney(importe);
    // Both parts are converted at the header's rate before summing: 100 with 10 of CostePortes at
    // a rate of 1.5 adds 150 - 15 = 135.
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
    // Padding keeps the year four characters wide, so the rest of the key stays in place.
    return QString::number(anyo - 1).rightJustified(4, u' ') + clave.mid(4);
}

QDate AnyoAntes(QDate fecha) { return fecha.isValid() ? fecha.addYears(-1) : QDate(); }

void TPeriodosEstadistica::Clear()
{
    m_claves.clear();
    m_omitidos.clear();
    m_valores.clear();
}

void TPeriodosEstadistica::Add(const QString& clave)
{
    if (clave.isEmpty()) return;
    // Keys compare as text and the list must stay sorted for this search; the padded "2023/ 9"
    // comes before "2023/10".
    const auto it = std::lower_bound(m_claves.begin(), m_claves.end(), clave);
    if (it != m_claves.end() && *it == clave) return;
    // Once the list is full its largest key can only fall, so an omitted key never has to come
    // back; returning here counts it once.
    if (std::find(m_omitidos.begin(), m_omitidos.end(), clave) != m_omitidos.end()) return;
    if (static_cast<int>(m_claves.size()) < Maximo) {
        m_claves.insert(it, clave);
    } else if (it == m_claves.end()) {
        m_omitidos.push_back(clave);
    } else {
        // A smaller key takes the place of the largest, which is left out.
        m_omitidos.push_back(m_claves.back());
        // Removing the last key can invalidate `it`, so the position is searched again.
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
    // One gives "1 periodo más no se muestra", two give "2 periodos más no se muestran".
    return QString::fromUtf8("Columnas omitidas: se muestran los primeros %1 periodos; %2 periodo%3 más no se muestra%4.")
        .arg(TPeriodosEstadistica::Maximo)
        .arg(omitidos)
        .arg(omitidos == 1 ? QString() : QStringLiteral("s"))
        .arg(omitidos == 1 ? QString() : QStringLiteral("n"));
}

} // namespace purchases
