// The framework data edit: TkxCustomDBEdit, the edit of every
// record window (stored designs place it as TkxDBEdit), and its pick-list
// box TkxDBEditPopupListBox.
//
// Over the data edit of kxDBCtrls.h it adds the flat look with the focus
// colour, Enter and the arrows moving between controls, PgUp/PgDn moving the
// record window, and buttons at the right edge that the bound field's annex
// asks for: a drop-down for a pick list or a lookup list, an ellipsis for
// the field's button handler, a lookup window, the calendar or the
// long-text window. Nothing is declared on the control: a window gets
// lookups and buttons by declaring them on its fields.
//
// The rules that need no widget (what a field offers, which key does what,
// button sizes, placement of a list) are free functions, shared with the
// grid cell editor (kxGridEditor.h) and tested on their own.
#pragma once

#include "framework/windows/kxDBCtrls.h"

#include <QListWidget>
#include <QPointer>

#include <functional>

class QMenu;
class QPainter;
class TkxFieldAnnex;
class TkxLookUpList;
class TkxLookUpListPopup;

// The colour of the focused edit, the focused cell editor and the
// drop-down lists ($C4FFFF: red 255, green 255, blue 196).
QColor EditFocusColor();
// The face of a field or cell the user may not change (the button face).
QColor UnchangeableColor();
// The frame colour of the flat edits: clSilver, or $A4A0A0 when clSilver is
// the system's 3D-light colour.
QColor EditFrameColor();

// What a record window (TkxModuleDBForm) offers the data edits
// placed on it: moving to another record (0 first, 1 prior, 2 next, 3 last).
class TkxRecordNavigator {
public:
    virtual ~TkxRecordNavigator() = default;
    virtual void Navigate(int direction) = 0;
};
// The record window that holds the control (the nearest enclosing widget
// that is a TkxRecordNavigator); nullptr when none.
TkxRecordNavigator* RecordNavigatorOf(const QWidget* control);
// The form that receives the dialog keys of a control: the nearest enclosing
// module window, else the control's window.
QWidget* ParentFormOf(QWidget* control);
// Clicks the menu's default item when it is visible and enabled.
void ClickDefaultMenuItem(QMenu* menu);
// After a modal window opened from a control closed: the control's window
// is activated again and the control has the focus (the class library's
// active form and control come back with it).
void RestoreFocusAfterModal(QWidget* control);
// The parent form receives a dialog key: Tab (next control), Shift+Tab
// (SimulateShiftTab) or Escape.
void SendDialogKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// ---------------------------------------------------------------------------
// Rules without widgets

// A day typed alone ("5", "15") as that day of the current month and year
// ("15-03-2026"), which the field reads like any date; any other text
// unchanged. The controls complete it before a date field or a date row
// reads the text (the date reading of the fields refuses a lone day).
QString CompleteTypedDay(const QString& text, QDate today = QDate());
// Whether a field holds dates (date or date-time).
bool IsDateField(const TField* field);

// Editing allowed at this moment by the annex's InputKind: no annex or kind
// 0 yes; 1 never; 2 only while inserting; 3 only while editing an existing
// record; any other kind yes.
bool CanEditNow(const TkxFieldAnnex* annex, TDataSetState state);

// What the bound field's annex offers an edit control (steps 3 to 5 of
// SetupButtons): its popup menu, option list, button handler, lookup
// module, lookup list or class, and whether the field gets the calendar or
// the long-text window when it has no other button.
struct TkxFieldOffer {
    TkxFieldAnnex* Annex = nullptr;
    QMenu* PopupMenu = nullptr;
    QStringList PickList;
    bool HasButtonHandler = false;
    QString LookupModule;
    QString LookupCallerField;
    TkxLookUpList* LookupList = nullptr;
    std::function<TkxLookUpList*(QObject*)> LookupListClass;
    bool LongText = false;     // the annex's LongText switch
    bool Calendar = false;     // a framework date-time field without an ellipsis
    bool LongTextButton = false; // a framework string field with LongText and no other ellipsis

