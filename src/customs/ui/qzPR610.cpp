/*
 * Searches the deposit headers through two query makers: the design one holds the columns, filters
 * and order offered to the user, and BuildQuery copies it into the working one before each search.
 * mfOnCreate gives both makers the same header source, which the columns and filters then name by
 * table. In simple mode the typed text takes the place of the filters; otherwise the design's own
 * filters stay.
 */
#include "customs/ui/qzPR610.h"

#include "customs/dmDepositoAlmacen.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxRecordNavigation.h"
#include "stock/stockLectores.h"

#include <QLineEdit>

namespace customs {

namespace {
const QString kCabecera = QStringLiteral("DepositoAlmacenCab");
} // namespace

void TqzPR610::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Depositos Aduana"));
    dcCabecera = CreateDataComponent<TdcDepositoAlmacenCab>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcCabecera);
    QueryMaker()->Sources.Add(dcCabecera);
    AddSelectMenu();
}

void TqzPR610::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Numero", "Fecha", "VenCliente", "VenNombre", "Almacen", "Estado", "SuReferencia", "Comentario"})
        design.Columns.Add(kCabecera, QString::fromLatin1(f));
    for (const char* f : {"Numero", "Fecha", "VenCliente", "Almacen", "Estado"}) design.Filters.Add(kCabecera, QString::fromLatin1(f));
    design.Order.Add(kCabecera, QStringLiteral("Fecha"), true);
}

void TqzPR610::BuildQuery()
{
    // The copy comes first: the clearing and the filters below then touch only this search, and
    // the design keeps the user's choices.
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.ResultFields.Clear();
    q.ResultFields.Add(kCabecera, QStringLiteral("Numero"));
    if (SimpleMode()) {
        q.Filters.Clear();
        const QString patron = stock::PatronBuscarTexto(edtTexto->text());
        if (!patron.isEmpty()) {
            const TkxDialect& dialect = Connection()->Dialect();
            QStringList partes;
            int n = 0;
            // The same pattern is bound three times, as depbuscar1 to depbuscar3, one for each
            // field, and the parentheses below keep the ORs together beside other conditions. An
            // empty pattern adds no filter.
            for (const char* campo : {"Numero", "VenNombre", "Comentario"}) {
                const QString parametro = QStringLiteral("depbuscar%1").arg(++n);
                partes << dialect.LikeCI(kCabecera + u'.' + QString::fromLatin1(campo), u':' + parametro) +
                              QStringLiteral(" ESCAPE '\\'");
                q.SQLParams << qMakePair(parametro, Variant(patron));
            }
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = u'(' + partes.join(QStringLiteral(" OR ")) + u')';
        }
    }
    OpenQuery();
    // Widths can only be set once the query is open, and a column the user left out has no field.
    for (const auto& [campo, ancho] : {std::pair{"Numero", 10}, std::pair{"VenNombre", 30}, std::pair{"Comentario", 30}})
        if (TField* f = q.GetQuery()->FindField(QString::fromLatin1(campo))) f->SetDisplayWidth(ancho);
}

void TqzPR610::SelectRecord() { OpenSelectedRecord(*this, QStringLiteral("TqzPR601")); }

} // namespace customs
