// "Listado de Regularizaciones" (PR322, opened by its code; no menu row):
// the journal list report kept to the regularisations (CodDiario 1), a row
// drilling down into "Regularización Stocks"; "Imprimir" (TqzPR320I) is
// the same report kept to one regularisation's Numero.
#pragma once

#include "stock/ui/qzPR312.h"

namespace stock {

class TqzPR322 : public TqzListadoDiarios {
    Q_OBJECT
public:
    using TqzListadoDiarios::TqzListadoDiarios;
    void mfOnCreate() override;
};

class TqzPR320I : public TqzListadoDiarios {
    Q_OBJECT
public:
    using TqzListadoDiarios::TqzListadoDiarios;
    void mfOnCreate() override;
};

} // namespace stock
