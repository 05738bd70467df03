// The card of one user: an options window in dialog mode whose rows edit
// the user's record (code, login, name, status, centre, staff code,
// password, expiry, group, mail client, the rights on tables and the
// permissions, the CRM limits). "Aceptar" saves and closes with OK.
// Administrators only.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <functional>

namespace app {

class TdcUsuarios2;

class TqzGN081A : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;

    // A card for a new user: the code proposed is the highest plus 1.
    void PrepareNew();
    // A card for an existing user; raises the record-not-found error when
    // there is none with that code.
    void LoadUser(int id);
    // The password button: asks the new password (an empty one marks the
    // password removed).
    void AskPassword();
    // "Aceptar": writes the rows into the record and posts it.
    void Execute() override;

    // Asks a new password (true on OK); by default the password dialog.
    std::function<bool(QString& password)> AskNewPassword;

    TdcUsuarios2* dcUsuarios = nullptr;
    bool IsNew() const { return m_new; }
    bool PasswordRemoved() const { return m_removed; }

protected:
    // A key typed on the password row opens the password dialog: the row
    // takes no text of its own, and nothing typed there is lost unseen.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildRows();
    void SetRow(const QString& name, const Variant& value);
    Variant Row(const QString& name) const;

    QStringList m_parameters;
    QString m_password;     // the plain password typed in this card
    bool m_passwordTyped = false;
    bool m_new = false;
    bool m_removed = false;
};

} // namespace app
