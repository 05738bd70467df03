/*
 * Searches suppliers and returns or opens the chosen one. The design query maker holds the view
 * the user can shape, and BuildQuery copies its columns and order into the running query maker,
 * adding conditions from a handed-in code, the quick text or the view's filters. CurrentCode reads
 * the selected row, and SelectRecord, Ficha and Explorar all depend on it.
 */
#include "purchases/ui/qzPV010.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmProveedores.h"

#include <QLineEdit>
#include <QMenu>

namespace purchases {

namespace {
const QString kPV010Tabla = QStringLiteral("Proveedores");
const QString kPV010Estatus = QStringLiteral("Estatus");
const QString kPV010Patron = QStringLiteral("pvpatron");
const QString kPV010Codigo = QStringLiteral("pvcodigo");
} // namespace

// For example, " 50% a*b " is trimmed, its "%" is escaped, and its blank and "*" become wildcards,
// giving "%50\%%a%b%". Empty text gives "%%", which matches any non-null value; BuildQuery skips
// the condition in that case.
QString ProveedoresSearchPattern(const QString& text)
{
    QString pattern;
    for (QChar c : text.trimmed()) {
        // The backslash must be escaped too, since it is the escape character itself and would
        // otherwise change the meaning of the character after it.
        if (c == u'\\' || c == u'%' || c == u'_') pattern += QStringLiteral("\\") + c;
        else if (c == u'*' || c.isSpace()) pattern += u'%';
        else pattern += c;
    }
    return u'%' + pattern + u'%';
}

// The length is taken after trimming: "123456" compares six columns, "1234567" compares ten.
QStringList ProveedoresSearchColumns(const QString& text)
{
    QStringList columns{QStringLiteral("Codigo"),      QStringLiteral("Nombre"),      QStringLiteral("NombreFiscal"),
                        QStringLiteral("Poblacion"),   QStringLiteral("Responsable"), QStringLiteral("Alias")};
    if (text.trimmed().size() > 6)
        columns << QStringLiteral("NIF") << QStringLiteral("Telefono1") << QStringLiteral("Telefono2") << QStringLiteral("Telefono3");
    return columns;
}

void TqzPV010::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Proveedores"));
    dcProveedores = CreateDataComponent<TdcProveedores>(this, MainConnection());
    // Both query makers need the same source, because BuildQuery copies table and field names from
    // one to the other.
    DesignQueryMaker()->Sources.Add(dcProveedores);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcProveedores);
    TkxInputField* estatus = Options().Add(kPV010Estatus, kPV010Estatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Solo Activos"), QStringLiteral("Todos")};
    // The value is the position in the list, so 0 preselects "Solo Activos"; BuildQuery tests for
    // that same 0.
    estatus->SetValue(0);
    SetBottomBarVisible(false);
    QMenu* menu = AddMenu(QStringLiteral("Proveedor"), QStringLiteral("mnuProveedor"));
    AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] { Ficha(); });
    AddAction(QStringLiteral("Explorar"), menu, 0, QStringLiteral("actExplorar"), QString(), [this] { Explorar(); });
    AddSelectMenu();
}

// These filters start without an expression and are only offered for the user to fill in. The
// table name must stay "Proveedores", as BuildQuery writes it literally into its SQL conditions.
void TqzPV010::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Nombre", "Responsable", "Poblacion", "Telefono1", "Telefono2", "NombreFiscal"})
        design.Columns.Add(kPV010Tabla, QString::fromLatin1(f));
    for (const char* f : {"Codigo", "Nombre", "NombreFiscal", "Responsable"}) design.Filters.Add(kPV010Tabla, QString::fromLatin1(f));
    design.Order.Add(kPV010Tabla, QStringLiteral("Nombre"));
}

