/*
 * Sets up a line report over purchase delivery notes and works out its computed columns. The
 * constructor declares the sources, the date parts, the fixed columns and a value handler for each
 * computed column; DefineQuery joins the tables and empties the sums. On a detail line a handler
 * reads the current row through Fila(). AccumulateTotals adds that same row to m_sumas, from which
 * the two average columns take their totals, so a level must be read before ResetTotals clears it.
 */
#include "purchases/ui/qzPV320.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/pcDetallesProducto.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {

const QString kCab = QStringLiteral("AlbaranesComprasCab");
const QString kLin = QStringLiteral("AlbaranesComprasLin");
const QString kSoloTotales = QStringLiteral("SoloTotales");
const QString kImporteDL = QStringLiteral("_ImporteDL");
const QString kPrecioNeto = QStringLiteral("_PrecioNeto");
const QString kPrecioNeto2 = QStringLiteral("_PrecioNeto2");

// The computed columns: name and caption.
const struct {
    const QString& Nombre;
    const char* Titulo;
} kCalculadas[] = {{kImporteDL, "Importe (DL)"},
                   {kPrecioNeto, "Precio Neto Medio (Sobre Cant. a Facturar)"},
                   {kPrecioNeto2, "Precio Neto Medio (Sobre Cantidad)"}};

// The summary line's level: 0 the whole report, 1 to 4 the groups; -1 a
// detail line.
int NivelResumen(TLineSummaryLevel level) { return static_cast<int>(level) - 1; }

// A column absent from the query, a column without a field and a null value all give a default
// Money. Callers that must tell this from a real zero pass nulo, which is set to true in those
// three cases.
Money Cifra(const TkxQueryMaker* maker, const QString& tabla, const char* campo, bool* nulo = nullptr)
{
    const TkxQueryCol* col = maker->Columns.Find(tabla, QString::fromLatin1(campo));
    const TField* f = col ? col->Field : nullptr;
    if (nulo) *nulo = !f || f->IsNull();
    return f && !f->IsNull() ? f->AsCurrency() : Money();
}

} // namespace

TqrAlbaranesCompras::TqrAlbaranesCompras(QObject* owner, TkxConnection* connection)
    : TkxTablesLineReport(owner, connection, QStringLiteral("TqzPV302"))
{
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasCab>(this, connection), QStringLiteral("Cabecera"));
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasLin>(this, connection), QStringLiteral("Lineas"));
    AddSource<TdcProveedores>();
    AddSource<products::TdcProductos>();

    // The purchase's year, month, week and quarter.
    const TkxDialect& d = connection->Dialect();
    const QString fecha = kCab + QStringLiteral(".Fecha");
    // Plain whole numbers: the year without a thousands point.
    const QString entero = QStringLiteral("0");
    ExpressionCols.AddExpression(QStringLiteral("AnyoCompra"), d.YearOf(fecha), QString::fromUtf8("Año Compra"), TFieldType::Integer, entero);
    ExpressionCols.AddExpression(QStringLiteral("MesCompra"), d.MonthOf(fecha), QStringLiteral("Mes Compra"), TFieldType::Integer, entero);
    ExpressionCols.AddExpression(QStringLiteral("SemanaCompra"), d.WeekOf(fecha), QStringLiteral("Semana Compra"), TFieldType::Integer,
                                 entero);
    ExpressionCols.AddExpression(QStringLiteral("TrimestreCompra"), d.QuarterOf(fecha), QStringLiteral("Trimestre Compra"),
                                 TFieldType::Integer, entero);

    // What the computed columns read, whatever the view shows.
    for (const char* campo : {"Importe", "Cantidad", "CantAFacturar", "Linea"}) FixedCols.Add(kLin, QString::fromLatin1(campo));
    // The rate belongs to the note, not to its lines. If this column were not in the query, Fila()
    // would find no rate and hand 0 to the conversion.
    FixedCols.Add(kCab, QStringLiteral("Cotizacion"));

    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    for (const auto& c : kCalculadas) {
        TkxQueryReportCol* col = ReportColumns.Add(c.Nombre);
        col->Title().SetCaption(QString::fromUtf8(c.Titulo));
        col->ContentsType = TLineContentsType::ctCurrency;
        col->Alignment = TReportAlignment::Right;
        col->Title().Alignment = TReportAlignment::Right;
        // The first column is an amount and takes the company's currency format; the two averages
        // are unit prices and take its cost price format.
        col->Format = c.Nombre == kImporteDL ? empresa.FmtMoneda : empresa.FmtPrecioCoste;
    }
    // The result of FindReportColumn is used without a null test because the loop above has just
    // added the column. An entry taken out of kCalculadas must take its handler with it.
    ReportColumns.FindReportColumn(kImporteDL)->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        // A total line adds up the lines' values (the engine's own sum).
        if (level != TLineSummaryLevel::slNone) return;
        const TFila f = Fila();
        if (f.HayLinea) column->SetAsCurrency(products::ImporteMonedaLocal(f.Importe, f.Cotizacion));
    };
    ReportColumns.FindReportColumn(kPrecioNeto)->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level != TLineSummaryLevel::slNone) {
            // An average cannot be totalled by adding the lines' prices. At a rate of 1, lines of
            // 100 over 10 units and 30 over 1 unit have prices 10 and 30, but together cost 130
            // over 11, about 11.82. So the total comes from the accumulated amounts and
            // quantities.
            column->SetAsCurrency(m_sumas.PrecioSobreCantAFacturar(NivelResumen(level)));
            return;
        }
        const TFila f = Fila();
        if (f.HayLinea) column->SetAsCurrency(PrecioNetoMedio(f.Importe, f.CantAFacturar));
    };
    ReportColumns.FindReportColumn(kPrecioNeto2)->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level != TLineSummaryLevel::slNone) {
            column->SetAsCurrency(m_sumas.PrecioSobreCantidad(NivelResumen(level)));
            return;
        }
        const TFila f = Fila();
        if (f.HayLinea) column->SetAsCurrency(PrecioNetoMedio(f.Importe, f.Cantidad));
    };

    Options.Add(QStringLiteral("Solo Totales"), kSoloTotales, ifBoolean)->SetValue(Variant(false));
    DrillDownFields.Add(kLin, QStringLiteral("Numero"));
    DrillDownFields.Add(kLin, QStringLiteral("Linea"));

    // The view a new user starts from, its computed columns totalled.
    AddDesignColumns("AlbaranesComprasCab", {"Numero", "Fecha", "ComProveedor"});
    AddDesignColumns("Proveedores", {"Nombre"});
    AddDesignColumns("AlbaranesComprasLin", {"Producto", "Descripcion", "Cantidad", "CantAFacturar", "Importe"});
    for (const auto& c : {kImporteDL, kPrecioNeto}) {
        const TkxQueryReportCol* rc = ReportColumns.FindReportColumn(c);
        TkxQueryReportCol* col = DesignColumns.Add(c);
        col->Title().SetCaption(rc->Title().Caption());
        col->Title().Alignment = TReportAlignment::Right;
        col->Alignment = TReportAlignment::Right;
        col->ContentsType = TLineContentsType::ctCurrency;
        col->Total = true;
        // The average price's long caption on one line.
        if (c == kPrecioNeto) col->Width = 270;
    }
    // Numero after Fecha keeps the lines of one note together when several notes share a date.
    GetOrder().Add(kCab, QStringLiteral("Fecha"));
    GetOrder().Add(kCab, QStringLiteral("Numero"));
    GetOrder().Add(kLin, QStringLiteral("Linea"));
}

