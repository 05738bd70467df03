#include "framework/windows/kxDBGrids.h"

#include "framework/data/kxDBErr.h"

#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Reads the fields on another loaded record for a scope (no events).
class TPeekScope {
public:
    TPeekScope(TDataSet* ds, int index) : m_ds(ds)
    {
        if (ds && index != ds->ActiveRecordIndex()) m_old = ds->PeekRecord(index);
    }
    ~TPeekScope()
    {
        if (m_old != -2) m_ds->PeekRecord(m_old);
    }
    // False when the record cannot be read through the fields now.
    bool Ok(int index) const { return m_ds && (m_old != -2 || index == m_ds->ActiveRecordIndex()); }

private:
    TDataSet* m_ds;
    int m_old = -2;
};

uint32_t CurrentBookmark(TDataSet* ds)
{
    const TRecord* r = ds->CurrentRecord();
    return r ? r->Seq : UINT32_MAX;
}

} // namespace

// ---- TColumnTitle / TColumn

QString TColumnTitle::Caption() const
{
    if (m_caption) return *m_caption;
    if (TField* f = m_column->Field()) return f->DisplayLabel();
    return m_column->FieldName();
}

Qt::Alignment TColumnTitle::Alignment() const
{
    return m_alignment ? *m_alignment : Qt::AlignLeft;
}

QColor TColumnTitle::Color() const
{
    if (m_color) return *m_color;
    TkxBaseDBGrid* g = m_column->Grid();
    if (g && g->FixedColor().isValid()) return g->FixedColor();
    return QPalette().color(QPalette::Button);
}

QFont TColumnTitle::Font() const
{
    if (m_font) return *m_font;
    return m_column->Grid() ? m_column->Grid()->TitleFont() : QFont();
}

TColumn::TColumn(TkxBaseDBGrid* grid) : m_grid(grid), m_title(this) {}

void TColumn::SetFieldName(const QString& name)
{
    m_fieldName = name;
    if (m_grid) m_grid->ColumnsChanged();
}

TField* TColumn::Field() const
{
    if (!m_grid || m_fieldName.isEmpty()) return nullptr;
    TDataSet* ds = m_grid->DataSet();
    return ds ? ds->FindField(m_fieldName) : nullptr;
}

Qt::Alignment TColumn::Alignment() const
{
    if (m_alignment) return *m_alignment;
    if (TField* f = Field()) return f->Alignment();
    return Qt::AlignLeft;
}

QColor TColumn::Color() const
{
    if (m_color) return *m_color;
    if (m_grid) return m_grid->palette().color(QPalette::Base);
    return QColor(Qt::white);
}

QFont TColumn::Font() const
{
    if (m_font) return *m_font;
    return m_grid ? m_grid->font() : QFont();
}

int TColumn::Width() const
{
    return m_width ? *m_width : ComputeDefaultWidth();
}

void TColumn::SetWidth(int width)
{
    m_width = width;
    if (m_grid) m_grid->ApplyColumnAttributes();
}

void TColumn::SetVisible(bool v)
{
    m_visible = v;
    if (m_grid) m_grid->ApplyColumnAttributes();
}

int TColumn::ComputeDefaultWidth() const
{
    if (!m_grid) return 64;
    TField* field = Field();
    if (!field) return m_grid->DefaultColWidth();
    int w = field->DisplayWidth();
    const bool bcdOrDate = field->DataType() == TFieldType::BCD || field->DataType() == TFieldType::DateTime ||
                           field->DataType() == TFieldType::Date || field->DataType() == TFieldType::Time;
    if (bcdOrDate && w > 12) w = 12;
    else if (w > 50) w = 50;
    const QFontMetrics fm(Font());
    // No overhang in a scalable font.
    return w * fm.horizontalAdvance(QLatin1Char('0')) + 14;
}

void TColumn::Assign(const TColumn& o)
{
    m_fieldName = o.m_fieldName;
    m_alignment = o.m_alignment;
    m_color = o.m_color;
    m_font = o.m_font;
    m_width = o.m_width;
    m_visible = o.m_visible;
    m_readOnly = o.m_readOnly;
    PickList = o.PickList;
    ButtonStyle = o.ButtonStyle;
    DropDownRows = o.DropDownRows;
    if (o.m_title.CaptionAssigned()) m_title.SetCaption(o.m_title.Caption());
    if (m_grid) m_grid->ColumnsChanged();
}

// ---- TDBGridColumns

TColumn* TDBGridColumns::Add()
{
    if (m_follow) {
        m_items.clear();
        m_follow = false;
    }
    m_items.push_back(std::make_unique<TColumn>(m_grid));
    m_grid->ColumnsChanged();
    return m_items.back().get();
}

void TDBGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    m_items.erase(m_items.begin() + index);
    m_follow = false;
    m_grid->ColumnsChanged();
}

void TDBGridColumns::Clear()
{
    m_items.clear();
    m_follow = true;
    m_grid->ColumnsChanged();
}

void TDBGridColumns::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count()) return;
    auto item = std::move(m_items[static_cast<size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    m_follow = false;
    // The field map is by position: it follows the move.
    m_grid->ColumnsChanged();
}

// ---- TBookmarkList

TDataSet* TBookmarkList::CheckedDataSet() const
{
    TDataSet* ds = m_grid->DataSet();
    if (!ds || !ds->Active())
        throw EDatabaseError(QStringLiteral("No es posible realizar ésta operación en un Dataset cerrado"));
    return ds;
}

bool TBookmarkList::Contains(uint32_t bookmark) const
{
    return std::binary_search(m_items.begin(), m_items.end(), bookmark);
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* ds = m_grid->DataSet();
    if (!ds || !ds->Active() || ds->State() == TDataSetState::Insert) return false;
    return Contains(CurrentBookmark(ds));
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    TDataSet* ds = CheckedDataSet();
    const uint32_t b = CurrentBookmark(ds);
    if (b == UINT32_MAX) return;
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), b);
    const bool present = it != m_items.end() && *it == b;
    if (value == present) return;
    if (value) m_items.insert(it, b);
    else m_items.erase(it);
    m_grid->viewport()->update();
    m_grid->verticalHeader()->viewport()->update();
}

void TBookmarkList::Clear()
{
    if (m_items.empty()) return;
    m_items.clear();
    m_grid->viewport()->update();
    m_grid->verticalHeader()->viewport()->update();
}

bool TBookmarkList::GotoBookmark(uint32_t bookmark) const
{
    TDataSet* ds = CheckedDataSet();
    ds->CheckBrowseMode();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        uint32_t seq = UINT32_MAX;
        {
            const TPeekScope peek(ds, i);
            if (!peek.Ok(i)) return false;
            seq = CurrentBookmark(ds);
        }
        if (seq == bookmark) {
            ds->SetRecNo(i + 1);
            return true;
        }
    }
    return false;
}

// ---- TGridDataLink

