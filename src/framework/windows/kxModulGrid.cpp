/*
 * Builds a data window around one grid and routes everything the user does in it. The constructor
 * creates the panel, the grid, the two data sources and the hidden bars, then ties the grid's
 * callbacks to the window. DataSetChanged feeds the main data set to both sources; key presses,
 * double clicks, commands and actions end in virtual methods such as OpenRecord, AppendGridRecord
 * and ResizeTotals, which descendants override. The layout text passes between the panel's Storage
 * and the user's stored object. Mode, search object and menus are shared through Private, and the
 * callbacks into the window have to be detached while it is being destroyed.
 */
#include "framework/windows/kxModulGrid.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSource.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxVieBar.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QColor kGridPanelColour(0xF2, 0xF2, 0xF2);
const QColor kGridWindowColour(0xDD, 0xDD, 0xDD);
const QColor kBrowseHighlight(0xFF, 0xFF, 0xC4); // $C4FFFF: light yellow

void FillGridWidget(QWidget* w, const QColor& colour)
{
    // A plain child widget does not paint its own Window colour unless auto-fill is on, so without
    // this the palette change below would not show.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

// The text of a highlighted cell is forced to black because both highlight colours used here,
// white and light yellow, are light; a palette's usual white text would vanish on them.
void SetGridHighlight(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Highlight, colour);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    w->setPalette(pal);
}

} // namespace

struct TkxModuleFormGrid::Private {
    TDataSource* gridSource = nullptr;
    // Follows the main data set even when the grid shows another one, so that MainDataChange
    // reports on the main record.
    TDataSource* mainChangeSource = nullptr;
    int mainChangeListener = 0;
    TkxDBGrid* grid = nullptr;
    TkxGridPanel* panel = nullptr;
    TkxDBSearch* search = nullptr;
    uint8_t gridMode = 0;
    QMenu* listMenu = nullptr;
    QMenu* okMenu = nullptr;
    // True while this window is the event filter of panTotales; it keeps the install and the
    // remove in SetTotalsVisible paired.
    bool totalsWatched = false;
    // Links of the main-change source.
    class TLink : public TDataLink {
    public:
        std::function<void()> OnDataChange;

    protected:
        // The field argument is ignored, so each notification ends in MainDataChange, whether it
        // names a field or not.
        void RecordChanged(TField*) override
        {
            if (OnDataChange) OnDataChange();
        }
    } mainChangeLink;
};