void TqrAlbaranesCompras::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "AlbaranesComprasCab", "Numero", "AlbaranesComprasLin", "Numero");
    Join(maker, "AlbaranesComprasCab", "ComProveedor", "Proveedores", "Codigo");
    Join(maker, "AlbaranesComprasLin", "Producto", "Productos", "Codigo");
    // A report that is run again would otherwise carry the previous run's sums into its averages.
    m_sumas.ReiniciarTodos();
}

void TqrAlbaranesCompras::BeforeFillReport()
{
    // The computed columns keep their captions, right-aligned, in every view.
    for (int i = 0; i < DesignColumns.Count(); ++i) {
        TkxQueryReportCol* col = DesignColumns.GetItem(i);
        // A computed column has no source table. A table's own field is skipped here and keeps the
        // caption the user gave it, even if its name matched.
        if (!col->SourceTable.isEmpty()) continue;
        for (const auto& c : kCalculadas)
            if (col->FieldName.compare(c.Nombre, Qt::CaseInsensitive) == 0) {
                col->Title().SetCaption(QString::fromUtf8(c.Titulo));
                col->Alignment = TReportAlignment::Right;
                col->Title().Alignment = TReportAlignment::Right;
            }
    }
}

void TqrAlbaranesCompras::BeforeGenerate(TLineReport*)
{
    const TkxInputField* solo = Options.FindByName(kSoloTotales);
    // Called with false as well, so that a run without the option undoes the setting of an earlier
    // run. A missing or empty option counts as false.
    SetOnlyTotals(solo && !solo->GetValue().IsEmpty() && solo->GetValue().ToBool());
}

TqrAlbaranesCompras::TFila TqrAlbaranesCompras::Fila() const
{
    TFila f;
    bool sinLinea = true;
    // Only the null flag matters here, not the number: an empty Linea marks the row of a note
    // without lines, on which the detail handlers set no value.
    Cifra(QueryMaker(), kLin, "Linea", &sinLinea);
    f.HayLinea = !sinLinea;
    f.Importe = Cifra(QueryMaker(), kLin, "Importe");
    f.Cantidad = Cifra(QueryMaker(), kLin, "Cantidad");
    f.CantAFacturar = Cifra(QueryMaker(), kLin, "CantAFacturar");
    const TkxQueryCol* cot = QueryMaker()->Columns.Find(kCab, QStringLiteral("Cotizacion"));
    // A missing or null rate becomes 0, not 1, so such a row is not taken as already being in
    // local currency.
    f.Cotizacion = cot && cot->Field && !cot->Field->IsNull() ? cot->Field->AsFloat() : 0;
    return f;
}

void TqrAlbaranesCompras::AccumulateTotals()
{
    const TFila f = Fila();
    // The amount is converted before it is added, since the notes under one total may have
    // different rates. Both quantities have the same type, so the compiler would not notice if
    // they were swapped.
    m_sumas.Sumar(products::ImporteMonedaLocal(f.Importe, f.Cotizacion), f.CantAFacturar, f.Cantidad);
}

void TqrAlbaranesCompras::ResetTotals(TLineSummaryLevel level)
{
    // NivelResumen gives -1 for slNone, which is no summary level and must not reach m_sumas; the
    // next value gives 0, the whole report.
    if (level != TLineSummaryLevel::slNone) m_sumas.Reiniciar(NivelResumen(level));
}

void TqzPV320::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Albaranes Compras"));
    // Opened before the report is built, because the report's constructor already uses the
    // connection for its sources and its SQL dialect.
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    report = new TqrAlbaranesCompras(this, conexion);
    SetReport(report);
}

} // namespace purchases
