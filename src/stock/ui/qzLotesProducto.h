// What the windows over one product's batches ("Entrada Coste Lotes",
// "Bloqueo de Lotes") share: a read-only record window over a selection
// that is never saved (stock::TSeleccionLotesProducto), whose New, Save,
// Delete and Cancel do nothing, whose Refresh assigns the product to
// itself (checked and selected anew), and whose design shows the selection
// above the docked grid of the batches.
#pragma once

#include "framework/windows/kxUMFDataRO.h"
#include "stock/ui/qzStockDiseno.h"

namespace stock {

class TSeleccionLotesProducto;

class TqzLotesProductoBase : public TkxMFDataRO {
    Q_OBJECT
public:
    using TkxMFDataRO::TkxMFDataRO;
    void ReloadData() override;
    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;

protected:
    virtual TSeleccionLotesProducto& Seleccion() const = 0;
    // The design of the selection's `filas` above the docked window `modulo`,
    // stored when the database has none.
    void AsegurarDiseno(const TFilasDiseno& filas, const QString& modulo);
};

} // namespace stock
