// "Crear Pedido de Compra" (VE202OPC): orders from a supplier the products
// of a sales order, the current line or every line without a purchase
// order. Opened by the order's editing component with [order number, line,
// product] as link value. Options: "Línea de Pedido" ("Todas las Líneas",
// "Línea Seleccionada"), "Proveedor" (the product's usual and last
// suppliers offered, the last one first; any supplier through the supplier
// search) and "Pedido Compra" ("NUEVO", or an order through the purchase-
// order search). Each change of the supplier proposes its open purchase
// order younger than eight days, else "NUEVO"; picking an order through the
// search empties the supplier. "Aceptar" runs on the shared connection in
// one transaction (TpcPedidoCompraPedido) and closes with OK when it wrote
// a purchase order, whose number NumeroPedidoCompra() gives; with nothing
// pending it says so and the caller, seeing no OK, reads nothing again.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QString>

class TkxDataSheetNode;

namespace sales {

class TpcPedidoCompraPedido;

// "Debe seleccionar un " + the option's caption, when no supplier is chosen.
extern const QString kDebeSeleccionar;

class TqzVE202OPC : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    // The product's suppliers into "Proveedor", the last one as value.
    void SetProducto(const QString& producto);
    // Change of "Proveedor": its proposal into "Pedido Compra".
    void ProponerPedidoCompra();
    // A text set on "Pedido Compra", typed or given back by its search.
    void PedidoCompraElegido(TkxDataSheetNode* node, const QString& texto);

    QString NumeroPedido;
    int Linea = 0;
    // The purchase order the last run wrote to; empty when none.
    const QString& NumeroPedidoCompra() const { return m_numeroPedidoCompra; }

private:
    TpcPedidoCompraPedido* Reglas();

    TpcPedidoCompraPedido* m_reglas = nullptr;
    QString m_numeroPedidoCompra;
};

} // namespace sales
