// The journal entries of the portfolio of bills (qzAsientoCarteraVentas.h,
// qzAsientoCarteraPagos.h): the collection of bills to
// collect, alone or as a remittance (TAsientoCobro), the unpaid return of a
// collected bill with its charges (TAsientoImpagoCobro), and the payment of
// bills to pay, alone or as a payment run (TAsientoPago). Each builds the
// entry in memory from the bills and the bank, records the cash-basis VAT
// of the bills and posts through the posting engine: into the draft when
// the company keeps analytics (the draft diagnosis passes it on), else
// straight to the journal after the entry's check.
//
// None opens a transaction: the remittance and bill windows call them
// inside theirs and keep the entry's year and number on the bills; every
// error goes to them. A cancelled means-of-payment question raises EAbort.
#pragma once

#include "accounting/qzAsiento.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <memory>

class TkxConnection;

namespace portfolio {
class TdcBancos;
class TdcEfectos;
enum class TCartera : int;
} // namespace portfolio

namespace accounting {
class TqzZEVRegistrarMovimientoIVACaja;
}

namespace treasury {

// What the three builders share: the bills, the bank, the cash-basis VAT,
// the entry and the engine, all on the caller's connection.
class TAsientoCartera : public QObject {
public:
    ~TAsientoCartera() override;

    QDate Fecha;        // date of the entry; today at creation
    QString Banco;      // the bank (Bancos.Codigo) that collects or pays
    accounting::TAsientoContabilizado Resultado;

    accounting::TAsiento& Asiento();
    portfolio::TdcEfectos& DcEfectos();
    portfolio::TdcBancos& DcBancos();
    accounting::TqzZEVRegistrarMovimientoIVACaja& IVACaja();
    accounting::TNURAsiento& Motor();

protected:
    TAsientoCartera(QObject* owner, TkxConnection* connection, portfolio::TCartera cartera);

    // Clears the entry and dates it.
    void Empezar();
    // The bank and a bill; a missing one raises the data component's
    // missing-key error.
    void SeleccionarBanco();
    void SeleccionarEfecto(int numero);
    // The bill `efectos[i]` of a list walked in order: the bills are read
    // a batch at a time, with their customers or suppliers and the
    // invoices of their cash-basis VAT (a bill not found so is selected as
    // above, with its error). Olvidar drops what was read, once the list
    // is done (or given up), so that nothing later trusts it.
    void SeleccionarEfectoDeLista(const QStringList& efectos, qsizetype i);
    void OlvidarEfectos();
    // The account item of the customer (collections) or supplier (payments)
    // whose ledger account is the current bill's; none when not found.
    void AnadirCuentaDelEfecto();
    // Appends a line.
    accounting::TLineaAsiento* Linea(const QString& cuenta, QChar signo, Money importe, const QString& concepto,
                                     const QString& documento, int efecto = 0);
    // A text of the current bill, of the bank.
    QString DelEfecto(const char* campo) const;
    QString DelBanco(const char* campo) const;
    Money ImportePdte() const;
    // The due date of the current bill as "dd-mm-yy".
    QString Vencimiento() const;
    // Posts the entry into `empresa` (0: the open one).
    void Publicar(int empresa, uint8_t origen, const QString& origenDocumento);
    // The undo of a collection or payment: the cash-basis movement of each
    // bill (refused for a bill returned unpaid when `impagados` says so),
    // then the entry.
    void AnularAsiento(const QStringList& efectos, int empresa, int ejercicio, int numero, bool impagados);

private:
    struct TDatos;
    std::unique_ptr<TDatos> d;
};

} // namespace treasury
