/*
 * Implements a data-bound edit that can carry a drop-down button, an ellipsis button and a menu
 * mark, together with the lists and windows these open. FieldOfferOf gathers what a field and its
 * annex offer, and SetupButtons turns that into buttons when the source, the field or the active
 * state changes. Keys are first mapped to an action by DataEditKey, which knows no widgets, and
 * KeyDown then carries the action out. A value chosen in a list travels through
 * TkxEditDropDown::Finish and ListClosed to ApplyValue, which writes the field. m_dropped marks an
 * open list, and m_busy keeps a focus change caused by the edit's own lists and windows from
 * counting as an exit.
 */
#include "framework/windows/kxDBEdit.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBLookUpGui.h"
#include "framework/windows/kxModulText.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxPickDate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QStyleOptionFrame>

namespace {

// Default of BorderKind 0 (set by the unit's initialisation in the original).
constexpr uint8_t kDefaultBorderKind = 2;

// Decides how OptionChoiceValue stores a choice: for these types the position in the option list
// is the value, for the others it is the option's text. A null field counts as text.
bool IsIntegerOptionType(const TField* field)
{
    if (!field) return false;
    switch (field->DataType()) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word: return true;
    default: return false;
    }
}

} // namespace

QColor EditFocusColor()
{
    return QColor(255, 255, 196);
}

QColor UnchangeableColor()
{
    return QApplication::palette().color(QPalette::Button);
}

// The usual silver frame would vanish where the palette's light colour is silver too, so a darker
// grey takes its place there.
QColor EditFrameColor()
{
    const QColor silver(192, 192, 192);
    if (QApplication::palette().color(QPalette::Light) == silver) return QColor(0xA0, 0xA0, 0xA4);
    return silver;
}

// The search starts at the parent, so a control that is itself a navigator does not find itself.
// Null when no ancestor navigates or when the control is null; KeyContext turns that into
// CanNavigate.
TkxRecordNavigator* RecordNavigatorOf(const QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* nav = dynamic_cast<TkxRecordNavigator*>(w)) return nav;
    return nullptr;
}

// Unlike RecordNavigatorOf, the walk includes the control itself. Without a TkxModuleForm above it
// the top-level window stands in, so the result is null only for a null control.
QWidget* ParentFormOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (qobject_cast<TkxModuleForm*>(w)) return w;
    return control ? control->window() : nullptr;
}

// A hidden or disabled default action is left alone, so a double click or Ctrl+Space cannot run a
// command that the menu itself would not let the user pick.
void ClickDefaultMenuItem(QMenu* menu)
{
    if (!menu) return;
    QAction* action = menu->defaultAction();
    if (action && action->isVisible() && action->isEnabled()) action->trigger();
}

// The window is activated before the control gets the focus, because a focus set in an inactive
// window does not receive keys yet. A hidden window is not activated.
void RestoreFocusAfterModal(QWidget* control)
{
    if (!control) return;
    if (QWidget* w = control->window(); w && w->isVisible() && !w->isActiveWindow()) w->activateWindow();
    control->setFocus(Qt::ActiveWindowFocusReason);
}

// Hands a key to the form instead of the control, which is how Enter, the arrows and Escape leave
// the edit. sendEvent is synchronous, so the event can live on the stack; posting it would need
// one on the heap.
void SendDialogKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* form = ParentFormOf(control);
    if (!form) return;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // The form moves the focus along its chain (its Tab handling).
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(form, &press);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(form, &press);
}

// ===========================================================================
// Rules without widgets

QString CompleteTypedDay(const QString& text, QDate today)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return text;
    // An invalid date stands for the current one; a valid one makes the result independent of the
    // clock.
    if (!today.isValid()) today = CurrentDate();
    const QChar sep = FormatSettings().DateSeparator;
    return t.rightJustified(2, u'0') + sep + QString::number(today.month()).rightJustified(2, u'0') + sep +
           QString::number(today.year());
}

bool IsDateField(const TField* field)
{
    return field && (field->DataType() == TFieldType::DateTime || field->DataType() == TFieldType::Date);
}

// Applies the annex's InputKind: 0 allows input, 1 forbids it, 2 allows it only while inserting
// and 3 only while editing an existing record. No annex and unknown kinds set no limit. With kind
// 2, the same field is open in Insert state and closed in Edit state.
bool CanEditNow(const TkxFieldAnnex* annex, TDataSetState state)
{
    if (!annex) return true;
    switch (annex->InputKind) {
    case 0: return true;
    case 1: return false;
    case 2: return state == TDataSetState::Insert;
    case 3: return state == TDataSetState::Edit;
    default: return true;
    }
}

// Collects the sources for buttons and lists in one place and settles which wins. The annex's
// options go before those of the display format, a ready lookup list before a class to make one
// from, and an ellipsis from the annex before the calendar or the long-text button. A null field
// gives an empty offer.
TkxFieldOffer FieldOfferOf(TField* field)
{
    TkxFieldOffer offer;
    if (!field) return offer;
    offer.Annex = GetFieldAnnex(field);
    if (TkxFieldAnnex* annex = offer.Annex) {
        offer.PopupMenu = qobject_cast<QMenu*>(annex->PopupMenu);
        if (annex->HasOptions()) offer.PickList = *annex->GetOptions();
        offer.HasButtonHandler = static_cast<bool>(annex->OnEditButton);
        if (!annex->LookupModule.isEmpty()) {
            offer.LookupModule = annex->LookupModule;
            offer.LookupCallerField = annex->LookupCallerField;
        }
        offer.LookupList = annex->LookupList;
        // The class is passed on only when there is no list, so the receiver never has to choose
        // between the two.
        if (!offer.LookupList) offer.LookupListClass = annex->LookupListClass;
        offer.LongText = annex->LongText;
    }
    // An option field offers its options (those of its display format).
    if (offer.PickList.isEmpty() && IsOptionField(field)) SplitOptions(field->DisplayFormat(), offer.PickList);
    // The calendar and the long text are only fallbacks: both would use the ellipsis, which
    // already has a job if the annex gave it one.
    if (!offer.HasEllipsis()) {
        if (dynamic_cast<TkxDateTimeField*>(field)) offer.Calendar = true;
        else if (offer.LongText && dynamic_cast<TkxStringField*>(field)) offer.LongTextButton = true;
    }
    return offer;
}

// Two buttons overlap and so need 2 pixels less than twice the width, and a menu mark alone takes
// a narrow strip. With a button width of 16 the results are 30 for two buttons, 16 for one, 6 for
// the mark alone and 0 for nothing.
int EditButtonAreaWidth(int buttonCount, bool menuMark, int buttonWidth)
{
    if (buttonCount >= 2) return 2 * buttonWidth - 2;
    if (buttonCount == 1) return buttonWidth;
    if (menuMark) return buttonWidth / 2 - 2;
    return 0;
}

