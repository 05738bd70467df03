/*
 * Works out what stock to replenish per product and lets the user act on the result.
 * DefinirConsulta checks the options, fixes the period and horizon, and joins the products to
 * subselects for stock, pending quantities, past sales and delivery time. For a record read,
 * FilterRecord gathers those figures, computes the line into m_linea and decides whether it stays;
 * the calculated columns print from that same m_linea. Once the report is shown, DrillDown notes
 * the product of a line in LineaProducto, and the menu and column actions work on it, opening
 * other windows by class name or creating purchase orders.
 */
#include "stock/ui/qzPR363.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/ui/qzDetalleStock.h"
#include "stock/stockSchema.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace stock {

namespace {

// These three names are the aliases of the subselects joined in DefinirConsulta as well as the
// table names of the columns, so both sides have to use the same constant.
const QString kCalculo363 = QStringLiteral("CALCULO_STOCK");
const QString kVentas363 = QStringLiteral("VENTAS_SIN_TEMPORADA");
const QString kProveedor363 = QStringLiteral("PROVEEDOR");
const QString kProductos363 = QStringLiteral("Productos");
const QString kPeriodoCaption363 = QStringLiteral("    según Período Histórico");
const QString kFechaCaption363 = QStringLiteral("Calcular nescesidades hasta Fecha");
const QString kUrgente363 = QStringLiteral("_StockAReponerUrgente");
const QString kPrevisto363 = QStringLiteral("_StockAReponerPrevisto");
const QString kMedia363 = QStringLiteral("_MediaSalidasSemanales");
// The product code's field in the generated report, table and column joined by an underscore; rows
// are searched by it after the run.
const QString kCodigo363 = QStringLiteral("Productos_Codigo");
const QString kFormato363 = QStringLiteral("#,##0.##;; ");

// Gives zero for a missing column, an unbound field or a null. Nulls are ordinary here: a product
// without orders or minimum stock finds no row in the left joins of the calculation.
Money Dinero363(const TkxQueryCol* c)
{
    if (!c || !c->Field || c->Field->IsNull()) return Money();
    return c->Field->AsCurrency();
}

} // namespace

