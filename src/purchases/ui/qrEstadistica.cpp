/*
 * Turns purchase delivery notes into a statistic with a line per supplier or product and a column
 * per period. DefineQuery fixes the date ranges, groups by key and period and orders by key;
 * AfterOpenQuery reads the periods found and generates their columns; FilterRecord then folds the
 * consecutive rows of a key into two period lists and two totals, which the column callbacks read.
 * AccumulateTotals and ResetTotals carry those totals through the summary levels. A click becomes
 * a window name, a key and filters in Detalle, handed to AbrirDetalle. The later steps rely on the
 * ranges and the row order set in DefineQuery.
 */
#include "purchases/ui/qrEstadistica.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/kxPrecios.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {

const QString kEstCab = QStringLiteral("AlbaranesComprasCab");
const QString kEstLin = QStringLiteral("AlbaranesComprasLin");
const QString kEstPeriodoActual = QStringLiteral("PeriodoActual");
const QString kEstMagnitud = QStringLiteral("Magnitud");
const QString kEstIntervalo = QStringLiteral("IntervaloPeriodos");
const QString kEstComparativo = QStringLiteral("Comparativo");
const QString kEstSoloTotales = QStringLiteral("SoloTotales");
// This alias and the period's belong to expressions, so AfterOpenQuery finds them again with an
// empty table name.
const QString kEstValor = QStringLiteral("VALOR");
const QString kEstPeriodo = QStringLiteral("Periodo");
const QString kEstTotal = QStringLiteral("_TotalUnidades");
const QString kEstTotalAnt = QStringLiteral("_TotalUnidades_B");
const QString kEstDesvio = QStringLiteral("_TotalDesv");
constexpr TReportColor kEstTeal = 0x008080;
constexpr TReportColor kEstNavy = 0x000080;

// Table and field names can reach the report from filters and saved views, so they are compared
// without regard to case.
bool EstIgual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Reads a list option as the index of its choice. A missing option, an empty value and text that
// is not a number all give `omision`; the range is not checked here, which is why Intervalo and
// Magnitud test it themselves.
int ValorLista(const TkxInputFields& options, const QString& nombre, int omision)
{
    const TkxInputField* o = options.FindByName(nombre);
    const Variant v = o ? o->GetValue() : Variant();
    if (v.IsEmpty()) return omision;
    bool ok = false;
    const int i = v.ToString().toInt(&ok);
    return ok ? i : omision;
}

// The window opened modally with the line's key and the filters.
void AbrirVentanaDetalle(const TqrEstadistica::TDetalle& detalle)
{
    TkxModuleForm* w = CreateModule(detalle.Ventana);
    // When no window comes of the name, the click simply does nothing.
    if (!w) return;
    // The key and the filters are set before the window is shown, because the modal call returns
    // only once the user has closed it.
    w->Link().InputValue = detalle.Clave;
    // Just the windows with report views can take the filters; another kind of window opens with
    // the key alone.
    if (auto* vistas = dynamic_cast<TkxModuleReportViewsForm*>(w))
        for (const TqrEstadistica::TFiltro& f : detalle.Filtros) vistas->GetFieldFilters().Add(f.Tabla, f.Campo, f.Texto);
    w->ShowModuleModal();
    FreeModule(w);
}

} // namespace

