// Qt's Spanish translations at start: loaded from Qt's translations folder
// when the file is there, left out (Qt's English texts) when it is not; the
// standard buttons Spanish in either case.
#include "app/ui/appTranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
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

// Without Qt's file (an empty folder) the standard buttons of a button box
// read the program's Spanish words, and they still do with Qt's file loaded.
TEST(QtTranslations, StandardButtonsAreSpanishWhateverQtShips)
{
    auto texts = [] {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No);
        QStringList list;
        for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Yes, QDialogButtonBox::No})
            list << box.button(which)->text().remove(u'&');
        return list;
    };
    const QStringList spanish{QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), QStringLiteral("Sí"),
                              QStringLiteral("No")};
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ASSERT_EQ(InstallQtTranslations(*QCoreApplication::instance(), empty.path()), nullptr);
    ASSERT_EQ(texts(), (QStringList{"OK", "Cancel", "Yes", "No"})); // Qt's own words
    auto remove = [](QTranslator* translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    };
    QTranslator* buttons = InstallSpanishStandardButtons(*QCoreApplication::instance());
    EXPECT_EQ(texts(), spanish);
    remove(buttons);
    // As the program starts: Qt's file (when the machine has it), then the buttons.
    QTranslator* qt = InstallQtTranslations(*QCoreApplication::instance());
    buttons = InstallSpanishStandardButtons(*QCoreApplication::instance());
    EXPECT_EQ(texts(), spanish);
    remove(buttons);
    if (qt) remove(qt);
}