TkxModuleFormGrid::TkxModuleFormGrid(QObject* caller, bool embedded)
    : TkxModuleDBForm(caller, embedded), d(new Private)
{
    // The stored layout.
    resize(682, 342);
    FillGridWidget(this, kGridWindowColour);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    Panel2 = new QWidget(ClientArea());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    FillGridWidget(Panel2, kGridPanelColour);
    clientLayout->addWidget(Panel2);
    auto* panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    mfTabSet = new QTabBar(Panel2);
    mfTabSet->setObjectName(QStringLiteral("mfTabSet"));
    mfTabSet->setFixedHeight(25);
    mfTabSet->setFont(f);
    // A hidden widget takes no room in its layout, so the grid gets this height until the tab bar
    // is shown. The same holds for panTotales.
    mfTabSet->hide();
    panTotales = new QWidget(Panel2);
    panTotales->setObjectName(QStringLiteral("panTotales"));
    panTotales->setFixedHeight(25);
    FillGridWidget(panTotales, kGridPanelColour);
    auto* totalsLayout = new QVBoxLayout(panTotales);
    totalsLayout->setContentsMargins(0, 0, 0, 0);
    TotalsBar = new QStatusBar(panTotales);
    TotalsBar->setObjectName(QStringLiteral("TotalsBar"));
    QFont totalsFont(QStringLiteral("Segoe UI"));
    totalsFont.setPixelSize(15);
    TotalsBar->setFont(totalsFont);
    TotalsBar->setSizeGripEnabled(false);
    totalsLayout->addWidget(TotalsBar);
    panTotales->hide();
    bevBotonesMenu = new QFrame(Panel2);
    bevBotonesMenu->setObjectName(QStringLiteral("bevBotonesMenu"));
    bevBotonesMenu->setFrameShape(QFrame::HLine);
    bevBotonesMenu->setFrameShadow(QFrame::Sunken);
    bevBotonesMenu->setFixedHeight(2);

    // 1. The bottom bar and the size rule.
    BottomBar()->show();
    // 1 selects the half-height rule in GridWindowFitBounds; 0 would switch FitToContent off.
    FitMode = 1;

    // 2. The two data sources.
    d->gridSource = new TDataSource(this);
    d->gridSource->setObjectName(QStringLiteral("DSGrid"));
    d->mainChangeSource = new TDataSource(this);
    d->mainChangeSource->setObjectName(QStringLiteral("DSMainChange"));
    // The callback is set before the link gets its source, so a notification sent while attaching
    // already finds it.
    d->mainChangeLink.OnDataChange = [this] { MainDataChange(); };
    d->mainChangeLink.SetDataSource(d->mainChangeSource);

    // 3. The grid panel.
    d->panel = new TkxGridPanel(Panel2);
    d->panel->setObjectName(QStringLiteral("DBGrid"));
    d->panel->SetColor(Qt::white);
    d->panel->SetInnerEdges({});
    d->panel->SetOuterEdges({});
    FillGridWidget(d->panel->ViewBar(), kGridWindowColour);
    d->panel->CreateGrid();
    d->panel->SetDataSource(d->gridSource);
    // The order of these calls, not the order of creation, decides the places from top to bottom.
    // Only the panel has a stretch factor, so it takes all the spare height, while the three
    // widgets below it keep their fixed heights.
    panelLayout->addWidget(d->panel, 1);
    panelLayout->addWidget(mfTabSet);
    panelLayout->addWidget(panTotales);
    panelLayout->addWidget(bevBotonesMenu);

    // 4. The grid.
    d->grid = d->panel->Grid();
    d->grid->OnLayoutChanged = [this](TkxCustomDBGrid*) { StoreGridLayout(); };
    d->grid->OnDblClick = [this](TkxCustomDBGrid*) { GridDblClick(); };
    // The filter sees the grid's keys before the grid does, which lets eventFilter act on Return
    // first.
    d->grid->installEventFilter(this);
    QPalette gridPalette = d->grid->palette();
    gridPalette.setColor(QPalette::ButtonText, QColor(0, 0, 0x80)); // navy titles
    d->grid->setPalette(gridPalette);
    d->grid->setFrameShape(QFrame::NoFrame);
    d->grid->SetFixedColor(kGridPanelColour);
    // The white highlight here and the always-shown editor below match edit mode, so the window
    // starts consistent with a gridMode of 0 without a call to SetGridMode.
    SetGridHighlight(d->grid, Qt::white);
    d->grid->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                        dgRowLines | dgTabs | dgMultiSelect);
    d->grid->setFocus();

    // 5. Actions.
    for (QAction* a : {actFind, actZoom, actChangeAudit, actRefresh}) a->setEnabled(true);
    // Stays off until a search has found something; the OnAfterSearch callback set in Find turns
    // it on.
    actFindNext->setEnabled(false);
    actReplace->setEnabled(false);
    actDesign->setEnabled(false);
    actDesign->setVisible(false);

    // 6. Menus.
    if (embedded) {
        // An embedded window undoes the bottom bar shown in step 1 and keeps the panel's own view
        // bar. It gets no list menu, so ListMenuItem returns null there. A window of its own does
        // the reverse.
        bevBotonesMenu->hide();
        BottomBar()->hide();
    } else {
        d->panel->ViewBar()->hide();
        BuildListMenu();
    }
}

TkxModuleFormGrid::~TkxModuleFormGrid()
{
    // Private is released after this body, but the grid and the sources are child objects, deleted
    // later still by the base class. Detaching the link and the layout callback first keeps a late
    // notification from reaching StoreGridLayout or MainDataChange on a half-destroyed window.
    d->mainChangeLink.SetDataSource(nullptr);
    if (d->grid) d->grid->OnLayoutChanged = nullptr;
}

