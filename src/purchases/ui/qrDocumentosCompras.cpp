/*
 * Builds the columns, computed values, joins and starting views of three purchase reports on one
 * shared base. A constructor registers the sources, the fixed columns and the computed columns,
 * then lays out the starting view; the reports over several tables add their joins later, in
 * DefineQuery. While a report runs, the callbacks kept in the computed columns read the current
 * row through the query maker, so the fields they use are registered as fixed columns. Computed
 * columns must be registered before the starting view refers to them, and widths are set once that
 * view's columns exist.
 */
#include "purchases/ui/qrDocumentosCompras.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/pcDetallesProducto.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {

// Ties the option created in the constructor to its lookup in BeforeGenerate; a different name in
// either place would leave the option without effect.
const QString kListadoSoloTotales = QStringLiteral("SoloTotales");
// Thousands are grouped and up to three decimals shown, without trailing zeros: 2.500 shows one
// decimal and 3 shows none.
const QString kListadoFormatoFlotante = QStringLiteral("#,##0.###");


} // namespace

// ------------------------------------------------------------ shared

TqrListadoCompras::TqrListadoCompras(QObject* owner, TkxConnection* connection, const QString& drillWindow)
    : TkxTablesLineReport(owner, connection, drillWindow)
{
    Options.Add(QStringLiteral("Solo Totales"), kListadoSoloTotales, ifBoolean)->SetValue(Variant(false));
}

// Registers the column without a source table, which is how BeforeFillReport later tells computed
// columns from database ones. The column is returned so that the caller can attach its OnGetValue.
TkxQueryReportCol* TqrListadoCompras::Calculada(const QString& nombre, const char* titulo, TLineContentsType tipo,
                                                const QString& formato)
{
    TkxQueryReportCol* col = ReportColumns.Add(nombre);
    col->Title().SetCaption(QString::fromUtf8(titulo));
    col->Title().Alignment = TReportAlignment::Right;
    col->Alignment = TReportAlignment::Right;
    col->ContentsType = tipo;
    col->Format = formato;
    return col;
}

void TqrListadoCompras::CalculadaImporte(const QString& nombre, const char* titulo, std::function<std::optional<Money>()> valor)
{
    Calculada(nombre, titulo, TLineContentsType::ctCurrency, masters::RegistroEmpresaActiva().FmtMoneda)->OnGetValue =
        [valor](TLineReportCol* column, TLineSummaryLevel level) {
            // Summary levels are left to the engine's own totals; setting the detail value here
            // would overwrite a sum with the figure of one row.
            if (level != TLineSummaryLevel::slNone) return;
            if (const std::optional<Money> v = valor()) column->SetAsCurrency(*v);
        };
}

// Works as CalculadaImporte does, but for plain numbers such as weights and volumes, which take
// the fixed format instead of the company's currency format.
void TqrListadoCompras::CalculadaFlotante(const QString& nombre, const char* titulo, std::function<std::optional<double>()> valor)
{
    Calculada(nombre, titulo, TLineContentsType::ctFloat, kListadoFormatoFlotante)->OnGetValue =
        [valor](TLineReportCol* column, TLineSummaryLevel level) {
            if (level != TLineSummaryLevel::slNone) return;
            if (const std::optional<double> v = valor()) column->SetAsFloat(*v);
        };
}

void TqrListadoCompras::DisenoCalculada(const QString& nombre)
{
    // The column must already have been registered through Calculada, because its caption and
    // contents type are copied from there.
    const TkxQueryReportCol* rc = ReportColumns.FindReportColumn(nombre);
    TkxQueryReportCol* col = DesignColumns.Add(nombre);
    col->Title().SetCaption(rc->Title().Caption());
    col->Title().Alignment = TReportAlignment::Right;
    col->Alignment = TReportAlignment::Right;
    col->ContentsType = rc->ContentsType;
    col->Width = 110;
    col->Total = true;
}

void TqrListadoCompras::AnchosDiseno()
{
    // Columns are matched by field name alone, whatever their table, so "Nombre" covers both the
    // supplier's name in the document list and the name held on the invoice in the journals.
    // Columns not named here keep their width.
    const struct {
        const char* Campo;
        int Ancho;
    } anchos[] = {{"Nombre", 200}, {"FraProveedor", 110}, {"NIF", 90}, {"Descripcion", 220}};
    for (int i = 0; i < DesignColumns.Count(); ++i)
        for (const auto& a : anchos)
            if (DesignColumns.GetItem(i)->FieldName == QString::fromLatin1(a.Campo)) DesignColumns.GetItem(i)->Width = a.Ancho;
}

