// "Contenido Embalajes" (VE303C): what one package of a delivery note
// carries, by line of the note, with the line's product, unit, quantity per
// container and containers; the containers in the package are edited in
// place (the packages' contents window of every document,
// stock::TqzContenidoEmbalajeBase). The link component is the packages
// component of the packages window (VE303), shared, so that navigation
// moves through the note's packages; without one the window reads the
// packages of the note of the link value [Numero, Pos] and stands on that
// package. The totals bar adds the containers per unit of measure.
// "Agregar Líneas..." (also the button of the Linea cell) ticks lines
// still to pack in VE303L and adds them with their pending containers, all
// or none.
#pragma once

#include "sales/pcEmbalajesAlbaran.h"
#include "stock/ui/stockEmbalajesUi.h"

namespace sales {

class TdcAlbaranesVentasEmbalajesContenido;

class TqzVE303C : public stock::TqzContenidoEmbalajeBase {
public:
    using stock::TqzContenidoEmbalajeBase::TqzContenidoEmbalajeBase;
    void mfOnCreate() override;
    // "Agregar Líneas...".
    void AgregarLineas() override;

protected:
    TTotalesEmbalaje CalcularTotales() override;

private:
    // Reads the package's rows again for the totals, so that the grid's
    // cursor stays.
    TdcAlbaranesVentasEmbalajesContenido* dcTotales = nullptr;
};

} // namespace sales