// Starts at 2 pixels and adds one for any font style and one for each size limit passed. A bold
// 10-point font gives 2 + 1 + 1 = 4, a plain 14-point one 2 + 2 = 4.
int EditTextMargin(const QFont& font)
{
    int m = 2;
    if (font.bold() || font.italic() || font.underline() || font.strikeOut()) ++m;
    // pointSizeF is -1 for a font set in pixels; its size is then converted at 96 dots per inch,
    // so 16 pixels count as 12 points.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    for (int limit : {8, 12, 16, 20})
        if (size > limit) ++m;
    return m;
}

// Gives the rectangle left for the text. Without a single border the margin counts twice at the
// sides and once above and below: a client of 100 × 17 with a margin of 3 gives x 6 to 93 and y 3
// to 13, and a 16-pixel button area moves the right edge to 77.
QRect EditFormatRect(const QRect& client, const QFont& font, bool singleBorder, int buttonAreaWidth)
{
    QRect r = client;
    if (!singleBorder) {
        const int m = EditTextMargin(font);
        r = QRect(QPoint(client.left() + 2 * m, client.top() + m),
                  QPoint(client.left() + client.width() - 2 * m - 1, client.top() + client.height() - m - 1));
    }
    if (buttonAreaWidth > 0) r.setRight(r.right() - buttonAreaWidth);
    return r;
}

// The list hangs under the edit, overlapping its last pixel row, and flips when it would leave the
// screen. On a 1024 × 768 screen, an edit of 100 × 17 at (900, 700) with a list of 150 × 100 would
// reach y 816, so the list goes above, to y 600. It would also reach x 1050, so the right edges
// are aligned instead, at x 850.
QPoint DropDownPosition(const QRect& editOnScreen, const QSize& listSize, const QRect& screen)
{
    int left = editOnScreen.left();
    int top = editOnScreen.top() + editOnScreen.height() - 1;
    if (top + listSize.height() > screen.top() + screen.height()) top = editOnScreen.top() - listSize.height();
    if (left + listSize.width() > screen.left() + screen.width())
        left += editOnScreen.width() - listSize.width();
    return QPoint(left, top);
}

// Wraps from the last option to the first. A text that matches no option gives -1, which callers
// must test before using it as an index; an empty list ends there too, so the modulo never sees
// zero.
int NextOptionIndex(const QStringList& options, const QString& text)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i].compare(text, Qt::CaseInsensitive) == 0) return (i + 1) % options.size();
    return -1;
}

// For options "No" and "Yes", index 1 gives the number 1 on an integer field and "Yes" on any
// other. An index outside the list gives a default-constructed Variant.
Variant OptionChoiceValue(const TField* field, const QStringList& options, int index)
{
    if (index < 0 || index >= options.size()) return Variant();
    if (IsIntegerOptionType(field)) return Variant(index);
    return Variant(options[index]);
}

// Maps a key to an action without touching a widget; all state comes in through the context. The
// order of the tests is the rule: those for an open list and for the list keys come first, so that
// Enter closes an open list before it can mean "next control". What no test claims falls through
// to Inherited.
TkxEditKey DataEditKey(int key, Qt::KeyboardModifiers modifiers, const TkxEditKeyContext& c)
{
    // The keypad flag is masked out here, since the Enter of the keypad carries it and would
    // otherwise fail the comparisons with NoModifier.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool keypad = modifiers & Qt::KeypadModifier;

    // Pre-processing (DropDownKeys).
    if ((enter || key == Qt::Key_Escape) && c.Dropped && !alt)
        return key == Qt::Key_Escape ? TkxEditKey::CloseUp : TkxEditKey::CloseUpAccept;
    if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) return TkxEditKey::ToggleList;
    // F2 has three meanings, tried in this order: open or close the list, press the button or open
    // the calendar, and, further down and without modifiers, move the caret to the end.
    if (key == Qt::Key_F2 && c.HasListSource) return TkxEditKey::ToggleList;
    if (key == Qt::Key_F2 && c.HasButtonOrCalendar) return TkxEditKey::ButtonClick;
    if (key == Qt::Key_F3) return TkxEditKey::CaretToEnd;

    // Key down.
    if (keypad && (key == Qt::Key_Period || key == Qt::Key_Comma) && c.NumericOrFormat) return TkxEditKey::DecimalKey;
    if (enter && mods == Qt::NoModifier)
        return c.MultiLine && c.WantReturns ? TkxEditKey::EditAndGoOn : TkxEditKey::NextControl;
    if (enter && mods == Qt::ControlModifier)
        return c.MultiLine ? TkxEditKey::EditLineBreak : TkxEditKey::EllipsisClick;
    // With unsaved changes Escape goes to the base class; otherwise the edit has nothing to give
    // up and the form gets the key.
    if (key == Qt::Key_Escape && mods == Qt::NoModifier)
        return c.LinkModified ? TkxEditKey::Inherited : TkxEditKey::EscapeToForm;
    // In a multi-line edit the arrow keys move between lines first and leave the control only from
    // the last line, or from the first one for Up.
    if (key == Qt::Key_Down && mods == Qt::NoModifier && c.ArrowKeysMoveFocus && (!c.MultiLine || c.CaretOnLastLine))
        return TkxEditKey::NextControl;
    if (key == Qt::Key_Up && mods == Qt::NoModifier && c.ArrowKeysMoveFocus && (!c.MultiLine || c.CaretOnFirstLine))
        return TkxEditKey::PriorControl;
    if (key == Qt::Key_Delete && !c.CanEditNow) return TkxEditKey::Consume;
    if (key == Qt::Key_F2 && mods == Qt::NoModifier) return TkxEditKey::CaretToEnd;
    if (key == Qt::Key_Space && mods == Qt::ControlModifier) return TkxEditKey::DefaultMenuItem;
    // While a list is dropped these keys must not change the record under it.
    if (!c.Dropped && c.CanNavigate) {
        if (key == Qt::Key_PageUp) return TkxEditKey::NavigatePrior;
        if (key == Qt::Key_PageDown) return TkxEditKey::NavigateNext;
        if ((ctrl || alt) && key == Qt::Key_Home) return TkxEditKey::NavigateFirst;
        if ((ctrl || alt) && key == Qt::Key_End) return TkxEditKey::NavigateLast;
    }
    // Reached by Home and End only when no navigation took them. They go straight to the editor,
    // past the base class's key handling.
    if (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right)
        return TkxEditKey::Native;
    return TkxEditKey::Inherited;
}

// ===========================================================================
// TkxEditButtons

QRect TkxEditButtons::Area(const QRect& client) const
{
    const int w = AreaWidth();
    if (w == 0) return QRect();
    return QRect(QPoint(client.width() - w, 1), QPoint(client.width() - 2, client.height() - 2));
}

// With two buttons, a button width of 16 and a client 100 wide, the area is 30 wide and this half
// covers x 70 to 84. EllipsisRect covers 84 to 98, so both are 15 wide and share column 84.
QRect TkxEditButtons::DropDownRect(const QRect& client) const
{
    if (!DropDown) return QRect();
    const QRect area = Area(client);
    if (Count() < 2) return area;
    const int w = AreaWidth();
    return QRect(QPoint(client.width() - w, area.top()), QPoint(client.width() - w / 2 - 1, area.bottom()));
}