    bool HasEllipsis() const { return HasButtonHandler || !LookupModule.isEmpty(); }
    bool HasListSource() const { return !PickList.isEmpty() || LookupList || LookupListClass; }
};
TkxFieldOffer FieldOfferOf(TField* field);

// Width of the button area: one button takes buttonWidth, two take
// 2 × buttonWidth − 2, a menu mark alone buttonWidth div 2 − 2, nothing 0.
int EditButtonAreaWidth(int buttonCount, bool menuMark, int buttonWidth);
// Margin of the text: 2, +1 when the font has any style, +1 for each of the
// sizes above 8, 12, 16 and 20 points.
int EditTextMargin(const QFont& font);
// The formatting rectangle in a client area: the whole area with a single
// border, else (2m, m, width − 2m, height − m); its right side less the
// button area.
QRect EditFormatRect(const QRect& client, const QFont& font, bool singleBorder, int buttonAreaWidth);
// Top-left corner of a drop-down list under an edit (screen coordinates):
// below the edit (overlapping its last pixel row), above it when the list
// would pass the screen's bottom, moved left by edit width − list width when
// it would pass the right edge.
QPoint DropDownPosition(const QRect& editOnScreen, const QSize& listSize, const QRect& screen);
// The option that follows the one equal to text (letter case ignored; the
// first after the last); -1 when no option equals the text.
int NextOptionIndex(const QStringList& options, const QString& text);
// What choosing option index writes: its index for small integer, integer
// and word fields, its text for other fields; unassigned for index -1.
Variant OptionChoiceValue(const TField* field, const QStringList& options, int index);

// The keys of the framework edit (the pre-processing of the drop-down
// keys, then the key-down rules) as decisions.
struct TkxEditKeyContext {
    bool Dropped = false;
    bool HasListSource = false;       // pick list, lookup list or class, lookup module
    bool HasButtonOrCalendar = false; // button handler or calendar
    bool HasEllipsis = false;
    bool MultiLine = false;
    bool WantReturns = false;
    bool ArrowKeysMoveFocus = true;
    bool CaretOnFirstLine = true;
    bool CaretOnLastLine = true;
    bool LinkModified = false;
    bool CanEditNow = true;
    bool NumericOrFormat = false;     // the field is numeric or Format is set
    bool CanNavigate = false;         // link active, placed on a record window
};
enum class TkxEditKey : uint8_t {
    Inherited,      // the data edit's own key handling (kxDBCtrls.h)
    Native,         // left to the edit control alone
    CloseUp,        // close the list without accepting; consumed
    CloseUpAccept,  // close the list accepting; consumed
    ToggleList,     // close accepting when dropped, else drop down; consumed
    ButtonClick,    // consumed
    EllipsisClick,  // ButtonClick when the ellipsis exists; consumed
    CaretToEnd,     // caret to the end; the key goes on
    DecimalKey,     // the next "." becomes the decimal separator; goes on
    EditAndGoOn,    // the link's Edit; the key goes on (a line break)
    EditLineBreak,  // the link's Edit and a line break typed; consumed
    NextControl,    // the parent form gets Tab; consumed
    PriorControl,   // the parent form gets Shift+Tab; consumed
    EscapeToForm,   // the parent form gets Escape; consumed
    Consume,
    DefaultMenuItem, // ClickDefaultMenuItem; consumed
    NavigateFirst, NavigatePrior, NavigateNext, NavigateLast, // the record window moves; consumed
};
// keypad: the key comes from the numeric keypad.
TkxEditKey DataEditKey(int key, Qt::KeyboardModifiers modifiers, const TkxEditKeyContext& context);

// ---------------------------------------------------------------------------
// The buttons at the right edge of an edit (the data edit and the cell editor)

struct TkxEditButtons {
    bool DropDown = false;
    bool Ellipsis = false;
    bool MenuMark = false;
    bool DropDownPressed = false;
    bool EllipsisPressed = false;
    int ButtonWidth = 14;

