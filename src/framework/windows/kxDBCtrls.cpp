/*
 * Connects edits and labels to single fields of a dataset. TkxCustomMaskEdit wraps a native line
 * or multi-line editor and sees its keys and focus through an event filter; TkxFieldDataLink
 * tracks the field and the editing state; TkxMaskDBEdit joins the two. Data comes in through the
 * link's OnDataChange, which sets the text under a guard that keeps it from counting as typing. A
 * typed key first asks for edit mode, the changed text then marks the link as modified, and
 * leaving the edit validates the text and stores it. Labels use the same link just to show data.
 */
#include "framework/windows/kxDBCtrls.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

const QString kInvalidInput =
    QStringLiteral("Valor de entrada no válido. Use la tecla Esc para abandonar los cambios");
const QString kNotInCtrlGrid = QStringLiteral("Operación no permitida en un DBCtrlGrid");

// Characters that Qt's input masks treat as mask characters; a literal
// among them is escaped.
const QString kQtMaskChars = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");

bool IsStringType(const TField* field)
{
    return field && field->DataType() == TFieldType::String;
}

// The first section of a class-library mask (before the first unescaped ";").
QStringList MaskSections(const QString& mask)
{
    // An unescaped semicolon starts a new section: "00/00;1;_" gives "00/00", "1" and "_". An
    // escaped character stays with its backslash, so it neither splits the mask nor loses its
    // escape for MaskToInputMask. An empty mask still gives one empty section.
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'\\' && i + 1 < mask.size()) {
            current += c;
            current += mask[++i];
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

} // namespace

// Required and optional digits swap signs between the two mask languages: 0 demands a digit here,
// 9 does in Qt, so "00/00;1;_" becomes "99/99;_" when the date separator is a slash. Except for an
// empty mask, the result ends with a semicolon and the blank character, which Text relies on.
QString MaskToInputMask(const QString& mask)
{
    if (mask.isEmpty()) return QString();
    const QStringList sections = MaskSections(mask);
    const QString body = sections.value(0);
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case '0': out += u'9'; break;
        case '9': out += u'0'; break;
        case '#': out += u'#'; break;
        case 'L': out += u'A'; break;
        case 'l': out += u'a'; break;
        case 'A': out += u'N'; break;
        case 'a': out += u'n'; break;
        case 'C': out += u'X'; break;
        case 'c': out += u'x'; break;
        case '!': break; // leading blanks are not kept apart here
        case '>':
            // The pair becomes Qt's !, which switches case conversion off; both characters are
            // taken at once, so that < does not start lower case.
            if (i + 1 < body.size() && body[i + 1] == u'<') {
                out += u'!';
                ++i;
            } else {
                out += u'>';
            }
            break;
        case '<': out += u'<'; break;
        case '\\':
            if (i + 1 < body.size()) {
                const QChar lit = body[++i];
                // A literal that means something to Qt is escaped again: "\A" stays "\A", while
                // "\L" becomes a plain "L".
                if (kQtMaskChars.contains(lit)) out += u'\\';
                out += lit;
            }
            break;
        default: {
            // Other characters stand for themselves. A D has no meaning in this mask but is a mask
            // character in Qt, so it goes out as "\D"; slash and colon follow the format settings.
            QChar lit = c;
            if (c == u'/') lit = FormatSettings().DateSeparator;
            else if (c == u':') lit = FormatSettings().TimeSeparator;
            if (kQtMaskChars.contains(lit)) out += u'\\';
            out += lit;
            break;
        }
        }
    }
    const QString blank = sections.size() > 2 ? sections[2] : QString();
    out += u';';
    out += blank.isEmpty() ? QChar(u'_') : blank[0];
    return out;
}

bool MaskSavesLiterals(const QString& mask)
{
    const QStringList sections = MaskSections(mask);
    // A missing second section counts as yes: "00/00" and "00/00;1;_" keep the literals,
    // "00/00;0;_" does not.
    return sections.size() < 2 || sections[1].trimmed() != u"0";
}

// ===========================================================================
// TkxCustomMaskEdit

TkxCustomMaskEdit::TkxCustomMaskEdit(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_color = palette().color(QPalette::Base);
    MakeEditor();
}

TkxCustomMaskEdit::~TkxCustomMaskEdit() = default;

QWidget* TkxCustomMaskEdit::Editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_memo);
}

QLineEdit* TkxCustomMaskEdit::LineEditor() const { return m_line; }
QPlainTextEdit* TkxCustomMaskEdit::MultiLineEditor() const { return m_memo; }