// Mirrors the panel's popup menu once, with one level of submenus. A copied item holds only the
// text and a call that triggers the original action, so behaviour is changed in the panel's menu
// and the originals have to outlive the copies.
void TkxModuleFormGrid::BuildListMenu()
{
    d->listMenu = AddMenu(QStringLiteral("&Lista"), QStringLiteral("ListMenuItem"));
    for (QAction* item : d->panel->GridMenu()->actions()) {
        if (item->isSeparator()) {
            AddMenuSeparator(d->listMenu);
        } else if (QMenu* sub = item->menu()) {
            auto* copy = new QMenu(item->text(), d->listMenu);
            d->listMenu->addMenu(copy);
            for (QAction* subItem : sub->actions()) {
                if (subItem->isSeparator()) copy->addSeparator();
                else AddAction(subItem->text(), copy, 0, QString(), QString(), [subItem] { subItem->trigger(); });
            }
        } else {
            AddAction(item->text(), d->listMenu, 0, QString(), QString(), [item] { item->trigger(); });
        }
    }
}

TkxDBGrid* TkxModuleFormGrid::Grid() const { return d->grid; }
TkxGridPanel* TkxModuleFormGrid::GridPanel() const { return d->panel; }
TDataSource* TkxModuleFormGrid::GridDataSource() const { return d->gridSource; }
TDataSource* TkxModuleFormGrid::MainChangeDataSource() const { return d->mainChangeSource; }
TkxDBSearch* TkxModuleFormGrid::Search() const { return d->search; }
QMenu* TkxModuleFormGrid::ListMenuItem() const { return d->listMenu; }
uint8_t TkxModuleFormGrid::GridMode() const { return d->gridMode; }

void TkxModuleFormGrid::SetGridDataSet(TDataSet* dataSet) { d->gridSource->SetDataSet(dataSet); }
TDataSet* TkxModuleFormGrid::GetGridDataSet() const { return d->gridSource->DataSet(); }
void TkxModuleFormGrid::SetDefaultColumns(const QString& text) { d->panel->DefaultColumns = text; }
QString TkxModuleFormGrid::GetDefaultColumns() const { return d->panel->DefaultColumns; }

// Switches editor, cursor, highlight and read-only state together, so that they agree with the
// mode. A value other than 0 or 1 is stored but changes none of them.
void TkxModuleFormGrid::SetGridMode(uint8_t mode)
{
    d->gridMode = mode;
    TkxDBGrid* g = d->grid;
    if (mode == 0) {
        SetGridHighlight(g, Qt::white);
        g->SetReadOnly(false);
        g->unsetCursor();
        // The cells are drawn on the viewport, and a cursor set there wins over the grid's own, so
        // both are set and both are reset.
        g->viewport()->unsetCursor();
        g->SetOptions(g->Options() | dgAlwaysShowEditor);
    } else if (mode == 1) {
        g->SetReadOnly(true);
        g->setCursor(Qt::PointingHandCursor);
        g->viewport()->setCursor(Qt::PointingHandCursor);
        // A grid coming from edit mode can still have a cell editor open; it is closed before the
        // option that keeps it showing is taken away.
        if (g->hasFocus() || g->EditorMode()) g->SetEditorMode(false);
        g->SetOptions(g->Options() & ~dgAlwaysShowEditor);
        SetGridHighlight(g, kBrowseHighlight);
    }
}

void TkxModuleFormGrid::SetTotalsVisible(bool flag)
{
    panTotales->setVisible(flag);
    // The flag makes repeated calls with the same value harmless. ResizeTotals is only called
    // through this filter, so it does not run while the totals are switched off.
    if (flag && !d->totalsWatched) {
        panTotales->installEventFilter(this);
        d->totalsWatched = true;
    } else if (!flag && d->totalsWatched) {
        panTotales->removeEventFilter(this);
        d->totalsWatched = false;
    }
}

