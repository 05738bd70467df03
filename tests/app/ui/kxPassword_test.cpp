// The password dialog: its rules (the checks of OK in their order, the three
// bars, the count of wrong old passwords) and the real dialog driven
// offscreen: typed into, accepted, refused, cancelled and photographed.
#include "app/ui/kxPassword.h"

#include "framework/data/kxMessages.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace app;

namespace {

// The password in force in the change cases. It also serves as a forbidden beginning, so neither
// kStrong nor kWeak may start with it, or the cases that expect their usual scores would fail.
const QString kOld = QStringLiteral("Vi3jo!clave");
// The trailing number is the strength score in percent. StrengthBar confirms this one: in a panel
// with 100 inner pixels the bar is 100 wide.
const QString kStrong = QStringLiteral("Nu3va clave!");  // 100
// Long enough to type but well below the 55 and 80 that the cases require, so whether it passes
// depends only on the enforcement settings.
const QString kWeak = QStringLiteral("abcdefgh");        // 18

// ------------------------------------------------------------ checks of OK

struct CheckCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores; GoogleTest rejects other names.
    const char* name;
    bool changeMode;    // the old row is shown; the old password is kOld
    // Strength can refuse a password only when this is set and required is above 0: kWeak passes
    // with enforce off at 80, and also with enforce on at 0.
    bool enforce;
    int required;
    QString oldText, newText, confirmText;
    TPasswordCheck::Outcome outcome;
    QString message;
    // Compared only when the outcome is not Accept; accepted rows carry F::None as a filler.
    TPasswordField focus;
};

class PasswordOkCheck : public ::testing::TestWithParam<CheckCase> {};

// Each case builds its own rules, so a wrong old password in one case does not add to the count of
// failed attempts in another.
TEST_P(PasswordOkCheck, RefusesOrAcceptsInOrder)
{
    const CheckCase& c = GetParam();
    TPasswordRules rules;
    rules.SetEnforceStrength(c.enforce);
    rules.SetRequiredStrength(c.required);
    // Without the old row there is no old password to compare. The new-password cases must hide it
    // explicitly, because SixthWrongOldPasswordCancels never makes this call and still has its old
    // password checked.
    rules.SetOldRowVisible(c.changeMode);
    if (c.changeMode) {
        // As the dialog does on a change: the old password is also a
        // forbidden beginning.
        rules.SetOldPassword(kOld);
        // SameAsOldScoresZeroWhenEnforced and NewBeginningWithOldIsWeak rest on this entry: it
        // makes the strength check refuse a new password that equals kOld or merely extends it.
        rules.Strength().ForbiddenPrefixes().append(kOld);
    }
    const TPasswordCheck check = rules.CheckOk(c.oldText, c.newText, c.confirmText);
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.message, c.message);
    if (c.outcome != TPasswordCheck::Accept) {
        EXPECT_EQ(check.focus, c.focus);
    }
}

using O = TPasswordCheck;
using F = TPasswordField;
// These three are filled before main runs, so the message functions have to work without a
// QApplication.
const QString kWrongOld = TPasswordRules::OldPasswordWrongMessage();
const QString kMismatch = TPasswordRules::ConfirmationMismatchMessage();
const QString kSameAsOld = TPasswordRules::SameAsOldMessage();

