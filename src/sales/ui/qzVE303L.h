// "Lineas Albarán" (VE303L): the product lines of a delivery note that still
// have containers to pack (an over-packed line with its negative pending
// value included), several of which the user ticks (the lines window of
// every document's packages, stock::TqzLineasEmbalajeBase); the contents
// window of a package (VE303C) adds the ticked ones to it. The link value
// is the note's number. The totals bar adds the pending containers of the
// ticked rows per unit of measure. "  OK  ", Enter or a double click
// closes the window with the modal result OK; the caller reads Marcadas()
// before it frees the window. Opened by class, never registered.
#pragma once

#include "sales/pcEmbalajesAlbaran.h"
#include "stock/ui/stockEmbalajesUi.h"

namespace sales {

class TdcAlbaranesVentasLinExt;

class TqzVE303L : public stock::TqzLineasEmbalajeBase {
public:
    using stock::TqzLineasEmbalajeBase::TqzLineasEmbalajeBase;
    void mfOnCreate() override;
    // The ticked rows in the order of the selection list: each line with
    // its pending containers.
    QList<TLineaEmbalaje> Marcadas() const { return LineasMarcadas<TLineaEmbalaje>(); }

    TdcAlbaranesVentasLinExt* dcLineas = nullptr;

protected:
    void SeleccionarLineas(int empresa, const QString& numero) override;
};

} // namespace sales
