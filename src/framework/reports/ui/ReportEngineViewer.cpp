/*
 * Shows a line report in a grid while it is still being generated. The report posts events to the
 * viewer: the first screen binds the model to the report's data table, progress events append the
 * new rows, and the closing event unbinds it. The delegate paints each row by its line kind,
 * asking the viewer for the band behind a band row; the header paints the captions. Moving or
 * resizing a column is written back to the report, and a double click or Enter passes the line to
 * the report's drill-down. The marker above the titles locks the leftmost columns.
 */
#include "framework/reports/ui/ReportEngineViewer.h"

#include "framework/data/kxDataSet.h"
#include "framework/reports/ui/ReportEngineQt_p.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

using namespace kxReportsQt;

namespace {

enum { LineKindRole = Qt::UserRole + 1, ValueRole };

} // namespace

// The grid's model: the rows of the report's data table, read by index while
// the run appends them; its columns are the report's visible columns as they
// stood when the grid was bound.
class TLineReportModel : public QAbstractTableModel {
public:
    explicit TLineReportModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Takes a fresh snapshot of columns and row count inside a model reset, so views drop all they
    // knew. A null report, or one without an active table, leaves the model with no rows and no
    // columns.
    void Bind(TCustomLineReport* report)
    {
        beginResetModel();
        m_report = report;
        m_columns.clear();
        m_fieldIndex.clear();
        m_rows = 0;
        if (report && report->DataTable() && report->DataTable()->Active()) {
            TLineReportTable* t = report->DataTable();
            m_ltIndex = t->FieldByName(QStringLiteral("#LT"))->Index();
            m_btIndex = t->FieldByName(QStringLiteral("#BT"))->Index();
            // This field may be missing from the table; the index is then -1 and DrillKey returns
            // an empty string.
            TField* dd = t->FindField(QStringLiteral("#DD"));
            m_ddIndex = dd ? dd->Index() : -1;
            for (TLineReportCol* c : report->VisibleColumns()) {
                m_columns.push_back(c);
                // Kept in step with m_columns: entry i is the table field that holds the values of
                // grid column i.
                m_fieldIndex.push_back(t->FieldByName(c->DataFieldName())->Index());
            }
            m_rows = t->RecordCount();
        }
        endResetModel();
    }
    void Unbind() { Bind(nullptr); }
    bool Bound() const { return m_report != nullptr; }
    // New rows of the table appear.
    void Refresh()
    {
        if (!m_report || !m_report->DataTable()) return;
        const int now = m_report->DataTable()->RecordCount();
        // Only growth is reported. With 40 rows known and 55 in the table, rows 40 to 54 are
        // announced as inserted; the count must change between the begin and end calls.
        if (now > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, now - 1);
            m_rows = now;
            endInsertRows();
        }
    }

    // Answers with the announced count and not the table's own, which may already be larger while
    // the run appends rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    // Row and the readers built on it check nothing: the model must be bound and the row must lie
    // below rowCount.
    const TRowValues& Row(int row) const { return m_report->DataTable()->RecordValues(row); }
    // Kind 0 is a detail line and kind 2 a band line; kind 1 is painted as a blank row and cannot
    // be drilled.
    int LineKind(int row) const { return static_cast<int>(Row(row).at(m_ltIndex).ToInt64()); }
    int TextId(int row) const { return static_cast<int>(Row(row).at(m_btIndex).ToInt64()); }
    QString DrillKey(int row) const { return m_ddIndex < 0 ? QString() : Row(row).at(m_ddIndex).ToString(); }
    const Variant& Value(int row, int column) const { return Row(row).at(m_fieldIndex.at(column)); }
    TLineReportCol* Column(int column) const
    {
        return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[column] : nullptr;
    }
    TCustomLineReport* Report() const { return m_report; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_report || !index.isValid()) return {};
        if (role == LineKindRole) return LineKind(index.row());
        // Only detail lines give display text. The delegate paints band lines itself from the band
        // and the raw values.
        if (role == Qt::DisplayRole && LineKind(index.row()) == 0)
            return m_columns[index.column()]->ValueText(Value(index.row(), index.column()), false);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= static_cast<int>(m_columns.size())) return {};
        TLineReportCol* c = m_columns[section];
        switch (role) {
        case Qt::DisplayRole: {
            QString caption = c->Title().Caption();
            // A vertical bar in a caption marks a line break.
            return caption.replace(u'|', u'\n');
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(HAlign(c->Title().Alignment()) | Qt::AlignBottom);
        case Qt::FontRole: return ToQFont(c->Title().Font());
        case Qt::ForegroundRole: return ToQColor(c->Title().Font().Color);
        default: return {};
        }
    }

