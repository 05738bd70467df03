/*
 * Totals the uncollected bills of a customer's ledger account and fetches the customer fields used
 * when invoicing. Both classes build their parameterised queries once, in the constructor, through
 * a shared helper; each Execute then binds the current company and its arguments, reruns the query
 * and copies the result out. The portfolio state needs two reads: one grouped by situation over
 * bills not cancelled, and one over cancelled bills joined to their remittances. Its figures stay
 * in members that the getters return until the next Execute replaces them.
 */
#include "sales/qzOCartera.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"

#include <QDate>

namespace sales {

namespace {

// The sum of the bills' pending amounts in the connection's SQL.
QString SumaPendiente(TkxConnection* connection)
{
    // With no connection given, the main one only supplies the dialect for the SQL text. The
    // column carries no table prefix, so in the query joined to RemesasCobros the name must stay
    // unambiguous.
    return (connection ? connection : MainConnection())->Dialect().SumMoney(QStringLiteral("ImportePdte"));
}

// The constructors pass `this` as owner from their initialiser lists, which works because the
// QObject base is built before the query members.
TkxQuery* PreparedQuery(QObject* owner, TkxConnection* connection, const QStringList& lines)
{
    auto* query = new TkxQuery(owner);
    if (connection) query->SetConnection(connection);
    query->SetSQL(lines);
    return query;
}

// SQL gives NULL, not 0, for a sum over no rows; that NULL becomes a zero amount here. The
// nullable credit limit is read the same way.
Money SumOf(const TkxQuery& query, int column)
{
    return query.Fields()[column]->IsNull() ? Money() : query.Fields()[column]->AsCurrency();
}

} // namespace

TqzEstadoCarteraCliente::TqzEstadoCarteraCliente(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_situaciones(PreparedQuery(this, connection,
                                  {QStringLiteral("SELECT"), QStringLiteral("   Situacion, ") + SumaPendiente(connection),
                                   QStringLiteral("FROM"), QStringLiteral("   Efectos"), QStringLiteral("WHERE"),
                                   QStringLiteral("   Empresa = :PARAM_EMPRESA and"),
                                   QStringLiteral("   (Cuenta = :PARAM_CUENTA ) and"),
                                   QStringLiteral("   Cartera = 0 and Cancelado = 0"), QStringLiteral("GROUP BY"),
                                   QStringLiteral("   Situacion")})),
      // The discount date compared with the first day still in circulation,
      // bound when the statement runs: the day difference "discount day -
      // today > -DiasCirculante" is "discount date >= today -
      // DiasCirculante + 1 day, at midnight".
      m_circulanteQuery(PreparedQuery(
          this, connection,
          {QStringLiteral("SELECT"), QStringLiteral("   ") + SumaPendiente(connection), QStringLiteral("FROM"),
           QStringLiteral("   Efectos"),
           QStringLiteral("   JOIN RemesasCobros ON (Efectos.Empresa = RemesasCobros.Empresa AND Efectos.Remesa =  "
                          "RemesasCobros.Numero)"),
           QStringLiteral("WHERE"), QStringLiteral("   Efectos.Empresa = :PARAM_EMPRESA and"),
           QStringLiteral("   (Cuenta = :PARAM_CUENTA)  and"),
           QStringLiteral("   Cartera = 0 and Cancelado = 1 and Situacion = 0 and RemesasCobros.Estado > 0 and "
                          "Efectos.SEPA_TipoMandato <> 1"),
           QStringLiteral("   and RemesasCobros.FechaDescuento >= :PARAM_DESDE")}))
{
}

bool TqzEstadoCarteraCliente::Execute(const QString& cuenta)
{
    // A situation without bills returns no row, so without this reset it would keep the figure of
    // the account read before.
    m_pdteCobrar = m_pdteImpagados = m_pdteAbonos = m_aCuenta = m_circulante = Money();
    m_situaciones->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_situaciones->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(cuenta);
    RerunQuery(*m_situaciones);
    using S = portfolio::TSituacionEfecto;
    // GROUP BY gives at most one row per situation, so each sum is assigned, not added up.
    // Situations outside the four cases are ignored.
    for (m_situaciones->First(); !m_situaciones->Eof(); m_situaciones->Next()) {
        const Money sum = SumOf(*m_situaciones, 1);
        switch (static_cast<S>(m_situaciones->Fields()[0]->AsInteger())) {
        case S::Pendiente: m_pdteCobrar = sum; break;
        case S::Impagado: m_pdteImpagados = sum; break;
        case S::Abono: m_pdteAbonos = sum; break;
        case S::ACuenta: m_aCuenta = sum; break;
        }
    }
    const int dias = masters::RegistroEmpresaActiva().DiasCirculante;
    // With 10 days on 20 March the first day is 11 March: a discount of 11 March, 9 days old,
    // still counts and one of 10 March does not. No upper limit is set, so later dates count too.
    const QDate desde = QDate::currentDate().addDays(1 - dias);
    m_circulanteQuery->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_circulanteQuery->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(cuenta);
    // Bound at midnight so that a discount at any hour of the first day is included.
    m_circulanteQuery->ParamByName(QStringLiteral("PARAM_DESDE")).SetValue(QDateTime(desde, QTime(0, 0)));
    RerunQuery(*m_circulanteQuery);
    // An aggregate without GROUP BY returns a row even when no bill matches; SumOf then turns its
    // NULL into zero.
    if (!m_circulanteQuery->IsEmpty()) m_circulante = SumOf(*m_circulanteQuery, 0);
    return true;
}

TqzGetDatosClienteAFacturar::TqzGetDatosClienteAFacturar(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_query(PreparedQuery(this, connection,
                            {QStringLiteral("SELECT CuentaContable, LimiteCredito, Nombre "), QStringLiteral("FROM Clientes"),
                             QStringLiteral("WHERE EMPRESA = :PARAM_EMPRESA AND Codigo = :PARAM_CLIENTE ")}))
{
}

bool TqzGetDatosClienteAFacturar::Execute(int cliente, QString& cuenta, Money& limiteCredito, QString& nombre)
{
    cuenta.clear();
    limiteCredito = Money();
    nombre.clear();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(cliente);
    RerunQuery(*m_query);
    // The outputs were cleared above, so an unknown customer never leaves the values of an earlier
    // call in the caller's variables.
    if (m_query->IsEmpty()) return false;
    cuenta = m_query->Fields()[0]->AsString();
    // A NULL limit comes out as zero, so the caller cannot tell an unset limit from a limit of 0.
    limiteCredito = SumOf(*m_query, 1);
    nombre = m_query->Fields()[2]->AsString();
    return true;
}

} // namespace sales