// Builds the native editor for the current kind and carries text and focus over from the old one.
// deleteLater keeps the old editor alive until control is back in the event loop, so a call from
// within one of its own events can still finish.
void TkxCustomMaskEdit::MakeEditor()
{
    QString text;
    bool hadFocus = false;
    if (QWidget* old = Editor()) {
        text = Text();
        hadFocus = old->hasFocus();
        setFocusProxy(nullptr);
        // Hiding a focused editor sends it a focus-out; with the filter gone, HandleFocusOut does
        // not take that for an exit.
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
        m_line = nullptr;
        m_memo = nullptr;
    }
    if (m_multiLine) {
        m_memo = new QPlainTextEdit(this);
        m_memo->setFrameStyle(QFrame::NoFrame);
        m_memo->setTabChangesFocus(true);
        m_memo->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        m_memo->setContextMenuPolicy(Qt::CustomContextMenu);
        m_memo->setReadOnly(m_readOnly);
        if (m_readOnly) m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        connect(m_memo, &QPlainTextEdit::textChanged, this, &TkxCustomMaskEdit::EditorChanged);
        connect(m_memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            if (m_popupMenu) {
                m_popupMenu->popup(m_memo->mapToGlobal(pos));
                return;
            }
            // The standard menu offers its entries by the editor's read-only state when it is
            // made, so the subclass gets its chance to start editing before that.
            BeforeTextChange();
            std::unique_ptr<QMenu> menu(m_memo->createStandardContextMenu(pos));
            menu->exec(m_memo->mapToGlobal(pos));
        });
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_line, &QLineEdit::textChanged, this, &TkxCustomMaskEdit::EditorChanged);
        connect(m_line, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            if (m_popupMenu) {
                m_popupMenu->popup(m_line->mapToGlobal(pos));
                return;
            }
            BeforeTextChange();
            std::unique_ptr<QMenu> menu(m_line->createStandardContextMenu());
            menu->exec(m_line->mapToGlobal(pos));
        });
    }
    QWidget* editor = Editor();
    editor->installEventFilter(this);
    setFocusProxy(editor);
    // Mask, length limit and read-only state come before the text, so that the text goes in under
    // them.
    ApplyEditorSettings();
    {
        // Moving the old text over is no change by the user: EditorChanged returns while this flag
        // is set.
        const QScopedValueRollback guard(m_settingText, true);
        if (m_line) m_line->setText(text);
        else m_memo->setPlainText(text);
    }
    LayoutEditor();
    editor->show();
    if (hadFocus) editor->setFocus();
}

void TkxCustomMaskEdit::ApplyEditorSettings()
{
    // Only what changed is handed on: several of the native editor's setters
    // reset its text, selection and caret.
    const QScopedValueRollback guard(m_settingText, true);
    if (QWidget* editor = Editor(); editor && editor->palette().color(QPalette::Base) != m_color) {
        QPalette pal = editor->palette();
        pal.setColor(QPalette::Base, m_color);
        editor->setPalette(pal);
    }
    if (m_line) {
        if (m_line->isReadOnly() != m_readOnly) m_line->setReadOnly(m_readOnly);
        const Qt::Alignment alignment = m_alignment | Qt::AlignVCenter;
        if (m_line->alignment() != alignment) m_line->setAlignment(alignment);
        const int maxLength = m_maxLength > 0 ? m_maxLength : 32767;
        if (m_line->maxLength() != maxLength) m_line->setMaxLength(maxLength);
        const QString qtMask = MaskToInputMask(m_editMask);
        if (m_line->inputMask() != qtMask) {
            // The text is saved because changing the mask may drop it, and set again so that it
            // passes through the new one.
            const QString text = m_line->text();
            m_line->setInputMask(qtMask);
            m_line->setText(text);
        }
        if (m_line->textMargins() != QMargins(m_marginLeft, 0, m_marginRight, 0))
            m_line->setTextMargins(m_marginLeft, 0, m_marginRight, 0);
    } else if (m_memo) {
        if (m_memo->isReadOnly() != m_readOnly) {
            m_memo->setReadOnly(m_readOnly);
            // A read-only text still has a caret that the arrow keys move.
            if (m_readOnly) m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        }
        QTextOption option = m_memo->document()->defaultTextOption();
        if (option.alignment() != m_alignment) {
            option.setAlignment(m_alignment);
            m_memo->document()->setDefaultTextOption(option);
        }
        // At least 2 pixels: a left margin of 0 gives 2, one of 5 gives 5. It goes round the whole
        // document, so m_marginRight has no part in it.
        const qreal margin = std::max(m_marginLeft, 2);
        if (m_memo->document()->documentMargin() != margin) m_memo->document()->setDocumentMargin(margin);
    }
}

