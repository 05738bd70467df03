// The editing rules of the bill window (TqzCA401 for bills to pay,
// TqzCA601 for bills to collect), without a widget: the window owns one
// component over its bills component and connection, answers its hooks and
// forwards its actions; the tests answer the same hooks.
//
// Bound to the bills component (its dataset's events run before the
// component's own, so the window's values and checks come before the
// component's stamps):
// - Cuenta typed: blank is null, a code with a dot is expanded to a
//   sub-account; it must be an account of the chart (the key-not-found
//   error); changed, the bill takes the account's title, bank account, BIC
//   and mandate, then the customer (bills to collect) or supplier (to pay)
//   of that ledger account and the bank account and mandate of its default
//   payment account;
// - CCC typed: a valid 20-digit Spanish account code becomes its IBAN;
//   a value that is not a valid IBAN asks "Valor Incorrecto" (the user may
//   keep it); a Spanish IBAN takes the BIC of its bank (none clears it);
// - a new bill: NumeroVto 1, Serie 1 (A), Cancelado 0, FechaFra and FechaVto
//   today;
// - editing an existing bill, unless an operation of these rules is running,
//   asks ConfirmarModificarEfecto "¿Desea Modificarlo?" (no: the edit is
//   cancelled silently, EAbort);
// - before every post: a negative amount only as a credit ("Abono") and a
//   credit only negative (EStop), and a settled bill without FechaCancel
//   gets today's date without time, a pending one loses it.
//
// The actions: the settle action (F9, Liquidar) in its three cases and the
// return unpaid ("Impagado"), each in one transaction on the connection,
// rolled back and raised again on any error; both ask first for the right
// to change the bill, before any question or dialog.
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class TField;
class TkxConnection;

namespace accounting {
class TdcZEVCuentas;
}
namespace portfolio {
class TdcEfectos;
}

namespace treasury {

struct TImpagoEfecto;
class TAsientoCobro;
class TAsientoImpagoCobro;
class TAsientoPago;

// "Efecto Remesado. Si desea Anular el Cobro o el Pago del efecto debera borrar la Remesa"
extern const QString kEfectoRemesadoSinAsiento;
// "Efecto Cobrado/Pagado. Si desea Anular el Cobro o el Pago del efecto debera
// borrar el asiento vinculado. ¿Desea ver el Asiento?"
extern const QString kEfectoConAsiento;
// "Debe indicar un "Banco" para Contabilizar el Efecto"
extern const QString kFaltaBancoCobro;
// "Debe indicar un "Banco" si desea Contabilizar el Efecto"
extern const QString kFaltaBancoImpago;

// What the window enables and how it captions the settle action for the
// bill shown.
struct TEstadoAccionesEfecto {
    QString Liquidar;          // "Cobrar / Cancelar", "Pagar / Cancelar" or "Descancelar"
    bool VerRemesa = false;    // the bill is in a remittance
    bool Impagado = false;     // a settled bill to collect not yet returned
};

class TpcEdicionEfectos : public TkxProcedureComponent {
public:
    // Binds the bills component's events; the operations run on `connection`.
    TpcEdicionEfectos(QObject* owner, TkxConnection* connection, portfolio::TdcEfectos* efectos);
    ~TpcEdicionEfectos() override;

    // ===== hooks the window sets (the tests answer them) =================
    // The collect or pay dialog (TqzCA401D) titled `titulo`, its date and
    // bank proposed (an empty bank: the one the user chose last): true and
    // the values accepted, false when cancelled.
    std::function<bool(const QString& titulo, QDate& fecha, QString& banco)> PedirCobroPago;
    // The return unpaid dialog (TqzCA401I), likewise; the expenses account
    // comes empty for the remembered one (or "62600001").
    std::function<bool(const QString& titulo, TImpagoEfecto& impago)> PedirImpago;
    // Opens the journal-entry window (TqzZEV521) on an entry.
    std::function<void(int ejercicio, int numero)> AbrirAsiento;
    // The window shows its data again.
    std::function<void()> Refrescar;

    // ===== the window's state and actions ================================
    TEstadoAccionesEfecto EstadoAcciones() const;
    // F9: a settled bill without entry back to pending (after its question;
    // a remitted one only informs), a settled bill with an entry offers it,
    // a pending bill is collected or paid after the dialog.
    void Liquidar();
    // "Impagado": the dialog, the return in a transaction, the entry shown
    // and the new bill loaded into the component.
    void Impagar();

    // Set while the rules change the bill themselves: no edit question.
    bool OperacionInterna() const { return m_interna > 0; }

private:
    void Instalar();
    void CuentaCambiada();
    void CCCValidado(TField* field);
    // A field written by these rules, its own rules quiet meanwhile.
    void Escribir(const char* campo, const Variant& valor);
    void AntesDeEditar();
    void AntesDeGuardar();
    void GuardarPendiente();

    TkxConnection* m_connection;
    portfolio::TdcEfectos* m_efectos;
    int m_interna = 0;
    bool m_escribiendo = false;
    accounting::TdcZEVCuentas* m_cuentas = nullptr;
    // The entries' builders, made at their first use and kept.
    std::unique_ptr<TAsientoCobro> m_cobro;
    std::unique_ptr<TAsientoPago> m_pago;
    std::unique_ptr<TAsientoImpagoCobro> m_impago;
};

} // namespace treasury