TqrEstadistica::TqrEstadistica(QObject* owner, TkxConnection* connection, bool porProveedor)
    : TkxTablesLineReport(owner, connection, porProveedor ? QStringLiteral("TqzPV002H") : QStringLiteral("TqzPR002HC")),
      m_porProveedor(porProveedor)
{
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasCab>(this, connection), QStringLiteral("Cabecera"));
    GetSources().Add(CreateDataComponent<TdcAlbaranesComprasLin>(this, connection), QString::fromUtf8("Líneas"));
    AddSource<TdcProveedores>();
    AddSource<products::TdcProductos>();
    AddSource<products::TdcProductosCategorias>();
    AddSource<TdcProveedoresCategorias>();

    // The period is free text with a date filter kind, so that it can hold a named period as well
    // as a range; DefineQuery turns it into dates.
    TkxInputField* periodo = Options.Add(QStringLiteral("Periodo"), kEstPeriodoActual, ifText);
    periodo->FilterKind = ifkDate;
    TkxInputField* magnitud = Options.Add(QStringLiteral("Valor en"), kEstMagnitud, ifList);
    // The position in this list is the number handed to ExpresionValorEstadistica, so the list and
    // that function must keep the same order.
    magnitud->GetItems() = MagnitudesEstadistica();
    // Without a choice the units are summed.
    magnitud->SetValue(Variant(0));
    TkxInputField* intervalo = Options.Add(QStringLiteral("Intervalo Periodos"), kEstIntervalo, ifList);
    intervalo->GetItems() = PeriodIntervalNames();
    // The option stores the interval's enumeration value as a list position, which Intervalo casts
    // back; the names must therefore follow the order of the enumeration.
    intervalo->SetValue(Variant(static_cast<int>(TkxPeriodInterval::Months)));
    TkxInputField* comparativo = Options.Add(QStringLiteral("Comparativo"), kEstComparativo, ifList);
    comparativo->GetItems() = QStringList{QStringLiteral("No"), QStringLiteral("Si")};
    // Position 1 is "Si", the value Comparativo tests for, so the comparison is on from the start.
    comparativo->SetValue(Variant(1));
    Options.Add(QStringLiteral("Solo Totales"), kEstSoloTotales, ifBoolean)->SetValue(Variant(false));
    // FilterRecord is where several query rows become one line, so the report depends on the row
    // filter being on.
    UseRowFilter = true;
    // The opening is a replaceable function: another one can receive the detail without a window
    // being created.
    AbrirDetalle = &AbrirVentanaDetalle;

    // The line's total over the current periods.
    TkxQueryReportCol* total = ReportColumns.Add(kEstTotal);
    total->Title().SetCaption(QStringLiteral("Total"));
    total->Title().Alignment = TReportAlignment::Right;
    total->ContentsType = TLineContentsType::ctCurrency;
    total->Alignment = TReportAlignment::Right;
    total->Width = 120;
    // The callback runs later, for each line, and reads the total that FilterRecord has just left
    // for the key.
    total->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_total);
    };

    // The drill-down field is the same key DefineQuery groups and orders by; the three choices
    // made from `m_porProveedor` have to agree.
    if (porProveedor) {
        DrillDownFields.Add(kEstCab, QStringLiteral("ComProveedor"));
        DesignColumns.Add(QStringLiteral("ComProveedor"), kEstCab)->Width = 70;
        DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Proveedores"))->Width = 200;
    } else {
        DrillDownFields.Add(kEstLin, QStringLiteral("Producto"));
        DesignColumns.Add(QStringLiteral("Producto"), kEstLin)->Width = 90;
        DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 200;
    }
    // This column is also the model for the generated ones: AfterOpenQuery copies its width,
    // format, colour and totalling, so a change the user makes to it reaches the period columns
    // too.
    TkxQueryReportCol* diseno = DesignColumns.Add(kEstTotal);
    diseno->Title().SetCaption(QStringLiteral("Total"));
    diseno->Title().Alignment = TReportAlignment::Right;
    diseno->Alignment = TReportAlignment::Right;
    diseno->ContentsType = TLineContentsType::ctCurrency;
    diseno->Width = 120;
    diseno->Total = true;
    diseno->Format = masters::RegistroEmpresaActiva().FmtMoneda;
}

// A position outside the enumeration falls back to months, so the cast cannot give an interval
// that does not exist.
TkxPeriodInterval TqrEstadistica::Intervalo() const
{
    const int i = ValorLista(Options, kEstIntervalo, static_cast<int>(TkxPeriodInterval::Months));
    return i >= 0 && i <= static_cast<int>(TkxPeriodInterval::Years) ? static_cast<TkxPeriodInterval>(i)
                                                                          : TkxPeriodInterval::Months;
}

