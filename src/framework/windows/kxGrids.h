// Unit kxGrids: the data grid of the list screens, query results and data
// windows. Over the base grid it paints the current row (between silver
// lines when the grid has not both lines), the focus frame of the current
// cell, the corner mark and the sort arrow, formats numbers and dates per
// column, sorts the loaded rows by a click on a column title, copies the
// selected rows as tab-separated text, selects every row, scrolls by the
// wheel keeping the selection, takes Enter as Tab and tells its owner
// (OnLayoutChanged) when the user changed the layout.
// The grid serves the search (TkxSearchGridColumns) and the column dialogs
// (TkxCustomizableGrid). TkxGridPanel is the framed panel that holds the
// grid of a module window with its caption bar, menus and layout storage.
#pragma once

#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDlgCustomGrid.h"
#include "framework/windows/kxExtCtrls.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QFrame;
class QMenu;
class TkxViewBar;
class TkxDBSearch;
class TDlgDualList;
class TDlgCustomGridCols;
class TLineReport;
class TCustomLineReport;
struct TReportFont;
enum class TReportAlignment : int;

class TkxCustomDBGrid : public TkxBaseDBGrid, public TkxSearchGridColumns, public TkxCustomizableGrid {
    Q_OBJECT
public:
    explicit TkxCustomDBGrid(QWidget* parent = nullptr);
    ~TkxCustomDBGrid() override;

    // The column collection (non-const) and the columns' settings (const,
    // for the column dialogs) share the name.
    using TkxBaseDBGrid::Columns;

    // TkxSearchGridColumns: the field of each column, in column order.
    QList<TField*> SearchColumnFields() const override;

    // TkxCustomizableGrid.
    TDataSet* GridDataSet() const override;
    QList<TkxGridColumnSettings> Columns() const override;
    void SetColumn(int index, const TkxGridColumnSettings& column) override;
    void SetColumns(const QList<TkxGridColumnSettings>& columns) override;
    void RestoreDefaultColumns() override;
    int DefaultColumnWidth(TField* field) const override;
    QFont GridFont() const override { return font(); }
    void SetGridFont(const QFont& font) override;
    QFont TitleFont() const override { return TkxBaseDBGrid::TitleFont(); }
    void SetTitleFont(const QFont& font) override { TkxBaseDBGrid::SetTitleFont(font); }

    bool EnterAsTab = true;
    std::function<void(TkxCustomDBGrid*)> OnLayoutChanged;
    bool AllowInsertKey = false;
    bool DefaultCellText = true;
    // Owners choose the colours in the painter and call DrawColumnText.
    std::function<void(QPainter*, const QRect&, int dataCol, TColumn*)> OnDrawColumnText;
    QPointer<QMenu> CornerPopupMenu;
    QPointer<QMenu> TitlePopupMenu;
    QColor CurrentRowColor = Qt::white;
    // The grid column (indicator 0) where the last popup opened.
    int PopupColumn = -1;
    bool SortByTitle = true;
    TColumn* SortColumn() const { return m_sortColumn; }
    // 0 none, 1 ascending, 2 descending.
    int SortDirection() const { return m_sortDirection; }
    std::function<void(TkxCustomDBGrid*)> OnDblClick;

    // The text of a data cell: the column's format, the BCD default format
    // or the field's display text (of the dataset's active record).
    QString ColumnText(TColumn* column);
    void DrawColumnText(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);
    // A title cell: the title's colour and font, the caption at the bottom,
    // the lines of the grid's style and the sort arrow of the sort column.
    bool PaintTitleCell(QPainter* painter, const QRect& rect, int dataColumn) override;
    void DrawTitleCell(QPainter* painter, const QRect& rect, TColumn* column);
    void DrawTitleText(QPainter* painter, const QRect& rect, int margin, Qt::Alignment alignment,
                       const QString& caption, int topOffset);
    void DrawSortArrow(QPainter* painter, const QRect& rect, TColumn* column);
    QString CellText(int row, int dataColumn) override;
    bool ColumnTabStop(int dataColumn) const override;

