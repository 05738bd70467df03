/*
 * Builds the message box, the option chooser and a text prompt out of Qt widgets, with many sizes
 * derived from the font, and plugs the first two in as presenters. A message request goes through
 * ShowMessageForm, which moves to the GUI thread if needed, has CreateMessageForm build the box,
 * then places it, settles the default button and runs it. The option chooser keeps its settings
 * between runs, builds a new form for each Execute and writes the answer into the same index that
 * held the preselection. File, folder and beep helpers close the set.
 */
#include "framework/windows/kxDlgs.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kInfoBackground(222, 222, 239);
const QColor kWarningBackground(255, 255, 183);
const QColor kErrorBackground(222, 188, 188);
const QColor kBevelColour(192, 192, 192); // silver

QFont DialogFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

// Information, confirmation and custom boxes share the default colour.
QColor KindBackground(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning: return kWarningBackground;
    case TMsgDlgType::mtError: return kErrorBackground;
    default: return kInfoBackground;
    }
}

QColor KindTextColour(TMsgDlgType kind)
{
    return kind == TMsgDlgType::mtWarning || kind == TMsgDlgType::mtError ? QColor(Qt::black) : QColor(Qt::darkBlue);
}

// The system icon of a kind; none for the custom kind.
QIcon KindIcon(TMsgDlgType kind)
{
    QStyle* style = QApplication::style();
    switch (kind) {
    case TMsgDlgType::mtWarning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TMsgDlgType::mtError: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TMsgDlgType::mtInformation: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TMsgDlgType::mtConfirmation: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case TMsgDlgType::mtCustom: break;
    }
    return {};
}

// Average width of the 52 letters and the text height of a font: the unit of
// every margin and button size of the dialogs.
QSize AverageCharSize(const QFont& font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The division truncates: letters 390 pixels wide in total give 7, not 7.5. The floor of 1
    // keeps the widths derived from this unit above zero.
    return QSize(std::max(1, fm.horizontalAdvance(letters) / 52), fm.height());
}

// The primary screen is used even if the application's windows are on another one. The fixed
// rectangle stands in when Qt reports no screen, so callers need no null test.
QRect AvailableScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Size of a word-wrapped, tab-expanded text no wider than widthLimit.
QSize TextSize(const QFont& font, const QString& text, int widthLimit)
{
    const QFontMetrics fm(font);
    // The height of 0 does not cut the result: boundingRect wraps at the given width and returns
    // the height that the lines need.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, widthLimit), 0),
                                    Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft, text);
    return r.size();
}

void SetColours(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    widget->setPalette(pal);
    // A child widget does not paint its own Window colour by default; without this line the panel
    // and the bevel would show the form's background.
    widget->setAutoFillBackground(true);
}

// The bottom panel with its silver 1-pixel bevel on top. Its background is
// the ordinary window colour, not the form's.
QFrame* CreateButtonPanel(QWidget* form, QHBoxLayout*& buttonRow)
{
    auto* panel = new QFrame(form);
    panel->setObjectName(QStringLiteral("PanelButtons"));
    panel->setFrameShape(QFrame::NoFrame);
    // Taken from the application because the form's palette has already been recoloured, and its
    // children inherit it.
    const QPalette standard = QApplication::palette();
    SetColours(panel, standard.color(QPalette::Window), standard.color(QPalette::WindowText));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bevel = new QFrame(panel);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameShape(QFrame::NoFrame);
    bevel->setFixedHeight(1);
    SetColours(bevel, kBevelColour, Qt::black);
    column->addWidget(bevel);
    // Handed back through the reference for the caller to set margins and add buttons. The caller
    // also has to add the returned panel to the form's own layout.
    buttonRow = new QHBoxLayout;
    column->addLayout(buttonRow);
    return panel;
}

