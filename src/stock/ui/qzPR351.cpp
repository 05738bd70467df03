/*
 * Lists products with their valued stock, computing one product at a time in the shared m_valorado
 * object. The query supplies the product and the dates of its last entry and exit; FilterRecord
 * then sets the product, calculates it and decides whether the line stays, and the computed
 * columns read the results from that same object. DefinirConsulta stores the chosen warehouses
 * that BeforeGenerate passes on, together with the other options, before preparing the
 * calculation; AfterGenerate ends it.
 */
#include "stock/ui/qzPR351.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "stock/qmProductos.h"

#include <functional>

namespace stock {
namespace qzPR351 {

namespace {
const QString kProductos351 = QStringLiteral("Productos");
// Each alias names both the table of a calculated column in the constructor and the join in
// DefinirConsulta, so the two uses must stay equal.
const QString kUltEnt = QStringLiteral("ULT_ENT");
const QString kUltSal = QStringLiteral("ULT_SAL");
const QString kEntreEntrada = QStringLiteral("FechaUltEntrada");
const QString kEntreSalida = QStringLiteral("FechaUltSalida");

} // namespace

TqrInventarioProductos::TqrInventarioProductos(QObject* owner) : TqrInformeStock(owner), m_valorado(new TqmProductoStockValorado(this))
{
    // The row filter is more than a filter here: FilterRecord is where each product gets
    // calculated, and the columns have nothing of their own to show without it.
    UseRowFilter = true;
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
    // FilterRecord takes the first value it receives as the product code, so Codigo has to stay
    // the first result field.
    GetResultFields().Add(kProductos351, QStringLiteral("Codigo"));
    DrillDownFields.Add(kProductos351, QStringLiteral("Codigo"));
    // These dates come from derived tables, not from a source, so they are declared as expressions
    // such as ULT_ENT.FechaUltimaEntrada. Setting the table name to the alias lets FixedCols.Add
    // below refer to them by alias and field.
    for (const auto& [alias, campo] : {std::pair{kUltEnt, QStringLiteral("FechaUltimaEntrada")}, std::pair{kUltSal, QStringLiteral("FechaUltimaSalida")}})
        QueryMaker()->CalculatedColumns.AddExpression(campo, alias + u'.' + campo, campo, TFieldType::DateTime)->TableName = alias;
    m_colUltEntrada = FixedCols.Add(kUltEnt, QStringLiteral("FechaUltimaEntrada"));
    m_colUltSalida = FixedCols.Add(kUltSal, QStringLiteral("FechaUltimaSalida"));
    m_colEnvase = FixedCols.Add(kProductos351, QStringLiteral("CantPorEnvase"));

    Options.Add(QStringLiteral("Fecha Cálculo"), QStringLiteral("PeriodoActual"), ifDate);
    AddOpcionAlmacen();
    // BeforeGenerate reads the position in this list: 1 values at the last cost and anything else
    // at the average, which is the starting choice.
    TkxInputField* valorar = Options.Add(QStringLiteral("Valorar a"), QStringLiteral("ValorarA"), ifList);
    valorar->GetItems() = kValorarATextos;
    valorar->SetValue(Variant(0));
    AddOpcionSiNo(QStringLiteral("Valorar Negativos"), QStringLiteral("ValorarNegativos"), false);
    AddOpcionSiNo(QStringLiteral("Mostrar Sin Stock"), QStringLiteral("MostrarSinStock"), false);
    Options.Add(QStringLiteral("% Ajuste Stock"), QStringLiteral("PorcAjusteStock"), ifFloat);
    // A text rather than a date, since it has to hold a range such as "..01-01-2006";
    // ComprobarPeriodo checks it when the query is built.
    Options.Add(QStringLiteral("Últ. Entrada este entre"), kEntreEntrada, ifText)->FilterKind = ifkDate;
    Options.Add(QStringLiteral("Últ. Salida este entre"), kEntreSalida, ifText)->FilterKind = ifkDate;
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);

