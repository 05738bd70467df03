// The entry of the payment of bills to pay, alone or as a payment run.
#pragma once

#include "treasury/qzAsientoCartera.h"

namespace treasury {

// The payment of bills to pay: one debit per bill to its account, the
// cash-basis VAT moved from the pending to the paid account, and the bank
// credited per bill or, for a payment run, once for the total.
class TAsientoPago : public TAsientoCartera {
public:
    TAsientoPago(QObject* owner, TkxConnection* connection);

    QStringList Efectos;
    bool EsRemesa = false;
    QString Documento; // the payment run's document (EsRemesa)
    // A payment remittance credits the bank once per bill, not once for the
    // total (EsRemesa).
    bool BancoPorEfecto = false;

    void Contabilizar();
    void Anular(int empresa, int ejercicio, int numero);
};

} // namespace treasury
