// Unit kxGrids: the data grid of the list screens, query results and data
// windows. Over the base grid it paints the current row and the sort arrow,
// formats numbers and dates per column, sorts the loaded rows by a click on
// a column title, copies the selected rows as tab-separated text, selects
// every row, scrolls by the wheel keeping the selection, takes Enter as Tab
// and tells its owner (OnLayoutChanged) when the user changed the layout.
#pragma once

#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDlgCustomGrid.h"

#include <QPointer>

class QMenu;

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

protected:
    void BuildFieldMap() override;
    void ApplyColumnAttributes() override;
    void TitleClick(int dataColumn) override;
    void ColumnMoved(int from, int to) override;
    void ColumnResized(int dataColumn, int width) override;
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
// Replaces a grid's columns by those of a ";"-separated list of field names.
void SetGridColumns(const QString& list, TkxBaseDBGrid* grid);
