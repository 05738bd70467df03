// Unit kxDSheet: the framework's property sheet.
//
// TkxDataSheet shows rows (TkxDataSheetNode) as a two-column grid of
// captions and values arranged as a tree: option sheets of reports and
// processes, query and navigation windows, a record shown as a property
// list, settings editors. A row holds its own value of one of nine kinds,
// or, when the sheet has a data source, is bound by name to the field of
// that name and shows and edits the field. The value cell is edited in
// place by the grid cell editor (kxGridEditor.h), with the same buttons,
// lists and lookups as the data edits.
//
// The grid under the sheet is this unit's own: rows of one height, a fixed
// caption column and a value column, a vertical scroll bar, the current row,
// and the cell editor always shown on the current row's value cell. As in a
// record window, Enter on a value row moves to the next row that takes a
// value, and from the last one to the window's next control (a window that
// gives Enter another meaning filters it on the sheet first).
#pragma once

#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>

class QMenu;
class TkxCustomDataSheet;
class TkxDBGridInplaceEdit;
class TkxLookUpList;

// Errors of the sheet's tree (shown like the framework's warnings).
KX_EXCEPTION(ENodeError, EkxException)

// Row kinds.
enum TkxNodeKind : uint8_t {
    ntString = 0,   // text, typed
    ntList = 1,     // index into Items; typed or picked
    ntInteger = 2,  // integer, typed
    ntFloat = 3,    // floating number, typed
    ntCurrency = 4, // money, typed ("1.234,5" or "1234.5")
    ntBoolean = 5,  // "Si" / "No", typed or picked
    ntDate = 6,     // date, typed with the user date shortcuts
    ntGroup = 7,    // no value; groups child rows
    ntText = 8,     // text changed through the row's button only
};

// The row texts that the sheet shows and the messages of its refusals.
namespace kxDSheet {
extern const QString ButtonHint;      // "Haga clic en botón »"
extern const QString InvalidAmount;   // a typed amount that is no amount
extern const QString InvalidNumber;   // a typed number that is no number
} // namespace kxDSheet

class TkxDataSheetNode {
public:
    virtual ~TkxDataSheetNode(); // frees the children and leaves the tree
    TkxDataSheetNode(const TkxDataSheetNode&) = delete;
    TkxDataSheetNode& operator=(const TkxDataSheetNode&) = delete;

    // --- place in the tree
    TkxCustomDataSheet* Sheet() const { return m_sheet; }
    TkxDataSheetNode* Parent() const { return m_parent; }
    // Position in a depth-first walk of the whole tree (root 0); -1 until placed.
    int Index() const;
    // First level 1 (the root is 0).
    int Level() const;
    bool HasChildren() const { return !m_children.isEmpty(); }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TkxDataSheetNode* Child(int position) const { return m_children.value(position); }
    // Visible rows below this one.
    int ExpandCount() const { return m_expandCount; }
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);
    void Expand() { SetExpanded(true); }
    void Collapse() { SetExpanded(false); }
    void FullExpand();

    // --- identity and look
    const QString& Name() const { return m_name; }
    QObject* Data = nullptr;
    // What the row stands for when that is no QObject (a query filter, an
    // input field): a pointer, read back with std::any_cast<T*>(&ItemData).
    std::any ItemData;
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // Caption, or the bound field's display label when Caption is empty.
    QString GetCaption() const;
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
    TkxNodeKind Kind() const { return m_kind; }
    // 0 plain, 1 button, 2 list.
    uint8_t EditStyle = 0;
    bool Enabled = true;
    // The bound field's read-only flag when bound.
    bool ReadOnly() const;
    void SetReadOnly(bool value) { m_readOnly = value; }
    QString DisplayFormat;
    QStringList& Items() { return m_items; }
    const QStringList& Items() const { return m_items; }
    QString EditMask;
    // The own font (a copy of the sheet's FixedFont made on first use);
    // reading it turns ParentFont off.
    QFont& Font();
    bool ParentFont() const { return !m_font; }
    void SetParentFont(bool value);

    // --- value
    TField* Field() const { return m_field; }
    void SetField(TField* field) { m_field = field; }
    // Bound: a field is set.
    bool Bound() const { return m_field != nullptr; }
    Variant GetValue() const;
    void SetValue(const Variant& value);
    int GetAsInteger() const;
    // The text put into the cell editor / drawn in the value cell.
    QString GetText() const;
    QString GetDisplayText() const;
    // The cell editor's text going into the row.
    void SetText(const QString& text);
    void ResetValue();
    void DoButtonClick();
    // The item text of a list row.
    virtual QString ItemText() const;

    // --- events
    std::function<void(TkxDataSheetNode*)> OnButtonClick;
    std::function<void(TkxDataSheetNode*, QString& text, bool displayText)> OnGetText;
    std::function<void(TkxDataSheetNode*, const QString& text)> OnSetText;
    std::function<void(TkxDataSheetNode*)> OnChange;

    // --- lookups offered by the cell editor for an unbound row
    std::function<TkxLookUpList*(QObject*)> LookupListClass;
    QString LookupModule;
    QString LookupCallerField;
    Variant LookupKey;

