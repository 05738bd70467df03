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
const QString kPlaTipo = QStringLiteral("CALTipoRegistro");
const QString kPlaImporte = QStringLiteral("CALImporteRegistro");
const QString kPlaValorUsuario = QStringLiteral("PagosPeriodicos");

Money ImporteFila(const TDataSet* ds)
{
    const TField* f = ds->FindField(kPlaImporte);
    return f && !f->IsNull() ? f->AsCurrency() : Money();
}

int TipoFila(const TDataSet* ds)
{
    const TField* f = ds->FindField(kPlaTipo);
    return f && !f->IsNull() ? f->AsInteger() : 2;
}

} // namespace

TQueryReport::TQueryReport(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner), m_connection(connection)
{
    auto* efectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection);
    GetSources().Add(efectos);
    for (const char* clase : {"TdcTiposEfecto", "TdcFormasPago", "TdcVendedores"})
        if (TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(clase), this, connection)) GetSources().Add(dc);
    GetResultFields().Add(kPlaEfectos, QStringLiteral("Cartera"));
    GetResultFields().Add(kPlaEfectos, QStringLiteral("Numero"));
    DrillDownFields.Add(kPlaEfectos, QStringLiteral("Cartera"));
    DrillDownFields.Add(kPlaEfectos, QStringLiteral("Numero"));
    for (const char* campo : {"Numero", "ImportePdte", "Cartera", "Cuenta", "Nombre", "FechaVto"})
        FixedCols.Add(kPlaEfectos, QString::fromLatin1(campo));
    FixedCols.AddExpression(kPlaTipo, QStringLiteral("Efectos.Cartera"), QStringLiteral("Tipo"), TFieldType::Smallint);
    FixedCols.AddExpression(kPlaImporte,
                            QStringLiteral("CASE WHEN Efectos.Cartera = 1 THEN Efectos.ImportePdte * -1 ELSE Efectos.ImportePdte END"),
                            QStringLiteral("Importe"), TFieldType::BCD);

    Options.Add(QStringLiteral("Incluir Impagados"), kPlaIncluirImpagados, ifBoolean, QStringLiteral("Cartera"), QStringLiteral("Cartera"))
        ->SetValue(Variant(false));
    TkxInputField* cuentas =
        Options.Add(QStringLiteral("Cuentas"), kPlaCuentasBancos, ifText, QStringLiteral("Bancos"), QStringLiteral("Bancos"));
    cuentas->LookupModule = QStringLiteral("TqzZEV512M");
    cuentas->SetValue(Variant(QStringLiteral("572*")));
    TkxInputField* detalle =
        Options.Add(QStringLiteral("Detalle"), QStringLiteral("Detalle"), ifLongText, QStringLiteral("Periodicos"), QStringLiteral("Periódicos"));
    detalle->StoredInView = false;
    detalle->ShowInSummary = false;
    detalle->OnButtonClick = [this](TkxDataSheetNode*) {
        if (OnDetalle) OnDetalle();
    };
    Options.Add(QStringLiteral("Solo Totales"), kPlaSoloTotales, ifBoolean, QStringLiteral("Opciones"), QStringLiteral("Opciones"))
        ->SetValue(Variant(false));

    // The amounts of a line: signed, collected, paid and the running balance.
    const auto valor = [](std::function<Money(const TDataSet*)> f) {
        return [f = std::move(f)](TLineReportCol* column, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) column->SetAsCurrency(f(column->Report()->DataSource()));
        };
    };
    ColumnaImporte(this, QStringLiteral("_Importe"), QStringLiteral("Importe"), 96)->OnGetValue = valor(&ImporteFila);
    ColumnaImporte(this, QStringLiteral("_Cobro"), QStringLiteral("Cobro Previsto"), 96)->OnGetValue =
        valor([](const TDataSet* ds) { return TipoFila(ds) == 0 ? ImporteFila(ds) : Money(); });
    ColumnaImporte(this, QStringLiteral("_Pago"), QStringLiteral("Pago Previsto"), 96)->OnGetValue =
        valor([](const TDataSet* ds) { return TipoFila(ds) == 1 ? -ImporteFila(ds) : Money(); });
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

TDataSet* TQueryReport::Tabla() const { return m_tabla ? m_tabla->DataSet() : nullptr; }

