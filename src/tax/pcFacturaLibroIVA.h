// The rules of one invoice of a VAT book that need no window: its register
// number drawn from the year's counter of its book in the transaction of
// its insert, the sums over its bases, its cash-basis payments and its
// bills, the share of a cash-basis payment that is base and VAT, the SII
// and linked-entry refusals of a change, and the checks run when its window
// closes. The record window "Factura Recibida" / "Factura Emitida" hooks it
// on its header; tests drive it on a header component alone.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class TkxConnection;
class TDataSet;

namespace accounting {
class TdcZEVCuentas;
class TdcZEVFacturasCab;
class TdcZEVEjercicios;
class TNURBuscarEjercicio;
} // namespace accounting

namespace tax {

// The account's VAT regime (ZEVCuentas.RegimenIVA) a kind stands for: 0 to
// 0, 2 to 4, 3 to 5, 7 to 7; -1 for the other kinds, which never store a
// regime on the account.
int TipoToRegimenIVA(bool emitidas, int tipo);

// An amount as the book's checks write it ("#,##0.00##;; "): thousands
// points, a decimal comma, two to four decimals; zero as a blank.
QString FormatoImporteLibro(Money importe);

struct TSumaBasesLibro {
    Money Bases;      // Base
    Money Cuotas;     // CuotaIVA + CuotaRE
    Money Deducible;  // CuotaDeducible
};

struct TSumaIVACajaLibro {
    Money Base;
    Money IVA;
};

struct TTotalCarteraLibro {
    Money Total;                   // the bills' ImportePdte
    bool DocumentosIguales = true; // every bill's Documento is the invoice's
};

struct TRepartoCajaLibro {
    Money Base;
    Money IVA;
};

// The base and VAT of a cash-basis payment of `importe` of an invoice of
// `importeFactura`: both 0 unless the amount and the invoice's total are
// not 0 and some VAT is still pending; else the payment's share of the
// bases and of the quotas, rounded to `decimales`, capped at what is still
// to pay of each.
TRepartoCajaLibro RepartirImporteCaja(Money importe, Money importeFactura, const TSumaBasesLibro& bases,
                                      const TSumaIVACajaLibro& pagado, int decimales);

// The base of a VAT line worked back from the amount an entry line gave the
// invoice to distribute, or none when the line keeps its base: only with
// fewer than two lines, an amount and a VAT rate that are not 0 and a kind
// other than 2 (intra-community acquisition); amount / (1 + (PorcRE +
// PorcIVA) / 100) rounded to `decimales`.
std::optional<Money> BaseDesdeImporte(int lineas, Money importe, Money porcIVA, Money porcRE, int tipo, int decimales);

// Whether an account is of the book's usual group: not blank, and for the
// issued book no supplier account, for the received book no customer
// account.
bool IsCuentaDelLibro(bool emitidas, const QString& cuenta);

// The marks of a VAT line shown in red: the deductible quota is not the
// whole quota (CuotaIVA + CuotaRE); the deductible share is not 100.
bool CuotaDeducibleParcial(Money cuotaDeducible, Money cuotaIVA, Money cuotaRE);
bool PorcDeducibleParcial(Money porcDeducible);

class TpcFacturaLibroIVA {
public:
    // Works on the header component `cab` (its book chosen by SetEmitidas)
    // and its connection: a header posted new with Numero 0 draws its
    // number in the transaction of its insert (the counter is stored
    // there: no gap, no repeat).
    //
    // It also hooks the header's field rules: the account typed expanded to
    // a sub-account, checked against the book's group (a question) and
    // filling the name and tax identification; the kind of a linked
    // invoice held, a new kind clearing the SII keys and offering to store
    // its regime on the account; the tax number normalised, questioned when
    // not recognised and offered to the account when it differs; the book
    // date checked against the declared period and the fiscal year; the
    // issue date and the withholding following their fields.
    explicit TpcFacturaLibroIVA(accounting::TdcZEVFacturasCab* cab);
    ~TpcFacturaLibroIVA();

    // Set while an invoice is filled by the program (an entry line's): the
    // field rules that ask or check the user's typing stand aside.
    bool Creando = false;
    // The payment method of the last account chosen.
    QString FormaPagoCuenta() const { return m_formaPagoCuenta; }
    // Whether the book holds the invoice `numero` of the current year.
    bool ExisteNumero(int numero) const;
    // Before edit: the fiscal year's dates of the current date (when the
    // invoice has its year).
    void ComprobarFechaEjercicio() const;

    // Before the post of a new header with Numero 0: Ejercicio 0 becomes
    // the fiscal year of Fecha (its error when there is none); the number
    // itself is drawn as the row is written.
    void AsignarNumero();

    // Over the stored rows of the current invoice.
    TSumaBasesLibro SumarBases() const;
    TSumaIVACajaLibro SumarIVACaja() const;
    // Its bills of the book's portfolio (payables for the received book,
    // receivables for the issued one).
    TTotalCarteraLibro GetTotalCartera() const;
    // Bases + Cuotas - IRPFImporte + Suplidos + FinanciacionImporte -
    // PPagoImporte + OtrosImpuestos.
    Money GetTotalCalculado() const;
    TRepartoCajaLibro RepartirImporteCaja(Money importe) const;

    // The SII refusals and question of a change (before edit): pending
    // annulment or annulled refuse (EStop); registered asks, a No ends the
    // edit silently (EAbort).
    void ComprobarModificarSII() const;
    // Before the post: annulled or pending annulment refused; a registered
    // invoice goes back to "Pendiente Modificar en SII". When `numerar`
    // (not opened from an entry line): a blank Documento, then a blank
    // Nombre, refused as field errors; a new header is numbered.
    void AntesDeGrabar(bool numerar);
    // The refusals of deleting the header: sent to the SII, linked to an
    // existing entry, the fiscal year and the declared period.
    void ComprobarBorrar() const;

    // A cash-basis payment or collection may only be written on a
    // cash-basis invoice (EStop "No es una factura con Regimen de Criterio
    // IVA de Caja").
    void ComprobarCriterioCaja() const;
    // Before a cash-basis row of this invoice is written, in order: its date
    // not after 31 December of the year after the issue date's, nor before
    // the issue date; IVA and Importe not 0; Medio given, and an IBAN for
    // "Cta. Bancaria" (0); IVA and Importe of one sign. Field errors name
    // the row's field with Numero as key.
    void ComprobarLineaCaja(TDataSet& caja) const;

    // A bill of the invoice that is cancelled (Cancelado 1) or remitted or
    // posted (Estado 2 or more) is not changed nor deleted here (EStop
    // "Efecto Cancelado o Remesado").
    static void ComprobarEfectoModificable(const TDataSet& efecto);

    // The problem lines of the close checks ("- " + text + line break each),
    // empty when there is none; `creadaAqui`: the invoice was made from an
    // entry line in this opening.
    QString ComprobarFactura(bool creadaAqui) const;

private:
    void EnlazarCampos();
    // The account `cuenta` of the chart, selected; false when it is not in it.
    bool LeerCuenta(const QString& cuenta) const;

    accounting::TdcZEVFacturasCab* m_cab;
    TkxConnection* m_connection;
    std::unique_ptr<accounting::TdcZEVEjercicios> m_ejercicios;
    std::unique_ptr<accounting::TNURBuscarEjercicio> m_buscarEjercicio;
    QDate m_fechaAnterior;
    std::unique_ptr<accounting::TdcZEVCuentas> m_cuentas;
    QString m_formaPagoCuenta;
    bool m_llenandoCuenta = false;
};

} // namespace tax
