/*
 * Shows a catalogue of areas, sub-areas and modules as a row on top and two drop panels, and lets
 * the user tick which modules are granted. The form works on its own copy of the catalogue, and
 * its lists of areas, sub-areas and modules hold indexes into that copy, so a grid row or column
 * leads straight to an entry. LoadCatalogue has to run first, then BuildAreas, which chooses the
 * first area; choosing an area fills the second level and opening a sub-area fills the third.
 * Clicks and keys end in TickSubArea or FlipModule, which write Access in the copy and have the
 * ticks repainted from it. Closing only asks whether to keep the changes and records the answer.
 */
#include "app/ui/kxMenuAccess.h"

#include "app/ui/kxMainMenu.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QEvent>
#include <algorithm>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kAccessRowHeight = 18;
constexpr int kAccessSeparatorHeight = 10;
constexpr int kTickWidth = 22;
// Gap in pixels between a panel's edge and the list inside it; the panel sizes add it twice, once
// per side.
constexpr int kInnerBorder = 2;
const QColor kChosenArea(222, 222, 239);
const QColor kSelected(155, 155, 206);
const QColor kAccessSilver(192, 192, 192);
// The caption of an entry this version cannot open: greyed, still legible.
const QColor kUnavailableText(128, 128, 128);
// Item data role set on both cells of a row by the fill methods, so the delegate can tell a
// separator without access to the catalogue.
constexpr int kSeparatorRole = Qt::UserRole + 1;

// Takes its argument by value because remove() edits the string in place. Every ampersand goes,
// doubled ones too, so "&Ventas" gives "Ventas".
QString PlainCaption(QString caption)
{
    return caption.remove(u'&');
}

// Separator rows are a silver line across the row.
class TAccessDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each cell draws its own piece of the line over its full width, and the pieces of the two
    // columns join into one. Returning before the base class keeps text, tick box and selection
    // colour off separator rows.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(kSeparatorRole).toBool()) {
            // The view hands the same painter to the next cells, so the pen must be put back.
            painter->save();
            painter->setPen(kAccessSilver);
            const int y = option.rect.center().y();
            painter->drawLine(option.rect.left(), y, option.rect.right(), y);
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Scroll bars are off, so the caller must make the list as high as its rows (see RowsHeight), or
// the last ones cannot be seen.
QTableWidget* NewList(QWidget* parent, int columns)
{
    auto* grid = new QTableWidget(parent);
    grid->setColumnCount(columns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setShowGrid(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate; the grid passed as parent is what deletes
    // it.
    grid->setItemDelegate(new TAccessDelegate(grid));
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Highlight, kSelected);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The selection keeps its colours while the window is not the active one.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kSelected);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    grid->setPalette(palette);
    return grid;
}

// The panel fills its background because it lies over other widgets, and stays hidden until one of
// the Place methods has given it a position and size.
QFrame* NewPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

// Adds up the real heights because separators are lower than other rows: two captions and one
// separator give 18 + 18 + 10 = 46.
int RowsHeight(const QTableWidget* grid)
{
    int h = 0;
    for (int r = 0; r < grid->rowCount(); ++r) h += grid->rowHeight(r);
    return h;
}

} // namespace

// PlaceWindow reads and SaveUserSettings writes under this same key, so a changed path loses the
// position already stored.
QString MenuAccessRegistryKey()
{
    return QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TMenuAccess");
}

