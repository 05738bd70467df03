// The splash form shown from the first moment of the run, with a status
// line, and the same form in login mode: user, password, version and the
// buttons "Aceptar" and "Cancelar".
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app {

class TSplashForm : public QDialog {
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;

    // Puts the text into the status line, shown only when it is not blank,
    // repainted at once.
    void SetStatus(const QString& text);
    QString Status() const;
    bool StatusVisible() const;

    // Login mode: shows the user and password fields, the version and the
    // buttons, with `user` and `password` filled in; modal. True on
    // "Aceptar", with what was typed.
    bool LoginDialog(QString& user, QString& password);
    // Login mode without the modal loop (the form is shown, the caller
    // waits): what LoginDialog shows.
    void PrepareLogin(const QString& user, const QString& password);
    bool IsLogin() const { return m_login; }

    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_status;
    QLabel* m_version;
    QLabel* m_userLabel;
    QLabel* m_passwordLabel;
    QLabel* m_versionLabel;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_login = false;
};

// The start splash while it exists (the program's entry creates it; it is
// freed after the login). Always on top, it never covers a question: any
// dialog or modal window that shows while it exists (a warning, the
// database creation, the company editor, the login form) closes it first.
TSplashForm* StartSplash();
void SetStartSplash(TSplashForm* splash);

// The main window of the start waits behind the first window the start
// shows (the login form, or a question before it): it shows once that
// window has been painted, so that the login form is the first thing
// painted after the splash and the main window follows at once under it.
void ShowAfterFirstStartWindow(QWidget* mainWindow);

} // namespace app
