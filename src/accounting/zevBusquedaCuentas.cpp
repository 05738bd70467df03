/*
 * Splits a search over the chart in two: FiltroCodigoCuenta answers for numbers, and its empty
 * result tells the caller that the text is no number. PatronBusquedaCuentas and
 * CondicionBusquedaCuentas then serve the name search, as bound value and SQL.
 */
#include "accounting/zevBusquedaCuentas.h"

#include "accounting/zevUtils.h"
#include "framework/data/kxDialect.h"

#include <QStringList>

namespace accounting {

QString FiltroCodigoCuenta(const QString& text)
{
    const QString codigo = text.trimmed();
    if (!IsNumerico(codigo)) return QString();
    return (codigo.contains(u'.') ? ExpandirSubcuenta(codigo) : codigo) + u'*';
}

QString PatronBusquedaCuentas(const QString& text, TModoBusquedaCuentas modo)
{
    const bool enCualquierPosicion = modo == TModoBusquedaCuentas::CualquierPosicion;
    QString patron;
    for (const QChar c : enCualquierPosicion ? text.trimmed() : text) {
        switch (c.unicode()) {
        // The typed specials are escaped and only "*" becomes a bare wildcard: "a*b_c" from the
        // start gives "a%b\_c%".
        case u'\\': patron += QStringLiteral("\\\\"); break;
        case u'%': patron += QStringLiteral("\\%"); break;
        case u'_': patron += QStringLiteral("\\_"); break;
        case u'*': patron += u'%'; break;
        default: patron += enCualquierPosicion && c == u' ' ? QChar(u'%') : c;
        }
    }
    return enCualquierPosicion ? u'%' + patron + u'%' : patron + u'%';
}

QString CondicionBusquedaCuentas(const TkxDialect& dialect, const QString& param)
{
    QStringList partes;
    // One parameter name is used in all five comparisons, so the caller has a single pattern to
    // supply.
    for (const char* campo : {"Titulo", "NIF", "NombreComercial", "LibreTexto1", "LibreTexto2"})
        partes << dialect.LikeCI(QStringLiteral("ZEVCuentas.") + QLatin1String(campo), u':' + param) +
                      QStringLiteral(" ESCAPE '\\'");
    return u'(' + partes.join(QStringLiteral(" OR ")) + u')';
}

} // namespace accounting
