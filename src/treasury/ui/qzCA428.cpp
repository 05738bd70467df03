/*
 * Forecasts cash by merging the open bills, the bank balances and the user's periodic items into
 * one list with a running balance. DefineQuery shapes the query on the bills; AfterOpenQuery
 * copies its rows into a memory table with the added rows in their places, and AssignDataSet
 * points the report at that table. BeforeGenerate then clears the balance and AccumulateTotals
 * adds up the rows. The periodic items live as text in PagosPeriodicos, which the window loads and
 * saves as a user setting and edits in TqzCA428P.
 */
#include "treasury/ui/qzCA428.h"

#include "accounting/nurSaldos.h"
#include "accounting/qmZEV.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"
#include "treasury/dmPeriodicos.h"
#include "treasury/ui/qrEfectosComun.h"

#include <QMenu>

namespace treasury {

namespace {

const QString kPlaEfectos = QStringLiteral("Efectos");
const QString kPlaIncluirImpagados = QStringLiteral("IncluirImpagados");
const QString kPlaCuentasBancos = QStringLiteral("CuentasBancos");
const QString kPlaSoloTotales = QStringLiteral("SoloTotales");
// The aliases of the two calculated columns. AfterOpenQuery finds them by these names in the query
// and in the memory table.
const QString kPlaTipo = QStringLiteral("CALTipoRegistro");
const QString kPlaImporte = QStringLiteral("CALImporteRegistro");
const QString kPlaValorUsuario = QStringLiteral("PagosPeriodicos");

// A row the report adds to the bills: a bank balance, the empty row or a
// periodic item.
struct TFilaAnadida {
    // 0 is a collection, 1 a payment, as in the bills' Cartera; 2 is neither, used for bank
    // balances and the empty row.
    int Tipo = 2;
    QString Cuenta, Nombre;
    QDate Fecha;
    // Signed as in the report: money going out is negative.
    Money Importe;
    // Given in AfterOpenQuery, once the highest bill number is known.
    int Numero = 0;
};

} // namespace

TQueryReport::TQueryReport(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner), m_connection(connection)
{
    auto* efectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection);
    GetSources().Add(efectos);
    // A lookup component that cannot be created is left out of the sources; DefineQuery then skips
    // its join.
    for (const char* clase : {"TdcTiposEfecto", "TdcFormasPago", "TdcVendedores"})
        if (TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(clase), this, connection)) GetSources().Add(dc);
    GetResultFields().Add(kPlaEfectos, QStringLiteral("Cartera"));
    GetResultFields().Add(kPlaEfectos, QStringLiteral("Numero"));
    // The order matters: DrillDown reads the portfolio from the first part of the key and the
    // number from the second.
    DrillDownFields.Add(kPlaEfectos, QStringLiteral("Cartera"));
    DrillDownFields.Add(kPlaEfectos, QStringLiteral("Numero"));
    // Fixed, so that these columns are in the query whatever the user's view shows; the merge and
    // the totals read them.
    for (const char* campo : {"Numero", "ImportePdte", "Cartera", "Cuenta", "Nombre", "FechaVto"})
        FixedCols.Add(kPlaEfectos, QString::fromLatin1(campo));
    FixedCols.AddExpression(kPlaTipo, QStringLiteral("Efectos.Cartera"), QStringLiteral("Tipo"), TFieldType::Smallint);
    // Gives the amount its sign: a payment with 250 pending becomes -250, a collection of 250
    // stays 250. The running balance can then simply add.
    FixedCols.AddExpression(kPlaImporte,
                            QStringLiteral("CASE WHEN Efectos.Cartera = 1 THEN Efectos.ImportePdte * -1 ELSE Efectos.ImportePdte END"),
                            QStringLiteral("Importe"), TFieldType::BCD);

    Options.Add(QStringLiteral("Incluir Impagados"), kPlaIncluirImpagados, ifBoolean, QStringLiteral("Cartera"), QStringLiteral("Cartera"))
        ->SetValue(Variant(false));
    TkxInputField* cuentas =
        Options.Add(QStringLiteral("Cuentas"), kPlaCuentasBancos, ifText, QStringLiteral("Bancos"), QStringLiteral("Bancos"));
    cuentas->LookupModule = QStringLiteral("TqzZEV512M");
    // Only the initial filter. If the user clears it, AfterOpenQuery adds neither bank rows nor
    // the empty row.
    cuentas->SetValue(Variant(QStringLiteral("572*")));
    TkxInputField* detalle =
        Options.Add(QStringLiteral("Detalle"), QStringLiteral("Detalle"), ifLongText, QStringLiteral("Periodicos"), QStringLiteral("Periódicos"));
    // This row serves as a button for the periodic items and holds no value of its own, so it is
    // kept out of the view and the summary.
    detalle->StoredInView = false;
    detalle->ShowInSummary = false;
    detalle->OnButtonClick = [this](TkxDataSheetNode*) {
        // Tested when clicked, because the window sets the hook only after this constructor has
        // run.
        if (OnDetalle) OnDetalle();
    };
    Options.Add(QStringLiteral("Solo Totales"), kPlaSoloTotales, ifBoolean, QStringLiteral("Opciones"), QStringLiteral("Opciones"))
        ->SetValue(Variant(false));

    // The amounts of a line: signed, collected, paid and the running balance.
    const auto valor = [this](std::function<Money(int tipo, Money importe)> f) {
        // Wraps a rule on type and amount as a column handler. It sets a value on detail lines
        // only; on summary levels the column is left as the report has it.
        return [this, f = std::move(f)](TLineReportCol* column, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(f(TipoFila(), ImporteFila()));
        };
    };
    ColumnaImporte(this, QStringLiteral("_Importe"), QStringLiteral("Importe"), 96)->OnGetValue = valor([](int, Money i) { return i; });
    ColumnaImporte(this, QStringLiteral("_Cobro"), QStringLiteral("Cobro Previsto"), 96)->OnGetValue =
        valor([](int tipo, Money i) { return tipo == 0 ? i : Money(); });
    // The stored amount of a payment is negative, so it is turned round: -250 prints as 250 in
    // this column.
    ColumnaImporte(this, QStringLiteral("_Pago"), QStringLiteral("Pago Previsto"), 96)->OnGetValue =
        valor([](int tipo, Money i) { return tipo == 1 ? -i : Money(); });
    // Unlike the other three, this one ignores the level: a summary line shows the balance reached
    // so far, not a sum of balances.
    ColumnaImporte(this, QStringLiteral("_Saldo"), QStringLiteral("Saldo Acumulado"), 110)->OnGetValue =
        [this](TLineReportCol* column, TLineSummaryLevel) { column->SetAsCurrency(m_saldo); };
    // The year and the month of the due date, through the dialect.
    if (connection) {
        const QString fecha = QStringLiteral("Efectos.FechaVto");
        ExpressionCols.AddExpression(QStringLiteral("CALAnyVto"), connection->Dialect().YearOf(fecha), QStringLiteral("Año Vencimiento"),
                                     TFieldType::Integer);
        ExpressionCols.AddExpression(QStringLiteral("CALMesVto"), connection->Dialect().MonthOf(fecha), QStringLiteral("Mes Vencimiento"),
                                     TFieldType::Integer);
    }

    DesignColumns.Add(QStringLiteral("FechaVto"), kPlaEfectos)->Width = 80;
    DesignColumns.Add(QStringLiteral("Cuenta"), kPlaEfectos)->Width = 80;
    DesignColumns.Add(QStringLiteral("Nombre"), kPlaEfectos)->Width = 200;
    for (const char* nombre : {"_Importe", "_Cobro", "_Pago", "_Saldo"}) {
        // Caption, format and width are copied from the report columns, so those must already have
        // been created above under the same names.
        const TkxQueryReportCol* c = ReportColumns.FindReportColumn(QString::fromLatin1(nombre));
        TkxQueryReportCol* d = DesignColumns.Add(c->FieldName);
        d->Title().SetCaption(c->Title().Caption());
        d->Title().Alignment = TReportAlignment::Right;
        d->Alignment = TReportAlignment::Right;
        d->Format = c->Format;
        d->ContentsType = TLineContentsType::ctCurrency;
        d->Width = c->Width;
        d->Total = true;
    }
}

