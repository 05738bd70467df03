// What the libraries above accounting give its posting, filled from their
// registration (accounting never names their classes).
#pragma once

#include <functional>

namespace accounting {

class TdcZEVFacturasCab;

// The twin of a received intra-community or reverse-charge invoice in the
// issued book: called by the posting with the book-invoice component
// positioned on the received invoice just written (bases included), on the
// posting's connection and inside its transaction. The tax library fills it
// (tax::TqzClonarIntracomunitario); empty until then, and the posting then
// writes no twin.
using TClonarIntracomunitario = std::function<void(TdcZEVFacturasCab& recibida)>;
void RegisterClonarIntracomunitario(TClonarIntracomunitario clonar);
const TClonarIntracomunitario& ClonarIntracomunitario();

} // namespace accounting
