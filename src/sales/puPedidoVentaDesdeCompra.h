// The sales order that purchases makes from a purchase order in a company
// of the same database ("Crear como Pedido de Venta en Empresa..."): sales
// hands purchases the writing of the order and the name of its order
// window when it registers.
#pragma once

namespace sales {

void ContributePedidoVentaDesdeCompra();

} // namespace sales
