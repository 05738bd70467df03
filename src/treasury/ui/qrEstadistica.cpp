/*
 * Turns summed bill amounts into a cross table with accounts down the side and due periods across.
 * DefineQuery asks the database for one amount per account, period and extra column.
 * AfterOpenQuery reads the result once to find the periods and builds a column for each.
 * FilterRecord then folds consecutive rows of an account into m_valores and m_total, which the
 * column callbacks read while the line is produced. A double click goes through DrillDownColumna,
 * which turns the clicked column back into a period and opens the matching bill list.
 */
#include "treasury/ui/qrEstadistica.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "portfolio/dmEfectos.h"
#include "treasury/ui/qrEfectosComun.h"

namespace treasury {

namespace {

const QString kEstEfectos = QStringLiteral("Efectos");
const QString kEstIntervalo = QStringLiteral("IntervaloPeriodos");
const QString kEstSoloTotales = QStringLiteral("SoloTotales");
const QString kEstIncluirCancelados = QStringLiteral("IncluirCancelados");
const QString kEstValor = QStringLiteral("VALOR");
const QString kEstPeriodo = QStringLiteral("Periodo");
const QString kEstTotal = QStringLiteral("_TotalImporte");
constexpr int kMaxPeriodos = 254;

// The list of the portfolio shown modally with the filters.
void AbrirListaCartera(int cartera, const QList<TqrEstadistica::TFiltro>& filtros)
{
    TkxModuleForm* w = CreateModule(cartera == 1 ? QStringLiteral("TqzCA425D") : QStringLiteral("TqzCA625D"));
    if (!w) return;
    // The filters must be added before the window is shown. A window of another class than the
    // report views form opens without them.
    if (auto* vistas = dynamic_cast<TkxModuleReportViewsForm*>(w))
        for (const TqrEstadistica::TFiltro& f : filtros) vistas->GetFieldFilters().Add(f.Tabla, f.Campo, f.Texto);
    w->ShowModuleModal();
    // The modal call returns once the window is closed, so it can be released here.
    FreeModule(w);
}

} // namespace

TqrEstadistica::TqrEstadistica(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner), m_connection(connection)
{
    dcEfectos = AnadirFuentesEfectos(this, connection, portfolio::TCartera::Cobro);
    GetResultFields().Add(kEstEfectos, QStringLiteral("Cuenta"));
    DrillDownFields.Add(kEstEfectos, QStringLiteral("Cuenta"));
    TkxInputField* intervalo = Options.Add(QStringLiteral("Intervalo Periodos"), kEstIntervalo, ifList);
    intervalo->GetItems() = IntervalosPeriodos();
    // Months are the initial choice and also what Intervalo falls back to.
    intervalo->SetValue(Variant(static_cast<int>(TIntervaloPeriodos::Meses)));
    Options.Add(QStringLiteral("Solo Totales"), kEstSoloTotales, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Incluir Cancelados"), kEstIncluirCancelados, ifBoolean)->SetValue(Variant(false));
    UseRowFilter = true;
    AbrirDetalle = &AbrirListaCartera;
    DesignColumns.Add(QStringLiteral("Cuenta"), kEstEfectos)->Width = 80;
    DesignColumns.Add(QStringLiteral("Titulo"), QStringLiteral("ZEVCuentas"))->Width = 180;
}

// The number kept here feeds the Cartera filter and the drill-down, while the call below swaps the
// customer or supplier source. Both must change together, or the query would filter one portfolio
// and join the other's table.
void TqrEstadistica::SetCartera(int cartera)
{
    m_cartera = cartera;
    CambiarCarteraFuentes(this, dcEfectos, m_connection, static_cast<portfolio::TCartera>(cartera));
}

TIntervaloPeriodos TqrEstadistica::Intervalo() const
{
    const Variant v = Options.FindByName(kEstIntervalo)->GetValue();
    const int i = v.IsEmpty() ? static_cast<int>(TIntervaloPeriodos::Meses) : static_cast<int>(v.ToInt());
    // A stored number outside the list, such as -1, is read as months, so the cast cannot yield an
    // unknown interval.
    return i >= 0 && i <= static_cast<int>(TIntervaloPeriodos::Anyos) ? static_cast<TIntervaloPeriodos>(i) : TIntervaloPeriodos::Meses;
}

// Builds the grouped query. In a grouped SELECT, plain columns and sort fields must be grouped
// too, so the method collects them from the groupings, the select list and the order.
void TqrEstadistica::DefineQuery(TkxQueryMaker* maker)
{
    UnirFuentesEfectos(maker);
    const TkxDialect& dialect = maker->Dialect();
    maker->Columns.AddExpression(kEstValor, dialect.SumMoney(QStringLiteral("Efectos.ImportePdte")), kEstValor, TFieldType::BCD)->Aggregate =
        true;
    // The account is added even if the user did not choose it, because FilterRecord compares it to
    // find where a line ends.
    if (!maker->Columns.Find(kEstEfectos, QStringLiteral("Cuenta"))) maker->Columns.Add(kEstEfectos, QStringLiteral("Cuenta"));
    const QString periodo = ExpresionPeriodo(dialect, Intervalo(), QStringLiteral("Efectos.FechaVto"));
    // The period is no sum, but marking it Aggregate makes the loop over the columns skip it. It
    // is grouped explicitly just below and would otherwise be grouped twice.
    maker->Columns.AddExpression(kEstPeriodo, periodo, kEstPeriodo)->Aggregate = true;

    // Grouped by the period, the report's groupings, the order and every
    // plain column of the select list.
    const auto agrupar = [maker](const QString& tabla, const QString& campo) {
        // Ignores entries without a table and fields already grouped, so one that is both a column
        // and a sort field appears once.
        if (!tabla.isEmpty() && !maker->GroupBy.Find(tabla, campo)) maker->GroupBy.Add(tabla, campo);
    };
    maker->GroupBy.AddExpression(kEstPeriodo, periodo);
    for (TkxQueryCols* list : {&GroupBy, &GroupBy2})
        for (int i = 0; i < list->Count(); ++i) agrupar(list->Items(i)->TableName, list->Items(i)->FieldName);
    for (int i = 0; i < maker->Columns.Count(); ++i) {
        const TkxQueryCol* c = maker->Columns.Items(i);
        if (c->Aggregate) continue;
        if (c->ColType() == TkxQueryColType::qcExpression) maker->GroupBy.AddExpression(c->FieldName, c->Expression());
        else agrupar(c->TableName, c->FieldName);
    }
    // The rows of one account arrive together.
    bool ordenado = false;
    for (int i = 0; i < maker->Order.Count(); ++i) {
        agrupar(maker->Order.Items(i)->TableName, maker->Order.Items(i)->FieldName);
        ordenado = ordenado || (maker->Order.Items(i)->TableName.compare(kEstEfectos, Qt::CaseInsensitive) == 0 &&
                                maker->Order.Items(i)->FieldName.compare(QStringLiteral("Cuenta"), Qt::CaseInsensitive) == 0);
    }
    // FilterRecord folds only neighbouring rows, so the account joins the order when the user's
    // own order lacks it.
    if (!ordenado) maker->Order.Add(kEstEfectos, QStringLiteral("Cuenta"));

    maker->Filters.Add(kEstEfectos, QStringLiteral("Cartera"))->Expression = QString::number(m_cartera);
    if (!OpcionActiva(this, kEstIncluirCancelados)) maker->Filters.Add(kEstEfectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("0");
}

// Runs on the open query, before any line is produced. It keeps the three fields FilterRecord
// reads on each row and rebuilds the columns, since another run may find other periods.
void TqrEstadistica::AfterOpenQuery(TkxQueryMaker* maker)
{
    const auto campo = [maker](const QString& tabla, const QString& nombre) {
        const TkxQueryCol* c = maker->Columns.Find(tabla, nombre);
        return c ? c->Field : nullptr;
    };
    m_valor = campo(QString(), kEstValor);
    m_periodo = campo(QString(), kEstPeriodo);
    m_cuenta = campo(kEstEfectos, QStringLiteral("Cuenta"));

    // One column per period found.
    QStringList encontrados;
    TDataSet* ds = maker->GetQuery();
    for (ds->First(); !ds->Eof(); ds->Next()) encontrados << m_periodo->AsString();
    // The search for periods leaves the cursor at the end, so it goes back to the first row for
    // the report to start from.
    ds->First();
    // The position in m_periodos is the shared key: m_indice maps a period text to it, m_valores
    // holds the amount there and the column callbacks capture it. All three must be rebuilt
    // together.
    m_periodos = PeriodosOrdenados(encontrados, kMaxPeriodos);
    m_indice.clear();
    for (int i = 0; i < m_periodos.size(); ++i) m_indice.insert(m_periodos[i], i);
    m_valores.assign(static_cast<size_t>(m_periodos.size()), Money());

    ExtraColumns.Clear();
    const TIntervaloPeriodos intervalo = Intervalo();
    for (int i = 0; i < m_periodos.size(); ++i) {
        // The column gets its name from NombrePeriodo, the same function DrillDownColumna uses to
        // recognise the clicked column.
        TkxQueryReportCol* c = ExtraColumns.Add(NombrePeriodo(intervalo, m_periodos[i]));
        c->Title().SetCaption(TituloPeriodo(intervalo, m_periodos[i]));
        c->ContentsType = TLineContentsType::ctCurrency;
        c->Format = QStringLiteral("#,##0.00##;; ");
        c->Alignment = TReportAlignment::Right;
        c->Width = 96;
        c->Total = true;
        // The callback captures the position, not an amount, so it returns whatever FilterRecord
        // has just summed. It sets a value on detail lines only.
        c->OnGetValue = [this, i](TLineReportCol* column, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_valores[static_cast<size_t>(i)]);
        };
    }
    TkxQueryReportCol* total = ExtraColumns.Add(kEstTotal);
    total->Title().SetCaption(QStringLiteral("Total"));
    total->ContentsType = TLineContentsType::ctCurrency;
    total->Format = QStringLiteral("#,##0.00##;; ");
    total->Alignment = TReportAlignment::Right;
    total->Width = 120;
    total->Total = true;
    total->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_total);
    };
}