// Null until a query has been opened for the first time.
TDataSet* TQueryReport::Tabla() const { return m_tabla ? m_tabla->DataSet() : nullptr; }

// A missing or null amount counts as zero, so the sum goes on undisturbed.
Money TQueryReport::ImporteFila() const { return m_fImporte && !m_fImporte->IsNull() ? m_fImporte->AsCurrency() : Money(); }

// Type 2 stands in for a missing or null type, which keeps the row out of both the collected and
// the paid columns.
int TQueryReport::TipoFila() const { return m_fTipo && !m_fTipo->IsNull() ? m_fTipo->AsInteger() : 2; }

void TQueryReport::DefineQuery(TkxQueryMaker* maker)
{
    const auto unir = [maker](const char* campo, const char* tabla) {
        // Joins a lookup table only when its component is among the sources.
        if (maker->Sources.Find(QString::fromLatin1(tabla)))
            maker->Joins.Add(kPlaEfectos, QString::fromLatin1(campo), QString::fromLatin1(tabla), QStringLiteral("Codigo"), 0);
    };
    unir("TipoEfecto", "TiposEfecto");
    unir("FormaPago", "FormasPago");
    // The seller's code is compared as text while the bill holds an integer, so the dialect
    // converts the bill's side. The company is part of the condition because the same code may
    // exist in several.
    if (maker->Sources.Find(QStringLiteral("Vendedores")))
        maker->Joins.AddSQLDirect(QStringLiteral("LEFT JOIN Vendedores ON (Efectos.Empresa = Vendedores.Empresa) AND (%1 = Vendedores.Codigo)")
                                      .arg(maker->Dialect().IntegerAsText(QStringLiteral("Efectos.VendedorComprador"))));
    // Printed in due-date order, collections before payments.
    maker->Order.Clear();
    // The merge in AfterOpenQuery compares date, type and number in this same order. A change here
    // must be made in the comparison there too, or added rows would land in the wrong places.
    for (const char* campo : {"FechaVto", "Cartera", "Numero"}) maker->Order.Add(kPlaEfectos, QString::fromLatin1(campo));
    // Cancelled bills are left out in all cases; those with Situacion 1 come in only when the
    // option is ticked.
    maker->Filters.Add(kPlaEfectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("0");
    if (!OpcionActiva(this, kPlaIncluirImpagados)) maker->Filters.Add(kPlaEfectos, QStringLiteral("Situacion"))->Expression = QStringLiteral("<>1");
}

// Fills a new component from the text in PagosPeriodicos. Both callers pass no owner and hold the
// result in a unique_ptr, so they free it themselves.
TdcPeriodicos* TQueryReport::LeerPeriodicos(QObject* owner)
{
    auto* periodicos = CreateMemoryDataComponent<TdcPeriodicos>(owner, QString(), m_connection);
    periodicos->Hoy = Hoy;
    try {
        // A text that cannot be read only gives a warning; the report or the editor goes on with
        // whatever rows were loaded.
        periodicos->Cargar(PagosPeriodicos);
    } catch (const EkxBase& e) {
        ShowWarning(QStringLiteral("No se han podido leer los pagos / cobros periódicos: ") + e.Message());
    }
    periodicos->Recalcular();
    return periodicos;
}

void TQueryReport::AfterOpenQuery(TkxQueryMaker* maker)
{
    if (QueryLineReportHooks().Busy) QueryLineReportHooks().Busy(QStringLiteral("Cargando Cartera"));
    TDataSet* q = maker->GetQuery();
    // May be null; the numbering and the merge both allow for it.
    TField* numeroQ = q->FindField(QStringLiteral("Numero"));
    // The rows added: the bank balances and an empty row, then the periodic
    // items, numbered after the last bill.
    std::vector<TFilaAnadida> anadidas;
    const TkxInputField* bancos = Options.FindByName(kPlaCuentasBancos);
    const QString filtro = bancos ? bancos->GetAsString().trimmed() : QString();
    if (!filtro.isEmpty()) {
        accounting::TNURSaldoActualCuentas saldos(nullptr, m_connection);
        saldos.Abrir(maker->Company, QString(), filtro);
        accounting::TNURExisteCuenta existe(nullptr, m_connection);
        for (; !saldos.Fin(); saldos.Siguiente()) {
            QString titulo;
            // Fills titulo with the account's name, which becomes the name on the row.
            existe.Existe(saldos.Cuenta(), titulo);
            // A balance has no date, so it sorts ahead of all dated rows and the running balance
            // starts from the money in the bank.
            anadidas.push_back({2, saldos.Cuenta(), titulo, QDate(), saldos.Saldo()});
        }
        // All defaults: type 2, no date, no amount. Its number comes after those of the banks, so
        // it prints below them as a separator.
        anadidas.push_back({});
    }
    {
        std::unique_ptr<TdcPeriodicos> periodicos(LeerPeriodicos(nullptr));
        TDataSet* p = periodicos->DataSet();
        for (p->First(); !p->Eof(); p->Next()) {
            const int pagoCobro = p->FieldByName(QStringLiteral("PagoCobro"))->AsInteger();
            const Money importe = p->FieldByName(QStringLiteral("Importe"))->AsCurrency();
            const TField* fecha = p->FieldByName(QStringLiteral("Fecha"));
            // PagoCobro has its own coding: 1 is a payment, 2 a collection, anything else neither.
            // An item of 300 with PagoCobro 1 becomes type 1 with -300; with 2 it becomes type 0
            // with 300.
            anadidas.push_back({pagoCobro == 1 ? 1 : pagoCobro == 2 ? 0 : 2, p->FieldByName(QStringLiteral("Cuenta"))->AsString(),
                                p->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                                fecha->IsNull() ? QDate() : fecha->AsDateTime().date(), pagoCobro == 1 ? -importe : importe});
        }
    }
    // Finds the highest bill number so that added rows cannot share one: if it is 57, they get 58,
    // 59 and so on. Without a number column they start at 1.
    int maximo = 0;
    if (numeroQ)
        for (q->First(); !q->Eof(); q->Next()) maximo = std::max(maximo, numeroQ->AsInteger());
    for (TFilaAnadida& a : anadidas) a.Numero = ++maximo;
    // Rows without a date come first, then by date, type and number. On the same day a collection
    // therefore precedes a payment. Among undated rows, types 0 and 1 precede type 2.
    const auto antes = [](const QDate& fa, int ta, int na, const QDate& fb, int tb, int nb) {
        if (fa.isValid() != fb.isValid()) return !fa.isValid();
        if (fa != fb) return fa < fb;
        if (ta != tb) return ta < tb;
        return na < nb;
    };
    std::stable_sort(anadidas.begin(), anadidas.end(), [&](const TFilaAnadida& a, const TFilaAnadida& b) {
        return antes(a.Fecha, a.Tipo, a.Numero, b.Fecha, b.Tipo, b.Numero);
    });

    // The table: the bills (in due-date order from the database) with the
    // added rows merged in at their places.
    if (m_tabla) m_tabla->deleteLater();
    m_tabla = new TkxMemoryDataComponent(this, QStringLiteral("Tabla"));
    m_tabla->Initialize();
    // The fields are created in the query's order, because the bills are copied below by position
    // and not by name.
    for (const TField* f : q->Fields()) m_tabla->AddFieldLike(*f);
    TDataSet* ds = m_tabla->DataSet();
    ds->Open();
    // These two pointers belong to the new table and must be taken again on each run; ImporteFila
    // and TipoFila read the current row through them.
    m_fImporte = ds->FindField(kPlaImporte);
    m_fTipo = ds->FindField(kPlaTipo);
    TField* fechaQ = q->FindField(QStringLiteral("FechaVto"));
    TField* tipoQ = q->FindField(kPlaTipo);
    const int columnas = static_cast<int>(q->Fields().size());
    const auto campo = [ds](const QString& nombre) { return ds->FindField(nombre); };
    // Each of these is tested before use, so a column absent from the table is simply not filled.
    TField *numero = campo(QStringLiteral("Numero")), *importePdte = campo(QStringLiteral("ImportePdte")),
           *cuenta = campo(QStringLiteral("Cuenta")), *nombre = campo(QStringLiteral("Nombre")), *vto = campo(QStringLiteral("FechaVto")),
           *anyo = campo(QStringLiteral("CALAnyVto")), *mes = campo(QStringLiteral("CALMesVto"));
    // Writes one added row. Cartera is not set, and DrillDown relies on that to tell these rows
    // from bills.
    const auto anadir = [&](const TFilaAnadida& a) {
        ds->Append();
        if (numero) numero->SetAsInteger(a.Numero);
        if (m_fTipo) m_fTipo->SetAsInteger(a.Tipo);
        if (m_fImporte) m_fImporte->SetAsCurrency(a.Importe);
        // The pending amount has no sign in the bills, so a payment is turned back here: -300 is
        // stored as 300.
        if (importePdte) importePdte->SetAsCurrency(a.Tipo == 1 ? -a.Importe : a.Importe);
        if (cuenta && !a.Cuenta.isEmpty()) cuenta->SetAsString(a.Cuenta);
        if (nombre && !a.Nombre.isEmpty()) nombre->SetAsString(a.Nombre);
        if (a.Fecha.isValid()) {
            if (vto) vto->SetAsDateTime(QDateTime(a.Fecha, QTime()));
            // The query works out year and month for the bills only; added rows need them set here
            // to group with the bills.
            if (anyo) anyo->SetAsInteger(a.Fecha.year());
            if (mes) mes->SetAsInteger(a.Fecha.month());
        }
        ds->Post();
    };
    {
        // Keeps attached controls from following each appended row; it ends with the block, before
        // the table returns to its first row.
        TDisableControlsScope quieto(ds);
        // Index of the next added row to place; both lists are sorted, so one pass is enough. With
        // a bill due on 10 March and added rows for the 5th and the 20th, the first goes in before
        // the bill and the second waits. Those left after the last bill are appended at the end.
        size_t siguiente = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            const QDate fecha = fechaQ && !fechaQ->IsNull() ? fechaQ->AsDateTime().date() : QDate();
            const int tipo = tipoQ && !tipoQ->IsNull() ? tipoQ->AsInteger() : 2;
            const int n = numeroQ ? numeroQ->AsInteger() : 0;
            while (siguiente < anadidas.size() && antes(anadidas[siguiente].Fecha, anadidas[siguiente].Tipo, anadidas[siguiente].Numero,
                                                        fecha, tipo, n))
                anadir(anadidas[siguiente++]);
            ds->Append();
            for (int i = 0; i < columnas; ++i) ds->Fields()[i]->SetValue(q->Fields()[i]->ValueRef());
            ds->Post();
        }
        while (siguiente < anadidas.size()) anadir(anadidas[siguiente++]);
    }
    ds->First();
    if (QueryLineReportHooks().Busy) QueryLineReportHooks().Busy(QString());
}

