// Unit kxDBGrids: the data-aware grid from which the program's grids derive.
//
// TkxBaseDBGrid is a QTableView over one model adapter (TkxGridModel) of a
// dataset reached through a data source: database rows, memory rows and
// client datasets alike. A column collection binds columns to fields (or
// follows the dataset's fields while none is defined); a data link keeps the
// view in step with the dataset; cells are edited by the framework's cell
// editor (TkxDBGridInplaceEdit), which takes pick lists, lookups and option
// lists from the field's annex. The grid never opens or closes the dataset.
#pragma once

#include "framework/data/kxDataSource.h"
#include "framework/windows/kxGridEditor.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TkxBaseDBGrid;

enum TDBGridOption : uint32_t {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = uint32_t;
constexpr TDBGridOptions DefaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                                               dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;

enum class TColumnButtonStyle : uint8_t { cbsAuto, cbsEllipsis, cbsNone };

// The title of a column; unassigned values follow the field and the grid.
class TColumnTitle {
public:
    explicit TColumnTitle(class TColumn* column) : m_column(column) {}
    QString Caption() const;
    void SetCaption(const QString& caption) { m_caption = caption; }
    bool CaptionAssigned() const { return m_caption.has_value(); }
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment a) { m_alignment = a; }
    QColor Color() const;
    void SetColor(const QColor& c) { m_color = c; }
    QFont Font() const;
    void SetFont(const QFont& f) { m_font = f; }
    // The colour of the title's text; invalid: the palette's.
    QColor FontColor;

private:
    friend class TkxGridPanel;
    friend struct TGridColumnsText;
    TColumn* m_column;
    std::optional<QString> m_caption;
    std::optional<Qt::Alignment> m_alignment;
    std::optional<QColor> m_color;
    std::optional<QFont> m_font;
};

class TColumn {
public:
    explicit TColumn(TkxBaseDBGrid* grid);
    TkxBaseDBGrid* Grid() const { return m_grid; }

    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    // The field of that name in the grid's dataset (looked up on use).
    TField* Field() const;

    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment a) { m_alignment = a; }
    QColor Color() const;
    void SetColor(const QColor& c) { m_color = c; }
    QFont Font() const;
    void SetFont(const QFont& f) { m_font = f; }
    // The colour of the cells' text; invalid: the palette's.
    QColor FontColor;
    // The assigned width, else ComputeDefaultWidth.
    int Width() const;
    void SetWidth(int width);
    bool WidthAssigned() const { return m_width.has_value(); }
    int ComputeDefaultWidth() const;
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    QStringList PickList;
    TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
    int DropDownRows = 7;
    TColumnTitle& Title() { return m_title; }
    const TColumnTitle& Title() const { return m_title; }

    // Not stored with the columns and not copied by Assign.
    QString DisplayFormat;
    QString EditMask;

    // Copies the stored properties (not DisplayFormat nor EditMask).
    void Assign(const TColumn& other);

private:
    friend class TkxBaseDBGrid;
    friend class TkxCustomDBGrid;
    friend class TkxGridPanel;
    friend struct TGridColumnsText;
    TkxBaseDBGrid* m_grid;
    QString m_fieldName;
    std::optional<Qt::Alignment> m_alignment;
    std::optional<QColor> m_color;
    std::optional<QFont> m_font;
    std::optional<int> m_width;
    bool m_visible = true;
    bool m_readOnly = false;
    TColumnTitle m_title;
};

// The columns of a grid. While none was added the grid builds one per
// visible field of the dataset (the columns "follow the dataset").
class TDBGridColumns {
public:
    explicit TDBGridColumns(TkxBaseDBGrid* grid) : m_grid(grid) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    TColumn* Item(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    TColumn* operator[](int index) const { return Item(index); }
    TColumn* Add();
    void Clear();
    // Moves a column to another place.
    void Move(int from, int to);
    // Removes one column (out of range: nothing).
    void Delete(int index);
    // True when the columns were built from the dataset's fields.
    bool FollowsDataSet() const { return m_follow; }

private:
    friend class TkxBaseDBGrid;
    TkxBaseDBGrid* m_grid;
    std::vector<std::unique_ptr<TColumn>> m_items;
    bool m_follow = true;
};

// The rows of a multi-selection: bookmarks (the records' arrival numbers)
// kept sorted.
class TBookmarkList {
public:
    explicit TBookmarkList(TkxBaseDBGrid* grid) : m_grid(grid) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    uint32_t Item(int index) const { return m_items.at(static_cast<size_t>(index)); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    bool Contains(uint32_t bookmark) const;
    void Clear();
    // Moves the dataset to a bookmark; false when the record is gone.
    bool GotoBookmark(uint32_t bookmark) const;

private:
    TDataSet* CheckedDataSet() const;
    TkxBaseDBGrid* m_grid;
    std::vector<uint32_t> m_items;
};

// The data link of a grid: notifications into the grid, and the field map
// (per column, the index of its field in the dataset's field list or -1).
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TkxBaseDBGrid* grid) : m_grid(grid) {}
    static constexpr int MaxMappedFields = 256;
    const std::vector<int>& FieldMap() const { return m_fieldMap; }
    void ClearMapping() { m_fieldMap.clear(); }
    // Raises "Se ha pedido a la rejilla que despliegue mas de 256 columnas"
    // when the map is full.
    void AddMapping(int fieldIndex);

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField* field) override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void LayoutChanged() override;
    void UpdateData() override;
    void ControlsDisabledChanged(bool disabled) override;

