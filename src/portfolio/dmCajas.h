// The cash desks (Cajas), the payment methods every desk of the company
// takes (CajasFormasPago) and the cash movements with the documents they
// settle and their money by payment method (CajasMovimientos,
// CajasMovimientosDocumentos, CajasMovimientosFormasPago). The users
// allowed on a desk (CajasUsuarios) are read by TqzUsuarioConPermisoParaCaja
// (qzCaja.h).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxMoney.h"

#include <QList>
#include <functional>
#include <QString>

namespace portfolio {

// Kinds of a desk's payment method (CajasFormasPago.Tipo).
enum class TTipoFormaPagoCaja : int { Efectivo = 0, Tarjeta = 1, Cheque = 2, Credito = 3, Otro = 4 };

// Kinds of a cash movement (CajasMovimientos.TipoMovimiento).
enum class TTipoMovimientoCaja : int { Cobro = 0, Pago = 1, Proceso = 2, Arqueo = 3, DiferenciasArqueo = 4 };

// Kinds of document a cash movement settles (CajasMovimientosDocumentos.TipoDocumento).
enum class TTipoDocumentoCaja : int { Ninguno = 0, Efecto = 1, Factura = 2 };

// The account that marks an amount left on credit in a movement's money.
inline constexpr const char* kCuentaCredito = "CREDITO";

// One payment method of the desks, as the cash form offers it.
struct TFormaPagoCaja {
    QString Codigo;
    QString Descripcion;
    TTipoFormaPagoCaja Tipo = TTipoFormaPagoCaja::Otro;
    Money Limite;   // most taken in one movement; 0: no limit
    QString Cuenta; // where its money goes; blank: the desk's cash account
};

// A cash desk. New desks are posted (Contabilizar 1); every save stamps
// the creation and change dates and the user.
class TdcCajas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Appends and posts, for the company, the desk CENTRAL ("CAJA
    // CENTRAL", the current user's centre, cash and differences account
    // 57000001); a failing post (the desk exists already) reaches the
    // caller.
    void AddDefaults(int empresa);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// The payment methods of the company's desks. A new one is of kind "Otro"
// without limit; every save stamps it.
class TdcCajasFormasPago : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Appends and posts, for the company, CHEQUE (cheque, 57201003),
    // TARJETA (card, 57201001), EFECTIVO (cash, limit 2.500,00, the desk's
    // account) and CREDITO (credit), one at a time; a failing post (the
    // rows exist already) reaches the caller.
    void AddDefaults(int empresa);
    // The current company's payment methods by Tipo and Codigo; when there
    // are none, the default ones are created first.
    QList<TFormaPagoCaja> FormasPago();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// The cash movements of one kind (0 collections unless set). A new
// movement is dated today and now, of the component's kind, being edited
// (Estado 0); a collection takes money in with the operation "COBRO", a
// payment takes it out with "PAGO". Every save stamps it.
class TdcCajasMovimientos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    void SetTipoMovimiento(TTipoMovimientoCaja tipo) { m_tipo = tipo; }
    TTipoMovimientoCaja GetTipoMovimiento() const { return m_tipo; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;

private:
    TTipoMovimientoCaja m_tipo = TTipoMovimientoCaja::Cobro;
};

// The documents a cash movement settles.
class TdcCajasMovimientosDocumentos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // The balance of a line's account, for its calculated SaldoCuenta (set
    // by the window that edits the lines; without it the balance is 0).
    std::function<Money(const QString& cuenta)> SaldoDeCuenta;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void OnCalcFields() override;
};

// The money of a cash movement by payment method.
class TdcCajasMovimientosFormasPago : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The users allowed on a desk (none listed: every user), by user number.
class TdcCajasUsuarios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The kinds of manual cash operation of the company: money in (Operacion
// 0) or out (1) against their counter-account. Every save stamps them.
class TdcCajasOperaciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Appends and posts, for the company, AJUSTE, CORREOS, GASOLINA,
    // MENSAJERIA, "TRASPASO A" and VARIOS, one at a time; a failing post
    // (the rows exist already) reaches the caller.
    void AddDefaults(int empresa);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;
};

// The cash counts of the desks: open (Estado 0) or registered (1), the
// amount counted, the balance the desk's movements gave, the difference and
// its movement. Every save stamps them.
class TdcCajasMovimientosCierre : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
};

// The company's desks by code; "Editar..." opens TqzCX002.
class TluCajas : public TkxDataComponentLookUpList {
public:
    explicit TluCajas(QObject* owner = nullptr);
};

// The desks' payment methods by kind and code; "Editar..." opens TqzCX004.
class TluCajasFormasPago : public TkxDataComponentLookUpList {
public:
    explicit TluCajasFormasPago(QObject* owner = nullptr);
};

// The same without the credit methods (Tipo 3), which take no money.
class TluCajasFormasPagoNoCredito : public TluCajasFormasPago {
public:
    explicit TluCajasFormasPagoNoCredito(QObject* owner = nullptr);
    void RefreshList() override;
};

// The kinds of cash operation by code; "Editar..." opens TqzCX005.
class TluCajasOperaciones : public TkxDataComponentLookUpList {
public:
    explicit TluCajasOperaciones(QObject* owner = nullptr);
};

} // namespace portfolio
