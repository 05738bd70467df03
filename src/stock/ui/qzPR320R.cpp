/*
 * Lets the user tick products to regularise, each with its stock in one warehouse at a given date.
 * BuildQuery joins the user's query over Productos to a subquery that totals the movements per
 * product, and the chosen selection decides the kind of join and whether a HAVING is added. The
 * caller sets the date after creation, shows the window modally and then reads the ticked codes,
 * the warehouse and the selection while the window still exists.
 */
#include "stock/ui/qzPR320R.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"

namespace stock {

namespace {
const QString kProductosPR320R = QStringLiteral("Productos");
const QString kAlmacenPR320R = QStringLiteral("Almacen");
const QString kSeleccionarPR320R = QStringLiteral("Seleccionar");
} // namespace

void TqzPR320R::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Productos a Regularizar"));
    m_conexion = CreateFormsConnection(this).release();
    dcProductos = CreateDataComponent<products::TdcProductos>(this, m_conexion);
    DesignQueryMaker()->Sources.Add(dcProductos);
    QueryMaker()->SetConnection(m_conexion);
    QueryMaker()->Sources.Add(dcProductos);
    // The starting design is laid down only when there is none, so columns already in the design
    // are kept.
    if (DesignQueryMaker()->Columns.Count() == 0) {
        for (const char* f : {"Codigo", "Nombre"}) DesignQueryMaker()->Columns.Add(kProductosPR320R, QString::fromLatin1(f));
        for (const char* f : {"Codigo", "Nombre"}) DesignQueryMaker()->Filters.Add(kProductosPR320R, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kProductosPR320R, QStringLiteral("Codigo"));
    }
    TkxInputField* almacen = Options().Add(kAlmacenPR320R, kAlmacenPR320R, ifText);
    almacen->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new products::TluAlmacenes(owner); };
    TkxInputField* seleccion = Options().Add(kSeleccionarPR320R, kSeleccionarPR320R, ifList);
    // The positions must match the values of TSeleccionRegularizar, because Seleccion() casts the
    // chosen index straight to it.
    seleccion->GetItems() = QStringList{QStringLiteral("Solo Con Movimiento"), QStringLiteral("Solo con Stock Negativo"), QStringLiteral("Todos")};
    seleccion->SetValue(0);
    // Today unless SetFecha is called; mfOnCreate would overwrite a date set before it.
    m_fecha = QDateTime(QDate::currentDate(), QTime());
}

QString TqzPR320R::Almacen() const { return Options().FindByName(kAlmacenPR320R)->GetAsString().trimmed(); }

TSeleccionRegularizar TqzPR320R::Seleccion() const
{
    const Variant v = Options().FindByName(kSeleccionarPR320R)->GetValue();
    return static_cast<TSeleccionRegularizar>(v.IsEmpty() ? 0 : v.ToInt());
}

void TqzPR320R::BuildQuery()
{
    const QString almacen = Almacen();
    // Without a warehouse the stock subquery has nothing to total by, so the query stops before
    // anything is built.
    if (almacen.isEmpty()) RaiseStop(QStringLiteral("Debe seleccionar un almacen"));
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    const TkxDialect& d = q.Dialect();
    const TSeleccionRegularizar seleccion = Seleccion();
    q.ResultFields.Clear();
    q.ResultFields.Add(kProductosPR320R, QStringLiteral("Codigo"));
    // Productos() and OpenRecord read Codigo from the result, so it is added even when the user's
    // design leaves it out.
    if (!q.Columns.Find(kProductosPR320R, QStringLiteral("Codigo"))) q.Columns.Add(kProductosPR320R, QStringLiteral("Codigo"));
    q.Columns.AddExpression(QStringLiteral("Stock"), d.SumMoney(QStringLiteral("STOCKS.Stock")), QStringLiteral("Stock"), TFieldType::BCD)
        ->Aggregate = true;
    // Units are split by Tipo, 0 for entries and 1 for exits, and the stock is the first sum less
    // the second.
    const QString entradas = d.SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE 0 END"));
    const QString salidas = d.SumMoney(QStringLiteral("CASE Tipo WHEN 1 THEN Unidades ELSE 0 END"));
    // Entries of 5 and exits of 8 give -3 and the product stays; 8 and 8 give 0 and it is dropped.
    const QString having = seleccion == TSeleccionRegularizar::SoloStockNegativo
                               ? QStringLiteral(" HAVING %1 - %2 < 0").arg(entradas, salidas)
                               : QString();
    // Every product with "Todos"; otherwise those with movements there.
    const QString union_ = seleccion == TSeleccionRegularizar::Todos ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN");
    // The subquery gives one row per product, so the join does not repeat products. With LEFT JOIN
    // a product without movements stays in the list with a null Stock.
    q.Joins.AddSQLDirect(QStringLiteral("%1 (SELECT Movimientos.Producto, %2 - %3 AS Stock FROM Movimientos "
                                        "WHERE Movimientos.Empresa = :regempresa AND Movimientos.Fecha < :reghasta "
                                        "AND Movimientos.Almacen = :regalmacen GROUP BY Movimientos.Producto%4) STOCKS "
                                        "ON (Productos.Codigo = STOCKS.Producto)")
                             .arg(union_, entradas, salidas, having));
    // Cleared so that running the query again does not pile up a second set of parameters.
    q.SQLParams.clear();
    // The limit is the start of the next day, compared with "<": for 10 May at any hour it is 11
    // May 00:00, so all of 10 May counts.
    q.SQLParams << qMakePair(QStringLiteral("regempresa"), Variant(CurrentCompany()))
                << qMakePair(QStringLiteral("reghasta"), Variant(QDateTime(m_fecha.date().addDays(1), QTime())))
                << qMakePair(QStringLiteral("regalmacen"), Variant(almacen));
    q.PrepareQuery(true);
    q.Open();
}

QStringList TqzPR320R::Productos()
{
    QStringList codigos;
    TDataSet* ds = ResultDataSet();
    if (!ds) return codigos;
    // GotoBookmark moves the result to each ticked row before its code is read; a row it cannot
    // reach is left out.
    for (int i = 0; i < Selection().GetCount(); ++i)
        if (Selection().GotoBookmark(Selection().GetItem(i))) codigos << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    return codigos;
}

void TqzPR320R::ExecuteSelection()
{
    // With nothing ticked the window stays open.
    if (Selection().GetCount() > 0) SetModalResult(mrOk);
}

void TqzPR320R::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    TkxModuleForm* ficha = CreateModule(QStringLiteral("TqzPR002"));
    ficha->Link().InputValue = Variant(ds->FieldByName(QStringLiteral("Codigo"))->AsString());
    ficha->Link().SetInputKind(QStringLiteral("PK"));
    ficha->ShowModule();
}

} // namespace stock