// A position outside the list falls back to the first magnitude, which keeps the query's value
// expression defined.
int TqrEstadistica::Magnitud() const
{
    const int m = ValorLista(Options, kEstMagnitud, 0);
    return m >= 0 && m < MagnitudesEstadistica().size() ? m : 0;
}

bool TqrEstadistica::Comparativo() const { return ValorLista(Options, kEstComparativo, 1) == 1; }

void TqrEstadistica::DefineQuery(TkxQueryMaker* maker)
{
    Join(maker, "AlbaranesComprasCab", "Numero", "AlbaranesComprasLin", "Numero");
    Join(maker, "AlbaranesComprasCab", "ComProveedor", "Proveedores", "Codigo");
    Join(maker, "AlbaranesComprasLin", "Producto", "Productos", "Codigo");
    Join(maker, "Productos", "Categoria", "ProductosCategorias", "Codigo");
    Join(maker, "Proveedores", "Categoria", "ProveedoresCategorias", "Codigo");

    const TkxDialect& dialect = maker->Dialect();
    const QString tablaClave = m_porProveedor ? kEstCab : kEstLin;
    const QString campoClave = m_porProveedor ? QStringLiteral("ComProveedor") : QStringLiteral("Producto");
    // The key is added even when the view does not show it, because AfterOpenQuery and
    // FilterRecord read its field.
    if (!maker->Columns.Find(tablaClave, campoClave)) maker->Columns.Add(tablaClave, campoClave);
    // The same text is used in the select list and in the grouping; they must match for the
    // database to accept the period as a grouped column.
    const QString periodo = PeriodKeyExpression(dialect, Intervalo(), kEstCab + QStringLiteral(".Fecha"));
    // The period is not an aggregate, but the mark makes the loop over plain columns pass it by;
    // it is added to the grouping explicitly further down.
    maker->Columns.AddExpression(kEstPeriodo, periodo, kEstPeriodo)->Aggregate = true;
    maker->Columns.AddExpression(kEstValor, ExpresionValorEstadistica(dialect, Magnitud(), kEstCab, kEstLin), kEstValor, TFieldType::BCD)
        ->Aggregate = true;

    // The dates: the user's own filter on the note's date gives way to
    // "Periodo" and, compared, to the same range a year back.
    for (int i = maker->Filters.Count() - 1; i >= 0; --i)
        if (EstIgual(maker->Filters.Items(i)->TableName, kEstCab) && EstIgual(maker->Filters.Items(i)->FieldName, QStringLiteral("Fecha")))
            maker->Filters.Delete(i);
    // Cleared on each run, so that an empty "Periodo" leaves no range of an earlier run behind. In
    // that case no date filter is added and the periods found all count as current.
    m_desde = m_hasta = m_desdeAnt = m_hastaAnt = QDate();
    const TkxInputField* opcion = Options.FindByName(kEstPeriodoActual);
    const QString texto = opcion ? opcion->GetAsString().trimmed() : QString();
    if (!texto.isEmpty()) {
        const QString rango = PeriodNameToDateRangeText(texto);
        TextToDateRange(rango, m_desde, m_hasta);
        QString filtro = rango;
        // One query fetches both years. A range of 01/01/2024 to 31/03/2024 gains a second
        // alternative, 01/01/2023 to 31/03/2023, and AfterOpenQuery later separates the periods of
        // each.
        if (Comparativo()) {
            m_desdeAnt = AnyoAntes(m_desde);
            m_hastaAnt = AnyoAntes(m_hasta);
            const QString formato = FormatSettings().ShortDateFormat;
            // An end without a valid date is written as empty text, which leaves that side of the
            // range open.
            const auto corta = [&formato](QDate d) { return d.isValid() ? FormatDateTime(formato, QDateTime(d, QTime())) : QString(); };
            filtro += u'|' + corta(m_desdeAnt) + QStringLiteral("..") + corta(m_hastaAnt);
        }
        maker->Filters.Add(kEstCab, QStringLiteral("Fecha"))->Expression = filtro;
    }

    // Grouped by the key, the period, the report's groupings and every
    // plain column of the select list.
    const auto agrupar = [maker](const QString& tabla, const QString& campo) {
        // Expressions have no table and are grouped elsewhere by their own text; the lookup keeps
        // a field that is asked for twice from being grouped twice.
        if (!tabla.isEmpty() && !maker->GroupBy.Find(tabla, campo)) maker->GroupBy.Add(tabla, campo);
    };
    agrupar(tablaClave, campoClave);
    maker->GroupBy.AddExpression(kEstPeriodo, periodo);
    for (TkxQueryCols* list : {&GroupBy, &GroupBy2})
        for (int i = 0; i < list->Count(); ++i) agrupar(list->Items(i)->TableName, list->Items(i)->FieldName);
    for (int i = 0; i < maker->Columns.Count(); ++i) {
        const TkxQueryCol* c = maker->Columns.Items(i);
        // A plain column in the select list must also be grouped. This may split a key and period
        // into several rows, which does no harm to the totals, as FilterRecord adds them together
        // again.
        if (c->Aggregate) continue;
        if (c->ColType() == TkxQueryColType::qcExpression) maker->GroupBy.AddExpression(c->FieldName, c->Expression());
        else agrupar(c->TableName, c->FieldName);
    }
    // The rows of one key arrive together: the key orders first, then the
    // view's order.
    std::vector<std::pair<QString, bool>> orden;
    // Runs parallel to `orden`: entry i of both describes one order item. The items are copied out
    // because the list is cleared before it is rebuilt.
    std::vector<QString> tablas;
    for (int i = 0; i < maker->Order.Count(); ++i) {
        const TkxQueryOrderItem* o = maker->Order.Items(i);
        // The key is dropped from the view's order, as it is put in front below and should not
        // appear twice.
        if (EstIgual(o->TableName, tablaClave) && EstIgual(o->FieldName, campoClave)) continue;
        tablas.push_back(o->TableName);
        orden.emplace_back(o->FieldName, o->Descendent);
    }
    maker->Order.Clear();
    maker->Order.Add(tablaClave, campoClave);
    for (size_t i = 0; i < orden.size(); ++i) {
        maker->Order.Add(tablas[i], orden[i].first, orden[i].second);
        // A field that only orders the rows must be grouped as well, or the grouped query could
        // not sort by it.
        agrupar(tablas[i], orden[i].first);
    }
}

