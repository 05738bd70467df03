/*
 * Decides whether a sale to a customer may go on, from the unpaid bills and the credit left. The
 * check object keeps the last customer's account, limit and name, takes the amounts not yet
 * invoiced or served from two summing queries and the rest from the portfolio, and lets
 * products::CalcCreditoDisponible combine them. A refusal travels as EAbort; a plain return means
 * the sale may proceed. An accepted warning disarms the check until the customer changes or Reset
 * is called.
 */
#include "sales/pcCreditoClientes.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/kxPrecios.h"
#include "sales/qzOCartera.h"

namespace sales {

namespace {

// The state of the notes that are not invoiced yet, and of open orders.
constexpr int kAlbaranFacturado = 2;
constexpr int kPedidoPendiente = 0;
constexpr int kTipoPedido = 2;

// Each extra condition must bring its own AND, as it is appended after the WHERE. The parameter
// names are those that TqzVentasPdteConIVA::Execute fills in. Without a connection the main one
// supplies the dialect.
QStringList SumaVista(TkxConnection* connection, const QString& vista, const QStringList& conditions)
{
    const TkxDialect& d = connection ? connection->Dialect() : MainConnection()->Dialect();
    return QStringList{QStringLiteral("SELECT %1 ").arg(d.SumMoney(QStringLiteral("ImporteConIVA + ImporteSuplidos"))),
                       QStringLiteral("FROM  ") + vista,
                       QStringLiteral("WHERE"), QStringLiteral("    Empresa = :PARAM_EMPRESA"),
                       QStringLiteral("AND VenCliente = :PARAM_CLIENTE")} +
           conditions;
}

QString Importe(Money amount)
{
    return FormatCurr(masters::RegistroEmpresaActiva().FmtMoneda, amount);
}

} // namespace

// The static inside the function is built at the first call, so the hook can be set at any point
// of program start. It stays empty until a caller assigns it.
std::function<void(int cliente)>& EstadoEconomicoHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// ------------------------------------------------------------ pending amounts

TqzVentasPdteConIVA::TqzVentasPdteConIVA(QObject* owner, TkxConnection* connection, const QStringList& lines)
    : QObject(owner), m_query(new TkxQuery(this))
{
    if (connection) m_query->SetConnection(connection);
    m_query->SetSQL(lines);
}

bool TqzVentasPdteConIVA::Execute()
{
    // Cleared first, so that a query that fails or finds nothing does not leave the previous
    // customer's amount.
    m_importe = Money();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_CLIENTE")).SetAsInteger(m_cliente);
    RerunQuery(*m_query);
    // A SUM over no rows still returns one row, holding NULL, so the null test is needed beside
    // the empty one.
    if (!m_query->IsEmpty() && !m_query->Fields()[0]->IsNull()) m_importe = m_query->Fields()[0]->AsCurrency();
    return true;
}

TqzVentasPdteFacturarConIVA::TqzVentasPdteFacturarConIVA(QObject* owner, TkxConnection* connection)
    : TqzVentasPdteConIVA(owner, connection,
                          SumaVista(connection, QStringLiteral("VistaAlbaranesVentasClientes"),
                                    {QStringLiteral("AND Estado < ") + QString::number(kAlbaranFacturado)}))
{
}

TqzVentasPdteServirConIVA::TqzVentasPdteServirConIVA(QObject* owner, TkxConnection* connection)
    : TqzVentasPdteConIVA(owner, connection,
                          SumaVista(connection, QStringLiteral("VistaDocumentosVentasClientes"),
                                    {QStringLiteral("AND Estado = ") + QString::number(kPedidoPendiente),
                                     QStringLiteral("AND TipoDoc = ") + QString::number(kTipoPedido)}))
{
}

// ------------------------------------------------------------ the credit check

TcCreditoDisponibleCliente::TcCreditoDisponibleCliente(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_pdteFacturar(new TqzVentasPdteFacturarConIVA(this, connection)),
      m_pdteServir(new TqzVentasPdteServirConIVA(this, connection)),
      m_cartera(new TqzEstadoCarteraCliente(this, connection)),
      m_datos(new TqzGetDatosClienteAFacturar(this, connection))
{
}

void TcCreditoDisponibleCliente::Execute(int cliente)
{
    m_datos->Execute(cliente, m_cuenta, m_limite, m_nombre);
    m_cliente = QString::number(cliente);
    m_armado = true;
}

// An empty text equals no customer number, so the next check loads the data anew.
void TcCreditoDisponibleCliente::Reset()
{
    m_cliente.clear();
    m_armado = true;
}

QString TcCreditoDisponibleCliente::TextoCliente() const
{
    return m_nombre + QStringLiteral(" (") + m_cuenta + QStringLiteral(")");
}

// Refreshes only the two pending sums. The caller must have read the limit and run the portfolio
// for this same customer before, or the figures of two customers would mix.
Money TcCreditoDisponibleCliente::CreditoDisponible()
{
    m_pdteFacturar->SetCliente(m_cliente.toInt());
    m_pdteFacturar->Execute();
    m_pdteServir->SetCliente(m_cliente.toInt());
    m_pdteServir->Execute();
    return products::CalcCreditoDisponible(m_limite, m_cartera->Circulante(), m_cartera->PdteCobrar(), m_cartera->PdteImpagados(),
                                           m_pdteFacturar->Importe(), m_pdteServir->Importe(), m_cartera->PdteAbonos(),
                                           m_cartera->ACuenta());
}

void TcCreditoDisponibleCliente::Preguntar(const QString& caption, bool error, const QString& message)
{
    // Going on despite the warning is for users with the restricted-area
    // right: for the others the option is shown disabled, and an answer
    // that chose it all the same stops like a cancel.
    const bool puedeSeguir = Session().UserRestrictedAreaAccess;
    TkxOptionsRequest request;
    request.message = message;
    request.caption = caption;
    request.kind = error ? TMsgDlgType::mtError : TMsgDlgType::mtWarning;
    request.options = {QString::fromUtf8(kCreditoCancelar), QString::fromUtf8(kCreditoVerEstado),
                       (puedeSeguir ? QString() : QStringLiteral("!")) + QString::fromUtf8(kCreditoSeguir)};
    // Answers count from 0 in the order of the options. Only 2, with the right, returns; viewing
    // the state also stops the sale, once the hook has run.
    switch (AskOptions(request)) {
    case 1:
        if (EstadoEconomicoHook()) EstadoEconomicoHook()(m_cliente.toInt());
        throw EAbort(QString());
    case 2:
        if (!puedeSeguir) throw EAbort(QString());
        m_armado = false;
        return;
    default: throw EAbort(QString());
    }
}

// Returns when the sale may go on and throws EAbort when it may not. The cash customer is not
// checked. An accepted question about unpaid bills returns at once, without a look at the limit.
void TcCreditoDisponibleCliente::ComprobarCredito(int cliente, Money importe)
{
    if (cliente == masters::RegistroEmpresaActiva().TPVClienteContado) return;
    bool recienCargado = false;
    if (QString::number(cliente) != m_cliente) {
        Execute(cliente);
        m_cartera->Execute(m_cuenta);
        recienCargado = true;
        if (m_cartera->PdteImpagados() != Money()) {
            Preguntar(QStringLiteral("I M P A G A D O S"), true,
                      TextoCliente() + QStringLiteral("\r\n") + QStringLiteral("tiene efectos IMPAGADOS por un importe de ") +
                          Importe(m_cartera->PdteImpagados()));
            return;
        }
    } else if (!m_armado) {
        return;
    }
    // A limit of zero or less means that there is none to exceed.
    if (m_limite <= Money()) return;
    // The portfolio may have changed since the last check; one just read above is used as it is.
    if (!recienCargado) m_cartera->Execute(m_cuenta);
    // With 300 available, a sale of 300 leaves 0 and passes; one of 500 leaves -200 and asks.
    const Money falta = CreditoDisponible() - importe;
    if (falta >= Money()) return;
    Preguntar(QStringLiteral("I R R E G U L A R I D A D E S"), false,
              TextoCliente() + QStringLiteral("\r\n") + QString::fromUtf8("Excede el Límite de Crédito por un Importe de ") +
                  Importe(falta));
}

// Asks the user nothing. Zero also comes back for the cash customer and for one without a limit,
// so a caller cannot take it to mean that the credit is used up.
Money TcCreditoDisponibleCliente::GetCreditoDisponible(int cliente)
{
    if (cliente == masters::RegistroEmpresaActiva().TPVClienteContado) return Money();
    if (QString::number(cliente) != m_cliente) Execute(cliente);
    if (m_limite <= Money()) return Money();
    m_cartera->Execute(m_cuenta);
    return CreditoDisponible();
}

} // namespace sales
