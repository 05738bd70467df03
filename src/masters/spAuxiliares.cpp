/*
 * Finds a currency's rate with one query and offers the same lookup as a named procedure. Execute
 * registers the procedure and passes the inputs as parameters; ExecProc then reaches
 * GetCotizacionMonedaProc, which calls GetCotizacionMoneda and writes the answer into
 * "@Cotizacion". A missing rate travels as nullopt, then as a null Variant, and ends as 0 in the
 * wrapper's field.
 */
#include "masters/spAuxiliares.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDialect.h"

#include <QDateTime>
#include <mutex>

namespace masters {

namespace {

const QString kProcedure = QStringLiteral("GetCotizacionMoneda");

void GetCotizacionMonedaProc(TkxConnection& connection, TkxParams& params)
{
    const QString moneda = params.ParamByName(QStringLiteral("@Moneda")).Value().ToString();
    const QDate fecha = params.ParamByName(QStringLiteral("@Fecha")).Value().ToDateTime().date();
    const std::optional<double> rate = GetCotizacionMoneda(connection, moneda, fecha);
    TkxParam* out = params.FindParam(QStringLiteral("@Cotizacion"));
    if (out) out->SetValue(rate ? Variant(*rate) : Variant::Null());
}

} // namespace

std::optional<double> GetCotizacionMoneda(TkxConnection& connection, const QString& moneda, const QDate& fecha)
{
    if (!fecha.isValid()) return std::nullopt;
    TkxQuery q;
    q.SetConnection(&connection);
    // Newest first and cut to one row, so an exact day wins over earlier ones without a second
    // query.
    q.SetSQLText(QStringLiteral("SELECT Cotizacion FROM MonedasCotizaciones\n"
                                "WHERE Moneda = :PARAM_MONEDA AND Fecha < :PARAM_HASTA\n"
                                "ORDER BY Fecha DESC\n") +
                 connection.Dialect().Limit(1));
    q.ParamByName(QStringLiteral("PARAM_MONEDA")).SetValue(moneda);
    // The strict bound is midnight of the next day, so a row stored at any hour of the day counts:
    // for 10 March the limit is 11 March 00:00, and a row of 10 March 18:30 qualifies.
    q.ParamByName(QStringLiteral("PARAM_HASTA")).SetValue(QDateTime(fecha.addDays(1), QTime(0, 0)));
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.Fields()[0]->AsFloat();
}

void RegisterCotizacionProcedures()
{
    static std::once_flag once;
    // Each Execute comes through here; the flag lets only the first one register.
    std::call_once(once, [] { TkxDBStoredProc::Register(kProcedure, GetCotizacionMonedaProc); });
}

TspGetCotizacionMoneda::TspGetCotizacionMoneda(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection)
{
}

TspGetCotizacionMoneda::~TspGetCotizacionMoneda() = default;

bool TspGetCotizacionMoneda::Execute()
{
    Cotizacion = 0;
    RegisterCotizacionProcedures();
    if (!m_connection) {
        // m_own keeps the connection alive and m_connection is set only after Open succeeds, so a
        // failed Open is tried afresh by the next Execute and a good connection is reused.
        m_own = CreateFormsConnection();
        m_own->Open();
        m_connection = m_own.get();
    }
    TkxDBStoredProc proc;
    proc.SetConnection(m_connection);
    proc.SetProcedureName(kProcedure);
    proc.AddParameter(QStringLiteral("@Moneda"), Moneda.left(12));
    proc.AddParameter(QStringLiteral("@Fecha"), QDateTime(Fecha, QTime(0, 0)));
    // Added without a value: the procedure writes its result only if FindParam finds this entry.
    proc.AddParameter(QStringLiteral("@Cotizacion"));
    proc.ExecProc();
    const Variant& rate = proc.Parameters().ParamByName(QStringLiteral("@Cotizacion")).Value();
    if (!rate.IsEmpty()) Cotizacion = rate.ToDouble();
    return true;
}

} // namespace masters