void TqrEstadistica::AfterOpenQuery(TkxQueryMaker* maker)
{
    // Gives null when the query lacks the column, so the fields can be tested before use.
    const auto campo = [maker](const QString& tabla, const QString& nombre) {
        const TkxQueryCol* c = maker->Columns.Find(tabla, nombre);
        return c ? c->Field : nullptr;
    };
    m_valor = campo(QString(), kEstValor);
    m_periodo = campo(QString(), kEstPeriodo);
    m_clave = m_porProveedor ? campo(kEstCab, QStringLiteral("ComProveedor")) : campo(kEstLin, QStringLiteral("Producto"));

    // 1. What the generated columns take from "_TotalUnidades".
    const TkxQueryReportCol* total = nullptr;
    for (int i = 0; i < DesignColumns.Count() && !total; ++i)
        if (DesignColumns.GetItem(i)->SourceTable.isEmpty() && EstIgual(DesignColumns.GetItem(i)->FieldName, kEstTotal))
            total = DesignColumns.GetItem(i);
    // Without the total column in the view the generated columns are 96 wide and carry no totals;
    // with one whose width is not set they take 120.
    const int ancho = total ? (total->Width > 0 ? total->Width : 120) : 96;
    const bool totalizar = total && total->Total;
    const QString formato = total ? total->Format : QString();
    const TReportColor color = total ? total->Color : clReportWhite;

    // 2. Nothing found, no period columns.
    ExtraColumns.Clear();
    m_actuales.Clear();
    m_anteriores.Clear();
    TDataSet* ds = maker->GetQuery();
    // The columns and periods of the previous run have been cleared before this exit, so an empty
    // result does not show old periods.
    if (!ds || !m_periodo || !m_clave || ds->IsEmpty()) return;

    // 3. The periods found, each into the list of its range.
    const bool comparativo = Comparativo();
    // A comparison needs both ends of the earlier range. With an open range or no period there is
    // nothing to separate the years by, and the periods all go to the current list.
    const bool dosRangos = comparativo && m_desdeAnt.isValid() && m_hastaAnt.isValid();
    const TkxPeriodInterval intervalo = Intervalo();
    // The range ends are turned into period keys and compared as text, so the key format must sort
    // in date order. A range that starts in mid-period takes in that period's key.
    const QString desde = PeriodKeyOf(intervalo, m_desde), hasta = PeriodKeyOf(intervalo, m_hasta);
    const QString desdeAnt = PeriodKeyOf(intervalo, m_desdeAnt), hastaAnt = PeriodKeyOf(intervalo, m_hastaAnt);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString clave = m_periodo->AsString();
        if (!dosRangos) {
            m_actuales.Add(clave);
            continue;
        }
        // The two tests are independent because the ranges can overlap. For January 2023 to June
        // 2024 the earlier range is January 2022 to June 2023, so January to June 2023 belong to
        // both lists.
        if (clave >= desde && clave <= hasta) m_actuales.Add(clave);
        if (clave >= desdeAnt && clave <= hastaAnt) m_anteriores.Add(clave);
    }
    // The scan has left the data set at its end; the report has to start from the first row.
    ds->First();

    // Captures by reference because it is used just within this method; the callbacks given to the
    // columns run later and capture what they need by value.
    const auto columna = [&](const QString& nombre, const QString& titulo) {
        TkxQueryReportCol* c = ExtraColumns.Add(nombre);
        c->Title().SetCaption(titulo);
        c->Title().Alignment = TReportAlignment::Right;
        c->ContentsType = TLineContentsType::ctCurrency;
        c->Alignment = TReportAlignment::Right;
        c->Width = ancho;
        c->Total = totalizar;
        c->Format = formato;
        c->Color = color;
        return c;
    };
    // 4. The previous total and the deviation.
    if (total && comparativo && m_actuales.Count() > 0) {
        TkxQueryReportCol* ant = columna(kEstTotalAnt, QStringLiteral("(Ant)\nTotal"));
        ant->FontColor = kEstTeal;
        ant->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_totalAnt);
        };
        TkxQueryReportCol* desv = columna(kEstDesvio, QStringLiteral("% Desvio"));
        desv->Width = 60;
        desv->Format = masters::RegistroEmpresaActiva().FmtMargen;
        desv->FontColor = kEstNavy;
        // A percentage cannot be summed, so summary lines work it out from the accumulated totals
        // of their level. Lines going from 100 to 150 and from 300 to 300 vary by 50 and 0
        // percent, but their total, from 400 to 450, varies by 12.5.
        desv->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
            const size_t n = static_cast<size_t>(level);
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(products::CalcVariacionPct(m_total, m_totalAnt));
            else if (n < m_niveles.size()) column->SetAsCurrency(products::CalcVariacionPct(m_niveles[n], m_nivelesAnt[n]));
        };
    }
    // 5. A column per current period and, compared, the same period a year
    // earlier beside it.
    for (int i = 0; i < m_actuales.Count(); ++i) {
        const QString clave = m_actuales.Clave(i);
        // The column keeps the position of its period and reads that slot, which FilterRecord
        // refills for each key. The list of periods must not be reordered once the columns exist.
        columna(clave, PeriodKeyCaption(intervalo, clave))->OnGetValue = [this, i](TLineReportCol* column, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_actuales.Valor(i));
        };
        if (!comparativo) continue;
        const QString anterior = ClaveAnyoAnterior(clave);
        TkxQueryReportCol* c = columna(anterior, PeriodKeyCaption(intervalo, anterior));
        c->FontColor = kEstTeal;
        // Looked up by key and not by position, because the two lists need not line up: a month
        // with no notes a year earlier is missing from the previous list but still has its column
        // here.
        c->OnGetValue = [this, anterior](TLineReportCol* column, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_anteriores.Valor(anterior));
        };
    }
}

