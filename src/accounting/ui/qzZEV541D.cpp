/*
 * Lists journal lines joined to their entries and accounts, and works out a running balance from
 * debit and credit sums held once per summary level. The constructor lays out sources, key, option
 * and columns; DefineQuery adds the joins and the fixed conditions of a run, and BeforeGenerate
 * passes the option and the drill-down on to the engine. AccumulateTotals and ResetTotals change
 * the sums that Saldo only reads, so each line must be added before its balance is asked for. The
 * forms create the connection and the report, and complete an empty design once the view is
 * loaded.
 */
#include "accounting/ui/qzZEV541D.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

namespace accounting {

namespace detalle_saldo {
const QString kTablaCab = QStringLiteral("ZEVAsientosCab");
const QString kTablaLin = QStringLiteral("ZEVAsientosLin");
const QString kTablaCuentas = QStringLiteral("ZEVCuentas");
const QString kSoloTotales = QStringLiteral("SoloTotales");

// A missing or null field counts as zero, so a line with Debe 100 and a null Haber adds 100 and 0
// to the sums.
Money Importe(const TField* field) { return field && !field->IsNull() ? field->AsCurrency() : Money(); }
} // namespace detalle_saldo

using namespace detalle_saldo;

TqrZEVBalancesDrillDown::TqrZEVBalancesDrillDown(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcZEVCuentas = CreateDataComponent<TdcZEVCuentas>(this, connection);
    dcZEVAsientosCab = CreateDataComponent<TdcZEVAsientosCab>(this, connection);
    dcZEVAsientosLin = CreateDataComponent<TdcZEVAsientosLin>(this, connection);
    GetSources().Add(dcZEVCuentas);
    GetSources().Add(dcZEVAsientosCab);
    GetSources().Add(dcZEVAsientosLin);
    // The order year, number, line is that of the key which a detail line hands to AbrirApunte.
    DrillDownFields.Add(kTablaLin, QStringLiteral("Ejercicio"));
    DrillDownFields.Add(kTablaLin, QStringLiteral("Numero"));
    DrillDownFields.Add(kTablaLin, QStringLiteral("Linea"));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotales, ifBoolean)->SetValue(Variant(false));

    // Read for the running sums, whatever columns the design shows.
    m_colDebe = FixedCols.Add(kTablaLin, QStringLiteral("Debe"));
    m_colHaber = FixedCols.Add(kTablaLin, QStringLiteral("Haber"));

    // No table field stands behind this column: its value comes from OnGetValue below, which asks
    // for the level being printed.
    TkxQueryReportCol* saldo = ExtraColumns.Add(QStringLiteral("_Saldo"));
    saldo->Title().SetCaption(QStringLiteral("Saldo"));
    saldo->ContentsType = TLineContentsType::ctBCD;
    saldo->Alignment = TReportAlignment::Right;
    saldo->Format = QStringLiteral("#,##0.00##;; ");
    // Totalled, so that every summary line asks for its value.
    saldo->Total = true;
    saldo->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) { column->SetAsCurrency(Saldo(level)); };

    // The columns a new user starts from (widths in 1/96 inch, one A4 line).
    const struct {
        const char* campo;
        // A reference to one of the namespace constants, which outlive this local table.
        const QString& tabla;
        int ancho;
        bool total;
    } columnas[] = {{"Fecha", kTablaCab, 70, false},      {"Numero", kTablaCab, 56, false},
                    {"Cuenta", kTablaLin, 70, false},     {"Titulo", kTablaCuentas, 140, false},
                    {"Concepto", kTablaLin, 124, false},  {"Debe", kTablaLin, 80, true},
                    {"Haber", kTablaLin, 80, true}};
    for (const auto& c : columnas) {
        TkxQueryReportCol* col = DesignColumns.Add(QString::fromLatin1(c.campo), c.tabla);
        col->Width = c.ancho;
        col->Total = c.total;
    }
    // With the 620 of the seven columns above (70+56+70+140+124+80+80) this makes 700.
    saldo->Width = 80;
    DisenoInicial();
}

// Filters and order are tested apart, and each is filled only when wholly empty, so a second call
// adds nothing twice and a design with a single filter of its own keeps just that one. Linea comes
// last in the order so that the lines of one entry, which share date and number, accumulate in a
// fixed sequence.
void TqrZEVBalancesDrillDown::DisenoInicial()
{
    if (Filters.Count() == 0) {
        Filters.Add(kTablaCuentas, QStringLiteral("Cuenta"));
        Filters.Add(kTablaCab, QStringLiteral("Ejercicio"));
        Filters.Add(kTablaCab, QStringLiteral("Mes"));
    }
    if (GetOrder().Count() == 0) {
        GetOrder().Add(kTablaCab, QStringLiteral("Fecha"));
        GetOrder().Add(kTablaCab, QStringLiteral("Numero"));
        GetOrder().Add(kTablaLin, QStringLiteral("Linea"));
    }
}