// The form's position: centred on the screen, with left and top applied
// when 0 or more.
void PlaceForm(QWidget* form, int left, int top)
{
    // The size must be settled first, since the centre is worked out from it.
    form->adjustSize();
    const QRect screen = AvailableScreen();
    const QSize size = form->frameGeometry().size();
    // On an available area of 1920 x 1040 at 0,0 a 320 x 140 form goes to (1920 - 320) / 2 = 800
    // and (1040 - 140) / 2 = 450. The two axes are independent: a left of 0 with a top of -1 puts
    // the form at the left edge, centred vertically.
    QPoint pos(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
    if (left >= 0) pos.setX(left);
    if (top >= 0) pos.setY(top);
    form->move(pos);
}

// Puts the arrow cursor on while a box is shown over the hourglass, and
// brings the hourglass back afterwards.
class TCursorGuard {
public:
    TCursorGuard()
    {
        const QCursor* cursor = QApplication::overrideCursor();
        // Override cursors form a stack, so the destructor may pop only if this constructor
        // pushed; m_active remembers that. With no override, or with one of another shape, nothing
        // is changed.
        m_active = cursor && cursor->shape() == Qt::WaitCursor;
        if (m_active) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TCursorGuard()
    {
        if (m_active) QApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time for a single push.
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    bool m_active = false;
};

// Runs one box from request to answer. A QApplication must exist, and for a call from another
// thread the GUI thread must be processing events, or the caller waits without end.
int ShowMessageForm(const TkxMessageRequest& request)
{
    // Widgets live in the GUI thread: a box asked for from another thread is
    // shown there while the asking thread waits for the answer.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The lambda may use the request and this local by reference because the blocking call
        // returns only after it has run. Inside it the function is on the GUI thread and takes the
        // direct path below; a blocking call from that same thread would deadlock. If the call
        // cannot be made, the answer stays mrCancel.
        int result = mrCancel;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { result = ShowMessageForm(request); }, Qt::BlockingQueuedConnection);
        return result;
    }
    // Declared before the form, so it is destroyed after it: the hourglass comes back only when
    // the box is gone.
    TCursorGuard cursor;
    // The form is created without a parent, so this pointer is its sole owner.
    std::unique_ptr<TMessageForm> form(CreateMessageForm(request.message, request.kind, request.buttons));
    form->setWindowTitle(request.caption);
    form->SetHelpContext(request.helpContext);
    form->SetHelpFile(request.helpFile);
    PlaceForm(form.get(), request.left, request.top);
    form->SetDefaultButtonNumber(request.defaultButton);
    // Must come before exec, which does not return until the box is closed.
    if (request.beep && request.kind != TMsgDlgType::mtCustom) QApplication::beep();
    return form->exec();
}

} // namespace

// ---------------------------------------------------------------------------
// TMessageForm

struct TMessageForm::Private {
    TMsgDlgType kind = TMsgDlgType::mtCustom;
    QList<QPushButton*> buttons;       // in button order
    QList<TMsgDlgBtn> buttonKinds;     // same index
    // The button that Esc clicks; null when the box has no cancel choice.
    QPushButton* cancelButton = nullptr;
    int helpContext = 0;
    QString helpFile;
};

TMessageForm::TMessageForm(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>()) {}

TMessageForm::~TMessageForm() = default;

TMsgDlgType TMessageForm::Kind() const { return d->kind; }
QList<QPushButton*> TMessageForm::Buttons() const { return d->buttons; }
QPushButton* TMessageForm::CancelButton() const { return d->cancelButton; }
int TMessageForm::HelpContext() const { return d->helpContext; }
void TMessageForm::SetHelpContext(int helpContext) { d->helpContext = helpContext; }
QString TMessageForm::HelpFile() const { return d->helpFile; }
void TMessageForm::SetHelpFile(const QString& helpFile) { d->helpFile = helpFile; }

QPushButton* TMessageForm::Button(TMsgDlgBtn button) const
{
    // Null when the box was built without that button.
    const qsizetype i = d->buttonKinds.indexOf(button);
    return i < 0 ? nullptr : d->buttons.at(i);
}