    void SortByColumn(TColumn* column, int direction);
    void CopySelectionToClipboard();
    void SelectAllRows();
    void CopyValueFromRowAbove() override;
    void TabToNextColumn();
    void MoveDown();
    QString GetEditorText() const;
    void CentreCurrentRow();
    void Relayout();
    void DoLayoutChanged();
    // The grid's row that is drawn: the active record (for painters).
    bool IsActiveRow(int row) const;
    bool IsSelectedRow(int row);
    // Whether the current cell shows its focus frame (two nested one-pixel
    // frames, in the button-text colour with both lines, silver otherwise):
    // the grid shows its selection (dgAlwaysShowSelection, or it has the
    // focus), selects cells rather than rows, is not being updated and is
    // its window's focused control.
    bool ShowsFocusFrame() const;
    // The grid's own cell painter draws the current row as the others when
    // it has both lines and always shows the editor (no colour, no silver
    // lines) and no focus frame is shown; a handler's texts or another
    // painter may draw it apart.
    bool CurrentRowLooksApart() const override;
    // The top-left corner cell: the fixed colour, the corner mark and, with
    // both lines, the light line along the top and the dark one along the
    // bottom and up the right side.
    void PaintCornerCell(QPainter* painter, const QRect& rect);
    // A silver right triangle of 9 lines whose right angle sits 2 pixels
    // inside the cell's bottom-right corner (6 pixels higher without both
    // lines); the lowest line is 10 pixels long, each one above a pixel
    // shorter.
    void DrawCornerMark(QPainter* painter, const QRect& rect);
    QColor FixedCellColor() const;
    // The title row's height: five thirds of a row with both grid lines,
    // two rows without.
    int TitleRowHeight();

protected:
    void BuildFieldMap() override;
    void ApplyColumnAttributes() override;
    void TitleClick(int dataColumn) override;
    void ColumnMoved(int from, int to) override;
    void ColumnResized(int dataColumn, int width) override;
    bool SkipExitHandling() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TColumn* m_sortColumn = nullptr;
    int m_sortDirection = 0;
    bool m_columnMoved = false;
    bool m_userSizing = false;
};

// The published form of the grid.
class TkxDBGrid : public TkxCustomDBGrid {
    Q_OBJECT
public:
    using TkxCustomDBGrid::TkxCustomDBGrid;
};

// The width a field's column gets from SetGridColumns.
int GetFieldColumnWidth(TField* field, int width);
// At least width, and as wide as a column of grid must be to show its title
// whole in the title row, every option of its option field and a date or
// time in its field's display format.
int FittedColumnWidth(TkxCustomDBGrid* grid, TColumn* column, int width);
// Replaces a grid's columns by those of a ";"-separated list of field names,
// each as wide as GetFieldColumnWidth gives, widened to FittedColumnWidth in
// a grid of this unit.
void SetGridColumns(const QString& list, TkxBaseDBGrid* grid);

// The report's font of a widget's font in the colour given (black when the
// colour is not valid, 8 points when the font has no point size).
TReportFont ReportFontOf(const QFont& font, const QColor& color);
// The report's alignment of a widget's horizontal alignment.
TReportAlignment ReportAlignmentOf(Qt::Alignment a);

class TkxGridPanel;

// The link of a grid panel to its data source.
class TkxGridDataLink : public TDataLink {
public:
    explicit TkxGridDataLink(TkxGridPanel* panel) : m_panel(panel) {}
    ~TkxGridDataLink() override { m_panel = nullptr; }

protected:
    void DataSetChanged() override;

private:
    TkxGridPanel* m_panel;
};

