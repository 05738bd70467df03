/*
 * Reads an order's state from the service, proposes the next one and writes the chosen state to
 * both the local order and the service. SetPedido has to come before Ejecutar, because it stores
 * the number from which Ejecutar looks up both rows anew. The local change stays uncommitted until
 * the service has accepted its own.
 */
#include "sales/pcEstadoWebPedido.h"

#include "exchange/exchangeOptions.h"
#include "exchange/vumoConnection.h"
#include "exchange/vumoPedidosCab.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxStop.h"
#include "sales/dmDocumentosVentas.h"

namespace sales {

const QString kObsSeguimientoWeb = QStringLiteral("Obs. Seguimento Web");

namespace {

const QString kNoEncontrado = QStringLiteral(": Pedido no encontrado en la Base de Datos de Vumo");

// SelectByPK takes the document type before the number.
Variant ClavePedido(const QString& numero) { return Variant(VariantList{Variant(kTipoDocPedido), Variant(numero)}); }

} // namespace

TpcEstadoWebPedido::TpcEstadoWebPedido(QObject* owner, TkxConnection* como) : QObject(owner)
{
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(QStringLiteral("Sin conexión con la base de datos"));
    // A separate connection keeps the transaction of Ejecutar apart from any work the caller has
    // open on `como`.
    m_conexion = NewConnectionLike(*modelo, this);
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, m_conexion);
    m_cab->SetTipoDoc(kTipoDocPedido);
    m_vumo = std::make_unique<exchange::TVumoConnection>();
    m_pedidoVumo = std::make_unique<exchange::TVumoPedidosCabSyncEstado>();
    // The order row keeps a plain pointer to the connection. The header declares m_vumo first, so
    // the row is destroyed before it.
    m_pedidoVumo->SetConnection(m_vumo.get());
}

// Defined here because the header only forward-declares the types held by the unique_ptr members.
TpcEstadoWebPedido::~TpcEstadoWebPedido() = default;

void TpcEstadoWebPedido::SetPedido(const QString& numero)
{
    const bool local = m_cab->SelectByPK(ClavePedido(numero));
    const exchange::TVumoOrderKey clave = exchange::SplitOrderReference(numero, m_vumo->Settings().PedidosSerieVumo);
    // Stops before any member is assigned, so a failed lookup leaves the previous number and
    // proposal in place.
    if (!m_pedidoVumo->Locate(clave)) RaiseStop(exchange::FormatOrderKey(clave) + kNoEncontrado);
    m_numero = numero;
    m_nuevoEstado = local ? exchange::ClampOrderState(m_pedidoVumo->Estado()) : exchange::kEstadoVumoPendiente;
    // Only state 0 is replaced: after serving, 0 becomes 1, while a 3 read from the service stays
    // 3.
    if (DespuesAlbaran && m_nuevoEstado == exchange::kEstadoVumoPendiente) m_nuevoEstado = exchange::kEstadoVumoTramitado;
    m_observaciones = m_pedidoVumo->Situacion();
}

void TpcEstadoWebPedido::Comprobar(int estado, const QString& observaciones)
{
    if (estado == exchange::kEstadoVumoEspecial) RaiseStop(QStringLiteral("No es posible cambiar a Estado Especial desde VAVAZ"));
    // Remarks made only of blanks count as empty.
    if (estado == exchange::kEstadoVumoTramitado && observaciones.trimmed().isEmpty())
        RaiseStop(QStringLiteral("Debe rellenar el campo \"") + kObsSeguimientoWeb +
                  QStringLiteral("\" cuando el nuevo estado es Tramitado "));
}

void TpcEstadoWebPedido::Ejecutar(int estado, const QString& observaciones)
{
    // Checked before the transaction begins, so a refusal has nothing to undo.
    Comprobar(estado, observaciones);
    m_conexion->BeginTrans();
    try {
        // A missing local order is no error here: the service is still updated.
        if (m_cab->SelectByPK(ClavePedido(m_numero))) {
            m_cab->Edit();
            m_cab->FieldByName(QStringLiteral("WebEstatus"))->SetAsInteger(estado);
            m_cab->FieldByName(QStringLiteral("ComentarioCliente"))->SetAsString(observaciones);
            m_cab->Post();
        }
        if (!exchange::VumoLinkSettings().URLWebService.isEmpty()) {
            exchange::PushOrderState(m_numero, estado, observaciones);
        } else {
            const exchange::TVumoOrderKey clave = exchange::SplitOrderReference(m_numero, m_vumo->Settings().PedidosSerieVumo);
            // This stop is raised inside the try block, so the local change posted above is rolled
            // back too.
            if (!m_pedidoVumo->Locate(clave)) RaiseStop(exchange::FormatOrderKey(clave) + kNoEncontrado);
            m_pedidoVumo->SetEstado(estado);
            m_pedidoVumo->SetSituacion(observaciones);
            m_pedidoVumo->Post();
        }
        m_conexion->CommitTrans();
    } catch (...) {
        // A failure between Edit and Post leaves the dataset editing; the pending edit is dropped
        // before the rollback.
        if (m_cab->GetState() == TDataSetState::Edit) m_cab->Cancel();
        m_conexion->RollbackTrans();
        throw;
    }
}

} // namespace sales