    DesignColumns.Add(QStringLiteral("Codigo"), kProductos351)->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), kProductos351)->Width = 160;
    // The columns read this object when a line is printed, so they show the product FilterRecord
    // calculated last.
    TqmProductoStockValorado* v = m_valorado;
    // A missing field or a null gives an invalid date, and the two date columns then leave their
    // cell unset.
    const auto fecha = [](TkxQueryCol* c) { return c->Field && !c->Field->IsNull() ? c->Field->AsDateTime() : QDateTime(); };
    const struct {
        const char* Nombre;
        const char* Titulo;
        int Clase; // 0 stock, 1 cost, 2 date, 3 count
        bool Diseno;
        std::function<void(TLineReportCol*)> Valor;
    } columnas[] = {
        {"_Stock", "Stock", 0, true, [v](TLineReportCol* c) { c->SetAsCurrency(v->Stock()); }},
        {"_StockEntradas", "Entradas", 0, false, [v](TLineReportCol* c) { c->SetAsCurrency(v->Entradas); }},
        {"_StockSalidas", "Salidas", 0, false, [v](TLineReportCol* c) { c->SetAsCurrency(v->Salidas); }},
        {"_PrecioStock", "Coste", 1, true, [v](TLineReportCol* c) { c->SetAsCurrency(v->Coste); }},
        {"_ValorStock", "Valor Stock", 1, true, [v](TLineReportCol* c) { c->SetAsCurrency(v->ValorStock()); }},
        {"_ValorStockEntradas", "Valor Entradas", 1, false, [v](TLineReportCol* c) { c->SetAsCurrency(v->ValorEntradas()); }},
        {"_ValorStockSalidas", "Valor Salidas", 1, false, [v](TLineReportCol* c) { c->SetAsCurrency(v->ValorSalidas()); }},
        {"_FechaUltimaEntrada", "Fecha Últ. Entrada", 2, false,
         [this, fecha](TLineReportCol* c) { if (const QDateTime d = fecha(m_colUltEntrada); d.isValid()) c->SetAsDateTime(d); }},
        {"_FechaUltimaSalida", "Fecha Últ. Salida", 2, false,
         [this, fecha](TLineReportCol* c) { if (const QDateTime d = fecha(m_colUltSalida); d.isValid()) c->SetAsDateTime(d); }},
        {"_RoturaStock", "Roturas Stock", 3, false, [v](TLineReportCol* c) { c->SetAsInteger(v->RoturasStock); }},
        {"_Envases", "Envases", 3, false,
         [this, v](TLineReportCol* c) {
             // A null package size is treated as 0, and 0 gives 0 packages instead of a division
             // by zero. A stock of 30 with 12 per package gives 2.5.
             const double porEnvase = m_colEnvase->Field && !m_colEnvase->Field->IsNull() ? m_colEnvase->Field->AsFloat() : 0.0;
             c->SetAsFloat(porEnvase == 0.0 ? 0.0 : v->Stock().ToDouble() / porEnvase);
         }},
    };
    // Clase decides the type, format, totalling and alignment of a column. _Envases is the
    // exception within class 3: it needs a float because the division can leave a fraction.
    for (const auto& c : columnas) {
        const bool envases = QLatin1String(c.Nombre) == QLatin1String("_Envases");
        const TLineContentsType tipo = c.Clase <= 1 ? TLineContentsType::ctCurrency
                                       : c.Clase == 2 ? TLineContentsType::ctDateTime
                                       : envases     ? TLineContentsType::ctFloat
                                                     : TLineContentsType::ctInteger;
        const QString formato = c.Clase == 0 ? FormatoStocks() : c.Clase == 1 ? FormatoPrecioCoste() : c.Clase == 3 ? QStringLiteral("#,##0;; ") : QString();
        // Units and values can be added up across products, but a sum of unit costs would mean
        // nothing, so _PrecioStock is left out.
        const bool total = c.Clase == 0 || (c.Clase == 1 && QLatin1String(c.Nombre) != QLatin1String("_PrecioStock"));
        // The function is captured by copy because the table is local to the constructor while the
        // column goes on using it. It runs for detail lines only, as the calculated product says
        // nothing about a group.
        AddColumnaCalculada(
            QString::fromLatin1(c.Nombre), QString::fromUtf8(c.Titulo), tipo, formato, total, c.Diseno,
            [valor = c.Valor](TLineReportCol* column, TLineSummaryLevel level) {
                if (level == TLineSummaryLevel::slNone) valor(column);
            },
            c.Clase == 2 ? TReportAlignment::Center : TReportAlignment::Right);
    }
    GetOrder().Add(kProductos351, QStringLiteral("Codigo"));
}