// Together the rows fix the order of the checks: old password, confirmation, strength, then
// equality with the old one. WrongOldCheckedFirst breaks the first three rules at once and must
// report only the old password; MismatchCheckedBeforeStrength does the same for the next pair. A
// score equal to the requirement passes, 72 against 72. Every refusal about the new password, a
// mismatch included, sends the focus to the new field and not to the confirmation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordOkCheck,
    ::testing::Values(
        CheckCase{"EmptyNewPasswordPassesUnenforced", false, false, 80, {}, {}, {}, O::Accept, {}, F::None},
        CheckCase{"EmptyNewPasswordRefusedWhenEnforced", false, true, 80, {}, {}, {}, O::Refuse,
                  TPasswordRules::TooWeakMessage(80), F::New},
        CheckCase{"ConfirmationDiffers", false, false, 0, {}, kStrong, kStrong + "x", O::Refuse, kMismatch, F::New},
        CheckCase{"ConfirmationDiffersOnlyInCase", false, false, 0, {}, kStrong, kStrong.toLower(), O::Refuse,
                  kMismatch, F::New},
        CheckCase{"WeakRefusedWhenEnforced", false, true, 80, {}, kWeak, kWeak, O::Refuse,
                  TPasswordRules::TooWeakMessage(80), F::New},
        CheckCase{"WeakMessageNamesRequiredPercent", false, true, 55, {}, kWeak, kWeak, O::Refuse,
                  TPasswordRules::TooWeakMessage(55), F::New},
        CheckCase{"WeakAcceptedWhenNotEnforced", false, false, 80, {}, kWeak, kWeak, O::Accept, {}, F::None},
        CheckCase{"WeakAcceptedWhenNoStrengthRequired", false, true, 0, {}, kWeak, kWeak, O::Accept, {}, F::None},
        CheckCase{"ScoreEqualToRequiredPasses", false, true, 72, {}, "Tr0p!cal", "Tr0p!cal", O::Accept, {},
                  F::None},
        CheckCase{"StrongAccepted", false, true, 80, {}, kStrong, kStrong, O::Accept, {}, F::None},
        CheckCase{"MismatchCheckedBeforeStrength", false, true, 80, {}, kWeak, "", O::Refuse, kMismatch, F::New},
        CheckCase{"WrongOldPassword", true, false, 0, "viejo", kStrong, kStrong, O::Refuse, kWrongOld, F::Old},
        CheckCase{"OldPasswordIsCaseSensitive", true, false, 0, kOld.toUpper(), kStrong, kStrong, O::Refuse,
                  kWrongOld, F::Old},
        CheckCase{"WrongOldCheckedFirst", true, true, 80, "", kWeak, "", O::Refuse, kWrongOld, F::Old},
        CheckCase{"ChangeAccepted", true, true, 80, kOld, kStrong, kStrong, O::Accept, {}, F::None},
        CheckCase{"ChangeMismatch", true, false, 0, kOld, kStrong, "", O::Refuse, kMismatch, F::New},
        CheckCase{"SameAsOldRefusedUnenforced", true, false, 0, kOld, kOld, kOld, O::Refuse, kSameAsOld, F::New},
        // The old password is a forbidden beginning, so an enforced strength
        // refuses it first.
        CheckCase{"SameAsOldScoresZeroWhenEnforced", true, true, 80, kOld, kOld, kOld, O::Refuse,
                  TPasswordRules::TooWeakMessage(80), F::New},
        CheckCase{"NewBeginningWithOldIsWeak", true, true, 80, kOld, kOld + "2", kOld + "2", O::Refuse,
                  TPasswordRules::TooWeakMessage(80), F::New}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Pins the literal text. The other tests compare against TooWeakMessage itself and would not
// notice a change in its wording.
TEST(PasswordRules, TooWeakMessageText)
{
    EXPECT_EQ(TPasswordRules::TooWeakMessage(80),
              QStringLiteral("La Contraseña introducida no cumple con los mínimos de fortaleza requerida del 80%"
                             "\n\nPara que una contraseña sea más fuerte debe contener una combinación de números, "
                             "letras (mayúsculas y minúsculas) que sea lo suficiente larga y que también contenga "
                             "caracteres especiales o de puntación.\n\nNOTA: No se permiten contraseñas simples del "
                             "tipo: 1234, passw, ..."));
}

TEST(PasswordRules, SixthWrongOldPasswordCancels)
{
    TPasswordRules rules;
    rules.SetOldPassword(kOld);
    // The new password and its confirmation are right each time, so only the old password can
    // cause the refusal.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(rules.CheckOk("mal", kStrong, kStrong).outcome, TPasswordCheck::Refuse) << attempt;
        EXPECT_EQ(rules.FailedOldAttempts(), attempt);
    }
    // Right old passwords in between do not count.
    EXPECT_EQ(rules.CheckOk(kOld, kStrong, "").outcome, TPasswordCheck::Refuse);
    // The attempt just above had the right old password and failed on the empty confirmation, so
    // the count neither grows nor starts again: it stays at 5 and the next wrong one is the sixth.
    EXPECT_EQ(rules.FailedOldAttempts(), 5);
    const TPasswordCheck sixth = rules.CheckOk("mal", kStrong, kStrong);
    EXPECT_EQ(sixth.outcome, TPasswordCheck::Cancel);
    // A cancelling check still carries the message, so the user is told why before the dialog
    // closes.
    EXPECT_EQ(sixth.message, kWrongOld);

    // After the reset the next wrong password is the first again and is refused; without it, the
    // limit would already have been passed.
    rules.ResetFailedOldAttempts();
    EXPECT_EQ(rules.CheckOk("mal", kStrong, kStrong).outcome, TPasswordCheck::Refuse);
}

