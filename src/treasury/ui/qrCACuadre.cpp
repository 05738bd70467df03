/*
 * Compares two figures per account that come by different ways: the portfolio amount is summed in
 * SQL and joined to the accounts, while the balance is read apart through TNURSaldoActualCuentas.
 * DefineQuery shapes the query and clears the totals, and AfterOpenQuery then finds the result
 * fields and loads the balances. For each row FilterRecord leaves both figures in m_saldo and
 * m_importe, which the column handlers and AccumulateTotals read, so it has to run before them.
 * AfterGenerate lets the balances go.
 */
#include "treasury/ui/qrCACuadre.h"

#include "accounting/accountingOptions.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/nurSaldos.h"
#include "accounting/qmZEV.h"
#include "accounting/ui/qzZEV521E.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

namespace treasury {

namespace {

// DefineQuery also writes this name out inside its SQL condition, so the two have to change
// together.
const QString kCuaCuentas = QStringLiteral("ZEVCuentas");
// Alias of the joined sub-select; the fixed expression in the constructor and the join in
// DefineQuery must both use it.
const QString kCarteraTabla = QStringLiteral("Cartera");
const QString kImporteCartera = QStringLiteral("CarteraImportePdte");
const QString kCuaSoloCuentasConCartera = QStringLiteral("SoloCuentasConCartera");
const QString kCuaSoloDescuadres = QStringLiteral("SoloDescuadres");
const QString kParamEmpresa = QStringLiteral("PARAM_CARTERA_EMPRESA");
const QString kParamLongitud = QStringLiteral("PARAM_CARTERA_LONGITUD");

// The bills window is freed as soon as MostrarParaCuenta returns, while the statement window is
// shown and left open. If the module cannot be created, nothing happens.
void AbrirVentanaCuenta(const QString& cuenta, bool cartera)
{
    if (cartera) {
        auto* w = dynamic_cast<accounting::TqzZEV521E*>(CreateModule(QStringLiteral("TqzZEV521E")));
        if (!w) return;
        w->MostrarParaCuenta(cuenta, QString(), Money(), QDate());
        FreeModule(w);
        return;
    }
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531"));
    if (!w) return;
    w->Link().InputValue = Variant(cuenta);
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

} // namespace

TqrCACuadre::TqrCACuadre(QObject* owner, TkxConnection* connection)
    : TkxQueryLineReport(owner), m_connection(connection)
{
    dcCuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, connection);
    dcCuentas->SetModoGrupo(true);
    // A group typed as a plain value stands for its accounts.
    if (auto* cuenta = dynamic_cast<TkxStringField*>(dcCuentas->FieldByName(QStringLiteral("Cuenta"))))
        cuenta->GetAnnex()->LikeSearch = true;
    GetSources().Add(dcCuentas);
    GetResultFields().Add(kCuaCuentas, QStringLiteral("Cuenta"));
    DrillDownFields.Add(kCuaCuentas, QStringLiteral("Cuenta"));
    // The account and the amount are fixed columns because FilterRecord needs both on every row,
    // whichever columns the user has chosen to show.
    FixedCols.Add(kCuaCuentas, QStringLiteral("Cuenta"));
    FixedCols.AddExpression(kImporteCartera, kCarteraTabla + QStringLiteral(".ImportePdte"), QStringLiteral("Importe Cartera"),
                            TFieldType::BCD);
    Options.Add(QStringLiteral("Solo Cuentas con Cartera"), kCuaSoloCuentasConCartera, ifBoolean)->SetValue(Variant(false));
    Options.Add(QStringLiteral("Solo Descuadres"), kCuaSoloDescuadres, ifBoolean)->SetValue(Variant(true));
    // Only a starting value: AfterOpenQuery reads the expression back from this filter, so the
    // balances follow what the user typed.
    Filters.Add(kCuaCuentas, QStringLiteral("Cuenta"))->Expression = FiltroGrupos();
    // The balance is not part of the query, so SQL cannot tell which accounts match; FilterRecord
    // decides it row by row.
    UseRowFilter = true;
    AbrirCuenta = &AbrirVentanaCuenta;

