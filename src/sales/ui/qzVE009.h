// "Descuentos por Categoria" (VE009): a customer's discounts by product
// category, read only for a user who may not change prices.
#pragma once

#include "sales/ui/qzClientesDetalle.h"

namespace sales {

class TdcClientesDtos;

class TqzVE009 : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;
    TdcClientesDtos* dcDtos = nullptr;
};

} // namespace sales