// ------------------------------------------------------------ bars

TEST(PasswordRules, StrengthBar)
{
    // The bar is drawn inside a border of one pixel on each side, so a panelWidth of 102 leaves
    // 100 pixels and the expected width reads directly as the score.
    struct Case {
        int required;
        QString text;
        int panelWidth;
        int width;
        QColor color;
    };
    const QColor red = TPasswordRules::WeakColor(), lime = TPasswordRules::StrongColor();
    // The width is the score's share of panelWidth - 2, rounded, with a least width of 10 for any
    // non-empty text. For a score of 18 in a panel of 12, the share is 1.8 of 10 pixels, raised to
    // 10. The colour compares the score, not the width, with the requirement: 72 is lime at 72 and
    // red at 73. With nothing required, even an empty text counts as strong.
    const Case cases[] = {
        {80, "", 102, 0, red},                 // empty: no bar
        {0, "", 102, 0, lime},
        {80, "abc", 102, 10, red},             // score 0 still shows the least bar
        {0, "abc", 102, 10, lime},             // nothing required: never red
        {80, "9753", 102, 18, red},
        {80, kStrong, 102, 100, lime},
        {72, "Tr0p!cal", 102, 72, lime},        // exactly the required score
        {73, "Tr0p!cal", 102, 72, red},
        {80, "9753", 122, 22, red},            // 18% of 120 = 21.6
        {80, "Tr0p!cal", 122, 86, red},        // 86.4
        {80, "Tr0p!cals", 122, 98, lime},      // 98.4
        {80, "A b1!", 27, 23, lime},           // 90% of 25 = 22.5, half rounds up
        {80, "9753", 12, 10, red},             // narrow panel: still 10
    };
    for (const Case& c : cases) {
        TPasswordRules rules;
        rules.SetRequiredStrength(c.required);
        const TPasswordBar bar = rules.StrengthBar(c.text, c.panelWidth);
        EXPECT_EQ(bar.width, c.width) << c.text.toStdString() << " in " << c.panelWidth;
        EXPECT_EQ(bar.color, c.color) << c.text.toStdString() << " at " << c.required;
    }
}

TEST(PasswordRules, ConfirmAndOldBars)
{
    struct Case {
        int required;  // 0: the strength bar is hidden
        QString newText, confirmText;
        int strengthWidth;
        int width;
    };
    // The confirmation bar is all or nothing and compares with case. On a match it copies the
    // width of the strength bar, 36 here; when that bar is hidden its width of 0 is ignored and
    // the panel's 122 - 2 = 120 is used.
    const Case cases[] = {
        {80, "abcd1", "abcd1", 36, 36},  // as wide as the strength bar
        {80, "abcd1", "abcd", 36, 0},
        {80, "abcd1", "ABCD1", 36, 0},
        {0, "abcd1", "abcd1", 0, 120},   // no strength bar: the whole panel
        {0, "abcd1", "", 0, 0},
    };
    for (const Case& c : cases) {
        TPasswordRules rules;
        rules.SetRequiredStrength(c.required);
        EXPECT_EQ(rules.ConfirmBarWidth(c.newText, c.confirmText, c.strengthWidth, 122), c.width)
            << c.newText.toStdString() << " / " << c.confirmText.toStdString() << " at " << c.required;
    }

    TPasswordRules rules;
    rules.SetOldPassword(kOld);
    // The old password's bar shows only an exact match: a correct beginning or one extra space
    // gives 0, never a partial width.
    EXPECT_EQ(rules.OldBarWidth(kOld, 122), 120);
    EXPECT_EQ(rules.OldBarWidth(kOld.left(3), 122), 0);
    EXPECT_EQ(rules.OldBarWidth(kOld + " ", 122), 0);
}

// ------------------------------------------------------------ the dialog

