/*
 * Searches for products that own kit lines. Two query makers share the work: the design one holds
 * the view's columns, filters and order, and BuildQuery copies them into the one that runs, adding
 * the search text, status and access conditions. SelectRecord then either returns the found code
 * to a lookup caller or opens the kit, and Abrir passes the same key to the other windows.
 */
#include "products/ui/qzPR110.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/ui/qzPR010.h"

#include <QLineEdit>
#include <QMenu>

namespace products {

namespace {
const QString kPR110Productos = QStringLiteral("Productos");
const QString kPR110Estatus = QStringLiteral("Estatus");
const QString kPR110Patron = QStringLiteral("pr110patron");
} // namespace

void TqzPR110::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Conjuntos"));
    dcProductos = CreateDataComponent<TdcProductos>(this, MainConnection());
    dcConjuntos = CreateDataComponent<TdcProductosConjuntos>(this, MainConnection());
    // Both makers get the same source, because BuildQuery repeats the design's columns and filters
    // in the running maker by table and field name.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) maker->Sources.Add(dcProductos, QStringLiteral("Conjuntos"));
    QueryMaker()->SetConnection(MainConnection());
    TkxInputField* estatus = Options().Add(kPR110Estatus, kPR110Estatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Solo Activos"), QStringLiteral("Todos")};
    estatus->SetValue(0);
    QMenu* menu = AddMenu(QStringLiteral("Conjunto"), QStringLiteral("mnuConjunto"));
    AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] { Abrir(QStringLiteral("TqzPR002"), false); });
    AddAction(QStringLiteral("Explorar"), menu, 0, QStringLiteral("actExplorar"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR011"), false); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Stocks"), menu, 0, QStringLiteral("actStocks"), QStringLiteral("Ctrl+S"),
              [this] { Abrir(QStringLiteral("TqzPR032"), true); });
    AddSelectMenu();
}

void TqzPR110::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Columns.Add(kPR110Productos, QStringLiteral("Codigo"))->DisplayLabel = QStringLiteral("Código");
    design.Columns.Add(kPR110Productos, QStringLiteral("Nombre"));
    design.Columns.Add(kPR110Productos, QStringLiteral("Categoria"));
    // Added without an expression: they are the fields offered for filtering, and BuildQuery
    // copies whatever expression they hold by then.
    for (const char* f : {"Codigo", "Nombre", "Categoria"}) design.Filters.Add(kPR110Productos, QString::fromLatin1(f));
    design.Order.Add(kPR110Productos, QStringLiteral("Codigo"));
}

// One of three searches applies, in this order: a value to locate, the text box in simple mode, or
// the design's filters. The status, access and kit conditions are added afterwards to whichever
// was used, so a located code can still be left out by them.
void TqzPR110::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    q.Company = CurrentCompany();
    q.SQLParams.clear();
    q.Joins.Clear();
    const QString text = edtTexto->text().trimmed();
    if (!LocateValue().IsEmpty()) {
        q.Filters.Add(kPR110Productos, QStringLiteral("Codigo"))->Expression = LocateValue().ToString();
    } else if (SimpleMode()) {
        if (!text.isEmpty()) {
            const TkxDialect& dialect = q.Dialect();
            QStringList parts;
            // The four comparisons share one parameter, so the typed text travels as a value and
            // stays out of the SQL.
            for (const char* f : {"Codigo", "Nombre", "Alias", "Referencia"})
                parts << dialect.LikeCI(kPR110Productos + u'.' + QString::fromLatin1(f), u':' + kPR110Patron) + QStringLiteral(" ESCAPE '\\'");
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            // The parentheses keep the OR group whole beside the other conditions.
            f->Expression = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
            q.SQLParams.append({kPR110Patron, Variant(BuscarProductosPattern(text))});
        }
    } else {
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    }
    const TkxInputField* estatus = Options().FindByName(kPR110Estatus);
    if (estatus && !estatus->GetValue().IsEmpty() && estatus->GetValue().ToInt() == 0)
        q.Filters.Add(kPR110Productos, QStringLiteral("Estatus"))->Expression = QStringLiteral("0");
    if (SinAccesoRestringido()) q.Filters.Add(kPR110Productos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    // Only products with component rows, each once.
    TkxQueryFilter* kits = q.Filters.Add(QString(), QString());
    // EXISTS is used instead of a join so that a kit with three lines gives one row, not three.
    // The text names Productos directly, so it depends on the main table being known by that name
    // in the query.
    kits->ExpressionIsSQL = true;
    kits->Expression = QStringLiteral("EXISTS (SELECT 1 FROM ProductosConjuntos PC WHERE PC.Empresa = Productos.Empresa AND "
                                      "PC.Conjunto = Productos.Codigo)");
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i) {
        const TkxQueryCol* c = design.Columns.Items(i);
        // Calculated columns have no table field to refer to, so their expression, type and format
        // are copied over.
        if (c->ColType() == TkxQueryColType::qcExpression)
            q.Columns.AddExpression(c->FieldName, c->Expression(), c->DisplayLabel, c->DataType, c->DisplayFormat);
        else
            q.Columns.Add(c->TableName, c->FieldName)->DisplayLabel = c->DisplayLabel;
    }
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.ResultFields.Clear();
    // This single key is what SelectRecord returns and Abrir passes on, both marked "PK".
    q.ResultFields.Add(kPR110Productos, QStringLiteral("Codigo"));
    q.Prepare();
    q.Open();
}

// In LOOKUP mode the key goes back through the link and the window closes with mrOk, which is how
// a modal caller learns of the choice.
void TqzPR110::SelectRecord()
{
    if (!ResultOpen()) return;
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = QueryMaker()->ResultFields.GetValues();
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    Abrir(QStringLiteral("TqzPR101"), false);
}

// A non-modal window gets no owner, so it does not depend on this finder, and it is not freed
// here. A modal one is owned by the finder, runs in LOOKUP mode and is freed on return.
void TqzPR110::Abrir(const QString& className, bool modal)
{
    if (!ResultOpen()) return;
    TkxHourglass wait;
    TkxModuleForm* w = CreateModule(className, modal ? this : nullptr);
    w->Link().InputValue = QueryMaker()->ResultFields.GetValues();
    w->Link().SetInputKind(QStringLiteral("PK"));
    if (!modal) {
        w->ShowModule();
        return;
    }
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->ShowModuleDialog();
    FreeModule(w);
}

} // namespace products
