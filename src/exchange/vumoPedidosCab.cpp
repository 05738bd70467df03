/*
 * Ties local sales orders to their rows and states in the Vumo service, by two separate routes.
 * One works on the database: Locate fetches a row by key and makes it current, the setters change
 * the copy in memory, and Post writes that copy back, so a successful Locate must come first. The
 * other is PushOrderState, which splits the local number into a key and sends the change through
 * TVumoWebService, inside a session opened and closed for that one change.
 */
#include "exchange/vumoPedidosCab.h"

#include "exchange/exchangeOptions.h"
#include "exchange/vumoConnection.h"
#include "exchange/vumoWebService.h"
#include "framework/data/kxExceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace exchange {

namespace {

// Locate reads the columns by position (ESTADO 3, SITUACION 4, TS 5), so a change to this list
// must be matched there.
const QString kSelectPedido = QStringLiteral(
    "SELECT CAN, EJE, NUMPED, ESTADO, SITUACION, TS FROM PEDCLICA WHERE CAN = ? AND EJE = ? AND NUMPED = ?");
const QString kUpdatePedido =
    QStringLiteral("UPDATE PEDCLICA SET ESTADO = ?, SITUACION = ? WHERE CAN = ? AND EJE = ? AND NUMPED = ?");

QString EjeText(double eje) { return QString::number(eje, 'g', 15); }

// A text as a JSON string, quotes included.
QString JsonString(const QString& text)
{
    // QJsonDocument takes an array or an object at the top, so the text travels in a one-element
    // array and the two brackets are cut off: ["a"] leaves "a".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

TVumoOrderKey SplitOrderReference(const QString& numero, const QString& can)
{
    TVumoOrderKey key;
    key.CAN = can;
    // The first character is skipped: "A024001234" gives "024" and "001234", hence EJE 24 and
    // NUMPED 1234. A blank part fails its conversion and raises too.
    const QString eje = numero.mid(1, 3).trimmed();
    const QString numped = numero.mid(4, 6).trimmed();
    bool ok = false;
    key.EJE = eje.toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' no es un número válido").arg(eje));
    key.NUMPED = numped.toLongLong(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' no es un número entero válido").arg(numped));
    return key;
}

TVumoOrderKey SplitOrderReference(const QString& numero) { return SplitOrderReference(numero, VumoLinkSettings().PedidosSerieVumo); }

QString FormatOrderKey(const TVumoOrderKey& key)
{
    return key.CAN + u':' + EjeText(key.EJE) + u':' + QString::number(key.NUMPED);
}

const QStringList& EstadosPedidoVumo()
{
    // The empty text holds place 3, so that "Facturado" stays at 4 and "Especial" at 6, the value
    // of kEstadoVumoEspecial.
    static const QStringList estados{QStringLiteral("Pendiente"), QStringLiteral("Tramitado"), QStringLiteral("Anulado"),
                                     QString(),                   QStringLiteral("Facturado"), QStringLiteral("Cobrado, Pendiente Entrega"),
                                     QStringLiteral("Especial")};
    return estados;
}

int ClampOrderState(int estado) { return std::min(estado, kEstadoVumoEspecial); }

bool TVumoPedidosCabSyncEstado::Locate(const QString& can, qint64 numped, double eje)
{
    if (!m_connection) throw EkxException(QStringLiteral("Sin conexión con Vumo"));
    // Cleared before the query, so a Select that throws leaves no row current. The key is set even
    // then, because Post names it in its error.
    m_found = false;
    m_key = TVumoOrderKey{can, eje, numped};
    const QList<QVariantList> rows = m_connection->Select(kSelectPedido, {QVariant(can), QVariant(eje), QVariant(numped)});
    if (rows.isEmpty()) return false;
    const QVariantList& row = rows.first();
    m_estado = row.value(3).toInt();
    m_situacion = row.value(4).toString();
    m_ts = QDateTime::fromString(row.value(5).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_found = true;
    return true;
}

void TVumoPedidosCabSyncEstado::Post()
{
    if (!m_connection || !m_found)
        throw EkxException(FormatOrderKey(m_key) + QStringLiteral(": Pedido no encontrado en la Base de Datos de Vumo"));
    m_connection->Execute(kUpdatePedido, {QVariant(m_estado), QVariant(m_situacion), QVariant(m_key.CAN), QVariant(m_key.EJE),
                                          QVariant(m_key.NUMPED)});
}

QString OrderUpdateArguments(const TVumoOrderKey& key, int estado, const QString& situacion)
{
    return QStringLiteral("{\"order_id\":") + JsonString(QString::number(key.NUMPED)) + QStringLiteral(", \"CAN\":") +
           JsonString(key.CAN) + QStringLiteral(", \"EJE\": ") + JsonString(EjeText(key.EJE)) + QStringLiteral(",\"status\":") +
           JsonString(QString::number(estado)) + QStringLiteral(", \"situacion\": ") + JsonString(situacion) + u'}';
}

// The quotes belong to the answer itself, so an answer with no characters does not match.
bool IsEmptyServiceAnswer(const QString& answer) { return answer.trimmed() == QStringLiteral("\"\""); }

void PushOrderState(const QString& numero, int estado, const QString& situacion)
{
    const TVumoLinkSettings settings = VumoLinkSettings();
    // Split before the login, so a malformed number raises without opening a session.
    const TVumoOrderKey key = SplitOrderReference(numero, settings.PedidosSerieVumo);
    // Every operation goes on a client of its own.
    auto service = [&settings] { return TVumoWebService(settings.URLWebService, settings.ConnectCAFile); };
    QString session;
    try {
        session = service().Login(settings.ConnectUser, VumoPassword());
    } catch (const EkxException& e) {
        throw EStop(QStringLiteral("Error Conectando con Web Service de Vumo. (") + e.Message() + u')');
    }
    try {
        const QString answer = service().Call(session, QStringLiteral("order.update"), OrderUpdateArguments(key, estado, situacion));
        if (!IsEmptyServiceAnswer(answer)) throw EStop(answer);
    } catch (...) {
        // Once this inner handler has finished, the bare throw below rethrows the outer exception,
        // not the one from EndSession.
        try {
            service().EndSession(session);
        } catch (const EkxBase&) {
            // The first failure is the one the user must see.
        }
        throw;
    }
    // Outside the try, so a failure here reaches the caller although the service has already
    // accepted the change.
    service().EndSession(session);
}

} // namespace exchange
