// The unit cost typed by hand for a batch (ProductosLotesCostesManuales:
// product, batch and expiry date), read by the batch inventory valued at
// manual costs and by the reports that value sales of batches.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace stock {

// A batch's manual cost: a new one is active. Every post stamps
// FechaModificado and ModificadoPorUsuario (the current user), and the
// first post FechaCreado and CreadoPorUsuario the same.
class TdcProductosLotesCostesManuales : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// Registers the components of this unit by name.
void RegisterLotesCostes();

} // namespace stock
