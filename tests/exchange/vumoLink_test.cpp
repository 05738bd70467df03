// The link with the Vumo e-commerce service against a service of the test's
// own (support/kxTestVumo.h: a MariaDB server over TLS and an HTTPS stub of
// the web service, both with certificates the test made): the service key
// of a local order number, the order row read and written through the
// TLS connection, the state change through the web service, and the
// refusals: a server whose certificate the link does not trust, a service
// that cannot be reached, an answer other than the empty one; no message
// carries the password.
#include "exchange/exchangeOptions.h"
#include "exchange/vumoConnection.h"
#include "exchange/vumoPedidosCab.h"
#include "exchange/vumoWebService.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestMessage.h"
#include "support/kxTestSecrets.h"
#include "support/kxTestVumo.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace exchange;

namespace {

// The link's settings pointed at the test's service, put back afterwards.
class VumoLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMasters = masters::RegistroEmpresaActiva().VumoParams;
        savedOptions = ExchangeOptions();
        ASSERT_TRUE(Service().Ready()) << Service().Error().toStdString();
        secrets = std::make_unique<TkxTestSecretStore>();
        masters::RegistroEmpresaActiva().VumoParams.ConnectDatabase = Service().Database();
        TExchangeOptions& o = ExchangeOptions();
        o.ConnectHostName = Service().Host();
        o.ConnectPort = Service().DatabasePort();
        o.ConnectUser = Service().User();
        o.ConnectCAFile = Service().CAFile();
        o.URLWebService = Service().WebAddress();
        o.PedidosSerieVumo = QStringLiteral("IN");
        SaveVumoPassword(Service().Password());
        Service().ClearWebRequests();
        Service().ClearCallAnswer();
    }
    void TearDown() override
    {
        masters::RegistroEmpresaActiva().VumoParams = savedMasters;
        ExchangeOptions() = savedOptions;
        if (Service().Ready()) Service().ClearCallAnswer();
    }
    static const TkxTestVumoService& Service() { return TkxTestVumoService::Instance(); }

    masters::TVumoParams savedMasters;
    TExchangeOptions savedOptions;
    std::unique_ptr<TkxTestSecretStore> secrets;
};