void TqrEstadistica::BeforeGenerate(TLineReport* engine)
{
    SetOnlyTotals(OpcionActiva(this, kEstSoloTotales));
    // The period columns' titles on the report's own background, as the
    // other titles.
    for (const auto& c : engine->Columns())
        for (int i = 0; i < ExtraColumns.Count(); ++i)
            if (ExtraColumns.GetItem(i)->EngineName() == c->Name) c->Title().SetColor(engine->Color);
    // The column clicked picks the period of the drill-down.
    engine->OnDrillDown = [this](TCustomLineReport* r, TLineReportCol* column, TLineReportBand*, const Variant& clave) {
        // An empty key is replaced by the engine's current one. A click without a column passes an
        // empty name, which means all periods.
        DrillDownColumna(clave.IsEmpty() ? r->DrillDown.Key : clave.ToString(), column ? column->Name : QString());
    };
}

// Rejects nothing; it uses the call to read ahead and sum an account. If account A has 100 in the
// first period and 50 in the second, and B follows, the line for A holds 100, 50 and a total of
// 150.
void TqrEstadistica::FilterRecord(const Variant& /*values*/, bool& reject)
{
    reject = false;
    TDataSet* ds = DataSource();
    std::fill(m_valores.begin(), m_valores.end(), Money());
    m_total = Money();
    const QString cuenta = m_cuenta->AsString();
    // The rows of the account summed; the engine goes on after the last.
    for (;;) {
        if (m_cuenta->AsString() != cuenta) {
            // The loop has read one row too far, into the next account. Stepping back leaves the
            // cursor on the last row of this one, so the engine's next move lands on the new
            // account instead of skipping its first row.
            ds->Prior();
            break;
        }
        // A period without a column is left out of the total as well, so Total equals the sum of
        // the columns shown. A null amount counts as zero.
        const auto it = m_indice.constFind(m_periodo->AsString());
        if (it != m_indice.constEnd()) {
            const Money valor = m_valor->IsNull() ? Money() : m_valor->AsCurrency();
            m_valores[static_cast<size_t>(*it)] += valor;
            m_total += valor;
        }
        ds->Next();
        if (ds->Eof()) break;
    }
}

