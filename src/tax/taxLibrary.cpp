#include "tax/taxLibrary.h"

#include "accounting/accountingContributions.h"
#include "accounting/accountingLibrary.h"
#include "tax/qzClonarIntracomunitario.h"

namespace tax {

namespace {

// What tax hands to the accounting's posting: the issued twin of a
// received intra-community or reverse-charge invoice.
void Register()
{
    accounting::RegisterClonarIntracomunitario(
        [](accounting::TdcZEVFacturasCab& recibida) { TqzClonarIntracomunitario().Execute(recibida); });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("tax"), nullptr, &Register, {&accounting::Library()}};
    return library;
}

} // namespace tax