void TqrEstadistica::BeforeGenerate(TLineReport* engine)
{
    const TkxInputField* solo = Options.FindByName(kEstSoloTotales);
    SetOnlyTotals(solo && !solo->GetValue().IsEmpty() && solo->GetValue().ToBool());
    // The generated columns' titles on the report's own background, in the
    // colour of their column's text, right-aligned over their amounts.
    for (const auto& c : engine->Columns())
        for (int i = 0; i < ExtraColumns.Count(); ++i)
            if (const TkxQueryReportCol* extra = ExtraColumns.GetItem(i); extra->EngineName() == c->Name) {
                c->Title().SetColor(engine->Color);
                c->Title().SetAlignment(TReportAlignment::Right);
                // The font is taken as a copy, changed and set again, so that the title keeps its
                // typeface and size and just the colour follows the column.
                TReportFont f = c->Title().Font();
                f.Color = extra->FontColor;
                c->Title().SetFont(f);
            }
    // Periods past the last column are said, not silently dropped.
    const QString aviso = AvisoPeriodosOmitidos(std::max(m_actuales.Omitidos(), m_anteriores.Omitidos()));
    if (!aviso.isEmpty()) {
        engine->AddTitle()->Caption = aviso;
        engine->ReportTitle += QStringLiteral(" - ") + aviso;
    }
    // The column clicked picks the dates of the drill-down.
    engine->OnDrillDown = [this](TCustomLineReport* r, TLineReportCol* column, TLineReportBand* band, const Variant& clave) {
        // A summary line covers several keys, so there is no single supplier or product to open.
        if (band && (band->Style() == TLineBandStyle::bsSummary || band->Style() == TLineBandStyle::bsSummaryEndReport)) return;
        QString key = r->DrillDown.Key;
        // The clicked line's own value takes precedence over the stored key. The report has one
        // drill-down field, so the first element of an array is the whole key.
        if (!clave.IsEmpty()) key = clave.IsArray() ? clave.ToArray().value(0).ToString() : clave.ToString();
        DrillDownColumna(key, column ? column->Name : QString());
    };
}

