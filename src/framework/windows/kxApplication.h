// The program's application object: a QApplication whose event dispatch
// hands every exception that escapes an event handler to the application
// exception handler (HandleApplicationException), so that the event loop
// goes on after the user has seen the message. It also gives the program's
// dialogs the keys of its record windows (TkxDialogKeys).
#pragma once

#include <QApplication>

class QDialog;

class TkxApplication : public QApplication {
public:
    TkxApplication(int& argc, char** argv);
    ~TkxApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

// Enter in a field of a dialog with several fields moves to the next field,
// as in the program's record windows; the default button takes Enter only
// where the user is on a button (or in a dialog with one field). The
// application installs it on itself; a dialog whose Enter must press its
// default button from any field (a search box) says so with
// SetEnterPressesDefault.
class TkxDialogKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs TkxDialogKeys on the application (once).
void InstallDialogKeys(QCoreApplication& application);
void SetEnterPressesDefault(QDialog* dialog);
