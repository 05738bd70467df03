// "Pedido Venta" (VE202, Ventas › Pedidos › Entrar): the record window of
// one sales order, over TpcEdicionDocumentosVentas for orders
// (TqzVE200Docs). Its lines menu adds the production and purchase orders
// of a line; its menu "Pedido" serves the order into a delivery note
// (Ctrl+F), shows the notes made from it, the quote it came from and the
// shop's order (Ctrl+Y), changes the order's state in the shop (Ctrl+W, also
// the buttons of WebEstatus and ComentarioCliente), and moves it to
// history and back (Alt+F9); "&Imprimir" prints it (F9) and its labels
// (Ctrl+E).
#pragma once

#include "sales/ui/qzVE200Docs.h"

namespace sales {

class TqzVE202 : public TqzVE200Docs {
    Q_OBJECT
public:
    using TqzVE200Docs::TqzVE200Docs;

    int TipoDocumento() const override { return 2; }
    void mfOnCreate() override;
    void ActualizarAcciones() override;

    // The customer window's new order ("Nuevo", F6).
    void NuevoPedido() { NuevoDocumento(); }
    void CrearAlbaran();
    void VerPedidoECommerce();
    void CambiarEstadoWeb();
    void Imprimir();
    void ImprimirEtiquetas();

    QAction* actCrearOrdenProduccion = nullptr;
    QAction* actCrearPedidoCompra = nullptr;
    QAction* actCrearAlbaran = nullptr;
    QAction* actVerAlbaranesPedido = nullptr;
    QAction* actVerPresupuestoOrigen = nullptr;
    QAction* actVerPedidoECommerce = nullptr;
    QAction* actCambiarEstadoWeb = nullptr;
    QAction* actImprimirPedido = nullptr;
    QAction* actEtiquetas = nullptr;

protected:
    QString Titulo() const override { return QStringLiteral("Pedido Venta"); }
    QString ClaseBuscador() const override { return QStringLiteral("TqzVE201"); }
    QString TextoActividadesDocumento() const override { return QStringLiteral("Actividades Pedido..."); }
    QString ClaseActividadesDocumento() const override { return QStringLiteral("TqzCRM007"); }
    QString ClaseNecesidades() const override { return QStringLiteral("TqzVE221D"); }
    QString TextoImportar() const override { return QStringLiteral("Importar de otro Pedido..."); }
    void MenuLineasExtra() override;
    void MenuDocumento() override;
    void MenuImprimir() override;
};

} // namespace sales
