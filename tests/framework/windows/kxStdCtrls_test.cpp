/*
 * Checks how speed buttons, labels and push buttons behave on a form and in the text a form is
 * stored as. A speed button can be bound to an action, whose caption it may or may not follow, and
 * can open a module: the click event runs first, then the window is created by its registered name
 * and receives the dock caller of the data window holding the button. The fixture supplies the
 * class registration and the MDI area, and two globals record what was opened, so they are reset
 * before each test. The last tests need no MDI area: they write controls to text, read them into
 * another form and check a label's size.
 */
#include "framework/windows/kxStdCtrls.h"

#include "framework/windows/kxModulsDB.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModuls.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The module code creates the window from its name, so a test holds no pointer to it. The
// constructor leaves its trace in these two variables instead.
int gOpened = 0;
QObject* gOpenedCaller = nullptr;

// The window a speed button opens.
class TqzOpened : public TkxModuleForm {
public:
    TqzOpened(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded)
    {
        ++gOpened;
        gOpenedCaller = caller;
    }
};

// A data window: its DockCaller is what the windows it opens receive.
class TqzHost : public TkxModuleDBForm {
public:
    using TkxModuleDBForm::TkxModuleDBForm;
    // DockCaller is set by a derived class here so that a test can give the host a caller without
    // really being opened from a document.
    void SetDockCaller(QObject* caller) { DockCaller = caller; }
};

// Each test has a main window with an MDI area in which modules open.
class SpeedButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStandardControlClasses();
        // This is the name the buttons carry in Module; without the registration there would be no
        // window to create.
        RegisterModuleClass<TqzOpened>(u"TqzTSTSB"_s);
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        SetModuleMdiArea(area);
        Session().CurrentUserGroup = u"ADMIN"_s;
        gOpened = 0;
        gOpenedCaller = nullptr;
    }
    void TearDown() override
    {
        // The area belongs to the main window, so the global pointer to it is cleared before the
        // window is destroyed.
        SetModuleMdiArea(nullptr);
        main.reset();
        Session().CurrentUserGroup.clear();
        // No event loop runs between tests, so objects waiting for deleteLater are deleted here
        // and do not linger into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
};

TEST_F(SpeedButton, KeepsItsCaptionWhenBoundToAnAction)
{
    QWidget form;
    auto* action = new QAction(u"Imprimir documento"_s, &form);
    auto* button = new TkxSpeedButton(&form);
    // The caption is set before the action and differs from the action's text, which marks it as
    // the button's own.
    button->SetCaption(u"Imprimir"_s);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });

    button->SetAction(action);
    EXPECT_EQ(button->Caption(), u"Imprimir"_s);
    EXPECT_EQ(button->Action(), action);
    // The action's state changes keep the caption too.
    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->Caption(), u"Imprimir"_s);
    // The action is enabled again before the click further down, because click() on a disabled
    // button does nothing and the count would stay at 0.
    action->setEnabled(true);
    action->setText(u"Otro texto"_s);
    EXPECT_EQ(button->Caption(), u"Imprimir"_s);
    button->click();
    EXPECT_EQ(triggered, 1);
}

TEST_F(SpeedButton, ACaptionEqualToTheActionsFollowsIt)
{
    QWidget form;
    auto* action = new QAction(u"Guardar"_s, &form);
    auto* button = new TkxSpeedButton(&form);
    button->SetCaption(u"Guardar"_s);
    // At this moment both texts are "Guardar", so the caption counts as the action's and later
    // follows it to "Grabar". A different text at the time of binding would have been kept.
    button->SetAction(action);
    action->setText(u"Grabar"_s);
    EXPECT_EQ(button->Caption(), u"Grabar"_s);
}