void TGridDataLink::AddMapping(int fieldIndex)
{
    if (static_cast<int>(m_fieldMap.size()) >= MaxMappedFields)
        throw EkxException(QStringLiteral("Se ha pedido a la rejilla que despliegue mas de 256 columnas"));
    m_fieldMap.push_back(fieldIndex);
}

void TGridDataLink::ActiveChanged() { m_grid->SetLinkActive(Active()); }
void TGridDataLink::EditingChanged() { m_grid->LinkEditingChanged(); }
void TGridDataLink::RecordChanged(TField* field) { m_grid->LinkRecordChanged(field); }
void TGridDataLink::DataSetChanged() { m_grid->LinkDataChanged(); }
void TGridDataLink::DataSetScrolled() { m_grid->ScrollRows(0); }
void TGridDataLink::LayoutChanged() { m_grid->ColumnsChanged(); }
void TGridDataLink::UpdateData() { m_grid->LinkUpdateData(); }
void TGridDataLink::ControlsDisabledChanged(bool disabled)
{
    if (disabled) return;
    // Whatever happened while the controls were off (another selection
    // read, say) is unknown here: the editor's text belongs to no row now.
    m_grid->ForgetEditorCell();
    m_grid->LinkDataChanged();
}

// ---- TkxGridModel

TkxGridModel::TkxGridModel(TkxBaseDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int TkxGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_grid->m_link.Active()) return 0;
    return TCursorInspect(m_grid->DataSet()).Count();
}

int TkxGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->m_columns.Count();
}

QVariant TkxGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_grid->m_columns.Count()) return {};
    TColumn* col = m_grid->m_columns.Item(index.column());
    switch (role) {
    case Qt::DisplayRole: return m_grid->CellText(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(col->Alignment() | Qt::AlignVCenter);
    case Qt::FontRole: return col->Font();
    case Qt::ForegroundRole: return col->FontColor.isValid() ? QVariant(col->FontColor) : QVariant();
    default: return {};
    }
}

QVariant TkxGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_grid->m_columns.Count()) return {};
        TColumn* col = m_grid->m_columns.Item(section);
        switch (role) {
        case Qt::DisplayRole: return col->Title().Caption();
        case Qt::TextAlignmentRole: return QVariant::fromValue(col->Title().Alignment() | Qt::AlignVCenter);
        case Qt::FontRole: return col->Title().Font();
        case Qt::ForegroundRole:
            return col->Title().FontColor.isValid() ? QVariant(col->Title().FontColor) : QVariant();
        default: return {};
        }
    }
    if (role == Qt::DisplayRole) {
        // The indicator: pencil (editing), asterisk (inserting), arrow
        // (current), dot (selected), arrow and dot (selected and current).
        TDataSet* ds = m_grid->DataSet();
        if (!ds || !ds->Active()) return QString();
        const bool selected = m_grid->SelectedRows().Count() > 0 && m_grid->IsCellHighlighted(0, section, {}, false);
        if (section != ds->ActiveRecordIndex()) return selected ? QStringLiteral("•") : QString();
        switch (ds->State()) {
        case TDataSetState::Edit: return QStringLiteral("✎");
        case TDataSetState::Insert: return QStringLiteral("*");
        default: return selected ? QStringLiteral("▸•") : QStringLiteral("▶");
        }
    }
    return {};
}

void TkxGridModel::Reset()
{
    ForgetToldRows();
    LayoutFromRow = -1;
    NewRowAdded = false;
    beginResetModel();
    endResetModel();
}

void TkxGridModel::RowsChanged(int first, int last, bool indicators)
{
    if (first < 0 || columnCount() == 0) return;
    if (m_toldFirst >= 0 && first >= m_toldFirst && last <= m_toldLast && (!indicators || m_toldIndicators)) return;
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    // The indicator column paints those rows again; told as the model's
    // header change, the view would lay out and paint every row. (The
    // header's own headerDataChanged places the sections without its
    // offset: once the rows are scrolled it paints the wrong place.)
    if (indicators) {
        QHeaderView* h = m_grid->verticalHeader();
        const int top = h->sectionViewportPosition(first);
        const int bottom = h->sectionViewportPosition(last) + h->sectionSize(last);
        h->viewport()->update(0, top, h->viewport()->width(), bottom - top);
    }
    m_toldFirst = first;
    m_toldLast = last;
    m_toldIndicators = indicators;
}

void TkxGridModel::ForgetToldRows()
{
    m_toldFirst = m_toldLast = -1;
    m_toldIndicators = false;
}

void TkxGridModel::RowInserted(int row)
{
    ForgetToldRows();
    // The indicator column would paint all its rows again for a row added:
    // only the rows from the new one down change.
    QHeaderView* indicators = m_grid->verticalHeader();
    QWidget* area = indicators->isVisible() && indicators->viewport()->updatesEnabled() ? indicators->viewport() : nullptr;
    if (area) area->setAttribute(Qt::WA_UpdatesDisabled, true);
    beginInsertRows({}, row, row);
    endInsertRows();
    if (!area) return;
    area->setAttribute(Qt::WA_UpdatesDisabled, false);
    const int top = std::max(0, indicators->sectionViewportPosition(row));
    area->update(QRect(0, top, area->width(), std::max(0, area->height() - top)));
}

// ---- TkxBaseDBGrid

namespace {

// The title row: a grid that draws its own titles paints each section.
class TkxGridTitles : public QHeaderView {
public:
    explicit TkxGridTitles(TkxBaseDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}
    // A title row of a set height: the view asks for the hint's height at
    // every layout, and the base measures every title for it.
    QSize sizeHint() const override
    {
        if (minimumHeight() == maximumHeight()) return {defaultSectionSize(), maximumHeight()};
        return QHeaderView::sizeHint();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!m_grid->PaintTitleCell(painter, rect, logicalIndex)) QHeaderView::paintSection(painter, rect, logicalIndex);
    }

private:
    TkxBaseDBGrid* m_grid;
};

// The indicator column: as wide as the grid sets it. The view asks its
// size hint for its width at every layout; the base works it out from the
// indicators of up to 200 rows, after every row added, for a width that
// cannot change.
class TkxGridIndicators : public QHeaderView {
public:
    explicit TkxGridIndicators(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the view's own.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override
    {
        if (minimumWidth() == maximumWidth()) return {maximumWidth(), defaultSectionSize()};
        return QHeaderView::sizeHint();
    }

protected:
    // A section looks the same wherever it lies: each look (its indicator,
    // size, place among the sections, state, palette, font and style) is
    // drawn once by the header's own paint and copied since, as a line
    // typed paints the sections of the new row and of the row left. A look
    // that lets anything through, a pressed, hovered, selected or sorted
    // section and a section with the model's own look are drawn as before.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        TLook look;
        if (!rect.isValid() || !LookOf(painter, rect, logicalIndex, look)) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        auto it = std::find_if(m_looks.begin(), m_looks.end(), [&look](const auto& l) { return l.first == look; });
        if (it == m_looks.end()) {
            if (m_looks.size() >= 32) m_looks.clear();
            QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setFont(painter->font());
                p.setPen(painter->pen());
                p.setBrush(painter->brush());
                QHeaderView::paintSection(&p, QRect(QPoint(), rect.size()), logicalIndex);
            }
            bool opaque = true;
            for (int y = 0; y < image.height() && opaque; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width() && opaque; ++x) opaque = qAlpha(line[x]) == 255;
            }
            m_looks.emplace_back(std::move(look), opaque ? QPixmap::fromImage(image) : QPixmap());
            it = std::prev(m_looks.end());
        }
        if (it->second.isNull()) QHeaderView::paintSection(painter, rect, logicalIndex);
        else painter->drawPixmap(rect.topLeft(), it->second);
    }

