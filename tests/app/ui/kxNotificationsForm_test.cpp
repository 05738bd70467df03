// The notifications in the main window: the pending state in status panel
// 2, the balloon in the status bar when the desktop has no tray, the list
// window (one at a time, opened also by a double click on the status bar),
// opening a notification's window from it, the refusal for another
// company's notification, "Borrar Todas", and a screenshot of the list.
// (The test program's QApplication comes from qzMainForm_test.cpp.)
#include "app/kxNotifications.h"
#include "app/ui/appUiLibrary.h"
#include "app/ui/kxNotificationsForm.h"
#include "app/ui/qzMainForm.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace app;

namespace {

// The window a notification opens.
class TqzTSTNOT1 : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void mfOnCreate() override { SetTitle(QStringLiteral("Actividades pendientes")); }
};

class NotificationsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        UiLibrary().Register();
        RegisterModuleClass<TqzTSTNOT1>(QStringLiteral("TqzTSTNOT1"));
        previous = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return 1;
        });
        form = std::make_unique<TqzMainForm>();
        form->AutoStart = false; // no login: the frame, its status bar and MDI area
        form->resize(900, 560);
        form->show();
    }
    void TearDown() override
    {
        for (QMdiSubWindow* w : form->MdiArea()->subWindowList()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form.reset();
        SetMessagePresenter(previous);
        Session() = saved;
    }

    QString Panel2() const
    {
        auto* label = form->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
        return label ? label->text() : QStringLiteral("<no panel>");
    }
    QList<TfrmNotifications*> Lists() const
    {
        QList<TfrmNotifications*> out;
        for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
            if (auto* list = qobject_cast<TfrmNotifications*>(w->widget()); list && w->isVisible()) out << list;
        return out;
    }
    QStringList OpenTitles() const
    {
        QStringList out;
        for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
            if (w->isVisible()) out << w->widget()->windowTitle();
        return out;
    }
    TDataSet* List() const { return form->Notifier()->Notifications()->DataSet(); }
    // Makes the notification with this text the current row.
    void Select(const QString& text)
    {
        ASSERT_TRUE(List()->Locate(QStringLiteral("Text"), Variant(text)));
    }
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    TkxSession saved;
    TkxMessagePresenter previous;
    QStringList messages;
    std::unique_ptr<TqzMainForm> form;
};