bool TqrListadoCompras::Nula(const char* tabla, const char* campo) const
{
    // Three cases count as null: the column is not in the query, it has no field bound to it, or
    // the field is null on the current row. Callers can therefore ask for a column without
    // checking first that the query holds it.
    const TkxQueryCol* col = QueryMaker()->Columns.Find(QString::fromLatin1(tabla), QString::fromLatin1(campo));
    return !col || !col->Field || col->Field->IsNull();
}

Money TqrListadoCompras::Cifra(const char* tabla, const char* campo) const
{
    // Null becomes zero, so sums go on when a part is missing. The test also guarantees that the
    // column and its field exist for the lookup that follows.
    if (Nula(tabla, campo)) return Money();
    return QueryMaker()->Columns.Find(QString::fromLatin1(tabla), QString::fromLatin1(campo))->Field->AsCurrency();
}

double TqrListadoCompras::Flotante(const char* tabla, const char* campo) const
{
    // Zero for null here as well: a product without a weight gives a line weight of 0, not an
    // empty cell.
    if (Nula(tabla, campo)) return 0;
    return QueryMaker()->Columns.Find(QString::fromLatin1(tabla), QString::fromLatin1(campo))->Field->AsFloat();
}

void TqrListadoCompras::BeforeFillReport()
{
    // The computed columns keep their captions, right-aligned, in every view.
    for (int i = 0; i < DesignColumns.Count(); ++i) {
        TkxQueryReportCol* col = DesignColumns.GetItem(i);
        // Database columns keep the caption and alignment of the view; the computed ones have no
        // source table and go on to be matched by name.
        if (!col->SourceTable.isEmpty()) continue;
        if (const TkxQueryReportCol* rc = ReportColumns.FindReportColumn(col->FieldName)) {
            col->Title().SetCaption(rc->Title().Caption());
            col->Alignment = TReportAlignment::Right;
            col->Title().Alignment = TReportAlignment::Right;
        }
    }
}

void TqrListadoCompras::BeforeGenerate(TLineReport*)
{
    // A missing option or one without a value counts as unticked, and the value is tested for
    // empty before it is read as a boolean.
    const TkxInputField* solo = Options.FindByName(kListadoSoloTotales);
    SetOnlyTotals(solo && !solo->GetValue().IsEmpty() && solo->GetValue().ToBool());
}

// ------------------------------------------------------------ quotes and orders