TqrStockAReponerBase::TqrStockAReponerBase(QObject* owner) : TqrInformeStock(owner)
{
    // The row filter does more than reject records: FilterRecord also fills m_linea, from which
    // the calculated columns print.
    UseRowFilter = true;
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, Conexion()));
    GetSources().Add(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion()));
    GetResultFields().Add(kProductos363, QStringLiteral("Codigo"));
    DrillDownFields.Add(kProductos363, QStringLiteral("Codigo"));

    DesignColumns.Add(QStringLiteral("Codigo"), kProductos363)->Width = 70;
    DesignColumns.Add(QStringLiteral("Nombre"), kProductos363)->Width = 160;
    // The figures of the derived table, offered to the layout.
    const QString stocks = FormatoStocks();
    // Campo has to match an output name of BuildCalculoStockSQL. The titles carry accents and are
    // therefore read as UTF-8, while the field names are plain ASCII.
    const struct {
        const char* Campo;
        const char* Titulo;
        TFieldType Tipo;
        int Rojo;
    } extra[] = {
        {"StockActual", "Stock Actual", TFieldType::BCD, 1},
        {"StockMinimo", "Stock Mínimo", TFieldType::BCD, 0},
        {"PdteRecibir", "Pdt. Recibir", TFieldType::BCD, 0},
        {"PdteServir", "Pdt. Servir", TFieldType::BCD, 0},
        {"FechaUltimaSalida", "Fecha Últ. Salida", TFieldType::DateTime, 0},
        {"CantNecesaria", "Cant. Necesaria (Producción)", TFieldType::BCD, 0},
        {"CantAProducir", "Cant. a Producir", TFieldType::BCD, 0},
        {"CantPlanificada", "Cant. Planificada (Producción)", TFieldType::BCD, 0},
        {"PdteOrdenesAprovision", "Pdte. Ordenes Aprovision.", TFieldType::BCD, 2},
    };
    for (const auto& e : extra) {
        TkxQueryReportCol* c = AddColumnaDerivada(kCalculo363, QString::fromLatin1(e.Campo), e.Tipo, QString::fromUtf8(e.Titulo),
                                                  e.Tipo == TFieldType::BCD ? stocks : QString(), 80);
        c->RedValues = e.Rojo;
    }
    // What the line's computation reads besides them.
    for (const char* campo : {"CantConsumida", "CantProducida"})
        QueryMaker()->CalculatedColumns.AddExpression(QString::fromLatin1(campo), kCalculo363 + u'.' + QString::fromLatin1(campo),
                                                      QString::fromLatin1(campo), TFieldType::BCD)->TableName = kCalculo363;
    AddColumnaDerivada(kVentas363, QStringLiteral("SalidasPeriodo"), TFieldType::BCD, QStringLiteral("Salidas Periodo"), stocks, 80);
    AddColumnaDerivada(kProveedor363, QStringLiteral("PlazoEntrega"), TFieldType::Integer, QStringLiteral("Plazo Entrega"), QString(), 60);
    // The order of this list is a contract with Figuras, which pairs the columns by position with
    // its own list of destinations. A field added, removed or moved here needs the same change
    // there.
    for (const char* campo : {"StockActual", "StockMinimo", "PdteRecibir", "PdteServir", "CantNecesaria", "CantConsumida",
                              "CantProducida", "CantAProducir", "CantPlanificada", "PdteOrdenesAprovision"})
        m_fijas << FixedCols.Add(kCalculo363, QString::fromLatin1(campo));
    // Fixed columns, like those above, are what the computation reads, so it does not depend on
    // which columns the user leaves in the layout.
    m_colSalidas = FixedCols.Add(kVentas363, QStringLiteral("SalidasPeriodo"));
    m_colPlazo = FixedCols.Add(kProveedor363, QStringLiteral("PlazoEntrega"));

    // Pairs a column with the member of TLineaReposicion it prints, through a pointer to member,
    // so one loop and one lambda serve them all. Diseno is handed on when the column is created.
    const struct {
        const char* Nombre;
        const char* Titulo;
        Money TLineaReposicion::*Valor;
        bool Diseno;
    } calculadas[] = {
        {"_SalidasPrevistas", "Ventas Previstas", &TLineaReposicion::SalidasPrevistas, false},
        {"_MediaSalidasSemanales", "Media Ventas (por semana)", &TLineaReposicion::MediaSalidasSemanales, false},
        {"_PdteConsumo", "Pdt. Consumir", &TLineaReposicion::PdteConsumo, false},
        {"_PdteDeProducir", "Pdt. de Producir", &TLineaReposicion::PdteDeProducir, false},
        {"_StockDisponible", "Stock Virtual", &TLineaReposicion::StockDisponible, true},
        {"_StockAReponerUrgente", "Stock a Reponer (Urgente)", &TLineaReposicion::StockAReponerUrgente, true},
        {"_StockAReponerPrevisto", "Stock a Reponer", &TLineaReposicion::StockAReponerPrevisto, true},
    };
    for (const auto& c : calculadas)
        AddColumnaCalculada(QString::fromLatin1(c.Nombre), QString::fromUtf8(c.Titulo), TLineContentsType::ctCurrency, kFormato363,
                            false, c.Diseno,
                            [this, v = c.Valor](TLineReportCol* column, TLineSummaryLevel level) {
                                // m_linea holds the figures of a single product, so only detail
                                // lines take their value from it; at a summary level it would
                                // print the last product's figure as if it were the total.
                                if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_linea.*v);
                            })
            ->RedValues = 1;

    TkxInputField* calcular = AddOpcionSiNo(QStringLiteral("Calcular Ventas Previstas"), QStringLiteral("CalcularPrevisiones"), false);
    TkxInputField* periodo = Options.Add(kPeriodoCaption363, QStringLiteral("Periodo"), ifText);
    periodo->FilterKind = ifkDate;
    TkxInputField* serie = Options.Add(QStringLiteral("    y Serie"), QStringLiteral("Serie"), ifText);
    FillSeriesLetters(&serie->GetItems());
    for (TkxInputField* o : {calcular, periodo, serie}) {
        o->Group = QStringLiteral("Previsiones");
        o->GroupCaption = QStringLiteral("Previsión");
    }
    AddOpcionAlmacen();
    // Today is the earliest date that DefinirConsulta accepts without asking, so the untouched
    // default passes its check.
    Options.Add(kFechaCaption363, QStringLiteral("FechaPrevision"), ifDate)->SetValue(Variant(QDateTime(CurrentDate(), QTime(0, 0))));
    TkxInputField* mostrar = Options.Add(QStringLiteral("Mostrar"), QStringLiteral("Mostrar"), ifList);
    mostrar->GetItems() = QStringList{QStringLiteral("Solo con Stock a Reponer"), QStringLiteral("Solo con Movimiento (en el Periodo Previsión)"),
                                      QStringLiteral("Todos")};
    // The positions in this list are the values tested later: 0 keeps what needs replenishing, 1
    // is the one that DefinirConsulta ties to the sales forecast, 2 is the full list.
    mostrar->SetValue(Variant(0));

    // A new user's layout: the product, its figures and what to replenish.
    for (int i = DesignColumns.Count() - 1; i >= 0; --i)
        if (!QStringList{QStringLiteral("StockActual"), QStringLiteral("StockMinimo"), QStringLiteral("PdteRecibir"), QStringLiteral("PdteServir"),
                         QStringLiteral("_StockDisponible"), kUrgente363, kPrevisto363}
                 .contains(DesignColumns.GetItem(i)->FieldName))
            if (DesignColumns.GetItem(i)->SourceTable != kProductos363) DesignColumns.Delete(i);
    GetOrder().Add(kProductos363, QStringLiteral("Codigo"));
}

// Returns an invalid date for an empty or unreadable option, which DefinirConsulta handles in the
// same way as a date already past.
QDate TqrStockAReponerBase::FechaPrevision() const
{
    const Variant v = Options.FindByName(QStringLiteral("FechaPrevision"))->GetValue();
    return v.IsEmpty() || !v.ToDateTime().isValid() ? QDate() : v.ToDateTime().date();
}

