/*
 * Checks the message routines without showing a box. The button tables and default answers are
 * worked out from the button sets alone. The wrappers turn their arguments into a
 * TkxMessageRequest, hand it to the installed presenter and return its answer or a yes/no reading
 * of it. MessagesTest installs a presenter that stores the requests and gives a chosen answer, so
 * both directions can be checked. With no presenter installed, the default answer is returned
 * instead.
 */
#include "framework/data/kxMessages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Replaces the presenter and the caption for one test, keeping the requests
// and answering with a fixed result.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousCaption = MessageBoxCaption();
        m_previousName = QCoreApplication::applicationName();
        // With an empty box caption the application name is used, so the tests know which text to
        // expect until they set a caption themselves.
        SetMessageBoxCaption(QString());
        QCoreApplication::setApplicationName(QStringLiteral("VURaru"));
        // Returns the presenter that was installed before, which TearDown puts back. The lambda
        // uses members of the fixture and must not outlive it.
        m_previous = SetMessagePresenter([this](const TkxMessageRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_previous);
        SetMessageBoxCaption(m_previousCaption);
        QCoreApplication::setApplicationName(m_previousName);
    }

    // Needs at least one stored request, since back() on an empty vector is undefined.
    const TkxMessageRequest& Last() const { return requests.back(); }

    std::vector<TkxMessageRequest> requests;
    int answer = mrOk;

private:
    TkxMessagePresenter m_previous;
    QString m_previousCaption;
    QString m_previousName;
};

TEST(MessageButtons, SetsHaveTheValuesCallersUse)
{
    // A set is a sum of bits, one for each button at its place in the table of the next test: Yes
    // 1, No 2, OK 4, Cancel 8. So Yes, No and Cancel give 11, and adding YesToAll at place 9 gives
    // 11 + 512 = 523.
    EXPECT_EQ(mbOKOnly.toInt(), 4);
    EXPECT_EQ(mbYesNo.toInt(), 3);
    EXPECT_EQ(mbYesNoCancel.toInt(), 11);
    EXPECT_EQ(mbOKCancel.toInt(), 12);
    EXPECT_EQ(mbAbortRetryIgnore.toInt(), 112);
    EXPECT_EQ(mbCancelIgnore.toInt(), 72);
    EXPECT_EQ(mbYesNoCancelYesToAll.toInt(), 523);
}

TEST(MessageButtons, TableInButtonOrder)
{
    struct Row {
        const char* name;
        QString caption;
        int result;
    };
    // The place in this table is the button's index, which is not its result: Yes is at 0 and
    // answers 6. Help has result 0 because it does not close the box.
    const Row rows[MsgDlgBtnCount] = {
        {"Yes", QStringLiteral("&Sí"), 6},          {"No", QStringLiteral("&No"), 7},
        {"OK", QStringLiteral("Aceptar"), 1},       {"Cancel", QStringLiteral("Cancelar"), 2},
        {"Abort", QStringLiteral("&Abortar"), 3},   {"Retry", QStringLiteral("&Reintentar"), 4},
        {"Ignore", QStringLiteral("&Ignorar"), 5},  {"All", QStringLiteral("&Todo"), 8},
        {"NoToAll", QStringLiteral("N&o a todo"), 9}, {"YesToAll", QStringLiteral("Sí a &todo"), 10},
        {"Help", QStringLiteral("A&yuda"), 0},
    };
    for (int i = 0; i < MsgDlgBtnCount; ++i) {
        const TMsgDlgBtn b = MsgDlgBtnAt(i);
        // Index and button must convert both ways, as the bit values of the sets depend on the
        // index.
        EXPECT_EQ(MsgDlgBtnIndex(b), i);
        EXPECT_EQ(MsgDlgBtnName(b), QLatin1String(rows[i].name));
        EXPECT_EQ(MsgDlgBtnCaption(b), rows[i].caption) << rows[i].name;
        EXPECT_EQ(MsgDlgBtnResult(b), rows[i].result) << rows[i].name;
    }
    // The list follows the button order, whatever the order in which the set was put together.
    EXPECT_EQ(MsgDlgButtonsInOrder(mbYesNoCancelYesToAll),
              (QList<TMsgDlgBtn>{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbYesToAll}));
}

