/*
 * Paints and drives a data grid on top of TkxBaseDBGrid, and builds the panel that hosts such a
 * grid with its menus, column dialogs, search and printing. Painting goes from the delegate to the
 * cell texts, which for rows other than the current one are read by switching the dataset's record
 * for a moment and switching it back. A title click or a menu item ends in SortByColumn, and the
 * column and direction it stores are what the title painting turns into an arrow. Changes of
 * layout are first laid out and painted by Relayout and then reported through OnLayoutChanged. The
 * panel has no grid until CreateGrid runs, so its methods test for one before using it.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxGrids.h"

#include "framework/data/kxDBUtils.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStringBuilder.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxTextLayouts.h"
#include "framework/windows/kxVieBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QFrame>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

const QColor kSilver(192, 192, 192);

// Lets ColumnText choose date formatting by the field's type alone, before it looks at the field's
// text.
bool IsDateTimeField(const TField* f)
{
    switch (f->DataType()) {
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return true;
    default: return false;
    }
}

// Paints the data cells: current-row colour, selected rows, the text through
// DrawColumnText or the owner's handler.
class TkxGridDelegate : public QStyledItemDelegate {
public:
    // The grid is also the QObject parent, so it deletes the delegate and m_grid cannot outlive
    // its target.
    explicit TkxGridDelegate(TkxCustomDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    // Settles the colours in rising priority: the column's own, then the current row's, then the
    // selection's. The background is filled before the text, and the lines and the focus frame
    // come last so that nothing covers them.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column();
        // The model may be asked for a column the list no longer has; such a cell is left
        // unpainted instead of being looked up out of range.
        if (col >= m_grid->Columns().Count()) return;
        TColumn* column = m_grid->Columns()[col];
        const bool active = m_grid->IsActiveRow(index.row());
        const TDBGridOptions o = m_grid->Options();
        QColor back = column->Color();
        // The current-row colour is dropped only when both grid lines and the permanent editor are
        // on together. CurrentRowLooksApart tests the same three options, so the two conditions
        // have to change together.
        if (active && !((o & dgColLines) && (o & dgRowLines) && (o & dgAlwaysShowEditor))) back = m_grid->CurrentRowColor;
        QColor text = column->FontColor.isValid() ? column->FontColor : m_grid->palette().color(QPalette::Text);
        // Comes after the current-row colour on purpose: a current row that is also selected shows
        // as selected.
        if (m_grid->IsSelectedRow(index.row())) {
            back = m_grid->palette().color(QPalette::Highlight);
            text = m_grid->palette().color(QPalette::HighlightedText);
        }
        p->save();
        p->fillRect(option.rect, back);
        p->setPen(text);
        p->setFont(column->Font());
        // DefaultCellText switches a handler off without removing it: the handler paints only when
        // it is set and DefaultCellText is false.
        if (m_grid->OnDrawColumnText && !m_grid->DefaultCellText)
            m_grid->OnDrawColumnText(p, option.rect, col, column);
        else
            m_texts.DrawText(p, option.rect.adjusted(2, 0, -3, 0), int(column->Alignment() | Qt::AlignVCenter),
                             index.data().toString());
        const QRect& r = option.rect;
        const bool bothLines = (o & dgColLines) && (o & dgRowLines);
        // With both grid lines on, the cells are already framed, so the silver lines are drawn
        // only when at least one kind is off. With the permanent editor each cell also gets its
        // right edge, not just the last column.
        if (active && !bothLines) {
            // The current row between silver lines, closed at its two ends.
            p->setPen(kSilver);
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.bottomLeft(), r.bottomRight());
            if (col == 0) p->drawLine(r.topLeft(), r.bottomLeft());
            if (col == m_grid->Columns().Count() - 1 || (o & dgAlwaysShowEditor)) p->drawLine(r.topRight(), r.bottomRight());
        }
        // Two nested one-pixel rectangles make a frame two pixels thick. drawRect covers one pixel
        // more than the given width, hence the -1: a cell 20 wide is framed with a width of 19 and
        // fills its 20 pixels exactly.
        if (active && col == m_grid->SelectedIndex() && m_grid->ShowsFocusFrame()) {
            p->setPen(bothLines ? m_grid->palette().color(QPalette::ButtonText) : kSilver);
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(0, 0, -1, -1));
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

private:
    TkxCustomDBGrid* m_grid;
    // The cells' texts, laid out once: a row painted again (the row left
    // when a line is added, rows scrolled into sight) only draws them.
    mutable TkxTextLayouts m_texts;
};

} // namespace

TkxCustomDBGrid::TkxCustomDBGrid(QWidget* parent) : TkxBaseDBGrid(parent)
{
    // setItemDelegate does not take ownership; the parent given to the delegate does.
    setItemDelegate(new TkxGridDelegate(this));
    // Mouse events of a header arrive at its viewport, not at the header itself, so the filter has
    // to sit there for eventFilter to see them.
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    // Qt's own indicator stays off because DrawSortArrow draws the mark.
    horizontalHeader()->setSortIndicatorShown(false);
    // The top-left corner cell.
    for (QAbstractButton* corner : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
}

TkxCustomDBGrid::~TkxCustomDBGrid() = default;

// Rows are numbered as the dataset numbers its records for ActiveRecordIndex, so the two compare
// directly. A closed or absent dataset has no current row.
bool TkxCustomDBGrid::IsActiveRow(int row) const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() && row == ds->ActiveRecordIndex();
}

// The frame belongs to the grid itself: once another widget, such as the in-place editor, is the
// window's focus widget, it goes. dgAlwaysShowSelection replaces only the test for real keyboard
// focus, so the frame can stay while the window is inactive.
bool TkxCustomDBGrid::ShowsFocusFrame() const
{
    const bool showsSelection = (Options() & dgAlwaysShowSelection) || hasFocus();
    return showsSelection && !(Options() & dgRowSelect) && updatesEnabled() && window()->focusWidget() == this;
}

// Tells whether the current row is painted unlike the others. It answers true whenever that cannot
// be ruled out: a drawing handler, another delegate for the grid or for one column. Only the
// standard delegate with both lines and the permanent editor gets as far as the last test, where
// the focus frame alone decides.
bool TkxCustomDBGrid::CurrentRowLooksApart() const
{
    const TDBGridOptions o = Options();
    if (!((o & dgColLines) && (o & dgRowLines) && (o & dgAlwaysShowEditor))) return true;
    if (OnDrawColumnText && !DefaultCellText) return true;
    if (!dynamic_cast<TkxGridDelegate*>(itemDelegate())) return true;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (itemDelegateForColumn(c)) return true;
    return ShowsFocusFrame();
}

QColor TkxCustomDBGrid::FixedCellColor() const
{
    return FixedColor().isValid() ? FixedColor() : palette().color(QPalette::Button);
}

void TkxCustomDBGrid::PaintCornerCell(QPainter* painter, const QRect& rect)
{
    painter->fillRect(rect, FixedCellColor());
    DrawCornerMark(painter, rect);
    if (!ShowsColAndRowLines()) return;
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(l, t, r, t);
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(l, b, r, b);
    // Stops at t + 1 so that the top-right pixel keeps the light colour of the upper edge.
    painter->drawLine(r, b, r, t + 1);
}

void TkxCustomDBGrid::DrawCornerMark(QPainter* painter, const QRect& rect)
{
    // The right angle 2 pixels inside the bottom-right corner (6 higher
    // without both lines); 9 lines, 10 pixels long at the bottom, one
    // shorter each line up.
    const int right = rect.right() - 2;
    const int bottom = rect.bottom() - 2 - (ShowsColAndRowLines() ? 0 : 6);
    painter->save();
    painter->setPen(kSilver);
    // Row i = 0 runs from right - 9 to right, which is 10 pixels, and row i = 8 from right - 1 to
    // right, which is 2. Together they fill a triangle with its right angle at the bottom right.
    for (int i = 0; i < 9; ++i) painter->drawLine(right - (9 - i), bottom - i, right, bottom - i);
    painter->restore();
}

// The delegate asks this for each cell it paints, so the cheap tests come first and a grid with no
// selected rows never gets to the highlight check. Column 0 speaks for the whole row.
bool TkxCustomDBGrid::IsSelectedRow(int row)
{
    if (!(Options() & dgMultiSelect) || SelectedRows().Count() == 0) return false;
    return IsCellHighlighted(0, row, QString(), false);
}

// ---- cell text

QString TkxCustomDBGrid::ColumnText(TColumn* column)
{
    TField* f = column ? column->Field() : nullptr;
    if (!f) return {};
    try {
        // The column's own format goes before the field's, and only with it are values formatted
        // by type here.
        if (!column->DisplayFormat.isEmpty()) {
            if (IsDateTimeField(f)) return FormatDateTime(column->DisplayFormat, f->AsDateTime());
            // A field with an empty text stays blank; without this test the number formats below
            // would be given a value that is not there.
            if (f->Text().isEmpty()) return {};
            if (f->DataType() == TFieldType::BCD) return FormatCurr(column->DisplayFormat, f->AsCurrency());
            return FormatFloat(column->DisplayFormat, f->AsFloat());
        }
        if (f->DataType() == TFieldType::BCD && f->DisplayFormat().isEmpty()) {
            // Null has to be caught before AsCurrency, or it would be formatted as if it were a
            // number.
            if (f->IsNull()) return {};
            return FormatCurr(QStringLiteral("#,##0.####;; "), f->AsCurrency());
        }
        // A format or conversion that throws is answered with the field's plain display text
        // below, so a bad format costs the cell its formatting and not its content.
        return FormattedDisplayText(f);
    } catch (...) {
        return f->DisplayText();
    }
}

// Gives the text of any row without making it the current one: for a row other than the active one
// the dataset's record is switched, the column read and the record switched back. Callers must not
// rely on the dataset standing on that row afterwards.
QString TkxCustomDBGrid::CellText(int row, int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= Columns().Count()) return {};
    TColumn* column = Columns()[dataColumn];
    if (!GetColumnField(dataColumn)) return {};
    TDataSet* ds = DataSet();
    if (!ds) return {};
    // The active row is what the fields already hold, so no switch is needed.
    if (row == ds->ActiveRecordIndex()) return ColumnText(column);
    CalculateEditedRecord();
    // Returns the index that was in place before, which has to be handed back below. The value -2
    // means no switch took place, so that path leaves to the base class without restoring
    // anything.
    const int old = ds->PeekRecord(row);
    if (old == -2) return TkxBaseDBGrid::CellText(row, dataColumn);
    QString s;
    // Everything is caught because the restoring call below must run: an exception leaving here
    // would keep the dataset on the peeked record. The cell is then shown empty.
    try {
        s = ColumnText(column);
    } catch (...) {
    }
    ds->PeekRecord(old);
    return s;
}

// Meant for use with a rectangle in viewport coordinates, since the row is found from the vertical
// centre of rect. The margins, 2 pixels left and 3 right, equal the delegate's, so both ways of
// drawing line up.
void TkxCustomDBGrid::DrawColumnText(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    if (!column || !column->Field()) return;
    TDataSet* ds = DataSet();
    const int row = rowAt(rect.center().y());
    const QString s = ds ? CellText(row, dataCol) : QString();
    painter->drawText(rect.adjusted(2, 0, -3, 0), int(column->Alignment() | Qt::AlignVCenter), s);
}

bool TkxCustomDBGrid::ColumnTabStop(int dataColumn) const
{
    if (!TkxBaseDBGrid::ColumnTabStop(dataColumn)) return false;
    // The cast is needed for more than constness: on a const grid Columns() is the other overload,
    // which returns copies of settings and not the TColumn objects.
    TColumn* c = const_cast<TkxCustomDBGrid*>(this)->Columns()[dataColumn];
    TField* f = GetColumnField(dataColumn);
    if (c->ReadOnly() || !const_cast<TkxCustomDBGrid*>(this)->DataLink().Active() || !f) return false;
    // In a grid the user edits, Tab passes over what cannot be typed in
    // (calculated and read-only fields).
    return !(CanModifyDataSet() && (Options() & dgEditing)) || f->CanModify();
}

// ---- layout

void TkxCustomDBGrid::BuildFieldMap()
{
    TkxBaseDBGrid::BuildFieldMap();
    // A new field map drops the sort mark; direction 0 means that no arrow is drawn. ColumnMoved
    // keeps its own copy of both values for this reason.
    m_sortColumn = nullptr;
    m_sortDirection = 0;
}

// Integer division comes first, so the height with both lines is a multiple of 5: a row of 20
// gives 6 * 5 = 30, and 40 without both lines. FittedColumnWidth relies on this height to decide
// how many lines a title may take.
int TkxCustomDBGrid::TitleRowHeight()
{
    const int h = DefaultRowHeight();
    return ShowsColAndRowLines() ? (h / 3) * 5 : h * 2;
}

void TkxCustomDBGrid::ApplyColumnAttributes()
{
    TkxBaseDBGrid::ApplyColumnAttributes();
    if (Options() & dgTitles) horizontalHeader()->setFixedHeight(TitleRowHeight());
}

// Recomputes geometry and repaints rows and titles, without rebuilding columns and without telling
// the owner; callers that changed something lasting call DoLayoutChanged as well.
void TkxCustomDBGrid::Relayout()
{
    updateGeometries();
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TkxCustomDBGrid::DoLayoutChanged()
{
    if (OnLayoutChanged) OnLayoutChanged(this);
}

void TkxCustomDBGrid::ColumnMoved(int from, int to)
{
    // Saved before the base call, which may go through BuildFieldMap and clear both.
    TColumn* sort = m_sortColumn;
    const int dir = m_sortDirection;
    TkxBaseDBGrid::ColumnMoved(from, to);
    // Moving a column does not rebuild what the rows are sorted by.
    m_sortColumn = sort;
    m_sortDirection = dir;
    // Makes the next TitleClick give up, so that dropping a dragged title does not also sort by
    // it.
    m_columnMoved = true;
    Relayout();
    DoLayoutChanged();
}

void TkxCustomDBGrid::ColumnResized(int dataColumn, int width)
{
    TkxBaseDBGrid::ColumnResized(dataColumn, width);
    // While the user drags the edge only the rows follow; the owner hears of
    // the new layout once, when the button is released.
    if (!m_userSizing) return;
    Relayout();
}

// ---- sorting

void TkxCustomDBGrid::TitleClick(int dataColumn)
{
    TkxBaseDBGrid::TitleClick(dataColumn);
    if (m_columnMoved) {
        // The flag holds for one click only; left set, it would swallow the next real one.
        m_columnMoved = false;
        return;
    }
    TDataSet* ds = DataSet();
    // This click sorts only in a read-only grid. The panel's menu calls SortByColumn directly and
    // is not bound by that test.
    if (!SortByTitle || !ReadOnly() || !ds || !ds->Active()) return;
    if (dataColumn < 0 || dataColumn >= Columns().Count()) return;
    TColumn* c = Columns()[dataColumn];
    // A newly clicked column starts ascending; the marked one alternates, so three clicks on the
    // same title give 1, 2 and 1.
    if (c != m_sortColumn) SortByColumn(c, 1);
    else SortByColumn(c, m_sortDirection == 1 ? 2 : 1);
}

// Direction 2 sorts descending and any other value ascending. The mark is stored only once the
// dataset has sorted, so after a failure the arrow still shows the order that was last achieved.
void TkxCustomDBGrid::SortByColumn(TColumn* column, int direction)
{
    if (!column || !SortByTitle) return;
    TField* f = column->Field();
    if (!f) return;
    TDataSet* ds = DataSet();
    if (!ds) return;
    const QString dir = direction == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // The failure is remembered and reported after the block, when the hourglass object is gone
    // and the cursor is normal again behind the message.
    bool failed = false;
    {
        const TkxHourglass wait;
        if (f->Calculated()) {
            ShowMessageDlg(QStringLiteral("No es posible ordenar campos Calculados."), TMsgDlgType::mtInformation,
                           mbOKOnly, 0);
            return;
        }
        try {
            // Builds an order such as "NAME DESC" from the field name and the direction.
            ds->SortBy(f->FieldName() + u' ' + dir);
        } catch (...) {
            failed = true;
        }
    }
    if (failed) {
        ShowPlainMessage(QStringLiteral("Error ordenando!"));
        return;
    }
    m_sortColumn = column;
    m_sortDirection = direction;
    horizontalHeader()->viewport()->update();
}

// ---- titles

bool TkxCustomDBGrid::PaintTitleCell(QPainter* painter, const QRect& rect, int dataColumn)
{
    // False tells the caller that the cell was not painted. A hidden column returns true: it
    // counts as handled although nothing is drawn.
    if (dataColumn < 0 || dataColumn >= Columns().Count()) return false;
    TColumn* column = Columns()[dataColumn];
    if (!column->Visible()) return true;
    painter->save();
    DrawTitleCell(painter, rect, column);
    // Must follow DrawTitleCell, whose background fill would wipe out an arrow drawn earlier.
    if (column == m_sortColumn && m_sortDirection != 0) DrawSortArrow(painter, rect, column);
    painter->restore();
    return true;
}

void TkxCustomDBGrid::DrawTitleCell(QPainter* painter, const QRect& rect, TColumn* column)
{
    const TColumnTitle& title = column->Title();
    painter->setFont(title.Font());
    // DrawTitleText fills its background with the painter's current brush, so the title colour has
    // to be set before it is called.
    painter->setBrush(title.Color());
    const QColor fontColor = title.FontColor.isValid() ? title.FontColor : palette().color(QPalette::ButtonText);
    painter->setPen(fontColor);
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // Inclusive edges of the cell.
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (ShowsColAndRowLines()) {
        DrawTitleText(painter, rect, 3, title.Alignment(), title.Caption(), 0);
        painter->setPen(highlight);
        painter->drawLine(l, b, l, t - 1);
        painter->setPen(shadow);
        painter->drawLine(l, b, r, b);
        painter->drawLine(r, b, r, t - 1);
        return;
    }
    // The text keeps clear of the bottom 6 pixel rows, b - 5 to b, which are filled separately and
    // carry the dotted line. The 2 passed last moves the top of the text area down.
    DrawTitleText(painter, rect.adjusted(0, 0, 0, -6), 3, title.Alignment(), title.Caption(), 2);
    // The dotted separator and underline in the title font's colour.
    painter->fillRect(QRect(l, b - 5, rect.width(), 6), title.Color());
    painter->setPen(fontColor);
    // The dots depend on absolute coordinates, not on the distance from the cell's edge, so the
    // pattern runs on evenly from cell to cell. With l = 0 and r = 30 the underline has dots at 6,
    // 9 and so on up to 24.
    for (int y = t + 12; y <= b - 5; ++y)
        if (y % 2) painter->drawPoint(r - 1, y);
    for (int x = l + 4; x <= r - 4; ++x)
        if (x % 3 == 0) painter->drawPoint(x, b - 5);
}

void TkxCustomDBGrid::DrawTitleText(QPainter* painter, const QRect& rect, int margin, Qt::Alignment alignment,
                                    const QString& caption, int topOffset)
{
    // Relies on the brush the caller has set; the text area is narrowed only afterwards, so the
    // whole cell is filled.
    painter->fillRect(rect, painter->brush());
    QRect text = rect;
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    // The margin goes on the side the text leans on, and a centred title has none.
    // FittedColumnWidth counts the same margins, so a change here must be made there too.
    if (h & Qt::AlignRight)
        text.setRight(text.right() - margin);
    else if (!(h & Qt::AlignHCenter))
        text.setLeft(text.left() + margin);
    text.setTop(text.top() + topOffset);
    const QFontMetrics metrics(painter->font());
    int flags = int(h ? h : Qt::AlignLeft) | Qt::AlignBottom;
    QString shown = caption;
    // A caption without a space has no place to wrap, so a left-aligned one is shortened with an
    // ellipsis. A caption of several words is wrapped instead, but only when it is wider than the
    // cell.
    if (!caption.contains(u' ')) {
        if (!(h & (Qt::AlignRight | Qt::AlignHCenter)))
            shown = metrics.elidedText(caption, Qt::ElideRight, text.width());
    } else if (metrics.horizontalAdvance(caption) > text.width()) {
        flags |= Qt::TextWordWrap;
    }
    painter->drawText(text, flags, shown);
}

void TkxCustomDBGrid::DrawSortArrow(QPainter* painter, const QRect& rect, TColumn* column)
{
    const QColor color = column->Title().FontColor.isValid() ? column->Title().FontColor
                                                              : palette().color(QPalette::ButtonText);
    // The arrow sits at the end the text does not lean on. In a cell from 0 to 99 it spans 84 to
    // 94 for a left-aligned title and 8 to 18 for a right-aligned or centred one.
    const bool left = !(column->Title().Alignment() & (Qt::AlignRight | Qt::AlignHCenter));
    const int x0 = left ? rect.right() - 15 : rect.left() + 8;
    const int x1 = x0 + 10;
    const int top = rect.top() + 5, bottom = rect.top() + 10;
    QPolygon arrow;
    // Ascending puts the base at the lower edge and the tip above it, so the arrow points up;
    // descending is the mirror image.
    if (m_sortDirection == 1)
        arrow << QPoint(x0, bottom) << QPoint(x1, bottom) << QPoint((x0 + x1) / 2, top);
    else
        arrow << QPoint(x0, top) << QPoint(x1, top) << QPoint((x0 + x1) / 2, bottom);
    painter->setPen(color);
    painter->setBrush(color);
    painter->drawPolygon(arrow);
}

// ---- keys

void TkxCustomDBGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Keys from the numeric keypad carry an extra modifier, which would make the comparisons below
    // with exact modifiers fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Accepting the event without acting on it keeps the key from the base grid and from the
    // parent widgets.
    if ((key == Qt::Key_Insert && !AllowInsertKey) || key == Qt::Key_F8) {
        event->accept();
        return;
    }
    // With an active data link Enter is always consumed here. In a grid with the permanent editor
    // it moves on only when EnterAsTab is set and the editor is open; otherwise it does nothing.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && DataLink().Active()) {
        if (!(Options() & dgAlwaysShowEditor)) {
            // Writes the cell and opens or closes the editor.
            SetEditorMode(!EditorMode());
        } else if (EnterAsTab && EditorMode()) {
            TabToNextColumn();
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_C && mods == Qt::ControlModifier) {
        // Only the selected rows are copied, never the current cell alone.
        if (SelectedRows().Count() > 0) CopySelectionToClipboard();
        event->accept();
        return;
    }
    // Something to cancel: a record being edited or added, or a cell typed in.
    const bool wasEditing = DataLink().Editing() || EditorTextChanged();
    // The editing state had to be read before this call, because the base class may cancel the
    // edit on Escape and nothing would then show that there had been one.
    TkxBaseDBGrid::keyPressEvent(event);
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && !wasEditing) {
        // The window gets Esc (a modal window closes).
        event->ignore();
    }
}

// Goes through GridKeyDown so that Enter used as Tab follows the same path as the key itself.
void TkxCustomDBGrid::TabToNextColumn()
{
    GridKeyDown(Qt::Key_Tab, Qt::NoModifier);
}

void TkxCustomDBGrid::MoveDown()
{
    GridKeyDown(Qt::Key_Down, Qt::NoModifier);
}

QString TkxCustomDBGrid::GetEditorText() const
{
    return InplaceEditor() ? InplaceEditor()->Text() : QString();
}

void TkxCustomDBGrid::CentreCurrentRow()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->ActiveRecordIndex() < 0) return;
    // With no column selected the index is negative, which would make an invalid model index and
    // no scrolling; column 0 is used instead.
    scrollTo(model()->index(ds->ActiveRecordIndex(), std::max(0, SelectedIndex())), PositionAtCenter);
}

// ---- mouse

void TkxCustomDBGrid::wheelEvent(QWheelEvent* event)
{
    // A purely horizontal wheel movement has no vertical part; it is consumed without moving.
    const int delta = event->angleDelta().y();
    if (delta == 0 || !DataLink().Active()) {
        event->accept();
        return;
    }
    // Both settings are changed only while the steps run. They are put back through the same
    // lambda on the normal path and before an exception is passed on.
    const bool keep = KeepSelection;
    const bool readOnly = ReadOnly();
    KeepSelection = true;
    const auto restore = [&] {
        KeepSelection = keep;
        SetReadOnly(readOnly);
    };
    try {
        const Qt::KeyboardModifiers jump = Qt::ShiftModifier | Qt::ControlModifier;
        // Only the sign of delta counts, not its size: one event stands for five Down keys or four
        // Up keys, some of them sent with Shift and Ctrl. Only the downward steps run with the
        // grid set to read-only.
        if (delta < 0) {
            SetReadOnly(true);
            GridKeyDown(Qt::Key_Down, jump);
            GridKeyDown(Qt::Key_Down, Qt::NoModifier);
            GridKeyDown(Qt::Key_Down, Qt::NoModifier);
            GridKeyDown(Qt::Key_Down, jump);
            GridKeyDown(Qt::Key_Down, Qt::NoModifier);
        } else {
            GridKeyDown(Qt::Key_Up, jump);
            GridKeyDown(Qt::Key_Up, Qt::NoModifier);
            GridKeyDown(Qt::Key_Up, Qt::NoModifier);
            GridKeyDown(Qt::Key_Up, Qt::NoModifier);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    event->accept();
}

// The titles are a widget of their own: a double click there never comes here.
void TkxCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    TkxBaseDBGrid::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick(this);
}

bool TkxCustomDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    QHeaderView* titles = horizontalHeader();
    // The corner cell is recognised by being a button. Returning true stops Qt from painting its
    // own button over the result.
    if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched)) {
        auto* corner = static_cast<QWidget*>(watched);
        QPainter painter(corner);
        PaintCornerCell(&painter, corner->rect());
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QAbstractButton*>(watched)) {
        // Any button on the corner cell.
        if (CornerPopupMenu) {
            // Column 0 is the indicator, so PopupDataColumn finds no data column for a menu opened
            // from the corner.
            PopupColumn = 0;
            CornerPopupMenu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        return TkxBaseDBGrid::eventFilter(watched, event);
    }
    if (watched == titles->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const int logical = titles->logicalIndexAt(me->position().toPoint());
            if (me->button() == Qt::RightButton && TitlePopupMenu && logical >= 0) {
                // PopupColumn counts the indicator: with it shown, data column 0 becomes 1. Users
                // of the value subtract it again.
                PopupColumn = logical + ((Options() & dgIndicator) ? 1 : 0);
                TitlePopupMenu->popup(me->globalPosition().toPoint());
                return true;
            }
            // A press near a section edge starts a resize.
            const int x = me->position().toPoint().x();
            const int edge = titles->sectionViewportPosition(logical) + titles->sectionSize(logical);
            // While this is set, ColumnResized lays the grid out at each step, and the release
            // below reports the final layout once. The test for a valid section is part of the
            // flag, so a press beyond the last title never counts as sizing.
            m_userSizing = logical >= 0 && std::abs(x - edge) <= 4;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The size is final: the owner stores the layout once.
            if (m_userSizing) {
                m_userSizing = false;
                Relayout();
                DoLayoutChanged();
            }
        }
    }
    // Presses and releases are only watched above; they go on from here so that the header still
    // does its own sizing, moving and clicking.
    return TkxBaseDBGrid::eventFilter(watched, event);
}

void TkxCustomDBGrid::focusInEvent(QFocusEvent* event)
{
    TkxBaseDBGrid::focusInEvent(event);
    // The colour follows the focus: this event gives the open editor its focus colour and
    // focusOutEvent takes it back.
    if (EditorMode()) InplaceEditor()->SetEditorFocusColor();
}

void TkxCustomDBGrid::focusOutEvent(QFocusEvent* event)
{
    TkxBaseDBGrid::focusOutEvent(event);
    if (EditorMode()) InplaceEditor()->RestoreEditorColor();
}

// True when the focus has only gone to something opened from the grid. The second test accepts any
// modal window of the application, not just one the editor opened.
bool TkxCustomDBGrid::SkipExitHandling() const
{
    // A list dropped from the editor or a lookup window it opened.
    return (EditorMode() && InplaceEditor()->Dropped()) || QApplication::activeModalWidget() != nullptr;
}

// ---- copy and select all

void TkxCustomDBGrid::CopySelectionToClipboard()
{
    TDataSet* ds = DataSet();
    const TkxHourglass wait;
    QApplication::clipboard()->clear();
    TStringBuilder text(4096);
    // Builds the title line. Each caption is followed by a tab, the last one included, and the
    // value lines below are built the same way so that they stay under their titles.
    for (int i = 0; i < Columns().Count(); ++i) {
        TColumn* c = Columns()[i];
        if (!c->Visible()) continue;
        text.Append(c->Title().Caption());
        text.Append("\t");
    }
    text.Append("\r\n");
    if (ds && ds->Active()) {
        // Going to each bookmark moves the dataset; the scope keeps the attached controls from
        // following every step.
        const TDisableControlsScope scope(ds);
        for (int r = 0; r < SelectedRows().Count(); ++r) {
            // A bookmark whose record can no longer be reached is left out and the copy goes on.
            if (!SelectedRows().GotoBookmark(SelectedRows().Item(r))) continue;
            for (int i = 0; i < Columns().Count(); ++i) {
                TColumn* c = Columns()[i];
                if (!c->Visible()) continue;
                // A column without a field contributes an empty value.
                if (TField* f = c->Field()) text.Append(f->Calculated() ? f->DisplayText() : f->AsString());
                // Added even when there was no field to read, or the later values of the line
                // would slide under the wrong titles.
                text.Append("\t");
            }
            text.Append("\r\n");
        }
    }
    QApplication::clipboard()->setText(text.ToString());
}

void TkxCustomDBGrid::SelectAllRows()
{
    TDataSet* ds = DataSet();
    const TkxHourglass wait;
    if (!ds) return;
    const TDisableControlsScope scope(ds);
    // Happens before the test for an open dataset, so with a closed one the call still leaves an
    // empty selection.
    SelectedRows().Clear();
    if (!ds->Active()) return;
    ds->First();
    while (!ds->Eof()) {
        // Works on the current record, which is why the loop has to walk the dataset from the
        // first record to the end.
        SelectedRows().SetCurrentRowSelected(true);
        ds->Next();
    }
}

void TkxCustomDBGrid::CopyValueFromRowAbove()
{
    // An exception from reading, converting or assigning ends the copy silently instead of
    // reaching the key handling that asked for it.
    try {
        TDataSet* ds = DataSet();
        TField* f = GetSelectedField();
        if (!ds || !f || !CanEditModify()) return;
        const int row = ds->ActiveRecordIndex();
        // Row 0 has no row above it, and a negative index means there is no current record.
        if (row <= 0) return;
        // Read before Edit is called, so that the value is in hand before the dataset changes
        // state.
        const Variant above = TCursorInspect(ds).Value(row - 1, f);
        // The dataset must be in edit state before the field is assigned; when that is refused the
        // cell keeps its value.
        if (!DataLink().Edit()) return;
        f->SetAsString(above.IsEmpty() ? QString() : above.ToString());
        // The open editor holds a text of its own, so it is refreshed with the field's text after
        // the assignment.
        if (EditorMode()) InplaceEditor()->SetText(f->Text());
    } catch (...) {
    }
}

// ---- SetGridColumns

int GetFieldColumnWidth(TField* field, int width)
{
    // Very wide columns are cut back rather than capped: 900 stays 900, but 901 becomes 600. This
    // test comes first, so it also applies to dates and option lists.
    if (width > 900) return 600;
    switch (field->DataType()) {
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: return 100;
    case TFieldType::Smallint:
        // A small integer with a display format is treated as an option list, as in
        // FittedColumnWidth, and gets room for the option's text instead of a short number.
        if (!field->DisplayFormat().isEmpty()) return 120;
        break;
    default: break;
    }
    return width;
}

// Only ever widens: the width passed in is the minimum, first for the title and then for the cell
// texts that can be known in advance.
int FittedColumnWidth(TkxCustomDBGrid* grid, TColumn* column, int width)
{
    // The title, 3 px off the side it leans on (none when centred) and one
    // to spare for a fraction of a pixel: a word is never cut, and words
    // wrap onto the lines of the title row (its height, less 8 px of foot
    // without both grid lines).
    const QString caption = column->Title().Caption();
    const QFontMetrics title(column->Title().Font());
    // Gives 4 pixels for a left or right title and 1 for a centred one, matching the margins of
    // DrawTitleText.
    const int margin = ((column->Title().Alignment() & Qt::AlignHCenter) ? 0 : 3) + 1;
    const int whole = title.horizontalAdvance(caption) + margin;
    if (!caption.contains(u' ')) {
        width = std::max(width, whole);
    } else {
        // With a row height of 20 this is 30 pixels with both lines, and 40 - 8 = 32 without. The
        // 8 are the 6 rows below the text and the 2 above it in DrawTitleCell.
        const int high = grid->TitleRowHeight() - (grid->ShowsColAndRowLines() ? 0 : 8);
        for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts))
            width = std::max(width, title.horizontalAdvance(word) + margin);
        // Measures the caption wrapped at width w, with a height so large that it never limits the
        // result. The loop below widens by one pixel at a time and ends at the latest when the
        // whole caption fits on one line.
        const auto lines = [&](int w) {
            return title.boundingRect(QRect(0, 0, w - margin, 100000), int(Qt::TextWordWrap | Qt::AlignLeft), caption).height();
        };
        while (width < whole && lines(width) > high) ++width;
    }
    // The cells (2 px of margin each side and the grid line): every option
    // of an option list, a date or time in its display format.
    TField* field = column->Field();
    // Without a field or a display format the possible texts are not known, so the title alone
    // decides.
    if (!field || field->DisplayFormat().isEmpty()) return width;
    QStringList texts;
    switch (field->DataType()) {
    case TFieldType::Smallint: SplitOptions(field->DisplayFormat(), texts); break;
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime:
        // A week of two-digit days and hours: every day's name.
        for (int day = 0; day < 7; ++day)
            texts << FormatDateTime(field->DisplayFormat(), QDateTime(QDate(2028, 12, 24 + day), QTime(23, 58, 58)));
        break;
    default: break;
    }
    const QFontMetrics cell(column->Font());
    // The delegate leaves out 5 pixels, 2 on the left and 3 on the right, so the 6 here keeps one
    // in reserve.
    for (const QString& text : texts) width = std::max(width, cell.horizontalAdvance(text) + 6);
    return width;
}

// Replaces all columns with those named in the list. An empty list leaves the grid without
// columns.
void SetGridColumns(const QString& list, TkxBaseDBGrid* grid)
{
    if (!grid) return;
    if (list.isEmpty()) {
        grid->Columns().Clear();
        return;
    }
    grid->setUpdatesEnabled(false);
    grid->Columns().Clear();
    // Empty parts are skipped and blanks trimmed: "CODE; NAME;;" gives the two columns CODE and
    // NAME. A name without a matching field still gets its column, but keeps the default width and
    // alignment.
    for (const QString& name : list.split(u';', Qt::SkipEmptyParts)) {
        TColumn* c = grid->Columns().Add();
        c->SetFieldName(name.trimmed());
        if (TField* f = c->Field()) {
            // Set before the width is fitted, because the title's margin depends on its alignment.
            c->Title().SetAlignment(f->Alignment());
            int width = GetFieldColumnWidth(f, c->Width());
            if (auto* own = dynamic_cast<TkxCustomDBGrid*>(grid)) width = FittedColumnWidth(own, c, width);
            c->SetWidth(width);
        }
    }
    grid->setUpdatesEnabled(true);
}

// ---- The grid as the search and the column dialogs see it

QList<TField*> TkxCustomDBGrid::SearchColumnFields() const
{
    // Columns without a field are left out, so positions in this list need not match column
    // indexes.
    QList<TField*> fields;
    auto& columns = const_cast<TkxCustomDBGrid*>(this)->TkxBaseDBGrid::Columns();
    for (int i = 0; i < columns.Count(); ++i)
        if (TField* field = columns.Item(i)->Field()) fields.append(field);
    return fields;
}

TDataSet* TkxCustomDBGrid::GridDataSet() const
{
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

namespace {

constexpr Qt::Alignment kHorizontal = Qt::AlignHorizontal_Mask;

}  // namespace

// Returns a snapshot by value with the effective settings: colours that are not set are filled in
// from the palette. This overload is chosen for a const grid, so code that wants it from a
// non-const one goes through std::as_const, and changes to the result do not touch the columns.
QList<TkxGridColumnSettings> TkxCustomDBGrid::Columns() const
{
    QList<TkxGridColumnSettings> settings;
    auto& columns = const_cast<TkxCustomDBGrid*>(this)->TkxBaseDBGrid::Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const TColumn* c = columns.Item(i);
        TkxGridColumnSettings s;
        s.Field = c->Field();
        s.FieldName = c->FieldName();
        s.Width = c->Width();
        s.Alignment = c->Alignment() & kHorizontal;
        s.Font = c->Font();
        s.FontColor = c->FontColor.isValid() ? c->FontColor : palette().color(QPalette::Text);
        s.Color = c->Color();
        s.DisplayFormat = c->DisplayFormat;
        s.EditMask = c->EditMask;
        s.TitleCaption = c->Title().Caption();
        s.TitleAlignment = c->Title().Alignment() & kHorizontal;
        s.TitleFont = c->Title().Font();
        s.TitleFontColor =
            c->Title().FontColor.isValid() ? c->Title().FontColor : palette().color(QPalette::ButtonText);
        s.TitleColor = c->Title().Color();
        settings.append(s);
    }
    return settings;
}

// Applies one column's settings against a snapshot taken before the first change. Layout is
// rebuilt and reported once at the end, even when nothing differed; an index out of range is
// ignored.
void TkxCustomDBGrid::SetColumn(int index, const TkxGridColumnSettings& s)
{
    auto& columns = TkxBaseDBGrid::Columns();
    if (index < 0 || index >= columns.Count()) return;
    // Only what differs is assigned: the rest keeps following the field and the grid.
    const TkxGridColumnSettings now = std::as_const(*this).Columns().at(index);
    TColumn* c = columns.Item(index);
    // Stored directly in the member; RebuildLayout at the end takes the new name into account. The
    // snapshot still describes the column under its old name, and the comparisons below use that.
    if (s.FieldName != now.FieldName) c->m_fieldName = s.FieldName;
    // Storing a width fixes it. Left unset, the width is computed from the field, so an equal
    // value is not stored.
    if (s.Width != now.Width) c->m_width = s.Width;
    if (s.Alignment != now.Alignment) c->SetAlignment(s.Alignment);
    if (s.Font != now.Font) c->SetFont(s.Font);
    if (s.FontColor != now.FontColor) c->FontColor = s.FontColor;
    if (s.Color != now.Color) c->SetColor(s.Color);
    // The two format strings have no inherited value to preserve, so they are assigned without
    // comparing.
    c->DisplayFormat = s.DisplayFormat;
    c->EditMask = s.EditMask;
    if (s.TitleCaption != now.TitleCaption) c->Title().SetCaption(s.TitleCaption);
    if (s.TitleAlignment != now.TitleAlignment) c->Title().SetAlignment(s.TitleAlignment);
    if (s.TitleFont != now.TitleFont) c->Title().SetFont(s.TitleFont);
    if (s.TitleFontColor != now.TitleFontColor) c->Title().FontColor = s.TitleFontColor;
    if (s.TitleColor != now.TitleColor) c->Title().SetColor(s.TitleColor);
    RebuildLayout();
    DoLayoutChanged();
}

// Rebuilds the whole column list in the order of the settings. Painting is off meanwhile and then
// returns to the state it had before, so a caller that had already disabled it keeps it disabled.
void TkxCustomDBGrid::SetColumns(const QList<TkxGridColumnSettings>& settings)
{
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    {
        auto& columns = TkxBaseDBGrid::Columns();
        columns.Clear();
        // All names are set first, so that SetColumn compares each setting with the defaults of
        // the right field and stores only real differences.
        for (const TkxGridColumnSettings& s : settings) columns.Add()->m_fieldName = s.FieldName;
        // With no settings the loop below does not run, and nothing else would rebuild the layout.
        // Otherwise each SetColumn rebuilds and reports it, once for each column.
        if (settings.isEmpty()) RebuildLayout();
        for (int i = 0; i < settings.size(); ++i) SetColumn(i, settings.at(i));
    }
    setUpdatesEnabled(updates);
}

// Keeps the columns and their order and removes only what was set on them.
void TkxCustomDBGrid::RestoreDefaultColumns()
{
    auto& columns = TkxBaseDBGrid::Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumn* c = columns.Item(i);
        // An empty optional means "not set", so after the resets the column takes its width,
        // alignment, font and colour from its defaults again.
        c->m_width.reset();
        c->m_alignment.reset();
        c->m_font.reset();
        c->m_color.reset();
        c->FontColor = QColor();
        c->DisplayFormat.clear();
        c->EditMask.clear();
        c->Title() = TColumnTitle(c);
    }
    RebuildLayout();
    DoLayoutChanged();
}

int TkxCustomDBGrid::DefaultColumnWidth(TField* field) const
{
    if (!field) return DefaultColWidth();
    // A throwaway column carries the field's name just long enough to compute the width a real one
    // would start with; the grid's columns are not changed.
    TColumn probe(const_cast<TkxCustomDBGrid*>(this));
    probe.m_fieldName = field->FieldName();
    return probe.ComputeDefaultWidth();
}

void TkxCustomDBGrid::SetGridFont(const QFont& font)
{
    // The titles keep their own font.
    if (TitleFont().resolveMask() != QFont::AllPropertiesResolved) {
        // A title font that is not fully resolved would inherit from the grid's new font. The
        // header's present font is therefore fixed with all its attributes marked as set, and this
        // must happen before setFont below.
        QFont title = horizontalHeader()->font();
        title.setResolveMask(QFont::AllPropertiesResolved);
        TkxBaseDBGrid::SetTitleFont(title);
    }
    setFont(font);
    RebuildLayout();
}

// ---- TkxGridPanel

void TkxGridDataLink::DataSetChanged()
{
    // Every change the dataset reports arrives here; EnterEditorOnInsert picks out those where a
    // record is being added.
    if (m_panel) m_panel->EnterEditorOnInsert();
}

namespace {

// One search window serves all panels. The QPointer becomes null when the window is deleted
// elsewhere, so Find can tell that it has to create another.
QPointer<TkxDBSearch>& PanelSearch()
{
    static QPointer<TkxDBSearch> search;
    return search;
}

}  // namespace

// Builds the two menus, a hidden title bar and a separator line, but no grid. The children are
// owned by the panel through their Qt parent.
TkxGridPanel::TkxGridPanel(QWidget* owner) : TkxCustomFrame(owner), m_link(this)
{
    m_titleMenu = new QMenu(this);
    m_sortAsc = m_titleMenu->addAction(QStringLiteral("Orden Ascendente"), this, &TkxGridPanel::SortAscending);
    m_sortDesc = m_titleMenu->addAction(QStringLiteral("Orden Descendente"), this, &TkxGridPanel::SortDescending);
    m_titleMenu->addSeparator();
    m_titleMenu->addAction(QStringLiteral("Ocultar"), this, &TkxGridPanel::HideColumn);
    m_titleMenu->addSeparator();
    m_titleMenu->addAction(QStringLiteral("Mostrar Columna..."), this, &TkxGridPanel::ShowColumnSelection);
    // The state of the sort items is worked out each time the menu is about to open, so it need
    // not be kept up to date in between.
    connect(m_titleMenu, &QMenu::aboutToShow, this, &TkxGridPanel::UpdateSortItems);

    m_gridMenu = new QMenu(this);
    QMenu* design = m_gridMenu->addMenu(QStringLiteral("Diseñar"));
    design->addAction(QStringLiteral("Tipo Letra Titulos"), this, &TkxGridPanel::ChooseTitleFont);
    design->addAction(QStringLiteral("Tipo Letra Filas"), this, &TkxGridPanel::ChooseRowFont);
    design->addSeparator();
    design->addAction(QStringLiteral("Columnas"), this, &TkxGridPanel::FormatColumns);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(QStringLiteral("Seleccionar Todo"), this, &TkxGridPanel::SelectAllRows);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(QStringLiteral("Mostrar Columna..."), this, &TkxGridPanel::ShowColumnSelection);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(QStringLiteral("Imprimir..."), this, &TkxGridPanel::Print);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(QStringLiteral("Buscar..."), this, &TkxGridPanel::Find);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_viewBar = new TkxViewBar(this);
    m_viewBar->SetViewBarPopUpMenu(m_gridMenu);
    m_viewBar->SetBevelInner(TkxBevelCut::None);
    m_viewBar->SetBevelOuter(TkxBevelCut::None);
    m_viewBar->SetCaption(QStringLiteral("Lista"));
    m_viewBar->setFont(QFont(QStringLiteral("Verdana")));
    QPalette palette = m_viewBar->palette();
    palette.setColor(m_viewBar->foregroundRole(), QColor(0, 0, 0x80));
    m_viewBar->setPalette(palette);
    m_viewBar->hide();
    layout->addWidget(m_viewBar);
    m_separator = new QFrame(this);
    m_separator->setFixedHeight(1);
    m_separator->setAutoFillBackground(true);
    palette = m_separator->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_separator->setPalette(palette);
    layout->addWidget(m_separator);
    setFocusPolicy(Qt::StrongFocus);
}

// Deleting the window also clears the QPointer, so the next panel to be destroyed deletes null,
// and a Find in a remaining panel creates a new window.
TkxGridPanel::~TkxGridPanel()
{
    // The search shared by every panel goes with any of them.
    delete PanelSearch().data();
}

// Null until some panel has run Find, and again after any panel has been destroyed.
TkxDBSearch* TkxGridPanel::SharedSearch()
{
    return PanelSearch().data();
}

// A second call does nothing. The grid takes over the data source the panel was given so far;
// later ones reach it through SetDataSource.
void TkxGridPanel::CreateGrid()
{
    if (m_grid) return;
    m_grid = new TkxDBGrid(this);
    m_grid->setObjectName(objectName());
    m_grid->Columns().Add();
    m_grid->SetDataSource(DataSource());
    m_grid->setFrameShape(QFrame::NoFrame);
    // Other methods depend on two of these: PopupDataColumn subtracts 1 because of dgIndicator,
    // and EnterEditorOnInsert acts only with dgAlwaysShowEditor.
    m_grid->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                       dgRowLines | dgTabs | dgMultiSelect);
    m_grid->TitlePopupMenu = m_titleMenu;
    m_grid->CornerPopupMenu = m_gridMenu;
    layout()->addWidget(m_grid);
    m_storage = std::make_unique<TkxGridStorage>(m_grid);
}

TDataSource* TkxGridPanel::DataSource() const
{
    return m_link.DataSource();
}

void TkxGridPanel::SetDataSource(TDataSource* source)
{
    // A source freed later clears its links itself, the grid's among them.
    m_link.SetDataSource(source);
    // Before CreateGrid only the panel's own link holds the source, and the grid is given it when
    // created.
    if (m_grid) m_grid->SetDataSource(source);
}

TColumn* TkxGridPanel::PopupDataColumn() const
{
    if (!m_grid) return nullptr;
    const int index = m_grid->PopupColumn - 1;  // the panel's grid shows the indicator
    // A PopupColumn of 3 is data column 2, and 0 from the corner becomes -1 and gives null. The
    // upper bound covers a column removed since the menu was opened.
    return index >= 0 && index < m_grid->Columns().Count() ? m_grid->Columns()[index] : nullptr;
}

// A null column is passed on as it is; SortByColumn returns at once for it.
void TkxGridPanel::SortPopupColumn(int direction)
{
    if (m_grid) m_grid->SortByColumn(PopupDataColumn(), direction);
}

void TkxGridPanel::SortAscending() { SortPopupColumn(1); }
void TkxGridPanel::SortDescending() { SortPopupColumn(2); }

void TkxGridPanel::UpdateSortItems()
{
    m_sortAsc->setEnabled(false);
    m_sortDesc->setEnabled(false);
    // Every dataset of the program sorts its client rows.
    const bool can = m_grid && m_grid->SortByTitle && m_grid->DataSet() && m_grid->DataSet()->Active();
    m_sortAsc->setEnabled(can);
    m_sortDesc->setEnabled(can);
}

void TkxGridPanel::HideColumn()
{
    if (!m_grid) return;
    {
        const TkxHourglass wait;
        try {
            m_grid->Columns().Delete(m_grid->PopupColumn - 1);
        } catch (...) {
            // A column that cannot be removed stays.
        }
    }
    // Outside the hourglass block, and reached even when the column could not be removed, so the
    // owner may be told of a layout that did not change.
    m_grid->DoLayoutChanged();
    m_grid->viewport()->update();
    m_grid->Relayout();
}

// The column dialogs end here whether or not something was changed; the font choosers return
// earlier when cancelled. Laying out comes first, so the owner's handler sees the new geometry.
void TkxGridPanel::AfterLayoutDialog()
{
    if (!m_grid) return;
    m_grid->Relayout();
    m_grid->DoLayoutChanged();
}

void TkxGridPanel::ShowColumnSelection()
{
    // Checked before the owner's handler, so that a handler does not get round the permission.
    if (!AllowColumnSelection) throw EkxException(QStringLiteral("No tiene permisos para esta acción"));
    if (OnShowColumns) {
        // The handler replaces the dialog altogether, including the layout report that would
        // follow it.
        OnShowColumns(this);
        return;
    }
    if (!m_grid) return;
    TfrmDlgCustomGrid dialog(m_grid, this);
    dialog.DefaultColumns = DefaultColumns;
    dialog.RunDualList = RunDualList;
    dialog.ChooseColumns();
    AfterLayoutDialog();
}

void TkxGridPanel::ChooseTitleFont()
{
    if (!m_grid) return;
    QFont font = m_grid->TitleFont();
    bool ok = false;
    // The hook, when set, stands in for Qt's font dialog: it changes the font in place and returns
    // whether it was accepted. Either way a cancel leaves the grid untouched.
    if (RunFontDialog) ok = RunFontDialog(font);
    else font = QFontDialog::getFont(&ok, font, this);
    if (!ok) return;
    m_grid->SetTitleFont(font);
    AfterLayoutDialog();
}

void TkxGridPanel::ChooseRowFont()
{
    if (!m_grid) return;
    QFont font = m_grid->GridFont();
    bool ok = false;
    if (RunFontDialog) ok = RunFontDialog(font);
    else font = QFontDialog::getFont(&ok, font, this);
    if (!ok) return;
    // SetGridFont first fixes the title font, so choosing a font for the rows does not alter the
    // titles.
    m_grid->SetGridFont(font);
    AfterLayoutDialog();
}

void TkxGridPanel::FormatColumns()
{
    if (!m_grid) return;
    TDlgCustomGridCols dialog(m_grid, this);
    // The hook receives the prepared dialog and runs it in place of Execute.
    if (RunFormatDialog) RunFormatDialog(dialog);
    else dialog.Execute();
    AfterLayoutDialog();
}

void TkxGridPanel::SelectAllRows()
{
    if (m_grid) m_grid->SelectAllRows();
}

void TkxGridPanel::Find()
{
    QPointer<TkxDBSearch>& search = PanelSearch();
    // Created without a parent because it is shared and must not be destroyed with the window of
    // the panel that first opened it.
    if (!search) search = new TkxDBSearch(nullptr);
    // The window may have last served another panel, so owner, dataset and grid are set anew
    // before each run.
    search->SetOwnerForm(window());
    search->DataSet = m_grid ? m_grid->DataSet() : nullptr;
    search->Grid = m_grid;
    search->Execute();
}

void TkxGridPanel::EnterEditorOnInsert()
{
    TDataSet* ds = m_link.DataSet();
    // Called for all dataset changes, so anything but a record being inserted ends here.
    if (!m_grid || !ds || ds->State() != TDataSetState::Insert) return;
    // Row selection and a permanent cell editor exclude each other; a grid with the first or
    // without the second is left alone.
    if ((m_grid->Options() & dgRowSelect) || !(m_grid->Options() & dgAlwaysShowEditor)) return;
    m_grid->SetEditorMode(true);
}

void TkxGridPanel::focusInEvent(QFocusEvent* event)
{
    TkxCustomFrame::focusInEvent(event);
    // The panel accepts focus only to hand it on to the grid, when that is visible and can take
    // it.
    if (m_grid && m_grid->isVisible() && m_grid->focusPolicy() != Qt::NoFocus) m_grid->setFocus();
}

TReportFont ReportFontOf(const QFont& font, const QColor& color)
{
    TReportFont f;
    f.Name = font.family();
    // Qt gives -1 when a font was sized in pixels; the report then uses 8 points.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    // rgb() carries the alpha value in its top byte, which the mask removes: opaque 0xFF102030
    // becomes 0x102030.
    f.Color = color.isValid() ? (color.rgb() & 0xFFFFFF) : clReportBlack;
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeOut = font.strikeOut();
    return f;
}

// Anything that is neither right nor centred, justified text included, prints on the left.
TReportAlignment ReportAlignmentOf(Qt::Alignment a)
{
    if (a & Qt::AlignRight) return TReportAlignment::Right;
    if (a & Qt::AlignHCenter) return TReportAlignment::Center;
    return TReportAlignment::Left;
}

void TkxGridPanel::Print()
{
    // Set before the handler runs, so that OnBeforePrint can replace the lines, and PrepareReport
    // reads them afterwards. A panel that is itself the top-level window keeps the lines it was
    // given.
    if (window() != this) TitleLines = QStringList{window()->windowTitle()};
    if (OnBeforePrint) OnBeforePrint(this);
    PrepareReport();
    m_report->Generate();
}

// Builds the report anew for each print from the grid's present state. It stays in m_report after
// printing, until the next call or the end of the panel.
void TkxGridPanel::PrepareReport()
{
    m_report.reset();
    m_report = std::make_unique<TLineReport>();
    TLineReport* report = m_report.get();
    report->AskPrinterSetup = true;
    report->OnDataFilter = OnPrintDataFilter;
    report->CloseDataSetAtEnd = false;  // the grid's dataset stays open
    report->SetOutput(TLineReportOutput::roPrinter);
    report->SetDataSource(m_link.DataSet());
    // Without a grid the report has its data source and settings but no columns.
    if (!m_grid) return;
    report->Font = ReportFontOf(m_grid->GridFont(), m_grid->palette().color(QPalette::Text));
    report->FontTitleCols = ReportFontOf(m_grid->TitleFont(), m_grid->palette().color(QPalette::ButtonText));
    TLineReportTitle* company = report->AddTitle();
    company->Caption = QString::number(Session().CurrentCompany) + QStringLiteral(" - ") + Session().CurrentCompanyName;
    company->ShowDate = true;
    company->ShowPageNumber = true;
    QWidget* form = window() != this ? window() : nullptr;
    if (form) report->ReportTitle = form->windowTitle();
    for (const QString& line : TitleLines) {
        TLineReportTitle* title = report->AddTitle();
        title->Caption = line;
        title->Alignment = TReportAlignment::Left;
        title->SetFont(report->FontTitleCols);
    }
    const QList<TkxGridColumnSettings> columns = std::as_const(*m_grid).Columns();
    for (int i = 0; i < columns.size(); ++i) {
        const TkxGridColumnSettings& c = columns.at(i);
        // The column is skipped but i still counts it, so the index into the grid's own column
        // list below stays in step.
        if (!c.Field) continue;
        // The settings hold effective values and cannot tell an own colour from an inherited one,
        // so the column itself is needed for that.
        TColumn* column = m_grid->Columns()[i];
        TLineReportCol* col = report->AddColumn();
        col->SetFieldName(c.Field->FieldName());
        col->Name = c.TitleCaption;
        col->SetFont(ReportFontOf(c.Font, c.FontColor));
        // Only a colour set on the column is printed; an inherited grid colour becomes white.
        // Titles follow the same idea below and keep the report's default.
        col->SetColor(column->m_color ? (c.Color.rgb() & 0xFFFFFF) : clReportWhite);
        col->SetWidth(c.Width);
        col->SetAlignment(ReportAlignmentOf(c.Alignment));
        col->Title().SetAlignment(ReportAlignmentOf(c.TitleAlignment));
        col->Title().SetCaption(c.TitleCaption);
        col->Title().SetFont(ReportFontOf(c.TitleFont, c.TitleFontColor));
        if (column->Title().m_color) col->Title().SetColor(c.TitleColor.rgb() & 0xFFFFFF);
        // An option field's display format lists its options, so it is split into the texts to
        // print. For a numeric field it is a real format, used only when the report column has
        // none yet.
        if (IsOptionField(c.Field))
            SplitOptions(c.Field->DisplayFormat(), col->EnumList());
        else if (IsNumericField(c.Field) && col->DisplayFormat().isEmpty() && !c.Field->DisplayFormat().isEmpty())
            col->SetDisplayFormat(c.Field->DisplayFormat());
    }
}