// Numbers count from 1 in button order. 1 keeps the default that CreateMessageForm chose; from 2
// on, the focus goes to that button, so with three buttons 2 picks index 1. A number beyond the
// last button clears the default mark but leaves the focus where it was. 0 leaves the box with no
// default, so that a key typed by chance does not answer it.
void TMessageForm::SetDefaultButtonNumber(int number)
{
    if (number == 1) return;
    for (QPushButton* b : d->buttons) {
        b->setDefault(false);
        // A focused push button of a dialog takes the default mark; with
        // number 0 no button may take it.
        b->setAutoDefault(number != 0);
    }
    if (number >= 2) {
        if (number <= d->buttons.size()) d->buttons.at(number - 1)->setFocus();
        return;
    }
    // Number 0: an invisible read-only edit holds the focus and a key-down
    // handler swallows every key but Esc.
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("FocusEdit"));
    edit->setReadOnly(true);
    edit->setFrame(false);
    // The edit is hidden by its zero width and not by hide(), because a hidden widget cannot hold
    // the focus.
    edit->setFixedWidth(0);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    edit->setPalette(pal);
    // First in tab order: the chain becomes edit, then the buttons in order.
    QWidget* previous = edit;
    for (QPushButton* b : d->buttons) {
        QWidget::setTabOrder(previous, b);
        previous = b;
    }
    edit->move(0, 0);
    // A child created after its parent became visible stays hidden until shown, so this makes the
    // call work on an open box too.
    edit->show();
    edit->setFocus();
    auto* handler = new TKeyDownHandler(this);
    installEventFilter(handler);
    // The buttons need the filter as well, since the event goes first to the widget with the
    // focus, and that may change. The list is taken once, after the edit was made; a widget added
    // later would not be covered.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(handler);
}

// Closing the window from its title bar ends up here. QDialog itself would report its own Rejected
// code; this gives callers mrCancel even when the box has no cancel button.
void TMessageForm::reject()
{
    done(mrCancel);
}

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    // The click runs the button's own handler, so the answer is that button's result code. Without
    // a cancel button the key is still consumed: passed on to QDialog, it would reject the box,
    // which is meant to stay open until a button is chosen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (d->cancelButton && d->cancelButton->isEnabled()) d->cancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns a complete but unshown box without a parent; the caller has to delete it.
TMessageForm* CreateMessageForm(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons)
{
    auto* form = new TMessageForm;
    form->d->kind = kind;
    // CustomizeWindowHint switches off the default title bar set, so the parts wanted are listed
    // one by one.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
    form->setLayoutDirection(QApplication::layoutDirection());
    form->setFont(DialogFont());
    SetColours(form, KindBackground(kind), KindTextColour(kind));
    form->setWindowTitle(MessageKindCaption(kind));

    // The font has to be set before this point, as the layout is measured from it. Horizontal
    // sizes are in quarters of the unit's width, vertical ones mostly in eighths of its height,
    // multiplied before dividing to lose less. A unit of 7 x 13 gives hMargin 70 / 4 = 17, vMargin
    // 130 / 8 = 16, buttonHeight 182 / 9 = 20 and a starting buttonWidth of 280 / 4 = 70.
    const QSize unit = AverageCharSize(form->font());
    const int hMargin = 10 * unit.width() / 4;
    const int vMargin = 10 * unit.height() / 8;
    const int hSpacing = 10 * unit.width() / 4;
    const int vSpacing = 10 * unit.height() / 8;
    const int buttonSpacing = 4 * unit.width() / 4;
    const int buttonHeight = 14 * unit.height() / 9;
    const QList<TMsgDlgBtn> kinds = MsgDlgButtonsInOrder(buttons);
    int buttonWidth = 40 * unit.width() / 4;
    const QFontMetrics fm(form->font());
    // The buttons share one width, that of the widest caption plus 8 pixels, if it exceeds the
    // minimum: a caption of 75 pixels raises 70 to 83. The ampersand marks the access key and is
    // not drawn, so it is left out of the measure.
    for (TMsgDlgBtn b : kinds) {
        const QString caption = QString(MsgDlgBtnCaption(b)).remove(u'&');
        buttonWidth = std::max(buttonWidth, fm.horizontalAdvance(caption) + 8);
    }

    auto* root = new QVBoxLayout(form);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Ties the form to the size its layout asks for, so the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Icon and text. The text keeps to half the screen width; text and icon
    // together are at least 300 pixels wide.
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(hMargin, vMargin, hMargin, vSpacing + vMargin);
    textRow->setSpacing(hSpacing);
    const QIcon icon = KindIcon(kind);
    int iconPart = 0;
    if (!icon.isNull()) {
        auto* image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(icon.pixmap(32, 32));
        image->setFixedSize(32, 32);
        textRow->addWidget(image, 0, Qt::AlignTop);
        iconPart = 32 + hSpacing;
    }
    auto* label = new QLabel(form);
    label->setObjectName(QStringLiteral("Message"));
    QFont labelFont = form->font();
    // Set before measuring, because bold text is wider; TextSize must get the same font as the
    // label, or the lines would wrap differently from the measured ones.
    labelFont.setBold(kind == TMsgDlgType::mtError);
    label->setFont(labelFont);
    // Markup in a message is shown as typed, which also keeps the drawn text equal to the measured
    // one.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(message);
    QSize textSize = TextSize(labelFont, message, AvailableScreen().width() / 2);
    // The icon's share counts towards the 300 pixels. With an hSpacing of 17, iconPart is 49 and
    // the label gets at least 251, so a text measured at 120 is widened to 251; without an icon
    // the minimum is 300.
    textSize.setWidth(std::max(textSize.width() + 2, 300 - iconPart));
    if (iconPart > 0) textSize.setHeight(std::max(textSize.height(), 32));
    label->setFixedSize(textSize);
    textRow->addWidget(label, 0, Qt::AlignTop);
    // Takes up the spare width when the button row is wider than the text.
    textRow->addStretch(1);
    root->addLayout(textRow);

    // Buttons, right-aligned in the bottom panel.
    QHBoxLayout* buttonRow = nullptr;
    QFrame* panel = CreateButtonPanel(form, buttonRow);
    // Splits vMargin without losing a pixel when it is odd: 17 becomes 8 above and 9 below.
    buttonRow->setContentsMargins(hMargin, vMargin / 2, hMargin, vMargin - vMargin / 2);
    buttonRow->setSpacing(buttonSpacing);
    buttonRow->addStretch(1);
    const auto defaultKind = MsgDlgDefaultButton(buttons);
    const auto cancelKind = MsgDlgCancelButton(buttons);
    for (TMsgDlgBtn b : kinds) {
        auto* button = new QPushButton(MsgDlgBtnCaption(b), panel);
        button->setObjectName(MsgDlgBtnName(b));
        button->setFont(DialogFont());
        button->setFixedSize(buttonWidth, buttonHeight);
        const int result = MsgDlgBtnResult(b);
        // Help leaves the box open and only emits the signal. The context is read at the click,
        // not captured here, because SetHelpContext is called after the box is built. The other
        // buttons close the box with their fixed result.
        if (b == TMsgDlgBtn::mbHelp) {
            QObject::connect(button, &QPushButton::clicked, form,
                             [form] { emit form->helpRequested(form->HelpContext()); });
        } else {
            QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
        }
        if (defaultKind && b == *defaultKind) {
            button->setDefault(true);
            // The focus goes with the mark, since in a dialog an auto-default button that gets the
            // focus also takes over as default.
            button->setFocus();
        }
        if (cancelKind && b == *cancelKind) form->d->cancelButton = button;
        buttonRow->addWidget(button);
        // Both lists must grow together: Button() finds a kind in one and uses its index in the
        // other.
        form->d->buttons.append(button);
        form->d->buttonKinds.append(b);
    }
    root->addWidget(panel);
    form->adjustSize();
    return form;
}

