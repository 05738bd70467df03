/*
 * Reports stock by product and combination of three attributes. The constructor gives those
 * attributes to TqrInventarioDerivado and sets up the options, columns and line key. On each run
 * DefinirConsulta turns the options into conditions on the movements and joins the derived
 * inventory, whose Stock column the layout and the per-pack expression read. DrillDown takes the
 * line's key apart and opens the product's movements with the same date limit and attributes.
 */
#include "stock/ui/qzPR373.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/ui/qzDetalleStock.h"

namespace stock {

namespace {
// The name under which the derived columns are registered. The per-pack expression spells it out
// in its SQL as Inventario.Stock, so both must change together.
const QString kInventario373 = QStringLiteral("Inventario");
const QString kFecha373 = QStringLiteral("PeriodoActual");
} // namespace

TqrIventarioVariantes::TqrIventarioVariantes(QObject* owner)
    : TqrInventarioDerivado(owner, MainConnection(),
                            {QStringLiteral("Atributo1"), QStringLiteral("Atributo2"), QStringLiteral("Atributo3")})
{
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    // The order of these fields is the order of the key's parts: DrillDown reads the product at 0
    // and the attributes at 1 to 3.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    for (const char* a : {"Atributo1", "Atributo2", "Atributo3"}) DrillDownFields.Add(kInventario373, QString::fromLatin1(a));
    AddOpcionAlmacen();
    Options.Add(QStringLiteral("Fecha Cálculo Stock"), kFecha373, ifDate);
    AddOpcionSiNo(QStringLiteral("Solo con Movimiento"), QStringLiteral("SoloConMov"), true);
    AddOpcionSiNo(QStringLiteral("Mostrar con stock 0"), QStringLiteral("MostrarSinStock"), true);
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);

    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 160;
    for (int i = 1; i <= 3; ++i)
        AddColumnaDerivada(kInventario373, QStringLiteral("Atributo%1").arg(i), TFieldType::String, QStringLiteral("Atributo %1").arg(i), QString(), 70);
    AddColumnaDerivada(kInventario373, QStringLiteral("Stock"), TFieldType::BCD, QStringLiteral("Stock"), FormatoStocks(), 70)->Total = true;
    FixedCols.Add(kInventario373, QStringLiteral("Stock"));
    // The CASE avoids a division by zero: a stock of 24 with 6 per pack gives 4, and a product
    // with 0 or no quantity per pack gives 0.
    ExpressionCols.AddExpression(
        QStringLiteral("StockCalculadoPorEnvase"),
        QStringLiteral("CASE WHEN Productos.CantPorEnvase = 0 OR Productos.CantPorEnvase IS NULL THEN 0 ELSE (Inventario.Stock / Productos.CantPorEnvase) END"),
        QStringLiteral("Stock (por Envases)"), TFieldType::Float);
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
}

void TqrIventarioVariantes::DefinirConsulta(TkxQueryMaker* maker)
{
    m_almacenes = AlmacenesOpcion();
    QStringList condiciones;
    const Variant fecha = Options.FindByName(kFecha373)->GetValue();
    if (!fecha.IsEmpty() && fecha.ToDateTime().isValid()) {
        // Up to the end of that day: before the next.
        condiciones << QStringLiteral("Movimientos.Fecha < :stkFechaCalculo");
        // Any time in the option is dropped: for day 15 the limit is day 16 at 00:00, so a
        // movement at 23:59 on day 15 still counts.
        maker->SQLParams.append({QStringLiteral("stkFechaCalculo"), Variant(QDateTime(fecha.ToDateTime().date().addDays(1), QTime(0, 0)))});
    }
    condiciones << Condicion(maker, QStringLiteral("Movimientos.Almacen"), TFieldType::String, m_almacenes);
    // The conditions must be complete by now, as they are handed over here. The option is passed
    // negated: ticked, the flag is false.
    UnirInventario(maker, condiciones, !Marcada(QStringLiteral("SoloConMov")), true);
    if (!Marcada(QStringLiteral("MostrarSinStock"))) {
        // This filter works on the computed stock, not on single movements. In SQL it also drops a
        // line whose Stock is NULL, since NULL <> 0 is not true.
        TkxQueryFilter* f = maker->Filters.Add(kInventario373, QStringLiteral("Stock"));
        f->ExpressionIsSQL = true;
        f->Expression = QStringLiteral("<> 0");
    }
}

void TqrIventarioVariantes::BeforeGenerate(TLineReport*) { SetOnlyTotals(Marcada(QStringLiteral("SoloTotales"))); }

void TqrIventarioVariantes::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    if (partes.isEmpty() || partes.at(0).isEmpty()) return;
    const Variant fecha = Options.FindByName(kFecha373)->GetValue();
    // The inner block ends the hourglass before the modal window is shown.
    TkxModuleForm* w = nullptr;
    {
        TkxHourglass reloj;
        w = CreateModule(QStringLiteral("TqzPR002S"), this);
    }
    auto* detalle = dynamic_cast<products::TqzPR002S*>(w);
    if (!detalle) return;
    detalle->Producto = partes.at(0);
    // The text is a range open at its start and ending on the chosen day, matching the limit used
    // in DefinirConsulta.
    if (!fecha.IsEmpty() && fecha.ToDateTime().isValid())
        detalle->Fecha = QStringLiteral("..") + fecha.ToDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    // value() returns an empty text when the key has fewer parts, and an empty part adds no
    // filter.
    for (int i = 1; i <= 3; ++i)
        if (!partes.value(i).isEmpty())
            detalle->GetFieldFilters().Add(QStringLiteral("Movimientos"), QStringLiteral("Atributo%1").arg(i), partes.value(i));
    detalle->ShowModuleModal();
    FreeModule(detalle);
}

void TqzPR373::mfOnCreate()
{
    SetTitle(QStringLiteral("Inventario con Variantes"));
    report = new TqrIventarioVariantes(this);
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

} // namespace stock