// What the owning window stores of the user's layout: the grid's title
// font, font and columns. A stored component (TitleFont, Font, Columns in
// the component text) whose properties are the grid's own: writing it
// writes the grid's layout, reading it changes the grid directly.
class TkxGridStorage : public QObject {
    Q_OBJECT
public:
    explicit TkxGridStorage(TkxCustomDBGrid* grid, QObject* parent = nullptr) : QObject(parent), m_grid(grid) {}
    TkxCustomDBGrid* Grid() const { return m_grid; }
    QFont TitleFont() const { return m_grid->TitleFont(); }
    void SetTitleFont(const QFont& font) { m_grid->SetTitleFont(font); }
    QFont Font() const { return m_grid->GridFont(); }
    void SetFont(const QFont& font) { m_grid->SetGridFont(font); }
    QList<TkxGridColumnSettings> Columns() const { return std::as_const(*m_grid).Columns(); }
    void SetColumns(const QList<TkxGridColumnSettings>& columns) { m_grid->SetColumns(columns); }

private:
    QPointer<TkxCustomDBGrid> m_grid;
};

// Registers the grid classes and the grid storage for stored designs: a
// grid's Columns and TitleFont, the storage's Font, TitleFont and Columns.
void RegisterGridClasses();

// The framed panel that holds the data grid of a module window: the grid
// filling it, a caption bar (hidden until the owner shows it), the title and
// grid menus (sorting, hiding and showing columns, fonts, column formats,
// select all, search) and the storage of the user's layout.
class TkxGridPanel : public TkxCustomFrame {
    Q_OBJECT
public:
    explicit TkxGridPanel(QWidget* owner = nullptr);
    ~TkxGridPanel() override;

    // ";"-separated field names: the layout when none is stored.
    QString DefaultColumns;
    TkxViewBar* ViewBar() const { return m_viewBar; }
    // The line between the caption bar and the grid.
    QFrame* SeparatorLine() const { return m_separator; }
    TkxDBGrid* Grid() const { return m_grid; }
    TkxGridStorage* Storage() const { return m_storage.get(); }
    QStringList TitleLines;
    std::function<void(TkxGridPanel*)> OnBeforePrint;
    std::function<void(TkxGridPanel*)> OnShowColumns;
    // The row filter of the print report.
    std::function<void(TCustomLineReport*, bool& accept)> OnPrintDataFilter;
    bool AllowColumnSelection = true;
    QMenu* TitleMenu() const { return m_titleMenu; }
    QMenu* GridMenu() const { return m_gridMenu; }
    QAction* SortAscendingItem() const { return m_sortAsc; }
    QAction* SortDescendingItem() const { return m_sortDesc; }

    // Creates the grid (once, right after the panel).
    void CreateGrid();
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);

    void SortAscending();
    void SortDescending();
    void UpdateSortItems();
    void HideColumn();
    void ShowColumnSelection();
    void ChooseTitleFont();
    void ChooseRowFont();
    void FormatColumns();
    void SelectAllRows();
    void Find();
    void EnterEditorOnInsert();
    // Builds the print report of what the grid shows (freeing the previous
    // one): titles, the grid's columns, fonts and colours.
    void PrepareReport();
    // Prints what the grid shows: the form's caption as title line, the
    // owner's lines (OnBeforePrint), then the report; the grid's dataset
    // stays open.
    void Print();
    TLineReport* Report() const { return m_report.get(); }
    // The search every grid panel shares (nullptr until the first Find).
    static TkxDBSearch* SharedSearch();

    // Hooks for the modal dialogs (tests answer them here); empty: shown.
    std::function<bool(QFont&)> RunFontDialog;
    std::function<bool(TDlgDualList&)> RunDualList;
    std::function<void(TDlgCustomGridCols&)> RunFormatDialog;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void SortPopupColumn(int direction);
    TColumn* PopupDataColumn() const;
    void AfterLayoutDialog();

    TkxGridDataLink m_link;
    TkxViewBar* m_viewBar = nullptr;
    QFrame* m_separator = nullptr;
    TkxDBGrid* m_grid = nullptr;
    std::unique_ptr<TkxGridStorage> m_storage;
    std::unique_ptr<TLineReport> m_report;
    QMenu* m_titleMenu = nullptr;
    QMenu* m_gridMenu = nullptr;
    QAction* m_sortAsc = nullptr;
    QAction* m_sortDesc = nullptr;
};
