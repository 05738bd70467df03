/*
 * Provides the in-place editor that sits on the current cell of a data sheet or of a grid reached
 * through a host interface. UpdateContents reloads it for a cell: it clears the old setup,
 * collects the lists, handlers and menu of the field or row, decides the buttons and then loads
 * the text. Keys pass through CellEditorKey, which decides the action from a snapshot of the
 * editor's state, and KeyDown carries it out. Values picked in lists, windows or the calendar
 * reach the cell through ApplyValue, while typed text goes to the owner through Change.
 */
#include "framework/windows/kxGridEditor.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBLookUpGui.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulText.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxPickDate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QPainter>

namespace {

// The pick list of a cell shows at most this many rows.
constexpr int kCellDropDownCount = 20;

// The text of a value that goes into an unbound row.
QString ValueText(const Variant& value)
{
    // A multiple choice becomes one text with its parts joined by semicolons.
    if (value.IsArray()) return VarToStrJoined(value, QStringLiteral(";"));
    if (value.Type() == TVarType::DateTime) {
        const QDateTime dt = value.ToDateTime();
        // A time of exactly midnight counts as no time, so such a value shows its date alone; one
        // at 14:30:05 gets " 14:30:05" after the date.
        return dt.time() == QTime(0, 0) ? DateToShortText(dt.date())
                                        : DateToShortText(dt.date()) + u' ' + dt.time().toString(u"HH:mm:ss");
    }
    return value.ToString();
}

// The class name of the active module window, empty when none.
QString ActiveFormClassName(QWidget* control)
{
    // The search climbs from the control through its parents and stops at the nearest module form,
    // so inside a docked module it gives the docked one, not the window around it.
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TkxModuleForm*>(w)) return form->ClassName();
    return QString();
}

} // namespace

// Maps a key to an action without touching the editor; the state it needs comes in c. The first
// matching test wins, so the order of the tests is part of the rules.
TkxCellKey CellEditorKey(int key, Qt::KeyboardModifiers modifiers, const TkxCellKeyContext& c)
{
    // The keypad flag is dropped here, so Insert on the keypad still counts as unmodified. The
    // decimal test below reads the full modifiers because it needs that flag.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;

    // Pre-processing.
    if ((enter || key == Qt::Key_Escape) && c.Dropped && !alt)
        return key == Qt::Key_Escape ? TkxCellKey::CloseUp : TkxCellKey::CloseUpAccept;
    if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) return TkxCellKey::ToggleList;
    // F2 prefers a button handler to a list. A cell whose button just opens a look-up module has
    // neither a handler nor a list, so there F2 deselects.
    if (key == Qt::Key_F2) {
        if (c.HasButtonHandler) return TkxCellKey::ButtonClick;
        if (c.HasListSource) return TkxCellKey::ToggleList;
        return TkxCellKey::Deselect;
    }
    if (key == Qt::Key_F3) return TkxCellKey::Deselect;

    // The editor's own keys.
    if ((modifiers & Qt::KeypadModifier) && (key == Qt::Key_Period || key == Qt::Key_Comma) && c.NumericField)
        return TkxCellKey::DecimalKey;
    if (enter && ctrl) return TkxCellKey::EllipsisClick;
    if (key == Qt::Key_Space && ctrl) return TkxCellKey::DefaultMenuItem;
    // Delete in a cell that cannot be edited now is swallowed, so it neither changes the text nor
    // reaches the owner. Ctrl+Delete is left for the owner further down.
    if (key == Qt::Key_Delete && !ctrl && !c.CanEditNow) return TkxCellKey::Consume;
    // Works in a grid, which has a row above to copy from; in a sheet F8 falls through to the
    // native handling.
    if (key == Qt::Key_F8 && c.CanEditNow && c.GridOwner) return TkxCellKey::CopyFromRowAbove;

    // The in-place editor hands the grid's keys to its grid.
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    // Escape and Enter arrive here when no list is open, or with Alt held. With a list open the
    // tests at the top have already taken them.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: return TkxCellKey::ToOwner;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return alt ? TkxCellKey::Native : TkxCellKey::ToOwner;
    case Qt::Key_Left:
    // The caret moves inside the text until it stands at the left side; from there the key goes to
    // the owner. With the caret in the middle of "100", Left stays in the cell. Ctrl hands it over
    // at once.
    case Qt::Key_Home: return ctrl || c.CaretAtLeftSide ? TkxCellKey::ToOwner : TkxCellKey::Native;
    case Qt::Key_Right:
    case Qt::Key_End: return ctrl || c.CaretAtRightSide ? TkxCellKey::ToOwner : TkxCellKey::Native;
    case Qt::Key_Delete: return ctrl ? TkxCellKey::ToOwner : TkxCellKey::Native;
    case Qt::Key_Insert: return mods == Qt::NoModifier ? TkxCellKey::ToOwner : TkxCellKey::Native;
    default: return TkxCellKey::Native;
    }
}

