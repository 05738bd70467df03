/*
 * Prints kit lines with costs, amounts and margins that are computed in column callbacks instead
 * of SQL. The constructor binds the result columns and attaches the callbacks, and DefineQuery
 * joins each line to its component and its kit. AccumulateTotals takes the current row into
 * m_totales and saves the kit's own figures; the callbacks then read the row on a detail line, and
 * the sums or the saved figures on a summary line. ResetTotals empties one level of sums. Two
 * windows use the same report, one of them narrowed to a single kit.
 */
#include "products/ui/qrConjuntosEscandallo.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersCampos.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosConjuntos.h"
#include "products/productsOptions.h"

namespace products {

namespace {
const QString kEscLineas = QStringLiteral("ProductosConjuntos");
const QString kEscElementos = QStringLiteral("Productos");
const QString kEscConjunto = QStringLiteral("__Conjunto");
const QString kEscSoloTotales = QStringLiteral("SoloTotales");
} // namespace

TqrConjuntosEscandallo::TqrConjuntosEscandallo(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcConjuntos = CreateDataComponent<TdcProductosConjuntos>(this, connection);
    dcElementos = CreateDataComponent<TdcProductos>(this, connection);
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, connection);
    dcConjunto = CreateDataComponent<TdcProductos>(this, connection);
    GetSources().Add(dcConjuntos);
    GetSources().Add(dcElementos, QStringLiteral("Elementos"));
    GetSources().Add(dcCategorias, QStringLiteral("Conjuntos Categorias"));

    // DefineQuery passes the same option to the kit's cost expression, so the costs of components
    // and kits are worked out alike and their difference makes sense.
    const bool ipv = ProductsOptions().TratarRAEEComoCoste;
    FixedCols.AddExpression(QStringLiteral("CAL_CosteNeto"), ExpresionCosteNeto(kEscElementos, ipv),
                                                  QStringLiteral("Coste Neto"), TFieldType::Float,
                                                  QStringLiteral("#,##0.0###;; "));
    // The table name is empty because this column is the expression added above, not a field of a
    // table.
    m_costeNeto = GetResultFields().Add(QString(), QStringLiteral("CAL_CosteNeto"));
    m_ultimoCoste = GetResultFields().Add(kEscElementos, QStringLiteral("UltimoCoste"));
    m_tarifa = GetResultFields().Add(kEscElementos, QStringLiteral("TVTarifaVenta"));
    m_cantidad = GetResultFields().Add(kEscLineas, QStringLiteral("Cantidad"));
    // __Conjunto is a subselect and not one of the sources, so the type and caption of its fields
    // are stated by hand here.
    m_kitCodigo = GetResultFields().AddTyped(kEscConjunto, QStringLiteral("Codigo"), TFieldType::String, QStringLiteral("Conjunto"));
    m_kitCosteNeto = GetResultFields().AddTyped(kEscConjunto, QStringLiteral("CosteNeto"), TFieldType::Float, QStringLiteral("Coste Neto Conjunto"));
    m_kitUltimoCoste =
        GetResultFields().AddTyped(kEscConjunto, QStringLiteral("UltimoCoste"), TFieldType::Float, QStringLiteral("Último Coste Conjunto"));
    m_kitTarifa = GetResultFields().AddTyped(kEscConjunto, QStringLiteral("TVTarifaVenta"), TFieldType::Float,
                                             QStringLiteral("Tarifa Venta Conjunto"));
    DrillDownFields.Add(kEscLineas, QStringLiteral("Conjunto"));