QRect TkxEditButtons::EllipsisRect(const QRect& client) const
{
    if (!Ellipsis) return QRect();
    const QRect area = Area(client);
    if (Count() < 2) return area;
    const int w = AreaWidth();
    return QRect(QPoint(client.width() - w + w / 2 - 1, area.top()), area.bottomRight());
}

// Returns 1 for the drop-down, 2 for the ellipsis and 0 for neither. The drop-down is tested
// first, so the column that both buttons share belongs to it.
int TkxEditButtons::ButtonAt(const QRect& client, const QPoint& point) const
{
    if (DropDownRect(client).contains(point)) return 1;
    if (EllipsisRect(client).contains(point)) return 2;
    return 0;
}

// Draws the parts that are switched on, the mark last so that it lies over a button. The caller
// chooses the mark's size through markRows, because the mark is drawn in lines of decreasing
// length.
void TkxEditButtons::Paint(QPainter& p, const QRect& client, const QPalette& pal, int markRows) const
{
    const QColor face = pal.color(QPalette::Button);
    const QColor text = pal.color(QPalette::WindowText);
    const QColor window = pal.color(QPalette::Base);
    QRect last;
    // Swaps the colours of a pressed button, returns the colour for its glyph and remembers the
    // rectangle, in whose corner the menu mark goes.
    const auto button = [&](const QRect& r, bool pressed) {
        p.fillRect(r, pressed ? text : face);
        last = r;
        return pressed ? window : text;
    };
    if (DropDown) {
        const QRect r = DropDownRect(client);
        const QColor glyph = button(r, DropDownPressed);
        // A downward triangle of lines 5, 3 and 1 pixels wide.
        const int cx = r.left() + r.width() / 2;
        const int cy = r.top() + r.height() / 2 - 1;
        for (int row = 0; row < 3; ++row) {
            const int half = 2 - row;
            p.fillRect(QRect(cx - half, cy + row, 2 * half + 1, 1), glyph);
        }
    }
    if (Ellipsis) {
        const QRect r = EllipsisRect(client);
        const QColor glyph = button(r, EllipsisPressed);
        // Three 2 × 2 dots, 3 pixels apart.
        const int cx = r.left() + r.width() / 2 - 1;
        const int cy = r.top() + r.height() / 2;
        for (int dx : {-3, 0, 3}) p.fillRect(QRect(cx + dx, cy, 2, 2), glyph);
    }
    if (MenuMark) {
        // Without a button the mark goes into the narrow strip that EditButtonAreaWidth reserves
        // for it.
        if (!last.isValid()) last = Area(client);
        // A grey right-angled triangle in the top-right corner.
        for (int row = 0; row < markRows; ++row) {
            // With 5 rows the lines are 5, 4, 3, 2 and 1 pixels long, each ending at the right
            // edge.
            const int len = markRows - row;
            p.fillRect(QRect(last.right() - len + 1, last.top() + row, len, 1), QColor(128, 128, 128));
        }
    }
}

// ===========================================================================
// TkxDBEditPopupListBox

std::function<qint64()>& TkxDBEditPopupListBox::SearchClock()
{
    static std::function<qint64()> clock = [] {
        static QElapsedTimer timer;
        if (!timer.isValid()) timer.start();
        return timer.elapsed();
    };
    return clock;
}

// A frameless popup window that belongs to the edit. It closes itself by no means of its own: it
// reports through OnCloseUp, and the receiver hides it and takes the row.
TkxDBEditPopupListBox::TkxDBEditPopupListBox(QWidget* owner) : QListWidget(owner)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Shown without taking the window's activation (its keys come as a popup's).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, EditFocusColor());
    setPalette(pal);
    hide();
}

TkxDBEditPopupListBox::~TkxDBEditPopupListBox() = default;

// Expects the size, the rows and the selection to be set already. The search text and the press
// mark of the last opening are dropped first, so that neither affects this one.
void TkxDBEditPopupListBox::Popup(const QPoint& topLeft)
{
    m_search.clear();
    m_pressed = false;
    // Read before the list gets the focus, since an item view may make a row current when the
    // focus arrives.
    const int selected = SelectedRow();
    move(topLeft);
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    // No row is current until one is chosen (the first Down picks the first row).
    if (selected < 0) selectionModel()->clearCurrentIndex();
}

// A row counts as chosen only if it is current and selected; a row that merely carries the
// keyboard position gives -1.
int TkxDBEditPopupListBox::SelectedRow() const
{
    const int row = currentRow();
    if (row < 0) return -1;
    const QListWidgetItem* it = item(row);
    return it && it->isSelected() ? row : -1;
}

// Finds the first row that starts with the characters typed in quick succession, ignoring case.
// Backspace and Escape clear the whole search text, not one character. If no row matches, the
// selection stays as it was.
void TkxDBEditPopupListBox::SearchKey(QChar key)
{
    if (key == QChar(8) || key == QChar(27)) {
        m_search.clear();
        return;
    }
    if (key.unicode() < 32) return;
    const qint64 now = SearchClock()();
    // "a" at 1000 ms and "b" at 2500 ms search for "ab"; another key at 4600 ms comes 2100 ms
    // later and starts a new search.
    if (now - m_lastKey > 2000) m_search.clear();
    m_lastKey = now;
    // Past 32 characters the text stops growing, but the time of the last key still moves on.
    if (m_search.size() < 32) m_search += key;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(m_search, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            item(i)->setSelected(true);
            scrollToItem(item(i));
            break;
        }
    }
}

// The list has the focus while open, so it must handle the closing keys itself. Enter, F2 and Alt
// with Up or Down accept, Escape does not. A return without the base call swallows the key.
void TkxDBEditPopupListBox::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    const bool alt = mods & Qt::AltModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !alt) {
        if (OnCloseUp) OnCloseUp(true);
        return;
    }
    if (key == Qt::Key_Escape && !alt) {
        SearchKey(QChar(27));
        if (OnCloseUp) OnCloseUp(false);
        return;
    }
    if (key == Qt::Key_F2 || (alt && (key == Qt::Key_Up || key == Qt::Key_Down))) {
        if (OnCloseUp) OnCloseUp(true);
        return;
    }
    if (key == Qt::Key_Backspace) {
        SearchKey(QChar(8));
        return;
    }
    const QString text = event->text();
    // Printable characters go to the search, the space included, so they do not reach the view's
    // own keyboard search. Ctrl and Alt combinations are passed on.
    if (text.size() == 1 && text[0].unicode() >= 32 && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        SearchKey(text[0]);
        return;
    }
    // Swallowed, so that Tab cannot move the focus out of the open list.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return;
    QListWidget::keyPressEvent(event);
}

void TkxDBEditPopupListBox::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        // A press outside closes the list without accepting.
        if (OnCloseUp) OnCloseUp(false);
        return;
    }
    m_pressed = true;
    QListWidget::mousePressEvent(event);
}