// Forgets the product of the previous run, so that an action started before a new line is chosen
// finds no product and returns.
void TqrStockAReponerBase::BeforeDefineQuery() { LineaProducto.clear(); }

// Prepares a run in a fixed order: options are checked and completed first, then the horizon is
// set, and only then are the subselects built, because they read m_almacenes, m_desde, m_hasta and
// m_horizonte. Refusing a question or failing a check leaves by exception before anything is added
// to the query.
void TqrStockAReponerBase::DefinirConsulta(TkxQueryMaker* maker)
{
    m_almacenes = AlmacenesOpcion();
    const bool calcular = Marcada(QStringLiteral("CalcularPrevisiones"));
    const int mostrar = Options.FindByName(QStringLiteral("Mostrar"))->GetValue().ToInt();
    // Without the forecast the sales subselect returns no rows, so there would be no movement to
    // select by.
    if (mostrar == 1 && !calcular)
        RaiseStop(QStringLiteral("No es posible escoger la opción \"Mostrar: Solo con Movimiento\", si no activa la opción "
                                 "\"Calcular Ventas Previstas\""));
    const QDate hoy = CurrentDate();
    QDate prevision = FechaPrevision();
    if (!prevision.isValid() || prevision < hoy) {
        if (!WarningYesNo(u'"' + kFechaCaption363 + QStringLiteral("\" no puede ser inferior a la fecha actual\r\n"
                                                                   "¿Desea caclular hasta final del proximo trimestre?"),
                          QString(), 2))
            throw EAbort(QString());
        prevision = FinProximoTrimestre(hoy);
        // The date accepted is written back to the option, so the screen shows what was calculated
        // and a repeated run does not ask again.
        Options.FindByName(QStringLiteral("FechaPrevision"))->SetValue(Variant(QDateTime(prevision, QTime(0, 0))));
    }
    // Cleared on each run, because BeforeGenerate takes a non-empty m_periodo as the sign that the
    // sales column needs its period in the title.
    m_desde = m_hasta = QDate();
    m_periodo.clear();
    if (calcular) {
        TkxInputField* periodo = Options.FindByName(QStringLiteral("Periodo"));
        if (TextoOpcion(QStringLiteral("Periodo")).isEmpty()) {
            if (!WarningYesNo(QStringLiteral("Debe Indicar un ") + kPeriodoCaption363 + QStringLiteral("\r\n¿Desea poner el trimestre pasado?"),
                              QString(), 2))
                throw EAbort(QString());
            periodo->SetValue(Variant(QStringLiteral("Trimestre Pasado")));
        }
        TextToDateRange(PeriodNameToDateRangeText(TextoOpcion(QStringLiteral("Periodo")), hoy), m_desde, m_hasta);
        // A period with no end is given the farthest date, which the next check then turns down
        // for any forecast date up to that day.
        if (!m_hasta.isValid()) m_hasta = QDate(9999, 12, 31);
        // The past period has to end before the forecast date: with a forecast to 30 June, a
        // period ending on 29 June passes and one ending on 30 June stops.
        if (m_hasta >= prevision)
            RaiseStop(u'"' + kPeriodoCaption363 + QStringLiteral("\" no puede ser superior al valor de la opción \"") + kFechaCaption363 +
                      u'"');
        // The end has to be later than the start, so a period of a single day is refused, as is
        // one with no start.
        if (!m_desde.isValid() || m_hasta <= m_desde) RaiseStop(u'"' + kPeriodoCaption363 + QStringLiteral(": Incorrecto\""));
        m_periodo = m_desde.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" .. ") + m_hasta.toString(QStringLiteral("dd/MM/yyyy"));
    }
    // Has to come before the subselects are built, since BuildVentasSinTemporadaSQL looks in it to
    // know whether sales are wanted. FilterRecord uses it again for the lines.
    m_horizonte = HorizonteReposicion(calcular, prevision, hoy, m_desde, m_hasta);
    // Read before the figures: an order made meanwhile counts as made since.
    m_pendientesLeidos = PendienteRecibirProductos(*Conexion());

    // One parameter shared by name among all the subselects below.
    maker->SQLParams.append({QStringLiteral("stkEmpresa"), Variant(maker->Company)});
    // Up to the end of the forecast date.
    maker->SQLParams.append({QStringLiteral("stkPrevision"), Variant(QDateTime(prevision.addDays(1), QTime(0, 0)))});
    maker->Joins.Add(kProductos363, QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"), QStringLiteral("Codigo"), 0);
    // The subselects for the calculation and for the sales are grouped by product before they are
    // joined, so that joining them adds columns to a product and does not repeat its line.
    maker->Joins.Add(kProductos363, QStringLiteral("Codigo"), kCalculo363, QStringLiteral("Codigo"), 0)->SubSelect = BuildCalculoStockSQL(maker);
    maker->Joins.Add(kProductos363, QStringLiteral("Codigo"), kVentas363, QStringLiteral("Codigo"), 0)->SubSelect =
        BuildVentasSinTemporadaSQL(maker);
    // The delivery time comes through the product's usual supplier. A product without one has no
    // value here, and Figuras then takes 0.
    maker->Joins.Add(kProductos363, QStringLiteral("PreveedorHabitual"), kProveedor363, QStringLiteral("Proveedor"), 0)->SubSelect =
        QStringLiteral("SELECT F.Proveedor, F.PlazoEntrega FROM (%1) F WHERE F.Empresa = :stkEmpresa").arg(FuenteReposicion(QStringLiteral("Proveedores")));
}