    const QString coste = masters::FormatoEmpresa(QStringLiteral("FmtPrecioCoste"));
    const QString venta = masters::FormatoEmpresa(QStringLiteral("FmtPrecioVenta"));
    const QString margen = masters::FormatoEmpresa(QStringLiteral("FmtMargen"));
    using C = TLineContentsType;
    // Wraps a callback so that it runs on detail lines only. On a summary line the column is left
    // untouched; otherwise the value of the last row would overwrite it.
    const auto detalle = [](auto f) {
        return [f](TLineReportCol* c, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) f(c);
        };
    };
    // Reads the row each time it is called, so it follows the query. AccumulateTotals uses the
    // same CosteReferencia for the kit, which keeps both sides of the last cost difference
    // comparable.
    const auto referencia = [this] { return TTotalesEscandallo::CosteReferencia(Valor(m_ultimoCoste), Valor(m_costeNeto)); };
    Columna("_CosteUltimo", "Último Coste Elemento", coste, C::ctFloat, detalle([this, referencia](TLineReportCol* c) {
                c->SetAsFloat(referencia());
            }));
    Columna("_CosteNeto", "Coste Neto Elemento", coste, C::ctFloat,
            detalle([this](TLineReportCol* c) { c->SetAsFloat(Valor(m_costeNeto)); }));
    // Quantity times unit cost: 3 units at 2.5 give 7.5.
    Columna("_ValorCosteNeto", "Importe Coste Neto", QString(), C::ctFloat,
            detalle([this](TLineReportCol* c) { c->SetAsFloat(Valor(m_cantidad) * Valor(m_costeNeto)); }));
    Columna("_ValorCosteUltimo", "Importe Ultimo Coste", QString(), C::ctFloat,
            detalle([this, referencia](TLineReportCol* c) { c->SetAsFloat(Valor(m_cantidad) * referencia()); }));
    Columna("_ValorVenta", "Importe Tarifa Venta", venta, C::ctCurrency, detalle([this](TLineReportCol* c) {
                c->SetAsCurrency(Money::FromDouble(CleanFloat(15, Valor(m_cantidad) * Valor(m_tarifa))));
            }));
    // The margins: of the line's amounts, or of the level's sums.
    Columna("_MargenCosteNeto", "% Margen Coste Neto", margen, C::ctCurrency, [this](TLineReportCol* c, TLineSummaryLevel level) {
        // A group's margin is taken from the summed cost and sale, never by adding up line
        // margins. Two lines with cost 10 and sale 20, and cost 30 and sale 40, give the margin of
        // 40 against 60.
        if (level == TLineSummaryLevel::slNone) {
            const double q = Valor(m_cantidad);
            c->SetAsCurrency(MargenEscandallo(q * Valor(m_costeNeto), q * Valor(m_tarifa)));
        } else {
            const auto& s = m_totales.Nivel(Nivel(level));
            c->SetAsCurrency(MargenEscandallo(static_cast<double>(s.CosteNeto), s.Venta.ToDouble()));
        }
    });
    // Works as the net cost margin does, but with the reference cost on detail lines and the
    // CosteUltimo sum on summary lines.
    Columna("_MargenCosteUltimo", "% Margen Ultimo Coste", margen, C::ctCurrency,
            [this, referencia](TLineReportCol* c, TLineSummaryLevel level) {
                if (level == TLineSummaryLevel::slNone) {
                    const double q = Valor(m_cantidad);
                    c->SetAsCurrency(MargenEscandallo(q * referencia(), q * Valor(m_tarifa)));
                } else {
                    const auto& s = m_totales.Nivel(Nivel(level));
                    c->SetAsCurrency(MargenEscandallo(static_cast<double>(s.CosteUltimo), s.Venta.ToDouble()));
                }
            });
    // The kit's own figures, on its total line only.
    const auto kit = [this](auto f) {
        return [this, f](TLineReportCol* c, TLineSummaryLevel level) {
            // Level sl2 is the break on Conjunto set by GroupBy2 below. On other lines a zero is
            // written, through the setter that suits the column's type, so that no earlier kit's
            // figure lingers.
            if (level == TLineSummaryLevel::sl2) f(c, m_totales.Nivel(2));
            else if (c->ContentsType() == TLineContentsType::ctCurrency) c->SetAsCurrency(Money());
            else c->SetAsFloat(0);
        };
    };
    using S = TTotalesEscandallo::TSumas;
    // The kit columns read the members saved by AccumulateTotals and not the query, so they do not
    // depend on which row the query stands on when the total line is written.
    Columna("_ConjuntoCosteNeto", "Conjunto Coste Neto", coste, C::ctFloat, kit([this](TLineReportCol* c, const S&) {
                c->SetAsFloat(m_kitNeto);
            }));
    Columna("_MargenCosteNetoReal", "% Margen Conjunto (Coste Neto)", margen, C::ctCurrency,
            kit([this](TLineReportCol* c, const S&) { c->SetAsCurrency(MargenEscandallo(m_kitNeto, m_kitVenta)); }));
    // The sum of the components goes in first and the kit's own cost second; the last cost
    // difference below keeps the same order.
    Columna("DiferenciaCosteNeto", "Diferencia Coste Neto", coste, C::ctCurrency, kit([this](TLineReportCol* c, const S& s) {
                c->SetAsCurrency(DiferenciaEscandallo(static_cast<double>(s.CosteNeto), m_kitNeto));
            }));
    Columna("_ConjuntoUltimoCoste", "Conjunto Último Coste", coste, C::ctFloat,
            kit([this](TLineReportCol* c, const S&) { c->SetAsFloat(m_kitReferencia); }));
    Columna("_MargenConjuntoUltimoCoste", "% Margen Conjunto (Último Coste)", margen, C::ctCurrency,
            kit([this](TLineReportCol* c, const S&) { c->SetAsCurrency(MargenEscandallo(m_kitReferencia, m_kitVenta)); }));
    Columna("DiferenciaUltimoCoste", "Diferencia Último Coste", coste, C::ctCurrency, kit([this](TLineReportCol* c, const S& s) {
                c->SetAsCurrency(DiferenciaEscandallo(static_cast<double>(s.CosteUltimo), m_kitReferencia));
            }));
    Columna("_ConjuntoTarifaVenta", "Conjunto Tarifa Venta", venta, C::ctCurrency,
            kit([this](TLineReportCol* c, const S&) { c->SetAsCurrency(Money::FromDouble(m_kitVenta)); }));
    Columna("_ConjuntoTarifaVentaConIVA", "Tarifa Venta con IVA", venta, C::ctCurrency, kit([this](TLineReportCol* c, const S&) {
                // The price with tax is read from the data component because the __Conjunto
                // subselect does not carry it. This costs one lookup for each kit total line, by
                // the code saved in m_kit.
                dcConjunto->SelectByPKOrRaise(Variant(m_kit));
                c->SetAsCurrency(dcConjunto->FieldByName(QStringLiteral("CALPrecioConIVA"))->AsCurrency());
            }));

    Options.Add(QStringLiteral("Solo Totales"), kEscSoloTotales, ifBoolean)->SetValue(false);

    // The default design: the kit's lines under its break, totalled.
    DesignColumns.Add(QStringLiteral("Conjunto"), kEscLineas);
    DesignColumns.Add(QStringLiteral("Elemento"), kEscLineas);
    DesignColumns.Add(QStringLiteral("Cantidad"), kEscLineas);
    // Total is set for the kit columns too, since a summary line is the only place where they have
    // a figure.
    for (const char* c : {"_CosteNeto", "_ValorCosteNeto", "_ValorCosteUltimo", "_ValorVenta", "_MargenCosteNeto", "_MargenCosteUltimo",
                          "_ConjuntoCosteNeto", "DiferenciaCosteNeto", "_ConjuntoTarifaVenta", "_MargenCosteNetoReal"})
        DesignColumns.Add(QString::fromLatin1(c))->Total = true;
    // The kit must stay on the second break, because the kit columns answer only to sl2. The order
    // below starts with Conjunto for the same reason: a kit's lines have to be adjacent, or its
    // total would be split.
    GroupBy2.Add(kEscLineas, QStringLiteral("Conjunto"));
    GroupByShow2.Add(kEscLineas, QStringLiteral("Conjunto"));
    GetOrder().Add(kEscLineas, QStringLiteral("Conjunto"));
    GetOrder().Add(kEscLineas, QStringLiteral("Linea"));
}

