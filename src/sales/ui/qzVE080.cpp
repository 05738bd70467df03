/*
 * Searches promotions and hands the chosen one to the record window. mfOnCreate registers the same
 * data component with both the design and the working query makers. DefineDefaultView fills the
 * design, and BuildQuery copies it and adapts the copy to the kind of search before opening it.
 */
#include "sales/ui/qzVE080.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "sales/dmPromociones.h"


namespace sales {

namespace {
const QString kVE080Table = QStringLiteral("Promociones");
const QString kVE080CodeParam = QStringLiteral("promocodigo");
} // namespace

void TqzVE080::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Promociones Ventas"));
    dcPromociones = CreateDataComponent<TdcPromociones>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcPromociones);
    QueryMaker()->Sources.Add(dcPromociones);
    AddSelectMenu();
    SearchOnShow = true;
    const QString aviso = AvisoPromocionesInactivas();
    if (!aviso.isEmpty()) ShowWarning(aviso);
}

void TqzVE080::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Descripcion", "FechaInicio", "FechaFin", "TipoPromocion", "Precio", "Dto1", "Estado"})
        design.Columns.Add(kVE080Table, QString::fromLatin1(f));
    // Kind, price and discount are shown as columns but are not among the default filters.
    for (const char* f : {"Codigo", "Descripcion", "FechaInicio", "FechaFin", "Estado"}) design.Filters.Add(kVE080Table, QString::fromLatin1(f));
    design.Order.Add(kVE080Table, QStringLiteral("Codigo"));
}

void TqzVE080::BuildQuery()
{
    // The design is copied first because the steps below change the working query; clearing
    // filters there leaves the user's design alone.
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.ResultFields.Add(kVE080Table, QStringLiteral("Codigo"));
    // A code handed in takes precedence over the quick text. Both replace the design's filters,
    // which apply only when neither case holds.
    if (!LocateValue().IsEmpty()) {
        // The code handed in, bound.
        q.Filters.Clear();
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        // The placeholder and the parameter below share one constant, since the value is bound by
        // that name.
        f->Expression = QStringLiteral("Promociones.Codigo = :") + kVE080CodeParam;
        q.SQLParams << qMakePair(kVE080CodeParam, Variant(LocateValue().ToString()));
    } else if (SimpleMode()) {
        q.Filters.Clear();
        AddSimpleSearchFilter({QStringLiteral("Promociones.Codigo"), QStringLiteral("Promociones.Descripcion")});
    }
    OpenQuery();
}

void TqzVE080::SelectRecord()
{
    OpenSelectedRecord(*this, QStringLiteral("TqzVE081"));
}

} // namespace sales