// The report reads the merged table, not the query; it has to be pointed at it again after each
// run because the table is a new one.
void TQueryReport::AssignDataSet() { m_dataSource = m_tabla ? m_tabla->DataSet() : nullptr; }

void TQueryReport::BeforeGenerate(TLineReport* /*engine*/)
{
    // The same table can be printed more than once; without this the second pass would start from
    // the last balance of the first.
    m_saldo = Money();
    SetOnlyTotals(OpcionActiva(this, kPlaSoloTotales));
}

// Adds the current row's signed amount. A bank balance of 1000 followed by a payment of 250 and a
// collection of 100 gives 1000, 750 and 850.
void TQueryReport::AccumulateTotals() { m_saldo += ImporteFila(); }

void TQueryReport::DrillDown(const QString& key)
{
    // The rows added carry no portfolio: they open nothing.
    const QStringList partes = key.split(QChar(8));
    // The key is portfolio and number joined by character 8. A first part of "1" opens a bill to
    // pay, any other text one to collect; a blank one opens nothing.
    if (partes.size() < 2 || partes[0].trimmed().isEmpty()) return;
    AbrirEfecto(partes[0].trimmed() == QStringLiteral("1") ? portfolio::TCartera::Pago : portfolio::TCartera::Cobro, partes[1].toInt());
}