// ---------------------------------------------------------------------------
// TKeyDownHandler

TKeyDownHandler::TKeyDownHandler(QObject* owner) : QObject(owner) {}

// Tells whether a swallowed key should sound. Letters are silent in either case, because Qt
// reports the same key code for both; F11 is silent while F12, just past the range, beeps.
bool TKeyDownHandler::Beeps(int key, Qt::KeyboardModifiers modifiers)
{
    // The silent keys are those whose Windows key codes lie in 65..122
    // (letters, system keys, numeric keypad, F1-F11) and Alt.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F11) return false;
    switch (key) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    case Qt::Key_Sleep: return false;
    default: break;
    }
    // Qt gives a keypad digit the same code as the one in the main row and tells them apart by
    // this modifier. So 5 on the keypad is silent and 5 in the main row beeps.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return false;
        switch (key) {
        case Qt::Key_Asterisk:
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Period:
        case Qt::Key_Comma:
        case Qt::Key_Slash: return false;
        default: break;
        }
    }
    return true;
}

// Returning true ends the key press before the widget sees it, so Enter, Space or Tab cannot work
// the buttons, while the mouse still can. Esc is let through to reach TMessageForm::keyPressEvent.
bool TKeyDownHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) return false;
    if (Beeps(key->key(), key->modifiers())) QApplication::beep();
    return true;
}

