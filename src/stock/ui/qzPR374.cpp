/*
 * Reports, for each product and chosen warehouse, the stock, what is pending to serve and receive,
 * and the shortage against the minimum. The constructor declares columns whose SQL names two
 * derived tables, STOCKS and PDTE, and DefinirConsulta joins those tables under these names on
 * each run. When a line is activated, DrillDown only stores its product and warehouse. The
 * actions, reached from the line menu or from the clicked column, work on that stored pair, so it
 * has to be set before they run.
 */
#include "stock/ui/qzPR374.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "stock/dmMovimientos.h"

namespace stock {

namespace {
const QString kFecha374 = QStringLiteral("PeriodoActual");
const QString kSinAlmacen374 = QStringLiteral("Debe Indicar un Almacén");
} // namespace

TqrInventarioProductosBase::TqrInventarioProductosBase(QObject* owner) : TqrInformeStock(owner)
{
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<TdcProductosStocks>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcAlmacenes>(this, Conexion()));
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetResultFields().Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"));
    // The order here fixes the key: DrillDown takes the product from part 0 and the warehouse from
    // part 1.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"));
    AddOpcionAlmacen();
    Options.Add(QStringLiteral("Fecha Cálculo Stock"), kFecha374, ifDate);

    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 150;
    TkxQueryReportCol* almacen = DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Almacenes"));
    almacen->Width = 60;
    almacen->Title().SetCaption(QStringLiteral("Almacén"));
    DesignColumns.Add(QStringLiteral("StockMinimo"), QStringLiteral("ProductosStocks"))->Width = 70;
    // The derived tables come in by LEFT JOIN, so a product without movements or pending units in
    // a warehouse has NULL there. COALESCE turns it into 0; otherwise the shortage would be NULL
    // as well.
    const QString stock = QStringLiteral("COALESCE(STOCKS.StockCalculado, 0)");
    const QString servir = QStringLiteral("COALESCE(PDTE.Servir, 0)");
    const QString recibir = QStringLiteral("COALESCE(PDTE.Recibir, 0)");
    // Faltas_Stock is the minimum less the stock to be expected. With a minimum of 10, stock 4, 3
    // to receive and 5 to serve, it is 10 - (4 + 3 - 5) = 8; with stock 20 it is -8, a surplus.
    // BeforeGenerate matches these names by their ending and CrearPedidoCompra reads Faltas_Stock
    // by name, so a renamed column has to be changed there too.
    const struct {
        const char* Nombre;
        QString Expresion;
        const char* Titulo;
        TFieldType Tipo;
    } columnas[] = {
        {"StockCalculado", stock, "Stock Calculado", TFieldType::BCD},
        {"StockCalculadoPorEnvase",
         QStringLiteral("CASE WHEN Productos.CantPorEnvase = 0 OR Productos.CantPorEnvase IS NULL THEN 0 ELSE (%1 / Productos.CantPorEnvase) END").arg(stock),
         "Stock Calculado (por Envases)", TFieldType::Float},
        {"PDTE_SERVIR", servir, "Pdte. Servir", TFieldType::BCD},
        {"PDTE_Recibir", recibir, "Pdte. Recibir", TFieldType::BCD},
        {"Faltas_Stock", QStringLiteral("COALESCE(ProductosStocks.StockMinimo, 0) - (%1 + %2 - %3)").arg(stock, recibir, servir),
         "Faltas Stock", TFieldType::BCD},
    };
    for (const auto& c : columnas) {
        ExpressionCols.AddExpression(QString::fromLatin1(c.Nombre), c.Expresion, QString::fromUtf8(c.Titulo), c.Tipo,
                                     c.Tipo == TFieldType::BCD ? FormatoStocks() : QString());
        // The per-pack stock is offered as an expression but left out of the default layout.
        if (QLatin1String(c.Nombre) == QLatin1String("StockCalculadoPorEnvase")) continue;
        TkxQueryReportCol* d = DesignColumns.Add(QString::fromLatin1(c.Nombre));
        d->Width = 80;
        d->Alignment = TReportAlignment::Right;
        d->Title().SetCaption(QString::fromUtf8(c.Titulo));
        d->Title().Alignment = TReportAlignment::Right;
        d->Format = FormatoStocks();
    }
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetOrder().Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"));
}

