#include "sales/ui/qzVentasFind.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersCampos.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace sales {

namespace {

const QString kPatternParam = QStringLiteral("ventaspatron");
const QString kCustomerParam = QStringLiteral("ventascliente");
const QString kAgentParam = QStringLiteral("ventasvendedor");
const QString kTotalesTable = QStringLiteral("TOTALES");

struct TTotal {
    const char* Name;
    const char* Caption;
    const char* Column; // of the view
    bool Money;
};
constexpr TTotal kTotales[] = {
    {"SumaImportes", "Suma Importes", "Importe", true},
    {"SumaImportesConIVA", "Suma Importes con IVA", "ImporteConIVA", true},
    {"SumaSuplidos", "Suma Suplidos", "Suplidos", true},
    {"SumaCostes", "Suma Costes", "Coste", true},
    {"Lineas", "Nº de Líneas", "NumMovi", false},
};

// The sum of one column of the view over the rows of the header's document:
// a lookup by the document's key, whatever the size of the company.
QString TotalExpression(const TVentasFind& find, const char* column)
{
    QStringList match;
    for (const QString& key : find.TotalsKey)
        match << QStringLiteral("TOTALES.%1 = %2.%1").arg(key, find.Table);
    return QStringLiteral("(SELECT Sum(TOTALES.%1) FROM %2 TOTALES WHERE %3)")
        .arg(QString::fromLatin1(column), find.TotalsView, match.join(QStringLiteral(" AND ")));
}

void CopyColumns(const TkxQueryMaker& design, TkxQueryMaker& q)
{
    for (int i = 0; i < design.Columns.Count(); ++i) {
        const TkxQueryCol* c = design.Columns.Items(i);
        if (c->ColType() == TkxQueryColType::qcExpression)
            q.Columns.AddExpression(c->FieldName, c->Expression(), c->DisplayLabel, c->DataType, c->DisplayFormat);
        else
            q.Columns.Add(c->TableName, c->FieldName);
    }
}

} // namespace

QString VentasSearchPattern(const QString& text)
{
    QString words = text.trimmed();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    words.replace(blanks, QStringLiteral("*"));
    return kxModulFind::LikePrefixPattern(words);
}

void AddTotalesColumns(TkxQueryMaker& maker, const TVentasFind& find)
{
    for (const TTotal& t : kTotales) {
        TkxQueryCol* c = maker.CalculatedColumns.AddExpression(
            QString::fromLatin1(t.Name), TotalExpression(find, t.Column), QString::fromUtf8(t.Caption),
            t.Money ? TFieldType::BCD : TFieldType::Integer,
            t.Money ? masters::FormatoEmpresa(QStringLiteral("FmtMoneda")) : QString());
        // Named as the columns of the totals: TOTALES.SumaImportes ...
        c->TableName = kTotalesTable;
    }
}

void BuildVentasQuery(TkxModuleFind& window, const TVentasFind& find)
{
    TkxQueryMaker& q = *window.QueryMaker();
    const TkxQueryMaker& design = *window.DesignQueryMaker();
    const TkxDialect& dialect = design.Dialect();
    // The company as it is now, not when the window was made.
    q.Company = CurrentCompany();
    q.SQLParams.clear();
    // The user's "*" is any text (VentasSearchPattern); the rest is only text.
    const QString text = window.edtTexto->text().trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression smallNumber(QStringLiteral("^[0-9]{1,9}$"));
    if (!window.LocateValue().IsEmpty()) {
        q.Filters.Add(find.Table, QStringLiteral("Numero"))->Expression = window.LocateValue().ToString();
    } else if (window.SimpleMode()) {
        if (find.DigitsSearchCustomerOnly && digits.match(text).hasMatch()) {
            q.Filters.Add(find.Table, find.CustomerField)->Expression = text;
        } else if (!text.isEmpty()) {
            // The text reaches the database only as bound values.
            QStringList parts;
            for (const QString& field : find.SearchFields)
                parts << dialect.LikeCI(find.Table + u'.' + field, u':' + kPatternParam) + QStringLiteral(" ESCAPE '\\'");
            q.SQLParams.append({kPatternParam, Variant(VentasSearchPattern(text))});
            if (!find.DigitsSearchCustomerOnly && smallNumber.match(text).hasMatch()) {
                parts << find.Table + u'.' + find.CustomerField + QStringLiteral(" = :") + kCustomerParam;
                q.SQLParams.append({kCustomerParam, Variant(static_cast<long long>(text.toLongLong()))});
            }
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = parts.join(QStringLiteral(" OR "));
        }
    } else {
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    }
    // A window never lists the other kind, whatever its filter rows say.
    if (!find.KindFilter.isEmpty()) q.Filters.Add(find.Table, QStringLiteral("TipoDoc"))->Expression = find.KindFilter;
    // A user limited to his own sales agent's customers sees their
    // documents only.
    if (Session().CRMOwnCustomersOnly) {
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = QStringLiteral("EXISTS (SELECT 1 FROM Clientes CV WHERE CV.Empresa = %1.Empresa AND CV.Codigo = %1.%2 AND ")
                            .arg(find.Table, find.CustomerField) +
                        dialect.EqualsCI(QStringLiteral("CV.Vendedor"), u':' + kAgentParam) + u')';
        q.SQLParams.append({kAgentParam, Variant(Session().UserSalesAgent)});
    }
    q.Columns.Clear();
    q.Order.Clear();
    CopyColumns(design, q);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.Prepare();
    q.Open();
}

void SelectVentasDocument(TkxModuleFind& window, const QString& documentWindow, bool numberOnly)
{
    TkxQueryMaker& q = *window.QueryMaker();
    const Variant keys = q.ResultFields.GetValues();
    if (window.Link().Mode() == QStringLiteral("LOOKUP")) {
        Variant value = keys;
        if (numberOnly && keys.IsArray()) value = keys.ToArray().last();
        window.Link().ResultValue = value;
        window.Link().SetResultKind(QStringLiteral("PK"));
        window.SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* document = CreateModule(documentWindow);
    document->Link().InputValue = keys;
    document->Link().SetInputKind(QStringLiteral("PK"));
    document->ShowModule();
}

} // namespace sales