// Collects the filters that make the bill list match a figure: the report's own non-blank ones,
// the account, the due dates of the period and, unless cancelled bills are included, Cancelado 0
// as in DefineQuery.
QList<TqrEstadistica::TFiltro> TqrEstadistica::FiltrosDetalle(const QString& cuenta, const QString& periodo) const
{
    QList<TFiltro> filtros;
    for (int i = 0; i < Filters.Count(); ++i) {
        const TkxQueryFilter* f = Filters.Items(i);
        if (!f->Expression.trimmed().isEmpty()) filtros << TFiltro{f->TableName, f->FieldName, f->Expression};
    }
    filtros << TFiltro{kEstEfectos, QStringLiteral("Cuenta"), cuenta};
    // Without a period there is no date filter, so the list covers all due dates.
    if (!periodo.isEmpty()) {
        const QString rango = FiltroRangoPeriodo(RangoPeriodo(Intervalo(), periodo));
        if (!rango.isEmpty()) filtros << TFiltro{kEstEfectos, QStringLiteral("FechaVto"), rango};
    }
    if (!OpcionActiva(this, kEstIncluirCancelados)) filtros << TFiltro{kEstEfectos, QStringLiteral("Cancelado"), QStringLiteral("0")};
    return filtros;
}

// With no column known, the empty name matches no period and the whole account opens.
void TqrEstadistica::DrillDown(const QString& key) { DrillDownColumna(key, QString()); }

void TqrEstadistica::DrillDownColumna(const QString& key, const QString& columna)
{
    if (key.isEmpty()) return;
    QString periodo;
    const TIntervaloPeriodos intervalo = Intervalo();
    // Finds the period whose column name was clicked. "Total" and the account columns match none,
    // so periodo stays empty.
    for (const QString& p : m_periodos)
        if (NombrePeriodo(intervalo, p) == columna) periodo = p;
    if (AbrirDetalle) AbrirDetalle(m_cartera, FiltrosDetalle(key, periodo));
}

} // namespace treasury
