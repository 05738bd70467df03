/*
 * Finds cash movements and hands on the chosen one. The design query maker holds the default view;
 * BuildQuery copies the design into the working query maker, adds the columns that choosing a row
 * depends on, applies the caller's kind and opens the query. SelectRecord then either returns the
 * number to a lookup or opens the movement through AbrirMovimientoCaja, which the list report also
 * uses. Tipo has to be set before the search, because it is read while the query is built.
 */
#include "treasury/ui/qzCX015.h"

#include "framework/data/kxDataSource.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmCajas.h"

namespace treasury {

namespace {
const QString kTablaMovimientos = QStringLiteral("CajasMovimientos");
} // namespace

void TqzCX015::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Movimientos"));
    dcMovimientos = CreateDataComponent<portfolio::TdcCajasMovimientos>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcMovimientos);
    QueryMaker()->Sources.Add(dcMovimientos);
    AddSelectMenu();
    SearchOnShow = true;
}

void TqzCX015::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Numero", "TipoMovimiento", "Estado", "Fecha", "Caja", "Documento", "DescripcionOperacion"})
        design.Columns.Add(kTablaMovimientos, QString::fromLatin1(f));
    for (const char* f : {"Numero", "Caja", "Documento", "Fecha"}) design.Filters.Add(kTablaMovimientos, QString::fromLatin1(f));
    design.Order.Add(kTablaMovimientos, QStringLiteral("Numero"));
}

void TqzCX015::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // SelectRecord reads these fields by name, so they are put back when the view lacks them; Find
    // keeps a column from being added twice.
    for (const char* f : {"Numero", "TipoMovimiento", "NumeroCierre"})
        if (!q.Columns.Find(kTablaMovimientos, QString::fromLatin1(f))) q.Columns.Add(kTablaMovimientos, QString::fromLatin1(f));
    q.ResultFields.Add(kTablaMovimientos, QStringLiteral("Numero"));
    // A Tipo of 0 is a real kind and filters by "0"; a negative one adds no filter.
    if (Tipo >= 0) q.Filters.Add(kTablaMovimientos, QStringLiteral("TipoMovimiento"))->Expression = QString::number(Tipo);
    OpenQuery();
}

void TqzCX015::SelectRecord()
{
    if (!ResultOpen()) return;
    TDataSet* ds = ResultSource()->DataSet();
    if (ds->IsEmpty()) return;
    const Variant numero = ds->FieldByName(QStringLiteral("Numero"))->Value();
    // A lookup wants the key only, so the return below keeps the movement from opening too.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = numero;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    AbrirMovimientoCaja(ds->FieldByName(QStringLiteral("TipoMovimiento"))->AsInteger(), numero,
                        ds->FieldByName(QStringLiteral("NumeroCierre"))->Value());
}

void AbrirMovimientoCaja(int tipo, const Variant& numero, const Variant& cierre)
{
    const char* clase = tipo == 0 ? "TqzCX011" : tipo == 1 ? "TqzCX012" : tipo == 2 ? "TqzCX013" : "TqzCX030";
    TkxModuleForm* w = CreateModule(QString::fromLatin1(clase));
    if (!w) return;
    // The key must suit the window: movement 120 of kind 4 with count 7 opens TqzCX030 on 7, while
    // kind 1 opens TqzCX012 on 120.
    w->Link().InputValue = tipo <= 2 ? numero : cierre;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

} // namespace treasury
