// A customer's prices of the workshop operations (OTOperacionesTarifasClientes).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace services {

// One price per customer and operation type: Precio, Dto1, Dto2, Coste;
// stamped with its creation and change dates and the user.
class TdcOTOperacionesTarifasClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

} // namespace services