// Builds the widgets only; the catalogue copy starts empty and nothing is listed until
// LoadCatalogue and BuildAreas have run. The panels are placed by hand on the background, outside
// any layout, so that they can overlap.
TMenuAccess::TMenuAccess(QObject* caller, bool embedded)
    : TkxModuleForm(caller, embedded), m_full(std::make_unique<TkxModulesCollection>())
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_background = new QWidget(ClientArea());
    m_background->setObjectName(QStringLiteral("panBackground"));
    m_background->setAutoFillBackground(true);
    QPalette bg = m_background->palette();
    bg.setColor(QPalette::Window, Qt::white);
    m_background->setPalette(bg);
    // Lets eventFilter close the module list on a press on the empty background.
    m_background->installEventFilter(this);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);

    m_gridAreas = new QTableWidget(m_background);
    m_gridAreas->setObjectName(QStringLiteral("gridAreas"));
    m_gridAreas->setRowCount(1);
    m_gridAreas->horizontalHeader()->hide();
    m_gridAreas->verticalHeader()->hide();
    m_gridAreas->setShowGrid(false);
    m_gridAreas->setFrameShape(QFrame::NoFrame);
    m_gridAreas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The chosen area is marked by PaintAreas with bold text and a colour, so the grid's own
    // selection is switched off.
    m_gridAreas->setSelectionMode(QAbstractItemView::NoSelection);
    m_gridAreas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridAreas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridAreas->move(4, 4);
    m_gridAreas->installEventFilter(this);
    connect(m_gridAreas, &QTableWidget::cellClicked, this, [this](int, int column) { ChooseArea(column); });

    m_panSubAreas = NewPanel(m_background);
    m_gridSubAreas = NewList(m_panSubAreas, 2);
    m_gridSubAreas->setObjectName(QStringLiteral("gridSubAreas"));
    m_gridSubAreas->setColumnWidth(0, kTickWidth);
    m_gridSubAreas->installEventFilter(this);
    connect(m_gridSubAreas, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // A row beyond the list yields -1, which IsSeparator also accepts, so such a click is
        // ignored like one on a separator.
        if (IsSeparator(m_subAreas.value(row, -1))) return;
        // The tick column changes the grants of the whole sub-area; the caption column only opens
        // or closes its module list.
        column == 0 ? TickSubArea(row) : OpenSubArea(row);
    });

    m_panModules = NewPanel(m_background);
    m_gridModules = NewList(m_panModules, 2);
    m_gridModules->setObjectName(QStringLiteral("gridModules"));
    m_gridModules->setColumnWidth(0, kTickWidth);
    m_gridModules->installEventFilter(this);
    // The column is ignored: a click anywhere on a module row flips its grant.
    connect(m_gridModules, &QTableWidget::cellClicked, this, [this](int row, int) { FlipModule(row); });
}

TMenuAccess::~TMenuAccess() = default;

// Gives out the form's own copy, not the collection passed to LoadCatalogue. Writing Access
// through it neither repaints the ticks nor sets m_changed.
TkxModulesCollection& TMenuAccess::Catalogue() const
{
    return *m_full;
}

// Copies entry by entry in the same order, which matters because the hierarchy is expressed only
// by order and Level. The Access of the source entries is not passed on, so grants have to be set
// in the copy afterwards.
void TMenuAccess::LoadCatalogue(const TkxModulesCollection& catalogue)
{
    m_full->Clear();
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TkxModule* m = catalogue[i];
        m_full->Add(m->Level, m->Code, m->Caption, m->Restricted, 0, m->Visible);
    }
    // These lists hold indexes into the old contents and would point at wrong entries. The grids
    // keep their old rows until BuildAreas runs, but the row checks against the emptied lists
    // ignore clicks on them.
    m_areas.clear();
    m_subAreas.clear();
    m_modules.clear();
    m_area = -1;
    m_shownSubArea = -1;
}

// Level 0 entries are the areas, and column c of the grid stands for m_areas[c]. Needs the
// catalogue loaded; with no areas the grid gets no columns and no area is chosen.
void TMenuAccess::BuildAreas()
{
    m_areas.clear();
    for (int i = 0; i < m_full->Count(); ++i)
        if ((*m_full)[i]->Level == 0) m_areas << i;
    m_gridAreas->setColumnCount(static_cast<int>(m_areas.size()));
    m_gridAreas->setRowHeight(0, 22);
    const QFontMetrics metrics(font());
    int width = 0;
    for (int c = 0; c < m_areas.size(); ++c) {
        const QString caption = PlainCaption((*m_full)[m_areas[c]]->Caption);
        auto* item = new QTableWidgetItem(caption);
        item->setTextAlignment(Qt::AlignCenter);
        m_gridAreas->setItem(0, c, item);
        m_gridAreas->setColumnWidth(c, metrics.horizontalAdvance(caption) + 24);
        width += m_gridAreas->columnWidth(c);
    }
    // The areas grid as wide as its columns.
    m_gridAreas->setFixedSize(width, 22);
    // The 8 pixels are the grid's offset of 4 on the left and the same margin on the right.
    m_background->setMinimumWidth(width + 8);
    if (!m_areas.isEmpty()) ChooseArea(0);
}

