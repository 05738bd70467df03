// Payment methods (menu code GN005): the company's payment methods in a
// grid by code, on the program's connection; the EDI equivalence is picked
// from the payment-means codes of EDI invoices.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace portfolio {

class TdcFormasPago;

class TqzGN005 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcFormasPago* FormasPago() const { return m_formasPago; }

private:
    TdcFormasPago* m_formasPago = nullptr;
};

} // namespace portfolio