void TQueryReport::DefineQuery(TkxQueryMaker* maker)
{
    const auto unir = [maker](const char* campo, const char* tabla) {
        if (maker->Sources.Find(QString::fromLatin1(tabla)))
            maker->Joins.Add(kPlaEfectos, QString::fromLatin1(campo), QString::fromLatin1(tabla), QStringLiteral("Codigo"), 0);
    };
    unir("TipoEfecto", "TiposEfecto");
    unir("FormaPago", "FormasPago");
    if (maker->Sources.Find(QStringLiteral("Vendedores")))
        maker->Joins.AddSQLDirect(QStringLiteral("LEFT JOIN Vendedores ON (Efectos.Empresa = Vendedores.Empresa) AND (%1 = Vendedores.Codigo)")
                                      .arg(maker->Dialect().IntegerAsText(QStringLiteral("Efectos.VendedorComprador"))));
    maker->Filters.Add(kPlaEfectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("0");
    if (!OpcionActiva(this, kPlaIncluirImpagados)) maker->Filters.Add(kPlaEfectos, QStringLiteral("Situacion"))->Expression = QStringLiteral("<>1");
}

TdcPeriodicos* TQueryReport::LeerPeriodicos(QObject* owner)
{
    auto* periodicos = CreateMemoryDataComponent<TdcPeriodicos>(owner, QString(), m_connection);
    periodicos->Hoy = Hoy;
    try {
        periodicos->Cargar(PagosPeriodicos);
    } catch (const EkxBase& e) {
        ShowWarning(QStringLiteral("No se han podido leer los pagos / cobros periódicos: ") + e.Message());
    }
    periodicos->Recalcular();
    return periodicos;
}

void TQueryReport::AnadirFila(int tipo, const QString& cuenta, const QString& nombre, const QDate& fecha, Money importe)
{
    TDataSet* ds = m_tabla->DataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("Numero"))->SetAsInteger(++m_numero);
    ds->FieldByName(kPlaTipo)->SetAsInteger(tipo);
    ds->FieldByName(kPlaImporte)->SetAsCurrency(importe);
    ds->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(tipo == 1 ? -importe : importe);
    if (!cuenta.isEmpty()) ds->FieldByName(QStringLiteral("Cuenta"))->SetAsString(cuenta);
    if (!nombre.isEmpty()) ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
    if (fecha.isValid()) {
        ds->FieldByName(QStringLiteral("FechaVto"))->SetAsDateTime(QDateTime(fecha, QTime()));
        if (TField* f = ds->FindField(QStringLiteral("CALAnyVto"))) f->SetAsInteger(fecha.year());
        if (TField* f = ds->FindField(QStringLiteral("CALMesVto"))) f->SetAsInteger(fecha.month());
    }
    ds->Post();
}