void TkxCustomMaskEdit::SetEditorKind(bool multiLine, bool wordWrap)
{
    if (m_multiLine == multiLine && m_wordWrap == wordWrap && Editor()) return;
    // Switching between line and memo needs another widget; a change of word wrap alone is set on
    // the memo, and a line editor ignores it.
    const bool remake = m_multiLine != multiLine;
    m_multiLine = multiLine;
    m_wordWrap = wordWrap;
    if (remake) MakeEditor();
    else if (m_memo) m_memo->setLineWrapMode(m_wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

QString TkxCustomMaskEdit::Text() const
{
    if (m_memo) {
        // Line breaks are stored as the program stores them: CR LF.
        QString t = m_memo->toPlainText();
        t.replace(u'\n', QStringLiteral("\r\n"));
        return t;
    }
    if (!m_line) return QString();
    if (!IsMasked() || MaskSavesLiterals(m_editMask)) return m_line->text();
    // Only the characters the user typed: the literals of the mask go.
    const QString qtMask = MaskToInputMask(m_editMask);
    // Walks the Qt mask and the shown text side by side, leaving out the mask's two closing
    // characters. With "00/00;0;_" the Qt mask is "99/99;_", and "12/3_" on show gives "123": the
    // slash is a literal and the underscore a blank.
    const QChar blank = qtMask.back();
    const QString display = m_line->displayText();
    QString typed;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < qtMask.size() - 2 && pos < display.size(); ++i) {
        const QChar m = qtMask[i];
        if (m == u'<' || m == u'>' || m == u'!') continue; // case marks take no place
        const bool literal = m == u'\\' || !kQtMaskChars.contains(m);
        if (m == u'\\') ++i;
        if (!literal && display[pos] != blank) typed += display[pos];
        ++pos;
    }
    return typed;
}

void TkxCustomMaskEdit::SetText(const QString& text)
{
    {
        const QScopedValueRollback guard(m_settingText, true);
        if (m_line) {
            if (m_line->text() != text) m_line->setText(text);
        } else if (m_memo) {
            QString t = text;
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (m_memo->toPlainText() != t) m_memo->setPlainText(t);
        }
    }
    m_modified = false;
}

void TkxCustomMaskEdit::SetEditMask(const QString& mask)
{
    if (m_editMask == mask) return;
    m_editMask = mask;
    ApplyEditorSettings();
}

// Checks just what the user changed: a text set by the program passes even when it does not fill
// the mask. With the mask "00/00", a typed "12/3_" fails; the caret goes to the start before the
// throw.
void TkxCustomMaskEdit::ValidateEdit()
{
    if (IsMasked() && m_modified && !m_line->hasAcceptableInput()) {
        SetCaret(0);
        throw EDatabaseError(kInvalidInput);
    }
}

void TkxCustomMaskEdit::SetMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    ApplyEditorSettings();
}

void TkxCustomMaskEdit::SetEditReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly) return;
    m_readOnly = readOnly;
    // The native editor follows at once while it has the keyboard or is
    // hidden; otherwise at the next turn of the event loop, or sooner when a
    // key, a click or the focus reaches it: a record edited and posted
    // again within one turn (a rule's repost of the header) leaves it as it
    // was instead of making it editable and read-only again, each painting
    // it anew.
    QWidget* editor = Editor();
    if (!editor || editor->hasFocus() || !editor->isVisible()) {
        ApplyEditorSettings();
        return;
    }
    // The waiting call applies m_readOnly as it is by then, so off and on again within one turn
    // changes nothing in the editor.
    if (m_readOnlyPending) return;
    m_readOnlyPending = true;
    // One call at the next turn for every edit waiting.
    std::vector<QPointer<TkxCustomMaskEdit>>& pending = PendingReadOnlyEdits();
    // An empty list means that no call is waiting yet. Edits destroyed before it runs turn into
    // null pointers and are skipped.
    if (pending.empty()) QMetaObject::invokeMethod(qApp, [] { ApplyEveryPendingReadOnly(); }, Qt::QueuedConnection);
    pending.emplace_back(this);
}

