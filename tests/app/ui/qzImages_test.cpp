// The shared pictures: made once by the main window's settings load, owned
// by it, never shown; their IcoDash is the icon of the module windows.
#include "app/ui/qzImages.h"
#include "app/ui/qzMainForm.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestSecrets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace app;

namespace {

// Follows the shared pictures through the life of a real main window: absent before Create,
// present after it, gone with the form. The Pictures fixture gives the tests a temporary settings
// folder and puts the global session and database settings back afterwards. This small module
// window sets a title and a label but no icon, so the icon found on it comes from the framework.
class TqzTstIcono : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Ventana con icono"));
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(new QLabel(QStringLiteral("Módulo de prueba")));
    }
};

QImage IconImage(const QIcon& icon)
{
    // QIcon has no comparison of its own, so icons are compared as pixels, at one size and in one
    // format.
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a form is created, so that the settings it loads come from the empty
        // temporary folder and not from the user's profile.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Held as copies, since the forms change the global objects in place.
        m_session = Session();
        m_db = DBSettings();
    }
    void TearDown() override
    {
        Session() = m_session;
        DBSettings() = m_db;
    }
    QTemporaryDir config;
    TkxTestSecretStore secrets;

private:
    TkxSession m_session;
    TkxConnectionSettings m_db;
};

TEST_F(Pictures, TheMainWindowsSettingsLoadMakesThemOnceAndOwnsThem)
{
    EXPECT_EQ(FrmEVavazImagenes(), nullptr);
    auto form = std::make_unique<TqzMainForm>();
    form->AutoStart = false;
    EXPECT_EQ(form->Images(), nullptr);
    form->Create({});
    TFrmEVavazImagenes* images = form->Images();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->parent(), form.get());
    EXPECT_EQ(FrmEVavazImagenes(), images);
    // A second load must keep the same object; the count of children below would also reveal an
    // extra one that Images() does not return.
    form->LoadSettings();
    EXPECT_EQ(form->Images(), images);
    EXPECT_EQ(form->findChildren<TFrmEVavazImagenes*>().size(), 1);

    // Never shown, not even with the main window.
    form->show();
    // Qt shows a child widget along with its parent unless it was hidden explicitly, so this is
    // checked only after the form is up.
    QCoreApplication::processEvents();
    EXPECT_FALSE(images->isVisible());

    // Small pictures, each of its own.
    EXPECT_FALSE(images->Image1().isNull());
    EXPECT_FALSE(images->ImgChek().isNull());
    EXPECT_FALSE(images->IcoDash().isNull());
    ASSERT_FALSE(images->imgCheckOn().isNull());
    ASSERT_FALSE(images->imgCheckOff().isNull());
    EXPECT_EQ(images->imgCheckOn().size(), images->imgCheckOff().size());
    EXPECT_LE(images->imgCheckOn().width(), 16);
    EXPECT_NE(images->imgCheckOn().toImage(), images->imgCheckOff().toImage());
    const QImage off = images->imgCheckOff().toImage();
    // Samples the middle of the box, pixel (8, 8) in a picture of 16 by 16, where a tick would
    // leave its mark.
    EXPECT_EQ(off.pixelColor(off.width() / 2, off.height() / 2), QColor(Qt::white));

    // QPointer turns null when its object is deleted, whereas `images` would dangle after the
    // reset.
    QPointer<TFrmEVavazImagenes> watch(images);
    form.reset();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(FrmEVavazImagenes(), nullptr);
}

TEST_F(Pictures, ModuleWindowsCarryTheDashIcon)
{
    RegisterModuleClass<TqzTstIcono>(QStringLiteral("TqzTSTICO"));
    auto form = std::make_unique<TqzMainForm>();
    form->AutoStart = false;
    form->Create({});
    form->show();
    ASSERT_NE(form->Images(), nullptr);
    // A copy of the pixels, still valid for the last comparison, when the form and its pictures
    // are gone.
    const QImage dash = IconImage(form->Images()->IcoDash());
    ASSERT_FALSE(dash.isNull());

    TkxModuleForm* w = OpenModule(QStringLiteral("TqzTSTICO"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(IconImage(w->windowIcon()), dash);
    ASSERT_NE(w->SubWindow(), nullptr);
    EXPECT_EQ(IconImage(w->SubWindow()->windowIcon()), dash);
    w->SubWindow()->close();
    // No event loop runs here, so deletions put off by the close are carried out now, before the
    // main window goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without the main window's pictures a module window keeps the
    // application's icon.
    form.reset();
    TkxModuleForm* alone = CreateModule(QStringLiteral("TqzTSTICO"));
    ASSERT_NE(alone, nullptr);
    EXPECT_NE(IconImage(alone->windowIcon()), dash);
    // Created directly, with no main window to own it, so the test frees it.
    FreeModule(alone);
}

} // namespace