private:
    // What a section's paint depends on.
    struct TLook {
        QString Text;
        QSize Size;
        int Place = 0;
        uint State = 0;
        qint64 Palette = 0;
        QFont Font;
        const QStyle* Style = nullptr;
        int Direction = 0;
        int Alignment = 0;
        bool operator==(const TLook&) const = default;
    };
    // The section's look, when it may be copied.
    bool LookOf(QPainter* painter, const QRect& rect, int logicalIndex, TLook& look) const
    {
        QAbstractItemModel* m = model();
        const QTransform& t = painter->deviceTransform();
        if (!m || isSortIndicatorShown() || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
            t.dy() != std::floor(t.dy()) || painter->device()->devicePixelRatio() != 1 ||
            QApplication::mouseButtons() != Qt::NoButton || viewport()->underMouse() ||
            (selectionModel() && selectionModel()->hasSelection()))
            return false;
        for (int role : {Qt::FontRole, Qt::ForegroundRole, Qt::BackgroundRole, Qt::DecorationRole, Qt::TextAlignmentRole})
            if (m->headerData(logicalIndex, orientation(), role).isValid()) return false;
        QStyleOptionHeader option;
        initStyleOption(&option);
        const int place = visualIndex(logicalIndex);
        look.Text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        look.Size = rect.size();
        look.Place = (place == 0 ? 1 : 0) | (place == count() - 1 ? 2 : 0);
        look.State = uint(option.state) | (isEnabled() ? 0x1000000u : 0u) | (window()->isActiveWindow() ? 0x2000000u : 0u);
        look.Palette = option.palette.cacheKey();
        look.Font = painter->font();
        look.Style = style();
        look.Direction = int(option.direction);
        look.Alignment = int(defaultAlignment()) | (int(textElideMode()) << 16);
        return true;
    }

    mutable std::vector<std::pair<TLook, QPixmap>> m_looks;
};

// While the view lays its children out: the scroll area sets them in place
// and raises the containers of both scroll bars, one after the other, so
// that each raise puts one above the other again and marks it to be painted
// whole, scroll bar and frame beneath, after every row added. The
// containers take no such mark for that time; one that moved, changed its
// size or was shown or hidden is painted afterwards, with the place it left.
class TScrollBarsKept {
public:
    explicit TScrollBarsKept(QAbstractScrollArea* area) : m_area(area)
    {
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            QWidget* c = bar ? bar->parentWidget() : nullptr;
            if (!c || c == area || c->parentWidget() != area || !c->updatesEnabled()) continue;
            m_kept.push_back({c, c->geometry(), c->isVisible()});
            c->setAttribute(Qt::WA_UpdatesDisabled, true);
        }
    }
    ~TScrollBarsKept()
    {
        for (const TKept& k : m_kept) {
            QWidget* c = k.Container;
            if (!c) continue;
            c->setAttribute(Qt::WA_UpdatesDisabled, false);
            if (c->geometry() == k.Geometry && c->isVisible() == k.Visible) continue;
            if (m_area) m_area->update(k.Geometry);
            c->update();
        }
    }
    TScrollBarsKept(const TScrollBarsKept&) = delete;
    TScrollBarsKept& operator=(const TScrollBarsKept&) = delete;

private:
    struct TKept {
        QPointer<QWidget> Container;
        QRect Geometry;
        bool Visible = false;
    };
    QPointer<QAbstractScrollArea> m_area;
    std::vector<TKept> m_kept;
};

// The grid's vertical scroll bar. A change of its value, range or page
// step paints again only where the slider was last painted and where it is
// now, with the line of its outline on either side, instead of the whole
// bar: the groove and the arrows look the same whatever the value, and
// the style fills a groove taller than 95 pixel rows through Qt's thread
// pool, waiting for it, every row added. Nothing is painted when the
// slider stays where it is. With the Fusion style, whose slider and groove
// are shaded across the bar only, every pixel row of the slider's middle
// looks alike: of the slider that moved or changed its length only the
// rows about its two ends are painted (where an end was and where it is,
// with its outline and inner line), not its whole length. That style
// fills the whole bar opaquely, so nothing beneath it (its container, the
// grid's frame, the panel) is painted again with it.
class TGridScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // The style's polish (at the first show, at a change of style) makes the
    // bar see-through again.
    bool event(QEvent* event) override
    {
        const bool done = QScrollBar::event(event);
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            setAttribute(Qt::WA_OpaquePaintEvent, FusionStyle());
        return done;
    }
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange || m_painted.isNull() || m_paintedSize != size()) {
            QScrollBar::sliderChange(change);
            return;
        }
        const QRect now = SliderArea();
        if (now != m_painted) update(ChangedArea(m_painted, now));
    }
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        m_painted = SliderArea();
        m_paintedSize = size();
    }

private:
    bool FusionStyle() const { return style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0; }
    // What a slider moved from `was` to `now` changes in the bar.
    QRegion ChangedArea(const QRect& was, const QRect& now) const
    {
        const QRegion both = QRegion(was) | now;
        if (!FusionStyle()) return both;
        // The rows (columns) from an end's outline inward that are not yet
        // the slider's middle.
        constexpr int kEnd = 3;
        const bool vertical = orientation() == Qt::Vertical;
        const auto band = [&](int from, int to) {
            return vertical ? QRect(QPoint(std::min(was.left(), now.left()), from), QPoint(std::max(was.right(), now.right()), to))
                            : QRect(QPoint(from, std::min(was.top(), now.top())), QPoint(to, std::max(was.bottom(), now.bottom())));
        };
        const auto start = [vertical](const QRect& r) { return vertical ? r.top() : r.left(); };
        const auto end = [vertical](const QRect& r) { return vertical ? r.bottom() : r.right(); };
        const QRect first = band(std::min(start(was), start(now)), std::max(start(was), start(now)) + kEnd);
        const QRect last = band(std::min(end(was), end(now)) - kEnd, std::max(end(was), end(now)));
        return both & (QRegion(first) | last);
    }
    QRect SliderArea() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        return orientation() == Qt::Vertical ? r.adjusted(0, -1, 0, 1) : r.adjusted(-1, 0, 1, 0);
    }
    QRect m_painted;
    QSize m_paintedSize;
};

} // namespace