QString CombinedRowText(const QString& rowText, const QString& valueText)
{
    // After one of these endings the filter is still waiting for an operand, so the value is
    // appended: "100|" with 200 gives "100|200", and "1.." with 100 gives "1..100". After any
    // other ending the value replaces the text: "100" with 200 gives "200".
    static const QString endings = QStringLiteral("&.;<=>|");
    if (!rowText.isEmpty() && endings.contains(rowText.back())) return rowText + valueText;
    return valueText;
}

TPopupListbox::TPopupListbox(QWidget* owner) : TkxDBEditPopupListBox(owner)
{
    if (owner) setLayoutDirection(owner->layoutDirection());
}

// ===========================================================================
// TkxDBGridInplaceEdit

TkxDBGridInplaceEdit::TkxDBGridInplaceEdit(TkxCustomDataSheet* sheet)
    : TkxCustomMaskEdit(sheet), TkxFieldListsEdit(this), m_sheet(sheet), m_owner(sheet)
{
    // This constructor sets m_sheet and the other one m_host; the methods below branch on which of
    // them is present.
    Init();
}

TkxDBGridInplaceEdit::TkxDBGridInplaceEdit(QWidget* grid, TkxGridEditorHost* host)
    : TkxCustomMaskEdit(grid), TkxFieldListsEdit(this), m_host(host), m_owner(grid)
{
    Init();
    // When the grid shows no lines, the editor draws its own one-pixel frame, and the inset keeps
    // the text clear of it.
    m_drawFrame = !host->ShowsColAndRowLines();
    SetBorderInset(m_drawFrame ? 1 : 0);
}

void TkxDBGridInplaceEdit::Init()
{
    m_lists->MakePickListBox = [](QWidget* owner) -> TkxDBEditPopupListBox* { return new TPopupListbox(owner); };
    // An open list asks the same key table as the editor, so both agree on what closes it. The
    // return value says whether the key closes the list, and accept is false for plain Escape,
    // which drops the choice.
    m_lists->CloseKey = [this](QKeyEvent* key, bool& accept) {
        const TkxCellKey action = CellEditorKey(key->key(), key->modifiers(), KeyContext());
        accept = action != TkxCellKey::CloseUp;
        return action == TkxCellKey::CloseUp || action == TkxCellKey::CloseUpAccept || action == TkxCellKey::ToggleList;
    };
    setObjectName(QStringLiteral("InplaceEditor"));
    setAutoFillBackground(true);
    setMouseTracking(true);
    // Taken before any look is applied, since ApplyLook returns to this colour when the editor has
    // neither focus nor an unchangeable cell.
    m_normalColor = Color();
    SetTextMargins(3, 3);
    AutoSelect = true;
}

TkxDBGridInplaceEdit::~TkxDBGridInplaceEdit()
{
    // The lists' popups go before the lists (children made later).
    delete m_lists;
    m_lists = nullptr;
}