// Indexes outside the catalogue count as separators, so callers can pass -1 for "no entry" and
// have it skipped.
bool TMenuAccess::IsSeparator(int entry) const
{
    return entry < 0 || entry >= m_full->Count() || (*m_full)[entry]->Caption == QStringLiteral("-");
}

// A sub-area's modules are the entries after it up to the next one of level 0 or 1. With levels 0,
// 1, 2, 2, 1, 2 the sub-area at index 1 gives 2 and 3. Separators are included, so callers must
// filter them out.
QList<int> TMenuAccess::ModulesOf(int subAreaEntry) const
{
    QList<int> modules;
    for (int i = subAreaEntry + 1; i < m_full->Count() && (*m_full)[i]->Level > 1; ++i) modules << i;
    return modules;
}

QStringList TMenuAccess::AreaCaptions() const
{
    QStringList captions;
    for (int e : m_areas) captions << PlainCaption((*m_full)[e]->Caption);
    return captions;
}

QStringList TMenuAccess::SubAreaCaptions() const
{
    QStringList captions;
    for (int e : m_subAreas) captions << PlainCaption((*m_full)[e]->Caption);
    return captions;
}

QStringList TMenuAccess::ModuleCaptions() const
{
    QStringList captions;
    for (int e : m_modules) captions << PlainCaption((*m_full)[e]->Caption);
    return captions;
}

bool TMenuAccess::ModuleListShown() const
{
    return m_shownSubArea >= 0;
}

// One granted module is enough: Access values 0, 1, 0 show a tick. A sub-area without modules is
// not ticked.
bool TMenuAccess::SubAreaTicked(int row) const
{
    if (row < 0 || row >= m_subAreas.size()) return false;
    for (int e : ModulesOf(m_subAreas[row]))
        if ((*m_full)[e]->Access == 1) return true;
    return false;
}

bool TMenuAccess::ModuleTicked(int row) const
{
    return row >= 0 && row < m_modules.size() && (*m_full)[m_modules[row]]->Access == 1;
}

// Returns rows of the open module list, not catalogue indexes; with the list closed the result is
// empty.
QList<int> TMenuAccess::UnavailableModules() const
{
    QList<int> rows;
    for (int r = 0; r < m_modules.size(); ++r)
        if (!IsSeparator(m_modules[r]) && !IsModuleAvailable((*m_full)[m_modules[r]]->Code)) rows << r;
    return rows;
}

// True as soon as one module that is not a separator can be opened. A sub-area with no modules, or
// only separators, is therefore unavailable and OpenSubArea refuses it.
bool TMenuAccess::SubAreaAvailable(int row) const
{
    if (row < 0 || row >= m_subAreas.size()) return false;
    for (int e : ModulesOf(m_subAreas[row]))
        if (!IsSeparator(e) && IsModuleAvailable((*m_full)[e]->Code)) return true;
    return false;
}

QList<int> TMenuAccess::LockedModules() const
{
    QList<int> rows;
    for (int r = 0; r < m_modules.size(); ++r)
        if ((*m_full)[m_modules[r]]->Restricted != 0) rows << r;
    return rows;
}

int TMenuAccess::SubAreaRow() const
{
    return m_gridSubAreas->currentRow();
}

int TMenuAccess::ModuleRow() const
{
    return m_gridModules->currentRow();
}

// Collects the level 1 entries up to the next area: levels 0, 1, 2, 2, 1, 0 give indexes 1 and 4
// for the first area. The rows must be filled before PlaceSubPanel, which measures their heights.
void TMenuAccess::ChooseArea(int column)
{
    if (column < 0 || column >= m_areas.size()) return;
    // Must come first: m_shownSubArea and m_modules refer to rows of the area being left, and
    // PaintLists, called from FillSubAreas, walks m_modules too.
    CloseModuleList();
    m_area = column;
    m_subAreas.clear();
    for (int i = m_areas[column] + 1; i < m_full->Count() && (*m_full)[i]->Level != 0; ++i)
        if ((*m_full)[i]->Level == 1) m_subAreas << i;
    FillSubAreas();
    PaintAreas();
    PlaceSubPanel();
    for (int r = 0; r < m_subAreas.size(); ++r)
        if (!IsSeparator(m_subAreas[r])) {
            m_gridSubAreas->setCurrentCell(r, 1);
            break;
        }
}