    int Count() const { return (DropDown ? 1 : 0) + (Ellipsis ? 1 : 0); }
    int AreaWidth() const { return EditButtonAreaWidth(Count(), MenuMark, ButtonWidth); }
    // The area of a client rectangle (client width − w, 1, client width − 1,
    // client height − 1), and its two buttons.
    QRect Area(const QRect& client) const;
    QRect DropDownRect(const QRect& client) const;
    QRect EllipsisRect(const QRect& client) const;
    // 1 drop-down, 2 ellipsis, 0 elsewhere.
    int ButtonAt(const QRect& client, const QPoint& point) const;
    // Paints the buttons and the menu mark; markRows the rows of the mark's
    // triangle (5 for the data edit, 6 for the cell editor).
    void Paint(QPainter& painter, const QRect& client, const QPalette& palette, int markRows) const;
};

// ---------------------------------------------------------------------------
// TkxDBEditPopupListBox

// The pick list under an edit: a bordered list in the focus colour that
// searches as the user types (the text starts over after more than 2000 ms
// and holds at most 32 characters) and closes on a mouse release.
class TkxDBEditPopupListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TkxDBEditPopupListBox(QWidget* owner);
    ~TkxDBEditPopupListBox() override;

    // The owner's CloseUp (accept flag).
    std::function<void(bool accept)> OnCloseUp;
    // Shown (popped up) without taking the owner's place as active control.
    void Popup(const QPoint& topLeft);
    // Processes a typed search character (Backspace and Escape clear).
    void SearchKey(QChar key);
    const QString& SearchText() const { return m_search; }
    // The search clock in milliseconds (tests replace it).
    static std::function<qint64()>& SearchClock();
    // The selected row, -1 when none.
    int SelectedRow() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_search;
    qint64 m_lastKey = 0;
    bool m_pressed = false;
};

// ---------------------------------------------------------------------------
// TkxEditDropDown

// The drop-down lists of an edit (the data edit and the grid cell editor):
// its pick-list box and the popups of its lookup lists, placed under the
// edit without taking its place as the active control, and closed with or
// without a choice however they close (a key, a click, a click outside).
class TkxEditDropDown : public QObject {
    Q_OBJECT
public:
    explicit TkxEditDropDown(QWidget* edit);
    ~TkxEditDropDown() override;

    bool Dropped() const { return m_dropped; }
    TkxDBEditPopupListBox* PickListBox() const { return m_pickBox; }
    // The lookup list's popup while it is open.
    TkxLookUpListPopup* LookupPopup() const;
    // Whether the widget is one of these lists.
    bool IsOwnList(const QWidget* widget) const;

    // Opens the pick list: the items, at most maxRows rows high, as wide as
    // the edit or its widest item, the item equal to current (letter case
    // ignored) selected.
    void ShowPickList(const QStringList& items, int maxRows, const QString& current);
    // Opens the lookup list positioned on key (its popup made on first use);
    // when the list fails, nothing stays open and the error goes on.
    TkxLookUpListPopup* ShowLookup(TkxLookUpList* list, const Variant& key);
    // Closes the open list, with its choice when accept.
    void CloseUp(bool accept);

    // Makes the pick-list box (the cell editor's is a TPopupListbox).
    std::function<TkxDBEditPopupListBox*(QWidget* owner)> MakePickListBox;
    // A key pressed in an open lookup list: true when it closes the list,
    // accept telling whether with its row.
    std::function<bool(QKeyEvent* key, bool& accept)> CloseKey;
    // The list closed: the pick list's chosen row (-1 for none) or the lookup
    // list's key, and whether the choice is taken. A list that closes itself
    // with a choice (a double-click) tells it a second time.
    std::function<void(int row, const Variant& key, bool accept)> OnClosed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place(QWidget* list);
    void Finish(int row, const Variant& key, bool accept);

