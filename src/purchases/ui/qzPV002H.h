// "Histórico Proveedor" (PV002H): the purchase history listing (PV031's
// report) of one supplier, optionally of dates, a product or a document
// number, which the opener sets before showing it; a link value alone is
// taken as the supplier's code.
#pragma once

#include "purchases/ui/qzPV031.h"

namespace purchases {

class TqzPV002H : public TqzPV031 {
    Q_OBJECT
public:
    using TqzPV031::TqzPV031;
    void mfOnCreate() override;
    // The four filters become the report's field filters before its
    // options show; an empty one adds no condition.
    void BeforeShowModule() override;
    void SetFiltroFecha(const QString& texto) { FiltroFecha = texto; }
    void SetFiltroProducto(const QString& texto) { FiltroProducto = texto; }

    QString Proveedor, FiltroFecha, FiltroProducto, Documento;
};

} // namespace purchases
