/*
 * Supplies the lines window of the stock base class with the note lines still to pack, read
 * through dcLineas.
 */
#include "sales/ui/qzVE303L.h"

#include "sales/dmAlbaranesVentas.h"

namespace sales {

void TqzVE303L::mfOnCreate()
{
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLinExt>(this, Connection());
    Preparar(dcLineas, QStringLiteral("Lineas Albarán"));
}

void TqzVE303L::SeleccionarLineas(int empresa, const QString& numero) { dcLineas->SelectPdtesEmbalar(empresa, numero); }

} // namespace sales
