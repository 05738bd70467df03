// The program's application object: a QApplication whose event dispatch
// hands every exception that escapes an event handler to the application
// exception handler (HandleApplicationException), so that the event loop
// goes on after the user has seen the message.
#pragma once

#include <QApplication>

class TkxApplication : public QApplication {
public:
    TkxApplication(int& argc, char** argv);
    ~TkxApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};
