#include "accounting/accountingContributions.h"

namespace accounting {

namespace {
TClonarIntracomunitario& Clonar()
{
    static TClonarIntracomunitario clonar;
    return clonar;
}
} // namespace

void RegisterClonarIntracomunitario(TClonarIntracomunitario clonar)
{
    Clonar() = std::move(clonar);
}

const TClonarIntracomunitario& ClonarIntracomunitario()
{
    return Clonar();
}

} // namespace accounting