std::vector<QPointer<TkxCustomMaskEdit>>& TkxCustomMaskEdit::PendingReadOnlyEdits()
{
    static std::vector<QPointer<TkxCustomMaskEdit>> edits;
    return edits;
}

void TkxCustomMaskEdit::ApplyEveryPendingReadOnly()
{
    // The list is taken out before the walk, so an edit that queues itself meanwhile lands in a
    // fresh list with a call of its own.
    for (const QPointer<TkxCustomMaskEdit>& edit : std::exchange(PendingReadOnlyEdits(), {}))
        if (edit) edit->ApplyPendingReadOnly();
}

void TkxCustomMaskEdit::ApplyPendingReadOnly()
{
    // Does nothing when the state was already applied early, for instance by a key press or click
    // in eventFilter.
    if (!std::exchange(m_readOnlyPending, false)) return;
    ApplyEditorSettings();
}

void TkxCustomMaskEdit::SetTextAlignment(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (m_alignment == alignment) return;
    m_alignment = alignment;
    ApplyEditorSettings();
}

void TkxCustomMaskEdit::SetColor(const QColor& color)
{
    if (m_color == color) return;
    m_color = color;
    ApplyEditorSettings();
    update();
}

QMenu* TkxCustomMaskEdit::PopupMenu() const
{
    return m_popupMenu.data();
}

void TkxCustomMaskEdit::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

bool TkxCustomMaskEdit::WholeTextSelected() const
{
    if (!m_line) return false;
    const qsizetype n = m_line->displayText().size();
    if (n == 0) return !m_line->hasSelectedText() && m_line->cursorPosition() == 0;
    return m_line->selectionStart() == 0 && m_line->selectionLength() == n && m_line->cursorPosition() == n;
}

void TkxCustomMaskEdit::SelectAll()
{
    if (m_line) {
        // Selecting the text again lays it out again: not when all of it is
        // selected already.
        if (!WholeTextSelected()) m_line->selectAll();
    } else if (m_memo) {
        m_memo->selectAll();
    }
}

void TkxCustomMaskEdit::SetCaret(int position)
{
    if (m_line) {
        m_line->deselect();
        m_line->setCursorPosition(std::clamp(position, 0, static_cast<int>(m_line->text().size())));
    } else if (m_memo) {
        QTextCursor c = m_memo->textCursor();
        // characterCount includes the closing paragraph mark, so an empty document counts 1 and
        // allows position 0.
        c.setPosition(std::clamp(position, 0, static_cast<int>(m_memo->document()->characterCount() - 1)));
        m_memo->setTextCursor(c);
    }
}

int TkxCustomMaskEdit::CaretPosition() const
{
    if (m_line) return m_line->cursorPosition();
    if (m_memo) return m_memo->textCursor().position();
    return 0;
}

int TkxCustomMaskEdit::SelectionStart() const
{
    if (m_line) return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    if (m_memo) return m_memo->textCursor().selectionStart();
    return 0;
}

int TkxCustomMaskEdit::SelectionLength() const
{
    if (m_line) return static_cast<int>(m_line->selectedText().size());
    if (m_memo) {
        const QTextCursor c = m_memo->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    return 0;
}

bool TkxCustomMaskEdit::CaretOnFirstLine() const
{
    if (!m_memo) return true;
    // The move is tried on a copy of the cursor, so the visible caret stays put; it fails on the
    // first line, and each row of a wrapped paragraph counts as a line.
    QTextCursor c = m_memo->textCursor();
    c.clearSelection();
    return !c.movePosition(QTextCursor::Up);
}

bool TkxCustomMaskEdit::CaretOnLastLine() const
{
    if (!m_memo) return true;
    QTextCursor c = m_memo->textCursor();
    c.clearSelection();
    return !c.movePosition(QTextCursor::Down);
}

void TkxCustomMaskEdit::InsertTyped(const QString& text)
{
    // The native insert works on a read-only editor too, so the state is checked here. The
    // insertion counts as typing: it reaches Change through EditorChanged.
    if (m_readOnly) return;
    if (m_line) m_line->insert(text);
    else if (m_memo) m_memo->insertPlainText(text);
}

void TkxCustomMaskEdit::SetButtonAreaWidth(int width)
{
    if (m_buttonArea == width) return;
    m_buttonArea = width;
    LayoutEditor();
    update();
}

void TkxCustomMaskEdit::SetBorderInset(int inset)
{
    if (m_inset == inset) return;
    m_inset = inset;
    LayoutEditor();
}

void TkxCustomMaskEdit::SetTextMargins(int left, int right)
{
    m_marginLeft = left;
    m_marginRight = right;
    ApplyEditorSettings();
}

QRect TkxCustomMaskEdit::EditorRect() const
{
    QRect r = rect().adjusted(m_inset, m_inset, -m_inset, -m_inset);
    // The buttons take their width from the right: 100 by 20 with an inset of 2 and a button area
    // of 16 gives x 2, width 80 and height 16.
    r.setRight(r.right() - m_buttonArea);
    return r;
}

void TkxCustomMaskEdit::LayoutEditor()
{
    if (QWidget* editor = Editor()) editor->setGeometry(EditorRect());
}

void TkxCustomMaskEdit::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutEditor();
}

