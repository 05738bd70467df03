// "Buscar Subcuenta": the account finder kept to the sub-accounts (its
// levels are the last one, and not stored); it closes only on a
// sub-account of the company's length.
#pragma once

#include "accounting/ui/qzZEV512D.h"

namespace accounting {

class TqzZEV512C : public TqzZEV512D {
    Q_OBJECT
public:
    using TqzZEV512D::TqzZEV512D;
    void mfOnCreate() override;
};

} // namespace accounting
