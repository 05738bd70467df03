// The password dialog, with which a user sets a new password, types one for
// another user, or changes his own: the new password typed twice, the old
// one as well on a change, and a bar beside each edit that shows the
// strength of the new password and whether the others match.
//
// The dialog only returns the text typed to its caller; it keeps nothing.
// Its rules (the checks on OK, the bars and the count of wrong old
// passwords) are TPasswordRules, which needs no display.
#pragma once

#include "app/kxPasswordStrength.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <memory>

namespace app {

// The edit that a refused check sends the user back to.
enum class TPasswordField { None, Old, New };

// What pressing OK comes to.
struct TPasswordCheck {
    enum Outcome {
        Accept,  // the dialog closes with OK
        Refuse,  // the warning is shown and the dialog stays open
        Cancel,  // the warning is shown and the dialog closes as cancelled
    };
    Outcome outcome = Accept;
    QString message;                          // the warning; empty on Accept
    TPasswordField focus = TPasswordField::None;
};

// A bar beside an edit: its width in pixels and its colour.
struct TPasswordBar {
    int width = 0;
    QColor color;
};

class TPasswordRules {
public:
    // The strength score with its forbidden prefixes; callers append theirs.
    TPasswordStrength& Strength() { return m_strength; }
    const TPasswordStrength& Strength() const { return m_strength; }

    // Required strength in percent, 0 = none; the strength bar is shown
    // exactly when it is not 0.
    int RequiredStrength() const { return m_requiredStrength; }
    void SetRequiredStrength(int percent) { m_requiredStrength = percent; }
    bool StrengthPanelVisible() const { return m_requiredStrength != 0; }

    // Whether OK checks the strength of the new password.
    bool EnforceStrength() const { return m_enforceStrength; }
    void SetEnforceStrength(bool enforce) { m_enforceStrength = enforce; }

    // The current password (plain) and whether its row is shown: a change.
    const QString& OldPassword() const { return m_oldPassword; }
    void SetOldPassword(const QString& password) { m_oldPassword = password; }
    bool OldRowVisible() const { return m_oldRowVisible; }
    void SetOldRowVisible(bool visible) { m_oldRowVisible = visible; }

    // Wrong old passwords in this showing of the dialog.
    int FailedOldAttempts() const { return m_failedOldAttempts; }
    void ResetFailedOldAttempts() { m_failedOldAttempts = 0; }

    // The strength bar of the new password in a panel `panelWidth` wide:
    // red below the required strength, else lime; 0 wide for an empty text,
    // else the score's share of the panel's inside, at least kMinBarWidth.
    TPasswordBar StrengthBar(const QString& newText, int panelWidth) const;
    // The confirmation bar: 0 wide when the texts differ; when equal, as wide
    // as the strength bar while that is shown, else the panel's inside.
    int ConfirmBarWidth(const QString& newText, const QString& confirmText, int strengthBarWidth,
                        int panelWidth) const;
    // The old-password bar: the panel's inside when the text is the old
    // password, else 0.
    int OldBarWidth(const QString& oldText, int panelWidth) const;

    // The checks of OK, in order: the old password (a wrong one is counted,
    // and the one after kMaxFailedOldAttempts cancels), the confirmation,
    // the strength when enforced, a new password equal to the old one.
    TPasswordCheck CheckOk(const QString& oldText, const QString& newText, const QString& confirmText);

    static QString OldPasswordWrongMessage();
    static QString ConfirmationMismatchMessage();
    static QString TooWeakMessage(int requiredPercent);
    static QString SameAsOldMessage();

    static constexpr int kMaxFailedOldAttempts = 5;
    static constexpr int kMinBarWidth = 10;
    static QColor WeakColor() { return QColor(255, 0, 0); }
    static QColor StrongColor() { return QColor(0, 255, 0); }

private:
    TPasswordStrength m_strength;
    int m_requiredStrength = 0;
    bool m_enforceStrength = false;
    QString m_oldPassword;
    bool m_oldRowVisible = true;
    int m_failedOldAttempts = 0;
};

// The dialog (caption "Cambio Contraseña"). Widgets by object name: edtOld,
// edtNew, edtConfirm; their labels lblOld, Label2, lblConfirm; the bars
// ShapeOld, ShapeStrength, shapeConfirm in the panels panelOld,
// PanelStrength, panConfirm; the buttons btnAceptar and btnCancelar.
class TfrmPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPassword(QWidget* parent = nullptr);
    ~TfrmPassword() override;

    TPasswordRules& Rules();
    TPasswordStrength& Strength();

    void SetRequiredStrength(int percent);
    int RequiredStrength() const;
    void SetEnforceStrength(bool enforce);
    bool EnforceStrength() const;
    // Maximum length of the new password.
    void SetMaxLength(int characters);
    const QString& OldPassword() const;
    int FailedOldAttempts() const;

    // Shows the dialog modally without the old row, the new password under
    // "Nueva Contraseña:". On OK: true and the new password; else false and
    // an empty text.
    bool SetNewPassword(QString& password);
    // The same under "Introducir Contraseña:".
    bool AskPassword(QString& password);
    // Shows the dialog with the old row: the old password must be typed, and
    // it joins the forbidden prefixes. On OK: true and the new password.
    bool ChangePassword(const QString& oldPassword, QString& newPassword);

public slots:
    // Runs the checks of OK; closes only when they pass (or as cancelled
    // after too many wrong old passwords).
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Run(QString& password);
    void UpdateOldBar();
    void UpdateStrengthBar();
    void UpdateConfirmBar();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace app