void TqzCA428::mfOnCreate()
{
    SetTitle(QStringLiteral("Planifcación Financiera"));
    report = new TQueryReport(this, Connection());
    // The report only announces the click; the window has the means to open the editor.
    report->OnDetalle = [this] { EditarPeriodicos(); };
    SetReport(report);
}

void TqzCA428::LoadUserSettings()
{
    TkxModuleLinesReport::LoadUserSettings();
    // Needs the report made in mfOnCreate. The text is only kept here and is read into rows when
    // the report runs or the editor opens.
    report->PagosPeriodicos = ReadUserString(kPlaValorUsuario, QString());
}

void TqzCA428::SaveUserSettings()
{
    TkxModuleLinesReport::SaveUserSettings();
    WriteUserString(kPlaValorUsuario, report->PagosPeriodicos);
}

void TqzCA428::EditarPeriodicos()
{
    // A working copy only for filling the editor; the report's own text does not change until the
    // editor closes.
    std::unique_ptr<TdcPeriodicos> periodicos(report->LeerPeriodicos(nullptr));
    auto* w = dynamic_cast<TqzCA428P*>(CreateModule(QStringLiteral("TqzCA428P"), this));
    if (!w) return;
    w->SetPeriodicos(periodicos.get());
    w->ShowModuleModal();
    // The editor's rows are taken over however it was closed, as its result is not looked at. They
    // are read before FreeModule, since they belong to that window.
    report->PagosPeriodicos = w->Periodicos()->Guardar();
    // Stored at once as well, without waiting for SaveUserSettings.
    WriteUserString(kPlaValorUsuario, report->PagosPeriodicos);
    FreeModule(w);
}