// Types text into an edit key by key, replacing what it held.
void TypeInto(QLineEdit* edit, const QString& text)
{
    // Key events are used instead of setText because setText does not emit textEdited, and because
    // the dialog then passes through every intermediate text as it does with a user.
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        // With everything selected, one Backspace empties the edit. A non-empty text needs no such
        // step, since its first character replaces the selection.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &del);
    }
    for (const QChar c : text) {
        // The key code can be 0 because QLineEdit inserts the event's text, which also covers
        // characters that have no plain key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &release);
    }
}

class PasswordDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records each message and answers at once, so no message box waits for a user in the
        // offscreen run. The lambda holds the fixture's pointer, hence the restoring in TearDown
        // before the fixture is destroyed.
        m_previous = SetMessagePresenter([this](const TkxMessageRequest& r) {
            warnings.append(r.message);
            kinds.append(r.kind);
            return mrOk;
        });
    }
    void TearDown() override { SetMessagePresenter(m_previous); }

    // Runs `steps` once the dialog's modal loop runs; a dialog still open
    // after them is closed as cancelled, so a failure cannot hang the test.
    static void WhileShown(TfrmPassword& dialog, std::function<void()> steps)
    {
        // Call this before the method that shows the dialog: the zero timer fires only when that
        // method's modal loop runs. The dialog is the timer's context, so the steps are dropped if
        // it is destroyed first.
        QTimer::singleShot(0, &dialog, [&dialog, steps = std::move(steps)] {
            steps();
            // Steps that return early, for example when a child was not found, also end up here.
            // Rejecting the dialog ends its modal loop and lets the test go on to its own checks.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the dialog is still open after the steps";
                dialog.reject();
            }
        });
    }

    template <typename T> static T* Child(TfrmPassword& dialog, const char* name)
    {
        T* w = dialog.findChild<T*>(QLatin1String(name));
        // A non-fatal check, because an ASSERT cannot be used in a function that returns a value;
        // the caller may receive null.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Grows in step with kinds and is not cleared between OK clicks, so the index of a warning
    // tells which refusal it came from.
    QStringList warnings;
    QList<TMsgDlgType> kinds;

private:
    TkxMessagePresenter m_previous;
};

