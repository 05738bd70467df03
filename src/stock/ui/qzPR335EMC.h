// "Contenido Embalajes" (PR335EMC): what one package of a transfer carries,
// by line of the transfer, with the line's product, unit of measure,
// quantity per container and containers (the packages' contents window of
// every document, TqzContenidoEmbalajeBase). The link component is the
// packages component of "Palets". The totals bar adds the containers per
// unit of measure of the lines. "Agregar Líneas..." ticks lines still to
// pack in PR335EML and adds them with their pending containers, all or
// none.
#pragma once

#include "stock/ui/stockEmbalajesUi.h"

namespace stock {

class TqzPR335EMC : public TqzContenidoEmbalajeBase {
    Q_OBJECT
public:
    using TqzContenidoEmbalajeBase::TqzContenidoEmbalajeBase;
    void mfOnCreate() override;
    void AgregarLineas() override;

protected:
    TTotalesEmbalaje CalcularTotales() override;
};

} // namespace stock