// Row r of the grid always matches m_subAreas[r], separators included. Both cells must exist
// before PaintLists runs, as it uses them without a null check.
void TMenuAccess::FillSubAreas()
{
    m_gridSubAreas->clearContents();
    m_gridSubAreas->setRowCount(static_cast<int>(m_subAreas.size()));
    for (int r = 0; r < m_subAreas.size(); ++r) {
        const bool separator = IsSeparator(m_subAreas[r]);
        m_gridSubAreas->setRowHeight(r, separator ? kAccessSeparatorHeight : kAccessRowHeight);
        auto* tick = new QTableWidgetItem;
        auto* caption = new QTableWidgetItem(separator ? QString() : QStringLiteral("    ") + PlainCaption((*m_full)[m_subAreas[r]]->Caption));
        const bool available = separator || SubAreaAvailable(r);
        for (QTableWidgetItem* item : {tick, caption}) {
            item->setData(kSeparatorRole, separator);
            // The flags replace the defaults and leave out user checking, so the delegate does not
            // flip the box by itself and the tick follows Access alone. Without ItemIsEnabled the
            // row is drawn disabled.
            item->setFlags(separator ? Qt::NoItemFlags : available ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsSelectable);
            if (!available) item->setToolTip(ModuleNotAvailableText());
        }
        m_gridSubAreas->setItem(r, 0, tick);
        m_gridSubAreas->setItem(r, 1, caption);
    }
    PaintLists();
}

// Same scheme as FillSubAreas, one level down: m_modules must already be set, and availability is
// asked for each module's own code.
void TMenuAccess::FillModules()
{
    m_gridModules->clearContents();
    m_gridModules->setRowCount(static_cast<int>(m_modules.size()));
    for (int r = 0; r < m_modules.size(); ++r) {
        const bool separator = IsSeparator(m_modules[r]);
        m_gridModules->setRowHeight(r, separator ? kAccessSeparatorHeight : kAccessRowHeight);
        auto* tick = new QTableWidgetItem;
        auto* caption = new QTableWidgetItem(separator ? QString() : QStringLiteral("         ") + PlainCaption((*m_full)[m_modules[r]]->Caption));
        const bool available = separator || IsModuleAvailable((*m_full)[m_modules[r]]->Code);
        for (QTableWidgetItem* item : {tick, caption}) {
            item->setData(kSeparatorRole, separator);
            item->setFlags(separator ? Qt::NoItemFlags : available ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsSelectable);
            if (!available) item->setToolTip(ModuleNotAvailableText());
        }
        m_gridModules->setItem(r, 0, tick);
        m_gridModules->setItem(r, 1, caption);
    }
    PaintLists();
}

// Resets every column, not only the new one, so the area chosen before loses its bold text and
// colour.
void TMenuAccess::PaintAreas()
{
    for (int c = 0; c < m_gridAreas->columnCount(); ++c) {
        QTableWidgetItem* item = m_gridAreas->item(0, c);
        if (!item) continue;
        QFont f = item->font();
        f.setBold(c == m_area);
        item->setFont(f);
        item->setBackground(c == m_area ? QBrush(kChosenArea) : QBrush(Qt::white));
    }
}

// Derives the ticks of both lists from the catalogue copy, which is the only place grants are
// kept. Each row that is not a separator must already have its two items.
void TMenuAccess::PaintLists()
{
    for (int r = 0; r < m_subAreas.size(); ++r) {
        if (IsSeparator(m_subAreas[r])) continue;
        m_gridSubAreas->item(r, 0)->setData(Qt::CheckStateRole, static_cast<int>(SubAreaTicked(r) ? Qt::Checked : Qt::Unchecked));
    }
    for (int r = 0; r < m_modules.size(); ++r) {
        const int e = m_modules[r];
        if (IsSeparator(e)) continue;
        const TkxModule* m = (*m_full)[e];
        if (m->Restricted != 0) {
            // Silver, without a tick box: never granted to a group.
            m_gridModules->item(r, 0)->setData(Qt::CheckStateRole, QVariant());
            m_gridModules->item(r, 1)->setForeground(kAccessSilver);
        } else {
            m_gridModules->item(r, 0)->setData(Qt::CheckStateRole, static_cast<int>(m->Access == 1 ? Qt::Checked : Qt::Unchecked));
            // An entry this version cannot open: its tick shows, disabled.
            if (!IsModuleAvailable(m->Code)) m_gridModules->item(r, 1)->setForeground(kUnavailableText);
        }
    }
}

