/*
 * Puts messages and questions to the user through an installed presenter, and answers them itself
 * when there is none. The show functions differ in caption, buttons and default, but all end in a
 * request that passes through one point; without a presenter the text goes to stderr and the
 * answer is worked out from the buttons. Option lists have a presenter of their own and a similar
 * fallback. Button sets are bit flags, and bit i belongs to row i of a fixed table of names,
 * captions and results. One mutex guards the state shared by all threads.
 */
#include "framework/data/kxMessages.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

#include <cstdio>
#include <utility>

namespace {

// A row does not store its button: its position is the bit number, so rows must follow the bit
// order of TMsgDlgBtn. The caption is UTF-16 because of its accented letters, and & marks the
// shortcut letter.
struct TButtonInfo {
    const char* name;
    const char16_t* caption;
    int result;
};

// The button table in button order; the captions are Spanish whatever
// translations the machine has ("Aceptar", not Qt's "OK").
const TButtonInfo kButtons[MsgDlgBtnCount] = {
    {"Yes", u"&Sí", mrYes},
    {"No", u"&No", mrNo},
    {"OK", u"Aceptar", mrOk},
    {"Cancel", u"Cancelar", mrCancel},
    {"Abort", u"&Abortar", mrAbort},
    {"Retry", u"&Reintentar", mrRetry},
    {"Ignore", u"&Ignorar", mrIgnore},
    {"All", u"&Todo", mrAll},
    {"NoToAll", u"N&o a todo", mrNoToAll},
    {"YesToAll", u"Sí a &todo", mrYesToAll},
    {"Help", u"A&yuda", mrNone},
};

// Guards the box caption and both presenters. The store functions return bare references, so they
// must be called with it held; it is not recursive.
QMutex& StateMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& CaptionStore()
{
    static QString caption;
    return caption;
}

TkxMessagePresenter& PresenterStore()
{
    static TkxMessagePresenter presenter;
    return presenter;
}

// A question nobody sees, written where an operator finds it.
void LogUnseen(const QString& caption, const QString& message)
{
    const QByteArray text = (caption + QStringLiteral(": ") + message).toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

TkxOptionsPresenter& OptionsPresenterStore()
{
    static TkxOptionsPresenter presenter;
    return presenter;
}

// The Esc answer: the cancel button's result, or Cancel (closing the box).
int CancelAnswer(TMsgDlgButtons buttons)
{
    const auto cancel = MsgDlgCancelButton(buttons);
    // Yes with No gives mrNo; Abort, Retry and Ignore include none of the buttons looked for and
    // give mrCancel.
    return cancel ? MsgDlgBtnResult(*cancel) : mrCancel;
}

} // namespace

TMsgDlgBtn MsgDlgBtnAt(int index)
{
    Q_ASSERT(index >= 0 && index < MsgDlgBtnCount);
    // Index 3 gives 1 << 3 = 8, the bit of the Cancel row; MsgDlgBtnIndex goes the other way.
    return static_cast<TMsgDlgBtn>(1u << index);
}

// Takes exactly one button: a combination, such as bits 1 and 2 together, equals no single 1 << i
// and reaches the assertion.
int MsgDlgBtnIndex(TMsgDlgBtn button)
{
    const auto bits = static_cast<uint16_t>(button);
    for (int i = 0; i < MsgDlgBtnCount; ++i)
        if (bits == (1u << i)) return i;
    Q_ASSERT(false);
    return 0;
}

QString MsgDlgBtnName(TMsgDlgBtn button)
{
    return QString::fromLatin1(kButtons[MsgDlgBtnIndex(button)].name);
}

QString MsgDlgBtnCaption(TMsgDlgBtn button)
{
    return QString::fromUtf16(kButtons[MsgDlgBtnIndex(button)].caption);
}

int MsgDlgBtnResult(TMsgDlgBtn button)
{
    return kButtons[MsgDlgBtnIndex(button)].result;
}

QList<TMsgDlgBtn> MsgDlgButtonsInOrder(TMsgDlgButtons buttons)
{
    // The order is the table's, however the set was written: OK and Yes list Yes first.
    // DefaultAnswer counts its positions in this list.
    QList<TMsgDlgBtn> list;
    for (int i = 0; i < MsgDlgBtnCount; ++i)
        if (buttons.testFlag(MsgDlgBtnAt(i))) list.append(MsgDlgBtnAt(i));
    return list;
}

std::optional<TMsgDlgBtn> MsgDlgDefaultButton(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry})
        if (buttons.testFlag(b)) return b;
    return std::nullopt;
}