// A drag that began on the edit's button and ends on a row accepts that row, even without a press
// inside the list. A press inside that is released outside closes the list without accepting.
void TkxDBEditPopupListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const bool inside = viewport()->rect().contains(viewport()->mapFrom(this, event->position().toPoint()));
    // The release of the press that opened the list (on the edit's button) is not a choice.
    if (!inside && !m_pressed) return;
    if (OnCloseUp) OnCloseUp(inside);
}

// Reset here as well, since the list can be hidden before the release arrives.
void TkxDBEditPopupListBox::hideEvent(QHideEvent* event)
{
    QListWidget::hideEvent(event);
    m_pressed = false;
}

// ===========================================================================
// TkxEditDropDown

TkxEditDropDown::TkxEditDropDown(QWidget* edit) : QObject(edit), m_edit(edit) {}

// The popups are held by QPointer, so one that its parent has already deleted reads as null, and
// deleting null does nothing.
TkxEditDropDown::~TkxEditDropDown()
{
    // The popups go before the lists they show (the edit's later children).
    for (const QPointer<TkxLookUpListPopup>& p : std::as_const(m_popups)) delete p.data();
    delete m_pickBox;
}

TkxLookUpListPopup* TkxEditDropDown::LookupPopup() const
{
    return m_open.data();
}

bool TkxEditDropDown::IsOwnList(const QWidget* widget) const
{
    // Needed for correctness, not only for speed: an unmade pick box and a deleted popup are both
    // null and would match a null widget.
    if (!widget) return false;
    if (widget == m_pickBox) return true;
    return std::any_of(m_popups.begin(), m_popups.end(), [widget](const auto& p) { return p.data() == widget; });
}

// Uses the list's present size, so it must be called after sizing. The fixed rectangle serves only
// when the edit has no screen.
void TkxEditDropDown::Place(QWidget* list)
{
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = m_edit->screen()) screen = s->availableGeometry();
    const QRect editOnScreen(m_edit->mapToGlobal(QPoint(0, 0)), m_edit->size());
    list->move(DropDownPosition(editOnScreen, list->size(), screen));
}

// Fills, sizes, preselects and shows the pick list, in that order. The box is made on first use
// and kept, so every opening has to replace its rows, its font and its selection.
void TkxEditDropDown::ShowPickList(const QStringList& items, int maxRows, const QString& current)
{
    if (!m_pickBox) {
        // MakePickListBox, when set, supplies the box in place of the standard one.
        m_pickBox = MakePickListBox ? MakePickListBox(m_edit) : new TkxDBEditPopupListBox(m_edit);
        m_pickBox->OnCloseUp = [this](bool accept) { CloseUp(accept); };
        m_pickBox->installEventFilter(this);
    }
    TkxDBEditPopupListBox* box = m_pickBox;
    box->clear();
    box->addItems(items);
    box->setFont(m_edit->font());
    // For an empty list sizeHintForRow gives -1, and the font's height takes over.
    const int rowHeight = std::max(box->sizeHintForRow(0), box->fontMetrics().height());
    const int rows = std::min(static_cast<int>(items.size()), maxRows);
    int widest = 0;
    for (const QString& t : items) widest = std::max(widest, box->fontMetrics().horizontalAdvance(t));
    const int scroll = items.size() > maxRows ? box->verticalScrollBar()->sizeHint().width() : 0;
    // At least as wide as the edit. With 12 items, at most 8 rows and a row height of 16, the
    // height is 8 × 16 + 4 = 132, and the width includes the scroll bar.
    box->resize(std::max(m_edit->width(), widest + 4 + 2 * box->frameWidth() + scroll), rows * rowHeight + 4);
    box->setCurrentRow(-1);
    box->clearSelection();
    // Only the first option equal to the current text is preselected; if none matches, the list
    // opens without a choice.
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].compare(current, Qt::CaseInsensitive) == 0) {
            box->setCurrentRow(i);
            box->item(i)->setSelected(true);
            break;
        }
    }
    Place(box);
    // Dropped before the list takes the focus, so that the edit keeps its state.
    m_dropped = true;
    box->Popup(box->pos());
}

// Keeps one popup for each list and reuses it. Returns the popup so that the caller can take over
// its menu. If opening fails, the state is put back and the exception goes on to the caller.
TkxLookUpListPopup* TkxEditDropDown::ShowLookup(TkxLookUpList* list, const Variant& key)
{
    kxModuls::THourglass hourglass;
    TkxLookUpListPopup* popup = nullptr;
    for (const QPointer<TkxLookUpListPopup>& p : std::as_const(m_popups))
        if (p && p->List() == list) popup = p;
    if (!popup) {
        popup = new TkxLookUpListPopup(list, m_edit);
        // The list shows without taking the window's activation.
        popup->setAttribute(Qt::WA_ShowWithoutActivating);
        popup->OnAccept = [this](const Variant& chosen) { Finish(-1, chosen, true); };
        // Both the popup and its view are watched: the popup's Hide tells that it closed, and key
        // presses may arrive at either.
        popup->installEventFilter(this);
        popup->View()->installEventFilter(this);
        m_popups << popup;
    }
    m_open = popup;
    m_dropped = true;
    try {
        popup->DropDown(m_edit, key);
    } catch (...) {
        // Cleared before the hide, so that eventFilter does not take the Hide for a list closed by
        // the user and report it through Finish.
        m_dropped = false;
        m_open = nullptr;
        popup->hide();
        throw;
    }
    Place(popup);
    return popup;
}

// Closes the open list on behalf of the edit and passes the choice to Finish. Does nothing when no
// list is open or when a close is already under way.
void TkxEditDropDown::CloseUp(bool accept)
{
    if (!m_dropped || m_closing) return;
    // Hiding the list sends a Hide event through eventFilter at once; this flag keeps it from
    // finishing a second time with nothing chosen.
    m_closing = true;
    int row = -1;
    Variant key;
    if (TkxLookUpListPopup* popup = m_open) {
        // Read while the popup is still open. The popup is then closed without accepting, because
        // Finish delivers the value.
        if (TkxLookUpList* list = popup->List()) key = list->KeyValue();
        popup->CloseUp(false);
    } else if (m_pickBox) {
        row = m_pickBox->SelectedRow();
        m_pickBox->hide();
    }
    m_closing = false;
    Finish(row, key, accept);
}

// Common end of every way to close. A pick list reports a row, a lookup list reports -1 and a key.
void TkxEditDropDown::Finish(int row, const Variant& key, bool accept)
{
    // The state and the focus are restored once, but OnClosed runs on every call. So a choice that
    // arrives through OnAccept after the popup's Hide was already handled is still delivered.
    if (m_dropped) {
        m_dropped = false;
        m_open = nullptr;
        // The edit's window gets back the activation that the list may have
        // taken, and the edit the focus.
        if (QWidget* w = m_edit->window(); w && w->isVisible() && !w->isActiveWindow()) w->activateWindow();
        m_edit->setFocus(Qt::PopupFocusReason);
    }
    if (OnClosed) OnClosed(row, key, accept);
}