void TkxCustomMaskEdit::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    if (QWidget* editor = Editor()) editor->setFocus(event->reason());
}

void TkxCustomMaskEdit::EditorChanged()
{
    if (m_settingText) return;
    m_modified = true;
    Change();
}

// Gives the character that KeyPress works with, control codes included: Ctrl+V is 22, Ctrl+X 24,
// Ctrl+Z 26. Arrows and function keys give a null character, and HandleKey then leaves them to the
// editor.
QChar TkxCustomMaskEdit::TypedChar(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return QChar();
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127) return text[0];
    return QChar();
}

// Returns true when the key is used up and false when the native editor should take it. KeyDown
// sees the key first, then KeyPress gets its character and may clear it, which swallows the key,
// or replace it.
bool TkxCustomMaskEdit::HandleKey(QKeyEvent* event)
{
    // A key that KeyDown consumes is accepted unless KeyDown ignores it,
    // which hands it on to the parent widgets (a cell editor's grid keys).
    event->accept();
    if (KeyDown(event)) return true;
    event->accept();
    const QChar typed = TypedChar(event);
    if (typed.isNull()) return false;
    QChar key = typed;
    KeyPress(key);
    if (key.isNull()) return true;
    if (key.unicode() >= 32) {
        if (m_charCase == TEditCharCase::ecUpperCase) key = key.toUpper();
        else if (m_charCase == TEditCharCase::ecLowerCase) key = key.toLower();
    }
    // The editor would insert the character as typed, so a changed one is inserted here instead:
    // under ecUpperCase a typed "a" goes in as "A", while a typed "A" passes on to the editor.
    if (key != typed) {
        if (key.unicode() >= 32) InsertTyped(QString(key));
        return true;
    }
    // Cut, paste and undo change the text: the subclass gets ready first.
    if (key == QChar(24) || key == QChar(22) || key == QChar(26)) BeforeTextChange();
    return false;
}

void TkxCustomMaskEdit::HandleFocusIn(QFocusEvent* event)
{
    FocusGained(event->reason());
    // m_entered lasts through window switches and popups, so coming back from them does not run
    // DoEnter a second time.
    if (m_entered) return;
    m_entered = true;
    DoEnter();
}

void TkxCustomMaskEdit::HandleFocusOut(QFocusEvent* event)
{
    // A list or window of the edit's own (a child object shown as its own
    // window) taking the focus is no exit.
    bool own = false;
    for (QObject* o = QApplication::focusWidget(); o && !own; o = o->parent()) own = o == this && o != Editor();
    if (own) {
        FocusLost(Qt::PopupFocusReason);
        return;
    }
    // Another window or a popup has the focus for a while: the edit stays entered and DoExit does
    // not store the text yet.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        FocusLost(event->reason());
        return;
    }
    if (!m_entered) return;
    // Cleared before DoExit, so that a focus change during it does not start a second exit.
    m_entered = false;
    try {
        DoExit();
    } catch (...) {
        // The edit keeps the focus with the error in view.
        m_entered = true;
        QPointer<QWidget> editor = Editor();
        // The focus is still moving, so it is taken back at the next turn of the event loop. The
        // exception leaves the event handler, where TkxApplication::notify can catch it; FocusLost
        // is not called in this case.
        QTimer::singleShot(0, this, [editor] {
            if (editor) editor->setFocus(Qt::OtherFocusReason);
        });
        throw;
    }
    FocusLost(event->reason());
}