// Builds the subselect with the stock figures of the company's products. Each source is summed by
// product on its own and then left joined, so a product with three orders to receive and two to
// serve still gives one row, not six with inflated sums.
QString TqrStockAReponerBase::BuildCalculoStockSQL(TkxQueryMaker* maker)
{
    const TkxDialect& d = maker->Dialect();
    // Turns the chosen warehouses into a condition on the column given, ready to follow a WHERE,
    // or into nothing when there is no restriction. It is called again for each source because the
    // column has another alias in each.
    const auto almacen = [&](const QString& columna) {
        const QString c = Condicion(maker, columna, TFieldType::String, m_almacenes);
        return c.isEmpty() ? QString() : QStringLiteral(" AND (") + c + u')';
    };
    QStringList joins;
    // The stock as one sum of the units signed by their kind: one
    // aggregate call a row of the kept totals instead of two.
    joins << QStringLiteral("LEFT JOIN (SELECT V.Producto, %1 AS STOCK FROM VistaProductosStocks V WHERE V.Empresa = :stkEmpresa%2 "
                            "GROUP BY V.Producto) STOCKS ON (Productos.Codigo = STOCKS.Producto)")
                 .arg(d.SumMoney(QStringLiteral("CASE V.Tipo WHEN 0 THEN V.Unidades WHEN 1 THEN -V.Unidades ELSE 0 END")),
                      almacen(QStringLiteral("V.Almacen")));
    // Adds the minimums of the warehouses chosen: 5 in one and 8 in another give 13. Those at zero
    // or null do not enter, and a product with none is left null.
    joins << QStringLiteral("LEFT JOIN (SELECT S.Producto, %1 AS StockMinimo FROM ProductosStocks S WHERE S.Empresa = :stkEmpresa "
                            "AND S.StockMinimo > 0%2 GROUP BY S.Producto) SMINIMO ON (Productos.Codigo = SMINIMO.Producto)")
                 .arg(d.SumMoney(QStringLiteral("S.StockMinimo")), almacen(QStringLiteral("S.Almacen")));
    // The orders' lines up to the forecast date, each from the source that
    // the area keeping them gives (none given: nothing).
    for (const auto& [fuente, alias, campo] :
         {std::tuple{"PdteRecibir", "UND_PDT_RECIBIR", "PdteRecibir"}, std::tuple{"PdteServir", "UND_PDT_SERVIR", "PdteServir"},
          std::tuple{"CantNecesaria", "PRODUCCION_NECESIDADES", "CantNecesaria"},
          std::tuple{"CantConsumida", "PRODUCCION_CONSUMO", "CantConsumida"},
          std::tuple{"CantProducida", "PRODUCCION_PRODUCIDO", "CantProducida"},
          std::tuple{"CantAProducir", "PRODUCCION_A_PRODUCIR", "CantAProducir"},
          std::tuple{"CantPlanificada", "PRODUCCION_PLANIFICADO", "CantPlanificada"},
          std::tuple{"PdteOrdenesAprovision", "ORDENES_APROVISIONAMIENTO_PDTES", "PdteOrdenesAprovision"}}) {
        const QString a = QString::fromLatin1(alias);
        // A source has to offer Empresa, Producto, Almacen, Fecha and Unidades under those names.
        // The parameter is midnight after the forecast date, hence the strict comparison; a line
        // without a date is left out. The texts go in through a single arg call, so a percent sign
        // inside one of them is not taken for another placeholder.
        joins << QStringLiteral("LEFT JOIN (SELECT F.Producto, %1 AS %2 FROM (%3) F WHERE F.Empresa = :stkEmpresa AND F.Fecha < :stkPrevision%4 "
                                "GROUP BY F.Producto) %5 ON (Productos.Codigo = %5.Producto)")
                     .arg(d.SumMoney(QStringLiteral("F.Unidades")), QLatin1String(campo), FuenteReposicion(QString::fromLatin1(fuente)),
                          almacen(QStringLiteral("F.Almacen")), a);
    }
    // The last exit of sales and of work orders: each product's movements
    // read newest first through the index by product and date, up to the
    // first such exit, instead of every exit of the company grouped.
    const QString ultimaSalida =
        QStringLiteral("(SELECT M.Fecha FROM Movimientos M WHERE M.Empresa = :stkEmpresa AND M.Producto = Productos.Codigo AND M.Tipo = 1 "
                       "AND M.Origen IN (5, 8) AND M.Fecha IS NOT NULL%1 ORDER BY M.Fecha DESC LIMIT 1)")
            .arg(almacen(QStringLiteral("M.Almacen")));
    // Starts from Productos, so a product without stock or orders is still present, with nulls.
    // The output names are the ones the constructor gave its columns, and the aliases are those of
    // the joins above.
    return QStringLiteral("SELECT Productos.Codigo AS Codigo, STOCKS.STOCK AS StockActual, SMINIMO.StockMinimo AS StockMinimo, "
                          "UND_PDT_RECIBIR.PdteRecibir AS PdteRecibir, UND_PDT_SERVIR.PdteServir AS PdteServir, "
                          "PRODUCCION_NECESIDADES.CantNecesaria AS CantNecesaria, PRODUCCION_CONSUMO.CantConsumida AS CantConsumida, "
                          "PRODUCCION_PRODUCIDO.CantProducida AS CantProducida, PRODUCCION_A_PRODUCIR.CantAProducir AS CantAProducir, "
                          "PRODUCCION_PLANIFICADO.CantPlanificada AS CantPlanificada, "
                          "ORDENES_APROVISIONAMIENTO_PDTES.PdteOrdenesAprovision AS PdteOrdenesAprovision, "
                          "%1 AS FechaUltimaSalida FROM Productos %2 WHERE Productos.Empresa = :stkEmpresa")
        .arg(ultimaSalida, joins.join(u' '));
}