void TkxDBGridInplaceEdit::SetEditorFocusColor()
{
    m_focusLook = true;
    ApplyLook();
}

void TkxDBGridInplaceEdit::RestoreEditorColor()
{
    m_focusLook = false;
    ApplyLook();
}

void TkxDBGridInplaceEdit::ApplyLook()
{
    // The unchangeable colour wins over the focus colour, so a locked cell looks locked even while
    // the user is in it.
    SetColor(Unchangeable() ? UnchangeableColor() : m_focusLook ? EditFocusColor() : m_normalColor);
}

// Forgets everything that belonged to the previous cell, so that no old handler, list or menu can
// act on the next one. The look-up lists in m_ownLists stay, because they are kept per field or
// row.
void TkxDBGridInplaceEdit::ClearSetup()
{
    m_field = nullptr;
    m_node = nullptr;
    m_annex = nullptr;
    m_buttons.DropDown = m_buttons.Ellipsis = m_buttons.MenuMark = false;
    m_buttons.DropDownPressed = m_buttons.EllipsisPressed = false;
    m_lookupList = nullptr;
    m_lookupClass = nullptr;
    m_lookupModule.clear();
    m_lookupCallerField.clear();
    m_pickList.clear();
    m_buttonHandler = nullptr;
    m_longText = false;
    m_date = false;
    SetPopupMenu(nullptr);
}

void TkxDBGridInplaceEdit::UpdateContents()
{
    // Without an owner, or while the application is closing, nothing is loaded.
    if (!m_owner || QCoreApplication::closingDown()) return;
    ModuleStatusBar().SetText(QString());
    // Must come before the sources are read: the branches below fill in just what the new cell
    // offers and rely on the rest being empty.
    ClearSetup();
    if (m_host) {
        m_field = m_host->CurrentColumnField();
        m_date = m_field && (m_field->DataType() == TFieldType::DateTime || m_field->DataType() == TFieldType::Date);
    } else if (m_sheet) {
        m_node = m_sheet->CurrentNode();
        m_date = m_node && m_node->Kind() == ntDate;
        // A sheet row may be bound to a field. From here on the field decides, and the row's own
        // settings are used when it has none.
        m_field = m_node ? m_node->Field() : nullptr;
    }
    bool longText = false;
    if (m_field) {
        const TkxFieldOffer offer = FieldOfferOf(m_field);
        m_annex = offer.Annex;
        if (m_annex) {
            SetPopupMenu(offer.PopupMenu);
            m_pickList = offer.PickList;
            // The handler captures its own copy of the pointer, because m_annex is a member that
            // the next ClearSetup empties.
            if (offer.HasButtonHandler) m_buttonHandler = [annex = m_annex] { annex->DoEditButton(); };
            m_lookupModule = offer.LookupModule;
            m_lookupCallerField = offer.LookupCallerField;
            m_lookupList = offer.LookupList;
            m_lookupClass = offer.LookupListClass;
            longText = offer.LongText;
        }
    } else if (m_sheet && m_node) {
        // Reached for a sheet row without a field: its lists, look-up module, button and menu come
        // from the row itself.
        m_lookupClass = m_node->LookupListClass;
        m_pickList = m_node->Items();
        m_lookupModule = m_node->LookupModule;
        m_lookupCallerField = m_node->LookupCallerField;
        if (m_node->OnButtonClick) m_buttonHandler = [node = m_node] { node->DoButtonClick(); };
        SetPopupMenu(m_node->PopupMenu());
    }
    // The grid column's pick list is a last resort, used when the field brought no list of any
    // kind.
    if (m_host && m_pickList.isEmpty() && !m_lookupList && !m_lookupClass) m_pickList = m_host->CurrentColumnPickList();
    m_buttons.MenuMark = PopupMenu() != nullptr;
    m_buttons.Ellipsis = m_buttonHandler || !m_lookupModule.isEmpty();
    m_buttons.DropDown = !m_pickList.isEmpty() || m_lookupList || m_lookupClass;
    // A cell has one ellipsis button, and the first claim on it wins: a handler or look-up module,
    // then the calendar for dates, then the long text window, then the column's own button. A date
    // field with its own handler therefore gets no calendar.
    if (m_date && !m_buttons.Ellipsis) {
        m_buttons.Ellipsis = true;
        m_buttonHandler = [this] { PickCalendar(); };
    } else if (longText && !m_buttons.Ellipsis) {
        m_buttons.Ellipsis = true;
        // Long text sets a flag instead of a handler; ButtonClick tests it last.
        m_longText = true;
    }
    if (!m_buttons.Ellipsis && m_host && m_host->CurrentColumnHasEllipsis()) {
        m_buttons.Ellipsis = true;
        m_buttonHandler = [host = m_host] { host->EditButtonClick(); };
    }
    // Called once all button flags are settled, since it takes the width from them and compares
    // them with the last painted state.
    UpdateButtonArea();

    // The cell's text, mask, limit and font.
    if (m_sheet) {
        const int row = m_sheet->CurrentRow();
        // Mask and limit go in before the text, so the new text does not meet those of the
        // previous cell.
        SetEditMask(m_sheet->GetEditMask(row));
        SetMaxLength(m_sheet->GetEditLimit(row));
        SetText(m_sheet->GetEditText(row));
        setFont(m_sheet->font());
        // A sheet row can be edited when the sheet and the row allow writing, the row is enabled
        // and it is neither a group nor a text row. Without a current row the editor is read-only.
        const bool editable = m_node && !m_sheet->ReadOnly() && !m_node->ReadOnly() && m_node->Enabled &&
                              m_node->Kind() != ntGroup && m_node->Kind() != ntText;
        SetEditReadOnly(!editable);
    } else if (m_host) {
        SetEditMask(m_field ? m_field->EditMask() : QString());
        SetText(m_host->CurrentEditText());
        setFont(m_host->CurrentColumnFont());
    }
    // The colour depends on whether the cell can be changed, so it is chosen after the field and
    // the read-only state are known.
    ApplyLook();
    if (AutoSelect) SelectAll();
}

