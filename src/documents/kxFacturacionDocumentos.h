// What the invoicing of either side's delivery notes shares about the
// payment of an invoice: the payment method an amount takes (a method
// below its minimum amount is replaced by the one it names, in a chain) and
// the instalments of the amount through portfolio's TkxCalculoVtos, from
// the method's instalments and the customer's or supplier's pay days.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace documents {

// What the replacement reads of a payment method.
struct TMinimoFormaPago {
    Money ImporteMinimo;        // 0: no minimum
    QString SiMinimoCambiarPor; // the method below the minimum; blank: none
};

// The payment method to use for the amount: the code (trimmed), or the
// method it is replaced by while the amount is below its minimum. `leer`
// gives a method's minimum and replacement (nullopt: no such method, which
// raises the missing-key error of "Formas de Pago"); a chain that comes back
// to a method already visited raises, naming the chain.
QString FormaPagoPorImporte(const QString& codigo, Money importe,
                            const std::function<std::optional<TMinimoFormaPago>(const QString& codigo)>& leer);

// The instalments of a payment method.
struct TPlazosFormaPago {
    int NumeroPlazos = 0;
    int PrimerPlazo = 0; // days to the first
    int RestoPlazos = 0; // days between the others
};

// The pay days of the one who pays.
struct TDiasPagoTitular {
    int DiaPago1 = 0, DiaPago2 = 0, DiaPago3 = 0;
    QString Vacaciones; // no-pay period "ddmmddmm"; blank: none
    int Prorroga = 0;
};

// The due dates and amounts of the instalments of the amount from the date.
QList<std::pair<QDate, Money>> PlazosFactura(Money importe, const QDate& fecha, const TPlazosFormaPago& forma,
                                             const TDiasPagoTitular& titular);

} // namespace documents
