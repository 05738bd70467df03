// "Pedido Compra" (PV202, Compras › Pedidos › Entrar): the record window of
// one purchase order (TqzPV200Docs). Its menu "Pedido" makes a new order
// (F6), prints it (Ctrl+I), receives it into a delivery note ("Crear
// Albarán...", Ctrl+F), moves it to history and back (Alt+F9) and makes a
// sales order of it in a company ("Crear como Pedido de Venta en
// Empresa...", TqzPV296); "&Líneas" inserts a line (Ctrl+Insert), copies
// another order's lines and lists the product's pending sales orders
// (TqzPR002P) and work orders (TqzOT010Directo). The supplier window's
// "Pedido Nuevo" calls NuevoPedidoProveedor.
#pragma once

#include "purchases/ui/qzPV200Docs.h"

namespace purchases {

class TqzPV202 : public TqzPV200Docs {
    Q_OBJECT
public:
    using TqzPV200Docs::TqzPV200Docs;

    void mfOnCreate() override;
    int TipoDocumento() const override { return 2; }
    void ActualizarAcciones() override;

    // A new order of the supplier (the supplier's rules run).
    void NuevoPedidoProveedor(int proveedor);
    void PedidosVentasPendientes();
    void OrdenesTrabajoPendientes();
    void CrearPedidoVenta();

    QAction* actPedidosVentasPendientes = nullptr;
    QAction* actOrdenesTrabajoPendientes = nullptr;
    QAction* actCrearPedidoVenta = nullptr;

protected:
    QString Titulo() const override { return QStringLiteral("Pedido Compra"); }
    QString ClaseBuscador() const override { return QStringLiteral("TqzPV201"); }
    QString TextoCopiarLineas() const override { return QStringLiteral("Copiar de otro Pedido..."); }
    QString TextoMenuDocumento() const override { return QStringLiteral("Pedido"); }
    QString TextoCrear() const override { return QString::fromUtf8("Crear Albarán..."); }
    void MenuLineasExtra() override;
    void MenuDocumentoExtra() override;
    void Imprimir() override;
    void Crear() override;
};

} // namespace purchases
