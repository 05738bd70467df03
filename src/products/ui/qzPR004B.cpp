/*
 * Turns the quick text or the filters of the design view into one query on ProductosCategorias and
 * opens it. The design query maker holds the layout, and each search copies its columns, its order
 * and, in advanced mode, its filters to the running query maker, so the layout itself is left as
 * it was. The steps have a fixed order: conditions and columns, Prepare, the value of the
 * parameter, Open. After that the cursor is placed on the key handed in, and in LOOKUP mode the
 * chosen row leaves through OpenSelectedRecord.
 */
#include "products/ui/qzPR004B.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxRecordNavigation.h"
#include "products/dmProductosClasificacion.h"

#include <QLineEdit>

namespace products {

namespace {
const QString kTable = QStringLiteral("ProductosCategorias");
const QString kPatternParam = QStringLiteral("catpatron");
} // namespace

QString CategoriasSearchPattern(const QString& text)
{
    // The text is trimmed first, so blanks at its ends add nothing, and two blanks in a row give
    // "%%", which matches the same as one "%". "a_b 5" becomes "%a\_b%5%". Text with nothing in it
    // would give "%%", which is why BuildQuery tests for it before calling.
    QString pattern = QStringLiteral("%");
    for (QChar c : text.trimmed()) {
        switch (c.unicode()) {
        case u'\\': pattern += QStringLiteral("\\\\"); break;
        case u'%': pattern += QStringLiteral("\\%"); break;
        case u'_': pattern += QStringLiteral("\\_"); break;
        case u' ': pattern += u'%'; break;
        default: pattern += c;
        }
    }
    return pattern + u'%';
}

void TqzPR004B::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Categorias"));
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcCategorias);
    QueryMaker()->Sources.Add(dcCategorias);
    AddSelectMenu();
    SearchOnShow = true;
}

void TqzPR004B::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Columns.Add(kTable, QStringLiteral("Codigo"));
    design.Columns.Add(kTable, QStringLiteral("Descripcion"));
    for (const char* f : {"Codigo", "Descripcion"}) design.Filters.Add(kTable, QString::fromLatin1(f));
    // The third argument is the descending flag that BuildQuery passes on, so the list runs from
    // the highest code to the lowest.
    design.Order.Add(kTable, QStringLiteral("Codigo"), true);
}

void TqzPR004B::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    q.ResultFields.Clear();
    q.ResultFields.Add(kTable, QStringLiteral("Codigo"));
    QString pattern;
    const QString text = edtTexto->text().trimmed();
    if (SimpleMode()) {
        if (!text.isEmpty()) {
            pattern = CategoriasSearchPattern(text);
            const QString param = u':' + kPatternParam;
            // A filter with no table and no field carries a whole SQL condition. Both halves name
            // the same parameter, so one bound value serves the code and the description. The
            // ESCAPE clause has to name the backslash, because that is the character
            // CategoriasSearchPattern puts before a typed "%" or "_".
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            const TkxDialect& dialect = q.Dialect();
            f->Expression = dialect.LikeCI(kTable + QStringLiteral(".Codigo"), param) + QStringLiteral(" ESCAPE '\\' OR ") +
                            dialect.LikeCI(kTable + QStringLiteral(".Descripcion"), param) + QStringLiteral(" ESCAPE '\\'");
        }
    } else {
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    }
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i) q.Columns.Add(design.Columns.Items(i)->TableName, design.Columns.Items(i)->FieldName);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.Prepare();
    // The parameter is in the statement only when the quick-text filter was added, and a pattern
    // that is not empty says just that. An empty quick text and the advanced mode leave the
    // pattern empty and bind nothing.
    if (!pattern.isEmpty()) q.ParamByName(kPatternParam).SetValue(pattern);
    q.Open();
    // The category handed in, when there is one.
    const QString key = Link().InputValue.IsEmpty() ? QString() : Link().InputValue.ToString().trimmed();
    TkxQuery* result = q.GetQuery();
    if (!key.isEmpty() && result && result->Active()) {
        // The rows are walked one by one, ignoring letter case, and the cursor stays where the
        // loop breaks. When no row matches, the walk ends past the last one, so the cursor is
        // taken back to the first.
        for (result->First(); !result->Eof(); result->Next())
            if (result->FieldByName(QStringLiteral("Codigo"))->AsString().compare(key, Qt::CaseInsensitive) == 0) break;
        if (result->Eof()) result->First();
    }
}

void TqzPR004B::SelectRecord()
{
    if (Link().Mode() != QStringLiteral("LOOKUP")) return;
    OpenSelectedRecord(*this, QString());
}

} // namespace products
