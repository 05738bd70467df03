/*
 * Builds and maintains a list of periodic payments and collections, working out each row's amount
 * from account balances and its date from a settlement rule. Cargar fills the list from JSON and
 * falls back on Restablecer, which writes the default rows; Guardar turns the rows back into JSON.
 * CalcularImporte and CalcularFecha write to the current row of the shared data set, so their
 * callers position it and put it in edit or insert first. ReglasEditor hooks the same calculations
 * to field changes and ComprobarFila to the post, so an edited row follows the same rules as a
 * recalculated one.
 */
#include "treasury/dmPeriodicos.h"

#include "accounting/nurSaldos.h"
#include "accounting/qmZEV.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSetJSON.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

namespace treasury {

namespace {

// Starts from the 1st because adding a month to a late day can land on a shorter month. 15
// February 2024 becomes 1 February, then 1 March, then 29 February.
QDate FinDeMes(const QDate& d) { return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1); }

} // namespace

// The tests run in date order and each relies on the ones before it having failed, so they cannot
// be reordered.
QDate FechaLiquidacion(TLiquidacion liquidacion, const QDate& hoy)
{
    const int d = hoy.day(), m = hoy.month(), y = hoy.year();
    switch (liquidacion) {
    case TLiquidacion::Manual: return QDate();
    case TLiquidacion::ImpuestosTrimestral:
        if (m == 1 && d <= 30) return QDate(y, 1, 30);
        // 31 January fails the test above and lands here, giving 20 April.
        if (m < 4 || (m == 4 && d <= 20)) return QDate(y, 4, 20);
        if (m < 7 || (m == 7 && d <= 20)) return QDate(y, 7, 20);
        if (m < 10 || (m == 10 && d <= 20)) return QDate(y, 10, 20);
        return QDate(y + 1, 1, 30);
    case TLiquidacion::ImpuestosMensual:
        // Tested before the 20th, otherwise 5 January would give 20 January and not the 30th. 31
        // January passes both tests and gives 20 February.
        if (m == 1 && d <= 30) return QDate(y, 1, 30);
        if (d <= 20) return QDate(y, m, 20);
        // Without this case month 12 + 1 would make an invalid date.
        if (m == 12) return QDate(y + 1, 1, 30);
        return QDate(y, m + 1, 20);
    case TLiquidacion::FinMes: return FinDeMes(hoy);
    // The integer division finds the quarter's last month: May gives (4 / 3) * 3 + 3 = 6, so 30
    // June.
    case TLiquidacion::FinTrimestre: return FinDeMes(QDate(y, ((m - 1) / 3) * 3 + 3, 1));
    }
    // Reached when the value cast from the field matches none of the enumerators; the date is then
    // null.
    return QDate();
}

TdcPeriodicos::TdcPeriodicos(QObject* owner, const QString& name, TkxConnection* connection)
    : TkxMemoryDataComponent(owner, name.isEmpty() ? QStringLiteral("dcPeriodicos") : name), m_connection(connection)
{
}

void TdcPeriodicos::DefineFields()
{
    TField* f = AddSmallintField(QStringLiteral("Tipo"));
    f->SetDisplayLabel(QStringLiteral("Tipo"));
    // The texts stand in the order of the enum's values, 0 first; in PagoCobro and Liquidacion the
    // text for 0 is empty.
    f->SetDisplayFormat(QStringLiteral("|Saldo Cuenta|Importe Fijo|"));
    f = AddStringField(QStringLiteral("Cuenta"), 12);
    f->SetDisplayLabel(QStringLiteral("Cuenta"));
    f = AddStringField(QStringLiteral("Descripcion"), 250);
    f->SetDisplayLabel(QStringLiteral("Descripción"));
    f->SetDisplayWidth(30);
    f = AddSmallintField(QStringLiteral("PagoCobro"));
    f->SetDisplayLabel(QStringLiteral("Pago / Cobro"));
    f->SetDisplayFormat(QStringLiteral("||Pago|Cobro|"));
    f = AddBCDField(QStringLiteral("Importe"));
    f->SetDisplayLabel(QStringLiteral("Importe"));
    f = AddSmallintField(QStringLiteral("Liquidacion"));
    f->SetDisplayLabel(QStringLiteral("Calculo Fecha"));
    f->SetDisplayFormat(QStringLiteral("||Impuestos Trimestral|Impuestos Mensual|Fin Mes actual|Fin Trimestre actual"));
    f = AddDateTimeField(QStringLiteral("Fecha"));
    f->SetDisplayLabel(QStringLiteral("Fecha"));
}