protected:
    TkxDataSheetNode(TkxCustomDataSheet* sheet, TkxNodeKind kind);

private:
    friend class TkxCustomDataSheet;
    bool BooleanValue() const;
    bool LinkActive() const;
    void Changed();
    void RepaintLine();

    TkxCustomDataSheet* m_sheet;
    TkxDataSheetNode* m_parent = nullptr;
    QList<TkxDataSheetNode*> m_children;
    QString m_name;
    QString m_caption;
    QPointer<QMenu> m_popupMenu;
    TkxNodeKind m_kind;
    Variant m_value;
    QStringList m_items;
    TField* m_field = nullptr;
    std::unique_ptr<QFont> m_font;
    mutable int m_index = -1;
    int m_expandCount = 0;
    bool m_expanded = false;
    bool m_readOnly = false;
};

// The sheet's link to its data source.
class TkxDataSheetDataLink : public TDataLink {
public:
    explicit TkxDataSheetDataLink(TkxCustomDataSheet* sheet) : m_sheet(sheet) {}
    // The sheet put the dataset into edit mode.
    bool EditStarted = false;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;
    void UpdateData() override;

private:
    TkxCustomDataSheet* m_sheet;
};

class TkxCustomDataSheet : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
public:
    explicit TkxCustomDataSheet(QWidget* parent = nullptr);
    ~TkxCustomDataSheet() override;

    // --- the tree
    TkxDataSheetNode* Add(const QString& caption, const QString& name, TkxNodeKind kind);
    TkxDataSheetNode* AddObject(const QString& caption, QObject* data, const QString& name, TkxNodeKind kind);
    TkxDataSheetNode* AddChild(TkxDataSheetNode* parent, const QString& caption, TkxNodeKind kind,
                               const QString& name = QString());
    TkxDataSheetNode* AddChildObject(TkxDataSheetNode* parent, const QString& caption, QObject* data,
                                     TkxNodeKind kind, const QString& name = QString());
    // The row of an index (0 is the root); raises "Índice de contorno no encontrado".
    TkxDataSheetNode* Items(int index) const;
    // Highest index + 1 (the root counted); 0 on an empty sheet.
    int ItemCount() const;
    TkxDataSheetNode* Root() const { return m_root; }
    // By name, letter case ignored; never the root.
    TkxDataSheetNode* FindNode(const QString& name) const;
    // Raises name + ": kxNode not found." when absent.
    TkxDataSheetNode* NodeByName(const QString& name) const;
    // Frees every row (inside an update).
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }
    void FullExpand();
    void ToggleExpanded(TkxDataSheetNode* node);
    // Frees a row with its subtree.
    void RemoveNode(TkxDataSheetNode* node);

    // --- the control
    int CaptionWidth() const { return m_captionWidth; }
    void SetCaptionWidth(int width);
    // Widens the caption column to show every caption of the rows shown
    // whole, also in the current row's bold, leaving the values 30 pixels
    // at least; a wider column is kept.
    void FitCaptionWidth();
    // Whether the sheet fits its caption column so each time it is shown or
    // takes a new size.
    bool FitsCaptions = false;
    int DisplayOptions() const { return m_displayOptions; }
    void SetDisplayOptions(int options);
    int RowHeight() const { return m_rowHeight; }
    const QFont& FixedFont() const { return m_fixedFont; }
    void SetFixedFont(const QFont& font);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& color);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    TDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource* source);
    TkxDataSheetDataLink* DataLink() const { return m_link.get(); }

    // Number of visible rows (the grid's rows).
    int RowCount() const;
    // The grid's current row (0-based), -1 on an empty sheet.
    int CurrentRow() const { return m_row; }
    // The row of the grid's current row; nullptr on an empty sheet.
    TkxDataSheetNode* CurrentNode() const;
    // The visible row of grid row r.
    TkxDataSheetNode* VisibleNode(int gridRow) const;
    // The grid row of a visible row; -1 when hidden.
    int GridRowOf(const TkxDataSheetNode* node) const;
    int SelectedIndex();
    void SetSelectedIndex(int index);
    void Select(TkxDataSheetNode* node);

    // The cell editor and what it holds.
    TkxDBGridInplaceEdit* Editor() const { return m_editor; }
    bool EditorVisible() const;
    bool EditorModified() const { return m_editModified; }
    const QString& EditorText() const { return m_editText; }
    void PostEditValue();
    void InvalidateEditor();
    // The grid's editing hooks (used by the cell editor).
    bool CanEditModify();
    QString GetEditText(int gridRow);
    void SetEditText(int gridRow, const QString& text);
    QString GetEditMask(int gridRow) const;
    int GetEditLimit(int gridRow) const;

    // A button handler for filter rows: the date-range dialog fills the editor.
    void PickDateRange(TkxDataSheetNode* sender);
    void ShowNodeMenu(TkxDataSheetNode* node);

    // Binds the rows to the data set's fields of their names.
    virtual void BindFields();
    // After a stored design was read: the first-level rows show, the first
    // one current (the root when there are none).
    void Loaded();

    std::function<void(TkxCustomDataSheet*, int index)> OnExpand;
    std::function<void(TkxCustomDataSheet*, int index)> OnCollapse;

    // Geometry of a grid row's cells in viewport coordinates.
    QRect CaptionRect(int gridRow) const;
    QRect ValueRect(int gridRow) const;
    // Whether the sheet (or its editor) has the focus.
    bool SheetFocused() const { return m_focused; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TkxDataSheetNode;
    friend class TkxDataSheetDataLink;
    friend class TkxDBGridInplaceEdit;
    TkxDataSheetNode* InsertNode(TkxDataSheetNode* parent, const QString& caption, QObject* data,
                                 const QString& name, TkxNodeKind kind);
    void Renumber() const;
    void InvalidateIndexes() { m_indexesValid = false; }
    void RecountFrom(TkxDataSheetNode* node);
    void NodeRemoved(TkxDataSheetNode* node, TkxDataSheetNode* parent, int position);
    void RowCountChanged();
    void ComputeRowHeight();
    void UpdateScrollBar();
    void SetCurrentRow(int gridRow, bool post = true);
    void EnsureVisible(int gridRow);
    void ShowEditor();
    void PlaceEditor();
    bool EditorShown() const;
    void RefreshEditor();
    void Refresh();
    void RepaintRow(int gridRow);
    void SyncCurrent();
    void DrawCaption(QPainter& p, int gridRow, const QRect& r);
    void DrawValue(QPainter& p, int gridRow, const QRect& r);
    int IndentOf(const TkxDataSheetNode* node) const;
    void ToggleAt(TkxDataSheetNode* node);
    bool KeyDown(QKeyEvent* event);

    TkxDataSheetNode* m_root = nullptr;
    TkxDataSheetNode* m_current = nullptr;
    mutable bool m_indexesValid = false;
    mutable int m_itemCount = 0;
    int m_updateCount = 0;
    int m_row = -1;
    int m_rowHeight = 15;
    int m_captionWidth = 198;
    int m_displayOptions = 12;
    QFont m_fixedFont;
    QColor m_fixedColor;
    QColor m_color;
    QColor m_currentCaptionColor;
    QColor m_dividerColor;
    QPixmap m_plus, m_minus, m_rootImage;
    std::unique_ptr<TkxDataSheetDataLink> m_link;
    TkxDBGridInplaceEdit* m_editor = nullptr;
    QString m_editText;
    bool m_editModified = false;
    int m_editRow = -1;
    bool m_focused = false;
    bool m_readOnly = false;
    bool m_overDivider = false;
    bool m_dragging = false;
    bool m_settingCaptionWidth = false;
    bool m_loadingEditor = false;
};

// Stored designs hold a sheet's rows as the collection "Rows", one item per
// row in tree order: Name (when set), Caption, Kind (ntString ... ntText),
// Level (1 for the first level) and, when not the kind's defaults,
// EditStyle, Items, DisplayFormat, EditMask, Enabled and ReadOnly. Reading
// them builds the tree and runs Loaded.
void RegisterDataSheetRows();

class TkxDataSheet : public TkxCustomDataSheet {
    Q_OBJECT
public:
    using TkxCustomDataSheet::TkxCustomDataSheet;
};
