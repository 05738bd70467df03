// "Reimprimir etiqueta Palet" (PR338, "Reimprimir Etiqueta Palet"): the
// label of a production pallet printed again by its SSCC ("Nº SSCC").
// "Buscar" finds the pallet through what production registers
// (stockPaletsProduccion.h); an unknown SSCC is told with ": No encontrado".
// A pallet found asks its boxes ("Palet", "Cantidad de Cajas en Palet"),
// proposing its own; another count is written (with the pallet-edit right,
// audited) before the label prints.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace stock {

class TqzPR338 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
};

} // namespace stock
