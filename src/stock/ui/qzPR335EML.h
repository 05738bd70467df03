// "Lineas Traspaso" (PR335EML): the product lines of a transfer that still
// have containers to pack, several of which the user ticks (the lines
// window of every document's packages, TqzLineasEmbalajeBase); the
// contents window of a package (PR335EMC) adds the ticked ones to it. The
// link value is the transfer's number; the caller reads Marcadas() before
// it frees the window.
#pragma once

#include "stock/pcEmbalajesTraspasos.h"
#include "stock/ui/stockEmbalajesUi.h"

namespace stock {

class TdcTraspasosProductosLinExt;

class TqzPR335EML : public TqzLineasEmbalajeBase {
    Q_OBJECT
public:
    using TqzLineasEmbalajeBase::TqzLineasEmbalajeBase;
    void mfOnCreate() override;
    // The ticked rows: each line with its pending containers.
    QList<TLineaEmbalaje> Marcadas() const { return LineasMarcadas<TLineaEmbalaje>(); }

    TdcTraspasosProductosLinExt* dcLineas = nullptr;

protected:
    void SeleccionarLineas(int empresa, const QString& numero) override;
};

} // namespace stock