// A line editor without a frame under the Fusion style fills every pixel
// of it with its base colour: with a base that lets nothing through, what
// lies beneath it (the edit's own frame and colour) is not painted again
// with it whenever its text changes. The style's polish, a change of style
// and of palette look again.
void TkxCustomMaskEdit::FollowEditorLook()
{
    if (!m_line) return;
    const QStyle* style = m_line->style();
    bool fills = !m_line->hasFrame() && !style->inherits("QStyleSheetStyle") &&
                 style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    // The editor changes colour group with the window's activation and its own enabled state, so
    // one translucent group is enough to say no.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush& base = m_line->palette().brush(group, QPalette::Base);
        fills = fills && base.style() == Qt::SolidPattern && base.color().alpha() == 255;
    }
    if (m_line->testAttribute(Qt::WA_OpaquePaintEvent) != fills) m_line->setAttribute(Qt::WA_OpaquePaintEvent, fills);
}

bool TkxCustomMaskEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Editor()) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::PaletteChange: FollowEditorLook(); break;
    case QEvent::KeyPress:
        if (HandleKey(static_cast<QKeyEvent*>(event))) return true;
        // The key may have made the edit editable: the editor takes it so.
        ApplyPendingReadOnly();
        break;
    case QEvent::FocusIn:
        ApplyPendingReadOnly();
        HandleFocusIn(static_cast<QFocusEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop: ApplyPendingReadOnly(); break;
    case QEvent::FocusOut: HandleFocusOut(static_cast<QFocusEvent*>(event)); break;
    case QEvent::MouseButtonDblClick:
        // After the editor's own handling (word selection).
        QMetaObject::invokeMethod(this, [this] { DoubleClick(); }, Qt::QueuedConnection);
        break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

// ===========================================================================
// TkxFieldDataLink

TkxFieldDataLink::TkxFieldDataLink(QObject* control) : m_control(control) {}

void TkxFieldDataLink::SetFieldName(const QString& name)
{
    if (m_fieldName == name) return;
    m_fieldName = name;
    UpdateField();
}

// Asks for edit mode when the field allows it and reports m_editing, which EditingChanged keeps up
// to date.
bool TkxFieldDataLink::Edit()
{
    if (CanModify()) TDataLink::Edit();
    return m_editing;
}

bool TkxFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

void TkxFieldDataLink::Reset()
{
    // Passing m_field, null or not, meets the test in RecordChanged, so the control reads the
    // field again and unsaved typing is dropped.
    RecordChanged(m_field);
}

void TkxFieldDataLink::UpdateField()
{
    if (Active() && !m_fieldName.isEmpty()) {
        // Forgetting the old pointer first makes SetField see a change even when the same field is
        // found, so the control is refreshed. When no field is found, SetField sees no change and
        // refreshes nothing; TkxMaskDBEdit calls Reset for that case.
        m_field = nullptr;
        // A name the dataset lacks leaves the control unbound.
        SetField(DataSet()->FindField(m_fieldName));
    } else {
        SetField(nullptr);
    }
}

void TkxFieldDataLink::SetField(TField* field)
{
    if (m_field == field) return;
    m_field = field;
    EditingChanged();
    RecordChanged(nullptr);
}

void TkxFieldDataLink::SetEditing(bool editing)
{
    if (m_editing == editing) return;
    m_editing = editing;
    m_modified = false;
    if (OnEditingChange) OnEditingChange(this);
}

void TkxFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TkxFieldDataLink::EditingChanged()
{
    // A dataset in edit mode does not open this control when its own field cannot be modified.
    SetEditing(TDataLink::Editing() && CanModify());
}

void TkxFieldDataLink::RecordChanged(TField* field)
{
    // A null field stands for the whole record; a change of some other field is ignored.
    // m_modified is cleared after the handler, which can still ask whether there was unsaved
    // typing.
    if (!field || field == m_field) {
        if (OnDataChange) OnDataChange(this);
        m_modified = false;
    }
}

void TkxFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TkxFieldDataLink::UpdateData()
{
    // Text that was not touched is not written back. When the handler throws, the last line is not
    // reached and the change stays pending for the next try.
    if (!m_modified) return;
    if (m_field && OnUpdateData) OnUpdateData(this);
    m_modified = false;
}

void TkxFieldDataLink::ControlsDisabledChanged(bool disabled)
{
    // While disabled the field may be freed: the link forgets it silently
    // and looks it up by name again afterwards.
    if (disabled)
        m_field = nullptr;
    else
        UpdateField();
}

bool TkxFieldDataLink::FocusControl(TField* field)
{
    if (!field || field != m_field) return false;
    auto* widget = qobject_cast<QWidget*>(m_control);
    if (!widget || !widget->isEnabled() || !widget->isVisible() || widget->focusPolicy() == Qt::NoFocus) return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

// ===========================================================================
// TkxMaskDBEdit

TkxMaskDBEdit::TkxMaskDBEdit(QWidget* parent) : TkxCustomMaskEdit(parent), m_link(new TkxFieldDataLink(this))
{
    SetEditReadOnly(true);
    m_link->OnDataChange = [this](TkxFieldDataLink*) { DataChange(); };
    m_link->OnEditingChange = [this](TkxFieldDataLink*) { EditingChange(); };
    m_link->OnUpdateData = [this](TkxFieldDataLink*) { UpdateData(); };
    m_link->OnActiveChange = [this](TkxFieldDataLink*) { ActiveChange(); };
}

TkxMaskDBEdit::~TkxMaskDBEdit()
{
    // The link's handlers call into this object: none may run from here on.
    m_link->OnDataChange = nullptr;
    m_link->OnEditingChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->OnActiveChange = nullptr;
    m_link->SetDataSource(nullptr);
}

void TkxMaskDBEdit::SetDataSource(TDataSource* source)
{
    if (m_link->DataSourceFixed && source != m_link->DataSource()) return;
    m_link->SetDataSource(source);
    // An edit left unbound shows its name at once.
    if (m_link->Active() && !Field()) m_link->Reset();
}

void TkxMaskDBEdit::SetDataField(const QString& name)
{
    // Has to come before the name changes, because it looks the old field up by the link's name.
    ResetMaxLength();
    m_link->SetFieldName(name);
    if (m_link->Active() && !Field()) m_link->Reset();
}

void TkxMaskDBEdit::SetFormat(const QString& format)
{
    if (m_format == format) return;
    m_format = format;
    m_link->Reset();
}

void TkxMaskDBEdit::SetMask(const QString& mask)
{
    if (m_mask == mask) return;
    m_mask = mask;
    m_link->Reset();
}

// Takes back a limit that DataChange copied from a string field: with a field size of 30 a limit
// of 30 becomes 0, so the next field can set its own. A limit of 10 differs from the size and
// stays.
void TkxMaskDBEdit::ResetMaxLength()
{
    if (MaxLength() <= 0) return;
    TDataSet* ds = m_link->DataSet();
    TField* f = ds && ds->Active() ? ds->FindField(m_link->FieldName()) : nullptr;
    if (IsStringType(f) && f->Size() == MaxLength()) SetMaxLength(0);
}

// The caller makes sure that there is a field. BCD values go through Money rather than double. A
// missing format, an empty text or one that does not parse falls through to DisplayText.
QString TkxMaskDBEdit::FormattedText() const
{
    TField* f = Field();
    if (!m_format.isEmpty() && !f->Text().isEmpty()) {
        if (f->DataType() == TFieldType::DateTime) {
            const QDateTime value = f->AsDateTime();
            if (value.isValid()) return FormatDateTime(m_format, value);
        } else if (f->DataType() == TFieldType::BCD) {
            if (const std::optional<Money> amount = UserTextToMoney(f->Text())) return FormatCurr(m_format, *amount);
        } else if (const std::optional<double> number = UserTextToDecimal(f->Text())) {
            return FormatFloat(m_format, *number);
        }
    }
    return f->DisplayText();
}

// Alignment, mask and length limit are set before the text, which has to pass through them. While
// focused and modifiable the edit shows the field's plain Text for typing, otherwise the formatted
// one.
void TkxMaskDBEdit::DataChange()
{
    TField* f = Field();
    if (!f) {
        m_fieldAlignment = Qt::AlignLeft;
        SetTextAlignment(Qt::AlignLeft);
        SetEditMask(QString());
        // An unbound edit shows its own name.
        SetText(objectName());
        return;
    }
    const Qt::Alignment alignment = f->Alignment() & Qt::AlignHorizontal_Mask;
    if (alignment != m_fieldAlignment) {
        SetText(QString());
        m_fieldAlignment = alignment;
    }
    SetTextAlignment(m_fieldAlignment);
    SetEditMask(!m_mask.isEmpty() ? m_mask : f->EditMask());
    if (IsStringType(f) && MaxLength() == 0) SetMaxLength(f->Size());
    if (m_focused && m_link->CanModify()) {
        SetText(f->Text());
    } else {
        // SetText clears the modified mark, so unsaved typing is noted before and marked again
        // after.
        const bool keepModified = m_link->Editing() && m_link->IsModified();
        SetText(FormattedText());
        if (keepModified) SetModified(true);
    }
}

void TkxMaskDBEdit::EditingChange()
{
    SetEditReadOnly(!m_link->Editing());
}

void TkxMaskDBEdit::UpdateData()
{
    // Throws before the field is touched. The link calls this with a field bound, so Field() is
    // not null.
    ValidateEdit();
    Field()->SetText(Text());
}

void TkxMaskDBEdit::ActiveChange()
{
    ResetMaxLength();
}

bool TkxMaskDBEdit::KeyDown(QKeyEvent* event)
{
    // These keys carry no character for KeyPress, so edit mode is asked for here; returning false
    // lets the editor carry them out.
    if (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier)))
        m_link->Edit();
    return false;
}

