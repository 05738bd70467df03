/*
 * Turns the search typed or designed in a find window into its run query, and passes the chosen
 * row on. PrepareDocumentosFind registers the header, its key fields and the totals columns once;
 * BuildDocumentosQuery then refills the run query from the design at each search, and
 * SelectDocumento reads the key of the current row through the ResultFields set at the start.
 * TDocumentosFind carries all that differs between windows, and TqzDocumentosFind ties these
 * functions to the window's virtual methods.
 */
#include "documents/ui/documentsFind.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersCampos.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace documents {

namespace {

// Each name appears both in the SQL text after a colon and in SQLParams; the two must agree for
// the value to be bound.
const QString kPatternParam = QStringLiteral("docpatron");
const QString kPartyParam = QStringLiteral("doctercero");
const QString kTotalesTable = QStringLiteral("TOTALES");

// The sum of one total over the rows of the header's document: a lookup by
// the document's key, whatever the size of the company.
QString TotalExpression(const TkxDialect& dialect, const TDocumentosFind& find, const TDocumentosTotal& total)
{
    // With the key column Numero and a table PEDIDOS this gives "TOTALES.Numero = PEDIDOS.Numero";
    // more key columns are joined with AND. TotalsKey needs at least one column, or the WHERE has
    // no condition.
    QStringList match;
    for (const QString& key : find.TotalsKey)
        match << QStringLiteral("TOTALES.%1 = %2.%1").arg(key, find.Table);
    const QString sum = total.Money ? dialect.SumMoney(total.Column) : QStringLiteral("Sum(%1)").arg(total.Column);
    return QStringLiteral("(SELECT %1 FROM %2 TOTALES WHERE %3)").arg(sum, find.TotalsView, match.join(QStringLiteral(" AND ")));
}

void CopyColumns(const TkxQueryMaker& design, TkxQueryMaker& q)
{
    // A computed column has to carry its expression, label, type and format along; a stored one is
    // named by table and field alone.
    for (int i = 0; i < design.Columns.Count(); ++i) {
        const TkxQueryCol* c = design.Columns.Items(i);
        if (c->ColType() == TkxQueryColType::qcExpression)
            q.Columns.AddExpression(c->FieldName, c->Expression(), c->DisplayLabel, c->DataType, c->DisplayFormat);
        else
            q.Columns.Add(c->TableName, c->FieldName);
    }
}

} // namespace

QString DocumentosSearchPattern(const QString& text)
{
    QString words = text.trimmed();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A run of blanks becomes a single "*": "  ab   cd " is trimmed, turns into "ab*cd" and ends
    // as "ab%cd%".
    words.replace(blanks, QStringLiteral("*"));
    return kxModulFind::LikePrefixPattern(words);
}

void AddTotalesColumns(TkxQueryMaker& maker, const TDocumentosFind& find)
{
    if (find.TotalsView.isEmpty()) return;
    for (const TDocumentosTotal& t : find.Totals) {
        TkxQueryCol* c = maker.CalculatedColumns.AddExpression(
            t.Name, TotalExpression(maker.Dialect(), find, t), t.Caption, t.Money ? TFieldType::BCD : TFieldType::Integer,
            t.Money ? masters::FormatoEmpresa(QStringLiteral("FmtMoneda")) : QString());
        // Named as the columns of the totals: TOTALES.SumaImportes ...
        c->TableName = kTotalesTable;
    }
}

void PrepareDocumentosFind(TkxModuleFind& window, TkxDataComponent* header, const TDocumentosFind& find)
{
    window.DesignQueryMaker()->Sources.Add(header);
    window.QueryMaker()->SetConnection(MainConnection());
    window.QueryMaker()->Sources.Add(header);
    // These key fields are what SelectDocumento later reads as the value of the chosen row.
    window.QueryMaker()->ResultFields.AddFromDataComponent(header);
    AddTotalesColumns(*window.DesignQueryMaker(), find);
    AddTotalesColumns(*window.QueryMaker(), find);
    window.AddSelectMenu();
}

