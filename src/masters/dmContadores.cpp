#include "masters/dmContadores.h"

#include "masters/mastersSchema.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <random>
#include <thread>

namespace masters {

namespace {

const QString kCountersTable = QStringLiteral("Contadores");

// A 64-bit number holds every run of up to 18 digits.
constexpr int kCounterMaxDigits = 18;

// A clash with another program working on the same counter at the same
// moment: repeating the operation from a fresh read of the row solves it.
bool IsCounterConflict(const EDBEngineError& error)
{
    return dynamic_cast<const EDBConflict*>(&error) || dynamic_cast<const EDBRowNotFound*>(&error) ||
           dynamic_cast<const EDBDuplicateKey*>(&error);
}

// Runs attempt until it succeeds. A concurrency conflict cancels the
// component's pending edit and, after a short pause of random length that
// grows with the failed attempts, tries again; once the time limit has run
// out the conflict reaches the caller as the program's message naming the
// counter (still EDBConflict, with the server's code), any other error as
// it is.
template <class F>
auto RepeatCounterOnConflict(TkxDataComponent& component, int timeLimitMs, const QString& counter, F&& attempt)
    -> decltype(attempt())
{
    thread_local std::mt19937 random{std::random_device{}()};
    QElapsedTimer timer;
    timer.start();
    // Inside the caller's transaction each attempt runs under a savepoint:
    // a conflict (another program creating the same counter at once) is
    // undone alone, where the server would otherwise refuse the rest of the
    // caller's transaction.
    TkxConnection& connection = *component.Connection();
    const bool guarded = connection.InTransaction();
    for (int failures = 0;; ++failures) {
        try {
            if (guarded) connection.ExecuteDirect(QStringLiteral("SAVEPOINT kx_counter"));
            auto result = attempt();
            if (guarded) connection.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_counter"));
            return result;
        } catch (const EDBEngineError& error) {
            component.Cancel();
            if (guarded && connection.InTransaction()) {
                connection.ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_counter"));
                connection.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_counter"));
            }
            if (!IsCounterConflict(error)) throw;
            if (timer.elapsed() >= timeLimitMs) {
                if (!dynamic_cast<const EDBConflict*>(&error)) throw;
                throw EDBConflict(QStringLiteral("El contador %1 está bloqueado por otro usuario o proceso y no ha quedado libre a "
                                                 "tiempo. Espere unos instantes y vuelva a intentarlo.")
                                      .arg(counter),
                                  error.NativeCode());
            }
        } catch (...) {
            if (guarded && connection.InTransaction()) {
                connection.ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT kx_counter"));
                connection.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT kx_counter"));
            }
            throw;
        }
        // Pause between 0 and 0.5 ms doubled per failure, at most 20 ms.
        const int ceiling = std::min(20000, 500 << std::min(failures, 6));
        std::uniform_int_distribution<int> pause(0, ceiling);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
}

// The counter as the conflict message names it: its kind and series and
// the company.
QString CounterName(int kind, int series, int company)
{
    return CounterDescription(kind, series) + QStringLiteral(" de la empresa ") +
           QString::number(company != 0 ? company : CurrentCompany());
}

// The number text a draw starts from, as SQL: the stored one, or the
// series' first text when there is none (:BASE).
const QString kDrawBase = QStringLiteral("COALESCE(NULLIF(Contadores.UltimoUsado, ''), :BASE, '')");

// Raised by the one-statement draw when the counter row it holds is not the
// one to draw from: the full draw takes over.
struct NotDrawnInOneStatement {};

} // namespace

// ----------------------------------------------------------------- number texts

TCounterNumber SplitCounterNumber(const QString& text)
{
    TCounterNumber result;
    qsizetype i = 0;
    while (i < text.size() && text[i] >= u'A' && text[i] <= u'Z') ++i;
    result.Prefix = text.left(i);
    const qsizetype start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    result.Width = static_cast<int>(i - start);
    if (result.Width > kCounterMaxDigits)
        throw EConvertError(QStringLiteral("\"%1\" no es un número de contador válido: tiene demasiadas cifras").arg(text));
    for (qsizetype k = start; k < i; ++k) result.Number = result.Number * 10 + (text[k].unicode() - u'0');
    return result;
}

QString ComposeCounterNumber(const QString& prefix, int64_t number, int width)
{
    return prefix + ZeroPad(width, std::max<int64_t>(number, 0));
}

QString IncrementCounterNumber(const QString& text, int step)
{
    const TCounterNumber n = SplitCounterNumber(text);
    return ComposeCounterNumber(n.Prefix, n.Number + step, n.Width);
}

QString DecrementCounterNumber(const QString& text, int step)
{
    const TCounterNumber n = SplitCounterNumber(text);
    return ComposeCounterNumber(n.Prefix, n.Number - step, n.Width);
}

QString NormalizeCounterNumber(const QString& text)
{
    if (text.isEmpty()) return QString();
    const TCounterNumber n = SplitCounterNumber(text.toUpper());
    return ComposeCounterNumber(n.Prefix, n.Number, n.Width);
}

// ----------------------------------------------------------------- kinds and series

const QStringList& CounterKindNames()
{
    static const QStringList names = {
        QString(),                              // 0
        QStringLiteral("Clientes"),             // 1
        QStringLiteral("Productos"),            // 2
        QStringLiteral("Presup. Compras"),      // 3
        QStringLiteral("Pedido Compras"),       // 4
        QStringLiteral("Albaran Compras"),      // 5
        QStringLiteral("Factura Compras"),      // 6
        QStringLiteral("Presup. Ventas"),       // 7
        QStringLiteral("Pedido Ventas"),        // 8
        QStringLiteral("Albaran Ventas"),       // 9
        QStringLiteral("Factura Ventas"),       // 10
        QString(),                              // 11
        QString(),                              // 12
        QStringLiteral("Movi. Ent/Sal"),        // 13
        QStringLiteral("Movi. Regulariz."),     // 14
        QStringLiteral("Movi. Traspaso"),       // 15
        QStringLiteral("Remesa Cobros"),        // 16
        QStringLiteral("Remesa Pagos"),         // 17
        QStringLiteral("Proveedores"),          // 18
        QString(),                              // 19
        QStringLiteral("Orden Producción"),     // 20
        QStringLiteral("EDI - Relacion Facturas"), // 21
        QStringLiteral("Lote Producción"),      // 22
        QStringLiteral("Lote Compras"),         // 23
        QStringLiteral("Auto Expediente"),      // 24
        QStringLiteral("Empleados"),            // 25
        QStringLiteral("Deposito"),             // 26
        QStringLiteral("Proyecto"),             // 27
        QStringLiteral("EDI - SSCC"),           // 28
        QStringLiteral("MFS Producto"),         // 29
        QStringLiteral("MFS Entradas"),         // 30
        QStringLiteral("MFS Salidas"),          // 31
        QStringLiteral("MFS Orden Producción"), // 32
        QStringLiteral("MFS Partida"),          // 33
        QStringLiteral("EAN Producto"),         // 34
        QStringLiteral("Proyecto Compra"),      // 35
        QStringLiteral("Alquiler Tarifas"),     // 36
        QStringLiteral("Alquiler Productos"),   // 37
        QStringLiteral("Alquiler Presupuestos"), // 38
        QStringLiteral("Alquiler Pedidos"),     // 39
        QStringLiteral("Alquiler Contratos"),   // 40
        QStringLiteral("OT Expediente"),        // 41
        QStringLiteral("OT Operación"),         // 42
        QStringLiteral("OT Orden"),             // 43
        QStringLiteral("OT Cita"),              // 44
        QStringLiteral("OT Presupuesto"),       // 45
        QStringLiteral("GDA Expediente"),       // 46
        QStringLiteral("Promoción Venta"),      // 47
        QStringLiteral("Caja"),                 // 48
        QStringLiteral("Cierre Caja"),          // 49
        QStringLiteral("Referencia SEPA"),      // 50
    };
    return names;
}

QString CounterKindName(int kind)
{
    return CounterKindNames().value(kind);
}

QString CounterSeriesLetter(int series)
{
    return series >= 1 && series <= 26 ? QString(QChar(u'A' + series - 1)) : QString();
}

QString CounterDescription(int kind, int series)
{
    if (series == 0) return u'[' + CounterKindName(kind) + u']';
    return u'[' + CounterKindName(kind) + QStringLiteral(" Serie \"") + CounterSeriesLetter(series) + QStringLiteral("\"]");
}

// ----------------------------------------------------------------- the component

TdcContadores::TdcContadores(QObject* owner, TkxConnection* connection, const QString& name)
    : TkxDataComponent(owner, connection, name)
{
    // Numbers drawn by documents write no audit rows; a window that audits
    // its own component shows the last number of a deleted counter.
    Audited = false;
    AuditFieldNames = QStringLiteral("UltimoUsado");
    SetCaption(kCountersTable);
    Initialize();
}

void TdcContadores::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(kCountersTable);
}

void TdcContadores::DefineFields()
{
    m_codigo = Decorate<TkxSmallintField>(QStringLiteral("Codigo"), QStringLiteral("Código"));
    m_codigo->SetDisplayFormat(JoinOptions(CounterKindNames()));

    m_serie = Decorate<TkxSmallintField>(QStringLiteral("Serie"), QStringLiteral("Serie"));
    m_serie->SetAlignment(Qt::AlignLeft);
    m_serie->SetDisplayWidth(5);
    QStringList letters{QStringLiteral(" ")};
    for (int s = 1; s <= 26; ++s) letters << CounterSeriesLetter(s);
    m_serie->SetDisplayFormat(JoinOptions(letters));

    m_fechaInicio = Decorate<TkxDateTimeField>(QStringLiteral("FechaInicio"), QStringLiteral("Fecha Inicio"));

    m_ultimoUsado = Decorate<TkxStringField>(QStringLiteral("UltimoUsado"), QStringLiteral("Último Usado"), 10);
    m_ultimoUsado->GetAnnex()->SetIsCode(true);
    m_ultimoUsado->OnSetText = [](TField* field, const QString& text) { field->SetAsString(NormalizeCounterNumber(text)); };

    m_fechaUltUsado = Decorate<TkxDateTimeField>(QStringLiteral("FechaUltUsado"), QStringLiteral("Fecha Ult. Usado"));

    m_incremento = Decorate<TkxSmallintField>(QStringLiteral("Incremento"), QStringLiteral("Incremento"));

    m_activo = Decorate<TkxSmallintField>(QStringLiteral("Activo"), QStringLiteral("Activo"));
    m_activo->GetAnnex()->SetIsBoolean(true);

    m_actualizado = Decorate<TkxDateTimeField>(QStringLiteral("Actualizado"), QStringLiteral("Actualizado"));

    m_operador = Decorate<TkxSmallintField>(QStringLiteral("Operador"), QStringLiteral("Actualizado por"));
    m_operador->GetAnnex()->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
}

void TdcContadores::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    m_fechaInicio->SetValue(CurrentDate());
    m_activo->SetAsInteger(1);
    m_incremento->SetAsInteger(1);
}