// Gives the date as text for the movements window, or an empty text when the option has no valid
// date.
QString TqrInventarioProductosBase::FechaTexto() const
{
    const Variant v = Options.FindByName(kFecha374)->GetValue();
    return v.IsEmpty() || !v.ToDateTime().isValid() ? QString() : v.ToDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

void TqrInventarioProductosBase::DefinirConsulta(TkxQueryMaker* maker)
{
    const QString almacenes = AlmacenesOpcion();
    // Stops the run before anything is added to the query. The lines are products times
    // warehouses, so a warehouse has to be chosen.
    if (TextoOpcion(QStringLiteral("Almacen")).isEmpty()) RaiseStop(kSinAlmacen374);
    // Bound once and used by name in three places: the stock subquery and both halves of the
    // pending one.
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    const TkxDialect& d = maker->Dialect();
    // Every product with every warehouse of the company.
    maker->Joins.Add(QStringLiteral("Productos"), QString(), QStringLiteral("Almacenes"), QString(), 0);
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"), QStringLiteral("Codigo"), 0);
    // Written as direct SQL because its condition ties the row to the product and to the warehouse
    // at once. As a LEFT JOIN it keeps the pairs that have no minimum recorded, which the shortage
    // counts as 0.
    maker->Joins.AddSQLDirect(QStringLiteral("LEFT JOIN ProductosStocks ON (Productos.Empresa = ProductosStocks.Empresa) AND "
                                             "(Productos.Codigo = ProductosStocks.Producto AND ProductosStocks.Almacen = Almacenes.Codigo)"));
    // The stock of each product and warehouse: one signed sum, read from the
    // movements' index by product and warehouse alone.
    QString stock = QStringLiteral("SELECT Movimientos.Producto, Movimientos.Almacen, %1 AS StockCalculado FROM Movimientos "
                                   "WHERE Movimientos.Empresa = :stkEmpresa")
                        .arg(SumaStock(*maker));
    // The date limits the stock alone; the pending quantities below are read without it.
    const Variant fecha = Options.FindByName(kFecha374)->GetValue();
    if (!fecha.IsEmpty() && fecha.ToDateTime().isValid()) {
        // Up to the end of that day.
        stock += QStringLiteral(" AND Movimientos.Fecha < :stkFechaStock");
        // For day 15 the limit is day 16 at 00:00, so the movements of the whole of day 15 count,
        // whatever time the option holds.
        maker->SQLParams.append({QStringLiteral("stkFechaStock"), Variant(QDateTime(fecha.ToDateTime().date().addDays(1), QTime(0, 0)))});
    }
    stock += QStringLiteral(" GROUP BY Movimientos.Producto, Movimientos.Almacen");
    // The warehouse's term first: SQLite then keys its automatic index of
    // the derived table by product and warehouse, the order the lines are
    // read in, so that it is built and sought in order.
    const auto unir = [maker](const QString& sql, const QString& alias) {
        // Each subquery is grouped by product and warehouse, so it has at most one row for a pair
        // and the join can't multiply the lines. Both texts go in with one arg() call, which
        // replaces them in a single pass: a percent sign inside the subquery isn't taken for a
        // placeholder.
        maker->Joins.AddSQLDirect(QStringLiteral("LEFT JOIN (%1) %2 ON (Almacenes.Codigo = %2.Almacen) AND (Productos.Codigo = %2.Producto)")
                                      .arg(sql, alias));
    };
    unir(stock, QStringLiteral("STOCKS"));
    // What is still to serve and to receive, side by side in one derived
    // table: one lookup a line instead of two.
    unir(QStringLiteral("SELECT Producto, Almacen, %1 AS Servir, %2 AS Recibir FROM (SELECT Producto, Almacen, Unidades AS Servir, "
                        "0 AS Recibir FROM VistaProductosPdtServir WHERE Empresa = :stkEmpresa UNION ALL SELECT Producto, Almacen, 0, "
                        "Unidades FROM VistaProductosPdtRecibir WHERE Empresa = :stkEmpresa) PENDIENTES GROUP BY Producto, Almacen")
             .arg(d.SumMoney(QStringLiteral("Servir")), d.SumMoney(QStringLiteral("Recibir"))),
         QStringLiteral("PDTE"));
    // The warehouses of the option are read once and the lines take them by
    // their codes (one seek each), instead of every product's warehouses
    // being tested against the option's condition: the same warehouses.
    const QStringList codigos = CodigosAlmacenes(almacenes);
    // With no matching warehouse the list below would be "IN ()", which is not standard SQL. The
    // option's own text is used as the filter instead, and it matches no warehouse either.
    if (codigos.isEmpty()) {
        maker->Filters.Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"))->Expression = almacenes;
        return;
    }
    QStringList nombres;
    for (int i = 0; i < codigos.size(); ++i) {
        // Two warehouses give "IN (:stkAlmacen1, :stkAlmacen2)". The parameter is registered
        // without the colon, hence mid(1), and the codes are bound as values, so a quote in a code
        // can't break the SQL.
        nombres << QStringLiteral(":stkAlmacen%1").arg(i + 1);
        maker->SQLParams.append({nombres.back().mid(1), Variant(codigos[i])});
    }
    TkxQueryFilter* f = maker->Filters.Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"));
    f->ExpressionIsSQL = true;
    f->Expression = QStringLiteral("IN (%1)").arg(nombres.join(QStringLiteral(", ")));
}

// Runs a small query of its own on the report's connection and returns the codes that match the
// option's text, an empty list when none does.
QStringList TqrInventarioProductosBase::CodigosAlmacenes(const QString& almacenes)
{
    // The option's text filters the warehouses as a user's filter on their
    // code does (its values bound, a text the parser refuses raised).
    TkxQueryMaker maker;
    maker.SetConnection(Conexion());
    // Uses the warehouse component the constructor registered, so that source must stay among the
    // report's sources.
    maker.Sources.Add(GetSources().Find(QStringLiteral("Almacenes"))->DataComponent());
    maker.Columns.Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"));
    maker.Filters.Add(QStringLiteral("Almacenes"), QStringLiteral("Codigo"))->Expression = almacenes;
    maker.SetForwardOnly(true);
    maker.SetReadOnly(true);
    maker.Prepare();
    maker.Open();
    QStringList codigos;
    TDataSet* q = maker.GetQuery();
    // A single pass from first to last, as the query is opened forward only.
    for (q->First(); !q->Eof(); q->Next()) codigos << q->Fields().at(0)->AsString();
    maker.Close();
    return codigos;
}

void TqrInventarioProductosBase::BeforeGenerate(TLineReport* engine)
{
    // Column names are a table and a field, such as Productos_Codigo, or an expression's name, so
    // the tests compare endings, ignoring case.
    AccionesPorColumna(engine, [this](const QString& columna) {
        const auto es = [&columna](const char* nombre) { return columna.endsWith(QLatin1String(nombre), Qt::CaseInsensitive); };
        // A code column opens the product's record unless it is the warehouse's. Almacenes_Codigo
        // falls through to the last branch and shows the movements, as the calculated stock does.
        if (es("_Codigo") && !columna.startsWith(QLatin1String("Almacenes"), Qt::CaseInsensitive)) FichaProducto();
        else if (es("_Nombre") || es("StockMinimo")) FichaProducto();
        else if (es("PDTE_SERVIR")) PendienteServir();
        else if (es("PDTE_Recibir")) PendienteRecibir();
        else if (es("Faltas_Stock")) CrearPedidoCompra();
        else Movimientos();
    });
}

// Opens nothing by itself. A key with missing parts leaves empty texts, and Movimientos and
// CrearPedidoCompra do nothing without a product.
void TqrInventarioProductosBase::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    LineaProducto = partes.value(0);
    LineaAlmacen = partes.value(1);
}

