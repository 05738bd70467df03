/*
 * Builds the query of a stock report by joining subselects to ProductosStocks on product and
 * warehouse. The constructor declares the options, the columns and the drill-down key;
 * DefinirConsulta later checks both periods, writes their ranges into the column titles and adds
 * the joins whose aliases and fields the derived columns already name. Picking a line runs
 * DrillDown, which leaves the product and warehouse in LineaProducto and LineaAlmacen, and the
 * menu entries and column clicks then act on those two fields. TqzPR586 creates the report and
 * ties it to its window and menu.
 */
#include "stock/ui/qzPR586.h"


#include "framework/data/kxClass.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "stock/dmMovimientos.h"

namespace stock {

namespace {
const QString kStocks586 = QStringLiteral("ProductosStocks");
const QString kPeriodo586 = QStringLiteral("Periodo");
const QString kComparativo586 = QStringLiteral("PeriodoComparativo");
constexpr const char* kFormatoCorto586 = "dd/MM/yyyy";

// The range of a period text; false when it is none or does not end after it starts.
bool Rango586(const QString& texto, QDate& desde, QDate& hasta)
{
    // Both parsing calls sit inside the try, so a text they reject with an exception simply counts
    // as no range.
    try {
        TextToDateRange(PeriodNameToDateRangeText(texto), desde, hasta);
    } catch (const std::exception&) {
        return false;
    }
    // The end must be strictly later, so 05/03/2024..05/03/2024 is refused. On false the two dates
    // may already have been written, so callers must not use them.
    return desde.isValid() && hasta.isValid() && hasta > desde;
}
} // namespace

TqrMovimientosPeriodo::TqrMovimientosPeriodo(QObject* owner) : TqrInformeStock(owner)
{
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<TdcProductosStocks>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetResultFields().Add(kStocks586, QStringLiteral("Almacen"));
    // DrillDown reads the key by position, product first and warehouse second, so these two lines
    // must keep that order.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(kStocks586, QStringLiteral("Almacen"));
    TkxInputField* periodo = Options.Add(QStringLiteral("Periodo"), kPeriodo586, ifText);
    periodo->FilterKind = ifkDate;
    TkxInputField* comparativo = Options.Add(QStringLiteral("Periodo Comparativo"), kComparativo586, ifText);
    comparativo->FilterKind = ifkDate;
    // The row typed in: the comparison follows it.
    periodo->OnChange = [comparativo](TkxDataSheetNode* fila) {
        const Variant v = fila ? fila->GetValue() : Variant();
        const QString anterior = PeriodoAnterior(v.IsEmpty() ? QString() : v.ToString());
        // A text that gives no valid range leaves the comparison as it was; a valid one replaces
        // whatever was typed there.
        if (!anterior.isEmpty()) comparativo->SetValue(Variant(anterior));
    };
    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 150;
    DesignColumns.Add(QStringLiteral("Almacen"), kStocks586)->Width = 60;
    AddColumnaDerivada(QStringLiteral("STOCKS"), QStringLiteral("STOCK"), TFieldType::BCD, QStringLiteral("Stock Actual"), FormatoStocks(), 70)
        ->RedValues = 2;
    // Each Alias has to be one that DefinirConsulta passes to `unir`, and each Campo a name its
    // subselect returns with AS. The period fields are also looked up by name when the titles are
    // set, so a rename must be made in all these places.
    const struct {
        const char* Alias;
        const char* Campo;
        const char* Titulo;
    } columnas[] = {{"UND_PERIODO", "EntradasPeriodo", "Entradas Periodo"},
                    {"UND_PERIODO", "SalidasPeriodo", "Salidas Periodo"},
                    {"UND_PERIODO_COMPARATIVO", "EntradasPeriodoComparativo", "Entradas (Comparativo)"},
                    {"UND_PERIODO_COMPARATIVO", "SalidasPeriodoComparativo", "Salidas (Comparativo)"},
                    {"UND_PDT_RECIBIR", "PdteRecibir", "Pdt. Recibir"},
                    {"UND_PDT_SERVIR", "PdteServir", "Pdt. Servir"}};
    for (const auto& c : columnas)
        AddColumnaDerivada(QString::fromLatin1(c.Alias), QString::fromLatin1(c.Campo), TFieldType::BCD, QString::fromUtf8(c.Titulo),
                           FormatoStocks(), 140);
    AddColumnaDerivada(QStringLiteral("ULT_VENTA"), QStringLiteral("FechaUltimaVenta"), TFieldType::DateTime, QStringLiteral("Fecha Última Venta"),
                       QString(), 110);
    AddColumnaDerivada(QStringLiteral("ULT_COMPRA"), QStringLiteral("FechaUltimaCompra"), TFieldType::DateTime,
                       QStringLiteral("Fecha Última Compra"), QString(), 110);
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetOrder().Add(kStocks586, QStringLiteral("Almacen"));
}

// Moves both ends back with addYears, so 01/01/2024..31/03/2024 becomes 01/01/2023..31/03/2023. A
// 29 February falls back to the 28th: 01/02/2024..29/02/2024 becomes 01/02/2023..28/02/2023. The
// result is itself read again by Rango586, so its format must stay one that the parser accepts.
QString TqrMovimientosPeriodo::PeriodoAnterior(const QString& periodo)
{
    QDate desde, hasta;
    if (!Rango586(periodo, desde, hasta)) return QString();
    return desde.addYears(-1).toString(QLatin1String(kFormatoCorto586)) + QStringLiteral("..") +
           hasta.addYears(-1).toString(QLatin1String(kFormatoCorto586));
}

void TqrMovimientosPeriodo::DefinirConsulta(TkxQueryMaker* maker)
{
    TkxInputField* periodo = Options.FindByName(kPeriodo586);
    // This comes before the range check, which would otherwise refuse the empty period without
    // offering the default. Answering no ends the run through EAbort with an empty message.
    if (TextoOpcion(kPeriodo586).isEmpty()) {
        if (!ConfirmYesNo(QStringLiteral("Debe Indicar un ") + periodo->Caption + QStringLiteral("\r\n¿Desea poner el trimestre pasado?")))
            throw EAbort(QString());
        periodo->SetValue(Variant(QStringLiteral("Trimestre Pasado")));
        // Set here explicitly rather than left to OnChange; a comparison typed while the period
        // was empty is overwritten.
        Options.FindByName(kComparativo586)->SetValue(Variant(PeriodoAnterior(periodo->GetAsString())));
    }
    // Each period must end after it starts; the column titles show them.
    for (const QString& nombre : {kPeriodo586, kComparativo586}) {
        TkxInputField* o = Options.FindByName(nombre);
        QDate desde, hasta;
        if (!Rango586(o->GetAsString(), desde, hasta)) RaiseStop(u'"' + o->Caption + QStringLiteral(": Incorrecto") + u'"');
        const QString rango = desde.toString(QLatin1String(kFormatoCorto586)) + QStringLiteral(" .. ") +
                              hasta.toString(QLatin1String(kFormatoCorto586));
        // The suffix ties an option to its columns: none for Periodo, "Comparativo" for the other,
        // giving EntradasPeriodo and EntradasPeriodoComparativo. The names are compared whole, so
        // the first pass does not touch the comparison columns.
        const QString sufijo = nombre == kPeriodo586 ? QString() : QStringLiteral("Comparativo");
        for (int i = 0; i < DesignColumns.Count(); ++i) {
            TkxQueryReportCol* c = DesignColumns.GetItem(i);
            if (c->FieldName == QStringLiteral("EntradasPeriodo") + sufijo) c->Title().SetCaption(QStringLiteral("Entradas ") + rango);
            if (c->FieldName == QStringLiteral("SalidasPeriodo") + sufijo) c->Title().SetCaption(QStringLiteral("Salidas ") + rango);
        }
    }
    const TkxDialect& d = maker->Dialect();
    // The pending and period subselects below refer to this parameter by name, so it has to be
    // bound once for them here.
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"), kStocks586, QStringLiteral("Producto"), 0);
    const QString clave = QStringLiteral("Producto;Almacen");
    // Joins one subselect under its alias on product and warehouse together. A subselect must
    // therefore return both columns, and should give at most one row per pair, or the report line
    // would be repeated.
    const auto unir = [&](const char* alias, const QString& sql) {
        maker->Joins.Add(kStocks586, clave, QString::fromLatin1(alias), clave, 0)->SubSelect = sql;
    };
    unir("STOCKS", StocksSQL());
    // The two dates differ only in the Origen they filter on: 5 feeds the last sale and 4 the last
    // purchase. Neither is limited to the chosen periods.
    unir("ULT_VENTA", UltimaFechaSQL(QStringLiteral("FechaUltimaVenta"), QStringLiteral(" AND Movimientos.Origen = 5"), true));
    unir("ULT_COMPRA", UltimaFechaSQL(QStringLiteral("FechaUltimaCompra"), QStringLiteral(" AND Movimientos.Origen = 4"), true));
    // What the open orders still wait for, as the areas of the orders keep it.
    for (const auto& [alias, vista, campo] : {std::tuple{"UND_PDT_RECIBIR", "VistaProductosPdtRecibir", "PdteRecibir"},
                                              std::tuple{"UND_PDT_SERVIR", "VistaProductosPdtServir", "PdteServir"}})
        unir(alias, QStringLiteral("SELECT Producto, Almacen, %1 AS %2 FROM %3 WHERE Empresa = :stkEmpresa GROUP BY Producto, Almacen")
                        .arg(d.SumMoney(QStringLiteral("Unidades")), QLatin1String(campo), QLatin1String(vista)));
    for (const auto& [alias, opcion, sufijo] : {std::tuple{"UND_PERIODO", kPeriodo586, ""},
                                                std::tuple{"UND_PERIODO_COMPARATIVO", kComparativo586, "Comparativo"}}) {
        // The condition is built from the option's own text, which Rango586 has already accepted
        // above.
        const QString condicion = Condicion(maker, QStringLiteral("Movimientos.Fecha"), TFieldType::DateTime, TextoOpcion(opcion));
        // Tipo 0 adds to the units in and Tipo 1 to the units out, with ELSE 0 for the other side.
        // A pair whose only movement is 5 units of Tipo 0 thus gives 5 and 0, while a pair without
        // movements in the range has no row at all. The four values go into one arg call, so a
        // percent sign inside the condition is not taken for a placeholder.
        unir(alias, QStringLiteral("SELECT Movimientos.Producto, Movimientos.Almacen, %1 AS EntradasPeriodo%3, %2 AS SalidasPeriodo%3 "
                                   "FROM Movimientos WHERE Movimientos.Empresa = :stkEmpresa AND (%4) "
                                   "GROUP BY Movimientos.Producto, Movimientos.Almacen")
                        .arg(d.SumMoney(QStringLiteral("CASE Movimientos.Tipo WHEN 0 THEN Movimientos.Unidades ELSE 0 END")),
                             d.SumMoney(QStringLiteral("CASE Movimientos.Tipo WHEN 1 THEN Movimientos.Unidades ELSE 0 END")),
                             QLatin1String(sufijo), condicion));
    }
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"), QStringLiteral("Codigo"), 0);
    // Only the pairs that moved in one of the two periods.
    TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
    // The expression names the subselect aliases directly, so it is given as raw SQL. It tests for
    // NULL and not for zero: a pair that moved in only one period stays, with the other period's
    // columns empty.
    f->ExpressionIsSQL = true;
    f->Expression = QStringLiteral("(UND_PERIODO.EntradasPeriodo IS NOT NULL OR UND_PERIODO.SalidasPeriodo IS NOT NULL OR "
                                   "UND_PERIODO_COMPARATIVO.EntradasPeriodoComparativo IS NOT NULL OR "
                                   "UND_PERIODO_COMPARATIVO.SalidasPeriodoComparativo IS NOT NULL)");
}

void TqrMovimientosPeriodo::DrillDown(const QString& key)
{
    // A key with fewer parts leaves the rest empty, because value() returns an empty string beyond
    // the end; the movement methods then do nothing if the product is missing.
    const QStringList partes = PartesClave(key);
    LineaProducto = partes.value(0);
    LineaAlmacen = partes.value(1);
}

void TqrMovimientosPeriodo::BeforeGenerate(TLineReport* engine)
{
    AccionesPorColumna(engine, [this](const QString& columna) {
        // Columns are recognised by the end of their name, ignoring case, so whatever precedes the
        // field name does not matter. The tests run in order and the last branch takes what is
        // left: Almacen and the two last-date columns open the movements of Periodo.
        const auto es = [&columna](const char* nombre) { return columna.endsWith(QLatin1String(nombre), Qt::CaseInsensitive); };
        if (es("PdteServir")) AbrirPendiente(QStringLiteral("TqzPR002P"), LineaProducto, LineaAlmacen);
        else if (es("PdteRecibir")) AbrirPendiente(QStringLiteral("TqzPR002R"), LineaProducto, LineaAlmacen);
        else if (es("_STOCK")) {
            TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR030"), this);
            if (!w) return;
            // The opened window receives the pair as a list, product first, and needs it before it
            // is shown.
            w->Link().InputValue = Variant(VariantList{Variant(LineaProducto), Variant(LineaAlmacen)});
            w->ShowModuleModal();
            FreeModule(w);
        } else if (es("Productos_Codigo") || es("_Nombre") || es("StockMinimo")) AbrirFichaProducto(LineaProducto);
        else if (es("PeriodoComparativo")) MovimientosComparativo();
        else MovimientosPeriodo();
    });
}

void TqrMovimientosPeriodo::MovimientosPeriodo()
{
    // Until a line has been picked the product is empty, and the menu entry has nothing to open.
    // The period is read at this moment, so an option changed since the report ran is the one
    // used.
    if (!LineaProducto.isEmpty()) AbrirMovimientos(LineaProducto, LineaAlmacen, TextoOpcion(kPeriodo586));
}

void TqrMovimientosPeriodo::MovimientosComparativo()
{
    if (!LineaProducto.isEmpty()) AbrirMovimientos(LineaProducto, LineaAlmacen, TextoOpcion(kComparativo586));
}

void TqzPR586::mfOnCreate()
{
    SetTitle(QStringLiteral("Movimientos Periodo"));
    report = new TqrMovimientosPeriodo(this);
    // The menu actions capture this local pointer by value, so they do not depend on the member
    // and stay usable after this method returns.
    TqrMovimientosPeriodo* r = report;
    report->ViewerPopupMenu = TqrInformeStock::MenuLinea(this, {{QStringLiteral("Movimientos Periodo "), [r] { r->MovimientosPeriodo(); }},
                                                                {QStringLiteral("Movimientos Periodo (Comparativo)"),
                                                                 [r] { r->MovimientosComparativo(); }}});
    SetReport(report);
    // Takes the window's title, so SetTitle must have run before.
    report->DesignTitle = QStringList{Title()};
}

} // namespace stock
