// The two VAT books (unit dmZEV): the book invoices (ZEVFacturasCab), their
// VAT bases (ZEVFacturasIVA), the collections and payments of cash-basis
// invoices (ZEVFacturasIVACaja) and the log of the exchanges with the tax
// agency's immediate supply service, SII (ZEVFacturasSIILog).
//
// Book 0 holds the received invoices (input VAT), book 1 the issued ones
// (output VAT). An invoice with SII_Estado other than 0, or with any answer of
// the agency, counts as registered in the SII and cannot be deleted.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>

namespace accounting {

// The books (Libro).
enum class TLibroIVA : int { Recibidas = 0, Emitidas = 1 };

// The SII states of a book invoice or a cash-basis row (SII_Estado); null
// reads as PendienteAlta.
enum class TEstadoSII : int {
    PendienteAlta = 0,     // "Pendiente Alta en SII"
    PendienteModificar = 1,
    PendienteAnular = 2,
    Registrado = 3,
    NoNecesario = 4,       // "No es necesario Registrar al SII"
};

// The invoice kind that is the cash-basis VAT kind in both books (Tipo).
inline constexpr int kTipoFacturaCriterioCaja = 7;

// The message of a book invoice that falls outside the SII presentation
// deadline (the callers of EnPlazoPresentacionSII raise it).
QString MensajeFueraPlazoSII();
// The refusal of a change dated on or before the VAT-settlement date
// `liquidacion`: the period is declared.
QString MensajePeriodoCerrado(const QDate& liquidacion);
// The names of the invoice kinds (Tipo) of a book, kind 0 first: Libro 0
// received, 1 issued.
QStringList NombresTiposFactura(int libro);

class TdcZEVFacturasCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Selects the book: the Libro of new rows, the navigation's bound, and
    // the option texts of Tipo (nine issued kinds, eleven received ones).
    // Until it is called the component works on book 0 and Tipo has no
    // option texts.
    void SetEmitidas(bool value);
    bool Emitidas() const { return m_emitidas; }

    // The declared-period check on validation and deletion (off by default;
    // the import of older accounting data switches it on).
    bool ComprobarPeriodoDeclarado = false;

    // Refuses (EStop) the current invoice when its Fecha is on or before the
    // company's VAT-settlement date; no settlement date refuses nothing.
    void ComprobarPeriodoCerrado();
    // The same against a settlement date the caller read (null: none).
    void ComprobarPeriodoCerrado(const QDate& liquidacion);
    // The company's VAT-settlement date (null when none), read from the
    // company's parameters at every call: a period declared while the
    // component lives is seen at the next check.
    QDate GetFechaLiquidacionIVA();

    // SII_Estado not 0, or an SII_CSV, or either SII timestamp.
    bool RegistradaEnSII() const;
    // Refuses (EStop) when RegistradaEnSII.
    void ComprobarBorrarSII() const;
    bool EsCriterioCaja() const;
    bool EsEmitidaSinNIF() const;
    bool EsNacional() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforeDelete() override;
    void BeforePost() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override;

private:
    bool m_emitidas = false;
};

class TdcZEVFacturasIVA : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // CuotaIVA and CuotaRE from Base and the rates, rounded to the company's
    // decimals; then RecalcularCuotaDeducible.
    void RecalcularCuotas();
    // Issued book: 0; received book: the share PorcDeducible of the quotas,
    // rounded to the company's decimals (all of them at 100).
    void RecalcularCuotaDeducible();
    // Received book: the share that CuotaDeducible is of the quotas (4
    // decimals); quotas of 0 leave it as it is.
    void RecalcularPorcDeducible();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforePost() override;
    void OnNewRecord() override;

private:
    bool Emitida() const;
};

class TdcZEVFacturasIVACaja : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // SII_Estado not 0, or an SII_CSV, or a presentation timestamp.
    bool RegistradoEnSII() const;
    // Refuses (EStop) when RegistradoEnSII.
    void ComprobarModificarSII() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
    void OnNewRecord() override;
};

class TdcZEVFacturasSIILog : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

// Whether registering an invoice on `registro` keeps the SII presentation
// deadline of `dias` working days (Monday to Friday) counted back from
// today (the program's clock), and the month rule against the invoice date
// `factura` (null: none): same month passes, the month after only before
// day 16, later fails. Days 0: always true.
bool EnPlazoPresentacionSII(int dias, const QDate& registro, const QDate& factura);
// The date checks of posting a book invoice (EkxException): a received
// invoice dated after today (the program's clock) is refused whatever the
// SII; with the SII on (siiActivo) and a deadline of `dias` working days, the
// registration date (today for a received invoice, the invoice's date for
// an issued one) must keep EnPlazoPresentacionSII against the invoice date.
void ComprobarFechasRegistroSII(bool siiActivo, int dias, TLibroIVA libro, const QDate& fechaFactura);
// Calendar months between the months of two dates, either order, days ignored.
int MesesEntre(const QDate& a, const QDate& b);

} // namespace accounting