void TkxModuleFormGrid::AddOkMenu()
{
    // The second test keeps the window at one such menu however often this is called.
    if (Docked() || d->okMenu) return;
    d->okMenu = AddMenu(QStringLiteral("  OK  "), QStringLiteral("OkMenuItem"));
    connect(d->okMenu->menuAction(), &QAction::triggered, this, [this] { OpenRecord(); });
}

void TkxModuleFormGrid::btnOkClick() { OpenRecord(); }
void TkxModuleFormGrid::btnCancelClick() { close(); }

// Works on the grid's data set, which need not be the main one. A read-only window, no data set,
// or a refusal by ActionAllowed ends the call without a message from here.
void TkxModuleFormGrid::AppendGridRecord()
{
    TDataSet* ds = GetGridDataSet();
    if (ReadOnlyMode() != 0 || !ds) return;
    if (!ActionAllowed(TkxDataAction::New, ds)) return;
    ds->Append();
}

void TkxModuleFormGrid::GridDblClick() { OpenRecord(); }

void TkxModuleFormGrid::ExecuteCommand(uint8_t kind)
{
    // Command 0 and, in ActionExecute, actNew both lead to the virtual AppendGridRecord, so one
    // override changes both routes. All other commands go to the base class.
    if (kind == 0) AppendGridRecord();
    else TkxModuleDBForm::ExecuteCommand(kind);
}

void TkxModuleFormGrid::ActionExecute(QAction* action)
{
    if (action == actNew) AppendGridRecord();
    else TkxModuleDBForm::ActionExecute(action);
}

// ------------------------------------------------------------ layout per user

void TkxModuleFormGrid::LoadUserSettings()
{
    TkxModuleDBForm::LoadUserSettings();
    ReadUserObject(QStringLiteral("Grid"), d->panel->Storage());
    // Exactly one column after reading the user's layout is taken as a grid that still needs its
    // default columns. With two or more columns the grid stays as it was read.
    if (d->grid->Columns().Count() == 1) SetGridColumns(d->panel->DefaultColumns, d->grid);
}

// Each change of the layout (the grid tells when a drag or a resize ends)
// is written at once; an unchanged text is not written again.
void TkxModuleFormGrid::StoreGridLayout()
{
    WriteUserObject(QStringLiteral("Grid"), d->panel->Storage());
}

// ------------------------------------------------------------ data

void TkxModuleFormGrid::DataSetChanged()
{
    TkxModuleDBForm::DataSetChanged();
    // The grid source takes the main data set only while it has none, so a set chosen earlier
    // through SetGridDataSet stays. The change source follows the main data set on each call.
    if (!d->gridSource->DataSet()) d->gridSource->SetDataSet(MainDataSet());
    d->mainChangeSource->SetDataSet(MainDataSet());
}

void TkxModuleFormGrid::ReloadData()
{
    kxModuls::THourglass hourglass;
    const int n = DataSets().Count();
    // Goes from the last registered data set to the first, and skips those that are not a
    // TkxQuery.
    for (int i = n - 1; i >= 0; --i) {
        auto* query = dynamic_cast<TkxQuery*>(DataSets().GetItem(i)->Component());
        if (!query) continue;
        query->DisableControls();
        // Its destructor runs at the end of each pass, also when Close or Open throws, so every
        // DisableControls is matched by an EnableControls and the grid does not stay frozen.
        struct TEnable {
            TkxQuery* q;
            ~TEnable() { q->EnableControls(); }
        } enable{query};
        query->Close();
        query->Open();
    }
    SelectActiveControlText(this);
}

// ------------------------------------------------------------ search