// Watches the lists for two things: a Hide that CloseUp did not cause, and the closing keys of the
// lookup popups. The pick box is left out of the key part because its own keyPressEvent deals with
// them.
bool TkxEditDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && IsOwnList(qobject_cast<QWidget*>(watched))) {
        // Closed by the list itself (a click outside it): nothing is chosen.
        if (m_dropped && !m_closing) Finish(-1, Variant(), false);
    } else if (event->type() == QEvent::KeyPress && watched != m_pickBox && CloseKey) {
        bool accept = false;
        if (CloseKey(static_cast<QKeyEvent*>(event), accept)) {
            CloseUp(accept);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ===========================================================================
// TkxFieldListsEdit

TkxFieldListsEdit::TkxFieldListsEdit(TkxCustomMaskEdit* edit) : m_lists(new TkxEditDropDown(edit)), m_edit(edit)
{
    m_lists->OnClosed = [this](int row, const Variant& key, bool accept) { ListClosed(row, key, accept); };
}

TkxFieldListsEdit::~TkxFieldListsEdit() = default;

TkxLookUpList* TkxFieldListsEdit::LookupList() const
{
    return m_lookupList.data();
}

// A lookup module counts as a list source although it opens a window, which is why F2 on such a
// field ends in LookupWindow by way of DropDown.
bool TkxFieldListsEdit::HasListSource() const
{
    return !m_pickList.isEmpty() || m_lookupList || m_lookupClass || !m_lookupModule.isEmpty();
}

// Opens the first source available: the pick list, then the lookup list or one made from its
// class. A module without a drop-down button opens its window instead. Nothing happens while a
// list is open.
void TkxFieldListsEdit::DropDown()
{
    if (m_lists->Dropped()) return;
    if (!m_buttons.DropDown && !m_lookupModule.isEmpty()) {
        LookupWindow();
        return;
    }
    // Kept because an open lookup list may lend the edit its own menu; ListClosed puts this one
    // back.
    m_savedMenu = m_edit->PopupMenu();
    // Covers the moment when the focus moves to the list, so that DoExit ignores it. The rollback
    // also restores the flag if opening throws.
    const QScopedValueRollback busy(m_busy, true);
    if (!m_pickList.isEmpty()) {
        m_lists->ShowPickList(m_pickList, DropDownRows(), m_edit->Text());
    } else if (m_lookupList || m_lookupClass) {
        if (!m_lookupList) m_lookupList = OwnLookupList();
        if (TkxLookUpList* list = m_lookupList) {
            // The annex and its key go to the list before PrepareLookup and ShowLookup use it, and
            // on each opening, since a list may serve more than one field.
            if (m_annex) {
                list->FieldAnnex = m_annex;
                list->SetLookupKey(m_annex->GetLookupKey());
            }
            PrepareLookup(list);
            const QString text = m_edit->Text().trimmed();
            TkxLookUpListPopup* popup = m_lists->ShowLookup(list, text.isEmpty() ? Variant() : Variant(text));
            // The list's "Editar..." menu is the edit's while it is open.
            if (QMenu* menu = popup->PopupMenu()) {
                m_edit->SetPopupMenu(menu);
                m_buttons.MenuMark = true;
                UpdateButtonArea();
            }
        }
    }
    m_edit->update();
}

void TkxFieldListsEdit::CloseUp(bool accept)
{
    m_lists->CloseUp(accept);
}

// The menu and the button area are restored whether or not a value was accepted. A row of 0 or
// more means a pick list, whose value depends on the field's type; otherwise the key itself is the
// value.
void TkxFieldListsEdit::ListClosed(int row, const Variant& key, bool accept)
{
    m_edit->SetPopupMenu(m_savedMenu);
    m_buttons.MenuMark = m_savedMenu != nullptr;
    UpdateButtonArea();
    if (accept) ApplyValue(row >= 0 ? OptionChoiceValue(EditField(), m_pickList, row) : key);
}

bool TkxFieldListsEdit::FocusToOwnList(Qt::FocusReason reason) const
{
    // A list of the edit's own taking the focus (or the activation, on
    // window systems that activate popups).
    if (reason == Qt::PopupFocusReason && (m_lists->Dropped() || m_busy)) return true;
    return reason == Qt::ActiveWindowFocusReason && m_lists->IsOwnList(QApplication::activePopupWidget());
}

// Tells the caller what is left to do: Outside means the press belongs to the text, Acted means it
// is dealt with, and Pressed means that the action is still to come, normally on the release.
TkxFieldListsEdit::TAreaPress TkxFieldListsEdit::PressButtonArea(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QRect client = m_edit->rect();
    const QRect area = m_buttons.Area(client);
    if (event->button() != Qt::LeftButton || !area.isValid() || !area.contains(pos)) return TAreaPress::Outside;
    m_tracking = true;
    const int button = m_buttons.ButtonAt(client, pos);
    m_buttons.DropDownPressed = button == 1;
    m_buttons.EllipsisPressed = button == 2;
    // Painted at once, not queued, so the pressed button is visible before a list opens.
    m_edit->repaint();
    // A press on any button while a list is open only closes it, without accepting; it does not
    // open it again.
    if (m_lists->Dropped()) {
        CloseUp(false);
    } else if (m_buttons.DropDownPressed) {
        DropDown();
    } else if (m_buttons.MenuMark && m_buttons.Count() == 0) {
        if (QMenu* menu = m_edit->PopupMenu()) menu->popup(m_edit->mapToGlobal(QPoint(0, m_edit->height() - 1)));
    } else {
        return TAreaPress::Pressed;
    }
    return TAreaPress::Acted;
}

// Without a field or a data set the state counts as Inactive, which closes InputKind 2 and 3 and
// leaves 0 open.
bool TkxFieldListsEdit::CanEditNow() const
{
    TField* f = EditField();
    TDataSet* ds = f ? f->DataSet() : nullptr;
    return ::CanEditNow(m_annex, ds ? ds->State() : TDataSetState::Inactive);
}

// Tells a field that refuses input from an edit that merely has no data: without a field or with a
// closed data set the answer is false, so such an edit keeps its normal colour. Fields that are
// not of kind Data count as unchangeable if they cannot be modified.
bool TkxFieldListsEdit::Unchangeable() const
{
    const TField* f = EditField();
    if (!f || !f->DataSet() || !f->DataSet()->Active()) return false;
    if (!CanEditNow() || f->ReadOnly()) return true;
    return f->FieldKind() != TFieldKind::Data && !f->CanModify();
}

// The annex's own reason is shown only if its InputKind is what blocks the input and the reason is
// not empty; otherwise a general message names the field.
void TkxFieldListsEdit::SayWhyUnchangeable() const
{
    const TField* f = EditField();
    if (!f) return;
    const TkxFieldAnnex* annex = m_annex ? m_annex : GetFieldAnnex(f);
    const bool byKind = annex && !CanEditNow() && !annex->InputKindReason.isEmpty();
    ShowWarning(byKind ? annex->InputKindReason
                       : QStringLiteral("El campo %1 no se puede modificar.").arg(f->DisplayName()));
}

// Besides printable characters these are Backspace (8), Ctrl+V (22) and Ctrl+X (24). Ctrl+C (3) is
// missing because copying changes nothing.
bool TkxFieldListsEdit::ChangesText(QChar key)
{
    const ushort k = key.unicode();
    return k == 8 || k == 22 || k == 24 || k >= 32;
}

void TkxFieldListsEdit::CycleOption()
{
    const int next = NextOptionIndex(m_pickList, m_edit->Text());
    if (next < 0) return;
    ApplyValue(OptionChoiceValue(EditField(), m_pickList, next));
}

void TkxFieldListsEdit::ClickDefaultMenuItem()
{
    ::ClickDefaultMenuItem(m_edit->PopupMenu());
}

// Runs a window of the edit's own with m_busy set, so that the loss of focus to it does not run
// DoExit. EndModal follows on both paths, since a flag left set would switch off every later exit.
bool TkxFieldListsEdit::RunModal(const std::function<bool()>& run)
{
    m_busy = true;
    bool result = false;
    try {
        result = run();
    } catch (...) {
        EndModal();
        throw;
    }
    EndModal();
    return result;
}

// The flag is cleared before the focus returns. The focus goes to the inner editor, not to the
// frame around it.
void TkxFieldListsEdit::EndModal()
{
    m_busy = false;
    RestoreFocusAfterModal(m_edit->Editor());
}

void TkxFieldListsEdit::StopTracking()
{
    m_tracking = false;
    m_buttons.DropDownPressed = m_buttons.EllipsisPressed = false;
    m_edit->update();
}

// True only for a left release that follows a press on the ellipsis; the caller then runs
// ButtonClick. The pressed state has to be read before StopTracking clears it.
bool TkxFieldListsEdit::ReleaseButtonArea(QMouseEvent* event)
{
    const bool ellipsis = m_tracking && m_buttons.EllipsisPressed;
    StopTracking();
    // Every button handler (the calendar too) runs on the release.
    return ellipsis && event->button() == Qt::LeftButton;
}

void TkxFieldListsEdit::SetButtonAreaCursor(QMouseEvent* event)
{
    const QRect area = m_buttons.Area(m_edit->rect());
    m_edit->setCursor(area.isValid() && area.contains(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                                    : Qt::ArrowCursor);
}

// ===========================================================================
// TkxCustomDBEdit

TkxCustomDBEdit::TkxCustomDBEdit(QWidget* parent) : TkxMaskDBEdit(parent), TkxFieldListsEdit(this)
{
    // Lets the lookup popups close by the same key rules as the edit. Of the three closing actions
    // only CloseUp, which Escape gives, rejects the choice.
    m_lists->CloseKey = [this](QKeyEvent* key, bool& accept) {
        const TkxEditKey action = DataEditKey(key->key(), key->modifiers(), KeyContext());
        accept = action != TkxEditKey::CloseUp;
        return action == TkxEditKey::CloseUp || action == TkxEditKey::CloseUpAccept || action == TkxEditKey::ToggleList;
    };
    setAutoFillBackground(true);
    setMouseTracking(true);
    resize(width(), 17);
    m_normalColor = palette().color(QPalette::Base);
    // Calls the base directly, because the override would store the colour again and run
    // ApplyLook.
    TkxMaskDBEdit::SetColor(m_normalColor);
    ApplyBorder();
}

TkxCustomDBEdit::~TkxCustomDBEdit()
{
    // The lists' popups go before the lists (children made later).
    delete m_lists;
    m_lists = nullptr;
}

void TkxCustomDBEdit::SetButtonWidth(int width)
{
    m_buttons.ButtonWidth = width;
    UpdateButtonArea();
}

void TkxCustomDBEdit::SetBorderKind(uint8_t kind)
{
    m_borderKind = kind;
    ApplyBorder();
}

void TkxCustomDBEdit::SetMultiLine(bool value)
{
    SetEditorKind(value, IsWordWrap());
}

void TkxCustomDBEdit::SetWordWrap(bool value)
{
    SetEditorKind(IsMultiLine(), value);
}

// A colour set from outside becomes the normal colour, and ApplyLook decides whether it shows now.
// While ApplyLook itself is setting a colour, the value is passed on without being stored, or the
// focus colour would replace the normal one.
void TkxCustomDBEdit::SetColor(const QColor& color)
{
    if (m_settingFocusColor) {
        TkxMaskDBEdit::SetColor(color);
        return;
    }
    m_normalColor = color;
    ApplyLook();
}

// Derives the inset and the text margins from the border kind and the font, so it must run again
// when either changes. Kind 0 stands for the default kind, and kind 5 has no text margin.
void TkxCustomDBEdit::ApplyBorder()
{
    const uint8_t kind = m_borderKind == 0 ? kDefaultBorderKind : m_borderKind;
    int inset = 0;
    switch (kind) {
    case 2: inset = 1; break;
    case 5: inset = 2; break;
    // Goes through the override on purpose of effect: the button colour becomes the normal colour,
    // and it replaces one set earlier.
    case 6: SetColor(palette().color(QPalette::Button)); break;
    default: break;
    }
    SetBorderInset(inset);
    const int m = kind == 5 ? 0 : EditTextMargin(font());
    SetTextMargins(m, m);
    LayoutEditor();
    update();
}

void TkxCustomDBEdit::UpdateButtonArea()
{
    SetButtonAreaWidth(m_buttons.AreaWidth());
    update();
}

void TkxCustomDBEdit::changeEvent(QEvent* event)
{
    TkxMaskDBEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) ApplyBorder();
}

// The base class goes first, so that SetupButtons sees the new state. The layout and the colour
// follow because both depend on what it finds.
void TkxCustomDBEdit::ActiveChange()
{
    TkxMaskDBEdit::ActiveChange();
    SetupButtons();
    LayoutEditor();
    ApplyLook();
}

void TkxCustomDBEdit::SetDataSource(TDataSource* source)
{
    TkxMaskDBEdit::SetDataSource(source);
    SetupButtons();
}

void TkxCustomDBEdit::SetDataField(const QString& name)
{
    TkxMaskDBEdit::SetDataField(name);
    SetupButtons();
}

// The completion has to come before the base class, which hands the text to the field: "5" in a
// date field would otherwise arrive as it was typed.
void TkxCustomDBEdit::UpdateData()
{
    if (IsDateField(Field())) {
        const QString completed = CompleteTypedDay(Text());
        if (completed != Text()) SetText(completed);
    }
    TkxMaskDBEdit::UpdateData();
}

// Rebuilds everything that depends on the field. All of it is cleared first, so that nothing of
// the former field survives when the new one is missing or the link is inactive.
void TkxCustomDBEdit::SetupButtons()
{
    m_annex = nullptr;
    m_buttons.DropDown = m_buttons.Ellipsis = m_buttons.MenuMark = false;
    m_pickList.clear();
    m_buttonHandler = nullptr;
    m_lookupList = nullptr;
    m_lookupClass = nullptr;
    m_lookupModule.clear();
    m_calendar = false;
    m_longText = false;
    SetPopupMenu(nullptr);
    SetReadOnly(false);
    UpdateButtonArea();
    TField* f = Field();
    if (!f || !DataLink()->Active()) return;
    const TkxFieldOffer offer = FieldOfferOf(f);
    m_annex = offer.Annex;
    if (m_annex) {
        SetPopupMenu(offer.PopupMenu);
        m_pickList = offer.PickList;
        // The handler holds a plain pointer to the annex, so the annex must outlive it; the next
        // SetupButtons drops the handler.
        if (offer.HasButtonHandler) m_buttonHandler = [annex = m_annex] { annex->DoEditButton(); };
        m_lookupModule = offer.LookupModule;
        m_lookupList = offer.LookupList;
        m_lookupClass = offer.LookupListClass;
    }
    m_buttons.MenuMark = PopupMenu() != nullptr;
    m_buttons.Ellipsis = m_buttonHandler || !m_lookupModule.isEmpty();
    // The ellipsis has a single meaning. A handler or a module keeps it, then comes the calendar,
    // then the long text, in the same order in which ButtonClick tests them.
    if (!m_buttons.Ellipsis && offer.Calendar) {
        m_buttons.Ellipsis = true;
        m_calendar = true;
    } else if (!m_buttons.Ellipsis && offer.LongTextButton) {
        m_buttons.Ellipsis = true;
        m_longText = true;
    }
    m_buttons.DropDown = !m_pickList.isEmpty() || m_lookupList || m_lookupClass;
    UpdateButtonArea();
    SetReadOnly(!f->CanModify());
}

// The one way for a list or option choice into the field. A null value means that nothing is to be
// written, while an unassigned one is written as null. Edit is asked last, so a forbidden change
// does not put the data set into edit state.
void TkxCustomDBEdit::ApplyValue(const Variant& value)
{
    if (value.IsNull() || !CanEditNow() || !DataLink()->Edit()) return;
    Field()->SetValue(value.IsUnassigned() ? Variant::Null() : value);
    SelectAll();
}

TkxLookUpList* TkxCustomDBEdit::OwnLookupList()
{
    // Made from the class on first use, and kept with the edit.
    if (!m_ownList) m_ownList = CreateLookupList(this, m_lookupClass);
    return m_ownList;
}

void TkxCustomDBEdit::ButtonClick()
{
    if (m_buttonHandler) {
        // Pending text reaches the field before the handler looks at it.
        DataLink()->UpdateRecord();
        m_buttonHandler();
    } else if (!m_lookupModule.isEmpty()) {
        LookupWindow();
    } else if (m_calendar) {
        PickCalendar();
    } else if (m_longText) {
        EditLongText();
    }
}

// Opens the lookup module as a modal window with the present text as input and, on mrOk, writes
// its result. The window must be freed and EndModal called on every path, including an exception.
void TkxCustomDBEdit::LookupWindow()
{
    if (!m_annex) return;
    m_busy = true;
    TkxModuleForm* window = nullptr;
    try {
        window = CreateModule(m_lookupModule);
        window->Link().SetMode(QStringLiteral("LOOKUP"));
        window->Link().InputValue = Text();
        if (window->ShowModuleModal() == mrOk) {
            // Taken before the window is freed, since the result belongs to its link.
            const Variant value = window->Link().ResultValue;
            FreeModule(window);
            // Marks the window as freed, so that neither the catch block nor the last FreeModule
            // frees it again.
            window = nullptr;
            if (!value.IsNull() && CanEditNow() && DataLink()->Edit()) {
                if (TField* f = Field()) {
                    if (TDataSet* ds = f->DataSet()) ds->Edit();
                    QCoreApplication::processEvents();
                    SetText(value.ToString());
                    f->SetValue(value);
                } else {
                    SetText(value.ToString());
                }
            }
            SelectAll();
        }
    } catch (...) {
        if (window) FreeModule(window);
        EndModal();
        throw;
    }
    if (window) FreeModule(window);
    EndModal();
}

// Starts the calendar at the typed date, where a lone day is completed first, and writes the
// accepted date to the field, or just to the text if there is no field. Cancelling changes
// nothing.
void TkxCustomDBEdit::PickCalendar()
{
    std::unique_ptr<TkxPickDateForm> dialog;
    {
        // Lives only in this block, so the wait cursor is gone before the dialog waits for the
        // user.
        kxModuls::THourglass hourglass;
        const QDateTime start = UserTextToDate(CompleteTypedDay(Text())); // an unreadable text raises here
        dialog = std::make_unique<TkxPickDateForm>(this);
        dialog->SetDate(start.isValid() ? start.date() : QDate());
    }
    const bool accepted = RunModal([&dialog] { return dialog->Execute(); });
    if (!accepted) return;
    const QString text = DateToShortText(dialog->Date());
    if (!Field()) {
        SetText(text);
    } else if (CanEditNow() && DataLink()->Edit()) {
        if (TDataSet* ds = Field()->DataSet()) ds->Edit();
        QCoreApplication::processEvents();
        Field()->SetAsString(text);
    }
    SelectAll();
}

void TkxCustomDBEdit::EditLongText()
{
    if (!Field()) return;
    // Keeps DoExit quiet while the text window has the focus, and is undone even if the window
    // throws.
    const QScopedValueRollback busy(m_busy, true);
    ShowLongTextWindow(Editor(), Field());
}

// Takes a snapshot of the state for DataEditKey. It has to be built anew for each key, since the
// caret, the list and the link change between keys.
TkxEditKeyContext TkxCustomDBEdit::KeyContext() const
{
    TkxEditKeyContext c;
    c.Dropped = m_lists->Dropped();
    c.HasListSource = HasListSource();
    c.HasButtonOrCalendar = static_cast<bool>(m_buttonHandler) || m_calendar;
    c.HasEllipsis = m_buttons.Ellipsis;
    c.MultiLine = MultiLine();
    c.WantReturns = WantReturns;
    c.ArrowKeysMoveFocus = ArrowKeysMoveFocus;
    c.CaretOnFirstLine = CaretOnFirstLine();
    c.CaretOnLastLine = CaretOnLastLine();
    c.LinkModified = DataLink()->IsModified();
    c.CanEditNow = CanEditNow();
    c.NumericOrFormat = IsNumericField(Field()) || !Format().isEmpty();
    c.CanNavigate = DataLink()->Active() && RecordNavigatorOf(this) != nullptr;
    return c;
}

// True means that the key is used up, false that the editor still gets it. Some actions therefore
// do their part and return false: CaretToEnd, DecimalKey and EditAndGoOn.
bool TkxCustomDBEdit::KeyDown(QKeyEvent* event)
{
    // Tested before the mapping, which would swallow Delete without a word; here the user learns
    // the reason.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ControlModifier) && Unchangeable()) {
        SayWhyUnchangeable();
        return true;
    }
    const TkxEditKey action = DataEditKey(event->key(), event->modifiers(), KeyContext());
    const auto navigate = [this](int direction) {
        if (TkxRecordNavigator* nav = RecordNavigatorOf(this)) nav->Navigate(direction);
        SelectAll();
        return true;
    };
    switch (action) {
    case TkxEditKey::Inherited: return TkxMaskDBEdit::KeyDown(event);
    case TkxEditKey::Native: return false;
    case TkxEditKey::CloseUp: CloseUp(false); return true;
    case TkxEditKey::CloseUpAccept: CloseUp(true); return true;
    case TkxEditKey::ToggleList:
        if (m_lists->Dropped()) CloseUp(true);
        else DropDown();
        return true;
    case TkxEditKey::ButtonClick: ButtonClick(); return true;
    case TkxEditKey::EllipsisClick:
        if (m_buttons.Ellipsis) ButtonClick();
        return true;
    case TkxEditKey::CaretToEnd: SetCaret(static_cast<int>(Text().size())); return false;
    // Only notes that the key came from the keypad; KeyPress receives the character afterwards and
    // replaces it.
    case TkxEditKey::DecimalKey: m_decimalKey = true; return false;
    case TkxEditKey::EditAndGoOn: DataLink()->Edit(); return false;
    case TkxEditKey::EditLineBreak:
        DataLink()->Edit();
        InsertTyped(QStringLiteral("\n"));
        return true;
    case TkxEditKey::NextControl: SendDialogKey(this, Qt::Key_Tab); return true;
    case TkxEditKey::PriorControl: SendDialogKey(this, Qt::Key_Backtab, Qt::ShiftModifier); return true;
    case TkxEditKey::EscapeToForm: SendDialogKey(this, Qt::Key_Escape); return true;
    case TkxEditKey::Consume: return true;
    case TkxEditKey::DefaultMenuItem: ClickDefaultMenuItem(); return true;
    case TkxEditKey::NavigateFirst: return navigate(0);
    case TkxEditKey::NavigatePrior: return navigate(1);
    case TkxEditKey::NavigateNext: return navigate(2);
    case TkxEditKey::NavigateLast: return navigate(3);
    }
    return false;
}

// Filters typed characters; setting the key to null discards it. The order matters: the decimal
// key is translated first, and the warning comes before the silent refusal.
void TkxCustomDBEdit::KeyPress(QChar& key)
{
    // With a decimal comma, the point of the keypad arrives as ",". The flag is cleared with the
    // next statement, so it holds for one character and a point typed on the main keyboard stays a
    // point.
    if (key == u'.' && m_decimalKey) key = DecimalSeparator();
    m_decimalKey = false;
    if (key == QChar(13) && !MultiLine()) {
        key = QChar();
        return;
    }
    if (ChangesText(key) && Unchangeable()) {
        key = QChar();
        SayWhyUnchangeable();
        return;
    }
    // Catches what the warning above let through, such as other control characters. Ctrl+C still
    // passes, so the text can be copied where input is closed.
    if (!(key.isNull() || key == QChar(3) || CanEditNow())) {
        key = QChar();
        return;
    }
    TkxMaskDBEdit::KeyPress(key);
}

// With the left button down the click is about to place the caret, and selecting everything would
// spoil that. Multi-line text is not selected either.
void TkxCustomDBEdit::DoEnter()
{
    TkxMaskDBEdit::DoEnter();
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton) && !MultiLine()) SelectAll();
}

