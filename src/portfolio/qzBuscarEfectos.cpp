/*
 * Turns a bill search into filter rows and bound values of a query maker, then prepares and opens
 * it. AbrirBuscarEfectos sets the key field, the company and the kept filters, then leaves the
 * conditions to FiltrarBuscarEfectos. That one takes either the link value or the search text,
 * never both, and adds the portfolio and selection limits. What was typed travels in SQLParams,
 * and the condition texts carry only the parameter names.
 */
#include "portfolio/qzBuscarEfectos.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"

#include <QRegularExpression>

namespace portfolio {

namespace {

const QString kTabla = QStringLiteral("Efectos");
const QString kPatronParam = QStringLiteral("efectospatron");
const QString kImporteParam = QStringLiteral("efectosimporte");
const QString kVinculoParam = QStringLiteral("efectosvinculo");

void AddCondicion(TkxQueryMaker& q, const QString& sql)
{
    // Table and field stay blank because the whole condition stands in Expression, already written
    // as SQL.
    TkxQueryFilter* f = q.Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    f->Expression = sql;
}

QString Campo(const QString& campo) { return kTabla + u'.' + campo; }

} // namespace

QString PatronBuscarEfectos(const QString& texto)
{
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty()) return QString();
    QString patron = QStringLiteral("%");
    for (QChar c : limpio) {
        // Two blanks in a row give "%%", which matches the same as one.
        if (c.isSpace()) {
            patron += u'%';
            continue;
        }
        // The escape character must itself be escaped, or a typed "\" would change the meaning of
        // what follows it: "5%_a" becomes "%5\%\_a%".
        switch (c.unicode()) {
        case u'\\': patron += QStringLiteral("\\\\"); break;
        case u'%': patron += QStringLiteral("\\%"); break;
        case u'_': patron += QStringLiteral("\\_"); break;
        case u'*': patron += u'%'; break;
        default: patron += c;
        }
    }
    return patron + u'%';
}

std::optional<Money> ImporteBuscarEfectos(const QString& texto)
{
    // One separator at most, so "1.234,50" is no amount and is searched as text only.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]{1,12}([.,][0-9]{1,4})?$"));
    const QString limpio = texto.trimmed();
    if (!numero.match(limpio).hasMatch()) return std::nullopt;
    return Money::FromSqlText(QString(limpio).replace(u',', u'.'));
}

bool FiltrarBuscarEfectos(TkxQueryMaker& q, const TBuscarEfectos& busqueda)
{
    // Emptied before the link is tested, so a search that does not run leaves no old values
    // behind.
    q.SQLParams.clear();
    if (busqueda.ConVinculo) {
        const QString valor = busqueda.Vinculo.trimmed();
        if (valor.isEmpty()) return false;
        AddCondicion(q, Campo(busqueda.CampoVinculo) + QStringLiteral(" = :") + kVinculoParam);
        if (busqueda.CampoVinculo == QLatin1String("Numero")) {
            bool ok = false;
            const long long numero = valor.toLongLong(&ok);
            // A link that is no bill number finds no bill.
            q.SQLParams.append({kVinculoParam, Variant(ok ? numero : -1LL)});
        } else {
            q.SQLParams.append({kVinculoParam, Variant(valor)});
        }
    } else if (const QString patron = PatronBuscarEfectos(busqueda.Texto); !patron.isEmpty()) {
        const TkxDialect& dialect = q.Dialect();
        QStringList partes;
        // The three comparisons share one parameter, so the pattern is bound once; ESCAPE must
        // name the character PatronBuscarEfectos uses.
        for (const char* campo : {"Nombre", "Documento", "Cuenta"})
            partes << dialect.LikeCI(Campo(QString::fromLatin1(campo)), u':' + kPatronParam) + QStringLiteral(" ESCAPE '\\'");
        q.SQLParams.append({kPatronParam, Variant(patron)});
        if (const std::optional<Money> importe = ImporteBuscarEfectos(busqueda.Texto)) {
            partes << Campo(QStringLiteral("ImportePdte")) + QStringLiteral(" = :") + kImporteParam;
            q.SQLParams.append({kImporteParam, Variant(*importe)});
        }
        // The brackets keep the alternatives together as one condition beside the portfolio and
        // selection limits.
        AddCondicion(q, u'(' + partes.join(QStringLiteral(" OR ")) + u')');
    }
    if (busqueda.Cartera >= 0) AddCondicion(q, Campo(QStringLiteral("Cartera = %1").arg(busqueda.Cartera)));
    if (busqueda.Seleccion)
        AddCondicion(q, QStringLiteral("%1 < 2 AND (%2 IS NULL OR %2 = '') AND %3 = 0")
                            .arg(Campo(QStringLiteral("Estado")), Campo(QStringLiteral("Remesa")), Campo(QStringLiteral("Cancelado"))));
    return true;
}

void AbrirBuscarEfectos(TkxQueryMaker& q, const TBuscarEfectos& busqueda, bool avanzada)
{
    q.ResultFields.Add(kTabla, QStringLiteral("Numero"));
    // The company as it is now, not when the window was made.
    q.Company = CurrentCompany();
    // Must come before FiltrarBuscarEfectos, whose own rows would otherwise be wiped.
    if (busqueda.ConVinculo || !avanzada) q.Filters.Clear();
    if (!FiltrarBuscarEfectos(q, busqueda)) return;
    q.Prepare();
    q.Open();
}

} // namespace portfolio