// Clears the status bar as UpdateContents does, but leaves the text, the selection and the cell's
// setup as they are.
void TkxDBGridInplaceEdit::KeepContents()
{
    if (!m_owner || QCoreApplication::closingDown()) return;
    ModuleStatusBar().SetText(QString());
}

void TkxDBGridInplaceEdit::UpdateButtonArea()
{
    SetButtonAreaWidth(m_buttons.AreaWidth());
    // The cell loaded again with the same buttons looks as it did: the
    // editor is painted again only when a button comes, goes or is pressed.
    const TkxEditButtons& b = m_buttons;
    const TkxEditButtons& p = m_paintedButtons;
    if (b.DropDown == p.DropDown && b.Ellipsis == p.Ellipsis && b.MenuMark == p.MenuMark && b.DropDownPressed == p.DropDownPressed &&
        b.EllipsisPressed == p.EllipsisPressed && b.ButtonWidth == p.ButtonWidth && m_buttonsPainted)
        return;
    m_paintedButtons = b;
    // Until the first call sets this flag there is no painted state to compare with, so that call
    // asks for a repaint even when all buttons are off.
    m_buttonsPainted = true;
    update();
}

void TkxDBGridInplaceEdit::resizeEvent(QResizeEvent* event)
{
    TkxCustomMaskEdit::resizeEvent(event);
    update();
}

bool TkxDBGridInplaceEdit::OwnerCanEditModify() const
{
    if (m_sheet) return m_sheet->CanEditModify();
    if (m_host) return m_host->CanEditModify();
    return false;
}