TkxQueryReportCol* TqrConjuntosEscandallo::Columna(const char* name, const char* caption, const QString& format,
                                                   TLineContentsType type, TkxQueryReportColGetValue value)
{
    TkxQueryReportCol* c = ReportColumns.Add(QString::fromLatin1(name));
    // Captions contain accented letters and are read as UTF-8; the column names are plain ASCII,
    // for which Latin-1 is enough.
    c->Title().SetCaption(QString::fromUtf8(caption));
    c->ContentsType = type;
    c->Format = format;
    c->Alignment = TReportAlignment::Right;
    c->OnGetValue = std::move(value);
    return c;
}

// A null or unbound field counts as 0, so a line whose component is not found by the join adds
// nothing to costs or sales.
double TqrConjuntosEscandallo::Valor(TkxQueryCol* col) const
{
    return col && col->Field && !col->Field->IsNull() ? col->Field->AsFloat() : 0.0;
}

// Turns a summary level into the index used by m_totales, with 0 for the whole report and 1 to 4
// for the first breaks. Levels not named share index 5. A detail line would also land there, so
// callers rule out slNone first.
int TqrConjuntosEscandallo::Nivel(TLineSummaryLevel level) const
{
    switch (level) {
    case TLineSummaryLevel::slEndReport: return 0;
    case TLineSummaryLevel::sl1: return 1;
    case TLineSummaryLevel::sl2: return 2;
    case TLineSummaryLevel::sl3: return 3;
    case TLineSummaryLevel::sl4: return 4;
    default: return 5;
    }
}