TkxBaseDBGrid::TkxBaseDBGrid(QWidget* parent)
    : QTableView(parent), m_link(this), m_columns(this), m_selectedRows(this), m_model(new TkxGridModel(this))
{
    setHorizontalHeader(new TkxGridTitles(this));
    setVerticalHeader(new TkxGridIndicators(this));
    // The vertical scroll bar replaced keeps the view's links to it.
    auto* bar = new TGridScrollBar(Qt::Vertical, this);
    setVerticalScrollBar(bar);
    connect(bar, &QScrollBar::actionTriggered, this, &TkxBaseDBGrid::verticalScrollbarAction);
    connect(bar, &QScrollBar::valueChanged, this, &TkxBaseDBGrid::verticalScrollbarValueChanged);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // The view keeps room for the grid lines and strokes them with no pen:
    // paintEvent fills them.
    setGridStyle(Qt::NoPen);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    m_titleFont = font();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) { TitleClick(logical); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (m_movingSection) return;
        m_movingSection = true;
        // The columns take the new order; the header goes back to identity.
        horizontalHeader()->moveSection(to, from);
        m_movingSection = false;
        ColumnMoved(from, to);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncing || m_movingSection) return;
        ColumnResized(logical, size);
    });
    SetOptions(m_options);
    // The grid and its cell editor are left together.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && !inside(now)) GridExit();
    });
}

TkxBaseDBGrid::~TkxBaseDBGrid()
{
    m_link.SetDataSource(nullptr);
}

void TkxBaseDBGrid::SetDataSource(TDataSource* source)
{
    m_selectedRows.Clear();
    m_link.SetDataSource(source);
    SetLinkActive(m_link.Active());
}

void TkxBaseDBGrid::SetOptions(TDBGridOptions options)
{
    if (options & dgRowSelect) options &= ~(dgEditing | dgAlwaysShowEditor);
    const bool leftMulti = (m_options & dgMultiSelect) && !(options & dgMultiSelect);
    m_options = options;
    if (leftMulti) m_selectedRows.Clear();
    horizontalHeader()->setVisible(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    setShowGrid((options & dgColLines) || (options & dgRowLines));
    horizontalHeader()->setSectionResizeMode((options & dgColumnResize) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
    setSelectionBehavior((options & dgRowSelect) ? SelectRows : SelectItems);
    // Tab and Shift+Tab reach the grid's keys (also from the cell editor)
    // instead of moving the focus to the next control.
    setTabKeyNavigation(options & dgTabs);
    if (!(options & dgEditing)) HideEditor();
    viewport()->update();
}

void TkxBaseDBGrid::SetTitleFont(const QFont& f)
{
    m_titleFont = f;
    horizontalHeader()->setFont(f);
}

int TkxBaseDBGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }
void TkxBaseDBGrid::SetDefaultRowHeight(int height) { verticalHeader()->setDefaultSectionSize(height); }

int TkxBaseDBGrid::VisibleRowCount() const
{
    const int h = std::max(1, DefaultRowHeight());
    return std::max(1, viewport()->height() / h);
}

void TkxBaseDBGrid::ColumnsChanged()
{
    if (m_syncing) return;
    m_editorLoaded = false;
    BuildFieldMap();
    m_model->Reset();
    ApplyColumnAttributes();
    SyncCurrent();
}

void TkxBaseDBGrid::BuildFieldMap()
{
    m_link.ClearMapping();
    TDataSet* ds = DataSet();
    if (m_columns.FollowsDataSet()) {
        m_columns.m_items.clear();
        if (ds) {
            for (TField* f : ds->Fields()) {
                if (!f->Visible()) continue;
                auto col = std::make_unique<TColumn>(this);
                col->m_fieldName = f->FieldName();
                m_columns.m_items.push_back(std::move(col));
            }
        }
    }
    for (int i = 0; i < m_columns.Count(); ++i) {
        TField* f = m_columns.Item(i)->Field();
        m_link.AddMapping(f && ds ? static_cast<int>(ds->Fields().indexOf(f)) : -1);
    }
}

bool TkxBaseDBGrid::IsCellHighlighted(int dataCol, int dataRow, const QString&, bool selectedCell)
{
    TDataSet* ds = DataSet();
    if ((m_options & dgMultiSelect) && ds && ds->Active() && dataRow >= 0 && dataRow < ds->RecordCount()) {
        const TPeekScope peek(ds, dataRow);
        if (peek.Ok(dataRow) && m_selectedRows.CurrentRowSelected()) return true;
    }
    return selectedCell && ((m_options & dgAlwaysShowSelection) || hasFocus());
}

void TkxBaseDBGrid::RebuildLayout()
{
    ColumnsChanged();
}

void TkxBaseDBGrid::SetLinkActive(bool active)
{
    ForgetEditorCell();
    m_inserting = false;
    HideEditor();
    ColumnsChanged();
}

void TkxBaseDBGrid::ScrollRows(int)
{
    m_model->NewRowAdded = false;
    if (m_model->rowCount() != verticalHeader()->count()) m_model->Reset();
    else {
        viewport()->update();
        verticalHeader()->viewport()->update();
    }
    SyncCurrent();
}

void TkxBaseDBGrid::doItemsLayout()
{
    m_model->ForgetToldRows();
    const int from = std::exchange(m_model->LayoutFromRow, -1);
    if (from < 0) {
        QTableView::doItemsLayout();
        return;
    }
    updateGeometries();
    if (!verticalHeader()->updatesEnabled()) verticalHeader()->setUpdatesEnabled(true);
    const int top = std::max(0, rowViewportPosition(from));
    viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

void TkxBaseDBGrid::updateGeometries()
{
    m_model->ForgetToldRows();
    const TScrollBarsKept kept(this);
    QHeaderView* rows = verticalHeader();
    const int top = rows->offset(), left = horizontalHeader()->offset();
    const int value = verticalScrollBar()->value();
    // The indicator column's pixels stay as they are while the view lays
    // out; they follow the rows below (painted whole when the layout
    // changed the column's size).
    QWidget* indicators = rows->viewport();
    const bool holdIndicators = indicators->updatesEnabled() && indicators->children().isEmpty();
    const QSize indicatorsSize = indicators->size();
    if (holdIndicators) indicators->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::updateGeometries();
    // Scrolling by items, the view places the headers again from the scroll
    // bars' values: a bar whose maximum grew under its value (the last row
    // shown whole) moves the rows' offset without scrolling their pixels,
    // so the rows already drawn would lie where they were. While the bar's
    // value is the same and the rows' old offset still lies within their
    // length, the rows keep that offset (what is drawn stays right, and a
    // scroll to the row added after it moves the pixels once, by the whole
    // move); otherwise they are moved as a scroll moves them (their pending
    // paints and the cell editor with them).
    const bool keepRows = rows->offset() != top && verticalScrollBar()->value() == value && top >= 0 &&
                          top <= std::max(0, rows->length() - viewport()->height());
    if (keepRows) rows->setOffset(top);
    const int dy = top - rows->offset();
    if (holdIndicators) {
        indicators->setAttribute(Qt::WA_UpdatesDisabled, false);
        if (indicators->size() != indicatorsSize) indicators->update();
        else if (dy) indicators->scroll(0, dy);
    }
    const int dx = isRightToLeft() ? horizontalHeader()->offset() - left : left - horizontalHeader()->offset();
    if (dx || dy) viewport()->scroll(dx, dy);
}

void TkxBaseDBGrid::paintEvent(QPaintEvent* event)
{
    m_model->ForgetToldRows();
    QTableView::paintEvent(event);
    PaintGridLines(event->region());
}

void TkxBaseDBGrid::PaintGridLines(const QRegion& region)
{
    QHeaderView* rows = verticalHeader();
    QHeaderView* cols = horizontalHeader();
    if (!showGrid() || rows->count() == 0 || cols->count() == 0 || !itemDelegate()) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool leftTopLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const bool rightToLeft = isRightToLeft();
    // The lines end on the last pixel of the last column and row (the view's
    // strokes left a stray pixel beside each column's line below the last
    // row).
    const int lastX = cols->length() - cols->offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows->length() - rows->offset() - 1;
    QPainter painter(viewport());
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), lastY));
        if (rightToLeft) area.setLeft(std::max(area.left(), viewport()->width() - lastX));
        else area.setRight(std::min(area.right(), lastX));
        if (!area.isValid()) continue;
        int left = cols->visualIndexAt(area.left()), right = cols->visualIndexAt(area.right());
        if (rightToLeft) std::swap(left, right);
        if (left == -1) left = 0;
        if (right == -1) right = cols->count() - 1;
        int bottom = rows->visualIndexAt(area.bottom());
        if (bottom == -1) bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(area.top());
        if (top == -1 || top > bottom) continue;
        for (int v = top; v <= bottom; ++v) {
            const int row = rows->logicalIndex(v);
            if (rows->isSectionHidden(row)) continue;
            painter.fillRect(QRect(area.left(), rowViewportPosition(row) + rowHeight(row) - 1, area.width(), 1), color);
        }
        for (int h = left; h <= right; ++h) {
            const int col = cols->logicalIndex(h);
            if (cols->isSectionHidden(col)) continue;
            const int x = columnViewportPosition(col) + (rightToLeft ? 0 : columnWidth(col) - 1);
            painter.fillRect(QRect(x, area.top(), 1, area.height()), color);
        }
        if (leftTopLines && cols->isHidden())
            painter.fillRect(QRect(area.left(), rowViewportPosition(rows->logicalIndex(top)), area.width(), 1), color);
        if (leftTopLines && rows->isHidden())
            painter.fillRect(QRect(columnViewportPosition(cols->logicalIndex(left)), area.top(), 1, area.height()), color);
    }
}

