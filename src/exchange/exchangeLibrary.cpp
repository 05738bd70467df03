/*
 * Builds the exchange registration record once, giving it the function that registers the options
 * loader and a pointer to masters' library.
 */
#include "exchange/exchangeLibrary.h"

#include "exchange/exchangeOptions.h"
#include "masters/mastersLibrary.h"

namespace exchange {

namespace {

void Register() { RegisterExchangeOptions(); }

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("exchange"), nullptr, &Register, {&masters::Library()}};
    return library;
}

} // namespace exchange
