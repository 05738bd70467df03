// The entries of bills to collect: their collection, alone or as a
// remittance, and the unpaid return of a collected bill.
#pragma once

#include "treasury/qzAsientoCartera.h"

namespace treasury {

// The collection of bills to collect: one credit per bill to its account,
// the discounted-bills pair of a discounted remittance, the cash-basis VAT
// moved from the pending to the collected account, and one debit to the
// bank for the total.
class TAsientoCobro : public TAsientoCartera {
public:
    TAsientoCobro(QObject* owner, TkxConnection* connection);

    QStringList Efectos; // numbers of the bills, in the order to post
    QString Remesa;      // the collection remittance; empty for single bills
    QDate FechaRemesa;
    bool Descuento = false; // the remittance was discounted

    void Contabilizar();
    // Undoes the collection of the bills of Efectos and deletes the entry.
    void Anular(int empresa, int ejercicio, int numero);
};

// The unpaid return of a collected bill: the customer charged again (and
// the charges, to the customer or to an expense account), the cash-basis
// VAT moved back, the bank credited.
class TAsientoImpagoCobro : public TAsientoCartera {
public:
    TAsientoImpagoCobro(QObject* owner, TkxConnection* connection);

    int Efecto = 0;
    Money GastosImpago;
    QString CuentaGastos;    // the charges' account when not passed on
    bool GastosACliente = false;

    void Contabilizar();
};

} // namespace treasury