TEST_F(SpeedButton, ReadingADesignKeepsTheStoredCaptionOrTakesTheActions)
{
    QWidget form;
    // The form and the action carry the names used in the text: "Form" is its root object, and
    // "actImprimir" is how the buttons find their action.
    form.setObjectName(u"Form"_s);
    auto* action = new QAction(u"Imprimir documento"_s, &form);
    action->setObjectName(u"actImprimir"_s);
    TextToComponent(u"object Form: QWidget\r\n"
                    u"  object sbOwn: TkxSpeedButton\r\n"
                    u"    Caption = 'Imprimir'\r\n"
                    u"    Action = actImprimir\r\n"
                    u"  end\r\n"
                    u"  object sbPlain: TkxSpeedButton\r\n"
                    u"    Action = actImprimir\r\n"
                    u"    Module = 'TqzVE302'\r\n"
                    u"  end\r\n"
                    u"end\r\n"_s,
                    &form);
    // This button has a caption line in the text and keeps it; the other has none and shows the
    // action's text.
    auto* own = form.findChild<TkxSpeedButton*>(u"sbOwn"_s);
    auto* plain = form.findChild<TkxSpeedButton*>(u"sbPlain"_s);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(own->Action(), action);
    EXPECT_EQ(own->Caption(), u"Imprimir"_s);
    EXPECT_EQ(plain->Action(), action);
    EXPECT_EQ(plain->Caption(), u"Imprimir documento"_s);
    EXPECT_EQ(plain->Module(), u"TqzVE302"_s);
    // The text is split into lines and compared line by line, with the two spaces of indent, so a
    // longer value that merely contains the expected one would not pass.
    const QStringList written = ComponentToText(own).split(u"\r\n"_s);
    EXPECT_TRUE(written.contains(u"  Action = actImprimir"_s));
    EXPECT_TRUE(written.contains(u"  Caption = 'Imprimir'"_s));
}

TEST_F(SpeedButton, OnADataWindowWithADockCallerOpensItsModule)
{
    TqzHost host;
    QObject document;
    document.setObjectName(u"dcDocumento"_s);
    host.SetDockCaller(&document);
    auto* button = new TkxSpeedButton(host.ClientArea());
    button->SetModule(u"TqzTSTSB"_s);
    int clicks = 0;
    button->OnClick = [&] {
        ++clicks;
        // Seeing no window opened yet from inside the event proves the order; the count after the
        // click is 1.
        EXPECT_EQ(gOpened, 0); // the event runs first
    };
    button->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(gOpened, 1);
    // The new window gets the host's dock caller, not the button or the host itself.
    EXPECT_EQ(gOpenedCaller, &document);
    EXPECT_EQ(area->subWindowList().size(), 1);
}

// Opening takes a data window, a dock caller and a module name. The three parts of this test leave
// out one of them at a time.
TEST_F(SpeedButton, WithoutADockCallerOnlyTheClickEventRuns)
{
    // No dock caller is set on the host yet, so the registered module name alone opens nothing.
    TqzHost host;
    auto* button = new TkxSpeedButton(host.ClientArea());
    button->SetModule(u"TqzTSTSB"_s);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    button->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(gOpened, 0);

    // Nor on a window that is no module window, nor without a module.
    QWidget plainForm;
    QObject document;
    auto* other = new TkxSpeedButton(&plainForm);
    other->SetModule(u"TqzTSTSB"_s);
    other->click();
    // Now the host has a caller, so the empty module name is the sole reason why nothing opens.
    host.SetDockCaller(&document);
    button->SetModule(QString());
    button->click();
    EXPECT_EQ(gOpened, 0);
}

TEST_F(SpeedButton, AModuleThatCannotOpenIsPassedOver)
{
    TqzHost host;
    QObject document;
    // The caller is set so that the click really gets as far as trying the unknown name; the
    // failure must end there, without an exception and without an empty window in the area.
    host.SetDockCaller(&document);
    auto* button = new TkxSpeedButton(host.ClientArea());
    button->SetModule(u"TqzNOEXISTE"_s);
    EXPECT_NO_THROW(button->click());
    EXPECT_EQ(area->subWindowList().size(), 0);
}