    TkxQueryReportCol* cartera = ColumnaImporte(this, kImporteCartera, QStringLiteral("Importe Cartera"), 120);
    cartera->BackedByQuery = true;
    TkxQueryReportCol* saldo = ColumnaImporte(this, QStringLiteral("_Saldo"), QStringLiteral("Saldo"), 120);
    // A detail line shows the balance FilterRecord has just left; a total line shows the sum kept
    // for its level.
    saldo->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_saldo);
        else column->SetAsCurrency(m_sumaSaldos.Valor(NivelResumen(level)));
    };
    TkxQueryReportCol* diferencia = ColumnaImporte(this, QStringLiteral("_Diferencia"), QStringLiteral("Diferencia"), 120);
    diferencia->OnGetValue = [this](TLineReportCol* column, TLineSummaryLevel level) {
        if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(m_saldo - m_importe);
        else {
            const int nivel = NivelResumen(level);
            // Totals are subtracted as sums, so opposite differences cancel out: balances of 100
            // and 50 against portfolio amounts of 80 and 70 give lines of 20 and -20 and a total
            // of 0.
            column->SetAsCurrency(m_sumaSaldos.Valor(nivel) - m_sumaCartera.Valor(nivel));
        }
    };

    DesignColumns.Add(QStringLiteral("Cuenta"), kCuaCuentas)->Width = 90;
    DesignColumns.Add(QStringLiteral("Titulo"), kCuaCuentas)->Width = 220;
    // The default layout copies caption and format from the report columns, so both definitions of
    // an amount look the same.
    for (const TkxQueryReportCol* c : {cartera, saldo, diferencia}) {
        TkxQueryReportCol* d = DesignColumns.Add(c->FieldName);
        d->Title().SetCaption(c->Title().Caption());
        d->Title().Alignment = TReportAlignment::Right;
        d->Alignment = TReportAlignment::Right;
        d->Format = c->Format;
        d->ContentsType = TLineContentsType::ctCurrency;
        d->Width = 120;
        d->Total = true;
    }
    GetOrder().Add(kCuaCuentas, QStringLiteral("Cuenta"));
}

TqrCACuadre::~TqrCACuadre() = default;

QString TqrCACuadre::FiltroGrupos()
{
    const accounting::TAccountingOptions& o = accounting::AccountingOptions();
    // The groups are stored separated by ";" and the filter wants "|": "430;431" and "400;410"
    // become "430|431|400|410".
    return QString(o.ContableGruposClientes + u'|' + o.ContableGruposProveedores).replace(u';', u'|');
}

int TqrCACuadre::NivelDetalle() const
{
    if (GroupBy2.Count() > 0) return 2;
    if (GroupBy.Count() > 0) return 1;
    return 0;
}

void TqrCACuadre::BeforeDefineQuery()
{
    // The drafts are counted before any query is defined. With none there is no question; with
    // some, answering no leaves through EAbort and the report goes no further.
    accounting::TNURContarAsientosEnElBorrador borrador(nullptr, m_connection);
    if (borrador.Contar() > 0 &&
        !ConfirmYesNo(QStringLiteral("ATENCIÓN: Hay Asientos en el Borrador pendientes de pasar al Diario. Para que los saldos de las "
                                     "cuentas sean actuales recomendamos realizar la \"Diagnosis del Borrador\".\n\n"
                                     "¿Desea continuar con el informe?")))
        throw EAbort(QString());
}

void TqrCACuadre::DefineQuery(TkxQueryMaker* maker)
{
    // The sub-accounts alone: codes of the sub-account length, written as a
    // pattern of that many single characters, whose estimate lets
    // PostgreSQL hash the portfolio's sums instead of scanning them again
    // for every account (a condition on LENGTH() estimated one row).
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kParamEmpresa || p.first == kParamLongitud; });
    // With a sub-account length of 9 the pattern is nine underscores: 430000001 passes, the group
    // 430 does not.
    TkxQueryFilter* nivel = maker->Filters.Add(QString(), QString());
    nivel->ExpressionIsSQL = true;
    nivel->Expression = QStringLiteral("ZEVCuentas.Cuenta LIKE :") + kParamLongitud;
    maker->SQLParams << qMakePair(kParamLongitud, Variant(QString(accounting::LongitudSubcuenta(), u'_')));
    // The pending bills by account: receivables positive, payables negative.
    const TkxDialect& dialect = maker->Dialect();
    // With the option on, the join drops accounts without pending bills. With it off they stay
    // with a null amount, which FilterRecord takes as zero.
    TkxQueryJoin* cartera = maker->Joins.Add(kCuaCuentas, QStringLiteral("Cuenta"), kCarteraTabla, QStringLiteral("Cuenta"),
                                             OpcionActiva(this, kCuaSoloCuentasConCartera) ? 1 : 0);
    // Grouping inside the sub-select leaves one row per account, so the join cannot repeat an
    // account's line. Receivables of 500 and payables of 200 on the same account give 300.
    cartera->SubSelect = QStringLiteral("SELECT Cuenta, %1 AS ImportePdte FROM Efectos WHERE (Empresa = :%2 AND Cancelado = 0) "
                                        "GROUP BY Cuenta\n")
                             .arg(dialect.SumMoney(QStringLiteral("CASE Cartera WHEN 0 THEN ImportePdte ELSE ImportePdte * -1 END")),
                                  kParamEmpresa);
    maker->SQLParams << qMakePair(kParamEmpresa, Variant(maker->Company));
    // The same report object can be run again, so both sums start from zero with each query.
    m_sumaSaldos.Iniciar();
    m_sumaCartera.Iniciar();
}