void TkxModuleFormGrid::Find()
{
    // The focus may sit in a cell editor inside a grid, so the loop climbs the parents to the
    // nearest TkxDBGrid and stops at this window. With the focus outside a grid nothing happens.
    // The grid found need not be the window's main one.
    auto* grid = dynamic_cast<TkxDBGrid*>(focusWidget());
    for (QWidget* w = focusWidget(); !grid && w && w != this; w = w->parentWidget()) grid = dynamic_cast<TkxDBGrid*>(w);
    if (!grid || !grid->DataSource()) return;
    if (grid->EditorMode()) grid->SetEditorMode(false);
    // The search object is made at the first search and kept, since FindNext continues with it;
    // data set and grid are set anew each time because the focus may have moved to another grid.
    if (!d->search) {
        d->search = new TkxDBSearch(this);
        d->search->SetOwnerForm(this);
        d->search->OnAfterSearch = [this](TkxDBSearch* s) {
            // A later search without a result does not switch the action off again.
            if (s->Found()) actFindNext->setEnabled(true);
        };
    }
    d->search->DataSet = grid->DataSet();
    d->search->Grid = grid;
    d->search->Execute();
}

void TkxModuleFormGrid::FindNext()
{
    if (d->search) d->search->FindAgain();
}

// ------------------------------------------------------------ size, closing, show

QRect GridWindowFitBounds(const QRect& current, int columnsWidth, int thumb, int panelClientWidth,
                          const QSize& mainClient, uint8_t fitMode)
{
    // Adds to the window what the columns need beyond the panel's present width. Example: window
    // 700, columns 900, thumb 17, panel 680 give 700 + 900 + 17 - 680 + 8 = 945. In a 1000 x 600
    // main area mode 1 cuts this to 840 and sets the height to 300; any other mode gives 740 and
    // 200.
    int w = current.width() + columnsWidth + thumb - panelClientWidth + 8;
    int h = 0;
    if (fitMode == 1) {
        w = std::min(w, mainClient.width() - 160);
        h = mainClient.height() / 2;
    } else {
        w = std::min(w, mainClient.width() - 260);
        h = mainClient.height() / 3;
    }
    // The minimum comes after the cap and wins over it: a main area 600 wide caps mode 1 at 440,
    // yet the window gets 560.
    w = std::max(w, 560);
    // A coordinate of 0 counts as not yet placed, each axis by itself: a window at (0, 30) moves
    // to (120, 30).
    const int left = current.left() == 0 ? 120 : current.left();
    const int top = current.top() == 0 ? 60 : current.top();
    return QRect(left, top, w, h);
}

void TkxModuleFormGrid::FitToContent()
{
    if (FitMode == 0) return;
    // Inside the MDI area the subwindow is the frame that carries position and size, so it is
    // measured and moved instead of the form within it.
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    if (frame->isMinimized() || frame->isMaximized()) return;
    QMdiArea* area = ModuleMdiArea();
    if (!area) return;
    int columns = 0;
    for (int i = 0; i < d->grid->Columns().Count(); ++i)
        if (d->grid->Columns()[i]->Visible()) columns += d->grid->Columns()[i]->Width();
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    frame->setGeometry(GridWindowFitBounds(frame->geometry(), columns, thumb, d->panel->contentsRect().width(),
                                           area->viewport()->size(), FitMode));
}

bool TkxModuleFormGrid::CloseQuery()
{
    // A read-only window in browse mode closes without the base class's checks; if either
    // condition is missing, those checks run.
    if (d->gridMode == 1 && ReadOnlyMode() != 0) return true;
    return TkxModuleDBForm::CloseQuery();
}

void TkxModuleFormGrid::ModuleShown()
{
    TkxModuleDBForm::ModuleShown();
    // Runs after the base class, so an editor opened while the window was being shown is closed as
    // well.
    if (d->gridMode == 1 && !Docked() && d->grid->EditorMode()) d->grid->SetEditorMode(false);
}

bool TkxModuleFormGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            OpenRecord();
            // A window that closed for the pick takes the key no further.
            if (!isVisible()) return true;
        }
    } else if (watched == panTotales && event->type() == QEvent::Resize) {
        ResizeTotals();
    }
    // If OpenRecord left the window visible, the Return key comes through here too and the grid
    // still handles it.
    return TkxModuleDBForm::eventFilter(watched, event);
}
