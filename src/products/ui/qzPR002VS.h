// The variant stock grid ("Stocks Variantes"): the stock of every variant
// of a product in total and in each active warehouse, the groups'
// subtotals and the grand total "T O T A L E S".
#pragma once

#include "products/ui/qzPR002BaseV.h"

namespace products {

class TqzPR002VS : public TqzPR002BaseV {
public:
    using TqzPR002BaseV::TqzPR002BaseV;
    void LoadUserSettings() override;
    void mfOnCreate() override;
};

} // namespace products
