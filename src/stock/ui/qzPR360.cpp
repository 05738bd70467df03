/*
 * Lists stock by product, batch and expiry date and values it at the manual cost of the batch. The
 * constructor declares the options and columns; DefinirConsulta turns the options into conditions
 * on the movements, joins the resulting inventory and then the manual costs to it. The value of a
 * line is worked out from two fixed columns while the report runs, and DrillDown opens the
 * movements behind a line.
 */
#include "stock/ui/qzPR360.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "stock/dmLotesCostes.h"

namespace stock {
namespace qzPR360 {

namespace {
const QString kInventario = QStringLiteral("Inventario");
const QString kCostes = QStringLiteral("ProductosLotesCostesManuales");
} // namespace

// The two names handed to the base are the fields that split a product's stock; the join to the
// costs and the drill-down key use the same pair.
TqrIventarioLotes::TqrIventarioLotes(QObject* owner)
    : TqrInventarioDerivado(owner, nullptr, {QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad")})
{
    GetSources().Add(CreateDataComponent<TdcProductosLotesCostesManuales>(this, Conexion()));
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    // DrillDown takes the parts of the key by position: 0 product, 1 batch, 2 expiry date.
    DrillDownFields.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DrillDownFields.Add(kInventario, QStringLiteral("NumeroSerie"));
    DrillDownFields.Add(kInventario, QStringLiteral("FechaCaducidad"));
    AddOpcionAlmacen();
    TkxInputField* periodo = Options.Add(QStringLiteral("Periodo"), QStringLiteral("PeriodoActual"), ifText);
    periodo->FilterKind = ifkDate;
    AddOpcionSiNo(QStringLiteral("Solo con Movimiento"), QStringLiteral("SoloConMov"), true);
    AddOpcionSiNo(QStringLiteral("Mostrar Sin Stock"), QStringLiteral("MostrarSinStock"), true);
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);

    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 160;
    AddColumnaDerivada(kInventario, QStringLiteral("NumeroSerie"), TFieldType::String, QStringLiteral("Lote"), QString(), 80);
    AddColumnaDerivada(kInventario, QStringLiteral("FechaCaducidad"), TFieldType::DateTime, QStringLiteral("Fecha Caducidad"), QString(), 72);
    AddColumnaDerivada(kInventario, QStringLiteral("Stock"), TFieldType::BCD, QStringLiteral("Stock"), FormatoStocks(), 70)->Total = true;
    TkxQueryReportCol* coste = DesignColumns.Add(QStringLiteral("Coste"), kCostes);
    coste->Title().SetCaption(QStringLiteral("Coste"));
    coste->Format = FormatoPrecioCoste();
    coste->Alignment = TReportAlignment::Right;
    coste->Width = 65;
    coste->Title().Alignment = TReportAlignment::Right;
    // The value: the manual cost times the stock, exact; empty without a cost.
    m_colCoste = FixedCols.Add(kCostes, QStringLiteral("Coste"));
    // The formula reads cost and stock through these fixed columns, apart from the design columns
    // that show them.
    m_colStock = FixedCols.Add(kInventario, QStringLiteral("Stock"));
    AddColumnaCalculada(QStringLiteral("ValorStock"), QStringLiteral("Valor Stock"), TLineContentsType::ctCurrency,
                        FormatoPrecioCoste(), true, true, [this](TLineReportCol* c, TLineSummaryLevel level) {
                            // Summary levels and lines without a manual cost are left unset, so a
                            // missing cost is not shown as a value of zero.
                            if (level != TLineSummaryLevel::slNone || !m_colCoste->Field || m_colCoste->Field->IsNull()) return;
                            // A null stock counts as a default Money(). With a cost of 2.50 and a
                            // stock of 40 the line is worth 100.
                            const Money stock =
                                m_colStock->Field && !m_colStock->Field->IsNull() ? m_colStock->Field->AsCurrency() : Money();
                            c->SetAsCurrency(m_colCoste->Field->AsCurrency() * stock);
                        });
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
}

void TqrIventarioLotes::DefinirConsulta(TkxQueryMaker* maker)
{
    // Date and warehouse are conditions on Movimientos, so they go into UnirInventario with the
    // inventory and not into maker->Filters.
    const QString periodo = Condicion(maker, QStringLiteral("Movimientos.Fecha"), TFieldType::DateTime, TextoOpcion(QStringLiteral("PeriodoActual")));
    const QString almacen = Condicion(maker, QStringLiteral("Movimientos.Almacen"), TFieldType::String, TextoOpcion(QStringLiteral("Almacen")));
    // The option is passed inverted: "Solo con Movimiento" starts as yes, which gives false here.
    UnirInventario(maker, {periodo, almacen}, !Marcada(QStringLiteral("SoloConMov")), false);
    // Needs the inventory joined above. The fields pair up by position, so the batch is
    // NumeroSerie on the inventory side and Lote on the cost side.
    maker->Joins.Add(kInventario, QStringLiteral("Empresa;Producto;NumeroSerie;FechaCaducidad"), kCostes,
                     QStringLiteral("Empresa;Producto;Lote;FechaCaducidad"), 0);
    if (!Marcada(QStringLiteral("MostrarSinStock"))) {
        TkxQueryFilter* f = maker->Filters.Add(kInventario, QStringLiteral("Stock"));
        f->ExpressionIsSQL = true;
        // Drops negative stock as well as zero: of batches with -5, 0 and 3 only the last stays.
        // ExpressionIsSQL marks the text as SQL to be used as written.
        f->Expression = QStringLiteral("> 0");
    }
}

void TqrIventarioLotes::BeforeGenerate(TLineReport*) { SetOnlyTotals(Marcada(QStringLiteral("SoloTotales"))); }

void TqrIventarioLotes::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    // A key without a product opens nothing.
    if (partes.isEmpty() || partes.at(0).isEmpty()) return;
    // The warehouse is the text of the option, since the lines are not split by warehouse. Batch
    // and expiry date go through TextoONulo, so a line that lacks one of them is told apart from a
    // search without that condition.
    AbrirMovimientos(partes.at(0), TextoOpcion(QStringLiteral("Almacen")), QString(), TextoONulo(partes.value(1)),
                     TextoONulo(partes.value(2)));
}

} // namespace qzPR360

void TqzPR360::mfOnCreate()
{
    SetTitle(QStringLiteral("Inventario por Lotes"));
    report = new qzPR360::TqrIventarioLotes(this);
    // Takes the title just set, so SetTitle has to stay above.
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

} // namespace stock