void TkxBaseDBGrid::scrollContentsBy(int dx, int dy)
{
    m_model->ForgetToldRows();
    QTableView::scrollContentsBy(dx, dy);
}

bool TkxBaseDBGrid::event(QEvent* event)
{
    // A queued call: the scroll area lays its children out again after a
    // scroll bar's range changed (every row added).
    if (event->type() == QEvent::MetaCall) {
        const TScrollBarsKept kept(this);
        return QTableView::event(event);
    }
    return QTableView::event(event);
}

void TkxBaseDBGrid::ApplyColumnAttributes()
{
    m_syncing = true;
    for (int i = 0; i < m_columns.Count(); ++i) {
        TColumn* c = m_columns.Item(i);
        setColumnHidden(i, !c->Visible());
        if (c->Visible()) horizontalHeader()->resizeSection(i, c->Width());
    }
    m_syncing = false;
}

void TkxBaseDBGrid::LinkDataChanged()
{
    TDataSet* ds = DataSet();
    if (ds && ds->ControlsDisabled()) return;
    // The change that comes with a new record whose row was just added
    // changes that row alone; any other, every row.
    const bool newRow = std::exchange(m_model->NewRowAdded, false);
    if (newRow && ds && ds->State() == TDataSetState::Insert && m_model->rowCount() == verticalHeader()->count())
        m_model->RowsChanged(ds->ActiveRecordIndex(), ds->ActiveRecordIndex());
    else
        m_model->Reset();
    SyncCurrent();
}

void TkxBaseDBGrid::LinkRecordChanged(TField* field)
{
    TDataSet* ds = DataSet();
    if (!ds || ds->ControlsDisabled()) return;
    m_model->NewRowAdded = false;
    const int row = ds->ActiveRecordIndex();
    // The model counts the dataset's rows while the link is active, so only
    // an inactive link (no rows in the model) with rows in the dataset
    // differs: a line's rules change its fields two hundred times, and each
    // change would count the rows twice.
    if (!m_link.Active() && TCursorInspect(ds).Count() != 0) m_model->Reset();
    // A field's value leaves the row's indicator as it was.
    else m_model->RowsChanged(row, row, !field);
    if (!EditorMode()) return;
    // The cell's own value changed (or the whole record): the editor shows
    // it. Another field's change keeps what the user is typing, and loads
    // the cell again only when it changed with that field: looked at once,
    // at the next turn of the event loop, however many fields the rules of
    // a line change in one turn.
    if (!field || field == GetSelectedField()) {
        LoadEditor();
        return;
    }
    if (std::exchange(m_editorCheckQueued, true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_editorCheckQueued = false;
            if (EditorMode() && !EditorTextChanged() && EditorCellOutdated()) LoadEditor();
        },
        Qt::QueuedConnection);
}

void TkxBaseDBGrid::LinkEditingChanged()
{
    TDataSet* ds = DataSet();
    if (!ds || ds->ControlsDisabled() || !m_link.Active()) {
        LinkDataChanged();
    } else {
        // Only the active record's row changes: its look, or the new
        // record's row added (appended or inserted) or taken away again.
        const int shown = verticalHeader()->count();
        const int rows = m_model->rowCount();
        const int row = ds->ActiveRecordIndex();
        if (rows == shown && row >= 0) {
            m_model->RowsChanged(row, row);
        } else if (rows == shown + 1 && ds->State() == TDataSetState::Insert && row >= 0 && row < rows) {
            const int left = currentIndex().row();
            m_model->RowInserted(row);
            // The rows from the new one down moved; the row left changed
            // only its look, if the current row has one of its own.
            m_model->LayoutFromRow = left >= 0 && CurrentRowLooksApart() ? std::min(left, row) : row;
            m_model->NewRowAdded = true;
        } else {
            m_model->Reset();
        }
        SyncCurrent();
        // Placing the current row laid the rows out; a layout still to come
        // (the grid hidden) paints every row.
        m_model->LayoutFromRow = -1;
    }
    const bool inserting = ds && ds->State() == TDataSetState::Insert;
    const bool started = inserting && !m_inserting;
    m_inserting = inserting;
    if (started) StartNewRow();
}