void TdcContadores::BeforePost()
{
    m_actualizado->SetAsDateTime(QDateTime::currentDateTime());
    m_operador->SetAsInteger(CurrentUserNumber());
}

void TdcContadores::Validate()
{
    struct Range {
        TkxSmallintField* Field;
        int Min, Max;
    };
    for (const Range& r : {Range{m_codigo, 0, 50}, Range{m_serie, 0, 26}, Range{m_incremento, 0, 32000}}) {
        if (r.Field->IsNull()) continue;
        const int value = r.Field->AsInteger();
        if (value < r.Min || value > r.Max)
            RaiseFieldError(r.Field, QStringLiteral("%1 está fuera del rango permitido (de %2 a %3)").arg(value).arg(r.Min).arg(r.Max));
    }
}

void TdcContadores::PostOrCancel()
{
    try {
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

bool TdcContadores::SelectCounter(uint8_t kind, int32_t series, const QDate& date, int company)
{
    SelectCounterRows(kind, series, company);
    return LocateValidCounter(date);
}

void TdcContadores::SelectCounterRows(uint8_t kind, int32_t series, int company)
{
    Cancel();
    const QStringList fields{QStringLiteral("Codigo"), QStringLiteral("Serie")};
    const Variant values = VarArrayOf({Variant(static_cast<long long>(kind)), Variant(static_cast<long long>(series))});
    const Variant operators = VarArrayOf({QStringLiteral("="), QStringLiteral("=")});
    // Inside a draw the select takes the rows' locks itself (the dialect's
    // lock clause follows the order), so that they are held from the read.
    const QString order = QStringLiteral("FechaInicio DESC") + (m_lockRows ? Connection()->Dialect().ForUpdate() : QString());
    if (company != 0) SelectWhereForCompany(company, fields, 0, order, values, operators);
    else SelectWhere(fields, 0, order, values, operators);
}

bool TdcContadores::LocateValidCounter(const QDate& date)
{
    // A null date is the oldest date there is: no counter starts before it.
    if (!date.isValid()) return false;
    const QDateTime limit(date, QTime(0, 0));
    for (First(); !Eof(); Next()) {
        if (m_activo->AsInteger() == 1 && !m_fechaInicio->IsNull() && m_fechaInicio->AsDateTime() <= limit) return true;
    }
    return false;
}

QString TdcContadores::DrawNumber(uint8_t kind, int32_t series, const QDate& date, bool checkChronology,
                                  const QString& initialTail, int company)
{
    bool valid = SelectCounter(kind, series, date, company);
    if (IsEmpty()) {
        // The first number of the kind and series creates its counter.
        Append();
        if (company != 0) GetCompanyField()->SetAsInteger(company);
        m_codigo->SetAsInteger(kind);
        m_serie->SetAsInteger(series);
        m_fechaInicio->SetValue(date);
        if (series != 0 || !initialTail.isEmpty())
            m_ultimoUsado->SetAsString(CounterSeriesLetter(series) +
                                       (initialTail.isEmpty() ? QStringLiteral("000000") : initialTail));
        PostOrCancel();
        valid = SelectCounter(kind, series, date, company);
        if (IsEmpty()) throw EkxException(QStringLiteral("Error Creando contador ") + CounterDescription(kind, series));
    }
    if (!valid) {
        if (series == 0) return QString();
        throw EkxException(QStringLiteral("No hay contador de ") + CounterDescription(kind, series) +
                           QStringLiteral(" disponible para esta fecha: ") + DateToShortText(date) +
                           QStringLiteral(". Si es necesario puede ampliar el contador o crear uno nuevo."));
    }

    QString base = m_ultimoUsado->AsString();
    if (base.isEmpty() && series != 0) base = CounterSeriesLetter(series) + QStringLiteral("000000");
    const QString next = IncrementCounterNumber(base, m_incremento->AsInteger());

    if (checkChronology && !m_fechaUltUsado->IsNull() && m_fechaUltUsado->AsDateTime() > QDateTime(date, QTime(0, 0)))
        throw EkxException(QStringLiteral("El contador de ") + CounterDescription(kind, series) +
                           QStringLiteral(" no admite ser incrementado con esta fecha, porque se romperia el orden cronologico. "));

    Edit();
    m_ultimoUsado->SetAsString(next);
    m_fechaUltUsado->SetValue(date);
    PostOrCancel();
    return m_ultimoUsado->AsString();
}

namespace {

// A wait for a lock never outlasts the time the caller gives conflicts.
struct CounterLockTimeout {
    CounterLockTimeout(TkxConnection& connection, int conflictTimeLimit)
        : Connection(connection), Saved(connection.LockTimeout())
    {
        connection.SetLockTimeout(std::max(1, conflictTimeLimit));
    }
    ~CounterLockTimeout() { Connection.SetLockTimeout(Saved); }
    TkxConnection& Connection;
    int Saved;
};

} // namespace

template <class F>
auto TdcContadores::UnderCounterLock(F&& work) -> decltype(work())
{
    TkxConnection& connection = *Connection();
    const CounterLockTimeout timeout(connection, ConflictTimeLimit);
    decltype(work()) result{};
    RunInTransaction(connection, [&] {
        // The rows the work selects stay locked until the transaction ends,
        // so that other programs' draws queue behind this one instead of
        // failing (SQLite's write transaction holds the whole database).
        m_lockRows = true;
        struct Unlock {
            bool& Flag;
            ~Unlock() { Flag = false; }
        } unlock{m_lockRows};
        result = work();
    });
    return result;
}

QString TdcContadores::GetNextNumber(uint8_t kind, int32_t series, QDate date, bool checkChronology,
                                     const QString& initialTail, int company)
{
    if (!date.isValid()) date = CurrentDate();
    const bool deferred = DeferringDraws();
    if (deferred) {
        if (std::optional<QString> number = DrawDeferred(kind, series, date, checkChronology, company)) return *number;
    }
    return RepeatCounterOnConflict(*this, ConflictTimeLimit, CounterName(kind, series, company), [&] {
        if (!deferred) {
            if (std::optional<QString> number = DrawOnHeldCounter(kind, series, date, checkChronology, company))
                return *number;
        }
        return UnderCounterLock([&] {
            QString number = DrawNumber(kind, series, date, checkChronology, initialTail, company);
            if (deferred) RememberCounterRows(company, kind, series);
            return number;
        });
    });
}

// ----------------------------------------------------------------- deferred draws

void TdcContadores::BeginDeferredDraws()
{
    m_deferredCounters.clear();
    m_deferred = true;
}

void TdcContadores::EndDeferredDraws()
{
    m_deferred = false;
    m_deferredCounters.clear();
}

void TdcContadores::WriteDeferredDraws()
{
    // Forgotten one by one: a failed write leaves the rest for the caller
    // to roll back.
    while (!m_deferredCounters.empty()) {
        const TDeferredCounter counter = m_deferredCounters.back();
        m_deferredCounters.pop_back();
        WriteDeferredCounter(counter);
    }
}

bool TdcContadores::DeferringDraws()
{
    if (!m_deferred) return false;
    // What must see every number as it is drawn keeps the usual draw.
    if ((Session().AuditDataChanges && Audited) || HasCustomEvent(6) || HasCustomEvent(7)) return false;
    return Connection() && Connection()->InTransaction();
}

TdcContadores::TDeferredCounter* TdcContadores::DeferredCounter(int company, int kind, int series)
{
    const int owner = company != 0 ? company : CurrentCompany();
    for (TDeferredCounter& c : m_deferredCounters)
        if (c.Company == owner && c.Kind == kind && c.Series == series) return &c;
    return nullptr;
}

void TdcContadores::RememberCounterRows(int company, uint8_t kind, int32_t series)
{
    TDeferredCounter counter;
    counter.Company = company != 0 ? company : CurrentCompany();
    counter.Kind = kind;
    counter.Series = series;
    for (First(); !Eof(); Next()) {
        TDeferredRow row;
        if (!m_fechaInicio->IsNull()) row.FechaInicio = m_fechaInicio->AsDateTime();
        row.Activo = m_activo->AsInteger() == 1;
        row.UltimoUsado = m_ultimoUsado->AsString();
        if (!m_fechaUltUsado->IsNull()) row.FechaUltUsado = m_fechaUltUsado->AsDateTime();
        row.Incremento = m_incremento->AsInteger();
        counter.Rows.push_back(row);
    }
    if (TDeferredCounter* known = DeferredCounter(company, kind, series)) *known = std::move(counter);
    else m_deferredCounters.push_back(std::move(counter));
}

std::optional<QString> TdcContadores::DrawDeferred(uint8_t kind, int32_t series, const QDate& date,
                                                   bool checkChronology, int company)
{
    TDeferredCounter* counter = DeferredCounter(company, kind, series);
    if (!counter) return std::nullopt;
    const QDateTime limit(date, QTime(0, 0));
    TDeferredRow* row = DeferredValidRow(*counter, date);
    QString next;
    if (row) {
        QString base = row->UltimoUsado;
        if (base.isEmpty() && series != 0) base = CounterSeriesLetter(series) + QStringLiteral("000000");
        next = IncrementCounterNumber(base, row->Incremento);
    }
    const bool chronologyBroken = row && checkChronology && row->FechaUltUsado.isValid() && row->FechaUltUsado > limit;
    if (!row || chronologyBroken || (m_ultimoUsado->Size() > 0 && next.size() > m_ultimoUsado->Size())) {
        // The usual draw says what is wrong, from the counter as written.
        const TDeferredCounter written = *counter;
        m_deferredCounters.erase(m_deferredCounters.begin() + (counter - m_deferredCounters.data()));
        WriteDeferredCounter(written);
        return std::nullopt;
    }
    row->UltimoUsado = next;
    row->FechaUltUsado = limit;
    row->Written = false;
    return next;
}

TdcContadores::TDeferredRow* TdcContadores::DeferredValidRow(TDeferredCounter& counter, const QDate& date)
{
    if (!date.isValid()) return nullptr;
    const QDateTime limit(date, QTime(0, 0));
    for (TDeferredRow& r : counter.Rows)
        if (r.Activo && r.FechaInicio.isValid() && r.FechaInicio <= limit) return &r;
    return nullptr;
}

TdcContadores::TDeferredCounter& TdcContadores::LoadDeferredCounter(uint8_t kind, int32_t series)
{
    if (TDeferredCounter* known = DeferredCounter(0, kind, series)) return *known;
    RepeatCounterOnConflict(*this, ConflictTimeLimit, CounterName(kind, series, 0), [&] {
        return UnderCounterLock([&] {
            SelectCounterRows(kind, series, 0);
            RememberCounterRows(0, kind, series);
            return true;
        });
    });
    return *DeferredCounter(0, kind, series);
}

void TdcContadores::WriteDeferredCounter(const TDeferredCounter& counter)
{
    bool pending = false;
    for (const TDeferredRow& r : counter.Rows) pending = pending || !r.Written;
    if (!pending) return;
    SelectCounterRows(counter.Kind, counter.Series, counter.Company);
    for (const TDeferredRow& r : counter.Rows) {
        if (r.Written) continue;
        bool found = false;
        for (First(); !Eof() && !found; ) {
            if (!m_fechaInicio->IsNull() && m_fechaInicio->AsDateTime() == r.FechaInicio) found = true;
            else Next();
        }
        if (!found)
            throw EkxException(QStringLiteral("Error guardando el contador ") + CounterDescription(counter.Kind, counter.Series));
        Edit();
        m_ultimoUsado->SetAsString(r.UltimoUsado);
        m_fechaUltUsado->SetAsDateTime(r.FechaUltUsado);
        PostOrCancel();
    }
}

std::optional<QString> TdcContadores::DrawOnHeldCounter(uint8_t kind, int32_t series, const QDate& date,
                                                        bool checkChronology, int company)
{
    // The row held must be the counter of the kind and series, and nothing
    // may need to see the new number before it is written (an audit of the
    // change, a customer's script on the post).
    if (!GetActive() || GetState() != TDataSetState::Browse || IsEmpty()) return std::nullopt;
    if ((Session().AuditDataChanges && Audited) || HasCustomEvent(6) || HasCustomEvent(7)) return std::nullopt;
    const int owner = company != 0 ? company : CurrentCompany();
    if (!GetCompanyField() || GetCompanyField()->AsInteger() != owner || m_codigo->AsInteger() != kind ||
        m_serie->AsInteger() != series || m_activo->AsInteger() != 1 || m_fechaInicio->IsNull())
        return std::nullopt;

    TkxConnection& connection = *Connection();
    const QDateTime limit(date, QTime(0, 0));
    TkxDataQuery* query = Query();
    query->UpdateWriter = [&](TRowValues& values, const TRowValues& original) {
        // The columns the post changes, and the number the database works
        // out from the row as it is when the statement runs.
        static const auto numberSet = [](TkxBackend backend) {
            return QStringLiteral("UltimoUsado = ") +
                   DialectOf(backend).NextNumberText(kDrawBase, QStringLiteral("COALESCE(Contadores.Incremento, 0)"));
        };
        static const QString kNumberSet[] = {numberSet(TkxBackend::SQLite), numberSet(TkxBackend::PostgreSQL)};
        QStringList sets{kNumberSet[connection.Dialect().Backend() == TkxBackend::SQLite ? 0 : 1]};
        VariantList setValues;
        // The draw's own columns are always written (one statement text for
        // every draw), the others when the post changed them.
        for (TField* f : Query()->Fields()) {
            if (f->Calculated() || f == m_ultimoUsado) continue;
            const bool own = f == m_fechaUltUsado || f == m_actualizado || f == m_operador;
            if (!own && values[f->Index()] == original[f->Index()]) continue;
            sets << QStringLiteral("%1 = :V%2").arg(TkxDialect::QuoteIdentifier(f->FieldName())).arg(setValues.size());
            setValues << values[f->Index()];
        }
        // The row held, only while it is the counter valid on the date, the
        // draw keeps the chronology asked for and its number fits.
        static const QStringList kConditions{
            QStringLiteral(" WHERE Empresa = :E AND Codigo = :C AND Serie = :S AND FechaInicio = :F"),
            QStringLiteral("   AND FechaInicio = (SELECT MAX(v.FechaInicio) FROM Contadores v WHERE v.Empresa = :E "
                           "AND v.Codigo = :C AND v.Serie = :S AND v.Activo = 1 AND v.FechaInicio <= :LIMITE)"),
            QStringLiteral("   AND (:CRONO = 0 OR FechaUltUsado IS NULL OR FechaUltUsado <= :LIMITE)"),
            QStringLiteral("   AND length(%1) <= :LARGO").arg(kDrawBase),
            QStringLiteral(" RETURNING UltimoUsado"),
        };
        const QString first = QStringLiteral("UPDATE Contadores SET ") + sets.join(QStringLiteral(", "));
        if (!m_draw) {
            m_draw = new TkxQuery(this);
            m_draw->SetName(QStringLiteral("qDrawCounter"));
        }
        m_draw->SetConnection(&connection);
        if (m_draw->GetSQL().value(0) != first) m_draw->SetSQL(QStringList{first} + kConditions);
        for (qsizetype i = 0; i < setValues.size(); ++i) m_draw->ParamByName(QStringLiteral("V%1").arg(i)).SetValue(setValues[i]);
        m_draw->ParamByName(QStringLiteral("BASE")).SetValue(series != 0 ? CounterSeriesLetter(series) + QStringLiteral("000000")
                                                                         : QStringLiteral(""));
        m_draw->ParamByName(QStringLiteral("E")).SetValue(original[GetCompanyField()->Index()]);
        m_draw->ParamByName(QStringLiteral("C")).SetValue(original[m_codigo->Index()]);
        m_draw->ParamByName(QStringLiteral("S")).SetValue(original[m_serie->Index()]);
        m_draw->ParamByName(QStringLiteral("F")).SetValue(original[m_fechaInicio->Index()]);
        m_draw->ParamByName(QStringLiteral("LIMITE")).SetValue(limit);
        m_draw->ParamByName(QStringLiteral("CRONO")).SetValue(checkChronology ? 1 : 0);
        // Longest text drawn from here: no more digits than a number holds,
        // and room for the next number (at most five digits longer) in the
        // column.
        const int size = m_ultimoUsado->Size() > 0 ? m_ultimoUsado->Size() - 5 : kCounterMaxDigits;
        m_draw->ParamByName(QStringLiteral("LARGO")).SetValue(std::min(kCounterMaxDigits, size));
        m_draw->Close();
        m_draw->Open();
        const bool drawn = !m_draw->IsEmpty();
        const Variant number = drawn ? Variant(m_draw->Fields().first()->AsString()) : Variant();
        m_draw->Close();
        if (!drawn) throw NotDrawnInOneStatement{};
        values[m_ultimoUsado->Index()] = number;
    };
    struct ClearWriter {
        TkxDataQuery* Query;
        ~ClearWriter() { Query->UpdateWriter = nullptr; }
    } clearWriter{query};

    const CounterLockTimeout timeout(connection, ConflictTimeLimit);
    Edit();
    try {
        m_fechaUltUsado->SetValue(date);
        Post();
    } catch (const NotDrawnInOneStatement&) {
        Cancel();
        return std::nullopt;
    } catch (...) {
        Cancel();
        throw;
    }
    return m_ultimoUsado->AsString();
}

bool TdcContadores::GiveBack(uint8_t kind, int32_t series, const QDate& date, const QString& number)
{
    if (!SelectCounter(kind, series, date, 0)) return false;
    if (m_ultimoUsado->AsString() != number) return false;
    const int step = m_incremento->AsInteger();
    // Below the step there is nothing given that could come back.
    if (SplitCounterNumber(number).Number < step) return false;
    Edit();
    m_ultimoUsado->SetAsString(DecrementCounterNumber(number, step));
    PostOrCancel();
    return true;
}

bool TdcContadores::ReturnNumber(uint8_t kind, int32_t series, QDate date, const QString& number)
{
    if (DeferringDraws()) {
        TDeferredRow* row = DeferredValidRow(LoadDeferredCounter(kind, series), date);
        if (!row || row->UltimoUsado != number) return false;
        if (SplitCounterNumber(number).Number < row->Incremento) return false;
        row->UltimoUsado = DecrementCounterNumber(number, row->Incremento);
        row->Written = false;
        return true;
    }
    // Another program that draws meanwhile makes the number an older one:
    // the repeated attempt then finds it is no longer the last and says no.
    return RepeatCounterOnConflict(*this, ConflictTimeLimit, CounterName(kind, series, 0), [&] {
        return UnderCounterLock([&] { return GiveBack(kind, series, date, number); });
    });
}

void TdcContadores::SetLastUsedDate(uint8_t kind, int32_t series, const QDate& date)
{
    const QDateTime last(date, QTime(0, 0));
    if (DeferringDraws()) {
        TDeferredRow* row = DeferredValidRow(LoadDeferredCounter(kind, series), date);
        if (row && row->FechaUltUsado != last) {
            row->FechaUltUsado = last;
            row->Written = false;
        }
        return;
    }
    if (!SelectCounter(kind, series, date, 0)) return;
    if (!m_fechaUltUsado->IsNull() && m_fechaUltUsado->AsDateTime() == last) return;
    Edit();
    m_fechaUltUsado->SetAsDateTime(last);
    PostOrCancel();
}

bool TdcContadores::ExistsCounter(uint8_t kind, int32_t series, QDate date)
{
    // What the run drew in memory is what the database holds from here on.
    WriteDeferredDraws();
    if (!date.isValid()) date = CurrentDate();
    return SelectCounter(kind, series, date, 0);
}

} // namespace masters
