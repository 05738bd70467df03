/*
 * Turns typed search text into LIKE patterns, conditions and code prefixes, and level lists into
 * ticks and back. PatronBuscarCuenta makes the value to bind and CondicionBuscarCuenta the SQL
 * that reads it; they agree on the backslash as escape, so neither may change it alone.
 */
#include "accounting/zevBuscarCuentas.h"

#include "accounting/zevUtils.h"
#include "framework/data/kxDialect.h"

#include <QStringList>

namespace accounting {

QString EscaparLike(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

QString PatronBuscarCuenta(const QString& text, bool cualquierPosicion)
{
    const QString source = cualquierPosicion ? text.trimmed() : text;
    QString pattern;
    for (const QChar c : source) {
        // Wildcards are added bare and the rest is escaped one character at a time, so "50% a*"
        // searched anywhere gives "%50\%%a%%".
        if (c == u'*' || (cualquierPosicion && c.isSpace())) pattern += u'%';
        else pattern += EscaparLike(QString(c));
    }
    return cualquierPosicion ? u'%' + pattern + u'%' : pattern + u'%';
}

QString CondicionBuscarCuenta(const TkxDialect& dialect, const QString& tabla, const QString& param)
{
    QStringList partes;
    for (const char* campo : {"Titulo", "NIF", "NombreComercial", "LibreTexto1", "LibreTexto2"})
        partes << dialect.LikeCI(tabla + u'.' + QLatin1String(campo), u':' + param) + QStringLiteral(" ESCAPE '\\'");
    return u'(' + partes.join(QStringLiteral(" OR ")) + u')';
}

std::optional<QString> PrefijoBuscarCuenta(const QString& text)
{
    if (!IsNumerico(text)) return std::nullopt;
    const QString t = text.trimmed();
    // Without a dot the digits stay a prefix: "430" finds the codes that begin with it.
    return t.contains(u'.') ? ExpandirSubcuenta(t) : t;
}

QList<bool> MarcasNiveles(const QString& lista, int niveles)
{
    // A blank list starts with every level ticked, any other with none: "2;9" with five levels
    // ticks only level 2.
    QList<bool> marcas(niveles, lista.trimmed().isEmpty());
    for (const QString& item : lista.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= niveles) marcas[n - 1] = true;
    }
    return marcas;
}

QString ListaNiveles(const QList<bool>& marcas)
{
    QStringList items;
    for (int i = 0; i < marcas.size(); ++i)
        if (marcas[i]) items << QString::number(i + 1);
    return items.size() == marcas.size() ? QString() : items.join(u';');
}

} // namespace accounting