void TQueryReport::AfterOpenQuery(TkxQueryMaker* maker)
{
    if (QueryLineReportHooks().Busy) QueryLineReportHooks().Busy(QStringLiteral("Cargando Cartera"));
    // 1. The bills, copied with the query's columns.
    if (m_tabla) m_tabla->deleteLater();
    m_tabla = new TkxMemoryDataComponent(this, QStringLiteral("Tabla"));
    m_tabla->Initialize();
    TDataSet* q = maker->GetQuery();
    for (const TField* f : q->Fields()) m_tabla->AddFieldLike(*f);
    TDataSet* ds = m_tabla->DataSet();
    ds->Open();
    const int columnas = static_cast<int>(q->Fields().size());
    int maximo = 0;
    {
        TDisableControlsScope quieto(ds);
        for (q->First(); !q->Eof(); q->Next()) {
            ds->Append();
            for (int i = 0; i < columnas; ++i) ds->Fields()[i]->SetValue(q->Fields()[i]->ValueRef());
            ds->Post();
            maximo = std::max(maximo, ds->FieldByName(QStringLiteral("Numero"))->AsInteger());
        }
        m_numero = maximo;
        // 2. The bank balances, then an empty row.
        const TkxInputField* bancos = Options.FindByName(kPlaCuentasBancos);
        const QString filtro = bancos ? bancos->GetAsString().trimmed() : QString();
        if (!filtro.isEmpty()) {
            accounting::TNURSaldoActualCuentas saldos(nullptr, m_connection);
            saldos.Abrir(maker->Company, QString(), filtro);
            accounting::TNURExisteCuenta existe(nullptr, m_connection);
            for (; !saldos.Fin(); saldos.Siguiente()) {
                QString titulo;
                existe.Existe(saldos.Cuenta(), titulo);
                AnadirFila(2, saldos.Cuenta(), titulo, QDate(), saldos.Saldo());
            }
            AnadirFila(2, QString(), QString(), QDate(), Money());
        }
        // 3. The periodic items.
        TdcPeriodicos* periodicos = LeerPeriodicos(nullptr);
        std::unique_ptr<TdcPeriodicos> liberar(periodicos);
        TDataSet* p = periodicos->DataSet();
        for (p->First(); !p->Eof(); p->Next()) {
            const int pagoCobro = p->FieldByName(QStringLiteral("PagoCobro"))->AsInteger();
            const Money importe = p->FieldByName(QStringLiteral("Importe"))->AsCurrency();
            const int tipo = pagoCobro == 1 ? 1 : pagoCobro == 2 ? 0 : 2;
            const TField* fecha = p->FieldByName(QStringLiteral("Fecha"));
            AnadirFila(tipo, p->FieldByName(QStringLiteral("Cuenta"))->AsString(), p->FieldByName(QStringLiteral("Descripcion"))->AsString(),
                       fecha->IsNull() ? QDate() : fecha->AsDateTime().date(), pagoCobro == 1 ? -importe : importe);
        }
    }
    // 4. In due-date order.
    ds->SortBy(QStringLiteral("FechaVto;") + kPlaTipo + QStringLiteral(";Numero"));
    ds->First();
    if (QueryLineReportHooks().Busy) QueryLineReportHooks().Busy(QString());
}

void TQueryReport::AssignDataSet() { m_dataSource = m_tabla ? m_tabla->DataSet() : nullptr; }

void TQueryReport::BeforeGenerate(TLineReport* /*engine*/)
{
    m_saldo = Money();
    SetOnlyTotals(OpcionActiva(this, kPlaSoloTotales));
}

void TQueryReport::AccumulateTotals()
{
    if (m_tabla) m_saldo += ImporteFila(m_tabla->DataSet());
}

void TQueryReport::DrillDown(const QString& key)
{
    // The rows added carry no portfolio: they open nothing.
    const QStringList partes = key.split(QChar(8));
    if (partes.size() < 2 || partes[0].trimmed().isEmpty()) return;
    AbrirEfecto(partes[0].trimmed() == QStringLiteral("1") ? portfolio::TCartera::Pago : portfolio::TCartera::Cobro, partes[1].toInt());
}

void TqzCA428::mfOnCreate()
{
    SetTitle(QStringLiteral("Planifcación Financiera"));
    report = new TQueryReport(this, Connection());
    report->OnDetalle = [this] { EditarPeriodicos(); };
    SetReport(report);
}

void TqzCA428::LoadUserSettings()
{
    TkxModuleLinesReport::LoadUserSettings();
    report->PagosPeriodicos = ReadUserString(kPlaValorUsuario, QString());
}

void TqzCA428::SaveUserSettings()
{
    TkxModuleLinesReport::SaveUserSettings();
    WriteUserString(kPlaValorUsuario, report->PagosPeriodicos);
}

void TqzCA428::EditarPeriodicos()
{
    std::unique_ptr<TdcPeriodicos> periodicos(report->LeerPeriodicos(nullptr));
    auto* w = dynamic_cast<TqzCA428P*>(CreateModule(QStringLiteral("TqzCA428P"), this));
    if (!w) return;
    w->SetPeriodicos(periodicos.get());
    w->ShowModuleModal();
    report->PagosPeriodicos = w->Periodicos()->Guardar();
    WriteUserString(kPlaValorUsuario, report->PagosPeriodicos);
    FreeModule(w);
}

void TqzCA428P::mfOnCreate()
{
    SetTitle(QStringLiteral("Pagos / Cobros Periódicos"));
    m_periodicos = CreateMemoryDataComponent<TdcPeriodicos>(this, QString(), Connection());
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
    if (!ds->IsEmpty() && !ConfirmYesNo(QStringLiteral("¿Desea restablecer las cuentas por defecto?"))) return;
    m_periodicos->Restablecer();
}

} // namespace treasury