void TkxMaskDBEdit::KeyPress(QChar& key)
{
    // A character the field refuses is swallowed with a beep, before edit mode is asked for.
    if (key.unicode() >= 32 && Field() && !Field()->IsValidChar(key)) {
        QApplication::beep();
        key = QChar();
        return;
    }
    const ushort k = key.unicode();
    if (k == 8 || k == 22 || k == 24 || k >= 32) {
        m_link->Edit();
    } else if (k == 27) {
        // Esc puts the field's value back; the cleared key makes HandleKey swallow it, so a dialog
        // does not close on it.
        m_link->Reset();
        SelectAll();
        key = QChar();
    }
}

void TkxMaskDBEdit::Change()
{
    m_link->Modified();
}

void TkxMaskDBEdit::BeforeTextChange()
{
    m_link->Edit();
}

void TkxMaskDBEdit::SetFocused(bool focused)
{
    if (m_focused == focused) return;
    m_focused = focused;
    update();
    // m_focused is set by now, and DataChange chooses by it between plain and formatted text.
    m_link->Reset();
}

void TkxMaskDBEdit::DoEnter()
{
    SetFocused(true);
}

void TkxMaskDBEdit::DoExit()
{
    try {
        // When storing fails, m_focused stays true and the typed text is selected, while
        // HandleFocusOut brings the focus back.
        m_link->UpdateRecord();
    } catch (...) {
        SelectAll();
        throw;
    }
    SetFocused(false);
}

