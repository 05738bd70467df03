/*
 * Finds variant templates by building a query over the ProductosVariantesPlantillas table.
 * DefineDefaultView fills the design, BuildQuery copies it and may replace its filters, and
 * SelectRecord passes on the chosen row. The design's own filters apply only when there is neither
 * a value to locate nor, in simple mode, a typed text.
 */
#include "products/ui/qzPR035B.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxRecordNavigation.h"
#include "products/dmProductosVariantes.h"

#include <QLineEdit>

namespace products {

namespace {
const QString kTablaPlantillas = QStringLiteral("ProductosVariantesPlantillas");
const QString kParamPatron = QStringLiteral("plantillapatron");
const QString kParamCodigo = QStringLiteral("plantillacodigo");
} // namespace

// Maps each character on its own, so two blanks in a row give two percent signs, which match the
// same as one. For example, "caja a_1" becomes "%caja%a\_1%", and an empty text becomes "%%". The
// added backslashes work as escapes only with the ESCAPE clause that BuildQuery writes.
QString PatronPlantillas(const QString& text)
{
    QString pattern;
    for (QChar c : text.trimmed()) {
        switch (c.unicode()) {
        case u'\\': pattern += QStringLiteral("\\\\"); break;
        case u'_': pattern += QStringLiteral("\\_"); break;
        case u'*': pattern += u'%'; break;
        default: pattern += c.isSpace() ? QChar(u'%') : c;
        }
    }
    return u'%' + pattern + u'%';
}

void TqzPR035B::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Plantillas Variantes"));
    dcPlantillas = CreateDataComponent<TdcProductosVariantesPlantillas>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcPlantillas);
    QueryMaker()->Sources.Add(dcPlantillas);
    AddSelectMenu();
}

void TqzPR035B::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Descripcion"}) {
        design.Columns.Add(kTablaPlantillas, QString::fromLatin1(f));
        design.Filters.Add(kTablaPlantillas, QString::fromLatin1(f));
    }
    design.Order.Add(kTablaPlantillas, QStringLiteral("Descripcion"));
}

void TqzPR035B::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.ResultFields.Add(kTablaPlantillas, QStringLiteral("Codigo"));
    // A value to locate goes before any typed text and is compared for equality; the copied
    // filters are cleared so that they cannot hide that record.
    if (!LocateValue().IsEmpty() && !LocateValue().ToString().isEmpty()) {
        q.Filters.Clear();
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = kTablaPlantillas + QStringLiteral(".Codigo = :") + kParamCodigo;
        q.SQLParams << qMakePair(kParamCodigo, Variant(LocateValue().ToString()));
    } else if (SimpleMode() && !edtTexto->text().trimmed().isEmpty()) {
        q.Filters.Clear();
        const TkxDialect& dialect = DesignQueryMaker()->Dialect();
        QStringList parts;
        // Both conditions name the same parameter, so the pattern is added to SQLParams once.
        for (const char* field : {"Codigo", "Descripcion"})
            parts << dialect.LikeCI(kTablaPlantillas + u'.' + QString::fromLatin1(field), u':' + kParamPatron) +
                         QStringLiteral(" ESCAPE '\\'");
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = parts.join(QStringLiteral(" OR "));
        q.SQLParams << qMakePair(kParamPatron, Variant(PatronPlantillas(edtTexto->text())));
    }
    OpenQuery();
}

void TqzPR035B::SelectRecord() { OpenSelectedRecord(*this, QStringLiteral("TqzPR035")); }

} // namespace products
