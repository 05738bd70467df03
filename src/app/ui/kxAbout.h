// The about box of the program and the system information it opens.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace app {

// "Acerca de " + the program title: program name, version of the program
// and of the database it expects, the publisher's web address (the maker's
// site of kxExecut.h; a click opens it in the browser, and without one the
// label is hidden), "Info. Sistema" and "Aceptar".
class TkxfrmAbout : public QDialog {
public:
    explicit TkxfrmAbout(QWidget* parent = nullptr);
    QString AppNameText() const;
    QString AppVersionText() const;
    QString DBVersionText() const;
    QLabel* WebLabel() const { return m_web; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_name;
    QLabel* m_version;
    QLabel* m_dbVersion;
    QLabel* m_web;
};

// "Información del Sistema": the database server, the client libraries and
// whether the program runs in a remote session. Errors while reading a
// value are shown in its place.
class TkxSystemInfoForm : public QDialog {
public:
    explicit TkxSystemInfoForm(QWidget* parent = nullptr);
    QString ServerText() const;
    QString ClientText() const;
    QString RemoteText() const;

private:
    QPlainTextEdit* m_server;
    QPlainTextEdit* m_client;
    QLabel* m_remote;
};

} // namespace app
