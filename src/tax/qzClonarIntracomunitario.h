// The issued-book twin of a received intra-community or reverse-charge
// invoice: such an acquisition is recorded in both VAT books.
#pragma once

namespace accounting {
class TdcZEVFacturasCab;
}

namespace tax {

class TqzClonarIntracomunitario {
public:
    // With `recibida` positioned on a received invoice (book 0) already
    // written with its bases: copies it into the issued book (book 1) with
    // the next issued register number of the year, or, when it is linked
    // already (NumeroVinculado), replaces the bases of the linked issued
    // invoice. The copy carries NumeroVinculado = the received invoice's
    // number and SII_Estado 4 ("No es necesario Registrar al SII"); the
    // received invoice gets the copy's number in NumeroVinculado.
    // Runs in a transaction of its own when the connection has none open
    // (an error rolls it back and raises EStop "Error Grave al vincular
    // Factura Intracomunitaria. Detalles Error: " + the message); inside the
    // caller's transaction errors pass unchanged. An issued invoice is
    // refused (EStop).
    void Execute(accounting::TdcZEVFacturasCab& recibida);
};

} // namespace tax