void InstallWidgetMessagePresenter()
{
    SetMessagePresenter(&ShowMessageForm);
    // This presenter does not change threads as ShowMessageForm does, so it has to be called on
    // the GUI thread.
    SetOptionsPresenter([](const TkxOptionsRequest& request) {
        TkxOptionsDialog dialog;
        dialog.SetDlgType(request.kind);
        dialog.SetCaption(request.caption);
        dialog.SetMessage(request.message);
        dialog.SetOptions(request.options);
        dialog.SetOptionsDesc(request.descriptions);
        dialog.SetOptionIndex(request.optionIndex);
        // Gives -1 both for a cancelled dialog and for one accepted with nothing checked. In the
        // second case Execute leaves the index equal to the number of options, for example 3 with
        // three options.
        if (!dialog.Execute() || dialog.OptionIndex() >= request.options.size()) return -1;
        return dialog.OptionIndex();
    });
}

// ---------------------------------------------------------------------------
// TkxOptionsDialog

struct TkxOptionsDialog::Private {
    QString caption;
    QString message;
    QStringList options;
    QStringList optionsDesc;
    // Holds the option to preselect before Execute and the answer after it.
    int optionIndex = 0;
    TkxKindDialog kind = TkxKindDialog::kxKdExpert;
    TMsgDlgType dlgType = TMsgDlgType::mtConfirmation;
    int helpContext = 0;
    // Negative means centred, as PlaceForm reads it; the same holds for top.
    int left = -1;
    int top = -1;
    // Set only while Execute is running the form, so Form() gives null at other times.
    QPointer<QDialog> form;
};

namespace {

// Double-clicking an option accepts the dialog.
class TOptionDoubleClick : public QObject {
public:
    explicit TOptionDoubleClick(QDialog* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first click of the pair has already checked the radio button by the time this event
        // arrives, so Execute finds the option that was double-clicked.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_form->done(mrOk);
            return true;
        }
        return false;
    }

private:
    // Also the parent of this object, so the pointer stays valid for as long as the filter lives.
    QDialog* m_form;
};

} // namespace

TkxOptionsDialog::TkxOptionsDialog(QObject* owner) : QObject(owner), d(std::make_unique<Private>()) {}
TkxOptionsDialog::~TkxOptionsDialog() = default;

QString TkxOptionsDialog::Caption() const { return d->caption; }
void TkxOptionsDialog::SetCaption(const QString& caption) { d->caption = caption; }
QString TkxOptionsDialog::Message() const { return d->message; }
void TkxOptionsDialog::SetMessage(const QString& message)
{
    // The stored text has at most 255 characters: 255 are kept as they are, while 256 or more
    // become the first 252 plus three dots.
    d->message = message.size() < 256 ? message : message.left(252) + QStringLiteral("...");
}
QStringList TkxOptionsDialog::Options() const { return d->options; }
void TkxOptionsDialog::SetOptions(const QStringList& options) { d->options = options; }
QStringList TkxOptionsDialog::OptionsDesc() const { return d->optionsDesc; }
void TkxOptionsDialog::SetOptionsDesc(const QStringList& descriptions) { d->optionsDesc = descriptions; }
int TkxOptionsDialog::OptionIndex() const { return d->optionIndex; }
void TkxOptionsDialog::SetOptionIndex(int index) { d->optionIndex = index; }
TkxKindDialog TkxOptionsDialog::Kind() const { return d->kind; }
void TkxOptionsDialog::SetKind(TkxKindDialog kind) { d->kind = kind; }
TMsgDlgType TkxOptionsDialog::DlgType() const { return d->dlgType; }
void TkxOptionsDialog::SetDlgType(TMsgDlgType type) { d->dlgType = type; }
int TkxOptionsDialog::HelpContext() const { return d->helpContext; }
void TkxOptionsDialog::SetHelpContext(int helpContext) { d->helpContext = helpContext; }
int TkxOptionsDialog::LeftDialog() const { return d->left; }
void TkxOptionsDialog::SetLeftDialog(int left) { d->left = left; }
int TkxOptionsDialog::TopDialog() const { return d->top; }
void TkxOptionsDialog::SetTopDialog(int top) { d->top = top; }
QDialog* TkxOptionsDialog::Form() const { return d->form; }

