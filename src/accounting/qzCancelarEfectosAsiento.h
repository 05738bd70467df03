// The bills chosen from a hand-typed entry settled into it: the entry's
// header saved again, each bill cancelled (Cancelado 1, cancelled now,
// collected or paid on the entry's date, Estado 3 "Contabilizado") with one
// line of the entry per bill, and the lines that close them without an
// account, for the user to give the bank or cash account:
// - a bill to collect settles on the credit side ("COBRO FACTURA VTO: " and
//   its due date dd-mm-yy), a bill to pay on the debit side ("PAGO FACTURA
//   VTO: ");
// - a bill of a cash-basis book invoice moves the VAT the cash-VAT register
//   records for it from the pending to the collected output-VAT account
//   (debit, credit), or from the pending to the paid input-VAT account
//   (credit, debit), with the bill's name and document;
// - an account missing from the chart goes to the line's CuentaError;
// - the lines are numbered on from the entry's last line in steps of 10000;
// - then a debit for the total collected and a credit for the total paid
//   (each when bills of its kind were chosen), with the name on the last
//   bill as concept and, as document, the bill's own when one bill was
//   chosen, else "VARIOS".
// All of it in one transaction on the connection given (joining the
// caller's when one is open): a failure leaves no bill cancelled and no
// line written.
#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class TkxConnection;

namespace accounting {

class TpuCancelarEfectosAsiento : public QObject {
public:
    TpuCancelarEfectosAsiento(QObject* owner, TkxConnection* connection);
    ~TpuCancelarEfectosAsiento() override;

    // Settles the bills (their numbers, in this order) into the entry
    // (Ejercicio, Numero) of the open company, every line written with the
    // entry model `modelo` when not 0; a missing entry or bill raises the
    // components' record-not-found error.
    void Ejecutar(int ejercicio, int numero, const QList<int>& efectos, int modelo = 0);

    // Called inside the transaction after each bill is cancelled and its
    // line written.
    std::function<void(int efecto)> OnEfectoCancelado;

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace accounting
