// The program's main window with a module window open in it, grabbed to a
// picture that shows how the two look together.
#include "app/ui/qzMainForm.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace app;

std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class TqzTST001 : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Ventana de prueba"));
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(new QLabel(QStringLiteral("Módulo de prueba abierto en la ventana principal")));
        resize(360, 180);
    }
};

TEST(qzMainForm, ModuleOpensAsMdiChildAndShowsInTheScreenshot)
{
    TqzMainForm form;
    form.AutoStart = false; // no login: only the frame and its MDI area
    form.show();
    RegisterModuleClass<TqzTST001>(QStringLiteral("TqzTST001"));

    TkxModuleForm* w = OpenModule(QStringLiteral("TqzTST001"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->SubWindow(), nullptr);
    EXPECT_EQ(w->SubWindow()->mdiArea(), form.MdiArea());
    EXPECT_TRUE(form.MdiArea()->subWindowList().contains(w->SubWindow()));
    EXPECT_TRUE(w->SubWindow()->isVisible());
    QCoreApplication::processEvents();

    const QPixmap shot = form.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), form.size() * shot.devicePixelRatio());
    const QString file = KxScreenshotPath(QStringLiteral("VURaru_screenshot.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    EXPECT_FALSE(QImage(file).isNull());

    w->SubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