// Builds the subselect with the units sold in the past period, limited to products with no season
// assigned, from which the coming sales are estimated.
QString TqrStockAReponerBase::BuildVentasSinTemporadaSQL(TkxQueryMaker* maker)
{
    const TkxDialect& d = maker->Dialect();
    const QString suma = d.SumMoney(QStringLiteral("F.Unidades"));
    const QString fuente = FuenteReposicion(QStringLiteral("Ventas"));
    // With the forecast off the query keeps its shape but returns no rows, so the SalidasPeriodo
    // column still exists. The period's parameters are not added in this case, as the text does
    // not mention them.
    if (!m_horizonte.CalcularPrevisiones)
        return QStringLiteral("SELECT F.Producto AS Codigo, %1 AS SalidasPeriodo FROM (%2) F WHERE 1 = 0 GROUP BY F.Producto").arg(suma, fuente);
    maker->SQLParams.append({QStringLiteral("stkDesde"), Variant(QDateTime(m_desde, QTime(0, 0)))});
    // The limit is midnight after the last day, compared with less than: a period to 31 March
    // takes in a sale on the 31st at any hour, and none on 1 April.
    maker->SQLParams.append({QStringLiteral("stkHasta"), Variant(QDateTime(m_hasta.addDays(1), QTime(0, 0)))});
    QString sql = QStringLiteral("SELECT F.Producto AS Codigo, %1 AS SalidasPeriodo FROM (%2) F JOIN Productos P ON (P.Empresa = F.Empresa "
                                 "AND P.Codigo = F.Producto) WHERE F.Empresa = :stkEmpresa AND P.Temporada IS NULL AND F.Fecha >= :stkDesde "
                                 "AND F.Fecha < :stkHasta")
                      .arg(suma, fuente);
    if (const QString c = Condicion(maker, QStringLiteral("F.Almacen"), TFieldType::String, m_almacenes); !c.isEmpty())
        sql += QStringLiteral(" AND (") + c + u')';
    // The series' letters as they are stored ("A" 1 ... "Z" 26, blank 0).
    QString serie = TextoOpcion(QStringLiteral("Serie")).toUpper();
    // Replaces letters standing alone and copies the rest as typed: "A..C" becomes "1..3", while
    // "AB" stays as it is because neither letter has a word boundary on both sides.
    if (!serie.isEmpty()) {
        static const QRegularExpression letra(QStringLiteral("\\b([A-Z])\\b"));
        QString numeros;
        qsizetype desde = 0;
        for (auto it = letra.globalMatch(serie); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Copies the text between the previous letter and this one, then the letter's position
            // in the alphabet: "C" minus "A" plus 1 is 3.
            numeros += serie.mid(desde, m.capturedStart() - desde) + QString::number(m.captured(1).at(0).unicode() - u'A' + 1);
            desde = m.capturedEnd();
        }
        // What follows the last letter; with no letter found, this is the whole text, so numbers
        // typed directly pass unchanged.
        numeros += serie.mid(desde);
        if (const QString c = Condicion(maker, QStringLiteral("F.Serie"), TFieldType::Smallint, numeros); !c.isEmpty())
            sql += QStringLiteral(" AND (") + c + u')';
    }
    // Products whose returns equal or exceed their sales are dropped, so a negative figure does
    // not reach the forecast.
    return sql + QStringLiteral(" GROUP BY F.Producto HAVING ") + suma + QStringLiteral(" > 0");
}

// Gathers the current record's figures into the structure that CalcularReposicion takes, with
// nulls read as zero.
TFigurasReposicion TqrStockAReponerBase::Figuras() const
{
    TFigurasReposicion f;
    // Same order as the fixed columns in the constructor. The loop below is bounded by m_fijas, so
    // that list must not grow longer than this one.
    Money* destino[] = {&f.StockActual, &f.StockMinimo, &f.PdteRecibir, &f.PdteServir, &f.CantNecesaria, &f.CantConsumida,
                        &f.CantProducida, &f.CantAProducir, &f.CantPlanificada, &f.PdteOrdenesAprovision};
    for (int i = 0; i < m_fijas.size(); ++i) *destino[i] = Dinero363(m_fijas.at(i));
    if (m_colSalidas->Field && !m_colSalidas->Field->IsNull()) f.SalidasPeriodo = m_colSalidas->Field->AsCurrency();
    f.PlazoEntrega = m_colPlazo->Field && !m_colPlazo->Field->IsNull() ? m_colPlazo->Field->AsInteger() : 0;
    return f;
}

