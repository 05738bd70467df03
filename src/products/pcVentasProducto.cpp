/*
 * Keeps one shared reader, created empty on first call.
 */
#include "products/pcVentasProducto.h"

namespace products {

TUnidadesVendidasPorMes& UnidadesVendidasPorMes()
{
    static TUnidadesVendidasPorMes reader;
    return reader;
}

} // namespace products
