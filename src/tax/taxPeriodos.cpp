/*
 * Turns what the user types as a period or as account prefixes into a declaration code or into SQL
 * conditions. The two condition functions append their values to the caller's parameter list and
 * return text that refers to them, so text and list must go into the same query.
 */
#include "tax/taxPeriodos.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxUtils.h"

#include <QStringList>

namespace tax {

bool DecodificarPeriodo(const QString& periodo, int& ejercicio, QString& codigo, QDate& hasta)
{
    ejercicio = 0;
    codigo.clear();
    hasta = QDate();
    QDate desde;
    try {
        TextToDateRange(PeriodNameToDateRangeText(periodo), desde, hasta);
    } catch (const EkxBase&) {
        // The end date may already have been set when the text was rejected, so it is cleared
        // again.
        hasta = QDate();
        return false;
    }
    if (!desde.isValid() || !hasta.isValid()) return false;
    if (desde.day() != 1 || hasta.day() != DaysInMonth(hasta.year(), hasta.month())) return false;
    if (desde.year() != hasta.year()) return false;
    // Set only after the range is known to be whole months of one year; the failures above leave
    // 0.
    ejercicio = desde.year();
    const int primero = desde.month();
    const int ultimo = hasta.month();
    if (primero == ultimo) {
        codigo = QStringLiteral("%1").arg(primero, 2, 10, QLatin1Char('0'));
        return true;
    }
    // April to June gives (4 - 1) / 3 + 1 = 2, so "2T"; May to July does not start a quarter.
    if ((primero - 1) % 3 == 0 && ultimo == primero + 2) {
        codigo = QString::number((primero - 1) / 3 + 1) + u'T';
        return true;
    }
    return false;
}

QString DateCondition(const TkxDialect& dialect, const QString& periodo, const QString& tabla, TkxSQLParamList& params)
{
    if (periodo.trimmed().isEmpty()) return QString();
    TkxFieldFilterParser parser(dialect);
    parser.QualifiedExpression = true;
    if (!parser.Parse(tabla + QStringLiteral(".Fecha"), TFieldType::DateTime, periodo, params))
        throw EStop(parser.ErrorMessage);
    return parser.Result.isEmpty() ? QString() : u'(' + parser.Result + u')';
}

QString AccountGroupsCondition(const QString& columna, const QString& grupos, TkxSQLParamList& params)
{
    QStringList partes;
    for (const QString& item : grupos.split(u';')) {
        QString prefijo = item.trimmed();
        if (prefijo.isEmpty()) continue;
        // The backslash goes first, otherwise it would double those added for "%" and "_".
        prefijo.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        partes << columna + QStringLiteral(" LIKE ") + params.Add(Variant(prefijo + u'%')) + QStringLiteral(" ESCAPE '\\'");
    }
    return partes.isEmpty() ? QString() : u'(' + partes.join(QStringLiteral(" OR ")) + u')';
}

} // namespace tax