// Puts the panel under the chosen area's column. With the grid at x = 4, columns of 60 and 80 and
// the third area chosen, left is 4 + 60 + 80 = 144. The width is at least 160, or the longest
// caption plus 70: a caption of 120 pixels gives 190.
void TMenuAccess::PlaceSubPanel()
{
    if (m_area < 0) return;
    int left = m_gridAreas->x();
    for (int c = 0; c < m_area; ++c) left += m_gridAreas->columnWidth(c);
    const QFontMetrics metrics(font());
    int width = 160;
    for (const QString& c : SubAreaCaptions()) width = std::max(width, metrics.horizontalAdvance(c) + 70);
    m_gridSubAreas->setColumnWidth(1, width - kTickWidth);
    const int height = RowsHeight(m_gridSubAreas) + 2 * kInnerBorder + 4;
    // QRect::bottom() is the last row of pixels inside the rectangle, so one more is the first
    // free one below the areas.
    m_panSubAreas->setGeometry(left, m_gridAreas->geometry().bottom() + 1, width + 2 * kInnerBorder, height);
    m_gridSubAreas->setGeometry(kInnerBorder, kInnerBorder, width, RowsHeight(m_gridSubAreas) + 2);
    m_panSubAreas->setVisible(!m_subAreas.isEmpty());
    // The window grows when the panel would not fit.
    const int needed = m_panSubAreas->geometry().bottom() + 60;
    // The minimum is only ever raised, so moving to an area with fewer rows does not shrink the
    // window.
    if (m_background->minimumHeight() < needed) m_background->setMinimumHeight(needed);
    GrowToContent();
}

// Places the panel a little below the top of the opened row. With the sub-area panel at y = 26 and
// rows of 18 and 10 above the opened one, top is 26 + 2 + 10 + 28 = 66. Needs the sub-area panel
// already placed and the module rows filled.
void TMenuAccess::PlaceModulePanel()
{
    if (m_shownSubArea < 0) return;
    int top = m_panSubAreas->y() + kInnerBorder + 10;
    for (int r = 0; r < m_shownSubArea; ++r) top += m_gridSubAreas->rowHeight(r);
    const QFontMetrics metrics(font());
    int width = 200;
    for (const QString& c : ModuleCaptions()) width = std::max(width, metrics.horizontalAdvance(c) + 80);
    m_gridModules->setColumnWidth(1, width - kTickWidth);
    const int height = RowsHeight(m_gridModules) + 2 * kInnerBorder + 4;
    m_panModules->setGeometry(m_panSubAreas->geometry().right() - 20, top, width + 2 * kInnerBorder, height);
    m_gridModules->setGeometry(kInnerBorder, kInnerBorder, width, RowsHeight(m_gridModules) + 2);
    m_panModules->show();
    // The panel starts 20 pixels inside the right edge of the sub-area panel, so it has to be on
    // top for its tick column to show.
    m_panModules->raise();
    const int neededHeight = m_panModules->geometry().bottom() + 60;
    const int neededWidth = m_panModules->geometry().right() + 20;
    if (m_background->minimumHeight() < neededHeight) m_background->setMinimumHeight(neededHeight);
    if (m_background->minimumWidth() < neededWidth) m_background->setMinimumWidth(neededWidth);
    GrowToContent();
}

// Raises each dimension separately to what the content needs: 600 x 400 with a minimum hint of 500
// x 450 becomes 600 x 450. It never returns less than the size given.
QSize TMenuAccess::SizeForContent(const QSize& size) const
{
    // The layouts take the panels' new room now, not at the next event.
    for (const QWidget* w : {static_cast<const QWidget*>(ClientArea()), static_cast<const QWidget*>(this)})
        if (QLayout* l = w->layout()) l->activate();
    const QWidget* frame = SubWindow() ? static_cast<const QWidget*>(SubWindow()) : this;
    return size.expandedTo(frame->minimumSizeHint());
}

