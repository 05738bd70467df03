// The accounts of the chart (ZEVCuentas).
#pragma once

#include "framework/data/kxDBComponent.h"

namespace accounting {

// An account: Cuenta, NIF, CuentaBanco, Swift.
class TdcZEVCuentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace accounting