void TkxDBGridInplaceEdit::ApplyValue(const Variant& value)
{
    // A null value means no change and leaves the cell alone.
    if (value.IsNull()) return;
    if (!CanEditNow() || !OwnerCanEditModify() || IsReadOnly()) return;
    if (m_field) {
        // An unassigned value that gets this far is written to the field as Null.
        m_field->SetValue(value.IsUnassigned() ? Variant::Null() : value);
    } else if (m_sheet && m_node) {
        // Pending text first, then the value joins what the row holds.
        m_sheet->PostEditValue();
        // The pending text must be posted first because GetText reads the row: with "100|" typed
        // and 200 picked, the row becomes "100|200".
        m_node->SetText(CombinedRowText(m_node->GetText(), ValueText(value)));
    } else {
        return;
    }
    // A sheet's editor still shows the old text at this point, so it is loaded again before
    // everything is selected.
    if (m_sheet) m_sheet->RefreshEditor();
    SelectAll();
}

int TkxDBGridInplaceEdit::DropDownRows() const
{
    return kCellDropDownCount;
}

TkxLookUpList* TkxDBGridInplaceEdit::OwnLookupList()
{
    // One list per cell source (field or row), made on first use and kept.
    const void* source = m_field ? static_cast<const void*>(m_field) : static_cast<const void*>(m_node);
    // The QPointer turns null if the list is destroyed elsewhere, and the next call then makes a
    // new one instead of using a dead pointer.
    QPointer<TkxLookUpList>& kept = m_ownLists[source];
    if (!kept) kept = CreateLookupList(this, m_lookupClass);
    return kept;
}

void TkxDBGridInplaceEdit::PrepareLookup(TkxLookUpList* list)
{
    if (m_annex) {
        // A field's annex prepares the list by itself; the row's LookupKey is used when there is
        // no annex.
        m_annex->DoPrepareLookup(list);
    } else if (m_node) {
        try {
            list->SetLookupKey(m_node->LookupKey);
        } catch (const std::exception&) {
            // An unbound row's lookup key is not worth an error.
        }
    }
}

void TkxDBGridInplaceEdit::ButtonClick()
{
    // A number typed in the cell reaches its field before the button's
    // rules read it; a code's text stays in the editor, for its look-up.
    if (m_host && IsNumericField(m_field)) m_host->WriteEditorText();
    // The order matches the claims in UpdateContents: a handler comes before the look-up module,
    // and long text is last.
    if (m_buttonHandler) {
        m_buttonHandler();
    } else if (!m_lookupModule.isEmpty()) {
        LookupWindow();
    } else if (m_longText) {
        EditLongText();
    }
}

void TkxDBGridInplaceEdit::SendTabToOwner()
{
    // The synthetic Tab acts in the owner as if the user had pressed it. sendEvent returns after
    // the event is handled, so the local object lives long enough.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(m_owner, &tab);
}

void TkxDBGridInplaceEdit::LookupWindow()
{
    // Marks the editor busy while another window is open; every way out of this method goes
    // through EndModal.
    m_busy = true;
    TkxModuleForm* window = nullptr;
    try {
        window = CreateModule(m_lookupModule);
        window->Link().SetMode(QStringLiteral("LOOKUP"));
        const QString text = Text().trimmed();
        // The text in the cell goes to the window as its input; a cell with nothing but blanks
        // sends an empty Variant instead of an empty string.
        window->Link().InputValue = text.isEmpty() ? Variant() : Variant(text);
        window->Link().CallerClassName = ActiveFormClassName(this);
        window->Link().CallerField = m_lookupCallerField;
        if (window->ShowModuleModal() == mrOk) {
            // The result is copied before the window that holds it is freed. Setting window to
            // null then keeps the catch block from freeing it again if a later step throws.
            Variant value = window->Link().ResultValue;
            FreeModule(window);
            window = nullptr;
            if (value.IsArray()) value = VarToStrJoined(value, QStringLiteral(";"));
            EndModal();
            ApplyValue(value);
            // After a successful choice the owner gets a Tab; a cancelled window sends none.
            SendTabToOwner();
            return;
        }
    } catch (...) {
        if (window) FreeModule(window);
        EndModal();
        throw;
    }
    if (window) FreeModule(window);
    EndModal();
}

