// Cash-basis VAT movements: under the cash-basis scheme (book invoices of
// kind 7) the VAT of an invoice falls due, or becomes deductible, as its
// bills are collected or paid. Each collection, payment, unpaid return or
// cancellation of such a bill is a row of ZEVFacturasIVACaja with the part
// of the invoice's base and VAT that the bill's amount covers; the bill
// keeps the line of its last movement (FraContableIVACajaLinea).
//
// Nothing here opens a transaction: the callers (the collection and payment
// entries, the bills' windows) hold theirs, and every error propagates.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <memory>
#include <optional>

class TkxConnection;

namespace portfolio {
class TdcEfectos;
}

namespace accounting {

class TdcZEVFacturasCab;
class TdcZEVFacturasIVACaja;

// The base and VAT parts of an amount of a cash-basis invoice.
struct TProporcionIVACaja {
    Money Base;
    Money IVA;
};

// How a bill was collected or paid (Efectos.MedioCobroPago,
// ZEVFacturasIVACaja.Medio).
enum class TMedioCobroPago : int { CuentaBancaria = 0, Cheque = 1, Otros = 2 };

class TqzZEVRegistrarMovimientoIVACaja : public QObject {
public:
    TqzZEVRegistrarMovimientoIVACaja(QObject* owner, TkxConnection* connection);
    ~TqzZEVRegistrarMovimientoIVACaja() override;

    // The collection or payment of the bill the component is on: records
    // its share of the invoice's base and VAT and returns that VAT (0, with
    // nothing recorded, for a bill of no cash-basis invoice or a share
    // without VAT). A bill without a means of payment asks for one through
    // the options question; a cancelled question raises EAbort.
    Money Registrar(portfolio::TdcEfectos& efectos);
    // The unpaid return of the bill: the bill's last movement recorded again
    // with the opposite sign ("Impagado"); returns its VAT, negative (0 when
    // the bill has no movement).
    Money Impagar(portfolio::TdcEfectos& efectos);
    // Deletes the bill's last movement when its collection or payment is
    // undone; refused (EStop) when the movement lies in a declared VAT period.
    void Anular(portfolio::TdcEfectos& efectos);
    // The same for one bill of an undo of many: the settlement date of the
    // VAT is read for the first bill that has a movement and kept in
    // `liquidacion` for the next ones.
    void Anular(portfolio::TdcEfectos& efectos, std::optional<QDate>& liquidacion);

    // Before the collections or payments of many bills: the invoices of the
    // bills `efectos` holds (its rows, not only the current one) read
    // together, and the bases and movements of the cash-basis ones, so that
    // Registrar of those bills reads nothing but what it writes. The rows
    // are kept, with the movements Registrar adds, until the next
    // Preparar or Olvidar (call it once the bills are done: the database
    // may change after); a bill of another invoice is read as before.
    void Preparar(portfolio::TdcEfectos& efectos);
    // The same before the undo of many bills: their last movements read
    // together, so that Anular of those bills reads nothing.
    void PrepararAnulacion(portfolio::TdcEfectos& efectos);
    void Olvidar();

    // The parts of `importe` of the invoice Facturas() is on: its share of
    // the invoice's total, rounded to the company's decimals and capped at
    // what the invoice's movements have not yet taken.
    void CalcularProporcion(TProporcionIVACaja& proporcion, Money importe);

    TdcZEVFacturasCab& Facturas();
    TdcZEVFacturasIVACaja& Movimientos();

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace accounting