// ===========================================================================
// Labels

TkxBaseDBText::TkxBaseDBText(QWidget* parent) : QLabel(parent), m_link(new TkxFieldDataLink(this))
{
    // Field data with angle brackets is shown as it is, not read as markup.
    setTextFormat(Qt::PlainText);
    m_link->OnDataChange = [this](TkxFieldDataLink*) { Refresh(); };
    // Unbound, the label shows its own name.
    connect(this, &QObject::objectNameChanged, this, [this] { Refresh(); });
}

TkxBaseDBText::~TkxBaseDBText()
{
    m_link->OnDataChange = nullptr;
    m_link->SetDataSource(nullptr);
}

void TkxBaseDBText::SetDataSource(TDataSource* source)
{
    if (m_link->DataSourceFixed && source != m_link->DataSource()) return;
    m_link->SetDataSource(source);
    Refresh();
}

void TkxBaseDBText::SetDataField(const QString& name)
{
    m_link->SetFieldName(name);
    Refresh();
}

void TkxBaseDBText::SetAutoSize(bool autoSize)
{
    if (m_autoSize == autoSize) return;
    if (autoSize && m_link->DataSourceFixed) throw EDatabaseError(kNotInCtrlGrid);
    m_autoSize = autoSize;
    Refresh();
}

QString TkxBaseDBText::FieldText() const
{
    if (TField* f = m_link->Field()) return f->DisplayText();
    return objectName();
}

void TkxBaseDBText::Refresh()
{
    setText(FieldText());
    if (m_autoSize) adjustSize();
}

TDBFieldLabel::TDBFieldLabel(QWidget* parent) : TkxBaseDBText(parent)
{
    SetAutoSize(true);
}

void TDBFieldLabel::SetShowColon(bool value)
{
    if (m_showColon == value) return;
    m_showColon = value;
    Refresh();
}

QString TDBFieldLabel::FieldText() const
{
    // Shows the field's label, not its value: "Total" becomes "Total:" with the colon on.
    if (TField* f = Field()) return m_showColon ? f->DisplayLabel() + u':' : f->DisplayLabel();
    return objectName();
}