// Uses the row filter to consume the rows of a key, not to discard lines: `reject` stays false. It
// relies on the order by key set in DefineQuery; if a key's rows were scattered, it would come out
// as several lines.
void TqrEstadistica::FilterRecord(const Variant& /*values*/, bool& reject)
{
    reject = false;
    TDataSet* ds = DataSource();
    m_actuales.ResetValores();
    m_anteriores.ResetValores();
    const bool comparativo = Comparativo();
    const QString clave = m_clave->AsString();
    // The rows of the key summed; the engine goes on from the next key's
    // first row.
    for (;;) {
        // The next key is noticed by reading its first row, so the cursor goes back one. With rows
        // A, A, B the loop adds both A rows, sees B and returns to the second A; the engine's own
        // advance then lands on B.
        if (m_clave->AsString() != clave) {
            ds->Prior();
            break;
        }
        const QString periodo = m_periodo->AsString();
        // A null sum, or a query without the value column, counts as zero.
        const Money valor = m_valor && !m_valor->IsNull() ? m_valor->AsCurrency() : Money();
        m_actuales.Sumar(periodo, valor);
        // The row is offered to both lists, since a period may lie in both ranges.
        if (comparativo) m_anteriores.Sumar(periodo, valor);
        ds->Next();
        // At the end of the data there is no following key to step back from, so the loop leaves
        // the cursor where it is.
        if (ds->Eof()) break;
    }
    m_total = m_actuales.Total();
    m_totalAnt = m_anteriores.Total();
}