// One run of the dialog with three clicks on OK: a wrong old password, a new one with a forbidden
// beginning, and an accepted change. The final checks run after ChangePassword has returned.
TEST_F(PasswordDialog, ChangeRefusesWrongOldThenAcceptsAndShowsBars)
{
    TfrmPassword dialog;
    dialog.setWindowTitle(QStringLiteral("Cambiar Contraseña - VURaru"));
    dialog.SetRequiredStrength(80);
    dialog.SetEnforceStrength(true);
    dialog.SetMaxLength(80);
    dialog.Strength().ForbiddenPrefixes() << QStringLiteral("jgarcia") << QStringLiteral("Juan García");

    WhileShown(dialog, [&] {
        auto* edtOld = Child<QLineEdit>(dialog, "edtOld");
        auto* edtNew = Child<QLineEdit>(dialog, "edtNew");
        auto* edtConfirm = Child<QLineEdit>(dialog, "edtConfirm");
        auto* ok = Child<QPushButton>(dialog, "btnAceptar");
        if (!edtOld || !edtNew || !edtConfirm || !ok) return;
        EXPECT_TRUE(edtOld->isVisible());
        EXPECT_EQ(Child<QLabel>(dialog, "Label2")->text(), QStringLiteral("Nueva Contraseña:"));
        EXPECT_EQ(edtNew->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edtNew->maxLength(), 80);
        EXPECT_TRUE(Child<QWidget>(dialog, "PanelStrength")->isVisible());

        TypeInto(edtOld, QStringLiteral("viejo"));
        TypeInto(edtNew, kStrong);
        TypeInto(edtConfirm, kStrong);
        const QWidget* strengthBar = Child<QWidget>(dialog, "ShapeStrength");
        const int inner = Child<QWidget>(dialog, "PanelStrength")->width() - 2;
        // kStrong scores 100, so its bar fills the panel inside the border. The confirmation
        // matches and takes the same width, while the wrong old password leaves its bar at 0.
        EXPECT_EQ(strengthBar->width(), inner);
        EXPECT_EQ(strengthBar->palette().color(QPalette::Window), TPasswordRules::StrongColor());
        EXPECT_EQ(Child<QWidget>(dialog, "shapeConfirm")->width(), inner);
        EXPECT_EQ(Child<QWidget>(dialog, "ShapeOld")->width(), 0);

        ok->click();
        EXPECT_EQ(warnings, QStringList{TPasswordRules::OldPasswordWrongMessage()});
        EXPECT_EQ(kinds.value(0), TMsgDlgType::mtWarning);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), edtOld);
        EXPECT_EQ(dialog.FailedOldAttempts(), 1);

        TypeInto(edtOld, kOld);
        EXPECT_GT(Child<QWidget>(dialog, "ShapeOld")->width(), 0);
        // A new password that begins with the user's login is too weak;
        // changing the new one empties the confirmation.
        TypeInto(edtNew, QStringLiteral("JGarcia#2024x"));
        // The first key typed into the new password already empties the confirmation, so tests
        // must always type the new one first.
        EXPECT_EQ(edtConfirm->text(), QString());
        EXPECT_EQ(Child<QWidget>(dialog, "shapeConfirm")->width(), 0);
        // The forbidden beginning was given in lower case and the typed text has capitals, yet it
        // still scores 0: the comparison ignores case. The least bar remains because the text is
        // not empty.
        EXPECT_EQ(strengthBar->width(), TPasswordRules::kMinBarWidth);
        EXPECT_EQ(strengthBar->palette().color(QPalette::Window), TPasswordRules::WeakColor());
        TypeInto(edtConfirm, QStringLiteral("JGarcia#2024x"));
        ok->click();
        EXPECT_EQ(warnings.value(1), TPasswordRules::TooWeakMessage(80));
        EXPECT_EQ(dialog.focusWidget(), edtNew);
        EXPECT_TRUE(dialog.isVisible());

        TypeInto(edtNew, kStrong);
        TypeInto(edtConfirm, kStrong);
        ok->click();
        // No third warning means the last click was accepted. The old field still holds kOld from
        // before, as a refusal does not clear it.
        EXPECT_EQ(warnings.size(), 2);
    });

    // Starts with a value so that the check below proves ChangePassword wrote to it.
    QString newPassword = QStringLiteral("previous");
    EXPECT_TRUE(dialog.ChangePassword(kOld, newPassword));
    EXPECT_EQ(newPassword, kStrong);
    EXPECT_EQ(dialog.OldPassword(), kOld);
    // ChangePassword adds the old password itself, after the two beginnings set by the caller.
    EXPECT_EQ(dialog.Strength().ForbiddenPrefixes().last(), kOld);
}

// The new password stays empty throughout; that does not matter, since the old one is checked
// first.
TEST_F(PasswordDialog, SixthWrongOldPasswordClosesAsCancelled)
{
    TfrmPassword dialog;
    WhileShown(dialog, [&] {
        auto* edtOld = Child<QLineEdit>(dialog, "edtOld");
        auto* ok = Child<QPushButton>(dialog, "btnAceptar");
        if (!edtOld || !ok) return;
        for (int attempt = 1; attempt <= 6; ++attempt) {
            TypeInto(edtOld, QStringLiteral("intento%1").arg(attempt));
            ok->click();
            // The dialog must survive the first five refusals and close on the sixth click,
            // without a Cancel from the user.
            EXPECT_EQ(dialog.isVisible(), attempt < 6) << attempt;
        }
    });
    QString newPassword = QStringLiteral("previous");
    EXPECT_FALSE(dialog.ChangePassword(kOld, newPassword));
    // A cancelled change empties the caller's string instead of leaving its former value, so
    // callers must look at the result before using it.
    EXPECT_EQ(newPassword, QString());
    EXPECT_EQ(warnings.size(), 6);
    EXPECT_EQ(dialog.FailedOldAttempts(), 6);
}

