// Purchase delivery notes: the header (AlbaranesComprasCab: its number,
// date, supplier and currency rate) and its lines (AlbaranesComprasLin:
// product, quantity and amount), as the purchase history reads them.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace purchases {

class TdcAlbaranesComprasCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcAlbaranesComprasLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace purchases
