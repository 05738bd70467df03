/*
 * Drives real modal windows (message boxes, an options dialog, a text prompt, file dialogs) and
 * checks their look, their keyboard behaviour and their results. A modal call blocks its caller,
 * so the tests go through RunModal: it starts a polling timer, makes the blocking call, and from
 * the window's own event loop hands the window to a driver lambda that inspects it and sends keys.
 * What the driver saw comes back in captured locals, which the test checks once the call has
 * returned. CreateMessageForm and CreateForm give forms to inspect without a modal loop.
 * Presenters and the box caption are set through free functions and would carry over between
 * tests, so they are reset or restored around the tests that use them.
 */
#include "framework/windows/kxDlgs.h"

#include "framework/windows/kxApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QThread>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <QMessageBox>

#include <memory>

// Qt needs argc and argv to stay valid for the whole life of the application object, so argc comes
// in by reference to the caller's variable; a by-value copy would be gone on return.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

// Runs `call` (which shows a modal window) and, once the modal window is up,
// `driver` on it. A window still open after five seconds is closed so that
// a failing test does not hang.
template <typename Call>
auto RunModal(std::function<void(QWidget*)> driver, Call call)
{
    // The timer must not outlive this frame, because its lambda captures the locals here by
    // reference. It dies when RunModal returns, and no event loop runs between the end of call()
    // and that point.
    auto timer = std::make_unique<QTimer>();
    QElapsedTimer clock;
    clock.start();
    bool driven = false;
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [&] {
        // Asked again on each tick, so when the driver has opened a second modal window it is that
        // one which is watched, and closed after the time limit.
        QWidget* modal = QApplication::activeModalWidget();
        // Keys go to the box once it is the active window (its default
        // button then has the focus); a loaded machine may show it earlier.
        if (!modal || !modal->isVisible() || (!driven && !modal->isActiveWindow())) return;
        if (!driven) {
            // Set before the driver has run: the queued call is delivered later, and a tick coming
            // in between must not queue it again. The driver therefore runs at most once per
            // RunModal.
            driven = true;
            // Queued, so that a window the driver opens in turn (a warning of
            // the window driven) cannot block this timer, which closes it.
            QMetaObject::invokeMethod(modal, [driver, modal] { driver(modal); }, Qt::QueuedConnection);
        } else if (clock.elapsed() > 5000) {
            // The clock started before the window was opened, so the five seconds include the time
            // it took to appear. ADD_FAILURE records the failure without leaving the lambda, so
            // the close below still happens and call() can return.
            ADD_FAILURE() << "modal window left open: " << modal->metaObject()->className() << ' '
                          << modal->windowTitle().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) ADD_FAILURE() << box->text().toStdString();
            modal->close();
        }
    });
    // Has to come before call(), which does not return until the window is closed; the ticks are
    // delivered by the event loop running inside it.
    timer->start();
    return call();
}

// Sends press and release directly rather than posting them, so the effect of the key is already
// there when the function returns.
void SendKey(QWidget* modal, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    // The focus widget gets the key, as with real typing, and the window itself if nothing in it
    // has the focus. It is looked up once, so the release goes to the same widget even when the
    // press moved the focus.
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Uses object names rather than captions, so that comparisons do not depend on the language or on
// accelerator marks.
QStringList ButtonNames(const TMessageForm& form)
{
    QStringList names;
    for (QPushButton* b : form.Buttons()) names << b->objectName();
    return names;
}

class DlgsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallWidgetMessagePresenter();
        // With no box caption and no caption given, a box is titled with the application's display
        // name, which the next line fixes to a known text.
        SetMessageBoxCaption(QString());
        QApplication::setApplicationDisplayName(QStringLiteral("VURaru prueba"));
    }
    void TearDown() override
    {
        // Leaves no presenter behind, so a later test that shows boxes has to install its own.
        SetMessagePresenter({});
        SetMessageBoxCaption(QString());
    }
};

