// The company's banks (Bancos) and its bills to collect and to pay
// (Efectos): so far their accounts and direct-debit mandates.
#pragma once

#include "framework/data/kxDBComponent.h"

namespace portfolio {

// Bill portfolios (Cartera).
enum class TCartera : int { Cobro = 0, Pago = 1 };

class TdcBancos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

class TdcEfectos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace portfolio
