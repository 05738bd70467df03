// The company's banks (Bancos), its bills to collect and to pay (Efectos)
// and the remittances of bills to collect (RemesasCobros).
#pragma once

#include "framework/data/kxDBComponent.h"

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

// The bills of one portfolio: receivables (the default) or payables. A new
// bill belongs to the component's portfolio.
class TdcEfectos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    void SetTipoCartera(TCartera cartera) { m_cartera = cartera; }
    TCartera GetTipoCartera() const { return m_cartera; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;

private:
    TCartera m_cartera = TCartera::Cobro;
};

class TdcRemesasCobros : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

} // namespace portfolio
