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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/vuraru.png")));
    // The publisher's site: the about box shows it and opens it.
    MakerWebAddress() = QStringLiteral("www.vavaz.example");

    // Qt's dialogs in Spanish; without the translations they stay in English
    // but for their standard buttons, which the program words itself.
    InstallQtTranslations(app);
    InstallSpanishStandardButtons(app);
    try {
        InitLocaleSettings();
        SetMessageBoxCaption(QStringLiteral("ZEV sql"));
        InstallWidgetMessagePresenter();
        RegisterLibraries(ProgramLibraries());
        // The splash shows from the first moment; the login closes it.
        auto* splash = new TSplashForm;
        SetStartSplash(splash);
        splash->show();
        splash->repaint();
        TqzMainForm form;
        InstallWidgetExceptionHandling(form.MdiArea());
        // The command line (without the program's name) before the profile it names.
        form.Create(QApplication::arguments().mid(1));
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        HandleApplicationException(nullptr, e);
        return 1;
    }
}