void TqrStockAReponerBase::FilterRecord(const Variant& values, bool& reject)
{
    TqrInformeStock::FilterRecord(values, reject);
    const TFigurasReposicion f = Figuras();
    // Computed before deciding, since the decision needs the result, and left in the member for
    // the calculated columns of the same line.
    m_linea = CalcularReposicion(f, m_horizonte);
    reject = RechazarReposicion(Options.FindByName(QStringLiteral("Mostrar"))->GetValue().ToInt(), f, m_linea);
}

void TqrStockAReponerBase::BeforeGenerate(TLineReport* engine)
{
    LineaProducto.clear();
    // The name is compared by its ending because the column's full name may carry its table in
    // front, as in "Productos_Codigo". The title then tells which days the sales cover.
    for (TLineReportCol* c : engine->VisibleColumns())
        if (c->Name.endsWith(QLatin1String("SalidasPeriodo"), Qt::CaseInsensitive) && !m_periodo.isEmpty())
            c->Title().SetCaption(QStringLiteral("Salidas ") + m_periodo);
    // A click on a figure opens what explains it.
    AccionesPorColumna(engine, [this](const QString& columna) { AccionColumna(columna); });
}

// Unlike the batch reports, it opens nothing by itself: it only notes the product, the sole part
// of this report's key, for the actions that follow.
void TqrStockAReponerBase::DrillDown(const QString& key)
{
    const QStringList partes = PartesClave(key);
    LineaProducto = partes.value(0);
}

// Chooses the action by the ending of the column's name, whatever its case. Columns not named
// here, such as the sales of the period or the last exit date, open the product's movements.
void TqrStockAReponerBase::AccionColumna(const QString& nombre)
{
    const auto es = [&nombre](const char* campo) { return nombre.endsWith(QLatin1String(campo), Qt::CaseInsensitive); };
    if (es("PdteServir")) PendienteServir();
    else if (es("PdteRecibir")) PendienteRecibir();
    else if (es("StockActual")) Stocks();
    else if (es("_StockDisponible")) DetallePorDia();
    else if (es("CantPlanificada")) Planificaciones();
    else if (es(kUrgente363.toLatin1().constData()) || es(kPrevisto363.toLatin1().constData())) {
        auto* productos = CreateDataComponent<products::TdcProductos>(nullptr, Conexion());
        // The component is created without an owner, so this pointer is what frees it, on the
        // early return as well.
        const std::unique_ptr<products::TdcProductos> liberar(productos);
        if (!productos->SelectByPK(Variant(LineaProducto))) return;
        // What to replenish decides the window: a product made up of others gets a supply order,
        // the rest a purchase order.
        if (productos->IsConjunto()) CrearOrdenAprovisionamiento();
        else CrearPedidoCompra();
    } else if (es("_PdteConsumo")) PrevistoSalirProduccion();
    else if (es("_PdteDeProducir")) PrevistoEntrarProduccion();
    else if (es("Codigo") || es("Nombre") || es("StockMinimo")) FichaProducto();
    else if (es("PdteOrdenesAprovision")) VerOrdenesAprovisionamiento();
    else MovimientosPeriodo();
}

// An empty code gives -1, no row, without searching.
int TqrStockAReponerBase::FilaProducto(const QString& producto) const
{
    return producto.isEmpty() ? -1 : FilaDetalle({{kCodigo363, producto}});
}

// False as well while no report has been generated, since there is no engine yet.
bool TqrStockAReponerBase::TieneColumna(const QString& nombre) const { return Engine() && Engine()->FindColumnField(nombre); }

// Takes the forecast quantity when the forecast is on and its column is in the report, otherwise
// the urgent one. CrearPedidosAutomaticos makes the same choice, and the two have to agree.
Money TqrStockAReponerBase::GetCantidadAReponer() const
{
    const int fila = FilaProducto(LineaProducto);
    if (Marcada(QStringLiteral("CalcularPrevisiones")) && TieneColumna(kPrevisto363)) return ValorFila(fila, kPrevisto363);
    return ValorFila(fila, kUrgente363);
}

// Opens a window by its registered class name with the product as input, and does nothing if no
// product is chosen or the window cannot be created. The window is not modal and stays open after
// this returns, so it is not freed here.
void TqrStockAReponerBase::AbrirPorNombre(const QString& clase)
{
    if (LineaProducto.isEmpty()) return;
    if (TkxModuleForm* w = CreateModule(clase, this)) {
        w->Link().InputValue = Variant(LineaProducto);
        w->ShowModule();
    }
}

