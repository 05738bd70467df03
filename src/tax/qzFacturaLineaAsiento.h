// The book invoice of a line of a hand-typed journal entry: the invoice the
// line's amount makes (one VAT base worked back from the amount with the
// rates of the account's last invoice in the book), the kinds of book
// invoice the rules tell apart, and the figures the entry takes back once
// the user has completed the invoice in its window.
#pragma once

#include "accounting/accountingContributions.h"
#include "framework/data/kxMoney.h"

#include <QString>

class TkxConnection;

namespace accounting {
class TdcZEVFacturasCab;
}

namespace tax {

// The kind of book invoice (Tipo) of an entry-model line's VAT kind
// (0 none ... 11 travel agencies) in a book; the general kind of a company
// under the cash-basis VAT regime is 7.
int ModeloTipoToTipo(bool emitidas, int tipoModelo, bool criterioCaja);
// The kind of book invoice of an account's VAT regime (ZEVCuentas.RegimenIVA).
int RegimenIVAToTipo(int regimen);

// Classes of kinds.
// The company charges the VAT to itself (received 2, 6, 9): the invoice
// has an issued twin.
bool IsTipoAutoliquidado(bool emitidas, int tipo);
// Imports and exports (received 3, 10; issued 3).
bool IsTipoImportExport(bool emitidas, int tipo);
// Intra-community supplies (issued 4).
bool IsEntregaIntracomunitaria(bool emitidas, int tipo);
// The counterparty is in Spain: all but received 2, 3, 9, 10 and issued 2, 3, 4.
bool IsTipoNacional(bool emitidas, int tipo);
// The invoice's total must equal its parts: all but 2, 4, 5, 6 and 9.
bool IsTipoConTotalCuadrado(int tipo);

// The base whose total with the rates (percentages) is `total`, rounded to
// `decimales` (halves away from zero): total / (1 + (iva + re) / 100).
Money BaseDeTotal(Money total, Money porcIVA, Money porcRE, int decimales);

// What a new invoice of an account takes from its last invoice in the book
// (latest year, then latest number, its first base); the company's usual
// rates of the book, a deductible 100 and no withholding when it has none.
struct TDatosUltimaFactura {
    int Tipo = 0;
    Money IRPFPorc;
    Money PorcIVA;
    Money PorcRE;
    Money PorcDeducible = Money::FromInt(100);
    QString DescripcionOperacion;
};
// True when the account has an invoice in the book.
bool BuscarDatosUltimaFactura(TkxConnection& connection, const QString& cuenta, bool emitidas,
                              TDatosUltimaFactura& datos);

// The eight figures of a book invoice as the entry takes them: the bases,
// the quotas (VAT and surcharge in the issued book, the deductible quota in
// the received one), the header's supplied expenses, withholding,
// financing, prompt-payment discount and other taxes, and what its bills
// still have pending.
accounting::TCifrasFactura CifrasFactura(TkxConnection& connection, int ejercicio, bool emitida, int numero);

// What differs between the invoice the component stands on and the entry
// line it was opened from, or does not agree with the line's book: one
// line per problem ("- " and the text, a line break after each); empty
// when there is none.
QString ComprobarFacturaAsiento(TkxConnection& connection, const accounting::TdcZEVFacturasCab& factura,
                                const accounting::TFacturaLineaAsiento& linea);

// The bills of a new book invoice from the payment method `formaPago`
// (nothing when it is blank, missing or of no instalment): `importe` split
// by the method's instalments from the invoice's FechaEmision and the
// account's pay days, each bill with the invoice's document, account and
// name, the account's bank details and the bill type of the method, the
// bank of the account's last bill, linked to the invoice; in one
// transaction (joining the caller's when one is open): all of them or,
// on a failure, none, and the failure raised. The number of bills made.
int GenerarEfectos(TkxConnection& connection, bool emitida, int ejercicio, int numero, const QString& formaPago,
                   Money importe);

// One opening of the invoice of an entry line, on the connection the
// invoice window works on: Preparar before the window shows the invoice,
// Terminar once it has closed.
class TqzFacturaLineaAsiento {
public:
    explicit TqzFacturaLineaAsiento(TkxConnection* connection) : m_connection(connection) {}

    // Clears the figures. A line whose invoice number does not exist in the
    // book asks whether to create a new one: No leaves FacturaNumero 0 and
    // returns false (nothing to show). A line with an existing invoice
    // returns true with it. Otherwise the invoice is created, in one
    // transaction that also draws its register number from the year's
    // counter of the book (a save that fails keeps the number): the header
    // from the entry, the line and the account (name and identifier), its
    // kind from the model's VAT kind (else the account's regime), one base
    // from the line's amount, and the issued twin of a self-charged
    // invoice; FacturaNumero is its number and true is returned.
    bool Preparar(accounting::TFacturaLineaAsiento& factura);
    // After the window: the twin of a self-charged invoice follows the
    // invoice again, and the figures are read.
    void Terminar(accounting::TFacturaLineaAsiento& factura);

    // A new invoice's bills from the account's payment method (GenerarEfectos);
    // a failure is shown once and leaves no bill, the invoice still
    // recorded.
    void CrearEfectos(const accounting::TFacturaLineaAsiento& factura);

    // The invoice was created by Preparar.
    bool CreadaAqui() const { return m_creadaAqui; }
    // The account's payment method (blank when none), read when the
    // invoice was created.
    const QString& FormaPago() const { return m_formaPago; }

private:
    void Crear(accounting::TFacturaLineaAsiento& factura);

    TkxConnection* m_connection;
    bool m_creadaAqui = false;
    QString m_formaPago;
};

} // namespace tax