// Turns the stored settings into a form without showing it or changing them. Later changes to the
// settings do not reach a form already built. The object names of the radio buttons are the link
// back to Execute, which finds the answer through them.
std::unique_ptr<QDialog> TkxOptionsDialog::CreateForm() const
{
    auto form = std::make_unique<QDialog>();
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
    form->setLayoutDirection(QApplication::layoutDirection());
    form->setFont(DialogFont());
    SetColours(form.get(), KindBackground(d->dlgType), KindTextColour(d->dlgType));
    form->setWindowTitle(d->caption.isEmpty() ? MessageApplicationTitle() : d->caption);

    const QSize unit = AverageCharSize(form->font());
    const int buttonWidth = 50 * unit.width() / 4;
    const int buttonHeight = 14 * unit.height() / 8;
    const int buttonSpacing = 4 * unit.width() / 4;
    const int lineHeight = QFontMetrics(form->font()).height() + 3;
    QFont bold = form->font();
    bold.setBold(true);

    auto* root = new QVBoxLayout(form.get());
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(10, 10, 20, 20);
    body->setSpacing(10);

    int iconArea = 0;
    if (d->dlgType != TMsgDlgType::mtCustom) {
        auto* image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(KindIcon(d->dlgType).pixmap(32, 32));
        image->setFixedSize(32, 32);
        body->addWidget(image, 0, Qt::AlignTop);
        iconArea = 32 + 10;
    }
    // Half the screen less half the icon's area: on a width of 1920 with an icon, 960 - 42 / 2 =
    // 939. Very small screens still get 100.
    const int widthLimit = std::max(100, AvailableScreen().width() / 2 - iconArea / 2);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(10, 10, 0, 0);
    column->setSpacing(0);
    auto* message = new QLabel(form.get());
    message->setObjectName(QStringLiteral("Message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(bold);
    message->setText(d->message);
    const QSize messageSize = TextSize(bold, d->message, widthLimit);
    message->setFixedSize(messageSize.width() + 2, messageSize.height());
    column->addWidget(message);
    column->addSpacing(20);

    const qsizetype count = d->options.size();
    // An index past the end selects the last option: 9 with three options becomes 2. A negative
    // index, or an empty list, matches no option and preselects nothing.
    const qsizetype toCheck = std::min<qsizetype>(d->optionIndex, count - 1);
    auto* doubleClick = new TOptionDoubleClick(form.get());
    for (qsizetype i = 0; i < count; ++i) {
        QString text = d->options.at(i);
        // A leading exclamation mark disables the option and is not shown. Only one is removed, so
        // a second one would appear as part of the text.
        const bool disabled = text.startsWith(u'!');
        if (disabled) text.remove(0, 1);
        auto* radio = new QRadioButton(u' ' + text + u' ', form.get());
        radio->setObjectName(QStringLiteral("rbt%1").arg(i));
        radio->setFont(bold);
        radio->setEnabled(!disabled);
        radio->setMinimumHeight(lineHeight);
        // The measured text lacks the two added spaces and the round mark; the 60 pixels make room
        // for them.
        radio->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 60);
        radio->installEventFilter(doubleClick);
        // A disabled option is not preselected even if the index points at it, and no other takes
        // its place, so the form can open with nothing checked.
        if (i == toCheck && !disabled) {
            radio->setChecked(true);
            radio->setFocus();
        }
        column->addWidget(radio);
        // The list of descriptions may be shorter than the options; a missing or empty one simply
        // adds no label.
        const QString desc = i < d->optionsDesc.size() ? d->optionsDesc.at(i) : QString();
        if (!desc.isEmpty()) {
            auto* label = new QLabel(form.get());
            label->setObjectName(QStringLiteral("Desc%1").arg(i));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(form->font());
            label->setText(desc);
            label->setEnabled(!disabled);
            const QSize size = TextSize(form->font(), desc, widthLimit);
            label->setFixedSize(size.width() + 2, size.height());
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(23, 1, 0, 0);
            indent->addWidget(label);
            indent->addStretch(1);
            column->addLayout(indent);
        }
        column->addSpacing(5);
    }
    column->addStretch(1);
    body->addLayout(column, 1);
    root->addLayout(body);

    QHBoxLayout* buttonRow = nullptr;
    QFrame* panel = CreateButtonPanel(form.get(), buttonRow);
    buttonRow->setContentsMargins(10, 7, 10, 8);
    buttonRow->setSpacing(buttonSpacing);
    buttonRow->addStretch(1);
    auto addButton = [&](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, panel);
        button->setObjectName(name);
        button->setFont(DialogFont());
        button->setFixedSize(buttonWidth, buttonHeight);
        button->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        // Keeps the default mark on OK when another button is clicked into focus.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        return button;
    };
    QDialog* dialog = form.get();
    QPushButton* ok = addButton(QStringLiteral("OK"), MsgDlgBtnCaption(TMsgDlgBtn::mbOK));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(mrOk); });
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), MsgDlgBtnCaption(TMsgDlgBtn::mbCancel));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(mrCancel); });
    if (d->helpContext >= 1) addButton(QStringLiteral("Help"), MsgDlgBtnCaption(TMsgDlgBtn::mbHelp));
    root->addWidget(panel);
    form->setMinimumWidth(150);
    form->adjustSize();
    return form;
}