std::optional<TMsgDlgBtn> MsgDlgCancelButton(TMsgDlgButtons buttons)
{
    // OK comes last, so that Esc on a box with that button alone still answers mrOk.
    for (TMsgDlgBtn b : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
        if (buttons.testFlag(b)) return b;
    return std::nullopt;
}

// Works out what Enter would answer. 0 asks for the Esc answer, 1 for the usual default, which
// need not be the first button, and from 2 on the number is a position in button order. With Yes
// and No, 2 gives mrNo, while 5 lies beyond the list and falls back to the first button, mrYes.
// Help has no result of its own, so it becomes the Esc answer. The number must not be negative, as
// list.at needs a valid index.
int DefaultAnswer(TMsgDlgButtons buttons, int defaultButton)
{
    if (defaultButton == 0) return CancelAnswer(buttons);
    const QList<TMsgDlgBtn> list = MsgDlgButtonsInOrder(buttons);
    std::optional<TMsgDlgBtn> pressed;
    if (defaultButton == 1) pressed = MsgDlgDefaultButton(buttons);
    else if (defaultButton <= list.size()) pressed = list.at(defaultButton - 1);
    // Without a button of its own the form focuses its first button.
    if (!pressed && !list.isEmpty()) pressed = list.first();
    if (pressed && *pressed != TMsgDlgBtn::mbHelp) return MsgDlgBtnResult(*pressed);
    return CancelAnswer(buttons);
}

QString MessageBoxCaption()
{
    QMutexLocker lock(&StateMutex());
    return CaptionStore();
}

void SetMessageBoxCaption(const QString& caption)
{
    QMutexLocker lock(&StateMutex());
    CaptionStore() = caption;
}

QString MessageApplicationTitle()
{
    // A GUI application has a display name (its title); the property does not
    // exist on a plain QCoreApplication.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QString display = app->property("applicationDisplayName").toString();
        if (!display.isEmpty()) return display;
    }
    return QCoreApplication::applicationName();
}

QString ResolveMessageCaption(const QString& caption)
{
    if (!caption.isEmpty()) return caption;
    const QString boxCaption = MessageBoxCaption();
    if (!boxCaption.isEmpty()) return boxCaption;
    return MessageApplicationTitle();
}

QString MessageKindCaption(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Advertencia");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Información");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirmación");
    case TMsgDlgType::mtCustom: break;
    }
    // mtCustom ends here. The caption kept by SetMessageBoxCaption plays no part in captions
    // chosen by kind.
    return MessageApplicationTitle();
}

TkxMessagePresenter SetMessagePresenter(TkxMessagePresenter presenter)
{
    QMutexLocker lock(&StateMutex());
    // The earlier presenter is handed back so that a caller can restore it; storing an empty one
    // brings back the unattended answers.
    return std::exchange(PresenterStore(), std::move(presenter));
}

int PresentMessage(const TkxMessageRequest& request)
{
    TkxMessagePresenter presenter;
    {
        QMutexLocker lock(&StateMutex());
        // Copied so that the call below runs unlocked: a presenter may keep a box open for long,
        // show another message or install a different presenter, and the last two would wait
        // forever on a mutex this thread already held.
        presenter = PresenterStore();
    }
    if (presenter) return presenter(request);

    // Nobody can see the box: leave the message where an operator finds it
    // and answer as Enter would.
    LogUnseen(request.caption, request.message);
    return DefaultAnswer(request.buttons, request.defaultButton);
}

TkxOptionsPresenter SetOptionsPresenter(TkxOptionsPresenter presenter)
{
    QMutexLocker lock(&StateMutex());
    return std::exchange(OptionsPresenterStore(), std::move(presenter));
}

