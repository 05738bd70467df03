/*
 * Lists the batches close to or past their expiry date, on top of a base report that breaks the
 * stock down by batch and date. The constructor declares columns, options and the parts of a
 * line's key. A run then goes through DefinirConsulta, which checks the days, limits the expiry
 * dates and keeps the warehouses used, and DrillDown later opens a line's movements for those same
 * warehouses.
 */
#include "stock/ui/qzPR362.h"

#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"

namespace stock {
namespace qzPR362 {

namespace {
const QString kInventario = QStringLiteral("Inventario");
const QString kDias = QStringLiteral("DiasParaCaducar");
const QString kDiasTitulo = QStringLiteral("Dias que faltan para Caducar");
} // namespace

TqrIventarioLotes::TqrIventarioLotes(QObject* owner)
    : TqrInventarioDerivado(owner, nullptr, {QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad")})
{
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    // The order of these three fields is the order in which DrillDown reads the key: product,
    // batch, expiry date.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(kInventario, QStringLiteral("NumeroSerie"));
    DrillDownFields.Add(kInventario, QStringLiteral("FechaCaducidad"));
    AddOpcionAlmacen();
    Options.Add(kDiasTitulo, kDias, ifInteger)->SetValue(Variant(30));

    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 160;
    AddColumnaDerivada(kInventario, QStringLiteral("NumeroSerie"), TFieldType::String, QStringLiteral("Lote"), QString(), 80);
    AddColumnaDerivada(kInventario, QStringLiteral("FechaCaducidad"), TFieldType::DateTime, QStringLiteral("Fecha Caducidad"), QString(), 72);
    AddColumnaDerivada(kInventario, QStringLiteral("Stock"), TFieldType::BCD, QStringLiteral("Stock"), FormatoStocks(), 70)->Total = true;
    // 30 units at 12 per package show 2.5; a package size of 0 or null shows 0 instead of dividing
    // by it.
    ExpressionCols.AddExpression(
        QStringLiteral("StockCalculadoPorEnvase"),
        QStringLiteral("CASE WHEN Productos.CantPorEnvase = 0 OR Productos.CantPorEnvase IS NULL THEN 0 ELSE (Inventario.Stock / Productos.CantPorEnvase) END"),
        QStringLiteral("Stock (por Envases)"), TFieldType::Float);
    GetOrder().Add(kInventario, QStringLiteral("FechaCaducidad"));
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
}

void TqrIventarioLotes::DefinirConsulta(TkxQueryMaker* maker)
{
    const Variant dias = Options.FindByName(kDias)->GetValue();
    if (dias.IsEmpty() || dias.ToInt() < 1) RaiseStop(kDiasTitulo + QStringLiteral(": Valor Incorrecto"));
    // Kept for DrillDown, so that the movements opened match the warehouses of the lines shown
    // even if the option changes afterwards.
    m_almacenes = AlmacenesOpcion();
    const QString almacen = Condicion(maker, QStringLiteral("Movimientos.Almacen"), TFieldType::String, m_almacenes);
    UnirInventario(maker, {almacen}, false, true);
    // Expiring within the days given, or already expired; never without a date.
    TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
    f->ExpressionIsSQL = true;
    f->Expression = QStringLiteral("(Inventario.FechaCaducidad > :stkSinCaducidad AND Inventario.FechaCaducidad <= :stkCaducaHasta)");
    // A null date fails this comparison too, which is what leaves out the batches without one.
    maker->SQLParams.append({QStringLiteral("stkSinCaducidad"), Variant(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))});
    // With 30 days on 10 March the limit is 9 April at midnight, and a batch dated that day still
    // enters.
    maker->SQLParams.append({QStringLiteral("stkCaducaHasta"), Variant(QDateTime(CurrentDate().addDays(dias.ToInt()), QTime(0, 0)))});
}

void TqrIventarioLotes::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    if (partes.isEmpty() || partes.at(0).isEmpty()) return;
    AbrirMovimientos(partes.at(0), m_almacenes, QString(), TextoONulo(partes.value(1)), TextoONulo(partes.value(2)));
}

} // namespace qzPR362

void TqzPR362::mfOnCreate()
{
    SetTitle(QStringLiteral("Inventario por Lotes (Próximos a Caducar)"));
    report = new qzPR362::TqrIventarioLotes(this);
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

} // namespace stock