void TqrStockAReponerBase::CrearPedidoCompra()
{
    if (LineaProducto.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR516PC"), this);
    if (!w) return;
    w->Link().InputValue = Variant(LineaProducto);
    // The answer is kept before the window is freed, and anything but an acceptance leaves the
    // report's figures as they were.
    const bool ok = w->ShowModuleModal() == mrOk;
    FreeModule(w);
    if (!ok) return;
    const int fila = FilaProducto(LineaProducto);
    // With its quantities at zero the line is passed over by a later automatic order from this
    // same report, so it is not ordered twice.
    PonerACero(fila, kUrgente363);
    if (Marcada(QStringLiteral("CalcularPrevisiones"))) PonerACero(fila, kPrevisto363);
}

// Orders the lines of the report in three stages: collects those confirmed, has them all ordered
// at once, then reports what happened and shows the orders. It reads quantities from the generated
// report, not from the database, so the columns it needs must be in the layout.
void TqrStockAReponerBase::CrearPedidosAutomaticos()
{
    TLineReport* e = Engine();
    if (!e || !e->DataTable()) return;
    if (!TieneColumna(kCodigo363)) RaiseStop(QStringLiteral("Debe incluir en el Informe la columna \"Cód. de Producto\""));
    QString cantidad = kPrevisto363;
    if (!Marcada(QStringLiteral("CalcularPrevisiones")) || !TieneColumna(kPrevisto363)) {
        cantidad = kUrgente363;
        if (!TieneColumna(kUrgente363)) RaiseStop(QStringLiteral("Debe incluir en el Informe la columna \"Stock a Reponer\""));
    }
    // Every line from the first (whichever line the preview has selected),
    // asked first, ordered afterwards in one transaction.
    TLineReportTable* t = e->DataTable();
    TField* codigo = e->FindColumnField(kCodigo363);
    TField* tipo = t->FindField(QStringLiteral("#LT"));
    QList<TLineaPedidoReposicion> lineas;
    bool preguntar = true;
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& fila = t->RecordValues(r);
        // Only rows marked 0 are taken, so the quantity on a total row is not ordered as if it
        // were a product's.
        if (tipo && fila.at(tipo->Index()).ToInt() != 0) continue;
        const QString producto = fila.at(codigo->Index()).ToString().trimmed();
        const Money unidades = ValorFila(r, cantidad);
        if (producto.isEmpty() || unidades <= Money()) continue;
        // "Yes to all" takes this line and stops asking; "No" skips just this one. "Cancel" ends
        // the questions but keeps what was already accepted: two lines confirmed before it are
        // still ordered.
        if (preguntar) {
            const int respuesta = ShowMessageDlgEx(QStringLiteral("¿Confirma Pedido de esta Línea?"),
                                                   QString(), TMsgDlgType::mtConfirmation, mbYesNoCancelYesToAll, 1, false, 0);
            if (respuesta == mrCancel) break;
            if (respuesta == mrNo) continue;
            if (respuesta == mrYesToAll) preguntar = false;
        }
        // The row number travels along so the line can be set to zero afterwards. The last value
        // is what was pending to receive before the figures were read, or the type's default for a
        // product with nothing pending.
        lineas << TLineaPedidoReposicion{r, producto, unidades, m_pendientesLeidos.value(producto)};
    }
    TPedidosReposicion hechos;
    {
        // The inner block ends the wait cursor before the warnings below appear.
        TkxHourglass reloj;
        TpcPedidosStockAReponer pedidos(nullptr, Conexion());
        hechos = pedidos.Ejecutar(lineas);
    }
    for (const QString& p : hechos.SinProveedor) ShowWarning(QStringLiteral("El Producto ") + p + QStringLiteral(" no tiene asignado proveedor"));
    for (const QString& p : hechos.YaPedidos)
        ShowWarning(QStringLiteral("El Producto ") + p +
                    QStringLiteral(" se ha pedido desde otro puesto después de calcular el informe: no se pide otra vez"));
    // Only the rows reported as ordered are set to zero; those without a supplier or already
    // ordered elsewhere keep their quantity in view.
    for (int fila : hechos.Pedidas) PonerACero(fila, cantidad);
    if (hechos.Pedidos.isEmpty()) {
        ShowMessageKind(QStringLiteral("No se ha creado ningun Pedido"), QString(), TMsgDlgType::mtInformation);
    } else if (hechos.Pedidos.size() == 1) {
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPV202"))) {
            // A single order is opened directly by its key; the pairs returned hold the supplier
            // first and the order number second.
            w->Link().InputValue = Variant(VariantList{Variant(2), Variant(hechos.Pedidos.first().second)});
            w->Link().SetInputKind(QStringLiteral("PK"));
            w->ShowModule();
        }
    } else if (IsModuleClassRegistered(QStringLiteral("TqzPR516Lista"))) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR516Lista"), this);
        QStringList numeros;
        for (const auto& p : hechos.Pedidos) numeros << p.second;
        // The list window receives the numbers as one text, such as "101;102".
        w->Link().InputValue = Variant(numeros.join(u';'));
        w->ShowModuleModal();
        FreeModule(w);
    } else {
        // When the list window is not registered in the program, a message gives the numbers with
        // their suppliers instead.
        QStringList numeros;
        for (const auto& p : hechos.Pedidos) numeros << QStringLiteral("%1 (Proveedor %2)").arg(p.second).arg(p.first);
        ShowMessageKind(QStringLiteral("Pedidos de Compra creados:\r\n") + numeros.join(QStringLiteral("\r\n")), QString(),
                        TMsgDlgType::mtInformation);
    }
}

