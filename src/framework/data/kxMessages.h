// Messages and questions to the user, without widgets.
//
// Every message box of the program goes through the wrappers below, and they
// all end in one replaceable presenter. The windows library installs the
// presenter that shows the real message form (InstallWidgetMessagePresenter
// in kxDlgs.h); tests install their own to read and answer the requests.
//
// Without a presenter (no display: batch runs, services, tests of business
// rules) a request writes "caption: message" to stderr and answers as if the
// user had pressed Enter on the form: the result of the button that Enter
// presses (DefaultAnswer). Nothing waits for a user.
#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// Kind of message: icon, colours, beep and classic caption of the form.
enum class TMsgDlgType : uint8_t {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4,
};

// The eleven buttons in their fixed order; each value is the button's bit in
// a button set (bit 0 = Yes ... bit 10 = Help).
enum class TMsgDlgBtn : uint16_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

constexpr int MsgDlgBtnCount = 11;

// Button sets used by callers (their values as bit sets in brackets).
constexpr TMsgDlgButtons mbOKOnly{TMsgDlgBtn::mbOK};                                              // 4
constexpr TMsgDlgButtons mbYesNo = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo;                          // 3
constexpr TMsgDlgButtons mbYesNoCancel = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel; // 11
constexpr TMsgDlgButtons mbOKCancel = TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel;                    // 12
constexpr TMsgDlgButtons mbAbortRetryIgnore =
    TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry | TMsgDlgBtn::mbIgnore;                              // 112
constexpr TMsgDlgButtons mbCancelIgnore = TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbIgnore;            // 72
constexpr TMsgDlgButtons mbYesNoCancelYesToAll =
    TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbYesToAll;          // 523

// Modal results: what a box (or any modal form) returns.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// The button of a bit position (0..10), its component name ("Yes"), its
// caption ("&Sí") and the modal result it returns (Help: mrNone).
TMsgDlgBtn MsgDlgBtnAt(int index);
int MsgDlgBtnIndex(TMsgDlgBtn button);
QString MsgDlgBtnName(TMsgDlgBtn button);
QString MsgDlgBtnCaption(TMsgDlgBtn button);
int MsgDlgBtnResult(TMsgDlgBtn button);

// The buttons of a set in button order.
QList<TMsgDlgBtn> MsgDlgButtonsInOrder(TMsgDlgButtons buttons);
// The button that Enter presses when the caller leaves the form's choice:
// OK when in the set, else Yes, else Retry; nullopt when none of them is.
std::optional<TMsgDlgBtn> MsgDlgDefaultButton(TMsgDlgButtons buttons);
// The button that Esc presses: Cancel when in the set, else No, else OK.
std::optional<TMsgDlgBtn> MsgDlgCancelButton(TMsgDlgButtons buttons);

// The answer of a box nobody sees: the result of the button Enter would press
// for the given default button number. 1: the form's default button (OK,
// Yes, Retry), else its first button; n >= 2: the n-th button of the set, or
// the first one when there are fewer (the form then focuses its first
// button); 0: Enter does nothing and Esc answers: the cancel button's result,
// or mrCancel when the set has none (only closing the box answers then).
// A Help button does not close the box: the answer is then that of Esc.
int DefaultAnswer(TMsgDlgButtons buttons, int defaultButton);

// Process-wide caption of message boxes shown without one; the main window
// sets it to the program title at start-up. Empty at start.
QString MessageBoxCaption();
void SetMessageBoxCaption(const QString& caption);

// The application title: the display name of a GUI application, else the
// application name.
QString MessageApplicationTitle();
// Caption of a box: the given caption when not empty, else MessageBoxCaption
// when not empty, else the application title.
QString ResolveMessageCaption(const QString& caption);
// Caption of the classic routines, by kind: "Advertencia", "Error",
// "Información", "Confirmación"; the application title for the custom kind.
QString MessageKindCaption(TMsgDlgType kind);

// One message box to show: everything the form needs.
struct TkxMessageRequest {
    QString message;
    QString caption;        // already resolved, never empty in practice
    TMsgDlgType kind = TMsgDlgType::mtCustom;
    TMsgDlgButtons buttons = mbOKOnly;
    int defaultButton = 1;  // 1 = form's choice, n >= 2 = n-th button, 0 = none
    bool beep = false;      // play the kind's sound when shown
    int helpContext = 0;
    int left = -1;          // screen position; < 0 keeps the form centred
    int top = -1;
    QString helpFile;       // help file of the classic routine ShowMessageDlgPosHelp
};

// Shows the request and returns its modal result.
using TkxMessagePresenter = std::function<int(const TkxMessageRequest&)>;

// Installs the presenter of every box (an empty function removes it) and
// returns the previous one.
TkxMessagePresenter SetMessagePresenter(TkxMessagePresenter presenter);
// Shows a request through the presenter, or answers it without one.
int PresentMessage(const TkxMessageRequest& request);

// One question answered by choosing one of several options (the options
// dialog of the windows library): the message, one line per option with an
// optional description, and the option checked when the dialog opens.
struct TkxOptionsRequest {
    QString message;
    QString caption;        // already resolved
    TMsgDlgType kind = TMsgDlgType::mtConfirmation;
    QStringList options;
    QStringList descriptions; // same index as options; may be shorter
    int optionIndex = 0;    // checked at start
};

// Shows the request and returns the index of the chosen option, or -1 when
// the dialog was closed without accepting one.
using TkxOptionsPresenter = std::function<int(const TkxOptionsRequest&)>;

// Installs the presenter of every options question (an empty function
// removes it) and returns the previous one. The windows library installs
// the options dialog with the message presenter.
TkxOptionsPresenter SetOptionsPresenter(TkxOptionsPresenter presenter);
// Asks through the presenter. Without one the question is written to
// stderr and answered as Enter would: with the option checked at start.
int AskOptions(const TkxOptionsRequest& request);

// The wrappers. An empty caption stands for the default caption
// (ResolveMessageCaption). All return after the box closes.
int ShowMessageDlgPosEx(const QString& message, const QString& caption, TMsgDlgType kind,
                        TMsgDlgButtons buttons, int defaultButton, bool beep, int helpContext, int left,
                        int top);
int ShowMessageDlgEx(const QString& message, const QString& caption, TMsgDlgType kind, TMsgDlgButtons buttons,
                     int defaultButton, bool beep, int helpContext);
int ShowMessageKind(const QString& message, const QString& caption, TMsgDlgType kind);
int ShowWarning(const QString& message, const QString& caption = QString());
int ShowError(const QString& message, const QString& caption = QString());
// True when the answer is Yes.
bool ConfirmYesNo(const QString& message, const QString& caption = QString(), int defaultButton = 1);
bool WarningYesNo(const QString& message, const QString& caption = QString(), int defaultButton = 1);

// Classic routines: caption by kind (MessageKindCaption), no beep, the form's
// own default button.
int ShowMessageDlg(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext);
int ShowMessageDlgPos(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                      int left, int top);
int ShowMessageDlgPosHelp(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                          int left, int top, const QString& helpFile);
// Custom kind, {OK}, help context 0.
int ShowPlainMessage(const QString& message);
int ShowPlainMessagePos(const QString& message, int left, int top);

// The question before deleting a document header: 0 lines "¿Borrar la
// Cabecera?", else the header with its line or its n lines.
void GetDeleteHeaderMessage(int lineCount, QString& text);
