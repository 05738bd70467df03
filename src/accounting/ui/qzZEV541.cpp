/*
 * Prints debits, credits and balances per account for a year and a range of months. DoExecute
 * turns the options into members, DefineQuery limits the accounts and computes three sums
 * (opening, last month, whole range), and FilterRecord looks up each account in them to fill the
 * current row. The column callbacks then read either that row or the running totals of a summary
 * level, and AfterGenerate closes the sums. Opening a detail line hands the same year, months and
 * centre to a second window. The order matters: the members must be set before the query is
 * defined, and the row filled before it is totalled or printed.
 */
#include "accounting/ui/qzZEV541.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/nurSaldos.h"
#include "accounting/ui/qzZEVNiveles.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

namespace accounting {

namespace balances {
const QString kBalCuentas = QStringLiteral("ZEVCuentas");
const QString kBalCuenta = QStringLiteral("Cuenta");
// These names serve both to add the options and to find them again in Texto and Marcada, so the
// two uses cannot drift apart.
const QString kBalEjercicio = QStringLiteral("Ejercicio");
const QString kBalMes = QStringLiteral("Mes");
const QString kBalCentro = QStringLiteral("Centro");
const QString kBalImputarIndirectos = QStringLiteral("ImputarIndirectos");
const QString kBalNiveles = QStringLiteral("Niveles");
const QString kBalSoloConMovimiento = QStringLiteral("SoloConMovimiento");
const QString kBalSaldoInicialEnAcumulados = QStringLiteral("SaldoInicialEnAcumulados");
const QString kBalSoloTotales = QStringLiteral("SoloTotales");
const QString kBalFechaListado = QStringLiteral("FechaListado");
const QString kBalPagina = QStringLiteral("Pagina");
const QString kBalImporte = QStringLiteral("#,##0.00##;; ");
const QString kBalSaldoPartido = QStringLiteral("#,##0.00;; ");

bool MismoNombreBalances(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
} // namespace balances

using namespace balances;

// Tests the six sums and not the balances: an account with 100 in debit and 100 in credit has a
// balance of zero but is not empty.
bool TqrZEVBalances::TCifras::Vacias() const
{
    return DebeIni.IsZero() && HaberIni.IsZero() && DebeMes.IsZero() && HaberMes.IsZero() && DebeAcu.IsZero() &&
           HaberAcu.IsZero();
}

TqrZEVBalances::TCifras& TqrZEVBalances::TCifras::operator+=(const TCifras& o)
{
    DebeIni += o.DebeIni;
    HaberIni += o.HaberIni;
    DebeMes += o.DebeMes;
    HaberMes += o.HaberMes;
    DebeAcu += o.DebeAcu;
    HaberAcu += o.HaberAcu;
    return *this;
}

// Sets up the sources, the options and the columns. The options get their default values here, and
// the starting filter and order come last, from DisenoInicial.
TqrZEVBalances::TqrZEVBalances(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcZEVCuentas = CreateDataComponent<TdcZEVCuentas>(this, connection);
    dcZEVCuentas->SetModoGrupo(true);
    dcZEVCuentas->SetSoloCuentaTitulo(true);
    dcZEVEjercicios = CreateDataComponent<TdcZEVEjercicios>(this, connection);
    GetSources().Add(dcZEVCuentas);
    // The three sums on the report's connection, as the distribution of
    // the indirect centres wants.
    SaldosInicio = new TNURSaldosCuentas(this, connection);
    SaldosMes = new TNURSaldosCuentas(this, connection);
    SaldosAcumulado = new TNURSaldosCuentas(this, connection);

    m_colCuenta = FixedCols.Add(kBalCuentas, kBalCuenta);
    m_colTitulo = FixedCols.Add(kBalCuentas, QStringLiteral("Titulo"));
    DrillDownFields.Add(kBalCuentas, kBalCuenta);
    // FilterRecord does more than reject rows: it fills the figures that the columns print, so the
    // row filter must stay on even when no row is to be left out.
    UseRowFilter = true;

    TkxInputField* ejercicio = Options.Add(QStringLiteral("Ejercicio"), kBalEjercicio, ifInteger, QStringLiteral("Periodo"),
                                           QStringLiteral("Periodo"));
    ejercicio->LookupListClass = [](QObject* o) -> TkxLookUpList* { return new TluZEVEjercicios(o); };
    ejercicio->SetValue(Variant(CurrentDate().year()));
    // The month-range proposals; a range is typed as well ("3..6").
    TkxInputField* meses = Options.Add(QStringLiteral("Meses"), kBalMes, ifText, QStringLiteral("Periodo"),
                                       QStringLiteral("Periodo Cálculo"));
    LlenarRangosMeses(meses->GetItems());
    // By default the whole year, with month 0, the one the opening sums are read from.
    meses->SetValue(Variant(QStringLiteral("00..12")));
    TkxInputField* centro = Options.Add(QStringLiteral("Centro"), kBalCentro, ifText, QStringLiteral("Analitica"),
                                        QStringLiteral("Analítica"));
    // The multiple choice of centres where the program has it, else the
    // finder of one centre.
    centro->LookupModule = IsModuleClassRegistered(QStringLiteral("TqzZEV582M")) ? QStringLiteral("TqzZEV582M")
                                                                                  : QStringLiteral("TqzZEV582");
    Options.Add(QStringLiteral("Imputar Indirectos"), kBalImputarIndirectos, ifBoolean, QStringLiteral("Analitica"),
                QStringLiteral("Analítica"))
        ->SetValue(Variant(false));
    TkxInputField* niveles = Options.Add(QStringLiteral("Niveles"), kBalNiveles, ifText);
    niveles->OnButtonClick = [this, niveles](TkxDataSheetNode*) {
        // The dialog works on a copy of the list, which goes back into the option only when the
        // choice is accepted.
        QString lista = niveles->GetAsString();
        if (ElegirNiveles(lista, this)) niveles->SetValue(Variant(lista));
    };
    Options.Add(QStringLiteral("Solo con Movimientos"), kBalSoloConMovimiento, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Saldo Inicial en Acumulados"), kBalSaldoInicialEnAcumulados, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Solo Totales"), kBalSoloTotales, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Fecha"), kBalFechaListado, ifDate, QStringLiteral("Impresion"), QStringLiteral("Impresión"));
    Options.Add(QStringLiteral("Nº Página"), kBalPagina, ifInteger, QStringLiteral("Impresion"), QStringLiteral("Impresión"));

    // The columns, in the design a new user starts from too (widths in
    // 1/96 inch: one landscape A4 line).
    TkxQueryReportCol* piramidal = ReportColumns.Add(QStringLiteral("_CuentaPiramidal"));
    piramidal->Title().SetCaption(QStringLiteral("Cuenta Piramidal"));
    piramidal->ContentsType = TLineContentsType::ctString;
    piramidal->DataSize = 255;
    piramidal->Width = 300;
    piramidal->OnGetValue = [this](TLineReportCol* c, TLineSummaryLevel level) {
        // A summary line has no single account, so this column stays empty there.
        if (level != TLineSummaryLevel::slNone) return;
        const QString titulo = m_colTitulo->Field ? m_colTitulo->Field->AsString().trimmed() : QString();
        // Each level below the first is indented by four blanks: an account of level 3 gets (3 -
        // 1) * 4 = 8 in front of its number.
        c->SetAsString(QString((GetNivelCuenta(m_cuenta) - 1) * 4, u' ') + m_cuenta + QStringLiteral("  ") + titulo);
    };
    // ReportColumns holds what can be printed and DesignColumns what a new design shows; the field
    // name ties the two together.
    TkxQueryReportCol* d = DesignColumns.Add(piramidal->FieldName);
    d->Width = 250;
    d->Title().SetCaption(piramidal->Title().Caption());

    // Wraps a function that picks one figure into a column callback. Cifras chooses the row or the
    // totals of the level, so a balance on a summary line is worked out from the summed debits and
    // credits. The picking functions capture nothing, which lets them be passed as plain pointers;
    // they get the report as an argument instead.
    const auto importe = [this](Money (*cifra)(const TqrZEVBalances&, const TCifras&)) {
        return [this, cifra](TLineReportCol* c, TLineSummaryLevel level) { c->SetAsCurrency(cifra(*this, Cifras(level))); };
    };
    AddColumna("_DebeIni", "Debe Inicial", kBalImporte, true, importe([](const TqrZEVBalances&, const TCifras& c) { return c.DebeIni; }));
    AddColumna("_HaberIni", "Haber Inicial", kBalImporte, true,
               importe([](const TqrZEVBalances&, const TCifras& c) { return c.HaberIni; }));
    AddColumna("_SaldoIni", "Saldo Inicial", kBalImporte, true,
               importe([](const TqrZEVBalances&, const TCifras& c) { return c.DebeIni - c.HaberIni; }));
    AddColumna("_DebeMes", "Debe Mes", kBalImporte, true, importe([](const TqrZEVBalances&, const TCifras& c) { return c.DebeMes; }));
    AddColumna("_HaberMes", "Haber Mes", kBalImporte, true, importe([](const TqrZEVBalances&, const TCifras& c) { return c.HaberMes; }));
    AddColumna("_SaldoMes", "Saldo Mes", kBalImporte, true,
               importe([](const TqrZEVBalances&, const TCifras& c) { return c.DebeMes - c.HaberMes; }));
    // The accumulated debit and credit go through methods of the report, because the opening may
    // have to be taken out of them.
    AddColumna("_DebeAcu", "Debe Acumulado", kBalImporte, true,
               importe([](const TqrZEVBalances& r, const TCifras& c) { return r.DebeAcumulado(c); }));
    AddColumna("_HaberAcu", "Haber Acumulado", kBalImporte, true,
               importe([](const TqrZEVBalances& r, const TCifras& c) { return r.HaberAcumulado(c); }));
    // Uses the sums as read, so the opening stays in the balance even when the two columns before
    // it leave it out. With an opening debit of 100 and later movements of 50 and 30, they show 50
    // and 30 and this one 120.
    AddColumna("_SaldoAcu", "Saldo Acumulado", kBalImporte, true,
               importe([](const TqrZEVBalances&, const TCifras& c) { return c.DebeAcu - c.HaberAcu; }));
    // The split balance of a detail line only; a summary line leaves it empty.
    AddColumna("_SaldoDeudorAcu", "Saldo Deudor Acumulado", kBalSaldoPartido, false,
               [this](TLineReportCol* c, TLineSummaryLevel level) {
                   if (level != TLineSummaryLevel::slNone) return;
                   // A balance fills one of the two split columns and puts zero in the other:
                   // debit 40 and credit 100 give -60, so 0 here and 60 in the credit column.
                   const Money saldo = m_fila.DebeAcu - m_fila.HaberAcu;
                   c->SetAsCurrency(saldo > Money() ? saldo : Money());
               });
    AddColumna("_SaldoAcreedorAcu", "Saldo Acreedor Acumulado", kBalSaldoPartido, false,
               [this](TLineReportCol* c, TLineSummaryLevel level) {
                   if (level != TLineSummaryLevel::slNone) return;
                   // The counterpart of the debit column; the sign is turned, so the amount is
                   // printed as positive.
                   const Money saldo = m_fila.DebeAcu - m_fila.HaberAcu;
                   c->SetAsCurrency(saldo < Money() ? -saldo : Money());
               });
    Orientation = TkxPrinterOrientation::lpoLandscape;
    DisenoInicial();
}

// Adds a right-aligned amount column twice: to the columns on offer, with its callback and format,
// and to the starting design, with a narrower width and the choice of whether it is totalled.
void TqrZEVBalances::AddColumna(const char* nombre, const char* titulo, const QString& formato, bool total,
                                std::function<void(TLineReportCol*, TLineSummaryLevel)> valor)
{
    TkxQueryReportCol* c = ReportColumns.Add(QString::fromLatin1(nombre));
    c->Title().SetCaption(QString::fromUtf8(titulo));
    c->ContentsType = TLineContentsType::ctBCD;
    c->Alignment = TReportAlignment::Right;
    c->Title().Alignment = TReportAlignment::Right;
    c->Format = formato;
    c->Width = 90;
    c->OnGetValue = std::move(valor);
    TkxQueryReportCol* d = DesignColumns.Add(c->FieldName);
    d->Width = 70;
    d->Alignment = c->Alignment;
    d->Total = total;
    d->Title().SetCaption(c->Title().Caption());
    d->Title().Alignment = c->Title().Alignment;
}

// Adds the account filter and the account order only where there are none, so it can be called
// again after a view is loaded without touching what the view brought.
void TqrZEVBalances::DisenoInicial()
{
    if (Filters.Count() == 0) Filters.Add(kBalCuentas, kBalCuenta);
    if (GetOrder().Count() == 0) GetOrder().Add(kBalCuentas, kBalCuenta);
}

QString TqrZEVBalances::Texto(const QString& opcion) const
{
    const TkxInputField* f = Options.FindByName(opcion);
    // An option that does not exist reads as empty text.
    return f ? f->GetAsString().trimmed() : QString();
}

bool TqrZEVBalances::Marcada(const QString& opcion) const
{
    const TkxInputField* f = Options.FindByName(opcion);
    // A missing option and one without a value both count as not marked.
    return f && !f->GetValue().IsEmpty() && f->GetValue().ToBool();
}

// Takes the options into members before the base runs the report, since the query, the row filter
// and the detail window work from those members.
void TqrZEVBalances::DoExecute()
{
    const TkxInputField* ejercicio = Options.FindByName(kBalEjercicio);
    m_ejercicio = ejercicio->GetValue().IsEmpty() ? 0 : ejercicio->GetValue().ToInt();
    // An empty year becomes 0 and is looked up like any other; a year that is not found raises an
    // error before anything is computed.
    dcZEVEjercicios->SelectByPKOrRaise(Variant(m_ejercicio));
    m_meses = Texto(kBalMes);
    // Fills the first and last month from the text: "3..6" gives 3 and 6. The text itself is kept
    // for the detail window.
    ParseRangoMeses(m_meses, m_desde, m_hasta);
    m_centro = Texto(kBalCentro);
    ComprobarAnalitica(m_centro, QString(), Marcada(kBalImputarIndirectos));
    m_inicialEnAcumulados = Marcada(kBalSaldoInicialEnAcumulados);
    m_soloConMovimientos = Marcada(kBalSoloConMovimiento);
    TkxQueryLineReport::DoExecute();
}

void TqrZEVBalances::BeforeDefineQuery()
{
    TkxQueryLineReport::BeforeDefineQuery();
    // The sums are read per account: a filter on anything else could not
    // reach them.
    for (int i = 0; i < Filters.Count(); ++i) {
        const TkxQueryFilter* f = Filters.Items(i);
        // The account filter is let through because DefineQuery hands it to the sums; a filter
        // without an expression restricts nothing.
        if (MismoNombreBalances(f->FieldName, kBalCuenta) || f->Expression.trimmed().isEmpty()) continue;
        throw EStop(QStringLiteral("No es posible utilizar el filtro: ") + f->FieldName + QStringLiteral(" en los Balances"));
    }
}

void TqrZEVBalances::DefineQuery(TkxQueryMaker* maker)
{
    TkxQueryLineReport::DefineQuery(maker);
    const QString niveles = Texto(kBalNiveles);
    if (!niveles.isEmpty()) {
        const QString condicion = BuildNivelesCuentaSQL(niveles, kBalCuentas);
        // Only a condition with text becomes a filter. It is added as plain SQL, and the
        // parentheses keep it whole when it is joined to others.
        if (!condicion.isEmpty()) {
            TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = u'(' + condicion + u')';
        }
    }
    // The sums get the same account expression and levels as the query, so that they cover the
    // accounts it lists.
    const TkxQueryFilter* filtro = Filters.Find(kBalCuentas, kBalCuenta);
    const QString cuentas = filtro ? filtro->Expression.trimmed() : QString();
    const int empresa = maker->Company;
    // The three sums differ only in their months: 0 to 0 for the opening, the last month alone,
    // and the whole range. For "3..6" these are 0, then 6, then 3 to 6.
    SaldosInicio->Calcular(empresa, m_ejercicio, 0, 0, niveles, m_centro, Marcada(kBalImputarIndirectos), QString(), cuentas);
    SaldosMes->Calcular(empresa, m_ejercicio, m_hasta, m_hasta, niveles, m_centro, Marcada(kBalImputarIndirectos), QString(),
                        cuentas);
    SaldosAcumulado->Calcular(empresa, m_ejercicio, m_desde, m_hasta, niveles, m_centro, Marcada(kBalImputarIndirectos),
                              QString(), cuentas);
    // The account length that AccumulateTotals takes as the one to add up.
    m_longitudTotal = GetLongitudUltimoNivel(niveles);
}

// Runs for a row before it is printed and leaves its account and figures in m_cuenta and m_fila,
// where the columns and the totals pick them up.
void TqrZEVBalances::FilterRecord(const Variant& values, bool& reject)
{
    TkxQueryLineReport::FilterRecord(values, reject);
    m_cuenta = m_colCuenta->Field ? m_colCuenta->Field->AsString().trimmed() : QString();
    // Cleared first, because an account missing from one of the sums must show zero there and not
    // the figures of the row before.
    m_fila = TCifras();
    if (SaldosInicio->Buscar(m_cuenta)) {
        m_fila.DebeIni = SaldosInicio->Debe();
        m_fila.HaberIni = SaldosInicio->Haber();
    }
    if (SaldosMes->Buscar(m_cuenta)) {
        m_fila.DebeMes = SaldosMes->Debe();
        m_fila.HaberMes = SaldosMes->Haber();
    }
    if (SaldosAcumulado->Buscar(m_cuenta)) {
        m_fila.DebeAcu = SaldosAcumulado->Debe();
        m_fila.HaberAcu = SaldosAcumulado->Haber();
    }
    // The flag is only ever raised here, so a rejection by the base stands.
    if (m_soloConMovimientos && m_fila.Vacias()) reject = true;
}

void TqrZEVBalances::AccumulateTotals()
{
    // Only accounts of the last level are added. A shorter account would bring the amounts of its
    // subaccounts in a second time: with 57 and 5700 both at 100 and a last level of four digits,
    // the total is 100 and not 200.
    if (m_cuenta.size() != m_longitudTotal) return;
    // The row goes into the totals of each level at once; ResetTotals later clears them one level
    // at a time.
    for (TCifras& t : m_totales) t += m_fila;
}

void TqrZEVBalances::ResetTotals(TLineSummaryLevel level)
{
    const int i = static_cast<int>(level);
    // A level outside the array, such as a negative one, is ignored.
    if (i >= 0 && i < kNiveles) m_totales[static_cast<size_t>(i)] = TCifras();
}

TqrZEVBalances::TCifras TqrZEVBalances::Cifras(TLineSummaryLevel level) const
{
    // A detail line prints the current row; other levels print their running totals, and one
    // outside the array gives zeros.
    if (level == TLineSummaryLevel::slNone) return m_fila;
    const int i = static_cast<int>(level);
    return i >= 0 && i < kNiveles ? m_totales[static_cast<size_t>(i)] : TCifras();
}

// The opening is taken out only when the range starts at month 0 and the option to include it is
// off. An accumulated debit of 150 with an opening of 100 then gives 50. A range starting later
// does not include month 0, so nothing is subtracted.
Money TqrZEVBalances::DebeAcumulado(const TCifras& c) const
{
    return m_inicialEnAcumulados || m_desde != 0 ? c.DebeAcu : c.DebeAcu - c.DebeIni;
}

// Must follow the same condition as the debit side, or the two columns would cover different
// months.
Money TqrZEVBalances::HaberAcumulado(const TCifras& c) const
{
    return m_inicialEnAcumulados || m_desde != 0 ? c.HaberAcu : c.HaberAcu - c.HaberIni;
}

void TqrZEVBalances::BeforeGenerate(TLineReport* engine)
{
    TkxQueryLineReport::BeforeGenerate(engine);
    // The totals and the row start at zero, so a second run of the same report does not add to the
    // first.
    for (TCifras& t : m_totales) t = TCifras();
    m_fila = TCifras();
    SetOnlyTotals(Marcada(kBalSoloTotales));
    const Variant fecha = Options.FindByName(kBalFechaListado)->GetValue();
    engine->PrintDate = fecha.IsEmpty() ? QDateTime() : fecha.ToDateTime();
    const Variant pagina = Options.FindByName(kBalPagina)->GetValue();
    const int primera = pagina.IsEmpty() ? 0 : pagina.ToInt();
    // The option is the number of the first page and the engine wants what to add: 5 gives an
    // offset of 4, while empty, zero or negative gives none.
    engine->PageNumberOffset = primera > 0 ? primera - 1 : 0;
    // The titles of the computed columns on the report's ground (they
    // would take their font colour as ground).
    for (const auto& c : engine->Columns())
        if (ReportColumns.FindReportColumn(c->Name)) c->Title().SetColor(engine->Color);
    // Only a detail line (no band) opens its lines.
    engine->OnDrillDown = [this](TCustomLineReport*, TLineReportCol* columna, TLineReportBand* band, const Variant& clave) {
        if (!band) AbrirDetalle(columna ? columna->Name : QString(), clave);
    };
}

void TqrZEVBalances::AfterGenerate()
{
    TkxQueryLineReport::AfterGenerate();
    // The sums are needed until the last row is printed and are computed again by the next
    // DefineQuery.
    SaldosInicio->Cerrar();
    SaldosMes->Cerrar();
    SaldosAcumulado->Cerrar();
}

// Opens the lines behind a figure. Year, months and centre come from the members of the last run,
// so options edited since then do not change what is opened.
void TqrZEVBalances::AbrirDetalle(const QString& columna, const Variant& clave)
{
    if (clave.IsEmpty()) return;
    const auto es = [&columna](std::initializer_list<const char*> nombres) {
        for (const char* n : nombres)
            if (MismoNombreBalances(columna, QLatin1String(n))) return true;
        return false;
    };
    // The months follow the column clicked. With "00..12", a month column opens 12, an opening
    // column 0, and accumulated debit or credit "1..12" while the opening is left out of them. The
    // accumulated balance includes the opening and keeps the whole range, as do the remaining
    // columns.
    QString mes = m_meses;
    if (es({"_DebeMes", "_HaberMes", "_SaldoMes"})) mes = QString::number(m_hasta);
    else if (es({"_DebeIni", "_HaberIni", "_SaldoIni"})) mes = QStringLiteral("0");
    else if (es({"_DebeAcu", "_HaberAcu"}) && m_desde == 0 && !m_inicialEnAcumulados)
        mes = QStringLiteral("1..") + QString::number(m_hasta);
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV541D"));
    if (auto* detalle = dynamic_cast<TkxModuleReportViewsForm*>(window)) {
        TkxFieldFilters& filtros = detalle->GetFieldFilters();
        // The asterisk after the account brings in its subaccounts, so a higher-level account
        // opens with their lines too.
        filtros.Add(kBalCuentas, kBalCuenta, clave.ToString().trimmed() + u'*');
        filtros.Add(QStringLiteral("ZEVAsientosCab"), kBalMes, mes);
        filtros.Add(QStringLiteral("ZEVAsientosCab"), kBalEjercicio, QString::number(m_ejercicio));
        filtros.Add(QStringLiteral("ZEVAsientosLin"), kBalCentro, m_centro);
    }
    window->Link().InputValue = clave;
    window->ShowModule();
}

void TqzZEV541::mfOnCreate()
{
    SetTitle(QStringLiteral("Balances"));
    auto* conexion = new TkxConnection(this);
    // The connection is opened before the report is built, because the report creates its
    // components and sums on it.
    conexion->Open();
    report = new TqrZEVBalances(this, conexion);
    SetReport(report);
}

void TqzZEV541::AfterLoadView()
{
    TkxModuleLinesReport::AfterLoadView();
    // A loaded view may come without a filter or an order; the account is put back in those
    // places.
    report->DisenoInicial();
}

void TqzZEV543::mfOnCreate()
{
    TqzZEV541::mfOnCreate();
    // Set after the inherited setup, which gives the window the other title; the report is the
    // same.
    SetTitle(QStringLiteral("Saldos"));
}

} // namespace accounting