QString TqrInventarioProductos::FechaCalculo() const
{
    // An empty result means no limit. Callers put ".." in front of the text, so 31/03/2024 becomes
    // "..31/03/2024", everything up to that day; they test for empty first so as not to pass a
    // bare "..".
    const Variant v = Options.FindByName(QStringLiteral("PeriodoActual"))->GetValue();
    if (v.IsEmpty() || !v.ToDateTime().isValid()) return QString();
    return v.ToDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

void TqrInventarioProductos::ComprobarPeriodo(const QString& nombre, const QString& quien) const
{
    const QString texto = TextoOpcion(nombre);
    // An option left blank sets no period and is accepted.
    if (texto.isEmpty()) return;
    bool periodo = true;
    try {
        QDate desde, hasta;
        TextToDateRange(PeriodNameToDateRangeText(texto), desde, hasta);
        // Equal ends mean a single day, which is refused; "..01-01-2006" has ends that differ and
        // passes.
        periodo = desde != hasta;
    } catch (const std::exception&) {
        // Text that cannot be read as a range gets the same message as a single day.
        periodo = false;
    }
    if (!periodo)
        RaiseStop(QStringLiteral("En la opción ") + Options.FindByName(nombre)->Caption + QStringLiteral(" debe indicar un periodo.") +
                  QStringLiteral("\n\nPor ejemplo si solo queremos calcular los productos cuya ") + quien +
                  QStringLiteral(" sea igual o inferior al 01-01-2006 deberemos escribir \"..01-01-2006\""));
}

void TqrInventarioProductos::DefinirConsulta(TkxQueryMaker* maker)
{
    // Both periods are checked before anything is added to the query.
    ComprobarPeriodo(kEntreEntrada, QStringLiteral("última entrada"));
    ComprobarPeriodo(kEntreSalida, QStringLiteral("última Salida"));
    // Kept as a member so that BeforeGenerate and DrillDown use the warehouses this query was
    // built with.
    m_almacenes = AlmacenesOpcion();
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    maker->Joins.Add(kProductos351, QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"), QStringLiteral("Codigo"), 0);
    const struct {
        const QString& Alias;
        int Tipo;
        const char* Campo;
        const QString& Opcion;
    } ultimos[] = {{kUltEnt, 0, "FechaUltimaEntrada", kEntreEntrada}, {kUltSal, 1, "FechaUltimaSalida", kEntreSalida}};
    // Type 0 selects entries and type 1 exits. The warehouse condition goes inside the derived
    // table, so the last date is the last one in those warehouses and not the product's last date
    // anywhere.
    for (const auto& u : ultimos) {
        const QString almacen = Condicion(maker, QStringLiteral("Movimientos.Almacen"), TFieldType::String, m_almacenes);
        // The last entry or exit of each product (regularisations aside) in the warehouses chosen.
        QString condicion = QStringLiteral(" AND Movimientos.Tipo = %1 AND Movimientos.Origen <> 1").arg(u.Tipo);
        // The brackets keep a condition with several alternatives together; without them an OR
        // would escape the type and origin tests.
        if (!almacen.isEmpty()) condicion += QStringLiteral(" AND (") + almacen + u')';
        maker->Joins.Add(kProductos351, QStringLiteral("Codigo"), u.Alias, QStringLiteral("Producto"), 0)->SubSelect =
            UltimaFechaSQL(QString::fromLatin1(u.Campo), condicion, false);
        // The period is applied outside the derived table, to the last date already found. A
        // product with entries on 10 January and 5 March is dropped by a period ending on 31
        // January; inside the derived table the same period would find 10 January and keep it.
        const QString entre = Condicion(maker, u.Alias + u'.' + QString::fromLatin1(u.Campo), TFieldType::DateTime, TextoOpcion(u.Opcion));
        if (!entre.isEmpty()) {
            // The filter names no table or field because its expression already carries the full
            // column.
            TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = u'(' + entre + u')';
        }
    }
}

void TqrInventarioProductos::BeforeGenerate(TLineReport*)
{
    const QString fecha = FechaCalculo();
    m_valorado->SetFiltroFecha(fecha.isEmpty() ? QString() : QStringLiteral("..") + fecha);
    m_valorado->SetFiltroAlmacen(m_almacenes);
    m_valorado->ValorarA = Options.FindByName(QStringLiteral("ValorarA"))->GetValue().ToInt() == 1
                               ? TqmProductoStockValorado::kCosteUltimo
                               : TqmProductoStockValorado::kCosteMedio;
    m_valorado->ValorarNegativos = Marcada(QStringLiteral("ValorarNegativos"));
    const Variant ajuste = Options.FindByName(QStringLiteral("PorcAjusteStock"))->GetValue();
    m_valorado->PorcAjusteStock = ajuste.IsEmpty() ? Money() : ajuste.ToMoney();
    SetOnlyTotals(Marcada(QStringLiteral("SoloTotales")));
    // Preparing comes last, once the filters, the cost kind and the adjustment are set.
    m_valorado->Preparar();
}

void TqrInventarioProductos::AfterGenerate() { m_valorado->Despreparar(); }

void TqrInventarioProductos::FilterRecord(const Variant& values, bool& reject)
{
    // The base filter goes first and its rejection stands, since the code below can only turn the
    // flag on.
    TqrInformeStock::FilterRecord(values, reject);
    // The values may come as an array or as a single value; both lead to the product code.
    m_valorado->Producto = (values.IsArray() ? values.Elements().value(0) : values).ToString().trimmed();
    // Stock() below and the columns of this line depend on this calculation, so it cannot move
    // after the test.
    m_valorado->Calcular();
    // Without the option a line needs a stock of at least 1: 1 stays, while 0.5, 0 and -3 are
    // dropped. Negative stocks therefore appear only with "Mostrar Sin Stock" on.
    if (!Marcada(QStringLiteral("MostrarSinStock")) && m_valorado->Stock() < Money::FromInt(1)) reject = true;
}

void TqrInventarioProductos::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    if (partes.isEmpty() || partes.at(0).isEmpty()) return;
    const QString fecha = FechaCalculo();
    // The movements opened have the same warehouses and upper date as the valuation, so they can
    // be compared with the line.
    AbrirMovimientos(partes.at(0), m_almacenes, fecha.isEmpty() ? QString() : QStringLiteral("..") + fecha);
}

} // namespace qzPR351

void TqzPR351::mfOnCreate()
{
    // The design title is read from the window's title, which must be set by then.
    SetTitle(QStringLiteral("Inventario Valorado"));
    report = new qzPR351::TqrInventarioProductos(this);
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

} // namespace stock
