/*
 * Lists product and warehouse pairs that had stock-outs, with the count computed row by row
 * outside the SQL. DefinirConsulta joins the current stock and the last entry and exit dates to
 * each pair, while BeforeGenerate readies m_roturas for the period. FilterRecord then runs
 * m_roturas for the pair of the row and rejects it if the count is 0; the calculated column shows
 * the count left there. AfterGenerate releases what BeforeGenerate prepared.
 */
#include "stock/ui/qzPR358.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "stock/dmMovimientos.h"
#include "stock/qmProductos.h"

namespace stock {
namespace qzPR358 {

namespace {
const QString kStocks358 = QStringLiteral("ProductosStocks");
const QString kPeriodo358 = QStringLiteral("PeriodoCalculo");
} // namespace

TqrInventarioProductos::TqrInventarioProductos(QObject* owner) : TqrInformeStock(owner), m_roturas(new TqmProductoRoturasStock(this))
{
    // The whole selection rests on FilterRecord, so the row filter has to be on.
    UseRowFilter = true;
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<TdcProductosStocks>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
    // The order of these two fields is what FilterRecord relies on: element 0 is the product and
    // element 1 the warehouse.
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetResultFields().Add(kStocks358, QStringLiteral("Almacen"));
    // DrillDown reads the key in this same order, product first and then warehouse.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(kStocks358, QStringLiteral("Almacen"));
    Options.Add(QStringLiteral("Periodo Calculo"), kPeriodo358, ifText)->FilterKind = ifkDate;
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);
    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 150;
    DesignColumns.Add(QStringLiteral("Almacen"), kStocks358)->Width = 60;
    AddColumnaDerivada(QStringLiteral("STOCKS"), QStringLiteral("STOCK"), TFieldType::BCD, QStringLiteral("Stock Actual"), FormatoStocks(), 70);
    AddColumnaDerivada(QStringLiteral("ULT_ENT"), QStringLiteral("FechaUltimaEntrada"), TFieldType::DateTime, QStringLiteral("Fecha Última Entrada"),
                       QString(), 110);
    AddColumnaDerivada(QStringLiteral("ULT_SAL"), QStringLiteral("FechaUltimaSalida"), TFieldType::DateTime, QStringLiteral("Fecha Última Salida"),
                       QString(), 110);
    AddColumnaCalculada(QStringLiteral("_RoturaStock"), QStringLiteral("Roturas de Stock"), TLineContentsType::ctInteger,
                        QStringLiteral("#,##0;; "), true, true, [this](TLineReportCol* c, TLineSummaryLevel level) {
                            // m_roturas holds the result of one pair at a time, the last one
                            // calculated, so only detail lines take it; at a summary level nothing
                            // is written, as the count would be that of a single pair.
                            if (level == TLineSummaryLevel::slNone) c->SetAsInteger(m_roturas->Roturas);
                        });
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetOrder().Add(kStocks358, QStringLiteral("Almacen"));
}

void TqrInventarioProductos::DefinirConsulta(TkxQueryMaker* maker)
{
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"),
                     QStringLiteral("Codigo"), 0);
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"), kStocks358, QStringLiteral("Producto"), 0);
    const QString clave = QStringLiteral("Producto;Almacen");
    // The alias STOCKS, like ULT_ENT and ULT_SAL below, has to match the one given to
    // AddColumnaDerivada in the constructor, or the column would have no source.
    maker->Joins.Add(kStocks358, clave, QStringLiteral("STOCKS"), clave, 0)->SubSelect = StocksSQL();
    // One subselect for each direction: ULT_ENT gets "Movimientos.Tipo = 0" and ULT_SAL
    // "Movimientos.Tipo = 1", both leaving out Origen 1. The field name passed in is the one the
    // derived column reads.
    for (const auto& [alias, campo, tipo] : {std::tuple{"ULT_ENT", "FechaUltimaEntrada", 0}, std::tuple{"ULT_SAL", "FechaUltimaSalida", 1}})
        maker->Joins.Add(kStocks358, clave, QString::fromLatin1(alias), clave, 0)->SubSelect = UltimaFechaSQL(
            QString::fromLatin1(campo), QStringLiteral(" AND Movimientos.Tipo = %1 AND Movimientos.Origen <> 1").arg(tipo), true);
}

void TqrInventarioProductos::BeforeGenerate(TLineReport*)
{
    // The period goes in before Preparar, which comes last so that it finds it set.
    m_roturas->SetPeriodo(TextoOpcion(kPeriodo358));
    SetOnlyTotals(Marcada(QStringLiteral("SoloTotales")));
    m_roturas->Preparar();
}

void TqrInventarioProductos::AfterGenerate() { m_roturas->Despreparar(); }

// Sets reject only to true, so a row that the base class has turned down stays out whatever the
// count.
void TqrInventarioProductos::FilterRecord(const Variant& values, bool& reject)
{
    TqrInformeStock::FilterRecord(values, reject);
    // A single value is wrapped as a list of one; value(1) then gives a default Variant instead of
    // reading past the end.
    const VariantList v = values.IsArray() ? values.Elements() : VariantList{values};
    const QString almacen = v.value(1).IsEmpty() ? QString() : v.value(1).ToString().trimmed();
    // A product without a row of kept stocks has no warehouse: never listed.
    if (almacen.isEmpty()) {
        reject = true;
        return;
    }
    m_roturas->Producto = v.value(0).ToString().trimmed();
    m_roturas->SetFiltroAlmacen(almacen);
    // Product and warehouse have to be set first, since Calcular works on them and leaves its
    // result in Roturas.
    m_roturas->Calcular();
    if (m_roturas->Roturas == 0) reject = true;
}

void TqrInventarioProductos::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    // Without a product there is nothing to open. A key that holds only the product passes an
    // empty warehouse, as value(1) gives an empty string when the part is absent.
    if (partes.isEmpty() || partes.at(0).isEmpty()) return;
    AbrirMovimientos(partes.at(0), partes.value(1), QString());
}

} // namespace qzPR358

void TqzPR358::mfOnCreate()
{
    SetTitle(QStringLiteral("Informe de Roturas de Stock"));
    report = new qzPR358::TqrInventarioProductos(this);
    SetReport(report);
    // Reads Title(), so SetTitle has to come earlier.
    report->DesignTitle = QStringList{Title()};
}

} // namespace stock