void TqrConjuntosEscandallo::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kEscLineas, QStringLiteral("Elemento"), kEscElementos, QStringLiteral("Codigo"), 0);
    TkxQueryJoin* j = maker->Joins.Add(kEscLineas, QStringLiteral("Empresa;Conjunto"), kEscConjunto, QStringLiteral("Empresa;Codigo"), 0);
    // The cost expression gets no table name here, as the subselect reads a single table. Its
    // CosteNeto alias is what m_kitCosteNeto refers to.
    j->SubSelect = QStringLiteral("SELECT Empresa, Codigo, Nombre, Categoria, Atributo1, Atributo2, Atributo3, Atributo4, Estatus, "
                                  "Referencia, Alias, %1 AS CosteNeto, UltimoCoste, TVTarifaVenta, LibreClave1, LibreClave2, "
                                  "AccesoRestringido FROM Productos WHERE Empresa = %2\n")
                       .arg(ExpresionCosteNeto(QString(), ProductsOptions().TratarRAEEComoCoste))
                       .arg(CurrentCompany());
    // Categories are joined to the kit, not to the component, so a category column or filter
    // speaks of the kit. The join is added only when the query uses that table.
    if (maker->Sources.Find(dcCategorias->TableName()))
        maker->Joins.Add(kEscConjunto, QStringLiteral("Empresa;Categoria"), dcCategorias->TableName(), QStringLiteral("Empresa;Codigo"), 0);
    if (SinAccesoRestringido()) {
        maker->Filters.Add(kEscLineas, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
        maker->Filters.Add(kEscElementos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
    }
}

// Takes the current row into the sums and keeps the kit's code and prices for its total line. Each
// row of a kit carries the same kit figures, so overwriting them does no harm.
void TqrConjuntosEscandallo::AccumulateTotals()
{
    m_kit = m_kitCodigo && m_kitCodigo->Field ? m_kitCodigo->Field->AsString() : QString();
    m_kitNeto = Valor(m_kitCosteNeto);
    // Needs m_kitNeto, so the line above must run first.
    m_kitReferencia = TTotalesEscandallo::CosteReferencia(Valor(m_kitUltimoCoste), m_kitNeto);
    m_kitVenta = Valor(m_kitTarifa);
    m_totales.Acumular(Valor(m_cantidad), Valor(m_costeNeto), Valor(m_ultimoCoste), Valor(m_tarifa));
}

void TqrConjuntosEscandallo::ResetTotals(TLineSummaryLevel level)
{
    // Detail lines have no sums of their own. Without this return, slNone would map to index 5 and
    // clear the sums held there.
    if (level == TLineSummaryLevel::slNone) return;
    m_totales.Reset(Nivel(level));
}

void TqrConjuntosEscandallo::BeforeGenerate(TLineReport* engine)
{
    TkxQueryLineReport::BeforeGenerate(engine);
    // Read on each run, because in the constructor the option still has its default of false.
    SetOnlyTotals(Options.FindByName(kEscSoloTotales)->GetValue().ToBool());
}

void TqrConjuntosEscandallo::DrillDown(const QString& key)
{
    if (key.isEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPR101"));
    if (!window) return;
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzPR120::mfOnCreate()
{
    SetTitle(QStringLiteral("Escandallos"));
    SetReport(new TqrConjuntosEscandallo(this, Connection()));
}

void TqzPR101I::mfOnCreate()
{
    SetTitle(QStringLiteral("Imprimir Conjunto"));
    SetReport(new TqrConjuntosEscandallo(this, Connection()));
}

void TqzPR101I::BeforeShowModule()
{
    TkxModuleLinesReport::BeforeShowModule();
    // A code set in Conjunto wins over the link value. With neither, no filter is added and the
    // report is not narrowed to one kit.
    const QString kit = Conjunto.isEmpty() ? Link().InputValue.ToString() : Conjunto;
    if (!kit.isEmpty()) GetFieldFilters().Add(kEscLineas, QStringLiteral("Conjunto"), kit);
}

} // namespace products
