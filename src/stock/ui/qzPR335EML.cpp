/*
 * Gives the generic line-ticking window its transfer lines; mfOnCreate must run before
 * SeleccionarLineas, which needs the dcLineas created there.
 */
#include "stock/ui/qzPR335EML.h"

#include "stock/dmTraspasos.h"

namespace stock {

void TqzPR335EML::mfOnCreate()
{
    dcLineas = CreateDataComponent<TdcTraspasosProductosLinExt>(this, Connection());
    Preparar(dcLineas, QStringLiteral("Lineas Traspaso"));
}

void TqzPR335EML::SeleccionarLineas(int empresa, const QString& numero) { dcLineas->SelectPdtesEmbalar(empresa, numero); }

} // namespace stock