void TqzCA428P::mfOnCreate()
{
    SetTitle(QStringLiteral("Pagos / Cobros Periódicos"));
    m_periodicos = CreateMemoryDataComponent<TdcPeriodicos>(this, QString(), Connection());
    // Opened while still empty, so that the grid has a live dataset; SetPeriodicos brings in the
    // rows later.
    m_periodicos->DataSet()->Open();
    if (auto* cuenta = dynamic_cast<TkxStringField*>(m_periodicos->DataSet()->FieldByName(QStringLiteral("Cuenta"))))
        cuenta->GetAnnex()->LookupModule = QStringLiteral("TqzZEV512D");
    SetGridDataSet(m_periodicos->DataSet());
    SetDefaultColumns(QStringLiteral("Tipo;Cuenta;Descripcion;Liquidacion;Fecha;PagoCobro;Importe;"));
    SetGridMode(0);
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Restablecer Cuentas por Defecto"), acciones, 0, QStringLiteral("actRestablecer"), QString(),
              [this] { Restablecer(); });
}

// Copies the items through their text form, so the window works on its own rows and the caller may
// free periodicos afterwards. Hoy is set before loading, and the controls stay quiet until all
// rows are in.
void TqzCA428P::SetPeriodicos(TdcPeriodicos* periodicos)
{
    TDataSet* ds = m_periodicos->DataSet();
    ds->DisableControls();
    m_periodicos->Hoy = periodicos->Hoy;
    m_periodicos->Cargar(periodicos->Guardar());
    ds->EnableControls();
    m_periodicos->ReglasEditor();
}

void TqzCA428P::Restablecer()
{
    TDataSet* ds = m_periodicos->DataSet();
    // Confirmation is asked only when there are rows to lose; an empty list is filled straight
    // away.
    if (!ds->IsEmpty() && !ConfirmYesNo(QStringLiteral("¿Desea restablecer las cuentas por defecto?"))) return;
    m_periodicos->Restablecer();
}

} // namespace treasury
