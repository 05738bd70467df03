// What a sale collected at a cash desk carries from the window that takes
// the money to the process that records it: whether to collect at the desk
// at all, the total, the receivable the collection settles (given by the
// invoicing), the desk, the user, and the payment lines of the cash form.
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QString>

namespace portfolio {

// One payment line of the cash form: the desk's payment method and the
// amount paid with it.
struct TcxRegistroCajaPago {
    QString FormaPago;
    Money Importe;
};

struct TcxRegistroCaja {
    bool PasarPorCaja = false; // collect at the desk when the invoice is made
    Money Total;               // the amount the desk takes
    int Efecto = 0;            // the receivable settled (filled by the invoicing)
    QString Caja;              // the cash desk
    int Usuario = 0;           // the operator at the desk
    QList<TcxRegistroCajaPago> Pagos; // up to six lines of the cash form
    QString Vendedor;          // the sales agent of the sale (blank: none)
    QString Centro;            // the centre of the sale
};

} // namespace portfolio