void TqrInventarioProductosBase::Movimientos()
{
    if (LineaProducto.isEmpty()) return;
    const QString fecha = FechaTexto();
    AbrirMovimientos(LineaProducto, LineaAlmacen, fecha.isEmpty() ? QString() : QStringLiteral("..") + fecha);
}

void TqrInventarioProductosBase::CrearPedidoCompra()
{
    if (LineaProducto.isEmpty()) return;
    // The row is looked up by both codes because a product has a line for each warehouse. It is
    // found before the window opens and used again afterwards to update the same line.
    const int fila = FilaDetalle({{QStringLiteral("Productos_Codigo"), LineaProducto}, {QStringLiteral("Almacenes_Codigo"), LineaAlmacen}});
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR516PC"), this);
    if (!w) return;
    // The order of the values is product, warehouse and quantity; the quantity is the shortage
    // shown on the line.
    w->Link().InputValue = Variant(VariantList{Variant(LineaProducto), Variant(LineaAlmacen), Variant(ValorFila(fila, QStringLiteral("Faltas_Stock")))});
    const bool ok = w->ShowModuleModal() == mrOk;
    FreeModule(w);
    // Once the order is accepted the line's shortage is set to zero, so the report no longer shows
    // it as still to be ordered. A cancelled window leaves the figure alone.
    if (ok) PonerACero(fila, QStringLiteral("Faltas_Stock"));
}

// Both pending windows are opened for the line's product and warehouse, the same pair that the
// PDTE figures are summed by.
void TqrInventarioProductosBase::PendienteRecibir() { AbrirPendiente(QStringLiteral("TqzPR002R"), LineaProducto, LineaAlmacen); }
void TqrInventarioProductosBase::PendienteServir() { AbrirPendiente(QStringLiteral("TqzPR002P"), LineaProducto, LineaAlmacen); }
void TqrInventarioProductosBase::FichaProducto() { AbrirFichaProducto(LineaProducto); }

void TqzPR374::mfOnCreate()
{
    SetTitle(QStringLiteral("Inventario Físico"));
    report = new TqrInventarioProductosBase(this);
    // The menu's lambdas capture this local pointer by value. The report is created with this
    // window as its owner.
    TqrInventarioProductosBase* r = report;
    report->ViewerPopupMenu = TqrInformeStock::MenuLinea(this, {{QStringLiteral("Movimientos"), [r] { r->Movimientos(); }},
                                                                {QStringLiteral("Crear Pedido Compra"), [r] { r->CrearPedidoCompra(); }},
                                                                {QStringLiteral("Pendiente Recibir"), [r] { r->PendienteRecibir(); }},
                                                                {QStringLiteral("Pendiente Servir"), [r] { r->PendienteServir(); }},
                                                                {QStringLiteral("Ficha Producto"), [r] { r->FichaProducto(); }}});
    SetReport(report);
    report->DesignTitle = QStringList{Title()};
}

} // namespace stock