void TqrCACuadre::AfterOpenQuery(TkxQueryMaker* maker)
{
    const TkxQueryCol* cuenta = maker->Columns.Find(kCuaCuentas, QStringLiteral("Cuenta"));
    const TkxQueryCol* cartera = maker->Columns.Find(QString(), kImporteCartera);
    // These point into the query just opened and are looked up again after each opening; a column
    // that is not found leaves null, which FilterRecord allows for.
    m_cuenta = cuenta ? cuenta->Field : nullptr;
    m_cartera = cartera ? cartera->Field : nullptr;
    // The balances of the accounts the user's filter picks, read once.
    QString filtro;
    if (const TkxQueryFilter* f = Filters.Find(kCuaCuentas, QStringLiteral("Cuenta"))) filtro = f->Expression;
    m_saldos = std::make_unique<accounting::TNURSaldoActualCuentas>(nullptr, m_connection);
    m_saldos->Abrir(maker->Company, QString(), filtro);
}

// Both figures are set before the verdict, because the columns and the totals take them from here.
// An account without a balance counts as zero. With "Solo Descuadres" on, 800 against 800 is
// rejected, and 1000 against 800 stays with a difference of 200.
void TqrCACuadre::FilterRecord(const Variant& /*values*/, bool& reject)
{
    const QString cuenta = m_cuenta ? m_cuenta->AsString() : QString();
    m_saldo = m_saldos && m_saldos->Buscar(cuenta) ? m_saldos->Saldo() : Money();
    m_importe = m_cartera && !m_cartera->IsNull() ? m_cartera->AsCurrency() : Money();
    reject = OpcionActiva(this, kCuaSoloDescuadres) && (m_saldo - m_importe).IsZero();
}

void TqrCACuadre::AccumulateTotals()
{
    m_sumaSaldos.Sumar(m_saldo);
    m_sumaCartera.Sumar(m_importe);
}

void TqrCACuadre::ResetTotals(TLineSummaryLevel level)
{
    m_sumaSaldos.Reiniciar(level);
    m_sumaCartera.Reiniciar(level);
}

// The balances serve one run only; the next AfterOpenQuery reads them afresh.
void TqrCACuadre::AfterGenerate() { m_saldos.reset(); }

void TqrCACuadre::BeforeGenerate(TLineReport* engine)
{
    // The engine's handler is replaced because DrillDown receives only the key, and the window to
    // open depends on the column clicked. An empty key falls back on the one the engine holds, and
    // a click outside a column passes an empty name, which leads to the statement.
    engine->OnDrillDown = [this](TCustomLineReport* r, TLineReportCol* column, TLineReportBand*, const Variant& clave) {
        DrillDownColumna(clave.IsEmpty() ? r->DrillDown.Key : clave.ToString(), column ? column->Name : QString());
    };
}

void TqrCACuadre::DrillDown(const QString& key) { DrillDownColumna(key, QString()); }

void TqrCACuadre::DrillDownColumna(const QString& key, const QString& columna)
{
    // Lines without an account, such as those with a blank key, open nothing.
    if (key.trimmed().isEmpty() || !AbrirCuenta) return;
    AbrirCuenta(key, columna.compare(kImporteCartera, Qt::CaseInsensitive) == 0);
}

} // namespace treasury
