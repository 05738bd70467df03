/*
 * Shows stock by batch and expiry date, optionally split by warehouse, with cost, value and age. A
 * single report class serves both windows, and m_porAlmacen changes its grouping, columns and key.
 * DefinirConsulta builds one grouped subselect that brings the stock together with the entries'
 * totals and dates, from which the computed columns work out their figures. Picking a line makes
 * Recordar store its key in the report's fields, and the window's menu actions then work on that
 * stored line.
 */
#include "stock/ui/qzPR355.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "stock/ui/qzPR355T.h"

#include <QMenu>

#include <algorithm>

namespace stock {
namespace qzPR355 {

namespace {
// The alias is also written out inside SQL texts, such as Inventario.Stock in the constructor, so
// a change here has to reach those too.
const QString kInv = QStringLiteral("Inventario");
// The names the entries' and production columns go by (in the designs and
// views kept), though their values come with the stock's grouping.
const QString kCostes = QStringLiteral("Costes");
const QString kProduccion = QStringLiteral("Produccion");

// A missing field or a null gives an invalid date here, and zero in Dinero355 below; the callers
// test for those instead of for null.
QDateTime Fecha355(const TkxQueryCol* c) { return c && c->Field && !c->Field->IsNull() ? c->Field->AsDateTime() : QDateTime(); }
Money Dinero355(const TkxQueryCol* c) { return c && c->Field && !c->Field->IsNull() ? c->Field->AsCurrency() : Money(); }
} // namespace

// The list given to the base holds the columns that make up a stock line besides the product. The
// warehouse leads it when present, unlike in the drill-down key, where it follows the expiry date.
TqrIventarioLotes::TqrIventarioLotes(QObject* owner, bool porAlmacen)
    : TqrInventarioDerivado(owner, nullptr,
                            porAlmacen ? QStringList{QStringLiteral("Almacen"), QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad")}
                                       : QStringList{QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad")}),
      m_porAlmacen(porAlmacen)
{
    if (porAlmacen) GetSources().Add(CreateDataComponent<products::TdcAlmacenes>(this, Conexion()));
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    // The order of these fields is a contract with Recordar, which reads by position: product,
    // batch, expiry date, warehouse if any, stock.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(kInv, QStringLiteral("NumeroSerie"));
    DrillDownFields.Add(kInv, QStringLiteral("FechaCaducidad"));
    if (porAlmacen) DrillDownFields.Add(kInv, QStringLiteral("Almacen"));
    // The line's stock travels in the key as text (a key holds no money).
    FixedCols.AddExpression(QStringLiteral("StockLinea"), QStringLiteral("CAST(Inventario.Stock AS TEXT)"), QStringLiteral("StockLinea"));
    // The stock comes last, so it sits at position 4 with warehouses and at 3 without.
    DrillDownFields.Add(QString(), QStringLiteral("StockLinea"));
    AddOpcionAlmacen();
    Options.Add(QStringLiteral("Periodo"), QStringLiteral("PeriodoActual"), ifText)->FilterKind = ifkDate;
    AddOpcionSiNo(QStringLiteral("Solo con Movimiento"), QStringLiteral("SoloConMov"), true);
    AddOpcionSiNo(QStringLiteral("Mostrar con stock 0"), QStringLiteral("MostrarSinStock"), true);
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);

    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 150;
    if (porAlmacen) AddColumnaDerivada(kInv, QStringLiteral("Almacen"), TFieldType::String, QStringLiteral("Almacén"), QString(), 60);
    AddColumnaDerivada(kInv, QStringLiteral("NumeroSerie"), TFieldType::String, QStringLiteral("Lote"), QString(), 80);
    AddColumnaDerivada(kInv, QStringLiteral("FechaCaducidad"), TFieldType::DateTime, QStringLiteral("Fecha Caducidad"), QString(), 72);
    AddColumnaDerivada(kInv, QStringLiteral("Stock"), TFieldType::BCD, QStringLiteral("Stock"), FormatoStocks(), 70)->Total = true;
    // A null or zero package size gives 0 and avoids the division; a stock of 30 with 12 per
    // package gives 2.5.
    ExpressionCols.AddExpression(
        QStringLiteral("StockCalculadoPorEnvase"),
        QStringLiteral("CASE WHEN Productos.CantPorEnvase = 0 OR Productos.CantPorEnvase IS NULL THEN 0 ELSE (Inventario.Stock / Productos.CantPorEnvase) END"),
        QStringLiteral("Stock (por Envases)"), TFieldType::Float);
    // The last argument is the table that really supplies the value, as the grouped subselect
    // carries this date and the production date below.
    AddColumnaDerivada(kCostes, QStringLiteral("FechaUltimaEntrada"), TFieldType::DateTime, QStringLiteral("Fecha Última Entrada"), QString(), 72,
                       kInv);
    AddColumnaDerivada(kProduccion, QStringLiteral("FechaProduccion"), TFieldType::DateTime, QStringLiteral("Fecha Producción"), QString(), 72,
                       kInv);
    m_colStock = FixedCols.Add(kInv, QStringLiteral("Stock"));
    // The cost of a batch: its entries' amount over their quantity, exact.
    for (const char* c : {"ImporteEntradas", "CantidadEntradas"})
        QueryMaker()->CalculatedColumns.AddExpression(QString::fromLatin1(c), kInv + u'.' + QString::fromLatin1(c), QString(), TFieldType::BCD)
            ->TableName = kCostes;
    // These columns can be fetched under Costes only because the calculated columns just above, or
    // AddColumnaDerivada, registered them there.
    m_colImporte = FixedCols.Add(kCostes, QStringLiteral("ImporteEntradas"));
    m_colCantidad = FixedCols.Add(kCostes, QStringLiteral("CantidadEntradas"));
    m_colUltimaEntrada = FixedCols.Add(kCostes, QStringLiteral("FechaUltimaEntrada"));
    m_colProduccion = FixedCols.Add(kProduccion, QStringLiteral("FechaProduccion"));
    // Builds the function that fills an age column from a date column. It counts calendar days and
    // ignores the time, so an entry at 23:00 yesterday gives 1. A line without a date keeps an
    // empty cell, where 0 would mean today.
    const auto dias = [](const TkxQueryCol* c) {
        return [c](TLineReportCol* col, TLineSummaryLevel level) {
            const QDateTime d = Fecha355(c);
            if (level == TLineSummaryLevel::slNone && d.isValid()) col->SetAsInteger(static_cast<int>(d.date().daysTo(CurrentDate())));
        };
    };
    AddColumnaCalculada(QStringLiteral("DiasEnAlmacenDesdeUltimaEntrada"), QStringLiteral("Días en Almacén"), TLineContentsType::ctInteger,
                        QStringLiteral("#,##0;; "), false, false, dias(m_colUltimaEntrada));
    AddColumnaCalculada(QStringLiteral("DiasDesdeProduccion"), QStringLiteral("Días des de que se Produjo"), TLineContentsType::ctInteger,
                        QStringLiteral("#,##0;; "), false, false, dias(m_colProduccion));
    // The cost is not totalled, since unit costs do not add up, and stays empty for a batch that
    // has none.
    AddColumnaCalculada(QStringLiteral("Coste"), QStringLiteral("Coste"), TLineContentsType::ctCurrency, FormatoPrecioCoste(), false, true,
                        [this](TLineReportCol* c, TLineSummaryLevel level) {
                            if (level == TLineSummaryLevel::slNone && Costeado()) c->SetAsCurrency(Coste());
                        });
    AddColumnaCalculada(QStringLiteral("_ValorStock"), QStringLiteral("Valor Stock"), TLineContentsType::ctCurrency,
                        masters::RegistroEmpresaActiva().FmtPrecioVenta, true, true,
                        [this](TLineReportCol* c, TLineSummaryLevel level) {
                            // Uses the cost already rounded: 10 over 3 units gives 3.3333, and a
                            // stock of 3 is then worth 9.9999. A batch without a cost is worth 0,
                            // so it does not disturb the total.
                            if (level == TLineSummaryLevel::slNone) c->SetAsCurrency((Coste() * Dinero355(m_colStock)).Rounded(4));
                        });
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
}

void TqrIventarioLotes::DefinirConsulta(TkxQueryMaker* maker)
{
    // Kept for Movimientos, which opens the same warehouses the query was built with.
    m_almacenes = AlmacenesOpcion();
    const QString periodoTexto = TextoOpcion(QStringLiteral("PeriodoActual"));
    const auto condiciones = [&] {
        return QStringList{Condicion(maker, QStringLiteral("Movimientos.Fecha"), TFieldType::DateTime, periodoTexto),
                           Condicion(maker, QStringLiteral("Movimientos.Almacen"), TFieldType::String, m_almacenes)};
    };
    const bool todos = !Marcada(QStringLiteral("SoloConMov"));
    const QStringList filtros = condiciones();
    const TkxDialect& d = maker->Dialect();
    // The entries of each batch, in the stock's own grouping (the same
    // movements and key): the last one and the average net price, where the
    // batch and its expiry date are known and the entries' quantity does not
    // net to 0.
    QStringList lote{QStringLiteral("Movimientos.NumeroSerie IS NOT NULL"), QStringLiteral("Movimientos.FechaCaducidad IS NOT NULL")};
    // When grouping by warehouse a null warehouse also leaves the line without costs, as it is
    // then part of the key.
    if (m_porAlmacen) lote << QStringLiteral("Movimientos.Almacen IS NOT NULL");
    const QString cantidad = DeEntradas(d.SumMoney(QStringLiteral("Movimientos.Cantidad")));
    // This fills %1 and %2 and leaves %3 for each aggregate below. The CASE has no ELSE, so a
    // batch that fails the test gets NULL, which Costeado reads as no quantity.
    const QString costeado = QStringLiteral("CASE WHEN %1 AND %2 <> 0 THEN %3 END").arg(lote.join(QStringLiteral(" AND ")), cantidad);
    // Amount and quantity are selected apart and divided later in Coste. Entries of 10 at 2.00 and
    // 30 at 3.00 give 110 and 40, a cost of 2.75, where the plain average of the prices would be
    // 2.50.
    QStringList agregados{
        costeado.arg(DeEntradas(QStringLiteral("MAX(Movimientos.Fecha)"))) + QStringLiteral(" AS FechaUltimaEntrada"),
        costeado.arg(DeEntradas(d.SumMoney(QStringLiteral("Movimientos.Cantidad * Movimientos.PrecioNeto")))) +
            QStringLiteral(" AS ImporteEntradas"),
        costeado.arg(cantidad) + QStringLiteral(" AS CantidadEntradas")};
    // The last production entry of the batch, whatever the period and
    // warehouse: in the same grouping when that groups every movement of the
    // batch, else grouped apart and joined to it.
    const QString produccion = QStringLiteral("MAX(CASE WHEN Movimientos.Origen = 3 THEN Movimientos.Fecha END)");
    // The shared grouping holds exits as well, so the date is limited to entries here; the
    // separate subselect below does that with Tipo = 0 in its WHERE.
    const QString produccionEntradas = DeEntradas(produccion);
    // Any period or warehouse filter would hide production entries outside it: with a period of
    // March, a batch produced in February would seem to have no production date. Splitting by
    // warehouse hides them in the same way.
    const bool juntos = !m_porAlmacen && std::all_of(filtros.begin(), filtros.end(), [](const QString& c) { return c.trimmed().isEmpty(); });
    if (juntos)
        agregados << QStringLiteral("CASE WHEN Movimientos.NumeroSerie IS NOT NULL AND Movimientos.FechaCaducidad IS NOT NULL THEN %1 END AS FechaProduccion")
                         .arg(produccionEntradas);
    TkxQueryJoin* inventario = UnirInventario(maker, filtros, todos, true, agregados);
    if (!juntos) {
        const QString claveLote = QStringLiteral("Movimientos.Empresa, Movimientos.Producto, Movimientos.NumeroSerie, Movimientos.FechaCaducidad");
        // The LEFT JOIN keeps batches that were never produced, with a null date. Null batches or
        // expiry dates match nothing here, which agrees with the CASE of the shared form. All
        // three texts go into a single arg call, which does not search the inserted SQL for
        // further % markers, as chained calls would.
        inventario->SubSelect =
            QStringLiteral("SELECT I.*, P.FechaProduccion FROM (%1) I LEFT JOIN (SELECT %2, %3 AS FechaProduccion FROM Movimientos WHERE "
                           "Movimientos.Empresa = :stkEmpresa AND Movimientos.Tipo = 0 AND Movimientos.Origen = 3 GROUP BY %2) P ON "
                           "(P.Empresa = I.Empresa AND P.Producto = I.Producto AND P.NumeroSerie = I.NumeroSerie AND "
                           "P.FechaCaducidad = I.FechaCaducidad)")
                .arg(inventario->SubSelect, claveLote, produccion);
    }
    // The company is part of the match, since warehouse codes are looked up within it.
    if (m_porAlmacen)
        maker->Joins.Add(kInv, QStringLiteral("Empresa;Almacen"), QStringLiteral("Almacenes"), QStringLiteral("Empresa;Codigo"), 0);
    // Only an exact 0 is hidden; negative stocks stay in view.
    if (!Marcada(QStringLiteral("MostrarSinStock"))) {
        TkxQueryFilter* f = maker->Filters.Add(kInv, QStringLiteral("Stock"));
        f->ExpressionIsSQL = true;
        f->Expression = QStringLiteral("<> 0");
    }
}

// Null and zero quantities both mean no cost, and this is also the test that keeps Coste from
// dividing by zero.
bool TqrIventarioLotes::Costeado() const { return !Dinero355(m_colCantidad).IsZero(); }

Money TqrIventarioLotes::Coste() const
{
    return Costeado() ? (Dinero355(m_colImporte) / Dinero355(m_colCantidad)).Rounded(4) : Money();
}

void TqrIventarioLotes::BeforeGenerate(TLineReport* engine)
{
    // The handler is set on the engine of each run.
    SetOnlyTotals(Marcada(QStringLiteral("SoloTotales")));
    // A line picked remembers itself; a double click on a cell opens its movements too.
    engine->OnDrillDown = [this](TCustomLineReport*, TLineReportCol* columna, TLineReportBand* banda, const Variant& clave) {
        // A click on a band is ignored, as its key does not stand for a batch line, and the line
        // remembered before stays.
        if (banda) return;
        // Movimientos works on the remembered fields, so the line has to be stored first.
        Recordar(clave);
        if (columna) Movimientos();
    };
}

void TqrIventarioLotes::Recordar(const Variant& clave)
{
    QStringList p;
    // The key may be an array or a single value. Empty parts are kept as empty texts so that the
    // later positions do not shift.
    for (const Variant& v : clave.IsArray() ? clave.Elements() : VariantList{clave}) p << (v.IsEmpty() ? QString() : v.ToString().trimmed());
    Producto = p.value(0);
    Lote = TextoONulo(p.value(1));
    FechaCaducidad = TextoONulo(p.value(2));
    // Without the warehouse split, position 3 holds the stock and must not be taken for a
    // warehouse.
    Almacen = m_porAlmacen ? TextoONulo(p.value(3)) : QString();
    // Text that cannot be read as an amount gives a stock of zero.
    const auto stock = Money::FromSqlText(p.value(m_porAlmacen ? 4 : 3));
    Stock = stock ? *stock : Money();
}

void TqrIventarioLotes::Movimientos()
{
    // Empty until a line has been picked, so the menu does nothing before that.
    if (Producto.isEmpty()) return;
    // A line split by warehouse opens just its own; otherwise the line covers all those chosen in
    // the options, and the movements do too.
    AbrirMovimientos(Producto, m_porAlmacen ? Almacen : m_almacenes, TextoOpcion(QStringLiteral("PeriodoActual")), Lote, FechaCaducidad);
}

void TqrIventarioLotes::FichaProducto() { AbrirFichaProducto(Producto); }

void TqrIventarioLotes::RealizarTraspaso()
{
    if (Producto.isEmpty()) return;
    auto* w = dynamic_cast<TqzPR355T*>(CreateModule(QStringLiteral("TqzPR355T"), this));
    if (!w) return;
    // The remembered fields may hold "Nulo" for a missing value; the transfer window is given an
    // empty text instead, so that the word is not taken for a batch or a warehouse.
    const auto texto = [](const QString& t) { return t == QLatin1String("Nulo") ? QString() : t; };
    // In the report without warehouses Almacen is empty, so the transfer starts without one. The
    // values go in before the modal call, which returns once the window is closed.
    w->Preparar(texto(Almacen), Producto, texto(Lote), texto(FechaCaducidad), Stock);
    w->ShowModuleModal();
    // Released here, after the modal call, because this method created it.
    FreeModule(w);
}

} // namespace qzPR355

void TqzPR355::Preparar(qzPR355::TqrIventarioLotes* informe, const QString& titulo)
{
    SetTitle(titulo);
    report = informe;
    // The actions hold the report's pointer and read its remembered line when chosen, so one menu
    // serves every line.
    m_menuLinea = qzPR355::TqrIventarioLotes::MenuLinea(
        this, {{QStringLiteral("Movimientos"), [informe] { informe->Movimientos(); }},
               {QStringLiteral("Realizar un Traspaso"), [informe] { informe->RealizarTraspaso(); }},
               {QStringLiteral("Ficha Producto"), [informe] { informe->FichaProducto(); }}});
    report->ViewerPopupMenu = m_menuLinea;
    SetReport(report);
    report->DesignTitle = QStringList{Title()};
}

// The two windows differ only in the report they create and its title; the rest is set up in
// Preparar.
void TqzPR355::mfOnCreate() { Preparar(new qzPR355::TqrIventarioLotes(this), QStringLiteral("Inventario por Lotes")); }

void TqzPR355A::mfOnCreate()
{
    Preparar(new qzPR355::TqrIventarioLotesDetalleAlmacen(this), QStringLiteral("Inventario por Lotes y Almacenes"));
}

} // namespace stock
