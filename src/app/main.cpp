#include "qzMainForm.h"
#include "qzProfile.h"

#include "kxDB.h"
#include "kxExceptions.h"
#include "kxDlgs.h"
#include "kxMessages.h"
#include "kxUtils.h"

#include <QApplication>

int main(int argc, char** argv)
{
    InitTimeZone();
    QApplication app(argc, argv);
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
        form.ConnectDatabase();
        form.show();
        return app.exec();
    } catch (const EkxBase& e) {
        ShowError(e.Message(), QString());
        return 1;
    }
}