private:
    // Becomes null when the report is destroyed, whereas the column pointers below are plain ones;
    // hence the tests of m_report before they are used.
    QPointer<TCustomLineReport> m_report;
    std::vector<TLineReportCol*> m_columns;
    std::vector<int> m_fieldIndex;
    int m_rows = 0;
    int m_ltIndex = 0, m_btIndex = 1, m_ddIndex = -1;
};

namespace {

// Draws the cells of the report lines.
class TLineReportDelegate : public QStyledItemDelegate {
public:
    TLineReportDelegate(TLineReportGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Paints one cell from the model's raw values and the report's column or band settings. The
    // index must belong to a TLineReportModel, as the cast is unchecked.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* model = static_cast<const TLineReportModel*>(index.model());
        TCustomLineReport* report = model->Report();
        if (!report) return;
        TLineReportCol* c = model->Column(index.column());
        const int row = index.row();
        const int kind = model->LineKind(row);
        const QRect cell = option.rect;
        p->save();
        // Needed because the band text below is drawn in a rectangle far wider than the cell.
        p->setClipRect(cell);
        p->fillRect(cell, Qt::white);
        // Columns can be dragged, so the first summary column and the outer edges of the row are
        // judged by position on screen, not by model column.
        const int visual = m_grid->horizontalHeader()->visualIndex(index.column());
        if (kind == 2) {
            // This call also loads the row's own text into the band, so band->Text below holds
            // good only until another row's band is fetched.
            TLineReportBand* band = m_grid->Viewer()->BandOfRow(row);
            const bool summary = band && (band->Style() == TLineBandStyle::bsSummary ||
                                          band->Style() == TLineBandStyle::bsSummaryEndReport);
            // A summary band is split at the first summary column. If that is at position 3, cells
            // 0 to 2 show slices of the band text and cells from 3 on show totals or just the
            // column colour.
            if (band && summary && visual >= m_grid->FirstSummaryColumn()) {
                const bool summarised = c->Summary != TLineSummaryOperation::soNone;
                if (!summarised) {
                    p->fillRect(cell, ToQColor(c->Color()));
                } else {
                    const Variant& v = model->Value(row, index.column());
                    QString text;
                    // Empty totals and columns with an enumeration list stay blank in a summary
                    // line.
                    if (!v.IsEmpty()) text = c->HasEnumList() ? QString() : c->ValueText(v, true);
                    TReportFont f = c->Font();
                    // The font is a local copy, so turning it red does not touch the column's own
                    // setting.
                    if (c->IsRedValue(v)) f.Color = clReportRed;
                    DrawCellText(p, cell, f, c->Alignment(), text);
                }
                const auto us = band->UnderlineStyle;
                if (us != TReportEngineUnderlineStyle::usNone) {
                    // A usTotal line goes only under summarised columns and, in a totals-only
                    // report, only in the end-of-report band. The other styles run under all cells
                    // of this part.
                    const bool totalsOk = !report->OnlyTotals || band->SummaryLevel == TLineSummaryLevel::slEndReport;
                    if (us != TReportEngineUnderlineStyle::usTotal || (summarised && totalsOk))
                        DrawUnderline(p, cell.adjusted(-1, 0, 1, 0), band->UnderlinePos, us);
                }
            } else if (band) {
                // The band text runs across the whole row: each cell draws
                // its part of it.
                p->setFont(ToQFont(band->Font()));
                p->setPen(ToQColor(band->Font().Color));
                const int left = 3;
                // The rectangle is the same for every cell of the row and starts 3 pixels from the
                // viewport's edge. Each cell draws the full text and the clip keeps its slice, so
                // the slices join up, and the text stays in place when the grid is scrolled
                // sideways.
                const QRect span(left, cell.top(), std::max(m_grid->viewport()->width(), 4000) - left, cell.height());
                p->drawText(span, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), band->Text);
                const auto us = band->UnderlineStyle;
                // On the text side, a line at the top is drawn only for group and link bands; a
                // summary band with its line at the top has it over the totals alone.
                if (us != TReportEngineUnderlineStyle::usNone &&
                    (band->UnderlinePos == TReportEngineUnderlinePos::upBottom ||
                     band->Style() == TLineBandStyle::bsGroup || band->Style() == TLineBandStyle::bsLink))
                    DrawUnderline(p, cell.adjusted(-1, 0, 1, 0), band->UnderlinePos, us);
            }
        } else if (kind == 0) {
            const Variant& v = model->Value(row, index.column());
            if (c->Color() != clReportWhite) p->fillRect(cell, ToQColor(c->Color()));
            TReportFont f = c->Font();
            if (c->IsRedValue(v)) f.Color = clReportRed;
            DrawCellText(p, cell, f, c->Alignment(), c->ValueText(v, false));
        }
        // Frames the whole current line: each cell adds its top and bottom edge, and only the
        // outermost cells on screen add a side.
        if (option.state & QStyle::State_HasFocus || m_grid->currentIndex().row() == row) {
            p->setPen(Qt::gray);
            p->drawLine(cell.topLeft(), cell.topRight());
            p->drawLine(cell.bottomLeft(), cell.bottomRight());
            if (visual == 0) p->drawLine(cell.topLeft(), cell.bottomLeft());
            if (visual == model->columnCount() - 1) p->drawLine(cell.topRight(), cell.bottomRight());
        }
        p->restore();
    }