void TkxDBGridInplaceEdit::PickCalendar()
{
    std::unique_ptr<TkxPickDateForm> dialog;
    {
        // The block ends the hourglass before the dialog runs; the dialog is declared outside it
        // so that it survives.
        kxModuls::THourglass hourglass;
        QDateTime start;
        try {
            start = UserTextToDate(CompleteTypedDay(Text()));
        } catch (const std::exception&) {
            // Text that cannot be read as a date is no error here: the calendar gets an empty date
            // instead.
            start = QDateTime();
        }
        dialog = std::make_unique<TkxPickDateForm>(this);
        dialog->SetDate(start.isValid() ? start.date() : QDate());
    }
    const bool accepted = RunModal([&dialog] { return dialog->Execute(); });
    if (accepted) ApplyValue(Variant(dialog->Date()));
}

void TkxDBGridInplaceEdit::EditLongText()
{
    if (!m_field) return;
    {
        // The rollback restores the earlier value of m_busy at the end of the block, also after an
        // exception, so the flag is back before the sheet reloads the cell.
        const QScopedValueRollback busy(m_busy, true);
        ShowLongTextWindow(Editor(), m_field);
    }
    if (m_sheet) m_sheet->RefreshEditor();
}

TkxCellKeyContext TkxDBGridInplaceEdit::KeyContext() const
{
    TkxCellKeyContext c;
    c.Dropped = m_lists->Dropped();
    c.HasButtonHandler = static_cast<bool>(m_buttonHandler);
    c.HasListSource = HasListSource();
    c.HasEllipsis = m_buttons.Ellipsis;
    c.NumericField = IsNumericField(m_field);
    c.CanEditNow = CanEditNow();
    c.GridOwner = m_host != nullptr;
    // The class library's sides: the caret at an end with nothing, or
    // everything, selected.
    const int length = static_cast<int>(Text().size());
    const int caret = CaretPosition();
    const int start = SelectionStart();
    const int end = start + SelectionLength();
    // With "100" fully selected and the caret at 3, start is 0 and end is 3, so this is true and
    // Right leaves the cell. With just the last digit selected start is 2, so it is false and
    // Right stays in the text. In an empty cell both sides are true.
    c.CaretAtRightSide = caret == length && (start == 0 || end == start) && end == length;
    c.CaretAtLeftSide = caret == 0 && start == 0 && (end == 0 || end == length);
    return c;
}

// Returns true when the key is finished here and false when the editor should go on with its own
// handling.
bool TkxDBGridInplaceEdit::KeyDown(QKeyEvent* event)
{
    // Tested before the key table, which would swallow Delete without a word; here the user is
    // told why the cell cannot change.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ControlModifier) && OwnerCanEditModify() &&
        Unchangeable()) {
        SayWhyUnchangeable();
        return true;
    }
    switch (CellEditorKey(event->key(), event->modifiers(), KeyContext())) {
    case TkxCellKey::Native: return false;
    case TkxCellKey::ToOwner:
        // Not accepted: the event goes on to the owner (the grid's keys).
        event->ignore();
        return true;
    case TkxCellKey::CloseUp: CloseUp(false); return true;
    case TkxCellKey::CloseUpAccept: CloseUp(true); return true;
    case TkxCellKey::ToggleList:
        // Toggling an open list closes it with its choice taken, unlike Escape, which passes
        // false.
        if (m_lists->Dropped()) CloseUp(true);
        else DropDown();
        return true;
    case TkxCellKey::ButtonClick: ButtonClick(); return true;
    case TkxCellKey::EllipsisClick:
        // Ctrl+Enter is consumed even when the cell has no ellipsis button.
        if (m_buttons.Ellipsis) ButtonClick();
        return true;
    case TkxCellKey::Deselect: SetCaret(static_cast<int>(Text().size())); return false;
    // The key goes on as usual; the flag lets KeyPress recognise the character as coming from the
    // keypad.
    case TkxCellKey::DecimalKey: m_decimalKey = true; return false;
    case TkxCellKey::DefaultMenuItem: ClickDefaultMenuItem(); return true;
    case TkxCellKey::Consume: return true;
    case TkxCellKey::CopyFromRowAbove:
        if (m_host) m_host->CopyValueFromRowAbove();
        return true;
    }
    return false;
}