void TkxBaseDBGrid::LinkUpdateData()
{
    WriteEditorText();
}

void TkxBaseDBGrid::SyncCurrent()
{
    TDataSet* ds = DataSet();
    if (!ds || !m_link.Active() || m_columns.Count() == 0) return;
    const int row = ds->ActiveRecordIndex();
    if (row < 0) {
        // No record to edit (an empty result): the editor's text goes nowhere.
        HideEditor();
        return;
    }
    const int col = std::clamp(m_selectedIndex, 0, m_columns.Count() - 1);
    const QModelIndex idx = m_model->index(row, col);
    if (!idx.isValid()) return;
    const bool was = m_syncing;
    m_syncing = true;
    setCurrentIndex(idx);
    scrollTo(idx);
    m_syncing = was;
    PlaceEditor();
}

void TkxBaseDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid()) return;
    if (current.column() != m_selectedIndex) SetSelectedIndex(current.column());
    TDataSet* ds = DataSet();
    if (ds && current.row() != ds->ActiveRecordIndex()) MoveToRecord(current.row());
}

void TkxBaseDBGrid::MoveToRecord(int recIndex)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (recIndex == ds->ActiveRecordIndex()) {
        // A click on the row being edited or added (the blank new row too) keeps it.
        SyncCurrent();
        return;
    }
    CancelUnchangedAppend();
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert) ds->CheckBrowseMode();
    if (recIndex >= 0 && recIndex < ds->RecordCount()) ds->SetRecNo(recIndex + 1);
    SyncCurrent();
}

TField* TkxBaseDBGrid::GetColumnField(int dataColumn) const
{
    const std::vector<int>& map = m_link.FieldMap();
    if (dataColumn < 0 || dataColumn >= static_cast<int>(map.size())) return nullptr;
    const int i = map[static_cast<size_t>(dataColumn)];
    TDataSet* ds = DataSet();
    if (i < 0 || !ds || i >= ds->Fields().size()) return nullptr;
    return ds->Fields().at(i);
}

TField* TkxBaseDBGrid::GetSelectedField()
{
    return GetColumnField(m_selectedIndex);
}

void TkxBaseDBGrid::SetSelectedField(TField* field)
{
    if (!field) return;
    for (int i = 0; i < m_columns.Count(); ++i)
        if (GetColumnField(i) == field) {
            SetSelectedIndex(i);
            return;
        }
}

void TkxBaseDBGrid::SetSelectedIndex(int index)
{
    if (index < 0 || index >= std::max(1, m_columns.Count())) return;
    if (index == m_selectedIndex) {
        SyncCurrent();
        return;
    }
    if (OnColExit && m_selectedIndex < m_columns.Count()) OnColExit(m_columns.Item(m_selectedIndex));
    WriteEditorText();
    m_selectedIndex = index;
    SyncCurrent();
    if (OnColEnter && index < m_columns.Count()) OnColEnter(m_columns.Item(index));
}

QString TkxBaseDBGrid::CellEditMask(int dataColumn) const
{
    QString mask;
    TField* f = GetColumnField(dataColumn);
    if (m_link.Active() && f) mask = f->EditMask();
    if (dataColumn >= 0 && dataColumn < m_columns.Count() && !m_columns.Item(dataColumn)->EditMask.isEmpty())
        mask = m_columns.Item(dataColumn)->EditMask;
    return mask;
}

void TkxBaseDBGrid::CalculateEditedRecord() const
{
    TDataSet* ds = DataSet();
    if (!ds || (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert)) return;
    // Reading one calculated field brings them all up to date.
    for (TField* f : ds->Fields())
        if (f->Calculated()) {
            (void)f->Value();
            return;
        }
}

QString TkxBaseDBGrid::CellText(int row, int dataColumn)
{
    TField* f = GetColumnField(dataColumn);
    TDataSet* ds = DataSet();
    if (!f || !ds) return {};
    if (row != ds->ActiveRecordIndex()) CalculateEditedRecord();
    const TPeekScope peek(ds, row);
    if (!peek.Ok(row)) return TCursorInspect(ds).Value(row, f).ToString();
    return FormattedDisplayText(f);
}

bool TkxBaseDBGrid::ColumnTabStop(int dataColumn) const
{
    return dataColumn >= 0 && dataColumn < m_columns.Count() && m_columns.Item(dataColumn)->Visible();
}

int TkxBaseDBGrid::FirstTabStopColumn() const
{
    for (int i = 0; i < m_columns.Count(); ++i)
        if (ColumnTabStop(i)) return i;
    return 0;
}

void TkxBaseDBGrid::StartNewRow()
{
    try {
        SetSelectedIndex(FirstTabStopColumn());
    } catch (...) {
        // the new row stays
    }
}

// ---- keys

bool TkxBaseDBGrid::CanModifyDataSet() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() && ds->CanModify() && !m_readOnly && !m_link.ReadOnly();
}

void TkxBaseDBGrid::ClearSelectionUnlessKept()
{
    if (!KeepSelection) m_selectedRows.Clear();
}

void TkxBaseDBGrid::CancelUnchangedAppend()
{
    TDataSet* ds = DataSet();
    if (ds && ds->State() == TDataSetState::Insert && !ds->Modified()) ds->Cancel();
}

void TkxBaseDBGrid::MoveRows(int distance, bool select)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || distance == 0) return;
    if (ds->State() == TDataSetState::Insert && !ds->Modified()) {
        ds->Cancel();
        if (distance > 0) return; // the appended row was the last one
        distance = distance < 0 ? distance + 1 : distance;
        if (distance == 0) return;
    }
    WriteEditorText();
    ds->CheckBrowseMode();
    if (select && (m_options & dgMultiSelect)) m_selectedRows.SetCurrentRowSelected(true);
    ds->MoveBy(distance);
    if (select && (m_options & dgMultiSelect)) m_selectedRows.SetCurrentRowSelected(true);
}