bool TkxOptionsDialog::Execute()
{
    std::unique_ptr<QDialog> form = CreateForm();
    PlaceForm(form.get(), d->left, d->top);
    // CreateForm has already used the old index for the preselection, so it can be cleared only
    // now. After a cancel OptionIndex() therefore gives 0, not the earlier value; only the
    // returned false tells a cancel from choosing the first option.
    d->optionIndex = 0;
    d->form = form.get();
    const int result = form->exec();
    d->form = nullptr;
    if (result != mrOk) return false;
    // The number of options before the checked one; all of them when none is.
    const qsizetype count = d->options.size();
    int index = 0;
    for (; index < count; ++index) {
        // The name must match the one CreateForm gives, counted from 0. With the second of three
        // options checked the loop stops at 1.
        auto* radio = form->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(index));
        if (radio && radio->isChecked()) break;
    }
    d->optionIndex = index;
    return true;
}

// ---------------------------------------------------------------------------
// Other dialogs

bool InputTextDialog(const QString& caption, const QString& prompt, QString& text)
{
    QDialog form;
    form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    form.setFont(DialogFont());
    form.setWindowTitle(caption);
    const QSize unit = AverageCharSize(form.font());
    const int editWidth = 164 * unit.width() / 4;
    const int buttonWidth = 50 * unit.width() / 4;
    const int buttonHeight = 14 * unit.height() / 8;

    auto* root = new QVBoxLayout(&form);
    root->setContentsMargins(8 * unit.width() / 4, 8 * unit.height() / 8, 8 * unit.width() / 4, 13);
    root->setSpacing(0);
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto* label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // As wide as the edit, so a long prompt wraps instead of stretching the form.
    label->setMaximumWidth(editWidth);
    root->addWidget(label);
    root->addSpacing(5);
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit"));
    // Also cuts the initial text: a longer one passed in comes back with 255 characters if the
    // user accepts it.
    edit->setMaxLength(255);
    edit->setFixedWidth(editWidth);
    edit->setText(text);
    edit->selectAll();
    root->addWidget(edit);
    root->addSpacing(15);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(MsgDlgBtnCaption(TMsgDlgBtn::mbOK), &form);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setFixedSize(buttonWidth, buttonHeight);
    ok->setDefault(true);
    auto* cancel = new QPushButton(MsgDlgBtnCaption(TMsgDlgBtn::mbCancel), &form);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setFixedSize(buttonWidth, buttonHeight);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form] { form.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.done(mrCancel); });
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch(1);
    root->addLayout(row);
    edit->setFocus();
    PlaceForm(&form, -1, -1);
    // On any other result the caller's text is left as it was. An accepted text is returned
    // untrimmed and may be empty.
    if (form.exec() != mrOk) return false;
    text = edit->text();
    return true;
}

void SelectFile(const QString& initialFileName, QString& path)
{
    // Set first so that a cancelled dialog yields the initial name, whatever path held before.
    path = initialFileName;
    const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), initialFileName);
    if (!chosen.isEmpty()) path = chosen;
}

void SelectFolder(QString& path)
{
    // Unlike SelectFile, a cancel here empties path, because the dialog returns an empty string;
    // callers that want to keep the old folder must save it first.
    path = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(), QString(),
                                             QFileDialog::ShowDirsOnly);
}

namespace {
int g_warningBeeps = 0;
} // namespace

int WarningBeeps() { return g_warningBeeps; }

void WarningBeep()
{
    // Counted whether or not the system plays a sound, so WarningBeeps() gives the number of
    // calls.
    ++g_warningBeeps;
    QApplication::beep();
    // Runs the events that are waiting, so other handlers can execute before this call returns;
    // callers must be ready for their state to change here.
    QCoreApplication::processEvents();
}
