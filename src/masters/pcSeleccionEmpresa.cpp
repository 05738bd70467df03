/*
 * Builds and opens the company list of the chooser, and stores the company picked for the next
 * start. SearchCompanies gathers its conditions from the text typed and from the registered query
 * of denied companies, then binds just the parameters those conditions brought in. The denied
 * query is shared static state, read at each search.
 */
#include "masters/pcSeleccionEmpresa.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"

namespace masters {

namespace {

QString& Denied()
{
    static QString sql;
    return sql;
}

// The text as a LIKE pattern that matches it anywhere, its wildcards taken
// literally.
QString ContainsPattern(const QString& text)
{
    QString escaped;
    // With the ESCAPE clause of the search, "5%_a" becomes "%5\%\_a%" and finds those four
    // characters as typed.
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace

// The text is placed inside NOT IN (...) as it stands. It must contain :PARAM_GRUPO, which is
// bound whenever the condition is used, and must not return a NULL, because NOT IN would then
// accept no row.
void SetDeniedCompaniesQuery(const QString& sql)
{
    Denied() = sql;
}

const QString& DeniedCompaniesQuery()
{
    return Denied();
}

void SearchCompanies(TkxConnection& connection, TkxQuery& query, const QString& text, const QString& group,
                     int maxRows)
{
    const TkxDialect& d = connection.Dialect();
    QStringList where;
    const QString typed = text.trimmed();
    bool byNumber = false, byName = false;
    qint64 from = 0;
    if (!typed.isEmpty()) {
        // isDigit also accepts digits of other scripts; the limit of 128 sends those to the search
        // by name.
        if (typed.at(0).isDigit() && typed.at(0).unicode() < 128) {
            bool ok = false;
            // The whole text must be a number: "12" lists from company 12 up, while "12a" fails
            // here and lists none.
            from = typed.toLongLong(&ok);
            // No company number is above the range of the column.
            if (ok && from <= 32767) {
                byNumber = true;
                where << QStringLiteral("Empresa.ID >= :PARAM_DESDE");
            } else {
                where << QStringLiteral("1 = 0");
            }
        } else {
            byName = true;
            where << d.LikeCI(QStringLiteral("Empresa.Nombre"), QStringLiteral(":PARAM_TEXTO")) + QStringLiteral(" ESCAPE '\\'");
        }
    }
    const bool hide = !IsAdministratorsGroup(group) && !DeniedCompaniesQuery().isEmpty();
    if (hide) where << QStringLiteral("Empresa.ID NOT IN (") + DeniedCompaniesQuery() + QStringLiteral(")");
    QStringList sql{QStringLiteral("SELECT Empresa.ID, Empresa.Nombre, Empresa.NIF"), QStringLiteral("FROM Empresa")};
    if (!where.isEmpty()) sql << QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    sql << QStringLiteral("ORDER BY Empresa.ID") + (maxRows > 0 ? d.Limit(maxRows) : QString());
    query.Close();
    query.SetConnection(&connection);
    query.SetSQL(sql);
    // Each flag was set together with its condition, so a parameter is bound only when the SQL
    // names it.
    if (byNumber) query.ParamByName(QStringLiteral("PARAM_DESDE")).SetValue(Variant(from));
    if (byName) query.ParamByName(QStringLiteral("PARAM_TEXTO")).SetValue(ContainsPattern(typed));
    if (hide) query.ParamByName(QStringLiteral("PARAM_GRUPO")).SetValue(group);
    query.Open();
}

void SaveActiveCompany(int company)
{
    TkxApplicationRegistry reg(Session().ProfileRegistryKey);
    reg.WriteInteger(QStringLiteral("EmpresaActiva"), company);
}

} // namespace masters