bool TkxBaseDBGrid::GridKeyDown(int key, Qt::KeyboardModifiers mods)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return false;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool rowSelect = m_options & dgRowSelect;
    const int visible = VisibleRowCount();
    const auto appendAtEnd = [&] {
        if (!CanModifyDataSet() || !(m_options & dgEditing)) return;
        if (ds->State() == TDataSetState::Insert) return;
        ds->Append();
        StartNewRow();
    };
    switch (key) {
    case Qt::Key_Up:
        if (ctrl) {
            ClearSelectionUnlessKept();
            const int top = rowAt(0);
            if (top >= 0) MoveRows(top - ds->ActiveRecordIndex(), false);
        } else {
            if (!(shift && (m_options & dgMultiSelect))) ClearSelectionUnlessKept();
            MoveRows(-1, shift);
        }
        return true;
    case Qt::Key_Down:
        if (ctrl) {
            ClearSelectionUnlessKept();
            int bottom = rowAt(viewport()->height() - 1);
            if (bottom < 0) bottom = ds->RecordCount() - 1;
            MoveRows(bottom - ds->ActiveRecordIndex(), false);
        } else {
            if (!(shift && (m_options & dgMultiSelect))) ClearSelectionUnlessKept();
            // What the cell's editor holds counts as typed: a new row whose
            // only change is still in the editor is written too.
            WriteEditorText();
            if (ds->State() == TDataSetState::Insert && !ds->Modified()) return true;
            ds->CheckBrowseMode();
            if (IsLastRecord(ds) || ds->IsEmpty()) appendAtEnd();
            else MoveRows(1, shift);
        }
        return true;
    case Qt::Key_PageUp:
        ClearSelectionUnlessKept();
        MoveRows(-visible, false);
        return true;
    case Qt::Key_PageDown:
        ClearSelectionUnlessKept();
        MoveRows(visible, false);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl || rowSelect) {
            ClearSelectionUnlessKept();
            CancelUnchangedAppend();
            ds->CheckBrowseMode();
            key == Qt::Key_Home ? ds->First() : ds->Last();
        } else {
            SetSelectedIndex(key == Qt::Key_Home ? 0 : m_columns.Count() - 1);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (rowSelect) {
            ClearSelectionUnlessKept();
            MoveRows(key == Qt::Key_Left ? -1 : 1, false);
        } else {
            int i = m_selectedIndex;
            const int step = key == Qt::Key_Left ? -1 : 1;
            do i += step;
            while (i >= 0 && i < m_columns.Count() && !m_columns.Item(i)->Visible());
            if (i >= 0 && i < m_columns.Count()) SetSelectedIndex(i);
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!(m_options & dgTabs)) return false;
        const bool back = key == Qt::Key_Backtab || shift;
        const auto nextStop = [&](int from) {
            int i = from;
            while (i >= 0 && i < m_columns.Count() && !ColumnTabStop(i)) i += back ? -1 : 1;
            return i;
        };
        const int i = nextStop(m_selectedIndex + (back ? -1 : 1));
        if (i >= 0 && i < m_columns.Count()) {
            SetSelectedIndex(i);
        } else if (back) {
            if (ds->ActiveRecordIndex() > 0) {
                MoveRows(-1, false);
                const int last = nextStop(m_columns.Count() - 1);
                SetSelectedIndex(last >= 0 ? last : m_columns.Count() - 1);
            }
        } else {
            WriteEditorText();
            ds->CheckBrowseMode();
            if (IsLastRecord(ds) || ds->IsEmpty()) appendAtEnd();
            else {
                MoveRows(1, false);
                SetSelectedIndex(FirstTabStopColumn());
            }
        }
        return true;
    }
    case Qt::Key_Insert:
        if (mods != Qt::NoModifier) return false;
        ClearSelectionUnlessKept();
        if (CanModifyDataSet() && (m_options & dgEditing)) {
            WriteEditorText();
            ds->CheckBrowseMode();
            ds->Insert();
            StartNewRow();
        }
        return true;
    case Qt::Key_Delete:
        if (!ctrl) return false;
        DeleteRecords();
        return true;
    case Qt::Key_Escape:
        ClearSelectionUnlessKept();
        // First the cell's typed text, then the record's edit or the new row.
        if (CancelEditorText()) return true;
        if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert) {
            HideEditor();
            ds->Cancel();
        } else if (EditorMode() && !(m_options & dgAlwaysShowEditor)) {
            HideEditor();
        } else {
            return false;
        }
        return true;
    case Qt::Key_F2:
        SetEditorMode(!EditorMode());
        return true;
    default: return false;
    }
}

void TkxBaseDBGrid::DeleteRecords()
{
    TDataSet* ds = DataSet();
    if (!CanModifyDataSet() || !ds || ds->IsEmpty()) return;
    const int selected = m_selectedRows.Count();
    if (m_options & dgConfirmDelete) {
        const QString q = selected < 2 ? QStringLiteral("¿Desea eliminar el registro?")
                                       : QStringLiteral("¿Desea eliminar todos los registros seleccionados?");
        if (ShowMessageDlg(q, TMsgDlgType::mtConfirmation, mbOKCancel, 0) != mrOk) return;
    }
    if (ds->State() == TDataSetState::Insert) {
        ds->Cancel();
        return;
    }
    if (selected > 0) {
        const TDisableControlsScope scope(ds);
        for (int i = m_selectedRows.Count() - 1; i >= 0; --i)
            if (m_selectedRows.GotoBookmark(m_selectedRows.Item(i))) ds->Delete();
        m_selectedRows.Clear();
    } else {
        ds->Delete();
    }
}

void TkxBaseDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_link.Active() && GridKeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    // Typing a character opens the editor with it.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && (m_options & dgEditing) && !m_readOnly &&
        CanEditModify()) {
        SetEditorMode(true);
        if (m_editor && m_editor->LineEditor()) {
            m_editor->LineEditor()->selectAll();
            QCoreApplication::sendEvent(m_editor->LineEditor(), event);
        }
        return;
    }
    event->ignore();
}

// ---- mouse

void TkxBaseDBGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    TDataSet* ds = DataSet();
    if (event->button() == Qt::LeftButton && idx.isValid() && (m_options & dgMultiSelect) && m_link.Active() &&
        ds) {
        MoveToRecord(idx.row());
        SetSelectedIndex(idx.column());
        if ((event->modifiers() & Qt::ControlModifier) || ClickTogglesSelection)
            m_selectedRows.SetCurrentRowSelected(!m_selectedRows.CurrentRowSelected());
        else
            m_selectedRows.Clear();
        CellClick(idx.column());
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && idx.isValid()) CellClick(idx.column());
}

void TkxBaseDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
}

void TkxBaseDBGrid::TitleClick(int dataColumn)
{
    if (OnTitleClick && dataColumn >= 0 && dataColumn < m_columns.Count()) OnTitleClick(m_columns.Item(dataColumn));
}

void TkxBaseDBGrid::CellClick(int dataColumn)
{
    if (OnCellClick && dataColumn >= 0 && dataColumn < m_columns.Count()) OnCellClick(m_columns.Item(dataColumn));
}

void TkxBaseDBGrid::ColumnMoved(int from, int to)
{
    if (m_columns.FollowsDataSet()) {
        // The built columns become the grid's own so that the order holds.
        m_columns.m_follow = false;
    }
    m_columns.Move(from, to);
    if (m_selectedIndex == from) m_selectedIndex = to;
    ColumnsChanged();
    if (OnColumnMoved) OnColumnMoved(from, to);
}