TEST(StandardControls, LabelAndButtonPropertiesMakeTheRoundTrip)
{
    RegisterStandardControlClasses();
    QWidget form;
    form.setObjectName(u"Form"_s);
    auto* edit = new TkxButton(&form);
    edit->setObjectName(u"Destino"_s);
    auto* label = new TkxLabel(&form);
    label->setObjectName(u"kxLabel1"_s);
    // The properties get values other than their defaults, since a label writes nothing for a
    // property left at its default. AutoSize is therefore switched off.
    label->SetCaption(u"&Nombre:"_s);
    label->SetAlignment(TkxLabel::taRightJustify);
    label->SetLayout(TkxLabel::tlCenter);
    label->SetWordWrap(true);
    label->SetAutoSize(false);
    label->SetFocusControl(edit);
    auto* button = new TkxButton(&form);
    button->setObjectName(u"Button1"_s);
    button->SetCaption(u"Aceptar"_s);
    button->SetDefault(true);

    // The lines each control writes (other lines, such as its place, may
    // stand among them).
    struct Case {
        QObject* component;
        // Whole lines expected in the component's text, including the indent of its properties.
        QStringList lines;
    };
    const Case cases[] = {
        {label, {u"object kxLabel1: TkxLabel"_s, u"  Caption = '&Nombre:'"_s, u"  Alignment = taRightJustify"_s,
                 u"  Layout = tlCenter"_s, u"  AutoSize = False"_s, u"  WordWrap = True"_s, u"  FocusControl = Destino"_s}},
        {button, {u"object Button1: TkxButton"_s, u"  Caption = 'Aceptar'"_s, u"  Default = True"_s}},
    };
    for (const Case& c : cases) {
        const QStringList written = ComponentToText(c.component).split(u"\r\n"_s);
        for (const QString& line : c.lines) EXPECT_TRUE(written.contains(line)) << line.toStdString();
    }

    // Read back into another form that holds the focus control.
    QWidget copy;
    copy.setObjectName(u"Form"_s);
    // The focus control is stored by name, so the second form needs its own "Destino" before the
    // text is read.
    auto* target = new TkxButton(&copy);
    target->setObjectName(u"Destino"_s);
    TextToComponent(ComponentToText(&form), &copy);
    auto* readLabel = copy.findChild<TkxLabel*>(u"kxLabel1"_s);
    ASSERT_NE(readLabel, nullptr);
    EXPECT_EQ(readLabel->Caption(), u"&Nombre:"_s);
    EXPECT_EQ(readLabel->Alignment(), TkxLabel::taRightJustify);
    EXPECT_EQ(readLabel->Layout(), TkxLabel::tlCenter);
    // The two properties together make one Qt alignment: right from Alignment, vertically centred
    // from Layout.
    EXPECT_EQ(readLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(readLabel->AutoSize());
    EXPECT_TRUE(readLabel->WordWrap());
    // The link must lead to the button in the copy and not to the one in the first form, although
    // both have the same name.
    EXPECT_EQ(readLabel->FocusControl(), target);
    auto* readButton = copy.findChild<TkxButton*>(u"Button1"_s);
    ASSERT_NE(readButton, nullptr);
    EXPECT_EQ(readButton->Caption(), u"Aceptar"_s);
    EXPECT_TRUE(readButton->Default());
}

TEST(StandardControls, ANewLabelWritesNothingAndSizesToItsText)
{
    RegisterStandardControlClasses();
    TkxLabel label;
    label.setObjectName(u"L"_s);
    // The name is followed by " = " in the search, so what is looked for is a property line and
    // not the word by itself.
    for (const char* name : {"Caption", "Alignment", "Layout", "AutoSize", "WordWrap", "FocusControl"})
        EXPECT_FALSE(ComponentToText(&label).contains(QString::fromLatin1(name) + u" = "_s)) << name;
    EXPECT_TRUE(label.AutoSize());
    EXPECT_EQ(label.alignment(), Qt::AlignLeft | Qt::AlignTop);

    // From x 100 with a width of 200, the last pixel column is 100 + 200 - 1 = 299.
    label.setGeometry(100, 10, 200, 20);
    label.SetAlignment(TkxLabel::taRightJustify);
    label.SetCaption(u"Código:"_s);
    // Kept in a variable because the size of this first caption is needed again after the caption
    // has changed.
    const QSize text = label.sizeHint();
    EXPECT_EQ(label.width(), text.width());
    EXPECT_EQ(label.geometry().right(), 299); // the right edge stays
    label.SetAlignment(TkxLabel::taLeftJustify);
    label.SetCaption(u"Código postal del cliente:"_s);
    // Fitting the first caption against the right edge moved the label to 300 minus that caption's
    // width. Left-justified, it keeps this x and the longer text grows to the right.
    EXPECT_EQ(label.x(), 300 - text.width()); // now the left edge stays
    EXPECT_EQ(label.width(), label.sizeHint().width());
}

} // namespace