    QWidget* m_edit;
    TkxDBEditPopupListBox* m_pickBox = nullptr;
    QList<QPointer<TkxLookUpListPopup>> m_popups;
    QPointer<TkxLookUpListPopup> m_open;
    bool m_dropped = false;
    bool m_closing = false;
};

// ---------------------------------------------------------------------------
// TkxFieldListsEdit

// What the data edit and the grid cell editor share: the buttons and lists
// they take from a field (or a data-sheet row), the drop-down of those lists
// (the list's menu being the edit's while it is open), its closing with or
// without a choice, and the mouse over the button area. A mix-in of the two
// edits (after their edit base), not a widget itself.
class TkxFieldListsEdit {
public:
    const TkxEditButtons& Buttons() const { return m_buttons; }
    TkxFieldAnnex* Annex() const { return m_annex; }
    const QStringList& PickList() const { return m_pickList; }
    TkxLookUpList* LookupList() const;
    bool HasLongText() const { return m_longText; }
    bool Dropped() const { return m_lists->Dropped(); }
    TkxDBEditPopupListBox* PickListBox() const { return m_lists->PickListBox(); }
    TkxLookUpListPopup* LookupPopup() const { return m_lists->LookupPopup(); }

    // Opens the pick list or the lookup list (the lookup window when there
    // is no list but a lookup module); nothing when a list is open.
    void DropDown();
    // Closes the open list, with its choice when accept.
    void CloseUp(bool accept);
    // Editing allowed now by the annex's input kind.
    bool CanEditNow() const;
    // The user may not change the field now: the annex's input kind, the
    // field's own read-only flag or a calculated field that takes no input.
    // The edit shows it (UnchangeableColor) and says why to a key.
    virtual bool Unchangeable() const;
    // Why, shown as a warning: the annex's reason, or the framework's text
    // naming the field.
    void SayWhyUnchangeable() const;
    // Keys that would change the text: characters, Backspace, Ctrl+V, Ctrl+X.
    static bool ChangesText(QChar key);
    // The next value of the pick list's options (a double-click).
    void CycleOption();
    void ClickDefaultMenuItem();
    virtual void ApplyValue(const Variant& value) = 0;
    virtual void LookupWindow() = 0;

protected:
    explicit TkxFieldListsEdit(TkxCustomMaskEdit* edit);
    virtual ~TkxFieldListsEdit();

    // The rows the pick list shows at most.
    virtual int DropDownRows() const = 0;
    // The edit's field (none for an unbound data-sheet row).
    virtual TField* EditField() const = 0;
    // The lookup list made from the class (on first use, kept by the edit).
    virtual TkxLookUpList* OwnLookupList() = 0;
    // More preparation of the list before it opens (after the annex's key).
    virtual void PrepareLookup(TkxLookUpList* list) {}
    // The button area's width from the buttons, and a repaint.
    virtual void UpdateButtonArea() = 0;

    // A pick list, lookup list or class, or lookup module.
    bool HasListSource() const;
    // The focus went to one of the edit's own lists (or to a window it runs):
    // the edit stays as it is.
    bool FocusToOwnList(Qt::FocusReason reason) const;
    // A left press in the button area presses the button under it, then
    // closes the open list, drops the list down or pops up the menu of the
    // mark (Acted), or does none of these (Pressed).
    enum class TAreaPress { Outside, Acted, Pressed };
    TAreaPress PressButtonArea(QMouseEvent* event);
    // The pointing hand over the button area.
    void SetButtonAreaCursor(QMouseEvent* event);
    // Runs a modal dialog with the edit busy (its focus loss ignored), the
    // focus back in the edit after it, raising or not; its result.
    bool RunModal(const std::function<bool()>& run);
    // A modal window closed: the edit no longer busy, the focus back in it.
    void EndModal();
    // The buttons released; a repaint.
    void StopTracking();
    // A mouse release ends the tracking of a press in the button area; true
    // when it releases the pressed ellipsis (the edit's ButtonClick follows).
    bool ReleaseButtonArea(QMouseEvent* event);