TEST_F(DlgsTest, FormButtonsDefaultAndCancel)
{
    struct Case {
        TMsgDlgButtons buttons;
        QStringList names;
        QString defaultName; // empty: none
        QString cancelName;  // empty: none
    };
    // The expected default is Yes if present, else OK, else Retry; Cancel with Ignore has none.
    // The cancel button is Cancel if present, else No, else OK, so a lone OK plays both parts,
    // while Abort/Retry/Ignore has no cancel button at all.
    const Case cases[] = {
        {mbOKOnly, {"OK"}, "OK", "OK"},
        {mbYesNo, {"Yes", "No"}, "Yes", "No"},
        {mbYesNoCancel, {"Yes", "No", "Cancel"}, "Yes", "Cancel"},
        {mbOKCancel, {"OK", "Cancel"}, "OK", "Cancel"},
        {mbAbortRetryIgnore, {"Abort", "Retry", "Ignore"}, "Retry", ""},
        {mbCancelIgnore, {"Cancel", "Ignore"}, "", "Cancel"},
        {mbYesNoCancelYesToAll, {"Yes", "No", "Cancel", "YesToAll"}, "Yes", "Cancel"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("Texto"), TMsgDlgType::mtWarning, c.buttons));
        EXPECT_EQ(ButtonNames(*form), c.names) << c.buttons.toInt();
        // The names of the default buttons are joined, so a form with two of them gives a text
        // such as "YesNo" and fails, which stopping at the first one found would not show.
        QString defaultName;
        for (QPushButton* b : form->Buttons())
            if (b->isDefault()) defaultName += b->objectName();
        EXPECT_EQ(defaultName, c.defaultName) << c.buttons.toInt();
        EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName() : QString(), c.cancelName)
            << c.buttons.toInt();
        for (QPushButton* b : form->Buttons())
            EXPECT_EQ(b->parentWidget()->objectName(), QStringLiteral("PanelButtons"));
    }

    // Every button with its caption, in button order, right-aligned.
    std::unique_ptr<TMessageForm> form(
        CreateMessageForm(QStringLiteral("Todos"), TMsgDlgType::mtInformation, TMsgDlgButtons::fromInt(0x7ff)));
    // 0x7ff sets the eleven lowest bits, one for each of the eleven captions below, so a button
    // left out or placed out of order changes the list.
    QStringList captions;
    for (QPushButton* b : form->Buttons()) captions << b->text();
    EXPECT_EQ(captions, (QStringList{"&Sí", "&No", "Aceptar", "Cancelar", "&Abortar", "&Reintentar", "&Ignorar",
                                     "&Todo", "N&o a todo", "Sí a &todo", "A&yuda"}));
    std::unique_ptr<TMessageForm> single(CreateMessageForm(QStringLiteral("x"), TMsgDlgType::mtWarning, mbOKCancel));
    // The layout gives the buttons their final positions only once the form is shown and its
    // events are processed; x() means little before that.
    single->show();
    QApplication::processEvents();
    const QList<QPushButton*> two = single->Buttons();
    EXPECT_LT(two[0]->x(), two[1]->x());
    // Right alignment is checked loosely: on a form 300 wide, the first of the two buttons must
    // start beyond 100, which a left-aligned row would not do.
    EXPECT_GT(two[0]->x(), single->width() / 3);
    EXPECT_GE(single->width(), 300);
    single->hide();
}

// The boxes the program shows read Spanish buttons with no Qt translation
// loaded: the routine sets its own captions, Qt's words do not show.
TEST_F(DlgsTest, TheBoxesButtonsAreSpanishWithoutQtsTranslations)
{
    // With a Qt translation loaded the Spanish words could come from there, so the test stops here
    // instead of passing for the wrong reason.
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK")); // none loaded
    // Hidden buttons are skipped, since only what the user can read counts. The accelerator mark
    // is removed, so "&Sí" compares as "Sí".
    auto shownButtons = [](QWidget* modal) {
        QStringList texts;
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->isVisible()) texts << b->text().remove(u'&');
        return texts;
    };
    const struct {
        TMsgDlgButtons buttons;
        QStringList texts;
    } cases[] = {
        {mbOKOnly, {"Aceptar"}},
        {mbOKCancel, {"Aceptar", "Cancelar"}},
        {mbYesNo, {"Sí", "No"}},
        {mbYesNoCancel, {"Sí", "No", "Cancelar"}},
    };
    for (const auto& c : cases) {
        QStringList seen;
        RunModal(
            [&](QWidget* modal) {
                seen = shownButtons(modal);
                modal->close();
            },
            [&] { return ShowMessageDlgEx(QStringLiteral("NIF: no reconocido"), QString(), TMsgDlgType::mtWarning, c.buttons, 1, false, 0); });
        EXPECT_EQ(seen, c.texts) << c.texts.join(u'|').toStdString();
    }
    QStringList seen;
    QString text;
    RunModal(
        [&](QWidget* modal) {
            seen = shownButtons(modal);
            modal->close();
        },
        [&] { return InputTextDialog(QStringLiteral("Serie"), QStringLiteral("Nueva serie:"), text); });
    EXPECT_EQ(seen, (QStringList{"Aceptar", "Cancelar"}));
}