// Adds the line to the accumulators of all levels at once; each level is emptied separately by
// ResetTotals, so a group can start again at zero while the report's total goes on growing. These
// sums serve the deviation column.
void TqrEstadistica::AccumulateTotals()
{
    for (size_t i = 0; i < m_niveles.size(); ++i) {
        m_niveles[i] += m_total;
        m_nivelesAnt[i] += m_totalAnt;
    }
}

void TqrEstadistica::ResetTotals(TLineSummaryLevel level)
{
    const size_t n = static_cast<size_t>(level);
    // A level without an accumulator is ignored instead of writing past the array.
    if (n >= m_niveles.size()) return;
    m_niveles[n] = Money();
    m_nivelesAnt[n] = Money();
}

// Works out what a click should open without opening it. The line's key gives the window and its
// filter, and the column narrows the dates: a period column to that period, the previous total to
// the earlier range.
TqrEstadistica::TDetalle TqrEstadistica::Detalle(const QString& clave, const QString& columna) const
{
    const TkxPeriodInterval intervalo = Intervalo();
    QDate desde = m_desde, hasta = m_hasta;
    if (EstIgual(columna, kEstTotalAnt)) {
        desde = m_desdeAnt;
        hasta = m_hastaAnt;
    } else if (!columna.isEmpty()) {
        // A column whose name is not a period, such as the name or the total, gives no valid range
        // and leaves the current one in place.
        const QPair<QDate, QDate> r = PeriodKeyRange(intervalo, columna);
        if (r.first.isValid()) {
            desde = r.first;
            hasta = r.second;
        }
    }
    TDetalle d;
    const QString tabla = m_porProveedor ? kEstCab : kEstLin;
    const QString campo = m_porProveedor ? QStringLiteral("ComProveedor") : QStringLiteral("Producto");
    for (int i = 0; i < Filters.Count(); ++i) {
        const TkxQueryFilter* f = Filters.Items(i);
        if (f->Expression.trimmed().isEmpty()) continue;
        // Filters on supplier, product and date are not handed on, whatever their table; the
        // clicked line's key and the dates of its column are added below instead.
        if (EstIgual(f->FieldName, QStringLiteral("ComProveedor")) || EstIgual(f->FieldName, QStringLiteral("Producto")) ||
            EstIgual(f->FieldName, QStringLiteral("Fecha")))
            continue;
        d.Filtros << TFiltro{f->TableName, f->FieldName, f->Expression};
    }
    if (m_porProveedor) {
        bool ok = false;
        const int codigo = clave.trimmed().toInt(&ok);
        d.Ventana = QStringLiteral("TqzPV002H");
        // The supplier's key is numeric; text that does not convert becomes 0, in both the key and
        // the filter.
        d.Clave = Variant(ok ? codigo : 0);
        d.Filtros << TFiltro{tabla, campo, QString::number(ok ? codigo : 0)};
    } else {
        d.Ventana = QStringLiteral("TqzPR002HC");
        // A line without a product still needs a filter that is not blank, so the same word goes
        // to the key and to the filter.
        d.Clave = Variant(clave.isEmpty() ? QStringLiteral("NULO") : clave);
        d.Filtros << TFiltro{tabla, campo, clave.isEmpty() ? QStringLiteral("NULO") : clave};
    }
    // With no dates to limit by, the window gets no date filter at all.
    if (const QString rango = DateRangeFilterText(desde, hasta); !rango.isEmpty()) d.Filtros << TFiltro{kEstCab, QStringLiteral("Fecha"), rango};
    return d;
}

// Without a column the detail covers the whole current range.
void TqrEstadistica::DrillDown(const QString& key) { DrillDownColumna(key, QString()); }

void TqrEstadistica::DrillDownColumna(const QString& key, const QString& columna)
{
    // With no function set, the click has no effect and the detail is not even worked out.
    if (AbrirDetalle) AbrirDetalle(Detalle(key, columna));
}

} // namespace purchases
