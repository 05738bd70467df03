// The program's main window with a module window open in it, grabbed to a
// picture that shows how the two look together.
#include "app/ui/qzMainForm.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace app;

// Runs on a TkxApplication and drives a shown main form, with AutoStart off, in two tests. The
// first registers a small module window, opens it by its class name, checks that it sits in the
// form's MDI area and then measures its title bar and label in a grab of the form. The second
// looks up toolbar actions by name and triggers them on a line edit placed in that area, reading
// the results from the edit and the system clipboard.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class TqzTST001 : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    // Null until mfOnCreate runs; the test hands it to the check of shown controls, so it must be
    // set before the grab.
    QLabel* Label = nullptr;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Ventana de prueba"));
        auto* layout = new QVBoxLayout(ClientArea());
        // Created without a parent: adding it to the layout makes the client area its parent,
        // which then deletes it.
        Label = new QLabel(QStringLiteral("Módulo de prueba abierto en la ventana principal"));
        Label->setObjectName(QStringLiteral("Label"));
        layout->addWidget(Label);
        resize(360, 180);
    }
};

TEST(qzMainForm, ModuleOpensAsMdiChildAndShowsInTheScreenshot)
{
    TqzMainForm form;
    form.AutoStart = false; // no login: only the frame and its MDI area
    form.show();
    // Has to come before OpenModule, which gets the class only as this string.
    RegisterModuleClass<TqzTST001>(QStringLiteral("TqzTST001"));

    auto* w = dynamic_cast<TqzTST001*>(OpenModule(QStringLiteral("TqzTST001")));
    // The cast gives null for another window type as well as for no window, so the test stops here
    // before using it.
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->SubWindow(), nullptr);
    EXPECT_EQ(w->SubWindow()->mdiArea(), form.MdiArea());
    EXPECT_TRUE(form.MdiArea()->subWindowList().contains(w->SubWindow()));
    EXPECT_TRUE(w->SubWindow()->isVisible());
    // Lets pending layout and paint events run, so that the grab shows the finished window.
    QCoreApplication::processEvents();

    const QPixmap shot = QPixmap::fromImage(KxCheckedShot(&form));
    ASSERT_FALSE(shot.isNull());
    // The picture is measured in device pixels and the form in logical ones: at a ratio of 2, an
    // 800x600 form gives 1600x1200.
    EXPECT_EQ(shot.size(), form.size() * shot.devicePixelRatio());
    const QString file = KxScreenshotPath(QStringLiteral("VURaru_screenshot.png"));
    ASSERT_TRUE(shot.save(file, "PNG"));
    // The module window shows whole inside the MDI area, its title bar and
    // its label with their text.
    EXPECT_TRUE(KxRectIn(form.MdiArea()->viewport(), &form).contains(KxRectIn(w->SubWindow(), &form)));
    const QImage image = shot.toImage();
    const QRect window = KxRectIn(w->SubWindow(), &form);
    const QRect client = KxRectIn(w, &form);
    // The strip between the top of the subwindow and the top of its content is the title bar: with
    // tops at 50 and 80 it is 30 pixels high.
    EXPECT_GT(KxInkPixels(image, QRect(window.left(), window.top(), window.width(), client.top() - window.top())), 20);
    EXPECT_EQ(KxControlsShownProblems(image, &form, {w->Label}).toStdString(), "");

    w->SubWindow()->close();
    // Carries out any deletion the close has posted now, while the main form still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The toolbar's clipboard buttons, after the windows' list, work on the
// edit control that has the focus.
TEST(qzMainForm, CutCopyAndPasteWorkOnTheFocusedField)
{
    TqzMainForm form;
    form.AutoStart = false;
    form.show();
    QStringList texts;
    // Actions shown by something other than a tool button, such as separators, fail the cast and
    // are left out of the list.
    for (QAction* a : form.CoolBar()->actions())
        if (auto* b = qobject_cast<QToolButton*>(form.CoolBar()->widgetForAction(a))) texts << b->text().trimmed();
    ASSERT_GE(texts.size(), 6);
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"Menú", "Ventanas", "Cortar", "Copiar", "Pegar", "Deshacer"}));
    EXPECT_EQ(form.Action(QStringLiteral("EditCut1"))->toolTip(), QStringLiteral("Cortar (Ctrl+X)"));
    EXPECT_EQ(form.Action(QStringLiteral("EditCopy1"))->toolTip(), QStringLiteral("Copiar (Ctrl+C)"));
    EXPECT_EQ(form.Action(QStringLiteral("EditPaste1"))->toolTip(), QStringLiteral("Pegar (Ctrl+V)"));

    auto* edit = new QLineEdit(QStringLiteral("Calle Mayor 7"), form.MdiArea());
    edit->show();
    form.activateWindow();
    edit->setFocus();
    QCoreApplication::processEvents();
    // Setting the focus takes effect only in an active window, and the edit actions below depend
    // on it.
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->setSelection(6, 5); // "Mayor"
    // Only the selected word goes, so the spaces on both sides of it stay and the text keeps two
    // in a row.
    form.Action(QStringLiteral("EditCut1"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("Calle  7"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Mayor"));
    edit->setSelection(0, 5); // "Calle"
    form.Action(QStringLiteral("EditCopy1"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Calle"));
    // Moving the cursor also drops the selection; otherwise the paste would replace "Calle"
    // instead of adding it at the end.
    edit->setCursorPosition(edit->text().size());
    form.Action(QStringLiteral("EditPaste1"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("Calle  7Calle"));
}

} // namespace