TEST_F(PasswordDialog, NewAndAskModesHideTheOldRow)
{
    struct Mode {
        const char* label;
        // Wraps the two ways of opening the dialog, so that both run through the same steps and
        // differ only in the label.
        std::function<bool(TfrmPassword&, QString&)> run;
    };
    const Mode modes[] = {
        {"Nueva Contraseña:", [](TfrmPassword& f, QString& p) { return f.SetNewPassword(p); }},
        {"Introducir Contraseña:", [](TfrmPassword& f, QString& p) { return f.AskPassword(p); }},
    };
    for (const Mode& mode : modes) {
        TfrmPassword dialog;
        // Hiding the strength bar also changes the confirmation's bar: with no width to copy, it
        // fills its own panel, as checked below.
        dialog.SetRequiredStrength(0);  // nothing required: no strength bar
        WhileShown(dialog, [&] {
            EXPECT_FALSE(Child<QWidget>(dialog, "edtOld")->isVisible());
            EXPECT_FALSE(Child<QWidget>(dialog, "lblOld")->isVisible());
            EXPECT_FALSE(Child<QWidget>(dialog, "panelOld")->isVisible());
            EXPECT_FALSE(Child<QWidget>(dialog, "PanelStrength")->isVisible());
            EXPECT_EQ(Child<QLabel>(dialog, "Label2")->text(), QString::fromUtf8(mode.label));
            auto* edtNew = Child<QLineEdit>(dialog, "edtNew");
            auto* edtConfirm = Child<QLineEdit>(dialog, "edtConfirm");
            // A confirmation typed first and erased again: the new password
            // typed after it leaves no stale confirmation bar behind.
            TypeInto(edtConfirm, QStringLiteral("1"));
            TypeInto(edtConfirm, QString());
            TypeInto(edtNew, QStringLiteral("1357"));
            EXPECT_EQ(Child<QWidget>(dialog, "shapeConfirm")->width(), 0);
            TypeInto(edtConfirm, QStringLiteral("1357"));
            EXPECT_EQ(Child<QWidget>(dialog, "shapeConfirm")->width(),
                      Child<QWidget>(dialog, "panConfirm")->width() - 2);
            // Changing the new password after a match must clear the confirmation, otherwise the
            // dialog could show a match with a text that is no longer there.
            TypeInto(edtNew, QStringLiteral("13579"));
            EXPECT_EQ(edtConfirm->text(), QString());
            EXPECT_EQ(Child<QWidget>(dialog, "shapeConfirm")->width(), 0);
            TypeInto(edtConfirm, QStringLiteral("13579"));
            Child<QPushButton>(dialog, "btnAceptar")->click();
        });
        QString password;
        EXPECT_TRUE(mode.run(dialog, password)) << mode.label;
        EXPECT_EQ(password, QStringLiteral("13579"));
        EXPECT_TRUE(warnings.isEmpty());
    }
}

// Both fields hold a matching strong password, so OK would have accepted them; only the Cancel
// button can explain the false result and the emptied string.
TEST_F(PasswordDialog, CancelReturnsNothing)
{
    TfrmPassword dialog;
    WhileShown(dialog, [&] {
        TypeInto(Child<QLineEdit>(dialog, "edtNew"), kStrong);
        TypeInto(Child<QLineEdit>(dialog, "edtConfirm"), kStrong);
        Child<QPushButton>(dialog, "btnCancelar")->click();
    });
    QString password = QStringLiteral("previous");
    EXPECT_FALSE(dialog.SetNewPassword(password));
    EXPECT_EQ(password, QString());
}

// The change of one's own password with the strength bar, as the user sees
// it: written to kxPassword_screenshot.png under the build folder.
TEST_F(PasswordDialog, Screenshot)
{
    TfrmPassword dialog;
    dialog.setWindowTitle(QStringLiteral("Cambiar Contraseña - VURaru"));
    // The new password typed below scores 72, so against 80 the picture shows a red bar that fills
    // part of the panel, next to matching old and confirmation bars.
    dialog.SetRequiredStrength(80);
    WhileShown(dialog, [&] {
        TypeInto(Child<QLineEdit>(dialog, "edtOld"), kOld);
        TypeInto(Child<QLineEdit>(dialog, "edtNew"), QStringLiteral("Tr0p!cal"));
        TypeInto(Child<QLineEdit>(dialog, "edtConfirm"), QStringLiteral("Tr0p!cal"));
        // Lets pending layout and paint events run, so that the picture shows the bars in their
        // final state.
        QCoreApplication::processEvents();
        const QString file = KxScreenshotPath(QStringLiteral("kxPassword_screenshot.png"));
        EXPECT_TRUE(KxSaveCheckedShot(&dialog, file));
        EXPECT_FALSE(QImage(file).isNull());
        // Leaves by Cancel once the picture is saved, so the weak password is never put to the
        // checks of OK and ChangePassword returns false.
        Child<QPushButton>(dialog, "btnCancelar")->click();
    });
    QString password;
    EXPECT_FALSE(dialog.ChangePassword(kOld, password));
}

} // namespace
