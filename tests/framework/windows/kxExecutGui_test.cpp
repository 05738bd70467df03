/*
 * Checks that links and documents reach the desktop and that outgoing mail passes through a review
 * form. URL handlers registered with QDesktopServices catch what would be opened, so no browser or
 * viewer starts. The hooks are process-wide functions reached by reference, which the fixture
 * saves, installs and restores around each test. Modal forms are closed by a timer queued before
 * the blocking call.
 */
#include "framework/windows/kxExecutGui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    // Overwritten on each call, so it tells about the last URL opened.
    bool cursorWasBusy = false;
public slots:
    void Open(const QUrl& url)
    {
        urls << url;
        // Sampled here because the busy cursor lasts only while the link is being opened.
        // overrideCursor returns null when none is set, hence the first test.
        cursorWasBusy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    }
};

// Presses the button of that caption on the modal form once it shows.
void PressLater(const QString& caption)
{
    QTimer::singleShot(0, [caption] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == caption) b->click();
    });
}

class ExecuteHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before InstallExecuteHooks replaces them, otherwise TearDown would restore the
        // installed ones.
        m_open = DesktopOpenHook();
        m_review = MailReviewHook();
        InstallExecuteHooks();
    }
    void TearDown() override
    {
        DesktopOpenHook() = m_open;
        MailReviewHook() = m_review;
    }

private:
    std::function<bool(const QUrl&)> m_open;
    std::function<bool(TkxMailMessage&)> m_review;
};

} // namespace

TEST_F(ExecuteHooks, DocumentsAndAddressesGoToTheDesktop)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("nota.txt"));
    QFile f(doc);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();

    ExecuteLink(3, QStringLiteral("www.ejemplo.es"));
    ExecuteLink(1, doc);
    // Unregistered before the ASSERT, which can leave the test early, because the catcher is a
    // local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("http://www.ejemplo.es")));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(doc));
    EXPECT_TRUE(catcher.cursorWasBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Message returns the edited subject and body with the untouched copy address and full attachment
// path, though the label shows just the file name.
TEST_F(ExecuteHooks, TheReviewFormSendsWhatTheUserLeaves)
{
    const TkxMailMessage original{QStringLiteral("ana@x.es"), QStringLiteral("b@y.es"), QStringLiteral("Factura 3"),
                                  QStringLiteral("Hola"), QStringLiteral("/tmp/Factura 3.pdf")};
    TkxMailReviewForm form(original);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Enviar Correo"));
    EXPECT_EQ(form.edtTo->text(), QStringLiteral("ana@x.es"));
    EXPECT_EQ(form.lblAttachment->text(), QStringLiteral("Factura 3.pdf"));
    form.edtSubject->setText(QStringLiteral("Factura 3 corregida"));
    form.memBody->setPlainText(QStringLiteral("Adjunta"));
    const TkxMailMessage m = form.Message();
    EXPECT_EQ(m.Subject, QStringLiteral("Factura 3 corregida"));
    EXPECT_EQ(m.Body, QStringLiteral("Adjunta"));
    EXPECT_EQ(m.Cc, QStringLiteral("b@y.es"));
    EXPECT_EQ(m.Attachment, QStringLiteral("/tmp/Factura 3.pdf"));

    TkxMailMessage msg = original;
    PressLater(QStringLiteral("Cancelar"));
    EXPECT_FALSE(MailReviewHook()(msg));
    PressLater(QStringLiteral("Enviar"));
    EXPECT_TRUE(MailReviewHook()(msg));
    // The hook builds its own form from msg, so the edits made in the first form do not appear
    // here.
    EXPECT_EQ(msg.Subject, QStringLiteral("Factura 3"));
}

#include "kxExecutGui_test.moc"
