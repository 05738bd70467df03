// Customers' sales conditions: so far the discounts of each customer
// category for each product category (CategoriasDtos).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace sales {

// Tariff and discounts of a customer category for a product category. A
// row whose FechaInicio is later than its FechaFin (an empty FechaFin
// counting as the earliest date) is refused.
class TdcCategoriasDtos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcCategoriasDtos"; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
};

} // namespace sales
