/*
 * Passes the bar, totals and blanks unchanged to the stock module's panel builder.
 */
#include "sales/ui/embalajesTotales_p.h"

#include "stock/ui/stockEmbalajesUi.h"

namespace sales {

void MostrarTotalesEmbalaje(QStatusBar* bar, const TTotalesEmbalaje& totales, int blancos)
{
    stock::embalajes::MostrarTotales(bar, totales, blancos);
}

} // namespace sales