    static void DrawCellText(QPainter* p, const QRect& cell, const TReportFont& font, TReportAlignment a,
                             const QString& text)
    {
        if (text.isEmpty()) return;
        p->setFont(ToQFont(font));
        p->setPen(ToQColor(font.Color));
        // One pixel down, and two pixels in from the side the text is aligned to. Centred text
        // gets no side margin.
        QRect r = cell.adjusted(0, 1, 0, 0);
        if (a == TReportAlignment::Left) r.setLeft(r.left() + 2);
        else if (a == TReportAlignment::Right) r.setRight(r.right() - 2);
        QString shown = text;
        const QFontMetrics fm(p->font());
        // Only left-aligned text is shortened with an ellipsis. Text aligned otherwise is cut by
        // the cell's clip.
        if (a == TReportAlignment::Left && fm.horizontalAdvance(text) > r.width())
            shown = fm.elidedText(text, Qt::ElideRight, r.width());
        p->drawText(r, static_cast<int>(HAlign(a) | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

    static void DrawUnderline(QPainter* p, const QRect& r, TReportEngineUnderlinePos pos, TReportEngineUnderlineStyle s)
    {
        p->setPen(Qt::black);
        const bool bottom = pos == TReportEngineUnderlinePos::upBottom;
        // For a cell with top 100 and height 20, bottom() is 119: a bottom line lies at 118 and
        // its double at 116, a top line at 100 and its double at 102.
        const int y = bottom ? r.bottom() - 1 : r.top();
        // A total line starts five pixels in, which leaves a gap between the lines of neighbouring
        // columns.
        const int x0 = s == TReportEngineUnderlineStyle::usTotal ? r.left() + 5 : r.left();
        p->drawLine(x0, y, r.right(), y);
        if (s == TReportEngineUnderlineStyle::usDouble) {
            const int y2 = bottom ? y - 2 : y + 2;
            p->drawLine(x0, y2, r.right(), y2);
        }
    }

private:
    TLineReportGrid* m_grid;
};

} // namespace

// The title row: each column's caption in its title font and colour,
// aligned to the bottom and wrapped when too wide, with a single underline
// six pixels above the cell's bottom edge. Presses on it are ignored while
// the report is still being generated.
class TLineReportHeader : public QHeaderView {
public:
    TLineReportHeader(TLineReportGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        auto* m = static_cast<const TLineReportModel*>(model());
        TLineReportCol* c = m ? m->Column(logicalIndex) : nullptr;
        // Without a column behind the section, Qt's own painting takes over.
        if (!c) {
            QHeaderView::paintSection(p, rect, logicalIndex);
            return;
        }
        p->save();
        p->fillRect(rect, ToQColor(c->Title().Color()));
        const TReportFont f = c->Title().Font();
        p->setFont(ToQFont(f));
        p->setPen(ToQColor(f.Color));
        QRect box = rect.adjusted(0, 2, 0, -6);
        const TReportAlignment a = c->Title().Alignment();
        if (a == TReportAlignment::Left) box.setLeft(box.left() + 3);
        else if (a == TReportAlignment::Right) box.setRight(box.right() - 3);
        QString caption = c->Title().Caption();
        caption.replace(u'|', u'\n');
        const QFontMetrics fm(p->font());
        int flags = static_cast<int>(HAlign(a) | Qt::AlignBottom);
        // Without a space there is nowhere to wrap, so each line of a left-aligned caption is
        // shortened by itself. A caption with spaces is measured in an oversized box, which gives
        // its unwrapped width, and wraps only if that exceeds the section.
        if (!caption.contains(u' ')) {
            if (a == TReportAlignment::Left) {
                QStringList lines = caption.split(u'\n');
                for (QString& line : lines)
                    if (fm.horizontalAdvance(line) > box.width()) line = fm.elidedText(line, Qt::ElideRight, box.width());
                caption = lines.join(u'\n');
            }
        } else if (fm.boundingRect(QRect(0, 0, 100000, 1000), 0, caption).width() > box.width()) {
            flags |= Qt::TextWordWrap;
        }
        p->drawText(box, flags, caption);
        const int y = rect.bottom() - 6;
        p->drawLine(rect.left() + 2, y, rect.right() - 1, y);
        p->restore();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        TCustomLineReport* r = m_grid->Viewer()->Report();
        // Moving and resizing a section both start with a press, so refusing it here keeps the
        // column order and widths unchanged while the run goes on.
        if (!r || r->Generating()) return;
        QHeaderView::mousePressEvent(event);
    }

private:
    TLineReportGrid* m_grid;
};

// ---------------------------------------------------------------------------

TLineReportGrid::TLineReportGrid(TLineCustomReportViewer* viewer) : QTableView(viewer), m_viewer(viewer)
{
    setHorizontalHeader(new TLineReportHeader(this));
    setItemDelegate(new TLineReportDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current index alone marks the line; the delegate draws the frame around it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(false);
    // One step of the scroll bar is one column, which keyPressEvent relies on when it moves the
    // bar by 1.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // Move events must arrive with no button held, or the drill-down cursor would not follow the
    // mouse.
    setMouseTracking(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignBottom);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 3);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
}

// Finds the leftmost summarised column by screen position. It has to run again after each binding
// and each column move, or the delegate would split summary bands at the wrong cell.
void TLineReportGrid::UpdateFirstSummaryColumn()
{
    // Stands for no summarised column: positions below it then show the band text.
    m_firstSummary = 255;
    auto* m = static_cast<TLineReportModel*>(model());
    if (!m) return;
    for (int v = 0; v < m->columnCount(); ++v) {
        TLineReportCol* c = m->Column(horizontalHeader()->logicalIndex(v));
        if (c && c->Summary != TLineSummaryOperation::soNone) {
            m_firstSummary = v;
            return;
        }
    }
}

// Passes a line to the report's drill-down. Column -1 means the line as a whole, and a missing row
// gives false. True says only that the report was asked, not what came of it.
bool TLineReportGrid::DrillAt(int column, int row)
{
    if ((column == -1 && row == -1) || !m_viewer->Report()) return false;
    auto* m = static_cast<TLineReportModel*>(model());
    if (!m || !m->Bound() || row < 0 || row >= m->rowCount()) return false;
    TLineReportCol* col = column >= 0 ? m->Column(column) : nullptr;
    // Cleared first, so a drill on a band line does not carry the field left by an earlier drill
    // on a detail line.
    if (col) col->DrillField = nullptr;
    const int kind = m->LineKind(row);
    TLineReportBand* band = nullptr;
    if (kind == 1) return false;
    if (kind == 2) {
        // Fetching the band also sets its text to this row's, ready for the drill-down handler.
        band = m_viewer->BandOfRow(row);
        if (!band || !band->AllowDrillDown) return false;
    } else if (col) {
        col->DrillField = m_viewer->Report()->DataTable()->FindField(col->DataFieldName());
    }
    m_viewer->Report()->DrillDownAt(col, band, m->DrillKey(row));
    return true;
}

void TLineReportGrid::SetLockedColumns(int count)
{
    auto* m = static_cast<TLineReportModel*>(model());
    // Without a model there are no columns, and the count is clamped to 0.
    const int columns = m ? m->columnCount() : 0;
    m_locked = std::clamp(count, 0, columns);
    // Columns hidden by scrolling under the previous lock come back before the new one takes
    // effect.
    for (int i = 0; i < columns; ++i) setColumnHidden(i, false);
    // While columns are locked the bar is off and held at the start, because the arrow keys then
    // scroll by hiding columns.
    setHorizontalScrollBarPolicy(m_locked > 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (m_locked > 0) horizontalScrollBar()->setValue(0);
}

void TLineReportGrid::keyPressEvent(QKeyEvent* event)
{
    // The viewer's hook sees each key first, but the handling below goes on whatever it does.
    if (m_viewer->OnGridKeyPress) m_viewer->OnGridKeyPress(event);
    auto* m = static_cast<TLineReportModel*>(model());
    if (event->modifiers() == Qt::NoModifier && m && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const int columns = m->columnCount();
        if (m_locked > 0) {
            // With locked columns, scrolling hides the columns right of them.
            QHeaderView* h = horizontalHeader();
            if (event->key() == Qt::Key_Right) {
                // With 6 columns and 2 locked, Right hides positions 2, 3 and 4 in turn; the last
                // column stays visible. Left searches from position 4 downwards, so the column
                // hidden last returns first.
                for (int v = m_locked; v < columns - 1; ++v)
                    if (!isColumnHidden(h->logicalIndex(v))) {
                        setColumnHidden(h->logicalIndex(v), true);
                        break;
                    }
            } else {
                for (int v = columns - 2; v >= m_locked; --v)
                    if (isColumnHidden(h->logicalIndex(v))) {
                        setColumnHidden(h->logicalIndex(v), false);
                        break;
                    }
            }
        } else {
            QScrollBar* bar = horizontalScrollBar();
            bar->setValue(bar->value() + (event->key() == Qt::Key_Right ? 1 : -1));
        }
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && DrillDownEnabled) {
        m_viewer->DrillCurrentLine();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TLineReportGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // While drill-down is on, a left double click ends here even when it hits no cell.
    if (event->button() == Qt::LeftButton && DrillDownEnabled) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) DrillAt(index.column(), index.row());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TLineReportGrid::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->setCursor(DrillDownEnabled && indexAt(event->position().toPoint()).isValid() ? Qt::PointingHandCursor
                                                                                            : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

void TLineReportGrid::wheelEvent(QWheelEvent* event)
{
    // One notch moves the current line by seven lines.
    const int delta = event->angleDelta().y();
    // Sideways wheel movement and an empty grid are left to Qt; the clamp below needs at least one
    // row.
    if (delta == 0 || !model() || model()->rowCount() == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    // With no current line the row is -1, so a first step down lands on row 6. From row 3, a step
    // up stops at row 0.
    const int row = std::clamp(currentIndex().row() + (delta < 0 ? 7 : -7), 0, model()->rowCount() - 1);
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(model()->index(row, column));
    scrollTo(currentIndex());
    event->accept();
}

void TLineReportGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Band captions span columns: the whole grid repaints.
    if (dx != 0) viewport()->update();
}

// ---------------------------------------------------------------------------

TLineCustomReportViewer::TLineCustomReportViewer(QWidget* parent) : QWidget(parent)
{
    resize(185, 300);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);

    m_topPanel = new QWidget(this);
    // Both filters lead to eventFilter: the panel for the double click that unlocks, the marker
    // for dragging.
    m_topPanel->installEventFilter(this);
    m_marker = new QLabel(QStringLiteral("\u25BC"), m_topPanel);
    m_marker->setObjectName(QStringLiteral("LockMarker"));
    QFont mf = m_marker->font();
    mf.setPointSize(9);
    m_marker->setFont(mf);
    m_marker->setStyleSheet(QStringLiteral("color: maroon"));
    m_marker->setCursor(Qt::SizeHorCursor);
    m_marker->setToolTip(QStringLiteral("Bloquear Columnas"));
    m_marker->move(5, 1);
    m_marker->adjustSize();
    // Inside the strip above the titles, the triangle in its middle.
    m_marker->setAlignment(Qt::AlignCenter);
    m_marker->resize(m_marker->width(), TopMargin - 1);
    m_marker->installEventFilter(this);
    m_status = new QLabel(QStringLiteral(" Generando... "), m_topPanel);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    QFont sf(QStringLiteral("Arial"));
    sf.setPointSize(8);
    m_status->setFont(sf);
    m_status->setStyleSheet(QStringLiteral("color: teal"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_grid = new TLineReportGrid(this);
    m_model = new TLineReportModel(this);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->setFixedWidth(LeftMargin);
    // The two numbers are the old and new screen positions. The report's column order follows, and
    // since the first summary column may have shifted, the whole viewport is repainted.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (m_report) m_report->MoveColumn(from, to);
        m_grid->UpdateFirstSummaryColumn();
        m_marker->move(5, 1);
        m_grid->viewport()->update();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        // Widths set by ShowData itself must not be stored, only those changed afterwards.
        if (m_model->Bound() && !m_binding) StoreColumnWidths();
    });
    LayoutViewer();
}

TLineCustomReportViewer::~TLineCustomReportViewer()
{
    // ReportClosed lets go of the report only while the status text is still showing; a finished
    // report remains set and has its viewing switched off below.
    ReportClosed();
    if (m_report && m_report->ProgressControl() == this) {
        try {
            m_report->SetViewing(false);
        } catch (const std::exception&) {
        }
    }
}

void TLineCustomReportViewer::SetReport(TCustomLineReport* report)
{
    try {
        // The old report is released only if this viewer is still its progress control; another
        // viewer may have taken it over.
        if (m_report && m_report != report && m_report->ProgressControl() == this) {
            TCustomLineReport* old = m_report;
            // Cleared before the calls on the old report, so anything they trigger here finds no
            // report.
            m_report = nullptr;
            old->SetViewing(false);
            old->SetProgressControl(nullptr);
        }
        m_report = report;
        if (report) {
            report->SetViewing(true);
            report->SetProgressControl(this);
            m_status->setText(QStringLiteral(" Generando... "));
        }
    } catch (const std::exception&) {
    }
    LayoutViewer();
}

// Applies the report's fonts, drill-down setting and column widths to the grid and binds the
// model. Does nothing until the report has an active data table.
void TLineCustomReportViewer::ShowData()
{
    if (!m_report || !m_report->DataTable() || !m_report->DataTable()->Active()) return;
    const QFont font = ToQFont(m_report->Font);
    setFont(font);
    m_grid->setFont(font);
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 3);
    // Totals-only reports cannot be drilled, nor can those without a handler.
    m_grid->DrillDownEnabled = m_report->DrillDown.Enabled && m_report->OnDrillDown && !m_report->OnlyTotals;
    // StoreColumnWidths saves all columns at once. Without this flag, setting the first width
    // below would overwrite the stored widths of the columns not yet reached.
    m_binding = true;
    for (TLineReportCol* c : m_report->VisibleColumns())
        if (TField* f = m_report->DataTable()->FindField(c->DataFieldName()))
            f->SetDisplayLabel(QString(c->Title().Caption()).replace(u'|', u' '));
    m_model->Bind(m_report);
    QHeaderView* h = m_grid->horizontalHeader();
    // Room for two caption lines plus the six pixels that hold the underline.
    h->setMinimumHeight(2 * QFontMetrics(ToQFont(m_report->FontTitleCols)).height() + 6);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int w = m_model->Column(i)->Width();
        // A width of 0 leaves the column at the grid's own width, and 64 is widened to 65.
        if (w != 0) m_grid->setColumnWidth(i, w == 64 ? 65 : w);
    }
    m_binding = false;
    m_grid->UpdateFirstSummaryColumn();
    // Must follow the binding, since the titles take up height only while the model is bound.
    LayoutViewer();
    update();
}

void TLineCustomReportViewer::ReportClosed()
{
    // Keeps OnClose and SetViewing from entering this method a second time.
    if (m_closing) return;
    m_closing = true;
    if (OnClose) OnClose(this);
    // The status text is cleared when progress reports -1, so text still present means an
    // unfinished run, and the viewer lets go of that report.
    if (!m_status->text().isEmpty() && m_report && m_report->ProgressControl() == this) {
        TCustomLineReport* r = m_report;
        m_report = nullptr;
        try {
            r->SetViewing(false);
        } catch (const std::exception&) {
        }
    }
    m_model->Unbind();
    m_grid->DrillDownEnabled = false;
    m_titlesHeight = 0;
    m_closing = false;
}

// Finds the band behind a row through the text table and returns null if any link is missing. Text
// ids count from 1, so id 1 is record 0; in that record value 1 is the index into the report's
// bands and value 3 the text. The text is written into the band, which is shared by all its rows.
TLineReportBand* TLineCustomReportViewer::BandOfRow(int row) const
{
    if (!m_report || !m_model->Bound() || row < 0 || row >= m_model->rowCount()) return nullptr;
    TLineReportTable* text = m_report->TextTable();
    if (!text) return nullptr;
    const int id = m_model->TextId(row);
    if (id < 1 || id > text->RecordCount()) return nullptr;
    const TRowValues& values = text->RecordValues(id - 1);
    const int no = static_cast<int>(values.at(1).ToInt64());
    auto& bands = m_report->Bands();
    if (no < 0 || no >= static_cast<int>(bands.size())) return nullptr;
    TLineReportBand* band = bands[no].get();
    band->Text = values.at(3).ToString();
    return band;
}

TLineReportBand* TLineCustomReportViewer::CurrentBand() const { return BandOfRow(m_grid->currentIndex().row()); }

void TLineCustomReportViewer::StoreColumnWidths()
{
    // Saves the width of each bound column, not only the one that was dragged.
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (TLineReportCol* c = m_model->Column(i)) c->SetWidth(m_grid->columnWidth(i));
    if (OnColumnsResized) OnColumnsResized(this);
}

QAbstractItemModel* TLineCustomReportViewer::Model() const { return m_model; }

// Column -1 drills the line without naming a column, so the report gets only the line's key and,
// on a band line, the band.
bool TLineCustomReportViewer::DrillCurrentLine() { return m_grid->DrillAt(-1, m_grid->currentIndex().row()); }

// Locks the columns up to the edge nearest the marker, within 10 pixels. With columns 80 and 60
// wide, the edges lie 80 and 140 past the left margin: a drop at 74 locks one column, a drop at
// 110 is 30 from both and unlocks.
void TLineCustomReportViewer::LockColumnsAt(int x)
{
    if (x <= LeftMargin) {
        m_marker->move(5, 1);
        m_grid->SetLockedColumns(0);
        return;
    }
    QHeaderView* h = m_grid->horizontalHeader();
    int edge = LeftMargin;
    for (int v = 0; v < m_model->columnCount(); ++v) {
        edge += h->sectionSize(h->logicalIndex(v));
        if (std::abs(edge - x) <= 10) {
            // Snaps the centre of the marker onto the edge found.
            m_marker->move(edge - m_marker->width() / 2, 1);
            m_grid->SetLockedColumns(v + 1);
            return;
        }
    }
    m_grid->SetLockedColumns(0);
}

bool TLineCustomReportViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_marker) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Zero or more means a drag is under way and -1 means none. Half the width makes the
            // triangle's centre follow the pointer.
            m_dragOffset = m_marker->width() / 2;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragOffset >= 0) {
            // The event's position is relative to the marker, which itself moves, so it is
            // converted to panel coordinates.
            const int x = m_marker->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()).x();
            const int limit = m_status->x() - m_marker->width();
            // Keeps the marker left of the status label. In a very narrow window the limit would
            // be negative, and the clamp needs its upper bound not below the lower one.
            m_marker->move(std::clamp(x - m_dragOffset, 0, std::max(0, limit)), 1);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragOffset >= 0) {
            m_dragOffset = -1;
            LockColumnsAt(m_marker->x() + m_marker->width() / 2);
            return true;
        }
    } else if (watched == m_topPanel && event->type() == QEvent::MouseButtonDblClick) {
        // Position 0 falls into the left margin, which unlocks and sends the marker home.
        LockColumnsAt(0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TLineCustomReportViewer::Progress(int64_t param)
{
    // The end of the run. ReportClosed later reads the empty text as a finished report.
    if (param == -1) m_status->setText(QString());
    if (m_model->Bound()) {
        m_model->Refresh();
        // Returns once to a remembered line, as soon as enough rows have arrived and only while
        // the current line is still none or the first. With ViewRecNo 50 and ViewRowOffset 10, row
        // 49 becomes current and row 39 goes to the top.
        if (m_report && m_report->ViewRecNo >= 0 && m_grid->currentIndex().row() <= 0 &&
            m_model->rowCount() >= m_report->ViewRecNo) {
            const int row = std::max(0, m_report->ViewRecNo - 1);
            m_grid->setCurrentIndex(m_model->index(row, 0));
            // Comes after setCurrentIndex, which may scroll by itself and would otherwise undo
            // this position.
            m_grid->scrollTo(m_model->index(std::max(0, row - std::max(0, m_report->ViewRowOffset)), 0),
                             QAbstractItemView::PositionAtTop);
            m_report->ViewRecNo = -1;
        }
    }
    if (OnProgressUpdate) OnProgressUpdate(this, static_cast<int>(param));
}

// Turns the report's events into calls. Progress that arrives before the first screen finds the
// model unbound and appends no rows.
void TLineCustomReportViewer::customEvent(QEvent* event)
{
    if (event->type() == TLineReportEvent::FirstScreen()) {
        ShowData();
        return;
    }
    if (event->type() == TLineReportEvent::ReportClosed()) {
        ReportClosed();
        return;
    }
    if (event->type() == TLineReportEvent::Progress()) {
        Progress(static_cast<TLineReportEvent*>(event)->Param);
        return;
    }
    QWidget::customEvent(event);
}

void TLineCustomReportViewer::LayoutViewer()
{
    m_titlesHeight = 0;
    if (m_report && m_model->Bound()) {
        bool first = true;
        for (auto& t : m_report->Titles()) {
            if (!t->Visible) continue;
            // Each visible title takes its text height plus 3 pixels in all, so two titles 14 high
            // need 34. paintEvent advances by the same amount; change both together or the grid
            // will cover the titles.
            m_titlesHeight += QFontMetrics(ToQFont(t->Font())).boundingRect(QStringLiteral("Wg")).height() + 1;
            if (!first || true) m_titlesHeight += 2;
            first = false;
        }
    }
    m_topPanel->setGeometry(0, 0, width(), TopMargin);
    m_status->setGeometry(width() / 2, 0, width() / 2 - 4, TopMargin);
    // A window lower than the strip and titles gives the grid height 0 rather than a negative one.
    m_grid->setGeometry(0, TopMargin + m_titlesHeight, width(), std::max(0, height() - TopMargin - m_titlesHeight));
}

void TLineCustomReportViewer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_report || !m_model->Bound()) return;
    int y = TopMargin;
    for (auto& t : m_report->Titles()) {
        if (!t->Visible) continue;
        const QFont f = ToQFont(t->Font());
        p.setFont(f);
        p.setPen(ToQColor(t->Font().Color));
        const int h = QFontMetrics(f).boundingRect(QStringLiteral("Wg")).height() + 1;
        // Starts just past the row header's width, so the titles line up with the first column.
        p.drawText(QRect(LeftMargin + 2, y + 1, width() - LeftMargin - 2, h),
                   static_cast<int>(HAlign(t->Alignment) | Qt::AlignVCenter | Qt::TextSingleLine), t->Caption);
        y += h + 2;
    }
}

void TLineCustomReportViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutViewer();
}

// The grid handles the arrow keys and Enter, so focus given to the viewer goes straight on to it.
void TLineCustomReportViewer::focusInEvent(QFocusEvent*) { m_grid->setFocus(); }
