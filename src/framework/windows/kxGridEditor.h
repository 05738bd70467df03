// Unit kxGridEditor: the in-place cell editor of the framework's data grid
// and of the data sheet, with its pick-list box TPopupListbox.
//
// It gives a cell the same field-driven buttons as the data edit (pick
// lists, lookup lists, lookup windows, the field's button handler, the
// calendar and the long-text window), taken from the annex of the cell's
// field or, for an unbound data-sheet row, from the row itself. Keys that
// belong to the grid (rows up and down, Tab, Enter, Escape, and Left/Right
// at the ends of the text) are passed on to the owner.
#pragma once

#include "framework/windows/kxDBEdit.h"

#include <QHash>

#include <functional>

class TkxCustomDataSheet;
class TkxDataSheetNode;

// What a data grid (TkxCustomDBGrid) supplies to its cell editor.
class TkxGridEditorHost {
public:
    virtual ~TkxGridEditorHost() = default;
    virtual TField* CurrentColumnField() = 0;
    virtual QFont CurrentColumnFont() = 0;
    // The current column's button style is the ellipsis.
    virtual bool CurrentColumnHasEllipsis() = 0;
    virtual void EditButtonClick() = 0;
    virtual void CopyValueFromRowAbove() = 0;
    // dgAlwaysShowEditor.
    virtual bool AlwaysShowEditor() = 0;
    // dgColLines and dgRowLines both shown.
    virtual bool ShowsColAndRowLines() = 0;
    // The grid lets the editor modify the cell.
    virtual bool CanEditModify() = 0;
    // The editor's text changed (the grid's SetEditText).
    virtual void EditTextChanged(const QString& text) {}
    // The text the editor loads for the current cell.
    virtual QString CurrentEditText() = 0;
    // The current column's own pick list: offered when the field has none.
    virtual QStringList CurrentColumnPickList() { return {}; }
    // What the user typed in the editor written into the cell's field.
    virtual void WriteEditorText() {}
};

// The pick list of the cell editor: the data edit's list box (its
// right-to-left reading follows the owner).
class TPopupListbox : public TkxDBEditPopupListBox {
    Q_OBJECT
public:
    explicit TPopupListbox(QWidget* owner);
};

// The cell editor's keys (the data edit's pre-processing with the cell's
// own differences) as decisions.
struct TkxCellKeyContext {
    bool Dropped = false;
    bool HasButtonHandler = false;
    bool HasListSource = false;   // pick list, lookup list or class, lookup module
    bool HasEllipsis = false;
    bool NumericField = false;
    bool CanEditNow = true;
    bool GridOwner = false;
    bool CaretAtLeftSide = true;  // caret at 0 (nothing or everything selected)
    bool CaretAtRightSide = true; // caret at the end (nothing or everything selected)
};
enum class TkxCellKey : uint8_t {
    Native,        // the native editor's own handling
    ToOwner,       // the grid's key: passed on to the owner
    CloseUp,
    CloseUpAccept,
    ToggleList,
    ButtonClick,
    EllipsisClick,
    Deselect,      // selection removed, caret to the end; the key goes on
    DecimalKey,
    DefaultMenuItem,
    Consume,
    CopyFromRowAbove,
};
TkxCellKey CellEditorKey(int key, Qt::KeyboardModifiers modifiers, const TkxCellKeyContext& context);
// The text an unbound data-sheet row gets from a chosen value: appended to
// the row's text when that ends with one of & . ; < = > |, else the value
// alone (filters built from repeated picks: "100|" and 200 give "100|200").
QString CombinedRowText(const QString& rowText, const QString& valueText);

class TkxDBGridInplaceEdit : public TkxCustomMaskEdit, public TkxFieldListsEdit {
    Q_OBJECT
public:
    // The editor of a data sheet.
    explicit TkxDBGridInplaceEdit(TkxCustomDataSheet* sheet);
    // The editor of a data grid.
    TkxDBGridInplaceEdit(QWidget* grid, TkxGridEditorHost* host);
    ~TkxDBGridInplaceEdit() override;

    TkxCustomDataSheet* DataSheet() const { return m_sheet; }
    TkxGridEditorHost* GridHost() const { return m_host; }
    static constexpr int ButtonWidth = 14;

    // Loads the current cell: buttons and lists from the field's annex or
    // the sheet's row, the cell text and the font.
    void UpdateContents();
    // The focus colour ($C4FFFF) and back; the owner calls them.
    void SetEditorFocusColor();
    void RestoreEditorColor();

    TField* CellField() const { return m_field; }
    TkxDataSheetNode* CellNode() const { return m_node; }
    bool DrawFrame() const { return m_drawFrame; }

    // CanEditNow, CycleOption and ClickDefaultMenuItem as in the data edit.
    void ApplyValue(const Variant& value) override;
    void ButtonClick();
    void LookupWindow() override;
    void PickCalendar();
    void EditLongText();

    // The owner keeps the cell as it is loaded instead of loading it again:
    // the status bar's text is cleared as a load clears it.
    void KeepContents();

protected:
    bool KeyDown(QKeyEvent* event) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    void FocusLost(Qt::FocusReason reason) override;
    void DoubleClick() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    int DropDownRows() const override;
    TField* EditField() const override { return m_field; }
    TkxLookUpList* OwnLookupList() override;
    void PrepareLookup(TkxLookUpList* list) override;
    void UpdateButtonArea() override;

private:
    void Init();
    void ClearSetup();
    // The colour of the moment: unchangeable cell, focused or normal.
    void ApplyLook();
    bool OwnerCanEditModify() const;
    void SendTabToOwner();
    TkxCellKeyContext KeyContext() const;

    TkxCustomDataSheet* m_sheet = nullptr;
    TkxGridEditorHost* m_host = nullptr;
    QWidget* m_owner = nullptr;
    TField* m_field = nullptr;
    TkxDataSheetNode* m_node = nullptr;
    QHash<const void*, QPointer<TkxLookUpList>> m_ownLists; // made from classes, kept with the editor
    QString m_lookupCallerField;
    QColor m_normalColor;
    bool m_focusLook = false;
    bool m_drawFrame = false;
    bool m_date = false;
    // The buttons as the editor last asked to paint them.
    TkxEditButtons m_paintedButtons;
    bool m_buttonsPainted = false;
};
