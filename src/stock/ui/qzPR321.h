// "Buscar Regularizaciones" (PR321): the journal find window kept to the
// regularisations (CodDiario 1); outside a pick a row opens "Regularización
// Stocks" (TqzPR320).
#pragma once

#include "stock/ui/qzPR311.h"

namespace stock {

class TqzPR321 : public TqzBuscarDiarios {
    Q_OBJECT
public:
    using TqzBuscarDiarios::TqzBuscarDiarios;
    void mfOnCreate() override;
};

} // namespace stock
