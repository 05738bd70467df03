/*
 * Builds the description that a sales find window runs on: table, customer field, search fields,
 * totals columns and a row restriction. The restriction is a stored callback that reads the
 * session when the query is made, not when the find is built.
 */
#include "sales/ui/qzVentasFind.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"

namespace sales {

namespace {

// The name appears both in the SQL text and in the parameter list, and the two must match.
const QString kAgentParam = QStringLiteral("ventasvendedor");

} // namespace

documents::TDocumentosFind VentasFind(const QString& table, const QString& customerField, const QStringList& searchFields,
                                      const QString& totalsView, const QStringList& totalsKey)
{
    documents::TDocumentosFind find;
    find.Table = table;
    find.PartyField = customerField;
    find.SearchFields = searchFields;
    find.TotalsView = totalsView;
    find.TotalsKey = totalsKey;
    // The last value tells the four money amounts (true) from the line count (false).
    find.Totals = {
        {QStringLiteral("SumaImportes"), QStringLiteral("Suma Importes"), QStringLiteral("TOTALES.Importe"), true},
        {QStringLiteral("SumaImportesConIVA"), QStringLiteral("Suma Importes con IVA"), QStringLiteral("TOTALES.ImporteConIVA"), true},
        {QStringLiteral("SumaSuplidos"), QStringLiteral("Suma Suplidos"), QStringLiteral("TOTALES.Suplidos"), true},
        {QStringLiteral("SumaCostes"), QStringLiteral("Suma Costes"), QStringLiteral("TOTALES.Coste"), true},
        {QStringLiteral("Lineas"), QString::fromUtf8("Nº de Líneas"), QStringLiteral("TOTALES.NumMovi"), false},
    };
    // A user limited to his own sales agent's customers sees their
    // documents only.
    find.RestrictRows = [table, customerField](TkxQueryMaker& q, const TkxDialect& dialect) {
        // For other users the query is left untouched.
        if (!Session().CRMOwnCustomersOnly) return;
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        // For a table T and field VenCliente the text asks for a customer with CV.Empresa =
        // T.Empresa and CV.Codigo = T.VenCliente. EXISTS filters rows without joining, so
        // documents are not repeated.
        f->Expression = QStringLiteral("EXISTS (SELECT 1 FROM Clientes CV WHERE CV.Empresa = %1.Empresa AND CV.Codigo = %1.%2 AND ")
                            .arg(table, customerField) +
                        dialect.EqualsCI(QStringLiteral("CV.Vendedor"), u':' + kAgentParam) + u')';
        q.SQLParams.append({kAgentParam, Variant(Session().UserSalesAgent)});
    };
    return find;
}

} // namespace sales
