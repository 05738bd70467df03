/*
 * Turns the account finder into one that accepts only sub-accounts.
 */
#include "accounting/ui/qzZEV512C.h"

namespace accounting {

void TqzZEV512C::mfOnCreate()
{
    m_subcuentas = true;
    TqzZEV512D::mfOnCreate();
    // Set after the base call, which writes its own title.
    SetTitle(QStringLiteral("Buscar Subcuenta"));
}

} // namespace accounting