TqrDocumentosCompras::TqrDocumentosCompras(QObject* owner, TkxConnection* connection, int tipoDoc)
    : TqrListadoCompras(owner, connection, tipoDoc == 1 ? QStringLiteral("TqzPV102") : QStringLiteral("TqzPV202")), m_tipoDoc(tipoDoc)
{
    // The header component is kept in a member, unlike the other sources, because it has to be
    // told the document kind and is reachable from outside the report.
    dcCab = CreateDataComponent<TdcDocumentosComprasCab>(this, connection);
    dcCab->SetTipoDoc(tipoDoc);
    GetSources().Add(dcCab, QStringLiteral("Cabecera"));
    GetSources().Add(CreateDataComponent<TdcDocumentosComprasLin>(this, connection), QStringLiteral("Lineas"));
    AddSource<TdcProveedores>();
    AddSource<products::TdcProductos>();

    // These are the fields the callbacks below read. Without them in the query Nula would answer
    // true, and the computed cells would come out empty or zero whenever the view did not show the
    // fields itself.
    for (const char* campo : {"Importe", "Cantidad"}) FixedCols.Add(QStringLiteral("DocumentosComprasLin"), QString::fromLatin1(campo));
    FixedCols.Add(QStringLiteral("DocumentosComprasCab"), QStringLiteral("Cotizacion"));
    for (const char* campo : {"PesoBruto", "PesoNeto", "Volumen"}) FixedCols.Add(QStringLiteral("Productos"), QString::fromLatin1(campo));

    CalculadaImporte(QStringLiteral("_ImporteDL"), "Importe (DL)", [this]() -> std::optional<Money> {
        // A line without an amount leaves the cell empty instead of showing a converted zero.
        if (Nula("DocumentosComprasLin", "Importe")) return std::nullopt;
        return products::ImporteMonedaLocal(Cifra("DocumentosComprasLin", "Importe"), Flotante("DocumentosComprasCab", "Cotizacion"));
    });
    const struct {
        const char *Nombre, *Titulo, *Campo;
    } medidas[] = {{"_PesoBruto", "Peso Bruto", "PesoBruto"}, {"_PesoNeto", "Peso Neto", "PesoNeto"}, {"_Volumen", "Volumen", "Volumen"}};
    for (const auto& m : medidas) {
        // The callback outlives this loop and the table it walks, so it captures the pointer by
        // value; the text it points to is a literal and lasts as long as the program.
        const char* campo = m.Campo;
        CalculadaFlotante(QString::fromLatin1(m.Nombre), m.Titulo, [this, campo]() -> std::optional<double> {
            if (Nula("DocumentosComprasLin", "Cantidad")) return std::nullopt;
            // A quantity of 4 and a unit weight of 2.5 give 10. An empty quantity has already left
            // the cell blank, whereas an empty product measure counts as 0.
            return Cifra("DocumentosComprasLin", "Cantidad").ToDouble() * Flotante("Productos", campo);
        });
    }

    // Kind, number and line together identify the row to open; they come from the lines' table,
    // since the header has no line number.
    DrillDownFields.Add(QStringLiteral("DocumentosComprasLin"), QStringLiteral("TipoDoc"));
    DrillDownFields.Add(QStringLiteral("DocumentosComprasLin"), QStringLiteral("Numero"));
    DrillDownFields.Add(QStringLiteral("DocumentosComprasLin"), QStringLiteral("Linea"));

    AddDesignColumns("DocumentosComprasCab", {"Numero", "Fecha", "ComProveedor"});
    AddDesignColumns("Proveedores", {"Nombre"});
    AddDesignColumns("DocumentosComprasLin", {"Producto", "Descripcion", "Cantidad", "Importe"});
    // Two of the four computed columns start in the view. "_PesoNeto" and "_Volumen" are
    // registered above but not placed in it.
    DisenoCalculada(QStringLiteral("_ImporteDL"));
    DisenoCalculada(QStringLiteral("_PesoBruto"));
    AnchosDiseno();
    GetOrder().Add(QStringLiteral("DocumentosComprasCab"), QStringLiteral("Numero"));
    GetOrder().Add(QStringLiteral("DocumentosComprasLin"), QStringLiteral("Linea"));
}

void TqrDocumentosCompras::DefineQuery(TkxQueryMaker* maker)
{
    // Kind and number are joined together, because the header table holds documents of more than
    // one kind and the number alone would not name one of them.
    Join(maker, "DocumentosComprasCab", "TipoDoc;Numero", "DocumentosComprasLin", "TipoDoc;Numero");
    Join(maker, "DocumentosComprasCab", "ComProveedor", "Proveedores", "Codigo");
    Join(maker, "DocumentosComprasLin", "Producto", "Productos", "Codigo");
    // The documents of the kind only, whatever the user filters.
    maker->Filters.Add(QStringLiteral("DocumentosComprasCab"), QStringLiteral("TipoDoc"))->Expression = QString::number(m_tipoDoc);
}

// ------------------------------------------------------------ the invoicing journal