int AskOptions(const TkxOptionsRequest& request)
{
    TkxOptionsPresenter presenter;
    {
        QMutexLocker lock(&StateMutex());
        presenter = OptionsPresenterStore();
    }
    if (presenter) return presenter(request);
    LogUnseen(request.caption, request.message);
    // qBound needs an upper limit no lower than the lower one, so an empty list leaves first. Of 3
    // options, index 7 becomes 2 and -1 becomes 0.
    if (request.options.isEmpty()) return -1;
    return qBound(0, request.optionIndex, int(request.options.size()) - 1);
}

int ShowMessageDlgPosEx(const QString& message, const QString& caption, TMsgDlgType kind,
                        TMsgDlgButtons buttons, int defaultButton, bool beep, int helpContext, int left, int top)
{
    TkxMessageRequest request;
    request.message = message;
    request.caption = ResolveMessageCaption(caption);
    request.kind = kind;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.beep = beep;
    request.helpContext = helpContext;
    request.left = left;
    request.top = top;
    return PresentMessage(request);
}

int ShowMessageDlgEx(const QString& message, const QString& caption, TMsgDlgType kind, TMsgDlgButtons buttons,
                     int defaultButton, bool beep, int helpContext)
{
    return ShowMessageDlgPosEx(message, caption, kind, buttons, defaultButton, beep, helpContext, -1, -1);
}

int ShowMessageKind(const QString& message, const QString& caption, TMsgDlgType kind)
{
    return ShowMessageDlgEx(message, caption, kind, mbOKOnly, 1, false, 0);
}

int ShowWarning(const QString& message, const QString& caption)
{
    return ShowMessageKind(message, caption, TMsgDlgType::mtWarning);
}

int ShowError(const QString& message, const QString& caption)
{
    return ShowMessageKind(message, caption, TMsgDlgType::mtError);
}

bool ConfirmYesNo(const QString& message, const QString& caption, int defaultButton)
{
    // Any answer but mrYes counts as no, closing the box included. With no presenter the result
    // follows defaultButton: 1 gives true, 0 or 2 gives false.
    return ShowMessageDlgEx(message, caption, TMsgDlgType::mtConfirmation, mbYesNo, defaultButton, false, 0) ==
           mrYes;
}

bool WarningYesNo(const QString& message, const QString& caption, int defaultButton)
{
    return ShowMessageDlgEx(message, caption, TMsgDlgType::mtWarning, mbYesNo, defaultButton, false, 0) == mrYes;
}

int ShowMessageDlgPosHelp(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                          int left, int top, const QString& helpFile)
{
    TkxMessageRequest request;
    request.message = message;
    request.caption = MessageKindCaption(kind);
    request.kind = kind;
    request.buttons = buttons;
    request.defaultButton = 1;
    request.beep = false;
    request.helpContext = helpContext;
    request.left = left;
    request.top = top;
    request.helpFile = helpFile;
    return PresentMessage(request);
}

int ShowMessageDlgPos(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext, int left,
                      int top)
{
    return ShowMessageDlgPosHelp(message, kind, buttons, helpContext, left, top, QString());
}

int ShowMessageDlg(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext)
{
    return ShowMessageDlgPos(message, kind, buttons, helpContext, -1, -1);
}

int ShowPlainMessage(const QString& message)
{
    return ShowPlainMessagePos(message, -1, -1);
}

int ShowPlainMessagePos(const QString& message, int left, int top)
{
    return ShowMessageDlgPos(message, TMsgDlgType::mtCustom, mbOKOnly, 0, left, top);
}

void GetDeleteHeaderMessage(int lineCount, QString& text)
{
    // Zero and negative counts alike ask about the header alone; the number itself appears only
    // from 2 lines on, so 3 ends in "sus 3 líneas."
    if (lineCount <= 0) {
        text = QStringLiteral("¿Borrar la Cabecera?");
    } else if (lineCount == 1) {
        text = QStringLiteral("¿Borrar Cabecera y Línea?\r\n\r\nATENCIÓN: Si confirma la orden borrará la cabecera con su línea.");
    } else {
        text = QStringLiteral("¿Borrar Cabecera y Líneas?\r\n\r\nATENCIÓN: Si confirma la orden borrará la cabecera con sus ") +
               QString::number(lineCount) + QStringLiteral(" líneas.");
    }
}
