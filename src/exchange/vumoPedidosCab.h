// The state of an order in the Vumo service: the service's key of a local
// sales order, the list of its states, the order row of the service's
// table PEDCLICA (read and written on a TVumoConnection) and the state
// change through the service's web service ("order.update").
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace exchange {

class TVumoConnection;

// The service's key of an order: series, year and number.
struct TVumoOrderKey {
    QString CAN;
    double EJE = 0;
    qint64 NUMPED = 0;
};

// The key of a local order number: CAN the given series (the setting
// "PedidosSerieVumo" when none is given), EJE the number written in
// characters 2 to 4, NUMPED the whole number in characters 5 to 10. A part
// that is not a number raises EConvertError.
TVumoOrderKey SplitOrderReference(const QString& numero, const QString& can);
TVumoOrderKey SplitOrderReference(const QString& numero);
// CAN + ":" + EJE (as few digits as it needs) + ":" + NUMPED.
QString FormatOrderKey(const TVumoOrderKey& key);

// The states of an order in the service; the index is the state.
const QStringList& EstadosPedidoVumo();
inline constexpr int kEstadoVumoPendiente = 0;
inline constexpr int kEstadoVumoTramitado = 1;
inline constexpr int kEstadoVumoEspecial = 6;
// The lesser of the state and 6 ("Especial").
int ClampOrderState(int estado);

// The order row of the service (PEDCLICA): located by its key, read, and
// its state and follow-up text written back.
class TVumoPedidosCabSyncEstado {
public:
    void SetConnection(TVumoConnection* connection) { m_connection = connection; }

    // Reads the row of the key; true when there is one. The row stays
    // current until the next Locate.
    bool Locate(const QString& can, qint64 numped, double eje);
    bool Locate(const TVumoOrderKey& key) { return Locate(key.CAN, key.NUMPED, key.EJE); }
    bool Found() const { return m_found; }

    int Estado() const { return m_estado; }
    const QString& Situacion() const { return m_situacion; }
    const QDateTime& TS() const { return m_ts; }

    // The new values of the current row, written by Post.
    void SetEstado(int estado) { m_estado = estado; }
    void SetSituacion(const QString& situacion) { m_situacion = situacion; }
    // Writes ESTADO and SITUACION into the current row; with none current
    // it raises EkxException.
    void Post();

private:
    TVumoConnection* m_connection = nullptr;
    TVumoOrderKey m_key;
    bool m_found = false;
    int m_estado = 0;
    QString m_situacion;
    QDateTime m_ts;
};

// The argument text of "order.update": {"order_id":"NUMPED", "CAN":"...",
// "EJE": "...","status":"...", "situacion": "..."}, every value escaped as a
// JSON string.
QString OrderUpdateArguments(const TVumoOrderKey& key, int estado, const QString& situacion);
// Whether an answer of the service is its empty answer: two double quotes
// with blanks or line breaks around.
bool IsEmptyServiceAnswer(const QString& answer);

// Changes the state and follow-up text of a local order in the service
// through its web service: login with the link's user and password, the
// method "order.update", and endSession after a successful login whatever
// happened. A login that cannot reach the service raises EStop "Error
// Conectando con Web Service de Vumo. (" + reason + ")"; an answer other
// than the empty one raises EStop with the answer's text.
void PushOrderState(const QString& numero, int estado, const QString& situacion);

} // namespace exchange