TEST_F(NotificationsWindow, PendingNotificationsShowInTheStatusBarAndTheListOpensOnce)
{
    EXPECT_TRUE(Panel2().isEmpty());
    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false,
                          QStringLiteral("TqzTSTNOT1"), 1);
    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes en Empresa: 2"), true,
                          false, QStringLiteral("TqzTSTNOT1"), 2);
    form->AddNotification(QStringLiteral("Error"), QStringLiteral("No se pudo leer el CRM"), true, false, QString(), 0);
    EXPECT_EQ(Panel2(), QStringLiteral("Notificación Pdte."));
    if (!form->TrayIcon()) { // no tray on this desktop: the balloon is a status bar message
        EXPECT_EQ(form->statusBar()->currentMessage(), QStringLiteral("Error: No se pudo leer el CRM"));
    } else {
        EXPECT_TRUE(form->TrayIcon()->isVisible());
    }

    // A double click on the status bar opens the list; asked again, the
    // active list is not opened twice.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), form->statusBar()->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->statusBar(), &dbl);
    Settle();
    ASSERT_EQ(Lists().size(), 1);
    form->ShowNotifications();
    Settle();
    ASSERT_EQ(Lists().size(), 1);
    TfrmNotifications* list = Lists().first();
    EXPECT_EQ(list->Title(), QStringLiteral("Notificaciones"));
    EXPECT_EQ(list->GetGridDataSet(), List());
    EXPECT_EQ(list->GetDefaultColumns(), QStringLiteral("Title;Text;"));
    EXPECT_EQ(List()->RecordCount(), 3);

    const QPixmap shot = QPixmap::fromImage(KxCheckedShot(form.get()));
    ASSERT_FALSE(shot.isNull());
    const QString file = KxScreenshotPath(QStringLiteral("notifications_screenshot.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_FALSE(QImage(file).isNull());

    // Another company's notification only tells which company to open.
    Select(QStringLiteral("Hay Actividades Pendientes en Empresa: 2"));
    list->GridDblClick();
    Settle();
    EXPECT_EQ(messages, QStringList{"Para abrir el modulo asociado a esta notificación debe primero cambiar a la "
                                    "empresa: 2"});
    EXPECT_EQ(List()->RecordCount(), 3);
    EXPECT_FALSE(OpenTitles().contains(QStringLiteral("Actividades pendientes")));

    // Without a window to open: nothing.
    Select(QStringLiteral("No se pudo leer el CRM"));
    list->GridDblClick();
    Settle();
    EXPECT_EQ(List()->RecordCount(), 3);
    EXPECT_EQ(messages.size(), 1);

    // The open company's: its window opens and the row goes; the list stays.
    Select(QStringLiteral("Hay Actividades Pendientes"));
    list->GridDblClick();
    Settle();
    EXPECT_TRUE(OpenTitles().contains(QStringLiteral("Actividades pendientes")));
    EXPECT_EQ(List()->RecordCount(), 2);
    EXPECT_FALSE(form->Notifier()->Notifications()->Exists(QStringLiteral("CRM"),
                                                            QStringLiteral("Hay Actividades Pendientes"), 1));
    EXPECT_EQ(Lists().size(), 1);
    EXPECT_TRUE(form->Notifier()->NotificationsPending());

    // "Borrar Todas": the list closes and the pending state ends.
    QAction* clear = list->findChild<QAction*>(QStringLiteral("actBorrarTodas"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Borrar Todas"));
    clear->trigger();
    Settle();
    EXPECT_TRUE(Lists().isEmpty());
    EXPECT_FALSE(form->Notifier()->NotificationsPending());
    EXPECT_TRUE(List()->IsEmpty());
    EXPECT_TRUE(Panel2().isEmpty());
}

TEST_F(NotificationsWindow, OpeningTheLastNotificationClosesTheListAndEndsThePendingState)
{
    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false,
                          QStringLiteral("TqzTSTNOT1"), 1);
    form->ShowNotifications();
    Settle();
    ASSERT_EQ(Lists().size(), 1);
    Lists().first()->GridDblClick();
    Settle();
    EXPECT_TRUE(Lists().isEmpty());
    EXPECT_TRUE(OpenTitles().contains(QStringLiteral("Actividades pendientes")));
    EXPECT_FALSE(form->Notifier()->NotificationsPending());
    EXPECT_TRUE(Panel2().isEmpty());
    if (form->TrayIcon()) {
        EXPECT_FALSE(form->TrayIcon()->isVisible());
    }
}

TEST_F(NotificationsWindow, ClosingTheListKeepsItsNotifications)
{
    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false,
                          QStringLiteral("TqzTSTNOT1"), 1);
    form->ShowNotifications();
    Settle();
    ASSERT_EQ(Lists().size(), 1);
    Lists().first()->SubWindow()->close();
    Settle();
    EXPECT_TRUE(Lists().isEmpty());
    EXPECT_TRUE(List()->Active());
    EXPECT_EQ(List()->RecordCount(), 1);
    // Still known: the same notification is not kept twice.
    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false,
                          QStringLiteral("TqzTSTNOT1"), 1);
    EXPECT_EQ(List()->RecordCount(), 1);
    form->ShowNotifications();
    Settle();
    ASSERT_EQ(Lists().size(), 1);
    EXPECT_EQ(List()->RecordCount(), 1);
}

TEST_F(NotificationsWindow, AWindowClassThatDoesNotExistLeavesTheRow)
{
    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Ventana inexistente"), true, false,
                          QStringLiteral("TqzNOEXISTE"), 0);
    form->ShowNotifications();
    Settle();
    ASSERT_EQ(Lists().size(), 1);
    EXPECT_ANY_THROW(Lists().first()->GridDblClick());
    EXPECT_EQ(List()->RecordCount(), 1);
    EXPECT_EQ(Lists().size(), 1);
    EXPECT_TRUE(form->Notifier()->NotificationsPending());
}

} // namespace
