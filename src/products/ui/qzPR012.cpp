/*
 * Searches products by one reference text that may match either the product's own reference or
 * that of one of its suppliers. BuildQuery copies the design's filters, columns and order into the
 * running maker, but pulls a filled reference row out and replaces it with a single SQL condition
 * over both fields, its pattern bound as a parameter. The left joins to the supplier tables bring
 * in the second field. OpenRecord returns the code of the current row to the caller in LOOKUP
 * mode, or else opens another window on it.
 */
#include "products/ui/qzPR012.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosTarifas.h"
#include "purchases/dmProveedores.h"

namespace products {

namespace {
const QString kPR012Productos = QStringLiteral("Productos");
const QString kPR012ProductosProveedores = QStringLiteral("ProductosProveedores");
const QString kPR012Referencia = QStringLiteral("Referencia");
// Serves both as the placeholder after ":" in the SQL and as the key in SQLParams, so the two
// cannot drift apart.
const QString kPR012Patron = QStringLiteral("pr012referencia");
} // namespace

// Nothing is added around the text, so without a "*" the whole reference has to match. "AB*1_0%"
// gives "AB%1\_0\%": the star becomes the wildcard, and the user's own "_" and "%" stay literal.
QString ReferenciaPattern(const QString& text)
{
    QString pattern;
    for (QChar c : text) {
        switch (c.unicode()) {
        // The backslash is the ESCAPE character of the condition, so one typed by the user must be
        // doubled to stand for itself.
        case u'\\': pattern += QStringLiteral("\\\\"); break;
        case u'%': pattern += QStringLiteral("\\%"); break;
        case u'_': pattern += QStringLiteral("\\_"); break;
        case u'*': pattern += u'%'; break;
        default: pattern += c;
        }
    }
    return pattern;
}

void TqzPR012::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Productos por MultiReferencia"));
    dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    dcProductosProveedores = CreateDataComponent<TdcProductosProveedores>(this, Connection());
    dcProveedores = CreateDataComponent<purchases::TdcProveedores>(this, Connection());
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Sources.Add(dcProductos);
    design.Sources.Add(dcProductosProveedores);
    design.Sources.Add(dcProveedores);
    QueryMaker()->SetConnection(Connection());
}

void TqzPR012::NoStoredView()
{
    SetActiveView(kxQueryViews::DefaultView);
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Filters.Clear();
    design.Columns.Clear();
    design.Order.Clear();
    for (const char* f : {"Codigo", "Nombre", "Referencia"}) design.Columns.Add(kPR012Productos, QString::fromLatin1(f));
    design.Columns.Add(kPR012ProductosProveedores, QStringLiteral("Proveedor"));
    design.Columns.Add(kPR012ProductosProveedores, kPR012Referencia);
    design.Filters.Add(kPR012ProductosProveedores, kPR012Referencia);
    design.Filters.Add(kPR012Productos, kPR012Referencia);
    design.Filters.Add(kPR012Productos, QStringLiteral("Nombre"));
    design.Order.Add(kPR012Productos, QStringLiteral("Codigo"));
    SaveView();
}

void TqzPR012::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    q.SetConnection(Connection());
    q.Company = CurrentCompany();
    q.SQLParams.clear();
    for (int i = 0; i < design.Sources.Count(); ++i) q.Sources.Add(design.Sources.Items(i)->DataComponent());
    // The reference of the suppliers' row, else the product's, is taken out
    // of the filters and matched against both.
    int taken = -1;
    // The suppliers' table comes first, so with "X*" there and "Y*" in the product's row the
    // search uses "X*" and drops "Y*". Blank rows are never taken; if both are blank, taken stays
    // -1 and no reference condition is added.
    for (const QString& table : {kPR012ProductosProveedores, kPR012Productos}) {
        for (int i = 0; i < design.Filters.Count() && taken < 0; ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            if (f->TableName.compare(table, Qt::CaseInsensitive) == 0 &&
                f->FieldName.compare(kPR012Referencia, Qt::CaseInsensitive) == 0 && !f->Expression.trimmed().isEmpty())
                taken = i;
        }
        if (taken >= 0) break;
    }
    for (int i = 0; i < design.Filters.Count(); ++i) {
        if (i == taken) continue;
        const TkxQueryFilter* f = design.Filters.Items(i);
        // The other reference row is matched by the taken one.
        if (taken >= 0 && f->FieldName.compare(kPR012Referencia, Qt::CaseInsensitive) == 0 &&
            (f->TableName.compare(kPR012Productos, Qt::CaseInsensitive) == 0 ||
             f->TableName.compare(kPR012ProductosProveedores, Qt::CaseInsensitive) == 0))
            continue;
        q.Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    if (taken >= 0) {
        const TkxDialect& dialect = q.Dialect();
        // No table or field is named because the condition spans two tables and is already SQL.
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        // The outer brackets keep the OR together beside the other filters. ESCAPE is appended to
        // what LikeCI returns, so that text must end with the pattern; both halves share one
        // parameter.
        f->Expression = u'(' + dialect.LikeCI(QStringLiteral("Productos.Referencia"), u':' + kPR012Patron) + QStringLiteral(" ESCAPE '\\' OR ") +
                        dialect.LikeCI(QStringLiteral("ProductosProveedores.Referencia"), u':' + kPR012Patron) +
                        QStringLiteral(" ESCAPE '\\')");
        q.SQLParams.append({kPR012Patron, Variant(ReferenciaPattern(design.Filters.Items(taken)->Expression.trimmed()))});
    }
    if (SinAccesoRestringido()) q.Filters.Add(kPR012Productos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    for (int i = 0; i < design.Columns.Count(); ++i) {
        const TkxQueryCol* c = design.Columns.Items(i);
        TkxQueryCol* copy = c->ColType() == TkxQueryColType::qcExpression ? q.Columns.AddExpression(c->FieldName, c->Expression())
                                                                          : q.Columns.Add(c->TableName, c->FieldName);
        copy->Assign(*c);
    }
    // OpenRecord reads the code from the result, even if the view does not show it.
    if (!q.Columns.Find(kPR012Productos, QStringLiteral("Codigo"))) q.Columns.Add(kPR012Productos, QStringLiteral("Codigo"));
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.ResultFields.Clear();
    q.ResultFields.Add(kPR012Productos, QStringLiteral("Codigo"));
    // A product without suppliers stays in the result and can match by its own reference; one with
    // three supplier rows can appear three times. Proveedores is joined through
    // ProductosProveedores, so that join has to come first.
    q.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN ProductosProveedores ON (Productos.Empresa = ProductosProveedores.Empresa AND "
                                        "Productos.Codigo = ProductosProveedores.Producto) "
                                        "LEFT JOIN Proveedores ON (ProductosProveedores.Empresa = Proveedores.Empresa AND "
                                        "ProductosProveedores.Proveedor = Proveedores.Codigo)"));
    q.Prepare();
    q.Open();
}

void TqzPR012::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    const Variant codigo = rows->FieldByName(QStringLiteral("Codigo"))->Value();
    // In LOOKUP mode the code is in the link before the modal result is set, and the return keeps
    // the other window from opening as well.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = codigo;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* ficha = CreateModule(QStringLiteral("TqzPR002"));
    ficha->Link().InputValue = codigo;
    ficha->Link().SetInputKind(QStringLiteral("PK"));
    ficha->ShowModule();
}

} // namespace products
