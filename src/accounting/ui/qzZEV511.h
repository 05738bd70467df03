// "Cuenta" (ZEV511): the card of one ledger account of the chart, on the
// record window with the design it ships (qzZEV511Diseno). The rules of
// the card are the accounts component's and TpcFichaCuenta's; the window
// adds what needs one: the search and go-to of accounts, the navigation in
// code order, the information bar ("BAJA ", "BLOQUEADA "), the postcode
// picker, one more card on each account of the same tax identifier, the
// tax-identifier check, and, for a sub-account, its statement ("Extracto",
// F3) and its bills ("Cartera", F7). Other windows prepare a new account
// through NuevaCuentaSiguiente and NuevaCuentaConTitulo. The last account
// shown is remembered per user.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <QList>
#include <QPointer>

namespace accounting {

class TdcZEVCuentas;
class TpcFichaCuenta;

class TqzZEV511 : public TkxMFData {
    Q_OBJECT
public:
    explicit TqzZEV511(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV511() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void UpdateEditActions() override;
    void OpenData() override;
    void Find() override;
    void GoTo() override;
    void Navigate(int kind) override;
    void DataChanged() override;
    void DataReloaded() override;
    bool CloseQuery() override;

    // The window created and not shown: a new record proposing the next
    // free code under the parent of `cuenta`, the window shown modally; the
    // code of the account it holds when it closes ("" when the new record
    // was cancelled).
    static QString NuevaCuentaSiguiente(TqzZEV511* window, const QString& cuenta);
    // A new record with the code and title; the caller shows the window.
    static void NuevaCuentaConTitulo(TqzZEV511* window, const QString& cuenta, const QString& titulo);
    // A window that opens the card by class name asks for a new account
    // with the link's command "NuevaCuenta" and the code as its input; the
    // link's result is the code of the account the card holds when it
    // closes ("" when the new record was cancelled).
    static inline const QString kNuevaCuenta = QStringLiteral("NuevaCuenta");

    // The code of the account shown ("" when none).
    QString Cuenta() const;
    // "Extracto": the statement of the sub-account (TqzZEV531).
    void Extracto();
    // "Cartera": its bills (TqzZEV511R) on this window's accounts.
    void Cartera();
    // The NIF button: pending changes saved, the tax-identifier check
    // (TqzVerificarNIF) modally; the account read again when confirmed.
    void VerificarNIF();

    TdcZEVCuentas* dcCuentas = nullptr;
    TpcFichaCuenta* Ficha = nullptr;
    QAction* actExtracto = nullptr;
    QAction* actCartera = nullptr;
    QAction* actNueva = nullptr;

private:
    void BuildMenus();
    void BuildFieldHooks();
    void AbrirCuentas(const QStringList& cuentas);
    bool ElegirCodigoPostal(const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais);
    void ActualizarBarra();

    QList<QPointer<TkxModuleForm>> m_abiertas;
};

} // namespace accounting
