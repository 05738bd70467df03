// The splash form and its login mode, and the server connection dialog.
#include "app/ui/kxAbout.h"
#include "app/ui/kxDlgServerConnect.h"
#include "app/qzProperties.h"
#include "app/ui/qzSplash.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include "app/qzProperties.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Exercises the splash form as a status display and as a login dialog, then the server connection
// dialog and the about box. Modal logins are answered by timers queued before the call, since
// LoginDialog returns only when the form closes. The start splash, the message presenter, the
// publisher's address and the browser hook are shared by the whole program, so tests that replace
// them set them back or clear them.
TEST(Splash, StatusWithBlanksOnlyHidesTheStatusLine)
{
    TSplashForm form;
    form.show();
    form.SetStatus(QStringLiteral("Conectando..."));
    EXPECT_TRUE(form.StatusVisible());
    form.SetStatus(QStringLiteral("   "));
    EXPECT_FALSE(form.StatusVisible());
}

TEST(Splash, ALoginFormThatShowsClosesTheStartSplash)
{
    // Allocated on the heap because the login's appearance leads to its deletion; the QPointer
    // below turns null when that happens.
    auto* start = new TSplashForm;
    SetStartSplash(start);
    start->show();
    QPointer<TSplashForm> watch(start);
    TSplashForm login;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(StartSplash(), nullptr);
        login.UserEdit()->setText(QStringLiteral("ana"));
        login.PasswordEdit()->setText(QStringLiteral("clave"));
        login.OkButton()->click();
    });
    // The name passed in is a starting value, which the typed one replaces on acceptance.
    QString user = QStringLiteral("Admin"), password;
    EXPECT_TRUE(login.LoginDialog(user, password));
    EXPECT_EQ(user, QStringLiteral("ana"));
    EXPECT_EQ(password, QStringLiteral("clave"));
    // The typed password does not stay in the form.
    EXPECT_TRUE(login.PasswordEdit()->text().isEmpty());
    // The splash is deleted through a posted event, which has to be delivered here before the
    // pointer can be seen to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(Splash, TheMainWindowShowsOnceTheFirstStartWindowHasBeenPainted)
{
    QWidget main;
    auto* start = new TSplashForm;
    SetStartSplash(start);
    start->show();
    // Arms the showing of the main window; the steps below try which paint event sets it off.
    ShowAfterFirstStartWindow(&main);
    // The splash painting again, or a window that is no dialog, shows nothing.
    start->SetStatus(QStringLiteral("Conectando..."));
    QWidget other;
    other.show();
    // Gives the splash and the plain window time to paint, so that a wrong trigger would have
    // shown the main window by now.
    QTest::qWait(20);
    EXPECT_FALSE(main.isVisible());

    // The login form: not before its paint, at once after it.
    TSplashForm login(&main);
    bool paintedFirst = false, shownAfter = false;
    QTimer::singleShot(0, [&] {
        // Read at the first turn of the login's event loop, before the wait below lets further
        // events through.
        paintedFirst = !main.isVisible();
        // Keeps handling events until the main window appears, for at most two seconds, while the
        // login stays open.
        QTest::qWaitFor([&] { return main.isVisible(); }, 2000);
        shownAfter = main.isVisible();
        login.reject();
    });
    QString user, password;
    login.LoginDialog(user, password);
    EXPECT_TRUE(paintedFirst);
    EXPECT_TRUE(shownAfter);

    // Once only: a later dialog leaves a hidden main window hidden.
    main.hide();
    TSplashForm again(&main);
    // The 50 ms leave the dialog time to be painted, so that a second showing of the main window
    // would be noticed.
    QTimer::singleShot(50, [&] { again.reject(); });
    again.LoginDialog(user, password);
    EXPECT_FALSE(main.isVisible());
    SetStartSplash(nullptr);
}

TEST(Splash, CancellingTheLoginGivesFalse)
{
    TSplashForm login;
    QTimer::singleShot(0, [&] { login.reject(); });
    QString user, password;
    EXPECT_FALSE(login.LoginDialog(user, password));
}