TEST_F(DlgsTest, FormLookByKind)
{
    struct Case {
        TMsgDlgType kind;
        QColor background;
        QColor text;
        bool bold;
        bool icon;
        QString caption;
    };
    const QColor light(222, 222, 239);
    // Only an error has a bold message. The custom kind looks like information but has no icon,
    // and having no title of its own it takes the application's display name.
    const Case cases[] = {
        {TMsgDlgType::mtWarning, QColor(255, 255, 183), Qt::black, false, true, "Advertencia"},
        {TMsgDlgType::mtError, QColor(222, 188, 188), Qt::black, true, true, "Error"},
        {TMsgDlgType::mtInformation, light, Qt::darkBlue, false, true, "Información"},
        {TMsgDlgType::mtConfirmation, light, Qt::darkBlue, false, true, "Confirmación"},
        {TMsgDlgType::mtCustom, light, Qt::darkBlue, false, false, "VURaru prueba"},
    };
    for (const Case& c : cases) {
        const int k = static_cast<int>(c.kind);
        std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("Mensaje"), c.kind, mbOKOnly));
        EXPECT_EQ(form->Kind(), c.kind);
        EXPECT_EQ(form->windowTitle(), c.caption) << k;
        EXPECT_EQ(form->palette().color(QPalette::Window), c.background) << k;
        EXPECT_EQ(form->palette().color(QPalette::WindowText), c.text) << k;
        EXPECT_EQ(form->font().family(), QStringLiteral("Verdana"));
        EXPECT_EQ(form->font().pointSize(), 8);
        auto* label = form->findChild<QLabel*>(QStringLiteral("Message"));
        // A fatal check, because the lines after it dereference the label; the other ASSERT_NE
        // checks in this loop are there for the same reason.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Mensaje"));
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->font().bold(), c.bold) << k;
        // The bold of an error must stay on the message label and not spread to the buttons
        // through the form's font.
        EXPECT_FALSE(form->Button(TMsgDlgBtn::mbOK)->font().bold());
        auto* image = form->findChild<QLabel*>(QStringLiteral("Image"));
        EXPECT_EQ(image != nullptr, c.icon) << k;
        if (image) {
            EXPECT_EQ(image->size(), QSize(32, 32));
        }
        // The button panel keeps the ordinary window colour.
        auto* panel = form->findChild<QFrame*>(QStringLiteral("PanelButtons"));
        ASSERT_NE(panel, nullptr);
        // In Qt a child takes over its parent's palette unless it has its own, so the panel has to
        // set its window colour explicitly to keep it on, say, the yellow warning form.
        EXPECT_EQ(panel->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window)) << k;
        auto* bevel = form->findChild<QFrame*>(QStringLiteral("Bevel"));
        ASSERT_NE(bevel, nullptr);
        EXPECT_EQ(bevel->height(), 1);
        EXPECT_EQ(bevel->palette().color(QPalette::Window), QColor(192, 192, 192));
    }
}