void TkxBaseDBGrid::ColumnResized(int dataColumn, int width)
{
    if (dataColumn < 0 || dataColumn >= m_columns.Count()) return;
    m_syncing = true;
    m_columns.Item(dataColumn)->m_width = width;
    m_syncing = false;
}

// ---- the cell editor

QFont TkxBaseDBGrid::CurrentColumnFont()
{
    return m_selectedIndex < m_columns.Count() ? m_columns.Item(m_selectedIndex)->Font() : font();
}

bool TkxBaseDBGrid::CurrentColumnHasEllipsis()
{
    return m_selectedIndex < m_columns.Count() &&
           m_columns.Item(m_selectedIndex)->ButtonStyle == TColumnButtonStyle::cbsEllipsis;
}

void TkxBaseDBGrid::EditButtonClick()
{
    if (OnEditButtonClick && m_selectedIndex < m_columns.Count()) OnEditButtonClick(m_columns.Item(m_selectedIndex));
}

bool TkxBaseDBGrid::CanEditModify()
{
    if (!CanModifyDataSet() || !(m_options & dgEditing)) return false;
    if (m_selectedIndex >= m_columns.Count() || m_columns.Item(m_selectedIndex)->ReadOnly()) return false;
    TField* f = GetSelectedField();
    return f && f->CanModify();
}

QStringList TkxBaseDBGrid::CurrentColumnPickList()
{
    return m_selectedIndex < m_columns.Count() ? m_columns.Item(m_selectedIndex)->PickList : QStringList();
}

void TkxBaseDBGrid::GridExit()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || SkipExitHandling()) return;
    try {
        if ((m_options & dgCancelOnExit) && ds->State() == TDataSetState::Insert && !ds->Modified())
            ds->Cancel();
        else
            WriteEditorText();
    } catch (const std::exception& e) {
        // The grid is being left: the error is shown and the focus goes on.
        HandleApplicationException(this, e);
    }
}

QString TkxBaseDBGrid::CurrentEditText()
{
    TField* f = GetSelectedField();
    return f ? f->Text() : QString();
}

bool TkxBaseDBGrid::EditorMode() const
{
    return m_editor && m_editor->isVisible();
}

void TkxBaseDBGrid::SetEditorMode(bool on)
{
    if (!on) {
        WriteEditorText();
        HideEditor();
        return;
    }
    if (!(m_options & dgEditing) || !m_link.Active() || !GetSelectedField()) return;
    if (!m_editor) {
        m_editor = new TkxDBGridInplaceEdit(this, this);
        // It lies over its cell inside the rows' area: rows scrolled move
        // their pixels instead of being painted again.
        m_editor->setParent(viewport());
    }
    const bool wasOpen = EditorMode();
    m_editorMode = true;
    PlaceEditor();
    // Opening loads the cell; an editor already open keeps what was typed.
    if (!wasOpen) LoadEditor();
    m_editor->show();
    m_editor->Editor()->setFocus(Qt::OtherFocusReason);
}

void TkxBaseDBGrid::PlaceEditor()
{
    if (!m_editor || !m_editorMode) return;
    TDataSet* ds = DataSet();
    if (!ds) return;
    const QModelIndex idx = m_model->index(ds->ActiveRecordIndex(), m_selectedIndex);
    const QRect r = visualRect(idx);
    if (!idx.isValid() || r.isEmpty()) return;
    m_editor->setGeometry(r);
    // Another cell (or the same one after the rows were replaced) is loaded;
    // the same cell keeps what the user typed.
    if (m_editorCell != CurrentCell() || !EditorTextChanged()) LoadEditor();
}

TkxBaseDBGrid::TEditorCell TkxBaseDBGrid::CurrentCell() const
{
    TEditorCell cell;
    cell.Generation = m_generation;
    cell.Column = m_selectedIndex;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return cell;
    cell.NewRecord = ds->State() == TDataSetState::Insert;
    if (!cell.NewRecord) cell.Record = CurrentBookmark(ds);
    return cell;
}

void TkxBaseDBGrid::LoadEditor()
{
    if (!m_editor) return;
    // The cell loaded already, untouched, with the same text, mask and
    // state: loading it again changes nothing the user sees but clears the
    // status bar's text as every load does. A line's rules change its
    // fields many times over, and each change would load the editor again.
    if (m_editorLoaded && m_editorCell == CurrentCell() && !EditorTextChanged() && !EditorCellOutdated() &&
        (!m_editor->AutoSelect || m_editor->WholeTextSelected())) {
        m_editor->KeepContents();
        return;
    }
    m_editorLoaded = true;
    m_editor->UpdateContents();
    m_model->EditorSourceText = CurrentEditText();
    m_model->EditorSourceMask = CellEditMask(m_selectedIndex);
    m_model->EditorUnchangeable = m_editor->Unchangeable();
    m_editor->SetEditMask(m_model->EditorSourceMask);
    // A text field takes no more characters than it holds.
    TField* f = GetSelectedField();
    const bool sized = f && f->DataType() == TFieldType::String && f->Size() > 0;
    m_editor->SetMaxLength(sized ? f->Size() : 0);
    // The whole text selected: what the user types replaces it.
    if (m_editor->AutoSelect) m_editor->SelectAll();
    m_editorCell = CurrentCell();
    m_editorLoadedText = m_editor->Text();
}

bool TkxBaseDBGrid::EditorTextChanged() const
{
    return EditorMode() && m_editor->Text() != m_editorLoadedText;
}

bool TkxBaseDBGrid::EditorCellOutdated()
{
    return m_editorCell != CurrentCell() || CurrentEditText() != m_model->EditorSourceText ||
           CellEditMask(m_selectedIndex) != m_model->EditorSourceMask || m_editor->Unchangeable() != m_model->EditorUnchangeable;
}

bool TkxBaseDBGrid::CancelEditorText()
{
    if (!EditorTextChanged()) return false;
    LoadEditor();
    return true;
}

void TkxBaseDBGrid::ForgetEditorCell()
{
    ++m_generation;
}

void TkxBaseDBGrid::HideEditor()
{
    m_editorMode = false;
    m_editorLoaded = false;
    if (m_editor && m_editor->isVisible()) {
        // The grid takes the focus first: hiding a focused editor would
        // pass the focus on as a Tab does (a move to the next cell).
        if (m_editor->Editor()->hasFocus()) setFocus(Qt::OtherFocusReason);
        m_editor->hide();
    }
}

void TkxBaseDBGrid::WriteEditorText()
{
    if (!EditorTextChanged()) return;
    if (m_editorCell != CurrentCell()) {
        // Typed on another record or before the rows were replaced: dropped.
        LoadEditor();
        return;
    }
    TField* f = GetSelectedField();
    if (!f) return;
    const QString text = m_editor->Text();
    if (text == f->Text()) return;
    if (!CanEditModify()) return;
    if (!m_link.Edit()) return;
    f->SetText(text);
}
