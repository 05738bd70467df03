/*
 * Starts the desktop program: it prepares the time zone, the allocator and the application's
 * identity, loads the database profile the command line selects, then builds the main window,
 * connects it to the database and enters the event loop. A std::exception that escapes these steps
 * is reported and ends the process with code 1.
 */
#include "qzMainForm.h"
#include "qzProfile.h"

#include "kxApplication.h"
#include "kxDB.h"
#include "kxDBErr.h"
#include "kxDBErrGui.h"
#include "kxExceptions.h"
#include "kxDlgs.h"
#include "kxMessages.h"
#include "kxUtils.h"


int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    TkxApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VAVAZ"));
    QApplication::setApplicationName(QStringLiteral("ZIZIZUVI"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZEV sql"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));

    try {
        InitLocaleSettings();
        SetMessageBoxCaption(QStringLiteral("ZEV sql"));
        InstallWidgetMessagePresenter();
        LoadDatabaseProfile(ProfileFromArguments(QApplication::arguments()));
        TqzMainForm form;
        // Takes the form's MDI area, so it can only follow the form; errors before this point,
        // such as a failed profile load, go straight to the catch.
        InstallWidgetExceptionHandling(form.MdiArea());
        form.ConnectDatabase();
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        HandleApplicationException(nullptr, e);
        return 1;
    }
}