TEST(VumoOrderKey, ComesFromTheLocalOrderNumber)
{
    struct Case {
        const char* numero;
        const char* can;
        double eje;
        qint64 numped;
        const char* shown;
    };
    // Series letter, year in characters 2 to 4, number in 5 to 10.
    const Case cases[] = {
        {"I015000123", "IN", 15, 123, "IN:15:123"},
        {"A024999999", "WB", 24, 999999, "WB:24:999999"},
        {"I100000007", "IN", 100, 7, "IN:100:7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        const TVumoOrderKey key = SplitOrderReference(QString::fromLatin1(c.numero), QString::fromLatin1(c.can));
        EXPECT_EQ(key.CAN, QString::fromLatin1(c.can));
        EXPECT_EQ(key.EJE, c.eje);
        EXPECT_EQ(key.NUMPED, c.numped);
        EXPECT_EQ(FormatOrderKey(key), QString::fromLatin1(c.shown));
    }
    // A part that is not a number is a conversion error, before any call.
    EXPECT_THROW(SplitOrderReference(QStringLiteral("IABC000123"), QStringLiteral("IN")), EConvertError);
    EXPECT_THROW(SplitOrderReference(QStringLiteral("I0150001X3"), QStringLiteral("IN")), EConvertError);
}

TEST(VumoOrderKey, StatesAreCappedAtEspecial)
{
    EXPECT_EQ(EstadosPedidoVumo().value(ClampOrderState(9)), QStringLiteral("Especial"));
    EXPECT_EQ(EstadosPedidoVumo().value(ClampOrderState(4)), QStringLiteral("Facturado"));
}

TEST(VumoOrderKey, ArgumentsOfOrderUpdate)
{
    const TVumoOrderKey key = SplitOrderReference(QStringLiteral("I015000123"), QStringLiteral("IN"));
    // The text as the service expects it, piece by piece.
    EXPECT_EQ(OrderUpdateArguments(key, 1, QStringLiteral("Enviado hoy")),
              QStringLiteral(R"({"order_id":"123", "CAN":"IN", "EJE": "15","status":"1", "situacion": "Enviado hoy"})"));
    // Remarks with quotes, backslashes and line breaks stay one JSON string.
    const QString remarks = QStringLiteral("Caja \"A\"\\2\r\nsegunda línea");
    const QJsonObject parsed = QJsonDocument::fromJson(OrderUpdateArguments(key, 5, remarks).toUtf8()).object();
    EXPECT_EQ(parsed.value(QStringLiteral("situacion")).toString(), remarks);
    EXPECT_EQ(parsed.value(QStringLiteral("status")).toString(), QStringLiteral("5"));
    // The empty answer, with blanks or line breaks around it.
    for (const char* answer : {"\"\"", "  \"\"\r\n", "\n\"\" "}) EXPECT_TRUE(IsEmptyServiceAnswer(QString::fromLatin1(answer))) << answer;
    for (const char* answer : {"", "\"", "\"x\"", "Pedido bloqueado"}) EXPECT_FALSE(IsEmptyServiceAnswer(QString::fromLatin1(answer))) << answer;
}

TEST_F(VumoLink, ReadsAndWritesTheOrderRowOverTls)
{
    Service().ResetPedidos({QStringLiteral("IN|15|123|2|En almacén"), QStringLiteral("IN|16|123|4|Otro año")});
    TVumoConnection connection;
    TVumoPedidosCabSyncEstado pedido;
    pedido.SetConnection(&connection);
    ASSERT_TRUE(pedido.Locate(QStringLiteral("IN"), 123, 15));
    EXPECT_EQ(pedido.Estado(), 2);
    EXPECT_EQ(pedido.Situacion(), QStringLiteral("En almacén"));
    EXPECT_EQ(pedido.TS(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // The session is encrypted.
    const QList<QVariantList> cipher = connection.Select(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'"), {});
    ASSERT_EQ(cipher.size(), 1);
    EXPECT_FALSE(cipher[0].value(1).toString().isEmpty());

    pedido.SetEstado(5);
    pedido.SetSituacion(QStringLiteral("Pagado; 'envío' mañana"));
    pedido.Post();
    EXPECT_EQ(Service().Pedido(QStringLiteral("IN"), 15, 123), QStringLiteral("5|Pagado; 'envío' mañana"));
    EXPECT_EQ(Service().Pedido(QStringLiteral("IN"), 16, 123), QStringLiteral("4|Otro año"));

    // Another key, or a value that would break a statement built by hand.
    EXPECT_FALSE(pedido.Locate(QStringLiteral("IN"), 124, 15));
    EXPECT_FALSE(pedido.Locate(QStringLiteral("IN' OR '1'='1"), 123, 15));
    EXPECT_THROW(pedido.Post(), EkxException);
}

TEST_F(VumoLink, RefusesServersItDoesNotTrustAndNeverShowsThePassword)
{
    Service().ResetPedidos({QStringLiteral("IN|15|123|0|")});
    // The database: a certificate of another authority, then a wrong password.
    TVumoLinkSettings untrusted = VumoLinkSettings();
    untrusted.ConnectCAFile = Service().UntrustedCAFile();
    TVumoConnection refused(untrusted, Service().Password());
    const QString tls = KxMessageOf([&] { refused.Open(); });
    EXPECT_FALSE(tls.isEmpty());
    EXPECT_FALSE(refused.Connected());
    TVumoConnection wrong(VumoLinkSettings(), QStringLiteral("Secreto-Equivocado-55"));
    const QString denied = KxMessageOf([&] { wrong.Open(); });
    EXPECT_FALSE(denied.isEmpty());
    EXPECT_FALSE(denied.contains(QStringLiteral("Secreto-Equivocado-55")));

    // The web service: a certificate of another authority, a plain HTTP
    // address, a service nobody listens at, a wrong password.
    auto push = [] { PushOrderState(QStringLiteral("I015000123"), 1, QStringLiteral("x")); };
    const QString prefix = QStringLiteral("Error Conectando con Web Service de Vumo. (");
    ExchangeOptions().ConnectCAFile = Service().UntrustedCAFile();
    const QString notTrusted = KxMessageOf(push);
    EXPECT_TRUE(notTrusted.startsWith(prefix)) << notTrusted.toStdString();
    EXPECT_TRUE(notTrusted.endsWith(u')'));
    ExchangeOptions().ConnectCAFile = Service().CAFile();
    ExchangeOptions().URLWebService = QString(Service().WebAddress()).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    EXPECT_TRUE(KxMessageOf(push).startsWith(prefix));
    ExchangeOptions().URLWebService =
        QStringLiteral("https://127.0.0.1:%1/webservice/soapserver.php").arg(TkxTestVumoService::FreePort());
    EXPECT_TRUE(KxMessageOf(push).startsWith(prefix));
    EXPECT_TRUE(Service().WebRequests().isEmpty());

    ExchangeOptions().URLWebService = Service().WebAddress();
    SaveVumoPassword(QStringLiteral("Secreto-Equivocado-55"));
    const QString login = KxMessageOf(push);
    EXPECT_FALSE(login.isEmpty());
    EXPECT_FALSE(login.contains(QStringLiteral("Secreto-Equivocado-55")));
    // A refused login ends no session and sends nothing more.
    const QList<QJsonObject> requests = Service().WebRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value(QStringLiteral("operation")).toString(), QStringLiteral("login"));
    // The row was never written.
    EXPECT_EQ(Service().Pedido(QStringLiteral("IN"), 15, 123), QStringLiteral("0|"));
}

TEST_F(VumoLink, PushesTheStateThroughTheWebService)
{
    struct Case {
        const char* answer; // what the service answers to "call"; null: its empty answer
        const char* raised; // the message raised; empty: none
    };
    const Case cases[] = {
        {nullptr, ""},
        {"  \"\"\n", ""},
        {"Pedido 123 bloqueado", "Pedido 123 bloqueado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(empty answer)");
        Service().ClearWebRequests();
        if (c.answer) Service().SetCallAnswer(QString::fromLatin1(c.answer));
        else Service().ClearCallAnswer();
        const QString raised = KxMessageOf([] { PushOrderState(QStringLiteral("I015000123"), 1, QStringLiteral("Sale hoy \"urgente\"")); });
        EXPECT_EQ(raised, QString::fromLatin1(c.raised));

        // login, call and endSession, each with the SOAP action of the service.
        const QList<QJsonObject> requests = Service().WebRequests();
        ASSERT_EQ(requests.size(), 3);
        QStringList operations;
        for (const QJsonObject& r : requests) {
            operations << r.value(QStringLiteral("operation")).toString();
            EXPECT_EQ(r.value(QStringLiteral("soapaction")).toString(), QStringLiteral("\"urn:apiAction\""));
            EXPECT_TRUE(r.value(QStringLiteral("content_type")).toString().contains(QStringLiteral("ISO-8859-1")));
        }
        EXPECT_EQ(operations, QStringList({QStringLiteral("login"), QStringLiteral("call"), QStringLiteral("endSession")}));
        const QJsonObject login = requests[0].value(QStringLiteral("params")).toObject();
        EXPECT_EQ(login.value(QStringLiteral("user")).toString(), Service().User());
        EXPECT_EQ(login.value(QStringLiteral("pwd")).toString(), Service().Password());
        const QJsonObject call = requests[1].value(QStringLiteral("params")).toObject();
        const QString session = call.value(QStringLiteral("session")).toString();
        EXPECT_TRUE(session.startsWith(QStringLiteral("SES-")));
        EXPECT_EQ(call.value(QStringLiteral("method")).toString(), QStringLiteral("order.update"));
        const QJsonObject args = QJsonDocument::fromJson(call.value(QStringLiteral("args")).toString().toUtf8()).object();
        EXPECT_EQ(args.value(QStringLiteral("order_id")).toString(), QStringLiteral("123"));
        EXPECT_EQ(args.value(QStringLiteral("CAN")).toString(), QStringLiteral("IN"));
        EXPECT_EQ(args.value(QStringLiteral("EJE")).toString(), QStringLiteral("15"));
        EXPECT_EQ(args.value(QStringLiteral("status")).toString(), QStringLiteral("1"));
        EXPECT_EQ(args.value(QStringLiteral("situacion")).toString(), QStringLiteral("Sale hoy \"urgente\""));
        EXPECT_EQ(requests[2].value(QStringLiteral("params")).toObject().value(QStringLiteral("session1")).toString(), session);
    }
}

} // namespace