TEST(ServerDialog, UserAndPasswordAreClearedUnderSystemAuthenticationAndOkNeedsAWorkingConnection)
{
    // Answers every message with OK, so that the failed connection below opens no box that would
    // wait for a user.
    TkxMessagePresenter saved = SetMessagePresenter([](const TkxMessageRequest&) { return mrOk; });
    TfrmServerConnect dialog;
    dialog.SetBackend(TkxBackend::PostgreSQL);
    int tries = 0;
    bool fail = true;
    QString seenUser;
    // Stands in for the real connection attempt. It reads the flag by reference, so clearing the
    // flag later makes the same hook succeed, and it notes the user the dialog holds during the
    // attempt.
    dialog.TestConnection = [&](const TfrmServerConnect& d) {
        ++tries;
        seenUser = d.UserId();
        if (fail) throw EDBConnectionLost(QStringLiteral("could not connect to server"));
    };
    dialog.UserPasswordButton()->setChecked(true);
    // An empty user is proposed; never a password.
    EXPECT_EQ(dialog.UserId(), QStringLiteral("postgres"));
    EXPECT_TRUE(dialog.Password().isEmpty());
    dialog.SetPassword(QStringLiteral("secreta"));
    dialog.AcceptClicked();
    EXPECT_EQ(tries, 1);
    // The dialog is never executed, so its result stays 0 until something accepts it.
    EXPECT_EQ(dialog.result(), 0); // stays open after a failed connection
    // Switching the mode must drop the user and the password typed before: the second attempt has
    // to see an empty user.
    dialog.IntegratedButton()->setChecked(true);
    fail = false;
    dialog.AcceptClicked();
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(seenUser.isEmpty());
    EXPECT_TRUE(dialog.Password().isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    SetMessagePresenter(saved);
}

TEST(About, TextsOfTheAboutBox)
{
    TkxfrmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Acerca de ZEV sql"));
    EXPECT_EQ(about.AppNameText(), QStringLiteral("ZEV sql - Gestión Empresarial y Financiera"));
    EXPECT_TRUE(about.DBVersionText().endsWith(QStringLiteral("): %1.%2").arg(app::kDatabaseVersion).arg(app::kDatabaseRevision)))
        << about.DBVersionText().toStdString();
}

// The web label shows the publisher's address and a click opens it in the
// browser, "http://www." put in front of a bare name; without an address
// the label is hidden.
TEST(About, TheWebLabelOpensThePublishersAddress)
{
    QList<QUrl> opened;
    const auto savedHook = DesktopOpenHook();
    // Records the address instead of starting a browser, and returns true to report it as opened.
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const QString savedAddress = MakerWebAddress();
    // The accessor gives a reference, so this changes the value for the whole program; the copy
    // above restores it at the end.
    MakerWebAddress() = QStringLiteral("editorial.example");
    {
        TkxfrmAbout about;
        about.show();
        ASSERT_NE(about.WebLabel(), nullptr);
        EXPECT_TRUE(about.WebLabel()->isVisible());
        EXPECT_EQ(about.WebLabel()->text(), QStringLiteral("editorial.example"));
        const QPointF at = about.WebLabel()->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, about.WebLabel()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, about.WebLabel()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // Sent straight to the label, press before release, so both have been handled when the
        // list of addresses is checked.
        QCoreApplication::sendEvent(about.WebLabel(), &press);
        QCoreApplication::sendEvent(about.WebLabel(), &release);
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.editorial.example"))});
    }
    // The first about box is already destroyed; the next one is built with the address empty.
    MakerWebAddress().clear();
    {
        TkxfrmAbout about;
        about.show();
        EXPECT_FALSE(about.WebLabel()->isVisible());
    }
    MakerWebAddress() = savedAddress;
    DesktopOpenHook() = savedHook;
}

} // namespace
