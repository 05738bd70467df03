// The state of a sales order in the Vumo e-commerce service, as the window
// "Cambiar Estado en web vumo" (sales/ui/qzVE202Y.h) shows and changes it.
// Orders that come from the service belong to one local series (the
// setting "PedidosSerieVavaz") and carry the service's key in their number
// (exchange/vumoPedidosCab.h: SplitOrderReference). SetPedido reads the
// local order and the service's order row and proposes the state and the
// follow-up remarks; Ejecutar writes the new ones into the local order
// (WebEstatus, ComentarioCliente) on a connection of its own, in one
// transaction, and into the service: through its web service when its
// address ("URLWebService") is set, else straight into the service's order
// row. The service's write comes before the commit; when it fails the local
// change is rolled back and the failure goes on to the caller.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class TkxConnection;

namespace exchange {
class TVumoConnection;
class TVumoPedidosCabSyncEstado;
} // namespace exchange

namespace sales {

class TdcDocumentosVentasCab;

// The caption of the remarks' option, which the refusal of "Tramitado"
// without remarks names.
extern const QString kObsSeguimientoWeb;

class TpcEstadoWebPedido : public QObject {
public:
    // `como`: the connection whose database the own connection opens (the
    // program's main connection when null).
    TpcEstadoWebPedido(QObject* owner, TkxConnection* como);
    ~TpcEstadoWebPedido() override;

    // Set by the caller before SetPedido: the order has just been served.
    bool DespuesAlbaran = false;

    // Reads the order and proposes its state and remarks; an order the
    // service does not have stops with its key + ": Pedido no encontrado en
    // la Base de Datos de Vumo".
    void SetPedido(const QString& numero);
    const QString& Numero() const { return m_numero; }
    // What SetPedido proposes: the service's state capped at 6 when the
    // local order exists, else 0, and 1 ("Tramitado") in place of 0 after
    // serving; the service's remarks.
    int NuevoEstado() const { return m_nuevoEstado; }
    const QString& Observaciones() const { return m_observaciones; }

    // The checks of a run: "Especial" cannot be chosen, and "Tramitado"
    // needs remarks. Each refusal is an EStop.
    static void Comprobar(int estado, const QString& observaciones);
    // The run after its checks: the local order and the service changed
    // (above).
    void Ejecutar(int estado, const QString& observaciones);

    TkxConnection* Conexion() const { return m_conexion; }

private:
    TkxConnection* m_conexion;
    TdcDocumentosVentasCab* m_cab;
    std::unique_ptr<exchange::TVumoConnection> m_vumo;
    std::unique_ptr<exchange::TVumoPedidosCabSyncEstado> m_pedidoVumo;
    QString m_numero;
    int m_nuevoEstado = 0;
    QString m_observaciones;
};

} // namespace sales