// Also empty without a connection, which the QPointer turns to null once the connection object is
// destroyed.
QString TdcPeriodicos::TituloCuenta(const QString& cuenta) const
{
    if (cuenta.trimmed().isEmpty() || !m_connection) return QString();
    accounting::TNURExisteCuenta existe(nullptr, m_connection);
    QString titulo;
    return existe.Existe(cuenta, titulo) ? titulo : QString();
}

void TdcPeriodicos::CalcularImporte()
{
    TDataSet* ds = DataSet();
    // A fixed amount is the user's own figure and must survive a recalculation.
    if (ds->FieldByName(QStringLiteral("Tipo"))->AsInteger() == static_cast<int>(TTipoPeriodico::ImporteFijo)) return;
    Money importe;
    const QString cuenta = ds->FieldByName(QStringLiteral("Cuenta"))->AsString().trimmed();
    if (!cuenta.isEmpty() && m_connection) {
        accounting::TNURSaldoActualCuentas saldos(nullptr, m_connection);
        saldos.Abrir(Session().CurrentCompany, QString(), cuenta);
        // Adds up the accounts found: balances of 300 and -50 give 250. With no account or no
        // connection the loop is skipped and zero is written.
        for (; !saldos.Fin(); saldos.Siguiente()) importe += saldos.Saldo();
    }
    ds->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(importe);
}

void TdcPeriodicos::CalcularFecha()
{
    TDataSet* ds = DataSet();
    const auto liquidacion = static_cast<TLiquidacion>(ds->FieldByName(QStringLiteral("Liquidacion"))->AsInteger());
    if (liquidacion == TLiquidacion::Manual) return;
    // A valid Hoy replaces the clock, so the whole list can be worked out as seen from another
    // day.
    const QDate fecha = FechaLiquidacion(liquidacion, Hoy.isValid() ? Hoy : CurrentDateTime().date());
    ds->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(fecha, QTime()));
}

void TdcPeriodicos::Recalcular()
{
    TDataSet* ds = DataSet();
    TDisableControlsScope quieto(ds);
    // Edit comes first because both calculations write to the current row. Once ReglasEditor has
    // been called, Post also runs ComprobarFila, and a row that fails it ends the loop with the
    // error.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        CalcularImporte();
        CalcularFecha();
        ds->Post();
    }
    ds->First();
}

void TdcPeriodicos::Restablecer()
{
    TDataSet* ds = DataSet();
    if (!ds->Active()) ds->Open();
    TDisableControlsScope quieto(ds);
    // Settles a pending edit before the rows are deleted.
    ds->CheckBrowseMode();
    while (!ds->IsEmpty()) {
        ds->First();
        ds->Delete();
    }
    for (const auto& [cuenta, liquidacion] : {std::pair{"4720", TLiquidacion::ImpuestosTrimestral},
                                              std::pair{"4770", TLiquidacion::ImpuestosTrimestral},
                                              std::pair{"4751", TLiquidacion::ImpuestosTrimestral},
                                              std::pair{"4650", TLiquidacion::FinMes}, std::pair{"4760", TLiquidacion::FinMes}}) {
        ds->Append();
        // Tipo, Cuenta and Liquidacion have to be set before the two calculations below, which
        // read them from the row.
        ds->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(static_cast<int>(TTipoPeriodico::SaldoCuenta));
        ds->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QString::fromLatin1(cuenta));
        ds->FieldByName(QStringLiteral("Descripcion"))->SetAsString(TituloCuenta(QString::fromLatin1(cuenta)));
        // ComprobarFila refuses a balance row marked as payment or collection.
        ds->FieldByName(QStringLiteral("PagoCobro"))->SetAsInteger(static_cast<int>(TPagoCobro::Ninguno));
        ds->FieldByName(QStringLiteral("Liquidacion"))->SetAsInteger(static_cast<int>(liquidacion));
        CalcularImporte();
        CalcularFecha();
        ds->Post();
    }
    ds->First();
}

