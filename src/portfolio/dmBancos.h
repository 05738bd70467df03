// The company's banks (Bancos), its bills to collect and to pay (Efectos)
// and the remittances of bills to collect (RemesasCobros).
#pragma once

#include "framework/data/kxDBComponent.h"

#include <functional>

class TkxConnection;

namespace portfolio {

// Bill portfolios (Cartera).
enum class TCartera : int { Cobro = 0, Pago = 1 };

// Situations of a bill (Situacion).
enum class TSituacionEfecto : int { Pendiente = 0, Impagado = 1, Abono = 2, ACuenta = 3 };

// States of a remittance of bills to collect (Estado).
enum class TEstadoRemesa : int { Borrador = 0, Procesada = 1, Contabilizada = 2 };

class TdcBancos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// States of a bill (Estado).
enum class TEstadoEfecto : int { PdteImprimir = 0, Impreso = 1, Remesado = 2, Contabilizado = 3 };

// The bills of one portfolio: receivables (the default) or payables. A new
// bill belongs to the component's portfolio; one saved without a number
// gets the next of the company. CALEstado ("Estado Efecto") reads
// "Cancelado" for a settled bill, else "IMPAGADO Pendiente", "ABONO
// Pendiente" or "A CUENTA" by its situation (empty for a plain pending one).
class TdcEfectos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    void SetTipoCartera(TCartera cartera) { m_cartera = cartera; }
    TCartera GetTipoCartera() const { return m_cartera; }

    // The bill the component is on back to pending, when the entry line
    // that settled it goes: refused (EStop) for a bill returned unpaid in
    // an entry or taken by a remittance; asks for confirmation (No: silent
    // EAbort); undoes the bill's cash-basis VAT movement (AnularIVACajaEfecto)
    // and leaves it pending (Cancelado 0, Estado 0) without collection or
    // payment date and means.
    void DejarPendiente();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void AfterCreate() override;
    void OnNewRecord() override;
    void BeforePost() override;
    void OnCalcFields() override;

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

// A cancelled bill, or one collected on account, back to pending after
// the user says "Si" in the options question titled "Efecto : " + its
// document: Cancelado 0, no cancellation date nor remittance, Estado 1
// (printed). True when done; false for any other bill or answer.
bool DescancelarEfecto(TdcEfectos& efectos);

// The undo of the cash-basis VAT movement of the bill the component is on,
// given by the accounting's registration (the VAT books are above the
// bills); empty until then, and nothing is undone.
using TAnularIVACajaEfecto = std::function<void(TdcEfectos& efectos)>;
void RegisterAnularIVACajaEfecto(TAnularIVACajaEfecto anular);
const TAnularIVACajaEfecto& AnularIVACajaEfecto();

class TdcRemesasCobros : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace portfolio