TqrDiarioFacturacion::TqrDiarioFacturacion(QObject* owner, TkxConnection* connection)
    : TqrListadoCompras(owner, connection, QStringLiteral("TqzPV402"))
{
    // With a single source there is nothing to join, so this report does not override DefineQuery.
    AddSource<TdcFacturasCompras>();
    for (const char* campo : {"ImporteNeto", "Cotizacion", "ImporteIVA", "ImporteFinan", "ImporteSuplidos"})
        FixedCols.Add(QStringLiteral("FacturasCompras"), QString::fromLatin1(campo));

    // Shared by the two total columns so that they cannot drift apart. Empty parts count as zero
    // through Cifra, so the result is a value on every detail line.
    const auto total = [this] {
        return products::CalcTotalFactura(Cifra("FacturasCompras", "ImporteNeto"), Cifra("FacturasCompras", "ImporteIVA"), Money(),
                                          Cifra("FacturasCompras", "ImporteFinan"), Cifra("FacturasCompras", "ImporteSuplidos"));
    };
    CalculadaImporte(QStringLiteral("_ImporteNetoDL"), "Importe Neto (DL)", [this]() -> std::optional<Money> {
        return products::ImporteMonedaLocal(Cifra("FacturasCompras", "ImporteNeto"), Flotante("FacturasCompras", "Cotizacion"));
    });
    // The callback takes its own copy of the calculation, as the local one ends with the
    // constructor.
    CalculadaImporte(QStringLiteral("_TotalFra"), "Total Fra.", [total]() -> std::optional<Money> { return total(); });
    // The finished total is converted, not its parts, and the rounding to the company's decimals
    // comes last.
    CalculadaImporte(QStringLiteral("_TotalFraDL"), "Total Fra. (DL)", [this, total]() -> std::optional<Money> {
        return RoundCurr(masters::RegistroEmpresaActiva().Decimales,
                         products::ImporteMonedaLocal(total(), Flotante("FacturasCompras", "Cotizacion")));
    });
    DrillDownFields.Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"));

    AddDesignColumns("FacturasCompras", {"Numero", "FechaFra", "FraProveedor", "Proveedor", "Nombre", "NIF"});
    for (const char* campo : {"ImporteNeto", "ImporteIVA", "ImporteIRPF"})
        DesignColumns.Add(QString::fromLatin1(campo), QStringLiteral("FacturasCompras"))->Total = true;
    DisenoCalculada(QStringLiteral("_TotalFra"));
    AnchosDiseno();
    // The number settles the order of invoices that share a date.
    GetOrder().Add(QStringLiteral("FacturasCompras"), QStringLiteral("FechaFra"));
    GetOrder().Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"));
}

// ------------------------------------------------------------ the VAT journal

TqrDiarioIVA::TqrDiarioIVA(QObject* owner, TkxConnection* connection) : TqrListadoCompras(owner, connection, QStringLiteral("TqzPV402"))
{
    AddSource<TdcFacturasCompras>();
    GetSources().Add(CreateDataComponent<TdcFacturasComprasIVA>(this, connection), QStringLiteral("IVA"));
    for (const char* campo : {"Base", "CuotaIVA", "CuotaRE"}) FixedCols.Add(QStringLiteral("FacturasComprasIVA"), QString::fromLatin1(campo));
    // An invoice without VAT rows: its VAT columns empty, and 0.
    CalculadaImporte(QStringLiteral("_Total"), "Total", [this]() -> std::optional<Money> {
        // A base of 100 with 21 of VAT and 5.20 of surcharge gives 126.20.
        return Cifra("FacturasComprasIVA", "Base") + Cifra("FacturasComprasIVA", "CuotaIVA") + Cifra("FacturasComprasIVA", "CuotaRE");
    });
    DrillDownFields.Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"));

    AddDesignColumns("FacturasCompras", {"Numero", "FechaFra", "Proveedor", "Nombre", "NIF"});
    AddDesignColumns("FacturasComprasIVA", {"Tipo"});
    for (const char* campo : {"Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE"}) {
        TkxQueryReportCol* c = DesignColumns.Add(QString::fromLatin1(campo), QStringLiteral("FacturasComprasIVA"));
        // Percentages are left without a total, since adding rates means nothing: 21 and 10 do not
        // make a rate of 31. The base and both amounts are summed.
        c->Total = !QString::fromLatin1(campo).startsWith(QStringLiteral("Porc"));
    }
    DisenoCalculada(QStringLiteral("_Total"));
    AnchosDiseno();
    GetOrder().Add(QStringLiteral("FacturasCompras"), QStringLiteral("FechaFra"));
    GetOrder().Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"));
    // An invoice may give several rows, one per VAT row, so the type puts them in order within the
    // invoice.
    GetOrder().Add(QStringLiteral("FacturasComprasIVA"), QStringLiteral("Tipo"));
}

// The join is one to many: an invoice with two VAT rows fills two lines, each with its own base
// and amounts.
void TqrDiarioIVA::DefineQuery(TkxQueryMaker* maker) { Join(maker, "FacturasCompras", "Numero", "FacturasComprasIVA", "Numero"); }

} // namespace purchases
