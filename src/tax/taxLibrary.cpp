#include "tax/taxLibrary.h"

#include "accounting/accountingContributions.h"
#include "accounting/accountingLibrary.h"
#include "framework/data/kxDBConnection.h"
#include "tax/qzClonarIntracomunitario.h"
#include "tax/qzZEV_SII_AnularRegistro.h"

namespace tax {

namespace {

// What tax hands to the accounting: the issued twin of a received
// intra-community or reverse-charge invoice for the posting, and the
// annulment in the SII of the invoice of an entry line, on the program's
// shared connection, for the entry editing.
void Register()
{
    accounting::RegisterClonarIntracomunitario(
        [](accounting::TdcZEVFacturasCab& recibida) { TqzClonarIntracomunitario().Execute(recibida); });
    accounting::RegisterAnularRegistroSII([](int ejercicio, int numero, int linea) {
        return TqzZEV_SII_AnularRegistro(MainConnection()).Anular(ejercicio, numero, linea);
    });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("tax"), nullptr, &Register, {&accounting::Library()}};
    return library;
}

} // namespace tax