void TqzPV010::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    const TkxDialect& dialect = design.Dialect();
    q.Company = CurrentCompany();
    q.SQLParams.clear();
    q.ResultFields.Clear();
    // Codigo is always a result field, whatever columns the view shows, because CurrentCode reads
    // it from the row.
    q.ResultFields.Add(kPV010Tabla, QStringLiteral("Codigo"));
    // Adds a condition given as ready SQL instead of a table and field. User input must not be
    // joined into the expression; it goes into SQLParams under the name used in the placeholder.
    const auto sqlFilter = [&q](const QString& expression) {
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = expression;
    };
    if (!LocateValue().IsEmpty()) {
        // The code handed in, bound; the text and "Estatus" not used.
        sqlFilter(QStringLiteral("Proveedores.Codigo = :") + kPV010Codigo);
        // Text that is not a number converts to 0, so the search then looks for code 0.
        q.SQLParams.append({kPV010Codigo, Variant(static_cast<long long>(LocateValue().ToString().trimmed().toLongLong()))});
    } else {
        if (SimpleMode()) {
            const QString text = edtTexto->text().trimmed();
            if (!text.isEmpty()) {
                QStringList parts;
                for (const QString& column : ProveedoresSearchColumns(text)) {
                    // The code compares as text, as the other columns.
                    const QString expr = column == QStringLiteral("Codigo")
                                             ? QStringLiteral("CAST(Proveedores.Codigo AS VARCHAR(12))")
                                             : kPV010Tabla + u'.' + column;
                    // The ESCAPE character has to be the backslash that ProveedoresSearchPattern
                    // puts in; changing one without the other would break searches for "%" and
                    // "_".
                    parts << dialect.LikeCI(expr, u':' + kPV010Patron) + QStringLiteral(" ESCAPE '\\'");
                }
                // The parentheses keep the OR group together when it is combined with other
                // conditions such as Estatus.
                sqlFilter(u'(' + parts.join(QStringLiteral(" OR ")) + u')');
                // One bound value serves every column, since all the comparisons name the same
                // parameter.
                q.SQLParams.append({kPV010Patron, Variant(ProveedoresSearchPattern(text))});
            }
        } else {
            for (int i = 0; i < design.Filters.Count(); ++i) {
                const TkxQueryFilter* f = design.Filters.Items(i);
                q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
            }
        }
        const TkxInputField* estatus = Options().FindByName(kPV010Estatus);
        if (estatus && !estatus->GetValue().IsEmpty() && estatus->GetValue().ToInt() == 0)
            sqlFilter(QStringLiteral("Proveedores.Estatus = 0"));
    }
    // Columns and order are rebuilt from the design on each run, so earlier ones are not repeated.
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i)
        q.Columns.Add(design.Columns.Items(i)->TableName, design.Columns.Items(i)->FieldName);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.Prepare();
    q.Open();
}

void TqzPV010::SelectRecord()
{
    if (!ResultOpen()) return;
    // In a look-up the result must be stored before the modal result is set, and a missing row
    // leaves the window open.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        const Variant code = CurrentCode();
        if (code.IsEmpty()) return;
        Link().ResultValue = code;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    Ficha();
}

// Gives a null Variant when there is no grid query, dataset or row, which callers test with
// IsEmpty().
Variant TqzPV010::CurrentCode() const
{
    TDataSet* ds = gridQuery ? gridQuery->DataSet() : nullptr;
    if (!ds || ds->IsEmpty()) return Variant();
    return Variant(static_cast<long long>(ds->FieldByName(QStringLiteral("Codigo"))->AsInteger()));
}

void TqzPV010::Ficha()
{
    const Variant code = CurrentCode();
    if (!ResultOpen() || code.IsEmpty()) return;
    TkxModuleForm* card = CreateModule(QStringLiteral("TqzPV002"));
    card->Link().InputValue = code;
    card->Link().SetInputKind(QStringLiteral("PK"));
    card->ShowModule();
}

void TqzPV010::Explorar()
{
    // Without an open result and a current row nothing opens; the code is handed over as the
    // primary key before the window is shown.
    const Variant code = CurrentCode();
    if (!ResultOpen() || code.IsEmpty()) return;
    TkxHourglass wait;
    TkxModuleForm* explorer = CreateModule(QStringLiteral("TqzPV015"));
    explorer->Link().InputValue = code;
    explorer->Link().SetInputKind(QStringLiteral("PK"));
    explorer->ShowModule();
}

} // namespace purchases