// The answer nobody sees: default and cancel buttons of each set, and the
// default button numbers.
TEST(MessageButtons, DefaultAnswer)
{
    struct Case {
        TMsgDlgButtons buttons;
        // 0 asks for the cancel button and 1 for the set's own default, which is Retry and not
        // Abort in mbAbortRetryIgnore. From 2 on the number is a position counted from 1, so 3 in
        // that set is Ignore.
        int defaultButton;
        int expected;
    };
    const Case cases[] = {
        {mbOKOnly, 1, mrOk},
        {mbOKOnly, 0, mrOk},                  // OK is also the cancel button
        {mbYesNo, 1, mrYes},
        {mbYesNo, 2, mrNo},
        {mbYesNo, 0, mrNo},                   // Esc presses No
        {mbYesNo, 3, mrYes},                  // beyond the buttons: the first one has the focus
        {mbYesNoCancel, 1, mrYes},
        {mbYesNoCancel, 0, mrCancel},
        {mbYesNoCancel, 3, mrCancel},
        {mbOKCancel, 1, mrOk},
        {mbOKCancel, 2, mrCancel},
        {mbAbortRetryIgnore, 1, mrRetry},
        {mbAbortRetryIgnore, 3, mrIgnore},
        {mbAbortRetryIgnore, 0, mrCancel},    // no cancel button: closing answers Cancel
        {mbCancelIgnore, 1, mrCancel},        // no default button: the first one has the focus
        {TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbIgnore, 1, mrAbort},
        {TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbIgnore, 0, mrCancel},
        {mbYesNoCancelYesToAll, 4, mrYesToAll},
        {TMsgDlgBtn::mbOK | TMsgDlgBtn::mbHelp, 2, mrOk}, // Help does not close
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultAnswer(c.buttons, c.defaultButton), c.expected)
            << "set " << c.buttons.toInt() << " default " << c.defaultButton;
}

TEST_F(MessagesTest, CaptionResolution)
{
    // A caption given by the caller comes first, then the box caption, and last the application
    // name.
    EXPECT_EQ(ResolveMessageCaption(QStringLiteral("Clientes")), QStringLiteral("Clientes"));
    EXPECT_EQ(ResolveMessageCaption(QString()), QStringLiteral("VURaru"));
    SetMessageBoxCaption(QStringLiteral("ZEV sql"));
    EXPECT_EQ(ResolveMessageCaption(QString()), QStringLiteral("ZEV sql"));
    EXPECT_EQ(ResolveMessageCaption(QStringLiteral("Clientes")), QStringLiteral("Clientes"));

    // With no caption of its own, a wrapper goes through the same choice.
    ShowWarning(QStringLiteral("x"));
    EXPECT_EQ(Last().caption, QStringLiteral("ZEV sql"));
}

TEST_F(MessagesTest, KindCaptionsOfTheClassicRoutines)
{
    // Set only to show that it is not used here: these routines take the caption from the kind of
    // message, and mtCustom takes the application name.
    SetMessageBoxCaption(QStringLiteral("ZEV sql"));
    const std::pair<TMsgDlgType, QString> cases[] = {
        {TMsgDlgType::mtWarning, QStringLiteral("Advertencia")},
        {TMsgDlgType::mtError, QStringLiteral("Error")},
        {TMsgDlgType::mtInformation, QStringLiteral("Información")},
        {TMsgDlgType::mtConfirmation, QStringLiteral("Confirmación")},
        {TMsgDlgType::mtCustom, QStringLiteral("VURaru")},
    };
    for (const auto& [kind, caption] : cases) {
        ShowMessageDlg(QStringLiteral("x"), kind, mbOKOnly, 0);
        EXPECT_EQ(Last().caption, caption);
    }
    ShowPlainMessage(QStringLiteral("hola"));
    EXPECT_EQ(Last().caption, QStringLiteral("VURaru"));
    EXPECT_EQ(Last().kind, TMsgDlgType::mtCustom);
}