TEST_F(DlgsTest, KeysAndResultsOfTheModalBox)
{
    // An action is a key, or 0 for the title-bar close button.
    struct Case {
        const char* name;
        TMsgDlgButtons buttons;
        // 1 leaves the form's own choice, which for Abort/Retry/Ignore is Retry and not the first
        // button. 2 takes the second button, so Enter on Yes/No gives mrNo. 3 has no button to
        // match on Yes/No, and Enter gives mrYes as with 1. 0 means no default button at all.
        int defaultButton;
        QList<std::pair<int, Qt::KeyboardModifiers>> keys;
        int expected;
    };
    const auto none = Qt::NoModifier;
    // Esc and the title-bar close are separate paths. On Yes/No, Esc acts as the cancel button and
    // gives mrNo, while the close gives mrCancel although the box has no Cancel button. On
    // Abort/Retry/Ignore, Esc must leave the box open, and the close that follows ends it with
    // mrCancel.
    const Case cases[] = {
        {"OK Enter", mbOKOnly, 1, {{Qt::Key_Return, none}}, mrOk},
        {"OK Esc", mbOKOnly, 1, {{Qt::Key_Escape, none}}, mrOk},
        {"YesNo Enter", mbYesNo, 1, {{Qt::Key_Return, none}}, mrYes},
        {"YesNo Esc", mbYesNo, 1, {{Qt::Key_Escape, none}}, mrNo},
        {"YesNo default 2 Enter", mbYesNo, 2, {{Qt::Key_Return, none}}, mrNo},
        {"YesNo default 3 Enter", mbYesNo, 3, {{Qt::Key_Return, none}}, mrYes},
        {"AbortIgnore Enter", TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbIgnore, 1, {{Qt::Key_Return, none}}, mrAbort},
        // Tab would move to Yes and Space press it, were the keys not swallowed.
        {"YesNo default 0 swallows keys but Esc", mbYesNo, 0,
         {{Qt::Key_Return, none}, {Qt::Key_A, none}, {Qt::Key_Tab, none}, {Qt::Key_Space, none}, {Qt::Key_Escape, none}},
         mrNo},
        {"YesNo default 0 accelerator", mbYesNo, 0, {{Qt::Key_S, Qt::AltModifier}}, mrYes},
        {"YesNoCancel Esc", mbYesNoCancel, 1, {{Qt::Key_Escape, none}}, mrCancel},
        {"AbortRetryIgnore Enter", mbAbortRetryIgnore, 1, {{Qt::Key_Return, none}}, mrRetry},
        {"AbortRetryIgnore Esc does nothing, close", mbAbortRetryIgnore, 1, {{Qt::Key_Escape, none}, {0, none}},
         mrCancel},
        {"YesNo title-bar close", mbYesNo, 1, {{0, none}}, mrCancel},
    };
    for (const Case& c : cases) {
        const int result = RunModal(
            [&](QWidget* modal) {
                // The keys go to the same box one after the other, so an early key that ends it
                // with a wrong result shows in the final comparison. With default 0, Enter, A, Tab
                // and Space must each leave the box open before Esc gives mrNo.
                for (const auto& [key, modifiers] : c.keys) {
                    if (!modal->isVisible()) break; // closed by an earlier key
                    if (key == 0) modal->close();
                    else SendKey(modal, key, modifiers, key == Qt::Key_S ? QStringLiteral("s") : QString());
                }
            },
            [&] {
                return ShowMessageDlgEx(QStringLiteral("¿Continuar?"), QString(), TMsgDlgType::mtConfirmation,
                                        c.buttons, c.defaultButton, false, 0);
            });
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST_F(DlgsTest, DefaultButtonNumbers)
{
    // 2: nothing marked default, the second button focused.
    QString focused;
    // Starts with the value the test rejects, so a driver that never ran cannot let the check
    // pass.
    bool yesDefault = true;
    EXPECT_FALSE(RunModal(
        [&](QWidget* modal) {
            // The cast is unchecked: it relies on the widget presenter installed in SetUp showing
            // a TMessageForm.
            auto* form = static_cast<TMessageForm*>(modal);
            focused = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
            yesDefault = form->Button(TMsgDlgBtn::mbYes)->isDefault();
            SendKey(modal, Qt::Key_Return);
        },
        [] { return ConfirmYesNo(QStringLiteral("¿Borrar?"), QString(), 2); }));
    EXPECT_EQ(focused, QStringLiteral("No"));
    EXPECT_FALSE(yesDefault);

    // 0: no default button, the focus on the invisible edit.
    std::unique_ptr<TMessageForm> form(CreateMessageForm(QStringLiteral("x"), TMsgDlgType::mtWarning, mbYesNo));
    form->SetDefaultButtonNumber(0);
    for (QPushButton* b : form->Buttons()) {
        // Both flags must be off. In a QDialog an auto-default button becomes the default one when
        // it takes the focus, and Enter would then press it.
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    auto* edit = form->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // With a width of zero the edit can hold the focus, keeping it off the buttons, without being
    // seen.
    EXPECT_EQ(edit->width(), 0);
    // Tab goes from the edit to the buttons in order, and back.
    auto nextTabStop = [](QWidget* w) {
        // The focus chain also holds widgets that Tab passes over, such as labels and panels, so
        // the loop goes on until one accepts Tab. The chain is circular: starting from a widget
        // that accepts Tab, the loop ends there at the latest.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(nextTabStop(edit), form->Button(TMsgDlgBtn::mbYes));
    EXPECT_EQ(nextTabStop(form->Button(TMsgDlgBtn::mbYes)), form->Button(TMsgDlgBtn::mbNo));
    EXPECT_EQ(nextTabStop(form->Button(TMsgDlgBtn::mbNo)), edit);
}

TEST_F(DlgsTest, KeyDownHandlerBeeps)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool beeps;
    };
    // Letters, Alt, F1, F11 and the keypad keys stay silent, while Enter, Space, Tab and F12 beep.
    // The keypad modifier alone can decide: 5 and Plus beep from the main keys and not from the
    // keypad.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},   {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Tab, Qt::NoModifier, true},      {Qt::Key_5, Qt::NoModifier, true},
        {Qt::Key_F12, Qt::NoModifier, true},      {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_Z, Qt::ShiftModifier, false},    {Qt::Key_Alt, Qt::AltModifier, false},
        {Qt::Key_F1, Qt::NoModifier, false},      {Qt::Key_F11, Qt::NoModifier, false},
        {Qt::Key_5, Qt::KeypadModifier, false},   {Qt::Key_Plus, Qt::KeypadModifier, false},
        {Qt::Key_Plus, Qt::NoModifier, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKeyDownHandler::Beeps(c.key, c.modifiers), c.beeps) << std::hex << c.key;
}

TEST_F(DlgsTest, CaptionOfTheShownBox)
{
    struct Case {
        QString given;
        QString boxCaption;
        QString expected;
    };
    // The title is the caption given in the call, else the box caption, else the application's
    // display name. So "Clientes" wins over "ZEV sql", and the display name shows only when both
    // are empty.
    const Case cases[] = {
        {"", "ZEV sql", "ZEV sql"},
        {"", "", "VURaru prueba"},
        {"Clientes", "ZEV sql", "Clientes"},
    };
    for (const Case& c : cases) {
        SetMessageBoxCaption(c.boxCaption);
        QString title;
        RunModal(
            [&](QWidget* modal) {
                title = modal->windowTitle();
                SendKey(modal, Qt::Key_Return);
            },
            [&] { return ShowWarning(QStringLiteral("Aviso"), c.given); });
        EXPECT_EQ(title, c.expected);
    }

    // The plain message: application title and no icon, even with a box caption.
    SetMessageBoxCaption(QStringLiteral("ZEV sql"));
    QString title;
    // Starts as true, the value the test rejects, so that a box that was never inspected fails.
    bool icon = true;
    RunModal(
        [&](QWidget* modal) {
            title = modal->windowTitle();
            icon = modal->findChild<QLabel*>(QStringLiteral("Image")) != nullptr;
            SendKey(modal, Qt::Key_Return);
        },
        [] { return ShowPlainMessage(QStringLiteral("Hola")); });
    EXPECT_EQ(title, QStringLiteral("VURaru prueba"));
    EXPECT_FALSE(icon);
}

TEST_F(DlgsTest, BoxAskedFromAnotherThreadIsShownInTheGuiThread)
{
    bool answer = false;
    bool shownInGuiThread = false;
    // Only creates the thread. It is started inside the modal call below, when the polling timer
    // that will answer the box is already running.
    std::unique_ptr<QThread> worker(QThread::create([&] { answer = ConfirmYesNo(QStringLiteral("¿Seguir?")); }));
    RunModal(
        [&](QWidget* modal) {
            shownInGuiThread = modal->thread() == QApplication::instance()->thread();
            SendKey(modal, Qt::Key_Return);
        },
        [&] {
            // The GUI thread has to run an event loop here, since the worker waits for the answer
            // to a box that this thread shows. Blocking in wait() instead would leave both threads
            // waiting for each other.
            QEventLoop loop;
            // Connected before the start, so even a worker that ends at once cannot finish
            // unnoticed and leave the loop running.
            QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
            worker->start();
            loop.exec();
            return 0;
        });
    // The worker writes answer, so the thread must have ended before the checks below read it.
    worker->wait();
    EXPECT_TRUE(shownInGuiThread);
    EXPECT_TRUE(answer);
}

TEST_F(DlgsTest, HourglassGivesWayWhileShown)
{
    // Override cursors form a stack in Qt. This entry stands for a long operation that is under
    // way when the box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape shown = Qt::WaitCursor;
    RunModal(
        [&](QWidget* modal) {
            shown = QApplication::overrideCursor()->shape();
            SendKey(modal, Qt::Key_Return);
        },
        [] { return ShowError(QStringLiteral("Error de prueba")); });
    EXPECT_EQ(shown, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Takes off the one cursor pushed at the start. If the box had left one of its own on the
    // stack, overrideCursor() would not be null on the next line.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------
// Options dialog

class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setApplicationDisplayName(QStringLiteral("VURaru prueba"));
        dialog.SetMessage(QStringLiteral("Elija el tipo de listado"));
        // A leading "!" makes an option disabled and is not part of its caption.
        dialog.SetOptions({"Resumido", "!Detallado", "Por familias"});
        // Descriptions go with options by position. An empty one adds no label, and the list may
        // be shorter than the options: here the first and third options have none.
        dialog.SetOptionsDesc({"", "Con todas las líneas"});
    }

    // The radio buttons are named "rbt" plus the zero-based option index. The result is null when
    // there is no such option.
    QRadioButton* Radio(QWidget* form, int i) const
    {
        return form->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(i));
    }
    // Gives all the checked names rather than one index, so that none or several checked also show
    // up in a comparison.
    QStringList Checked(QWidget* form) const
    {
        QStringList names;
        for (auto* r : form->findChildren<QRadioButton*>())
            if (r->isChecked()) names << r->objectName();
        return names;
    }

    // GoogleTest builds a new fixture for each test, so settings changed in one test do not reach
    // the next.
    TkxOptionsDialog dialog;
};

TEST_F(OptionsDialogTest, FormOfTheOptions)
{
    std::unique_ptr<QDialog> form = dialog.CreateForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VURaru prueba"));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(222, 222, 239));
    EXPECT_EQ(form->palette().color(QPalette::WindowText), QColor(Qt::darkBlue));
    EXPECT_NE(form->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Elija el tipo de listado"));
    ASSERT_EQ(form->findChildren<QRadioButton*>().size(), 3);
    // The dialog puts a space on each side of the caption, so "!Detallado" is shown as " Detallado
    // ".
    EXPECT_EQ(Radio(form.get(), 0)->text(), QStringLiteral(" Resumido "));
    EXPECT_EQ(Radio(form.get(), 1)->text(), QStringLiteral(" Detallado "));
    EXPECT_FALSE(Radio(form.get(), 1)->isEnabled());
    EXPECT_TRUE(Radio(form.get(), 2)->isEnabled());
    EXPECT_EQ(Checked(form.get()), QStringList{"rbt0"});
    // Only the second option has a description; it follows its option's state.
    const QList<QLabel*> labels = form->findChildren<QLabel*>();
    QStringList descriptions;
    for (QLabel* l : labels)
        if (l->objectName().startsWith(QLatin1String("Desc"))) {
            descriptions << l->text();
            EXPECT_FALSE(l->isEnabled());
        }
    EXPECT_EQ(descriptions, QStringList{"Con todas las líneas"});
    QStringList buttons;
    for (QPushButton* b : form->findChildren<QPushButton*>()) buttons << b->objectName() + "=" + b->text();
    EXPECT_EQ(buttons, (QStringList{"OK=Aceptar", "Cancel=Cancelar"}));
    EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("OK"))->isDefault());

    // A help context other than the initial one adds the Help button, and the custom kind takes
    // the icon away. The settings are read when a form is created, so a new form is needed to see
    // them.
    dialog.SetHelpContext(1);
    dialog.SetCaption(QStringLiteral("Listados"));
    dialog.SetDlgType(TMsgDlgType::mtCustom);
    form = dialog.CreateForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Listados"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
    EXPECT_NE(form->findChild<QPushButton*>(QStringLiteral("Help")), nullptr);
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("Help"))->text(), QStringLiteral("A&yuda"));

    dialog.SetDlgType(TMsgDlgType::mtWarning);
    form = dialog.CreateForm();
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 255, 183));
    EXPECT_EQ(form->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(OptionsDialogTest, OptionCheckedAtStart)
{
    struct Case {
        int optionIndex;
        QStringList checked;
    };
    const Case cases[] = {
        {0, {"rbt0"}},
        {1, {}},       // a disabled option is not checked
        {2, {"rbt2"}},
        {5, {"rbt2"}}, // beyond the last: the last
    };
    for (const Case& c : cases) {
        dialog.SetOptionIndex(c.optionIndex);
        std::unique_ptr<QDialog> form = dialog.CreateForm();
        EXPECT_EQ(Checked(form.get()), c.checked) << c.optionIndex;
    }
}

TEST_F(OptionsDialogTest, ExecuteResults)
{
    struct Case {
        const char* name;
        int startIndex;
        std::function<void(QWidget*)> action;
        bool accepted;
        int optionIndex;
    };
    // Returns a driver that finds the button by object name and clicks it. The name is kept as a
    // bare pointer, which is fine for the string literals passed here.
    auto click = [](const char* name) {
        return [name](QWidget* form) { form->findChild<QPushButton*>(QLatin1String(name))->click(); };
    };
    // After a cancel the option index is 0, the same as for the first option, so only the result
    // of Execute tells the two apart. OK with nothing checked is accepted with index 3, which is
    // one past the last of the three options; it arises when the start option is the disabled one.
    const Case cases[] = {
        {"OK keeps the start option", 2, click("OK"), true, 2},
        {"OK with none checked", 1, click("OK"), true, 3},
        {"another option", 0,
         [this](QWidget* form) {
             Radio(form, 2)->click();
             SendKey(form, Qt::Key_Return);
         },
         true, 2},
        {"double click", 2,
         [this](QWidget* form) {
             QRadioButton* r = Radio(form, 0);
             // Checks the option first, as the first click of a real double click would; the event
             // sent below carries only the double click itself. Ending with 0 from a start at 2
             // shows that the clicked option was taken.
             r->click();
             QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), r->mapToGlobal(QPointF(5, 5)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(r, &dbl);
         },
         true, 0},
        {"Cancel", 2, click("Cancel"), false, 0},
        {"Esc", 2, [](QWidget* form) { SendKey(form, Qt::Key_Escape); }, false, 0},
    };
    for (const Case& c : cases) {
        // Has to be set for each case, because the previous Execute has changed the index.
        dialog.SetOptionIndex(c.startIndex);
        QDialog* shown = nullptr;
        const bool accepted = RunModal(
            [&](QWidget* form) {
                // Form() gives the window only while Execute runs and is null again afterwards.
                // The pointer kept here is later only compared with null, never dereferenced.
                shown = dialog.Form();
                c.action(form);
            },
            [&] { return dialog.Execute(); });
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(dialog.OptionIndex(), c.optionIndex) << c.name;
        EXPECT_NE(shown, nullptr) << c.name;
        EXPECT_EQ(dialog.Form(), nullptr) << c.name;
    }
}

TEST_F(OptionsDialogTest, AnOptionsQuestionIsAnsweredByTheDialog)
{
    // The setters return the presenter they replace. Both are kept and put back at the end, and
    // clearing them first makes sure that the presenters installed next are the ones that answer.
    const TkxMessagePresenter savedMessages = SetMessagePresenter(nullptr);
    const TkxOptionsPresenter savedOptions = SetOptionsPresenter(nullptr);
    InstallWidgetMessagePresenter();
    TkxOptionsRequest request;
    request.message = QStringLiteral("Frágil");
    request.caption = QStringLiteral("Aviso para Tornillo");
    request.options = {QStringLiteral("&Cancelar"), QStringLiteral("&Continuar"), QStringLiteral("&Ver Notas")};
    request.descriptions = {QString(), QStringLiteral("Sigue adelante")};
    request.optionIndex = 1;
    const struct {
        const char* name;
        std::function<void(QWidget*)> action;
        int answer;
    } cases[] = {
        {"OK keeps the preselected option", [](QWidget* form) { form->findChild<QPushButton*>(QStringLiteral("OK"))->click(); }, 1},
        {"another option", [this](QWidget* form) {
             Radio(form, 2)->click();
             SendKey(form, Qt::Key_Return);
         }, 2},
        {"closed", [](QWidget* form) { SendKey(form, Qt::Key_Escape); }, -1},
    };
    // Unlike Execute, AskOptions has only its return value to report with, so closing the dialog
    // gives -1, which cannot be mistaken for the first option's index 0.
    for (const auto& c : cases) {
        QString title, message;
        const int answer = RunModal(
            [&](QWidget* form) {
                title = form->windowTitle();
                message = form->findChild<QLabel*>(QStringLiteral("Message"))->text();
                c.action(form);
            },
            [&] { return AskOptions(request); });
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(title, QStringLiteral("Aviso para Tornillo")) << c.name;
        EXPECT_EQ(message, QStringLiteral("Frágil")) << c.name;
    }
    SetMessagePresenter(savedMessages);
    SetOptionsPresenter(savedOptions);
}

TEST_F(OptionsDialogTest, LongMessagesAreCut)
{
    dialog.SetMessage(QString(255, u'a'));
    EXPECT_EQ(dialog.Message(), QString(255, u'a'));
    // A message may hold 255 characters. One of 300 keeps its first 252 and gets three dots, which
    // makes 255 again, while one of exactly 255 stays whole.
    dialog.SetMessage(QString(300, u'b'));
    EXPECT_EQ(dialog.Message(), QString(252, u'b') + QStringLiteral("..."));
    // SetUp touches none of the values checked from here on, so these are the dialog's initial
    // ones; -1 is the position before one has been set.
    EXPECT_EQ(dialog.Kind(), TkxKindDialog::kxKdExpert);
    EXPECT_EQ(dialog.DlgType(), TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialog.LeftDialog(), -1);
    EXPECT_EQ(dialog.TopDialog(), -1);
}

// ---------------------------------------------------------------------------
// Input and file dialogs

TEST(InputTextDialogTest, OkTakesTheTextOtherwiseUnchanged)
{
    QString text = QStringLiteral("antes");
    QString selected;
    EXPECT_TRUE(RunModal(
        [&](QWidget* form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Serie"));
            auto* edit = form->findChild<QLineEdit*>();
            // Read before setText, which drops the selection. The old text comes up selected, so
            // that typing replaces it.
            selected = edit->selectedText();
            EXPECT_EQ(edit->maxLength(), 255);
            edit->setText(QStringLiteral("después"));
            SendKey(form, Qt::Key_Return);
        },
        [&] { return InputTextDialog(QStringLiteral("Serie"), QStringLiteral("Nueva serie:"), text); }));
    EXPECT_EQ(selected, QStringLiteral("antes"));
    EXPECT_EQ(text, QStringLiteral("después"));

    // The second run starts with the text accepted in the first, so after Esc it must still be
    // "después" and not "otra".
    EXPECT_FALSE(RunModal(
        [](QWidget* form) {
            form->findChild<QLineEdit*>()->setText(QStringLiteral("otra"));
            SendKey(form, Qt::Key_Escape);
        },
        [&] { return InputTextDialog(QStringLiteral("Serie"), QStringLiteral("Nueva serie:"), text); }));
    EXPECT_EQ(text, QStringLiteral("después"));
}

// Enter in a field of a dialog with several fields moves to the next field
// and reaches the default button, which takes Enter only once the user is
// on it; a dialog of one field, or one that asks for it (a search box),
// keeps Enter on its default button.
TEST(DialogKeysTest, EnterMovesThroughTheFieldsAndPressesTheDefaultButtonOnlyOnIt)
{
    // Put together from plain Qt widgets with no key handling of its own. A plain QDialog would
    // press its default button on Enter in a field, so the moving between fields has to come from
    // the application around it.
    struct Dialog {
        QDialog form;
        QList<QLineEdit*> fields;
        QPushButton* ok;
        explicit Dialog(int count)
        {
            auto* layout = new QVBoxLayout(&form);
            for (int i = 0; i < count; ++i) layout->addWidget(fields.emplace_back(new QLineEdit(&form)));
            ok = new QPushButton(QStringLiteral("Aceptar"), &form);
            ok->setDefault(true);
            layout->addWidget(ok);
            QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
            form.show();
            // Without an active window QApplication::focusWidget() is null and Enter() would have
            // no target, so activation, focus and event processing all come before the first key.
            QApplication::setActiveWindow(&form);
            fields.first()->setFocus();
            QApplication::processEvents();
        }
        // Asks for the focus widget at each call, so repeated calls follow the focus as it moves.
        void Enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
    };
    {
        // The first Enter goes from field 0 to field 1, the second from there to the button, and
        // only the third accepts. A result of 0 in between is the value a dialog has before it is
        // accepted.
        Dialog d(2);
        d.Enter();
        EXPECT_EQ(QApplication::focusWidget(), d.fields[1]);
        EXPECT_EQ(d.form.result(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier); // the keypad's Enter too
        EXPECT_EQ(QApplication::focusWidget(), d.ok);
        EXPECT_EQ(d.form.result(), 0);
        d.Enter();
        EXPECT_EQ(d.form.result(), int(QDialog::Accepted));
    }
    {
        Dialog d(1);
        d.Enter();
        EXPECT_EQ(d.form.result(), int(QDialog::Accepted));
    }
    {
        Dialog d(2);
        SetEnterPressesDefault(&d.form);
        d.Enter();
        EXPECT_EQ(d.form.result(), int(QDialog::Accepted));
    }
}

TEST(FileDialogsTest, SelectFileAndFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("datos.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString path;
    RunModal(
        [&](QWidget* modal) {
            auto* fd = qobject_cast<QFileDialog*>(modal);
            // A failed ASSERT leaves only this lambda and not the test, so the dialog would stay
            // open until the time limit in RunModal closes it.
            ASSERT_NE(fd, nullptr);
            // The file name typed into the dialog's own edit: selectFile()
            // would depend on the dialog having listed the folder already.
            auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            // QFileDialog declares accept() protected, while in QDialog it is public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(fd)->accept();
        },
        [&] {
            SelectFile(dir.filePath(QStringLiteral("inicial.txt")), path);
            return 0;
        });
    EXPECT_EQ(path, file);

    RunModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); },
             [&] {
                 SelectFile(dir.filePath(QStringLiteral("inicial.txt")), path);
                 return 0;
             });
    // Cancelling does not keep the earlier choice: path held datos.txt and now holds the initial
    // name given to SelectFile.
    EXPECT_EQ(path, dir.filePath(QStringLiteral("inicial.txt")));

    // Starts out non-empty, so the check below shows that cancelling SelectFolder clears the path.
    path = QStringLiteral("/algo");
    RunModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); },
             [&] {
                 SelectFolder(path);
                 return 0;
             });
    EXPECT_TRUE(path.isEmpty());

    RunModal(
        [&](QWidget* modal) {
            auto* fd = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(fd, nullptr);
            fd->setDirectory(dir.path());
            static_cast<QDialog*>(fd)->accept();
        },
        [&] {
            SelectFolder(path);
            return 0;
        });
    // Compared in canonical form, since the temporary folder may be reached through a symbolic
    // link and the two spellings could then differ.
    EXPECT_EQ(QDir(path).canonicalPath(), QDir(dir.path()).canonicalPath());
}

} // namespace
