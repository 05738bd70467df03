// "Duplicar Documento Venta" (VE202DU): the options of the copy of one quote
// or order, opened by the quote and order windows with [kind, number] as
// link value: the new date and, under "Destino (Opcional)", the series,
// centre and company of the copy (TqzDuplicarVentas). "Aceptar" makes the
// copy (TpuDuplicarDocumentoVentas) on the shared connection in one
// transaction; a failed check shows the incidence list and closes the
// window, an error goes on to the caller with the window left open. A copy
// into another company names the new document in an information box; a
// copy in the current one opens in the quote (TqzVE102) or order (TqzVE202)
// window, which asks whether its lines take new prices.
#pragma once

#include "sales/ui/qzVE302DU.h"

namespace sales {

class TqzVE202DU : public TqzDuplicarVentas {
    Q_OBJECT
public:
    using TqzDuplicarVentas::TqzDuplicarVentas;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    // The copy with the options on the sheet; true when every check passed.
    bool Duplicar();

    // The kind of the source (1 quote, 2 order), from the link value.
    int TipoDoc = 0;
};

} // namespace sales