// While m_busy is set the focus has gone to a list or window of the edit itself, so the base
// class's exit handling must wait for a real exit.
void TkxCustomDBEdit::DoExit()
{
    if (m_busy) return;
    TkxMaskDBEdit::DoExit();
    ModuleStatusBar().SetText(QString());
}

void TkxCustomDBEdit::FocusGained(Qt::FocusReason reason)
{
    m_inFocus = true;
    ApplyLook();
}

// A move to the edit's own list keeps the focus colour and leaves the list open. Any other loss
// closes an open list without accepting.
void TkxCustomDBEdit::FocusLost(Qt::FocusReason reason)
{
    if (FocusToOwnList(reason)) return;
    m_inFocus = false;
    ApplyLook();
    if (m_lists->Dropped()) CloseUp(false);
}

// Adds the read-only state, which SetupButtons derives from CanModify, to the checks of the base;
// it counts only with a field and an active link.
bool TkxCustomDBEdit::Unchangeable() const
{
    return TkxFieldListsEdit::Unchangeable() || (Field() && DataLink()->Active() && ReadOnly());
}

// Unchangeable wins over the focus, and the focus over the normal colour, so a locked field does
// not look editable when entered.
void TkxCustomDBEdit::ApplyLook()
{
    m_settingFocusColor = true;
    TkxMaskDBEdit::SetColor(Unchangeable() ? UnchangeableColor() : m_inFocus ? EditFocusColor() : m_normalColor);
    m_settingFocusColor = false;
}

