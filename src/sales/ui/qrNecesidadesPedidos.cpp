#include "sales/ui/qrNecesidadesPedidos.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "stock/dmMovimientos.h"

namespace sales {

namespace {

const QString kNecCab = QStringLiteral("DocumentosVentasCab");
const QString kNecLin = QStringLiteral("DocumentosVentasLin");
const QString kNecProductos = QStringLiteral("Productos");
const QString kNecStocks = QStringLiteral("ProductosStocks");
const QString kNecCantidad = QStringLiteral("Cantidad");
const QString kNecUnidades = QStringLiteral("Unidades");
// The stock of the line's product in its warehouse; empty when the
// product has no row in that warehouse.
const QString kNecStockAlmacen = QStringLiteral("StockAlmacen");

bool MismoCodigoNecesidades(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

void AgruparPorColumnas(const TkxQueryLineReport& report, TkxQueryMaker* maker)
{
    const auto group = [maker](const QString& table, const QString& field) {
        if (!maker->GroupBy.Find(table, field)) maker->GroupBy.Add(table, field);
    };
    for (const TkxQueryCols* list : {&report.GroupBy, &report.GroupBy2})
        for (int i = 0; i < list->Count(); ++i) group(list->Items(i)->TableName, list->Items(i)->FieldName);
    for (int i = 0; i < maker->Columns.Count(); ++i) {
        const TkxQueryCol* c = maker->Columns.Items(i);
        if (c->Aggregate) continue;
        if (c->ColType() == TkxQueryColType::qcExpression) maker->GroupBy.AddExpression(c->FieldName, c->Expression());
        else group(c->TableName, c->FieldName);
    }
}

Money TqrNecesidadesSegunPedidos::TFila::Faltas() const
{
    return StockActual < Unidades ? Unidades - StockActual : Money();
}

TqrNecesidadesSegunPedidos::TqrNecesidadesSegunPedidos(QObject* owner, TkxConnection* connection)
    : TkxQueryLineReport(owner), m_connection(connection ? NewConnectionLike(*connection, this) : nullptr)
{
    dcCabecera = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    dcStocks->SetMostrarProduccion(true);
    GetSources().Add(CreateDataComponent<products::TdcProductos>(this, m_connection));
    GetSources().Add(dcStocks);
    GetSources().Add(CreateDataComponent<TdcDocumentosVentasLin>(this, m_connection), QStringLiteral("Líneas"));
    GetSources().Add(dcCabecera, QStringLiteral("Cabecera"));
    GetSources().Add(CreateDataComponent<TdcClientes>(this, m_connection));

    FixedCols.Add(kNecLin, QStringLiteral("Producto"));
    FixedCols.Add(kNecLin, QStringLiteral("Descripcion"));
    FixedCols.Add(kNecLin, QStringLiteral("Almacen"));
    FixedCols.AddExpression(kNecCantidad, QStringLiteral("Sum(DocumentosVentasLin.Cantidad)"), kNecCantidad, TFieldType::BCD)->Aggregate =
        true;
    FixedCols.AddExpression(kNecUnidades, QStringLiteral("Sum(DocumentosVentasLin.Unidades)"), kNecUnidades, TFieldType::BCD)->Aggregate =
        true;
    // The stock reader's figure for the group's product and warehouse, read
    // by the same statement; the columns it names are grouped (DefineQuery).
    FixedCols
        .AddExpression(kNecStockAlmacen,
                       QStringLiteral("CASE WHEN COUNT(ProductosStocks.Producto) = 0 THEN NULL ELSE ") +
                           stock::StockActualSQL(QStringLiteral("DocumentosVentasLin.Empresa"),
                                                 QStringLiteral("DocumentosVentasLin.Producto"),
                                                 QStringLiteral("DocumentosVentasLin.Almacen")) +
                           QStringLiteral(" END"),
                       QStringLiteral("Stock Actual"), TFieldType::BCD)
        ->Aggregate = true;
    UseRowFilter = true;

    // The design a new user starts from: the line's product, description
    // and warehouse, then every figure, wide enough for its caption in two
    // lines.
    DesignColumns.Add(QStringLiteral("Producto"), kNecLin)->Width = 90;
    DesignColumns.Add(QStringLiteral("Descripcion"), kNecLin)->Width = 180;
    DesignColumns.Add(QStringLiteral("Almacen"), kNecLin)->Width = 60;
    // The summed quantities under their own captions; the stock columns
    // stay empty for a product without its row in the warehouse.
    const auto stockValue = [this](Money TFila::*member) {
        return [this, member](TLineReportCol* c) {
            if (m_fila.ConStock) c->SetAsCurrency(m_fila.*member);
        };
    };
    AddColumn("_TotalUnidades", "Unidades Pdtes.", 50, 64, [this](TLineReportCol* c) { c->SetAsCurrency(m_fila.Unidades); });
    AddColumn("_TotalCantidad", "Cantidad Pdte.", 50, 64, [this](TLineReportCol* c) { c->SetAsCurrency(m_fila.Cantidad); });
    AddColumn("_StockActual", "Stock Actual", 50, 64, stockValue(&TFila::StockActual));
    AddColumn("_Faltas", "Faltas", 50, 64, [this](TLineReportCol* c) { c->SetAsCurrency(m_fila.Faltas()); })->RedValues = 2;
    AddColumn("_PdteProducir", "Total Prevt. Entrada de Producción", 80, 140, stockValue(&TFila::PdteEntradaProduccion));
    AddColumn("_PdteProducirSalida", "Total Prevt. Salida a Producción", 80, 140, stockValue(&TFila::PdteSalidaProduccion));
    AddColumn("_TotalPdtServir", "Total Pdte. Servir", 80, 96, stockValue(&TFila::PdtServir));
    AddColumn("_TotalPdtRecibir", "Total Pdte. Recibir", 80, 96, stockValue(&TFila::PdtRecibir));
}

TkxQueryReportCol* TqrNecesidadesSegunPedidos::AddColumn(const char* name, const char* caption, int width, int designWidth,
                                                         std::function<void(TLineReportCol*)> value)
{
    TkxQueryReportCol* c = ReportColumns.Add(QString::fromLatin1(name));
    c->Title().SetCaption(QString::fromUtf8(caption));
    c->ContentsType = TLineContentsType::ctCurrency;
    c->Format = masters::RegistroEmpresaActiva().FmtCantidad;
    c->Alignment = TReportAlignment::Right;
    c->Title().Alignment = TReportAlignment::Right;
    c->Width = width;
    c->OnGetValue = [value = std::move(value)](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone) value(column);
    };
    TkxQueryReportCol* d = DesignColumns.Add(c->FieldName);
    d->Width = designWidth;
    d->Alignment = c->Alignment;
    d->Title().SetCaption(c->Title().Caption());
    d->Title().Alignment = c->Title().Alignment;
    return c;
}

void TqrNecesidadesSegunPedidos::SetTipoDoc(int tipo)
{
    dcCabecera->SetTipoDoc(tipo);
    m_tipoDoc = tipo;
}

void TqrNecesidadesSegunPedidos::DefineQuery(TkxQueryMaker* maker)
{
    TkxQueryLineReport::DefineQuery(maker);
    maker->Joins.Add(kNecCab, QStringLiteral("TipoDoc;Numero"), kNecLin, QStringLiteral("TipoDoc;Numero"), 2);
    maker->Joins.Add(kNecCab, QStringLiteral("VenCliente"), QStringLiteral("Clientes"), QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kNecLin, QStringLiteral("Producto"), kNecProductos, QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kNecLin, QStringLiteral("Producto;Almacen"), kNecStocks, QStringLiteral("Producto;Almacen"), 0);

    // Grouped by the user's grouping, by every plain column of the select
    // list, then by the warehouse and the product; the company of the lines
    // too, which the stock expression names.
    AgruparPorColumnas(*this, maker);
    const auto group = [maker](const QString& table, const QString& field) {
        if (!maker->GroupBy.Find(table, field)) maker->GroupBy.Add(table, field);
    };
    group(kNecLin, QStringLiteral("Almacen"));
    group(kNecProductos, QStringLiteral("Codigo"));
    group(kNecLin, QStringLiteral("Empresa"));

    // The rows of a product and warehouse follow each other, after the
    // user's own order, so that the lines merge them.
    for (const char* campo : {"Producto", "Almacen"}) {
        bool ordenado = false;
        for (int i = 0; i < maker->Order.Count() && !ordenado; ++i)
            ordenado = maker->Order.Items(i)->TableName.compare(kNecLin, Qt::CaseInsensitive) == 0 &&
                       maker->Order.Items(i)->FieldName.compare(QLatin1String(campo), Qt::CaseInsensitive) == 0;
        if (!ordenado) maker->Order.Add(kNecLin, QString::fromLatin1(campo));
    }

    // Pending documents of the report's kind; both values go through the
    // filter parser and reach the server bound.
    maker->Filters.Add(kNecCab, QStringLiteral("TipoDoc"))->Expression = QString::number(m_tipoDoc);
    maker->Filters.Add(kNecCab, QStringLiteral("Estado"))->Expression = QStringLiteral("0");
}

void TqrNecesidadesSegunPedidos::AfterOpenQuery(TkxQueryMaker* maker)
{
    TkxQueryLineReport::AfterOpenQuery(maker);
    const auto field = [maker](const QString& table, const QString& name) {
        const TkxQueryCol* c = maker->Columns.Find(table, name);
        return c ? c->Field : nullptr;
    };
    m_producto = field(kNecLin, QStringLiteral("Producto"));
    m_almacen = field(kNecLin, QStringLiteral("Almacen"));
    m_cantidad = field(QString(), kNecCantidad);
    m_unidades = field(QString(), kNecUnidades);
    m_stock = field(QString(), kNecStockAlmacen);
    m_pendientes = dcStocks->PendientesEmpresa(maker->Company);
}

void TqrNecesidadesSegunPedidos::BeforeGenerate(TLineReport* engine)
{
    TkxQueryLineReport::BeforeGenerate(engine);
    m_fila = TFila();
    // The list's engine is given a computed column's font colour as its
    // title's background: the titles keep the report's own.
    for (const auto& c : engine->Columns())
        if (ReportColumns.FindReportColumn(c->Name)) c->Title().SetColor(engine->Color);
}

void TqrNecesidadesSegunPedidos::FilterRecord(const Variant& values, bool& reject)
{
    TkxQueryLineReport::FilterRecord(values, reject);
    TDataSet* ds = DataSource();
    const QString producto = m_producto->AsString();
    const QString almacen = m_almacen->AsString();
    m_fila = TFila();
    m_fila.ConStock = !m_stock->IsNull();
    m_fila.StockActual = m_fila.ConStock ? m_stock->AsCurrency() : Money();
    // The adjacent rows of the same product and warehouse: summed, the
    // engine going on after the last of them.
    for (;;) {
        if (!MismoCodigoNecesidades(m_almacen->AsString(), almacen) || !MismoCodigoNecesidades(m_producto->AsString(), producto)) {
            ds->Prior();
            break;
        }
        m_fila.Cantidad += m_cantidad->AsCurrency();
        m_fila.Unidades += m_unidades->AsCurrency();
        ds->Next();
        if (ds->Eof()) break;
    }
    reject = m_fila.Cantidad.IsZero() && m_fila.Unidades.IsZero();
    if (reject || !m_fila.ConStock) return;
    const stock::TPendientesStock p = m_pendientes.value({producto, almacen});
    m_fila.PdtServir = p.PdtServir;
    m_fila.PdtRecibir = p.PdtRecibir;
    m_fila.PdteEntradaProduccion = p.PdteEntradaProduccion;
    m_fila.PdteSalidaProduccion = p.PdteSalidaProduccion;
}

} // namespace sales