void BuildDocumentosQuery(TkxModuleFind& window, const TDocumentosFind& find)
{
    TkxQueryMaker& q = *window.QueryMaker();
    const TkxQueryMaker& design = *window.DesignQueryMaker();
    const TkxDialect& dialect = design.Dialect();
    // The company as it is now, not when the window was made.
    q.Company = CurrentCompany();
    // The same maker serves each search, so the parameters of the last one must go first.
    q.SQLParams.clear();
    // The user's "*" is any text (DocumentosSearchPattern); the rest is only text.
    const QString text = window.edtTexto->text().trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Nine digits at most, so the number fits a 32-bit integer: 999999999 is below 2147483647,
    // while ten digits could exceed it. A longer text is still searched as a pattern.
    static const QRegularExpression smallNumber(QStringLiteral("^[0-9]{1,9}$"));
    // A key handed in wins over both the typed text and the design's filters.
    if (!window.LocateValue().IsEmpty()) {
        q.Filters.Add(find.Table, QStringLiteral("Numero"))->Expression = window.LocateValue().ToString();
    } else if (window.SimpleMode()) {
        // With DigitsSearchPartyOnly "123" filters the party field alone; without it "123" looks
        // for "123%" in the search fields or for party 123. "ab 12" is only a pattern either way,
        // and an empty text adds no condition.
        if (find.DigitsSearchPartyOnly && digits.match(text).hasMatch()) {
            q.Filters.Add(find.Table, find.PartyField)->Expression = text;
        } else if (!text.isEmpty()) {
            // The text reaches the database only as bound values.
            QStringList parts;
            // All the fields share one pattern parameter, so it is bound once however many there
            // are.
            for (const QString& field : find.SearchFields)
                parts << dialect.LikeCI(find.Table + u'.' + field, u':' + kPatternParam) + QStringLiteral(" ESCAPE '\\'");
            q.SQLParams.append({kPatternParam, Variant(DocumentosSearchPattern(text))});
            if (!find.DigitsSearchPartyOnly && smallNumber.match(text).hasMatch()) {
                parts << find.Table + u'.' + find.PartyField + QStringLiteral(" = :") + kPartyParam;
                q.SQLParams.append({kPartyParam, Variant(static_cast<long long>(text.toLongLong()))});
            }
            // The alternatives form one filter that belongs to no single table or field;
            // ExpressionIsSQL marks its text as finished SQL instead of a value to compare.
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = parts.join(QStringLiteral(" OR "));
        }
    } else {
        // The rows are copied, not shared, so the kind and the side's restriction added below stay
        // out of the user's design.
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    }
    // A window never lists the other kind, whatever its filter rows say.
    if (!find.KindFilter.isEmpty()) q.Filters.Add(find.Table, QStringLiteral("TipoDoc"))->Expression = find.KindFilter;
    // The function is optional, and calling an empty std::function would throw.
    if (find.RestrictRows) find.RestrictRows(q, dialect);
    // Without clearing, a second search would list each column and order term twice.
    q.Columns.Clear();
    q.Order.Clear();
    CopyColumns(design, q);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.Prepare();
    q.Open();
}

void SelectDocumento(TkxModuleFind& window, const QString& documentWindow, bool numberOnly)
{
    TkxQueryMaker& q = *window.QueryMaker();
    const Variant keys = q.ResultFields.GetValues();
    if (window.Link().Mode() == QStringLiteral("LOOKUP")) {
        Variant value = keys;
        // Takes the number to be the last part of the key: a key [2, "A100"] returns "A100". A key
        // that is not an array goes back whole.
        if (numberOnly && keys.IsArray()) value = keys.ToArray().last();
        window.Link().ResultValue = value;
        window.Link().SetResultKind(QStringLiteral("PK"));
        window.SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* document = CreateModule(documentWindow);
    // The link is filled before ShowModule, so the document window finds its key when it opens.
    document->Link().InputValue = keys;
    document->Link().SetInputKind(QStringLiteral("PK"));
    document->ShowModule();
}

void TqzDocumentosFind::BuildQuery()
{
    // Busqueda is asked at each search, so a kind or restriction changed since the last one takes
    // effect.
    BuildDocumentosQuery(*this, Busqueda());
}

void TqzDocumentosFind::SelectRecord()
{
    SelectDocumento(*this, ModuloDocumento, NumeroSolo);
}

} // namespace documents