void TqrZEVBalancesDrillDown::DefineQuery(TkxQueryMaker* maker)
{
    // Year and number are matched together; on the number alone a line would also join an entry of
    // another year with the same number.
    maker->Joins.Add(kTablaCab, QStringLiteral("Ejercicio;Numero"), kTablaLin, QStringLiteral("Ejercicio;Numero"), 0);
    maker->Joins.Add(kTablaLin, QStringLiteral("Cuenta"), kTablaCuentas, QStringLiteral("Cuenta"), 0);
    // The account filter widened to "*" alone stands for every account
    // (the filter syntax wants a wildcard beside some text).
    for (int i = 0; i < maker->Filters.Count(); ++i) {
        // Only a typed expression is emptied, not one given as SQL: " * " is trimmed and cleared,
        // while "43*" keeps its text and still restricts the accounts.
        TkxQueryFilter* f = maker->Filters.Items(i);
        if (!f->ExpressionIsSQL && f->TableName.compare(kTablaCuentas, Qt::CaseInsensitive) == 0 &&
            f->FieldName.compare(QStringLiteral("Cuenta"), Qt::CaseInsensitive) == 0 && f->Expression.trimmed() == u'*')
            f->Expression.clear();
    }
    // The company on the entries (the chart is joined to them), and only
    // the entries in the journal.
    maker->FilterByCompany = false;
    // Takes the place of the general company condition switched off above, so removing it would
    // mix the companies. The text goes into the statement as SQL, for instance "= 3" for company
    // 3, and is built from a number.
    TkxQueryFilter* empresa = maker->Filters.Add(kTablaCab, QStringLiteral("Empresa"));
    empresa->ExpressionIsSQL = true;
    empresa->Expression = QStringLiteral("= ") + QString::number(maker->Company);
    TkxQueryFilter* estado = maker->Filters.Add(kTablaCab, QStringLiteral("Estado"));
    estado->ExpressionIsSQL = true;
    estado->Expression = QStringLiteral("= 1");
}

void TqrZEVBalancesDrillDown::BeforeGenerate(TLineReport* engine)
{
    // Read again at each run; an option that is missing or has no value counts as off.
    const TkxInputField* solo = Options.FindByName(kSoloTotales);
    SetOnlyTotals(solo && !solo->GetValue().IsEmpty() && solo->GetValue().ToBool());
    // The title of "Saldo" on the same ground as the others' (an extra
    // column's title would take its font colour as ground).
    TLineReportCol* primera = nullptr;
    // The first column serves as the colour source. When "_Saldo" itself comes first it keeps its
    // own colour, as the comparison is made only from the second column on.
    for (auto& c : engine->Columns()) {
        if (!primera) primera = c.get();
        else if (c->Name.compare(QStringLiteral("_Saldo"), Qt::CaseInsensitive) == 0)
            c->Title().SetColor(primera->Title().Color());
    }
    // Only a detail line (no band) opens its entry.
    engine->OnDrillDown = [this](TCustomLineReport*, TLineReportCol*, TLineReportBand* band, const Variant& clave) {
        if (!band) AbrirApunte(clave);
    };
}

// Adds the current record to all the levels at once, so that resetting one level leaves the sums
// of the others running. With 100 debit and 40 credit in one group and 30 debit in the next, the
// group level gives 60, is reset and gives 30, while the report level reaches 90.
void TqrZEVBalancesDrillDown::AccumulateTotals()
{
    const Money debe = Importe(m_colDebe->Field);
    const Money haber = Importe(m_colHaber->Field);
    for (int i = 0; i < kNiveles; ++i) {
        m_debe[i] += debe;
        m_haber[i] += haber;
    }
}

void TqrZEVBalancesDrillDown::ResetTotals(TLineSummaryLevel level)
{
    // The level is used directly as an index into the sums, so one outside 0 to 5 is ignored here,
    // and Saldo answers zero for it.
    const int i = static_cast<int>(level);
    if (i < 0 || i >= kNiveles) return;
    m_debe[i] = Money();
    m_haber[i] = Money();
}

Money TqrZEVBalancesDrillDown::Saldo(TLineSummaryLevel level) const
{
    const int i = static_cast<int>(level);
    if (i < 0 || i >= kNiveles) return Money();
    // Negative when credit exceeds debit. Nothing is changed, so the engine may ask for the same
    // level several times.
    return m_debe[i] - m_haber[i];
}

// Does nothing without a key. The value and its kind "PK" are set before the window is shown, so
// that it has them when it opens.
void TqrZEVBalancesDrillDown::AbrirApunte(const Variant& clave)
{
    if (clave.IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV521"));
    window->Link().InputValue = clave;
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzZEV541D::mfOnCreate()
{
    SetTitle(QStringLiteral("Detalle Saldo"));
    auto* conexion = new TkxConnection(this);
    // Opened before the report is built, because the report's constructor hands this connection to
    // its data components.
    conexion->Open();
    report = new TqrZEVBalancesDrillDown(this, conexion);
    SetReport(report);
}

void TqzZEV541D::AfterLoadView()
{
    TkxModuleLinesReport::AfterLoadView();
    // Runs after the base class has loaded the view, so the starting filters and order go only
    // into lists that are still empty by then.
    report->DisenoInicial();
}

void TqzZEV541DCuenta::mfOnCreate()
{
    // The base comes first: it builds the report and sets its own title, which the next line
    // replaces.
    TqzZEV541D::mfOnCreate();
    SetTitle(QStringLiteral("Detalle Saldo por Cuenta"));
}

} // namespace accounting