void TqrStockAReponerBase::DetallePorDia() { AbrirPorNombre(QStringLiteral("TqzPR580D")); }
// These two pass the warehouses of the last run, so the detail adds up over the same ones as the
// figure clicked.
void TqrStockAReponerBase::PendienteRecibir() { AbrirPendiente(QStringLiteral("TqzPR002R"), LineaProducto, m_almacenes); }
void TqrStockAReponerBase::PendienteServir() { AbrirPendiente(QStringLiteral("TqzPR002P"), LineaProducto, m_almacenes); }

void TqrStockAReponerBase::MovimientosPeriodo()
{
    if (LineaProducto.isEmpty()) return;
    // The warehouses are those of the last run, while the period is read from the option at this
    // moment; with the forecast off it may be empty.
    AbrirMovimientos(LineaProducto, m_almacenes, TextoOpcion(QStringLiteral("Periodo")));
}

void TqrStockAReponerBase::FichaProducto() { AbrirFichaProducto(LineaProducto); }

void TqrStockAReponerBase::Stocks()
{
    if (LineaProducto.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR032"), this);
    if (!w) return;
    // This window takes its input as a list, here with the product as its only element, and being
    // modal it is freed as soon as it closes.
    w->Link().InputValue = Variant(VariantList{Variant(LineaProducto)});
    w->ShowModuleModal();
    FreeModule(w);
}

// This and the actions below rely on AbrirPorNombre for the checks, so without a product chosen
// they do nothing.
void TqrStockAReponerBase::CrearOrdenAprovisionamiento() { AbrirPorNombre(QStringLiteral("TqzPR590")); }
void TqrStockAReponerBase::VerOrdenesAprovisionamiento() { AbrirPorNombre(QStringLiteral("TqzPR591")); }
void TqrStockAReponerBase::PlanificarProduccion() { AbrirPorNombre(QStringLiteral("TqzPR550")); }
void TqrStockAReponerBase::Planificaciones() { AbrirPorNombre(QStringLiteral("TqzPR581DD")); }
void TqrStockAReponerBase::PrevistoSalirProduccion() { AbrirPorNombre(QStringLiteral("TqzPR582DD")); }
void TqrStockAReponerBase::PrevistoEntrarProduccion() { AbrirPorNombre(QStringLiteral("TqzPR581DD")); }

void TqzPR363::mfOnCreate()
{
    SetTitle(QStringLiteral("Informe Stock a Reponer"));
    report = new TqrStockAReponer(this);
    using A = void (TqrStockAReponerBase::*)();
    // The order here is the order of the menu; an entry with no text and no action separates
    // groups.
    const std::pair<const char*, A> acciones[] = {
        {"Crear Pedido Compra", &TqrStockAReponerBase::CrearPedidoCompra},
        {"Crear Pedido Compra (Automático)", &TqrStockAReponerBase::CrearPedidosAutomaticos},
        {"", nullptr},
        {"Detalle por Día", &TqrStockAReponerBase::DetallePorDia},
        {"", nullptr},
        {"Pendiente Recibir", &TqrStockAReponerBase::PendienteRecibir},
        {"Pendiente Servir", &TqrStockAReponerBase::PendienteServir},
        {"", nullptr},
        {"Movimientos Periodo ", &TqrStockAReponerBase::MovimientosPeriodo},
        {"", nullptr},
        {"Ficha Producto", &TqrStockAReponerBase::FichaProducto},
        {"Stocks", &TqrStockAReponerBase::Stocks},
        {"", nullptr},
        {"Crear Orden Aprovisionamiento", &TqrStockAReponerBase::CrearOrdenAprovisionamiento},
        {"Ver Ordenes Aprovisionamiento", &TqrStockAReponerBase::VerOrdenesAprovisionamiento},
        {"", nullptr},
        {"Planificar Producción", &TqrStockAReponerBase::PlanificarProduccion},
        {"Planificaciones", &TqrStockAReponerBase::Planificaciones},
        {"", nullptr},
        {"Previsto Salir para Producción", &TqrStockAReponerBase::PrevistoSalirProduccion},
        {"Previsto Entrar de Producción", &TqrStockAReponerBase::PrevistoEntrarProduccion},
    };
    QList<QPair<QString, std::function<void()>>> lista;
    // The lambda copies the report pointer and the action, because it runs from the menu long
    // after this loop and its variables are gone.
    for (const auto& [texto, accion] : acciones)
        lista.append({QString::fromUtf8(texto), accion ? std::function<void()>([r = report, a = accion] { (r->*a)(); }) : nullptr});
    report->ViewerPopupMenu = TqrInformeStock::MenuLinea(this, lista);
    SetReport(report);
    report->DesignTitle = QStringList{Title()};
}

} // namespace stock