// Inside an MDI area the subwindow is the outer frame, so that is what gets resized, not the form.
// An unchanged size causes no resize.
void TMenuAccess::GrowToContent()
{
    if (!isVisible()) return; // the first show sizes it (PlaceWindow)
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    const QSize size = SizeForContent(frame->size());
    if (size != frame->size()) frame->resize(size);
}

// Opening the row already shown closes it, so a second click or Enter works as a toggle. m_modules
// must be set before FillModules, and the rows filled before PlaceModulePanel measures them.
void TMenuAccess::OpenSubArea(int row)
{
    if (row < 0 || row >= m_subAreas.size() || IsSeparator(m_subAreas[row])) return;
    if (!SubAreaAvailable(row)) return;
    if (row == m_shownSubArea) {
        CloseModuleList();
        return;
    }
    m_shownSubArea = row;
    m_gridSubAreas->setCurrentCell(row, 1);
    m_modules = ModulesOf(m_subAreas[row]);
    FillModules();
    PlaceModulePanel();
    for (int r = 0; r < m_modules.size(); ++r)
        if (!IsSeparator(m_modules[r])) {
            m_gridModules->setCurrentCell(r, 1);
            break;
        }
    // Moves the keys to the module list, where eventFilter makes Enter flip a grant instead of
    // opening a sub-area.
    m_gridModules->setFocus();
}

// Clearing m_modules along with the panel turns later row requests into no-ops. Focus returns to
// the sub-areas so that it does not stay on a hidden grid.
void TMenuAccess::CloseModuleList()
{
    m_shownSubArea = -1;
    m_modules.clear();
    m_panModules->hide();
    m_gridSubAreas->setFocus();
}

// Repaints both lists because flipping one module can also change the tick of its sub-area.
void TMenuAccess::SetChanged()
{
    m_changed = true;
    PaintLists();
    m_gridSubAreas->viewport()->update();
    m_gridModules->viewport()->update();
}

// One granted module among the changeable ones clears them all, otherwise all are granted: Access
// 1, 0, 0 becomes 0, 0, 0, and the next tick makes it 1, 1, 1. Restricted modules and those that
// cannot be opened keep their value.
void TMenuAccess::TickSubArea(int row)
{
    if (row < 0 || row >= m_subAreas.size() || IsSeparator(m_subAreas[row])) return;
    // The modules the tick changes; the grant an entry without its window
    // keeps does not count as the sub-area's tick.
    QList<TkxModule*> changeable;
    for (int e : ModulesOf(m_subAreas[row])) {
        TkxModule* m = (*m_full)[e];
        if (m->Restricted == 0 && !IsSeparator(e) && IsModuleAvailable(m->Code)) changeable << m;
    }
    const bool ticked = std::any_of(changeable.cbegin(), changeable.cend(), [](const TkxModule* m) { return m->Access == 1; });
    const uint8_t value = ticked ? 0 : 1;
    const bool any = !changeable.isEmpty();
    for (TkxModule* m : changeable) m->Access = value;
    if (any) SetChanged();
    // OpenSubArea would close a row that is already shown; closing it first makes the call below
    // open it again, so the module list is shown after the tick.
    if (m_shownSubArea == row) CloseModuleList();
    OpenSubArea(row);
}

// Only an Access of exactly 1 counts as granted; any other value becomes 1. Entries without a
// code, restricted ones and those that cannot be opened are left alone, without marking a change.
void TMenuAccess::FlipModule(int row)
{
    if (row < 0 || row >= m_modules.size()) return;
    TkxModule* m = (*m_full)[m_modules[row]];
    if (m->Code.isEmpty() || m->Restricted != 0 || !IsModuleAvailable(m->Code)) return;
    m->Access = m->Access == 1 ? 0 : 1;
    SetChanged();
}

