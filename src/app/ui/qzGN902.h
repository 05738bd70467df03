// The security settings window (TGN902, "Configuración General"): the
// database-wide policy of passwords, login attempts and auditing, shown
// from the session's policy values and written to _Properties
// (app/qzProperties.h). Administrators only.
#pragma once

#include <QDialog>

class QPushButton;
class TkxConnection;
class TkxDataSheet;
class TkxDataSheetNode;

namespace app {

class TGN902 : public QDialog {
    Q_OBJECT
public:
    // Works on `connection` (nullptr: the program's shared connection).
    explicit TGN902(QWidget* parent = nullptr, TkxConnection* connection = nullptr);
    ~TGN902() override;

    // Fills the rows from the session's policy and shows the window
    // modally; true when closed with OK (the settings are then saved).
    // A user who is no administrator is refused before anything shows.
    bool Execute();
    // Builds and fills the rows without showing the window.
    void Prepare();

    // "Aceptar": commits the value being typed, checks the ranges (EStop
    // "<caption>: Los valores permitidos van de a a b"; nothing changes),
    // writes the changes (an audit row, then _Properties), reads the policy
    // back and closes with OK.
    void PressOk();

    TkxDataSheet* Sheet() const { return m_sheet; }
    // The rows by name: PasswordRequired, MaxLoginAttempts,
    // PasswordStrength, PasswordExpiryDays, AuditModuleAccess,
    // AuditDataChanges.
    TkxDataSheetNode* Row(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TkxConnection* m_connection;
    TkxDataSheet* m_sheet = nullptr;
    bool m_positionRestored = false;
};

} // namespace app