void TdcPeriodicos::Cargar(const QString& json)
{
    TDataSet* ds = DataSet();
    if (!ds->Active()) ds->Open();
    try {
        JSONToDataSet(json, ds);
    } catch (const EkxBase&) {
        // Rows read before the error are dropped with the rest; the caller still gets the
        // exception.
        Restablecer();
        throw;
    }
    if (ds->IsEmpty()) Restablecer();
    ds->First();
}

void TdcPeriodicos::ReglasEditor()
{
    TDataSet* ds = DataSet();
    // The row starts without payment or collection and without a date, so it cannot be posted
    // until the user fills in both.
    ds->OnNewRecord = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("Tipo"))->SetAsInteger(static_cast<int>(TTipoPeriodico::ImporteFijo));
        d->FieldByName(QStringLiteral("Liquidacion"))->SetAsInteger(static_cast<int>(TLiquidacion::Manual));
        d->FieldByName(QStringLiteral("PagoCobro"))->SetAsInteger(static_cast<int>(TPagoCobro::Ninguno));
    };
    ds->FieldByName(QStringLiteral("Cuenta"))->OnChange = [this](TField* f) {
        DataSet()->FieldByName(QStringLiteral("Descripcion"))->SetAsString(TituloCuenta(f->AsString()));
        CalcularImporte();
    };
    ds->FieldByName(QStringLiteral("Tipo"))->OnChange = [this](TField*) { CalcularImporte(); };
    ds->FieldByName(QStringLiteral("Liquidacion"))->OnChange = [this](TField* f) {
        // Cleared first so that a change to Manual leaves no calculated date behind; the user then
        // has to type one.
        DataSet()->FieldByName(QStringLiteral("Fecha"))->Clear();
        if (f->AsInteger() != static_cast<int>(TLiquidacion::Manual)) CalcularFecha();
    };
    // An exception from the check stops the post and the row stays in edit.
    ds->BeforePost = [this](TDataSet*) { ComprobarFila(); };
}

// The first rule broken raises its error, so the user sees one at a time. A fixed amount with
// FinMes, for instance, is refused on Liquidacion before PagoCobro is looked at.
void TdcPeriodicos::ComprobarFila() const
{
    const TDataSet* ds = DataSet();
    const QString noRellenar = QStringLiteral("No se puede rellenar");
    const QString sinRellenar = QStringLiteral("No puede quedarse sin rellenar.");
    TField* pagoCobro = ds->FieldByName(QStringLiteral("PagoCobro"));
    TField* liquidacion = ds->FieldByName(QStringLiteral("Liquidacion"));
    const int tipo = ds->FieldByName(QStringLiteral("Tipo"))->AsInteger();
    if (tipo == static_cast<int>(TTipoPeriodico::ImporteFijo)) {
        if (liquidacion->AsInteger() != static_cast<int>(TLiquidacion::Manual)) RaiseFieldError(liquidacion, noRellenar);
        if (pagoCobro->AsInteger() == static_cast<int>(TPagoCobro::Ninguno)) RaiseFieldError(pagoCobro, sinRellenar);
    } else if (tipo == static_cast<int>(TTipoPeriodico::SaldoCuenta) &&
               pagoCobro->AsInteger() != static_cast<int>(TPagoCobro::Ninguno)) {
        RaiseFieldError(pagoCobro, noRellenar);
    }
    TField* fecha = ds->FieldByName(QStringLiteral("Fecha"));
    if (fecha->IsNull() || !fecha->AsDateTime().isValid()) RaiseFieldError(fecha, sinRellenar);
}

QString TdcPeriodicos::Guardar() const { return DataSetToJSON(DataSet()); }

} // namespace treasury
