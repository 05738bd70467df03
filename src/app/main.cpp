#include "qzMainForm.h"

#include "kxDB.h"
#include "kxExceptions.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VAVAZ"));
    QApplication::setApplicationName(QStringLiteral("ZIZIZUVI"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZEV sql"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));

    TqzMainForm form;
    DBApplicationName() = QStringLiteral("ZEV sql - Default");
    try {
        form.ConnectDatabase();
    } catch (const EkxBase& e) {
        QMessageBox::critical(nullptr, QStringLiteral("ZEV sql"), e.Message());
        return 1;
    }
    form.show();
    return app.exec();
}