private:
    TkxBaseDBGrid* m_grid;
    std::vector<int> m_fieldMap;
};

// The model adapter: one row per loaded record (and the new record while
// inserting), one column per grid column.
class TkxGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TkxGridModel(TkxBaseDBGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset();
    // The rows' cells changed, and with `indicators` their indicators (the
    // dataset's state, the selection). The view is told once until it
    // paints, lays out or scrolls: the rules of a line change its fields one
    // after another, and each told change would look for the row's place
    // again to mark what the view has marked already.
    void RowsChanged(int first, int last, bool indicators = true);
    // The view painted, laid out or scrolled: the next change is told.
    void ForgetToldRows();
    // A row was added at `row` (the dataset already holds it).
    void RowInserted(int row);

    // What the view does next: the first row its pending layout paints
    // again (-1: every row), and whether the new record's row was just
    // added (the data set change that comes with a new record follows).
    int LayoutFromRow = -1;
    bool NewRowAdded = false;
    // What the grid's cell editor was loaded from: the cell's text, mask
    // and whether it may be changed.
    QString EditorSourceText;
    QString EditorSourceMask;
    bool EditorUnchangeable = false;

private:
    TkxBaseDBGrid* m_grid;
    int m_toldFirst = -1;
    int m_toldLast = -1;
    bool m_toldIndicators = false;
};

class TkxBaseDBGrid : public QTableView, public TkxGridEditorHost {
    Q_OBJECT
public:
    explicit TkxBaseDBGrid(QWidget* parent = nullptr);
    ~TkxBaseDBGrid() override;

    TDataSource* DataSource() const { return m_link.DataSource(); }
    // Clears the selected rows and relinks.
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return m_link.DataSet(); }
    TGridDataLink& DataLink() { return m_link; }

    TDBGridColumns& Columns() { return m_columns; }
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont& f);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& c) { m_fixedColor = c; }
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);
    int DefaultColWidth() const { return m_defaultColWidth; }

    bool ClickTogglesSelection = false;
    bool KeepSelection = false;

    TBookmarkList& SelectedRows() { return m_selectedRows; }
    bool CurrentRowSelected() const { return m_selectedRows.CurrentRowSelected(); }
    void SetCurrentRowSelected(bool v) { m_selectedRows.SetCurrentRowSelected(v); }

    TField* GetSelectedField();
    void SetSelectedField(TField* field);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);
    // The field of a data column from the field map (nullptr out of range or unmapped).
    TField* GetColumnField(int dataColumn) const;
    // The edit mask of the current cell: the field's, replaced by the
    // column's own when that is not empty.
    QString CellEditMask(int dataColumn) const;
    // The text of a data cell on a data row (the loaded record's index).
    virtual QString CellText(int row, int dataColumn);
    // Whether Tab stops on a data column (the base: it is showing).
    virtual bool ColumnTabStop(int dataColumn) const;
    // The first data column Tab stops on (0 when none does): where a new
    // row starts.
    int FirstTabStopColumn() const;

    bool EditorMode() const;
    void SetEditorMode(bool on);
    TkxDBGridInplaceEdit* InplaceEditor() const { return m_editor; }
    // The grid lines of the rows' area painted within `region`.
    void PaintGridLines(const QRegion& region);
    // Whether the current row is drawn apart from the others, so that the
    // row left when a new one is added is painted again (the cells the
    // editor covered are painted again whatever this says).
    virtual bool CurrentRowLooksApart() const { return true; }

    // Events of the standard grid.
    std::function<void(TColumn*)> OnCellClick, OnColEnter, OnColExit, OnTitleClick, OnEditButtonClick;
    std::function<void(int from, int to)> OnColumnMoved;

    // The data rows a page holds (the visible rows, at least 1).
    int VisibleRowCount() const;
    // The grid's own key handling (the keys a user types).
    virtual bool GridKeyDown(int key, Qt::KeyboardModifiers mods);

    // The rows laid out again; after a row added to the dataset only the
    // rows from the first one it moved (or the current row it left) on are
    // painted again, the others being as they were.
    void doItemsLayout() override;
    // The view laid out (and the scroll area's queued layout) without
    // painting the scroll bars again when they stayed where they were.
    void updateGeometries() override;
    bool event(QEvent* event) override;
    // The cells painted by the view, then the grid lines (one pixel on the
    // last row and column of each cell's section, as the view draws them)
    // filled as rectangles: the view's strokes go pixel by pixel wherever
    // the area painted is more than one rectangle (the cell editor lies
    // inside it), a fifth of a typed line's painting.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // TkxGridEditorHost.
    TField* CurrentColumnField() override { return GetSelectedField(); }
    QFont CurrentColumnFont() override;
    bool CurrentColumnHasEllipsis() override;
    void EditButtonClick() override;
    void CopyValueFromRowAbove() override {}
    bool AlwaysShowEditor() override { return m_options & dgAlwaysShowEditor; }
    bool ShowsColAndRowLines() override { return (m_options & dgColLines) && (m_options & dgRowLines); }
    bool CanEditModify() override;
    QString CurrentEditText() override;
    QStringList CurrentColumnPickList() override;
    // Writes what the user typed in the cell editor into the cell's field,
    // only while the dataset is still on the record and column the editor
    // was loaded for; text left from another record is dropped.
    void WriteEditorText() override;

    // Paints the title of a data column; false: the title row's own
    // drawing is used.
    virtual bool PaintTitleCell(QPainter* painter, const QRect& rect, int dataColumn)
    {
        (void)painter, (void)rect, (void)dataColumn;
        return false;
    }

    // The focus left the grid and its cell editor: the cell's text goes to
    // the field or, with dgCancelOnExit, an inserted record nobody changed
    // is cancelled.
    void GridExit();

