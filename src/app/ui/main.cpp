#include "app/appSchema.h"
#include "app/ui/appProgram.h"
#include "app/ui/appTranslations.h"
#include "app/ui/qzMainForm.h"
#include "app/ui/qzSplash.h"

#include "framework/windows/kxApplication.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/windows/kxDBErrGui.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/windows/kxDlgs.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <future>

using namespace app;


int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    TkxApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VAVAZ"));
    QApplication::setApplicationName(QStringLiteral("ZIZIZUVI"));
    // The program's own name: the title bars show it beside each window's
    // caption ("Clientes — VURaru"); captions and boxes keep "ZEV sql".
    QApplication::setApplicationDisplayName(QStringLiteral("VURaru"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    // The program's icon is read on a thread of its own while the start goes
    // on (its first image read looks up Qt's image plugins); every window
    // gets it before the splash shows.
    std::future<QImage> icon = std::async(std::launch::async, [] { return QImage(QStringLiteral(":/icon/vuraru.png")); });
    // The publisher's site: the about box shows it and opens it.
    MakerWebAddress() = QStringLiteral("www.vavaz.example");

    try {
        // Qt's dialogs in Spanish; without the translations they stay in
        // English but for their standard buttons, which the program words
        // itself.
        InstallQtTranslations(app);
        InstallSpanishStandardButtons(app);
        InitLocaleSettings();
        // The database opens while the libraries register and the windows
        // are built; the login takes the connection.
        OpenDatabaseAhead(QApplication::arguments().mid(1));
        // The libraries register on a thread of their own while the splash
        // is built and painted: the splash reads nothing they register, and
        // the main window is built once they are all registered. The same
        // thread then works out the preparation's fingerprint for the
        // profile's backend, which the login's connection waits for.
        const TkxBackend backend = DBSettings().Backend;
        std::promise<void> registering;
        std::future<void> registered = registering.get_future();
        // Joined when main ends, after the login took the fingerprint.
        std::future<void> registrationThread = std::async(std::launch::async, [&registering, backend] {
            std::function<void()> fingerprint;
            try {
                RegisterLibraries(ProgramLibraries());
                fingerprint = WorkOutPreparationOnCaller(backend);
            } catch (...) {
                registering.set_exception(std::current_exception());
                return;
            }
            registering.set_value();
            fingerprint();
        });
        SetMessageBoxCaption(QStringLiteral("ZEV sql"));
        InstallWidgetMessagePresenter();
        // The splash shows from the first moment; the login closes it. It is
        // built while the icon is still being read, and gets the icon, as
        // every window does, before it shows.
        auto* splash = new TSplashForm;
        SetStartSplash(splash);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.get())));
        splash->show();
        splash->repaint();
        try {
            registered.get();
        } catch (...) {
            // A library that cannot register ends the start as before, with
            // its message and no splash.
            SetStartSplash(nullptr);
            delete splash;
            throw;
        }
        TqzMainForm form;
        InstallWidgetExceptionHandling(form.MdiArea());
        // The command line (without the program's name) before the profile it names.
        form.Create(QApplication::arguments().mid(1));
        // The start runs at once; the main window shows under the first
        // window the start paints (the login form), not before it. A start
        // without windows (service mode) shows it at once.
        form.AutoStart = false;
        if (form.ServiceMode()) form.show();
        else ShowAfterFirstStartWindow(&form);
        QTimer::singleShot(0, &form, [&form] { form.Start(); });
        return app.exec();
    } catch (const std::exception& e) {
        HandleApplicationException(nullptr, e);
        return 1;
    }
}