// Moving to another record or state can open or close the field. With InputKind 2, for example, it
// is open while inserting and locked afterwards, so the colour is chosen again.
void TkxCustomDBEdit::DataChange()
{
    TkxMaskDBEdit::DataChange();
    ApplyLook();
}

void TkxCustomDBEdit::EditingChange()
{
    TkxMaskDBEdit::EditingChange();
    ApplyLook();
}

// The menu's default item goes before stepping to the next option, and that before the calendar.
void TkxCustomDBEdit::DoubleClick()
{
    if (PopupMenu()) ClickDefaultMenuItem();
    else if (!m_pickList.isEmpty()) CycleOption();
    else if (m_calendar) PickCalendar();
}

// The fill covers the whole client, so the frame and the buttons have to be drawn after it.
void TkxCustomDBEdit::paintEvent(QPaintEvent* event)
{
    TkxMaskDBEdit::paintEvent(event);
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(client, Color());
    const uint8_t kind = m_borderKind == 0 ? kDefaultBorderKind : m_borderKind;
    const QColor frame = EditFrameColor();
    if (kind == 2) {
        p.setPen(frame);
        // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // hence the smaller rectangle.
        p.drawRect(client.adjusted(0, 0, -1, -1));
    } else if (kind == 5) {
        QStyleOptionFrame option;
        option.initFrom(this);
        option.lineWidth = 2;
        option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &option, &p, this);
    } else if (kind == 6) {
        // A dotted base line: one pixel at x 1, 3, 5 and so on in the bottom row.
        for (int x = 1; x < client.width(); x += 2) p.fillRect(QRect(x, client.height() - 1, 1, 1), frame);
    }
    m_buttons.Paint(p, client, palette(), 5);
}

void TkxCustomDBEdit::mousePressEvent(QMouseEvent* event)
{
    const TAreaPress press = PressButtonArea(event);
    if (press == TAreaPress::Outside) {
        TkxMaskDBEdit::mousePressEvent(event);
    } else if (press == TAreaPress::Pressed && m_calendar) {
        // The calendar opens at once on the press.
        StopTracking();
        // Tracking is stopped before this call, so the release that follows finds no pressed
        // ellipsis and does not open the calendar a second time.
        PickCalendar();
    }
}

void TkxCustomDBEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (ReleaseButtonArea(event)) ButtonClick();
    else TkxMaskDBEdit::mouseReleaseEvent(event);
}

void TkxCustomDBEdit::mouseMoveEvent(QMouseEvent* event)
{
    SetButtonAreaCursor(event);
    TkxMaskDBEdit::mouseMoveEvent(event);
}

void TkxCustomDBEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double-clicks on the buttons are ignored.
    event->accept();
}