// What each wrapper asks of the presenter.
TEST_F(MessagesTest, WrappersBuildTheirRequests)
{
    struct Case {
        const char* name;
        // Run later in the loop, so its captures by reference need m and c to live until the end
        // of the test.
        std::function<void()> call;
        TkxMessageRequest expected;
    };
    // Builds the expected request. "Cap" is the default caption because most wrappers are given c;
    // the routines that choose their own caption pass it explicitly.
    auto req = [](TMsgDlgType kind, TMsgDlgButtons buttons, int def, bool beep, int help, int left, int top,
                  const QString& caption = QStringLiteral("Cap")) {
        TkxMessageRequest r;
        r.message = QStringLiteral("Texto");
        r.caption = caption;
        r.kind = kind;
        r.buttons = buttons;
        r.defaultButton = def;
        r.beep = beep;
        r.helpContext = help;
        r.left = left;
        r.top = top;
        return r;
    };
    const QString m = QStringLiteral("Texto");
    const QString c = QStringLiteral("Cap");
    using T = TMsgDlgType;
    // Where a wrapper has no argument for a value, the row holds its default: button 1, no beep,
    // help context 0 and position -1, -1. The 7 given to ShowMessageDlg is the help context, not a
    // default button. ShowMessageDlgPos shows that a single coordinate can be set while the other
    // stays -1.
    const Case cases[] = {
        {"ShowMessageDlgPosEx", [&] { ShowMessageDlgPosEx(m, c, T::mtError, mbOKCancel, 2, true, 15, 10, 20); },
         req(T::mtError, mbOKCancel, 2, true, 15, 10, 20)},
        {"ShowMessageDlgEx", [&] { ShowMessageDlgEx(m, c, T::mtInformation, mbAbortRetryIgnore, 0, true, 3); },
         req(T::mtInformation, mbAbortRetryIgnore, 0, true, 3, -1, -1)},
        {"ShowMessageKind", [&] { ShowMessageKind(m, c, T::mtInformation); },
         req(T::mtInformation, mbOKOnly, 1, false, 0, -1, -1)},
        {"ShowWarning", [&] { ShowWarning(m, c); }, req(T::mtWarning, mbOKOnly, 1, false, 0, -1, -1)},
        {"ShowError", [&] { ShowError(m, c); }, req(T::mtError, mbOKOnly, 1, false, 0, -1, -1)},
        {"ConfirmYesNo", [&] { ConfirmYesNo(m, c, 2); }, req(T::mtConfirmation, mbYesNo, 2, false, 0, -1, -1)},
        {"WarningYesNo", [&] { WarningYesNo(m, c, 0); }, req(T::mtWarning, mbYesNo, 0, false, 0, -1, -1)},
        {"ShowMessageDlg", [&] { ShowMessageDlg(m, T::mtWarning, mbYesNoCancel, 7); },
         req(T::mtWarning, mbYesNoCancel, 1, false, 7, -1, -1, QStringLiteral("Advertencia"))},
        {"ShowMessageDlgPos", [&] { ShowMessageDlgPos(m, T::mtError, mbOKOnly, 0, 5, -1); },
         req(T::mtError, mbOKOnly, 1, false, 0, 5, -1, QStringLiteral("Error"))},
        {"ShowPlainMessagePos", [&] { ShowPlainMessagePos(m, 30, 40); },
         req(T::mtCustom, mbOKOnly, 1, false, 0, 30, 40, QStringLiteral("VURaru"))},
    };
    for (const Case& tc : cases) {
        // Emptied before each call, so a size of 1 proves that the wrapper asked exactly once.
        requests.clear();
        tc.call();
        ASSERT_EQ(requests.size(), 1u) << tc.name;
        const TkxMessageRequest& got = Last();
        const TkxMessageRequest& want = tc.expected;
        EXPECT_EQ(got.message, want.message) << tc.name;
        EXPECT_EQ(got.caption, want.caption) << tc.name;
        EXPECT_EQ(got.kind, want.kind) << tc.name;
        EXPECT_EQ(got.buttons, want.buttons) << tc.name;
        EXPECT_EQ(got.defaultButton, want.defaultButton) << tc.name;
        EXPECT_EQ(got.beep, want.beep) << tc.name;
        EXPECT_EQ(got.helpContext, want.helpContext) << tc.name;
        EXPECT_EQ(got.left, want.left) << tc.name;
        EXPECT_EQ(got.top, want.top) << tc.name;
    }

    // The help file is not among the values compared in the loop, so it is checked here.
    ShowMessageDlgPosHelp(m, T::mtInformation, mbOKOnly, 9, -1, -1, QStringLiteral("ayuda.hlp"));
    EXPECT_EQ(Last().helpFile, QStringLiteral("ayuda.hlp"));
    EXPECT_EQ(Last().caption, QStringLiteral("Información"));
}

TEST_F(MessagesTest, ResultsComeFromThePresenter)
{
    answer = mrYes;
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("¿Seguro?")));
    EXPECT_TRUE(WarningYesNo(QStringLiteral("¿Seguro?")));
    // Only mrYes counts as a yes. Closing the box or giving no result must not confirm anything.
    for (int a : {mrNo, mrCancel, mrNone}) {
        answer = a;
        EXPECT_FALSE(ConfirmYesNo(QStringLiteral("¿Seguro?"))) << a;
        EXPECT_FALSE(WarningYesNo(QStringLiteral("¿Seguro?"))) << a;
    }
    answer = mrRetry;
    // This routine passes the presenter's answer on unchanged instead of reducing it to yes or no.
    EXPECT_EQ(ShowMessageDlg(QStringLiteral("x"), TMsgDlgType::mtError, mbAbortRetryIgnore, 0), mrRetry);
}

TEST_F(MessagesTest, WithoutPresenterAnswersAsEnterWould)
{
    // An empty function removes the presenter, and the fixture's own comes back so that it can be
    // installed again below.
    const TkxMessagePresenter fake = SetMessagePresenter({});
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("Sin pantalla")));
    // Default button 2 of Yes and No is No, so the answer is false, while the call above uses the
    // first button and gives true.
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("Sin pantalla"), QString(), 2));
    // Default button 0 stands for the cancel button, hence mrCancel.
    EXPECT_EQ(ShowMessageDlgEx(QStringLiteral("Sin pantalla"), QString(), TMsgDlgType::mtError, mbYesNoCancel, 0,
                               true, 0),
              mrCancel);
    EXPECT_EQ(ShowError(QStringLiteral("Sin pantalla")), mrOk);
    SetMessagePresenter(fake);
    // None of the four calls reached the fixture's presenter while it was out.
    EXPECT_TRUE(requests.empty());
}

} // namespace
