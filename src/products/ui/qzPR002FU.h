// "Ubicación" (PR002FU): where a batch of a product in a warehouse lies on
// production pallets, read only; "Ubicación" of the batch pickers opens it
// modally with the input value [warehouse, product, batch, expiry date] of
// their current row. The locations are those production gives
// (stock::PrepararUbicacionesLote); without production, none. A double
// click closes it.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxQuery;

namespace products {

class TqzPR002FU : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;
    TkxQuery* Query() const { return m_query; }

private:
    TkxQuery* m_query = nullptr;
};

// Opens "Ubicación" modally for the current row of a query of the batch
// stock (Almacen, NumeroSerie, FechaCaducidad) of the product; nothing on
// an empty or closed query.
void AbrirUbicacionLote(QObject* caller, TkxQuery* stocksPorLotes, const QString& producto);

} // namespace products