protected:
    // The virtual operations of the data-aware grid.
    virtual void BuildFieldMap();
    virtual bool IsCellHighlighted(int dataCol, int dataRow, const QString& text, bool selectedCell);
    virtual void RebuildLayout();
    virtual void SetLinkActive(bool active);
    virtual void ScrollRows(int distance);
    virtual void ApplyColumnAttributes();
    // Whether the exit handling is skipped this time (the cell editor busy
    // with a list or a lookup window).
    virtual bool SkipExitHandling() const { return false; }

    // Hooks of the data link.
    friend class TGridDataLink;
    friend class TkxGridModel;
    friend class TColumn;
    friend class TDBGridColumns;
    virtual void LinkDataChanged();
    virtual void LinkRecordChanged(TField* field);
    virtual void LinkEditingChanged();
    virtual void LinkUpdateData();
    void SyncCurrent();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    virtual void TitleClick(int dataColumn);
    virtual void CellClick(int dataColumn);
    virtual void ColumnMoved(int from, int to);
    virtual void ColumnResized(int dataColumn, int width);
    bool CanGridAcceptKey() const;
    bool CanModifyDataSet() const;
    // Cancels an appended record that was never changed.
    void CancelUnchangedAppend();
    void ClearSelectionUnlessKept();
    void PlaceEditor();
    void HideEditor();
    // The rows the dataset holds were replaced (opened, closed, read again
    // while its controls were disabled): the editor's text belongs to none.
    void ForgetEditorCell();
    // The cell editor is open and its text differs from what was loaded into it.
    bool EditorTextChanged() const;
    // The cell the editor shows is no longer what it loaded: another cell,
    // another text, mask or changeability.
    bool EditorCellOutdated();
    // A row was just appended or inserted: the cursor goes to its first
    // editable column (an error there leaves the row as it is).
    void StartNewRow();
    // Before another row is read while a record is edited or added: the
    // edited record's calculated fields (lookup texts) are worked out now,
    // from its own values, not later from the row being read.
    void CalculateEditedRecord() const;
    TkxGridModel* GridModel() const { return m_model; }
    int m_titleHeight = 0;

private:
    // Where the cell editor's text comes from: the dataset's generation, the
    // record (its arrival number, or the new record) and the data column.
    struct TEditorCell {
        uint64_t Generation = 0;
        uint32_t Record = UINT32_MAX;
        bool NewRecord = false;
        int Column = -1;
        bool operator==(const TEditorCell&) const = default;
    };
    TEditorCell CurrentCell() const;
    // Loads the current cell into the editor: text, mask and the field's size.
    void LoadEditor();
    // Takes back what the user typed in the cell editor; false when nothing was typed.
    bool CancelEditorText();
    void DeleteRecords();
    void MoveRows(int distance, bool select);
    void MoveToRecord(int recIndex);
    void ColumnsChanged();

    TGridDataLink m_link;
    TDBGridColumns m_columns;
    TBookmarkList m_selectedRows;
    TkxGridModel* m_model;
    TkxDBGridInplaceEdit* m_editor = nullptr;
    TDBGridOptions m_options = DefaultDBGridOptions;
    QFont m_titleFont;
    QColor m_fixedColor;
    bool m_readOnly = false;
    int m_selectedIndex = 0;
    int m_defaultColWidth = 64;
    bool m_syncing = false;
    bool m_movingSection = false;
    bool m_editorMode = false;
    uint64_t m_generation = 0;
    TEditorCell m_editorCell;
    QString m_editorLoadedText;
    // The editor holds the current cell as LoadEditor left it (cleared when
    // the columns change or the editor is hidden).
    bool m_editorLoaded = false;
    bool m_inserting = false;
    // The editor's cell to be looked at again at the next turn of the event
    // loop (other fields of its record changed).
    bool m_editorCheckQueued = false;
};
