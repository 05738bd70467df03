/*
 * Builds and runs the warehouse search from two query makers: the design, which DefineDefaultView
 * fills, and the running one, which BuildQuery assembles for each search. BuildQuery takes its
 * conditions from one of three sources (the key handed in, the simple text, or the design's
 * filters), adds the status filter, copies columns and order, and then prepares, binds and opens.
 * SelectRecord passes the chosen row on to TqzGN014.
 */
#include "masters/ui/qzGN014B.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "products/dmAlmacenes.h"

#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

namespace masters {

namespace {
const QString kTable = QStringLiteral("Almacenes");
const QString kPatternParam = QStringLiteral("almpatron");
const QString kEstatus = QStringLiteral("Estatus");
} // namespace

// Turns "  san juan " into "%san%juan%", which finds the words in that order with anything between
// them. Empty text would give "%%", which matches any non-null value, so BuildQuery tests for it
// first.
QString AlmacenesSearchPattern(const QString& text)
{
    QString words = text.trimmed();
    words.replace(u' ', u'%');
    return u'%' + words + u'%';
}

void TqzGN014B::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Almacenes"));
    dcAlmacenes = CreateDataComponent<products::TdcAlmacenes>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcAlmacenes);
    QueryMaker()->Sources.Add(dcAlmacenes);
    TkxInputField* estatus = Options().Add(kEstatus, kEstatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Solo Activos"), QStringLiteral("Todos")};
    estatus->SetValue(0);
    QMenu* menu = AddMenu(QStringLiteral("Almacén"), QStringLiteral("mnuAlmacen"));
    // The action can be triggered before there is a result, and then does nothing.
    actFicha = AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] {
        if (ResultOpen()) SelectRecord();
    });
    AddSelectMenu();
    SearchOnShow = true;
}

void TqzGN014B::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Descripcion", "Responsable", "Poblacion", "Telefono1", "Telefono2", "Grupo", "Comentario"})
        design.Columns.Add(kTable, QString::fromLatin1(f));
    for (const char* f : {"Codigo", "Descripcion", "Poblacion"}) design.Filters.Add(kTable, QString::fromLatin1(f));
    design.Order.Add(kTable, QStringLiteral("Codigo"));
}

void TqzGN014B::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    q.ResultFields.Clear();
    // The key goes into the result whatever columns the design shows, so a chosen row can be
    // identified.
    for (const QString& key : dcAlmacenes->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts))
        q.ResultFields.Add(kTable, key);
    // Stays empty unless the text branch below fills it, and so also tells whether there is a
    // parameter to bind.
    QString pattern;
    const QString text = edtTexto->text().trimmed();
    // A key handed in wins over both the typed text and the design's filters.
    if (!LocateValue().IsEmpty()) {
        // The key handed in: the code as it is, in the filter syntax.
        q.Filters.Add(kTable, QStringLiteral("Codigo"))->Expression = LocateValue().ToString();
    } else if (SimpleMode()) {
        // "12" is taken as a code, while "12a" or "12 3" goes to the text search because the whole
        // input has to be digits.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (digits.match(text).hasMatch()) {
            q.Filters.Add(kTable, QStringLiteral("Codigo"))->Expression = text;
        } else if (!text.isEmpty()) {
            // The pattern is bound, never written into the statement.
            pattern = AlmacenesSearchPattern(text);
            const QString param = u':' + kPatternParam;
            // Table and field stay empty because the expression is a complete SQL condition over
            // two columns, Descripcion and Grupo.
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            // Letter case does not count, on either backend.
            const TkxDialect& dialect = q.Dialect();
            f->Expression = dialect.LikeCI(kTable + QStringLiteral(".Descripcion"), param) + QStringLiteral(" OR ") +
                            dialect.LikeCI(kTable + QStringLiteral(".Grupo"), param);
        }
    } else {
        // Copies table, field and expression of each design filter; the simple text plays no part
        // here.
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    }
    const TkxInputField* estatus = Options().FindByName(kEstatus);
    if (estatus && !estatus->GetValue().IsEmpty() && estatus->GetValue().ToInt() == 0)
        q.Filters.Add(kTable, QStringLiteral("Activo"))->Expression = QStringLiteral("1");
    // Emptied first, so that a repeated search doesn't pile up the same columns and order fields.
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i) q.Columns.Add(design.Columns.Items(i)->TableName, design.Columns.Items(i)->FieldName);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.Prepare();
    // Bound between Prepare and Open, and only for a text search: the other branches write no such
    // parameter into the statement.
    if (!pattern.isEmpty()) q.ParamByName(kPatternParam).SetValue(pattern);
    q.Open();
}

void TqzGN014B::SelectRecord()
{
    OpenSelectedRecord(*this, QStringLiteral("TqzGN014"));
}

} // namespace masters
