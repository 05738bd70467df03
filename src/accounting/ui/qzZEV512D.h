// "Buscar Cuenta": the account finder of the account fields. A typed
// number finds the accounts that begin with it (a code typed with a dot is
// expanded to its sub-account first); any other text is looked for in the
// title, NIF, trade name and the two free texts, from the start ("que
// empieze por") or anywhere ("en cualquier posición del campo", blanks any
// text); "*" is any text, "%" and "_" stand for themselves, and the text
// reaches the database only bound. "Estatus" and "Niveles" narrow the
// accounts; "Modo de Búsqueda" is kept per user, and so is "Niveles" in
// this window. Accepting hands the account back ("PK"). Menu "Cuenta":
// "Insertar Nueva" (F6), "Ficha" and "Extracto" (F3, sub-accounts only).
#pragma once

#include "framework/windows/kxLocateForm.h"

class TkxQueryMaker;

namespace accounting {

class TdcZEVCuentas;

class TqzZEV512D : public TkxLocateForm {
    Q_OBJECT
public:
    using TkxLocateForm::TkxLocateForm;

    void mfOnCreate() override;
    void RunSearch(const QString& text) override;
    void AcceptRecord() override;
    void NewRecord() override;
    void DeleteRecord() override {}
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void SaveOptions() override;

    // "Ficha": the account card on the current row's account, modally.
    void Ficha();
    // "Extracto": the statement of the current sub-account.
    void Extracto();
    // The button of "Niveles".
    void ElegirNivelesOpcion();

    // The current row's account; empty without a result.
    QString CuentaActual() const;
    bool ModoSubcuenta() const { return m_subcuentas; }
    TkxQueryMaker* QueryMaker() const { return m_maker; }

    TdcZEVCuentas* dcCuentas = nullptr;
    QAction* actInsertar = nullptr;
    QAction* actFicha = nullptr;
    QAction* actExtracto = nullptr;

protected:
    // Set by the sub-account finder before its options are read.
    bool m_subcuentas = false;

private:
    void OptionChanged();
    TkxQueryMaker* m_maker = nullptr;
    bool m_loading = false;
};

} // namespace accounting