    TkxEditButtons m_buttons;
    TkxFieldAnnex* m_annex = nullptr;
    QStringList m_pickList;
    std::function<void()> m_buttonHandler;
    QPointer<TkxLookUpList> m_lookupList;
    std::function<TkxLookUpList*(QObject*)> m_lookupClass;
    QString m_lookupModule;
    bool m_longText = false;
    TkxEditDropDown* m_lists;
    QPointer<QMenu> m_savedMenu;
    bool m_busy = false;
    bool m_tracking = false;
    bool m_decimalKey = false;

private:
    void ListClosed(int row, const Variant& key, bool accept);

    TkxCustomMaskEdit* m_edit;
};

// ---------------------------------------------------------------------------
// TkxCustomDBEdit

class TkxCustomDBEdit : public TkxMaskDBEdit, public TkxFieldListsEdit {
    Q_OBJECT
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE SetMultiLine)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TkxCustomDBEdit(QWidget* parent = nullptr);
    ~TkxCustomDBEdit() override;

    int ButtonWidth() const { return m_buttons.ButtonWidth; }
    void SetButtonWidth(int width);
    // 0 the unit default (2), 1/3/4 flat, 2 flat with a frame, 5 3D with a
    // single border, 6 flat on the button face with a dotted underline.
    uint8_t BorderKind() const { return m_borderKind; }
    void SetBorderKind(uint8_t kind);
    int DropDownCount = 12;
    bool MultiLine() const { return IsMultiLine(); }
    void SetMultiLine(bool value);
    bool WordWrap() const { return IsWordWrap(); }
    void SetWordWrap(bool value);
    bool ArrowKeysMoveFocus = true;
    bool WantReturns = false;
    // The colour outside the focus; a colour change other than the focus
    // colour becomes it.
    QColor NormalColor() const { return m_normalColor; }
    void SetColor(const QColor& color) override;

    // What the field offers (recomputed each time the link's active state
    // changes, and when the edit is bound to another field or source).
    void SetupButtons();
    void SetDataSource(TDataSource* source) override;
    void SetDataField(const QString& name) override;
    const QString& LookupModule() const { return m_lookupModule; }
    bool HasCalendar() const { return m_calendar; }
    bool Busy() const { return m_busy; }

    // The edit's operations (DropDown, CloseUp, CanEditNow, CycleOption and
    // ClickDefaultMenuItem with the lists).
    void ApplyValue(const Variant& value) override;
    void ButtonClick();
    void LookupWindow() override;
    void PickCalendar();
    void EditLongText();
    // Also while the edit itself is read-only.
    bool Unchangeable() const override;

protected:
    void ActiveChange() override;
    void DataChange() override;
    void EditingChange() override;
    void UpdateData() override;
    bool KeyDown(QKeyEvent* event) override;
    void KeyPress(QChar& key) override;
    void DoEnter() override;
    void DoExit() override;
    void FocusGained(Qt::FocusReason reason) override;
    void FocusLost(Qt::FocusReason reason) override;
    void DoubleClick() override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    int DropDownRows() const override { return DropDownCount; }
    TField* EditField() const override { return Field(); }
    TkxLookUpList* OwnLookupList() override;
    void UpdateButtonArea() override;

private:
    void ApplyBorder();
    TkxEditKeyContext KeyContext() const;
    // The colour of the moment: unchangeable, focused or normal.
    void ApplyLook();

    uint8_t m_borderKind = 0;
    QColor m_normalColor;
    bool m_settingFocusColor = false;
    bool m_inFocus = false;
    QPointer<TkxLookUpList> m_ownList; // created from the class, kept with the edit
    bool m_calendar = false;
};

// The edit that stored designs place.
class TkxDBEdit : public TkxCustomDBEdit {
    Q_OBJECT
public:
    using TkxCustomDBEdit::TkxCustomDBEdit;
};