void TMenuAccess::MoveRow(QTableWidget* grid, const QList<int>& entries, int step)
{
    const int count = static_cast<int>(entries.size());
    if (count == 0) return;
    int row = grid->currentRow();
    // At most one full round, so a list made up of separators ends the loop.
    for (int i = 0; i < count; ++i) {
        // Adding count before the second remainder keeps the result from going negative: row 0 of
        // 5 with step -1 gives (-1 + 5) % 5 = 4.
        row = ((row + step) % count + count) % count;
        if (!IsSeparator(entries[row])) break;
    }
    grid->setCurrentCell(row, 1);
}

// Handles the keys of all three grids in one place; returning true keeps the grid's own key
// navigation from acting as well. Keys pressed in the areas grid act on the sub-area list.
bool TMenuAccess::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_background && event->type() == QEvent::MouseButtonPress) {
        CloseModuleList();
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == m_gridSubAreas || watched == m_gridModules || watched == m_gridAreas)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool inModules = watched == m_gridModules;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int count = static_cast<int>(m_areas.size());
            if (count == 0) return true;
            const int step = key->key() == Qt::Key_Left ? -1 : 1;
            // Wraps around at both ends: Left on the first of 4 areas goes to index 3.
            ChooseArea(((m_area + step) % count + count) % count);
            m_gridSubAreas->setFocus();
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (inModules)
                MoveRow(m_gridModules, m_modules, key->key() == Qt::Key_Up ? -1 : 1);
            else
                MoveRow(m_gridSubAreas, m_subAreas, key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (inModules)
                FlipModule(m_gridModules->currentRow());
            else
                OpenSubArea(m_gridSubAreas->currentRow());
            return true;
        case Qt::Key_Escape:
            // Escape is consumed only while a module list is open; otherwise it goes on to the
            // base class.
            if (ModuleListShown()) {
                CloseModuleList();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return TkxModuleForm::eventFilter(watched, event);
}

void TMenuAccess::AfterShowModule()
{
    TkxModuleForm::AfterShowModule();
    // The window is placed on the first show only, so later shows leave it where the user has
    // moved it.
    if (!m_firstShow) return;
    m_firstShow = false;
    if (!m_areas.isEmpty() && m_area < 0) ChooseArea(0);
    m_gridSubAreas->setFocus();
    QMdiArea* area = ModuleMdiArea();
    // Without an MDI area a fixed size stands in for the client area.
    PlaceWindow(area ? area->viewport()->size() : QSize(1024, 768));
}

void TMenuAccess::PlaceWindow(const QSize& client)
{
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    QRect bounds;
    // A stored position wins and skips the steps below, but its size is still enlarged if the
    // present content needs more room.
    if (TkxApplicationRegistry(MenuAccessRegistryKey()).LoadFormPosition(bounds)) {
        frame->move(bounds.topLeft());
        frame->resize(SizeForContent(bounds.size()));
        return;
    }
    // The content's size, inside the client area.
    frame->adjustSize();
    QRect g(frame->pos(), frame->size());
    if (g.right() > client.width()) g.moveLeft(6);
    if (g.bottom() > client.height()) g.moveTop(6);
    // Each other editor in its normal state moves it 20 pixels on.
    if (QMdiArea* area = ModuleMdiArea())
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (sub == SubWindow() || sub->isMinimized() || sub->isMaximized()) continue;
            // The offset adds up: two other editors in normal state move the window 40 pixels
            // right and down.
            if (qobject_cast<TMenuAccess*>(sub->widget())) g.translate(20, 20);
        }
    frame->move(g.topLeft());
    frame->resize(g.size());
}

void TMenuAccess::SaveUserSettings()
{
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    // A maximized, minimized or hidden frame does not have the normal geometry that PlaceWindow
    // should restore, so the stored one is kept.
    if (frame->isMaximized() || frame->isMinimized() || !frame->isVisible()) return;
    TkxApplicationRegistry(MenuAccessRegistryKey()).SaveFormPosition(QRect(frame->pos(), frame->size()), false);
}

// Does not save anything itself: the answer stays in m_accepted. The result is true in every case,
// so answering no drops the question, not the closing.
bool TMenuAccess::CloseQuery()
{
    if (m_changed && !m_asked) {
        // Set before the question appears, so another call does not ask again, even while the
        // prompt is open.
        m_asked = true;
        m_accepted = ConfirmYesNo(QStringLiteral("¿Desea guardar los cambios efectuados?"), QString(), 1);
    }
    return true;
}

} // namespace app