void TkxDBGridInplaceEdit::KeyPress(QChar& key)
{
    // A keypad point in a numeric field becomes the user's decimal separator; a point from the
    // main keyboard stays a point. The flag is cleared with every character, so it cannot affect a
    // later one.
    if (key == u'.' && m_decimalKey) key = DecimalSeparator();
    m_decimalKey = false;
    const ushort k = key.unicode();
    // The characters of Escape and Enter are dropped, because KeyDown has already dealt with those
    // keys. An empty QChar is how this method swallows a character.
    if (k == 27 || k == 13) {
        key = QChar();
        return;
    }
    // A refusal by the owner drops the character silently. An unchangeable cell is tested
    // afterwards and gives its reason.
    if (ChangesText(key) && !OwnerCanEditModify()) {
        key = QChar();
        return;
    }
    if (ChangesText(key) && Unchangeable()) {
        key = QChar();
        SayWhyUnchangeable();
        return;
    }
    // In a cell that cannot be edited now, Ctrl+C, which arrives as character 3, still passes, so
    // its text can be copied.
    if (!(key.isNull() || k == 3 || CanEditNow())) key = QChar();
}

void TkxDBGridInplaceEdit::Change()
{
    // Every change is reported to the owner as it happens: a sheet gets it for its current row, a
    // grid through its host.
    if (m_sheet) m_sheet->SetEditText(m_sheet->CurrentRow(), Text());
    else if (m_host) m_host->EditTextChanged(Text());
}

void TkxDBGridInplaceEdit::FocusLost(Qt::FocusReason reason)
{
    // Focus moving to the editor's own list does not count as leaving; otherwise opening the list
    // would close it at once.
    if (FocusToOwnList(reason)) return;
    if (m_lists->Dropped()) CloseUp(false);
    // The mouse release may now go elsewhere, so a button held down must not stay drawn as
    // pressed.
    m_buttons.DropDownPressed = m_buttons.EllipsisPressed = false;
    update();
}

void TkxDBGridInplaceEdit::DoubleClick()
{
    // In a grid a double click runs the default menu item just when the editor is always shown; in
    // a sheet the menu is enough. Otherwise it moves on to the next option.
    const bool menuAllowed = !m_host || m_host->AlwaysShowEditor();
    if (PopupMenu() && menuAllowed) ClickDefaultMenuItem();
    else CycleOption();
}

void TkxDBGridInplaceEdit::paintEvent(QPaintEvent* event)
{
    TkxCustomMaskEdit::paintEvent(event);
    QPainter p(this);
    // The fill covers the whole editor, so the frame and the buttons have to be drawn after it.
    p.fillRect(rect(), Color());
    if (m_drawFrame) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    m_buttons.Paint(p, rect(), palette(), 6);
}

void TkxDBGridInplaceEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class sees the press only when it falls outside the buttons, so a click on a button
    // does not act on the editor as well.
    if (PressButtonArea(event) == TAreaPress::Outside) TkxCustomMaskEdit::mousePressEvent(event);
}

void TkxDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The button acts on release, and ButtonClick runs when ReleaseButtonArea reports a completed
    // click.
    if (ReleaseButtonArea(event)) ButtonClick();
    else TkxCustomMaskEdit::mouseReleaseEvent(event);
}

void TkxDBGridInplaceEdit::mouseMoveEvent(QMouseEvent* event)
{
    SetButtonAreaCursor(event);
    TkxCustomMaskEdit::mouseMoveEvent(event);
}

void TkxDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepting the event keeps Qt from passing the double click on to the parent widget.
    event->accept();
}
