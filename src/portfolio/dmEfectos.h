// The company's bills to collect and to pay (Efectos) and the headers of
// the remittances that take them (RemesasCobros, RemesasPagos).
#pragma once

#include "framework/data/kxDBComponent.h"

#include <functional>

class TkxConnection;

namespace portfolio {

// Bill portfolios (Cartera).
enum class TCartera : int { Cobro = 0, Pago = 1 };

// Situations of a bill (Situacion).
enum class TSituacionEfecto : int { Pendiente = 0, Impagado = 1, Abono = 2, ACuenta = 3 };

// States of a bill (Estado).
enum class TEstadoEfecto : int { PdteImprimir = 0, Impreso = 1, Remesado = 2, Contabilizado = 3 };

// States of a remittance (Estado).
enum class TEstadoRemesa : int { Borrador = 0, Procesada = 1, Contabilizada = 2 };

// The bills of one portfolio: receivables (the default) or payables. A new
// bill belongs to the component's portfolio; one saved without a number
// gets the next of the company. Navigation steps by number within the
// portfolio. DiasVto ("Dias para Vto.") is worked out as each bill is read:
// the days from today to its due date (negative once past). CALEstado
// ("Estado Efecto") reads "Cancelado" for a settled bill, else "IMPAGADO
// Pendiente", "ABONO Pendiente" or "A CUENTA" by its situation (empty for a
// plain pending one). Every save stamps the update and the user; a settled
// bill without a settlement date gets now, a pending one loses it.
class TdcEfectos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // The portfolio the component works on, and the captions and links
    // that follow it: customer code, sales agent (TluVendedores) and the
    // sales invoice finder for receivables; supplier code, buyer (free
    // text) and the purchase invoice finder for payables.
    void SetTipoCartera(TCartera cartera);
    TCartera GetTipoCartera() const { return m_cartera; }

    // Whether the text is a valid IBAN.
    static bool ValidarIBAN(const QString& text);
    // Refuses (EStop "Error: Apunte con efecto relacionado con un Impagado
    // en el Asiento: " + the entry) a bill whose return unpaid was posted.
    void ComprobarImpagado();
    // The bill the component is on back to pending, when the entry line
    // that settled it goes: refused (EStop) for a bill returned unpaid in
    // an entry, then for one taken by a remittance; asks for confirmation
    // (No: silent EAbort); undoes the bill's cash-basis VAT movement
    // (AnularIVACajaEfecto) and then, the bill read again, leaves it
    // pending (Cancelado 0, Estado 0) without its collection or payment
    // date, means and entry.
    void DejarPendienteDesdeApunte();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void AfterCreate() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void OnCalcFields() override;
    bool DoNavigate(int direction) override;

private:
    TCartera m_cartera = TCartera::Cobro;
};

// The next number of a bill of the company (the highest + 1), drawn inside
// the caller's transaction, which from here to its end holds the company's
// bill numbering (on PostgreSQL a lock of the transaction, on SQLite its
// write transaction): programs creating bills of one company at once take
// their numbers one after another and never the same. A new bill without a
// number is numbered so as it is stored, in the transaction of its insert.
int SiguienteNumeroEfecto(TkxConnection& connection, int empresa);

// The undo of the cash-basis VAT movement of the bill the component is on,
// given by the accounting's registration (the VAT books are above the
// bills); empty until then, and nothing is undone.
using TAnularIVACajaEfecto = std::function<void(TdcEfectos& efectos)>;
void RegisterAnularIVACajaEfecto(TAnularIVACajaEfecto anular);
const TAnularIVACajaEfecto& AnularIVACajaEfecto();

// The headers of the remittances of bills to collect and to pay: numbered
// by text, a new one presented today of kind 0 (collections discounted
// three days later; payments paid today), stamped at every save; the
// navigation steps by number in text order within the company.
class TdcRemesas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;
    // The fields both kinds share, and the kind's own date and kinds.
    void DefineRemesa(const QString& caption, const QString& fechaLabel, const QString& fechaBancoLabel, const QStringList& tipos);
    // The bank's date (discount or payment) and its days from today in a
    // new remittance.
    virtual const char* FechaBanco() const = 0;
    virtual int DiasFechaBanco() const = 0;
};

class TdcRemesasCobros : public TdcRemesas {
public:
    using TdcRemesas::TdcRemesas;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    const char* FechaBanco() const override { return "FechaDescuento"; }
    int DiasFechaBanco() const override { return 3; }
};

class TdcRemesasPagos : public TdcRemesas {
public:
    using TdcRemesas::TdcRemesas;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    const char* FechaBanco() const override { return "FechaPago"; }
    int DiasFechaBanco() const override { return 0; }
};

// The kinds of a collection remittance (Tipo 0 to 8) and of a payment
// remittance (0 and 1), as their option texts.
const QStringList& TiposRemesaCobros();
const QStringList& TiposRemesaPagos();

} // namespace portfolio
