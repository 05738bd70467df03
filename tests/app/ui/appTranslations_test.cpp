// Qt's Spanish translations at start: loaded from Qt's translations folder
// when the file is there, left out (Qt's English texts) when it is not.
#include "app/ui/appTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace app;

TEST(QtTranslations, SpanishDialogsWhenQtShipsTheirTranslation)
{
    // The standard buttons of Qt's dialogs, as Qt's Spanish file words them.
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(cancel(), QStringLiteral("Cancel"));

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(InstallQtTranslations(*QCoreApplication::instance(), empty.path()), nullptr);
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_es.qm")))
        GTEST_SKIP() << "Qt's Spanish translations are not installed (qt6-translations-l10n)";
    QTranslator* translator = InstallQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(cancel(), QStringLiteral("Cancelar"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
