/*
 * Runs a wizard over three stacked pages: filter rows, a result grid with a tick column, and a
 * sheet of options for the last step. ExecuteQuery reads the filters, has BuildQuery fill the
 * working maker, binds the result and shows the grid; RunSelection passes on to ExecuteSelection
 * once something is ticked. Ticks live outside the data set, as a sorted list of key texts, so
 * they can be matched with the rows after a refresh. A new result goes through SetResultDataSet
 * first and ShowGridPage second, because the first forgets the tick column and the second builds
 * it.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulQryWizard.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulQry.h"
#include "framework/windows/kxModulQryDsg.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxProcessGui.h"
#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxDlgAskName.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

const QString kxModulQryWizard::NothingSelected = QStringLiteral("Ningun Registro Seleccionado");
const QString kxModulQryWizard::TotalFormat = QStringLiteral("#,##0.0#####;;");
const QString kxModulQryWizard::UserQueryPrefix = QStringLiteral("UserQuery.");

namespace {

// Makes a loaded record the one the fields read, without events, while alive.
class TWizardRecordPeek {
public:
    // Switches only when another record is wanted. For the record that is already active nothing
    // is touched, and the destructor then has nothing to put back.
    TWizardRecordPeek(TDataSet* ds, int index) : m_ds(ds)
    {
        if (index != ds->ActiveRecordIndex()) m_old = ds->PeekRecord(index);
    }
    ~TWizardRecordPeek()
    {
        if (m_old != -2) m_ds->PeekRecord(m_old);
    }
    // A copy would put the old record back twice, the first time while the other object still
    // needs its own record.
    TWizardRecordPeek(const TWizardRecordPeek&) = delete;
    TWizardRecordPeek& operator=(const TWizardRecordPeek&) = delete;

private:
    TDataSet* m_ds;
    // Means that no switch was made. It is -2 and not -1, so that a -1 handed back by PeekRecord
    // is still restored.
    int m_old = -2;
};

// Stands between the values of a key of several fields, so that the values 1 and 23 do not give
// the same text as 12 and 3.
const QChar kWizardKeySeparator(0x1F);

// The main status bar's text while alive.
// The tick box pictures, 12 by 12 pixels.
QPixmap WizardCheckPicture(bool on)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // With a one pixel pen drawRect covers one pixel more than the given width and height, so 11
    // by 11 puts the frame on the outer edge of the 12 by 12 picture.
    p.drawRect(0, 0, 11, 11);
    if (on) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(0, 0, 0x80));
        pen.setWidthF(2.0);
        p.setPen(pen);
        p.drawPolyline(QPolygonF{QPointF(2.5, 6), QPointF(5, 8.5), QPointF(9.5, 3)});
    }
    return pixmap;
}

} // namespace

// ------------------------------------------------------------ TkxBookmarkList

TkxBookmarkList::TkxBookmarkList(TDataSet* dataSet) : m_dataSet(dataSet) {}

TkxBookmarkList::~TkxBookmarkList() { Clear(); }

// Drops what was learnt from the old data set, the looked up fields and the record positions, but
// keeps the ticked keys. A caller that wants to start without ticks has to call Clear as well.
void TkxBookmarkList::SetDataSet(TDataSet* dataSet)
{
    m_dataSet = dataSet;
    m_keyFieldsOf = nullptr;
    m_recordIndex.clear();
    Changed();
}

// Keys already ticked are not rebuilt: they keep the text that the former fields gave them.
void TkxBookmarkList::SetKeyFields(const QStringList& fields)
{
    m_keyFields = fields;
    m_keyFieldsOf = nullptr;
    m_recordIndex.clear();
    Changed();
}

// Forgets the last answer of Find. This is needed whenever the list changes, because an insertion
// or removal shifts the positions and the remembered index would point to the wrong key.
void TkxBookmarkList::Changed()
{
    m_cachedIndex = -1;
    m_cachedFound = false;
    m_cachedBookmark.clear();
}

void TkxBookmarkList::Clear()
{
    if (m_items.empty()) return;
    m_items.clear();
    Changed();
}

// Binary search over the sorted keys. When the key is missing, index is the place where it has to
// be inserted to keep the order: with A, C, E and a search for D, mid 1 (C) moves lo to 2, mid 2
// (E) moves hi to 1, and the result is false with index 2. The last question and its answer are
// kept, so asking again for the same key costs one comparison.
bool TkxBookmarkList::Find(const QString& bookmark, int& index)
{
    if (m_cachedIndex >= 0 && bookmark == m_cachedBookmark) {
        index = m_cachedIndex;
        return m_cachedFound;
    }
    bool found = false;
    int lo = 0;
    int hi = GetCount() - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int c = m_items[static_cast<size_t>(mid)].compare(bookmark);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                // hi is already mid - 1, so this both ends the loop and leaves the position of the
                // match in lo.
                lo = mid;
                found = true;
            }
        }
    }
    index = lo;
    m_cachedBookmark = bookmark;
    m_cachedIndex = lo;
    m_cachedFound = found;
    return found;
}

// Builds the key text of the record that the fields read at this moment, which may be a peeked
// one. An empty text stands for no row, and GetCurrentRowSelected, RecordSelected and
// SetCurrentSelected stop on it.
QString TkxBookmarkList::CurrentBookmark() const
{
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty()) return {};
    const TRecord* record = m_dataSet->CurrentRecord();
    if (!record) return {};
    // Without key fields a tick is tied to the record's number and not to any value in the row.
    if (m_keyFields.isEmpty()) return QString::number(record->Seq);
    // The key fields are looked up once per field list.
    if (m_keyFieldsVersion != m_dataSet->FieldsVersion() || m_keyFieldsOf != m_dataSet) {
        // The pointers belong to one data set and one version of its field list; after a change of
        // either they may no longer be valid and are fetched again by name.
        m_keyFieldPointers.clear();
        for (const QString& name : m_keyFields) m_keyFieldPointers.push_back(m_dataSet->FieldByName(name));
        m_keyFieldsVersion = m_dataSet->FieldsVersion();
        m_keyFieldsOf = m_dataSet;
    }
    if (m_keyFieldPointers.size() == 1) return m_keyFieldPointers.front()->Value().ToString();
    QString text;
    for (size_t i = 0; i < m_keyFieldPointers.size(); ++i) {
        if (i > 0) text += kWizardKeySeparator;
        text += m_keyFieldPointers[i]->Value().ToString();
    }
    return text;
}

QString TkxBookmarkList::RecordBookmark(int recordIndex) const
{
    if (!m_dataSet || !m_dataSet->Active() || recordIndex < 0 || recordIndex >= m_dataSet->RecordCount()) return {};
    // The peek lasts until the key text has been built; the former record is back by the time the
    // caller gets it.
    const TWizardRecordPeek peek(m_dataSet, recordIndex);
    return CurrentBookmark();
}

bool TkxBookmarkList::GetCurrentRowSelected()
{
    const QString bookmark = CurrentBookmark();
    if (bookmark.isEmpty()) return false;
    int index = 0;
    return Find(bookmark, index);
}

bool TkxBookmarkList::RecordSelected(int recordIndex)
{
    const QString bookmark = RecordBookmark(recordIndex);
    if (bookmark.isEmpty()) return false;
    int index = 0;
    return Find(bookmark, index);
}

void TkxBookmarkList::SetCurrentSelected(bool flag)
{
    const QString bookmark = CurrentBookmark();
    if (bookmark.isEmpty()) return;
    int index = 0;
    // When the state is already the wanted one, there is nothing to do. Otherwise the same search
    // has given the place to work on: ticking 20 in a list of 10 and 30 gives index 1, and the
    // insertion keeps the order that Find depends on.
    if (flag == Find(bookmark, index)) return;
    if (flag) m_items.insert(m_items.begin() + index, bookmark);
    else m_items.erase(m_items.begin() + index);
    Changed();
}

void TkxBookmarkList::SelectAll(const std::function<void()>& each)
{
    // The keys are made into a list of their own and the old one goes only
    // after. Made while the old keys still hold their memory, the new ones
    // lie one after the other in the order they are read; made after the
    // old ones were freed, each took a place one of them left, in the
    // order they were freed (their sorted order), so that sorting the new
    // keys, most of the work, jumped about in memory: twice the time.
    std::vector<QString> items;
    Changed();
    if (m_dataSet && m_dataSet->Active()) {
        const int count = m_dataSet->RecordCount();
        items.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const TWizardRecordPeek peek(m_dataSet, i);
            items.push_back(CurrentBookmark());
            // Called while the peek is alive, so the fields read record i and the callback can
            // take its values.
            if (each) each();
        }
        // Find needs the keys in order, and each key is kept once: B, A, B becomes A, B.
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
    }
    // Without an open data set the new list is empty, so the swap then clears the selection.
    m_items.swap(items);
}

// Goes through the records and not through the keys, so the callback runs in the order of the data
// set, with the fields reading the ticked record. Keys that no loaded record has any more are
// passed over, and the record that was active is back afterwards.
void TkxBookmarkList::ForEachSelectedRecord(const std::function<void()>& each)
{
    if (!m_dataSet || !m_dataSet->Active() || m_items.empty()) return;
    for (int i = 0; i < m_dataSet->RecordCount(); ++i) {
        const TWizardRecordPeek peek(m_dataSet, i);
        int index = 0;
        if (Find(CurrentBookmark(), index)) each();
    }
}

// Gives the position of the record with this key, or -1. A remembered position is used only if the
// record there still gives the same key; if not, the map is built again from all records, so a key
// that is gone costs a full pass each time. The data set must be set, which GotoBookmark checks
// first.
int TkxBookmarkList::RecordOf(const QString& bookmark)
{
    const auto it = m_recordIndex.constFind(bookmark);
    if (it != m_recordIndex.constEnd() && RecordBookmark(it.value()) == bookmark) return it.value();
    // Read again (a new data set, a sort, a refresh).
    m_recordIndex.clear();
    const int count = m_dataSet->RecordCount();
    m_recordIndex.reserve(count);
    // When several records share a key the last one stays in the map, since insert replaces the
    // earlier position.
    for (int i = 0; i < count; ++i) m_recordIndex.insert(RecordBookmark(i), i);
    return m_recordIndex.value(bookmark, -1);
}

bool TkxBookmarkList::GotoBookmark(const QString& bookmark)
{
    if (!m_dataSet || !m_dataSet->Active()) return false;
    const int index = RecordOf(bookmark);
    if (index < 0) return false;
    // Record numbers start at 1 and positions at 0, so position 4 is record number 5.
    m_dataSet->SetRecNo(index + 1);
    return true;
}

// ------------------------------------------------------------ the window

struct TkxModuleQueryWizard::Private {
    std::unique_ptr<TkxInputFields> finishOptions;
    std::unique_ptr<TkxBookmarkList> selection;
    std::unique_ptr<TkxIncidenceCollection> incidences;
    QPixmap checkOn, checkOff;
    std::function<void()> userHandler;
    // Kept apart from the button's visibility, because the grid and finish pages hide the button
    // and ShowFilterPage has to know whether to bring it back.
    bool userButtonSet = false;
    // Belongs to the grid's columns and is not owned here. It is null from SetResultDataSet until
    // ShowGridPage has made a new tick column.
    TColumn* checkColumn = nullptr;
    // True while the code itself sets chkAll, so that its toggled handler leaves the selection
    // alone.
    bool quiet = false;
    // The caption width after loading; SaveUserSettings writes the width only when it differs from
    // this.
    int loadedSheet2Width = -1;
};

TkxModuleQueryWizard::TkxModuleQueryWizard(QObject* caller, bool embedded)
    : TkxModuleViewsForm({kxModulQryWizard::UserQueryPrefix, false, true, kxModulQry::MoreFilters,
                          QStringLiteral("Nuevo Vista"), false},
                         caller, embedded),
      d(std::make_unique<Private>())
{
    d->finishOptions = std::make_unique<TkxInputFields>();
    d->selection = std::make_unique<TkxBookmarkList>();
    d->incidences = std::make_unique<TkxIncidenceCollection>();
    d->checkOn = WizardCheckPicture(true);
    d->checkOff = WizardCheckPicture(false);
    if (BottomBar()) BottomBar()->hide();
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(11);
    setFont(verdana);
    resize(814, 392);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panDesign = new QWidget(ClientArea());
    panDesign->setObjectName(QStringLiteral("panDesign"));
    auto* designLayout = new QVBoxLayout(panDesign);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    auto* panDataSheet1 = new QWidget(panDesign);
    panDataSheet1->setObjectName(QStringLiteral("panDataSheet1"));
    auto* sheetLayout = new QVBoxLayout(panDataSheet1);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    designLayout->addWidget(panDataSheet1);
    layout->addWidget(panDesign, 1);

    Notebook = new QStackedWidget(panDataSheet1);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    auto makePage = [this](const char* name) {
        auto* page = new QWidget(Notebook);
        page->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        Notebook->addWidget(page);
        return page;
    };
    auto makeSheet = [](QWidget* page, const char* name) {
        auto* sheet = new TkxDataSheet(page);
        sheet->setObjectName(QString::fromLatin1(name));
        sheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
        sheet->SetCaptionWidth(200);
        sheet->setFrameShape(QFrame::NoFrame);
        QPalette pal = sheet->palette();
        pal.setColor(QPalette::Base, QColor(0xE9, 0xE9, 0xE9));
        sheet->setPalette(pal);
        page->layout()->addWidget(sheet);
        return sheet;
    };
    QWidget* filters = makePage("Filters");
    Sheet = makeSheet(filters, "panDataSheet");
    QWidget* gridPage = makePage("Grid");
    DBGrid = new TkxGridPanel(gridPage);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->CreateGrid();
    gridPage->layout()->addWidget(DBGrid);
    QWidget* finish = makePage("Finish");
    SheetOptions = makeSheet(finish, "panDataSheetOptions");
    sheetLayout->addWidget(Notebook, 1);

    gridQuery = DBGrid->Grid();
    gridQuery->setObjectName(QStringLiteral("gridQuery"));
    gridQuery->Columns().Clear();
    gridQuery->SetReadOnly(true);
    gridQuery->SetOptions(gridQuery->Options() & ~TDBGridOptions(dgEditing) & ~TDBGridOptions(dgAlwaysShowEditor));
    gridQuery->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    gridQuery->CurrentRowColor = QColor(0xFF, 0xFF, 0xC4); // $C4FFFF: light yellow
    gridQuery->setCursor(Qt::PointingHandCursor);
    gridQuery->DefaultCellText = false;
    gridQuery->OnDrawColumnText = [this](QPainter* p, const QRect& r, int col, TColumn* c) { DrawCell(p, r, col, c); };
    // The tick column is looked up at the time of the click, because each showing of the grid page
    // with a result makes a new one. Clicks on other columns tick nothing.
    gridQuery->OnCellClick = [this](TColumn* column) {
        if (column && column == d->checkColumn) ToggleCurrentRow();
    };
    gridQuery->OnLayoutChanged = [this](TkxCustomDBGrid*) { StoreGridLayout(); };
    gridQuery->OnDblClick = [this](TkxCustomDBGrid*) { OpenRecord(); };
    gridQuery->hide();
    DBGrid->SetDataSource(ResultSource());
    DBGrid->OnPrintDataFilter = [this](TCustomLineReport*, bool& accept) { PrintRowFilter(accept); };
    DBGrid->OnBeforePrint = [this](TkxGridPanel*) { BeforePrint(); };

    auto* panel1 = new QWidget(panDataSheet1);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(38);
    panel1->setAutoFillBackground(true);
    QPalette pal = panel1->palette();
    pal.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    panel1->setPalette(pal);
    auto* buttons = new QHBoxLayout(panel1);
    buttons->setContentsMargins(6, 4, 0, 4);
    auto button = [panel1](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, panel1);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnView = button(QStringLiteral("Vista"), "btnView");
    btnUser = button(QString(), "btnUser");
    btnUser->hide();
    btnUser->setEnabled(false);
    btnDetalle = button(QStringLiteral("Detalle..."), "btnDetalle");
    chkAll = new QCheckBox(QStringLiteral("&Todo"), panel1);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->hide();
    Shape1 = new QWidget(panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    panTotales = new QWidget(panel1);
    panTotales->setObjectName(QStringLiteral("panTotales"));
    auto* totals = new QHBoxLayout(panTotales);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->addWidget(new QLabel(QStringLiteral("TOTAL:"), panTotales));
    lblTotal = new QLabel(QStringLiteral("0.00"), panTotales);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setMinimumWidth(100);
    totals->addWidget(lblTotal);
    panTotales->hide();
    btnPrior = button(QStringLiteral("< Anterior"), "btnPrior");
    btnNext = button(QStringLiteral("Siguiente >"), "btnNext");
    btnFinish = button(QStringLiteral("Finalizar"), "btnFinish");
    buttons->addWidget(btnView);
    buttons->addWidget(btnUser);
    buttons->addWidget(btnDetalle);
    buttons->addWidget(chkAll);
    buttons->addWidget(Shape1);
    buttons->addStretch(1);
    buttons->addWidget(panTotales);
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnFinish);
    auto* grip = new TSizeGripPanel(panel1);
    grip->setFixedWidth(TSizeGripPanel::GripSize);
    grip->setAutoFillBackground(false);
    buttons->addWidget(grip);
    sheetLayout->addWidget(panel1);

    CreateViewsMenu();

    // Wraps a click handler so that a std::exception ends in HandleApplicationException. Qt does
    // not support exceptions that leave a slot and travel through its event loop.
    auto guarded = [this](std::function<void()> f) {
        return [f = std::move(f)] {
            try {
                f();
            } catch (const std::exception& e) {
                HandleApplicationException(nullptr, e);
            }
        };
    };
    connect(btnNext, &QPushButton::clicked, this, guarded([this] {
                if (Notebook->currentIndex() == 0) ExecuteQuery();
                else if (Notebook->currentIndex() == 1) {
                    // Throws when nothing is ticked, so the finish page is reached only with a
                    // selection.
                    CheckSelection();
                    ShowFinishPage();
                }
            }));
    connect(btnPrior, &QPushButton::clicked, this, [this] {
        if (Notebook->currentIndex() == 2) ShowGridPage();
        else if (Notebook->currentIndex() == 1) ShowFilterPage();
    });
    connect(btnFinish, &QPushButton::clicked, this, guarded([this] { RunSelection(); }));
    connect(btnDetalle, &QPushButton::clicked, this, guarded([this] { OpenRecord(); }));
    connect(btnUser, &QPushButton::clicked, this, guarded([this] {
                if (d->userHandler) d->userHandler();
            }));
    connect(btnView, &QPushButton::clicked, this, [this] { ViewsMenu->popup(btnView->mapToGlobal(QPoint(0, btnView->height()))); });
    connect(chkAll, &QCheckBox::toggled, this, [this](bool checked) {
        if (d->quiet) return;
        if (checked) SelectAll();
        else SelectNone();
    });
    // Lets eventFilter see the keys of the grid and of both sheets before these widgets handle
    // them.
    gridQuery->installEventFilter(this);
    Sheet->installEventFilter(this);
    SheetOptions->installEventFilter(this);
}

// Defined here and not in the class, because the unique_ptr to Private can only be destroyed where
// Private is a complete type.
TkxModuleQueryWizard::~TkxModuleQueryWizard() = default;

TkxInputFields& TkxModuleQueryWizard::FinishOptions() const { return *d->finishOptions; }
TkxBookmarkList& TkxModuleQueryWizard::Selection() const { return *d->selection; }
TkxIncidenceCollection& TkxModuleQueryWizard::Incidences() const { return *d->incidences; }
TColumn* TkxModuleQueryWizard::CheckColumn() const { return d->checkColumn; }

TDataSet* TkxModuleQueryWizard::ResultDataSet() const
{
    return ResultOpen() ? ResultSource()->DataSet() : nullptr;
}

void TkxModuleQueryWizard::LoadUserSettings()
{
    TkxModuleViewsForm::LoadUserSettings();
    SheetOptions->SetCaptionWidth(ReadUserInteger(QStringLiteral("DataSheet2Width"), SheetOptions->CaptionWidth()));
    // Taken back from the sheet and not from the stored value, so a width that the sheet adjusts
    // does not count as a change by the user.
    d->loadedSheet2Width = SheetOptions->CaptionWidth();
}

void TkxModuleQueryWizard::SaveUserSettings()
{
    TkxModuleViewsForm::SaveUserSettings();
    if (SheetOptions->CaptionWidth() != d->loadedSheet2Width)
        WriteUserInteger(QStringLiteral("DataSheet2Width"), SheetOptions->CaptionWidth());
}

void TkxModuleQueryWizard::UpdateCaption() { setWindowTitle(Title()); }

void TkxModuleQueryWizard::BeforeShowModule()
{
    TkxModuleViewsForm::BeforeShowModule();
    {
        TkxStatusText status(kxQueryViews::ReadingData);
        OpenData();
    }
    ShowFilterPage();
}

// ------------------------------------------------------------ pages

void TkxModuleQueryWizard::ExecuteQuery()
{
    // The values typed in the sheet have to be read before BeforeQuery and BuildQuery run, or the
    // query would be built from the previous filters.
    ReadSheet();
    BeforeQuery();
    {
        kxModuls::THourglass wait;
        QueryMaker()->Close();
        QueryMaker()->Clear();
        // The ticks go together with the old result: keys of the last search must not count as
        // selected in the new one.
        d->selection->Clear();
        BuildQuery();
    }
    TkxQuery* q = QueryMaker()->GetQuery();
    // If BuildQuery left nothing open, nullptr is bound, which hides the grid.
    SetResultDataSet(q && q->Active() ? q : nullptr);
    ShowGridPage();
}

void TkxModuleQueryWizard::SetResultDataSet(TkxQuery* query)
{
    // Fewer than two columns means that at most a tick column or a single data column is left, so
    // the list starts again from nothing.
    if (query && gridQuery->Columns().Count() < 2) gridQuery->Columns().Clear();
    d->checkColumn = nullptr;
    // The panel and the grid are detached while the source changes its data set and attached again
    // afterwards, so that neither follows the change half way.
    DBGrid->SetDataSource(nullptr);
    gridQuery->SetDataSource(nullptr);
    ResultSource()->SetDataSet(query);
    DBGrid->SetDataSource(ResultSource());
    gridQuery->SetDataSource(ResultSource());
    if (query) {
        auto& columns = gridQuery->Columns();
        // Runs downwards because a deletion shifts the columns after it. Columns whose field the
        // new result lacks are removed; those without a field name are left for ShowGridPage.
        for (int i = columns.Count() - 1; i >= 0; --i)
            if (!columns[i]->FieldName().isEmpty() && !query->FindField(columns[i]->FieldName())) columns.Delete(i);
    }
    // The rows' keys name them in the selection: the working maker's result
    // fields, else the record's arrival number.
    QStringList keys;
    if (query)
        for (int i = 0; i < QueryMaker()->ResultFields.Count(); ++i) {
            const QString name = QueryMaker()->ResultFields.Items(i)->FieldName;
            // Only fields that are present in the result may become keys, since CurrentBookmark
            // later fetches each of them by name.
            if (query->FindField(name)) keys << name;
        }
    // A refresh comes with the same query and usually the same keys, and then the looked up fields
    // and record positions are kept; RecordOf checks a position before using it.
    if (d->selection->DataSet() != query || d->selection->KeyFields() != keys) {
        d->selection->SetDataSet(query);
        d->selection->SetKeyFields(keys);
    }
    // Zero is right after ExecuteQuery, which has emptied the selection. RefreshResult keeps the
    // ticks and adds them up again after this call.
    SelectionTotal = Money();
    UpdateTotal();
    gridQuery->setVisible(query != nullptr);
    gridQuery->SetEditorMode(false);
}

void TkxModuleQueryWizard::ShowFilterPage()
{
    btnUser->setVisible(d->userButtonSet);
    btnUser->setEnabled(d->userButtonSet);
    btnView->show();
    btnDetalle->hide();
    panTotales->hide();
    chkAll->hide();
    // Cleared quietly, since the toggled handler would otherwise run SelectNone and drop the
    // ticks.
    SetAllQuietly(false);
    Shape1->show();
    Notebook->setCurrentIndex(0);
    btnNext->setEnabled(true);
    btnPrior->setEnabled(false);
    btnFinish->setEnabled(false);
    Sheet->setFocus();
}

void TkxModuleQueryWizard::ShowGridPage()
{
    // With SelectAllOnShow each showing of this page, a refresh or a return from the finish page
    // included, starts with all rows ticked. The box is set quietly because SelectAll follows
    // directly and would otherwise run twice.
    if (SelectAllOnShow) {
        SetAllQuietly(true);
        SelectAll();
    }
    Notebook->setCurrentIndex(1);
    btnUser->hide();
    btnView->hide();
    btnDetalle->show();
    panTotales->setVisible(ShowTotals);
    btnUser->setEnabled(false);
    Shape1->hide();
    chkAll->show();
    btnPrior->setEnabled(true);
    // With ThreePages equal to 1 the way leads through the finish page, so only Next is open here;
    // with another value the selection is run straight from the grid.
    btnNext->setEnabled(ThreePages == 1);
    btnFinish->setEnabled(ThreePages != 1);
    // One tick column, first, whatever was there before.
    auto& columns = gridQuery->Columns();
    if (ResultDataSet()) {
        if (columns.FollowsDataSet()) {
            // Fix the columns the data set gave before adding one of ours.
            TDataSet* ds = ResultDataSet();
            columns.Clear();
            for (TField* field : ds->Fields()) {
                if (!field->Visible()) continue;
                TColumn* column = columns.Add();
                column->SetFieldName(field->FieldName());
                column->SetWidth(GetFieldColumnWidth(field, gridQuery->DefaultColumnWidth(field)));
            }
        }
        for (int i = columns.Count() - 1; i >= 0; --i)
            if (columns[i]->FieldName().isEmpty()) columns.Delete(i);
        TColumn* check = columns.Add();
        check->Title().SetCaption(QStringLiteral(" "));
        // A new column is added at the end and has to be moved to the front. It is then read again
        // from position 0, so checkColumn does not depend on the pointer that Add returned.
        columns.Move(columns.Count() - 1, 0);
        check = columns[0];
        check->SetWidth(32);
        d->checkColumn = check;
    }
    gridQuery->setFocus();
}

void TkxModuleQueryWizard::ShowFinishPage()
{
    // Runs before the sheet is filled, so changes it makes to the finish options still appear on
    // the page.
    BeforeFinishPage();
    btnUser->hide();
    btnView->hide();
    btnDetalle->hide();
    chkAll->hide();
    panTotales->setVisible(ShowTotals);
    SheetOptions->BeginUpdate();
    SheetOptions->Clear();
    ShowInputFieldsInSheet(SheetOptions, d->finishOptions.get());
    SheetOptions->Root()->FullExpand();
    SheetOptions->EndUpdate();
    Shape1->show();
    Notebook->setCurrentIndex(2);
    btnNext->setEnabled(false);
    btnPrior->setEnabled(true);
    btnFinish->setEnabled(true);
    SheetOptions->setFocus();
    // Choosing the row is only a convenience: if the sheet refuses it with an exception, the page
    // stays as it is, ready for use.
    try {
        SheetOptions->SetSelectedIndex(1);
    } catch (const EkxBase&) {
    }
}

// The order counts. An empty selection stops the run before anything is changed, the options are
// read from the sheet before ExecuteSelection can use them, and the incidences of an earlier run
// are gone before new ones are noted.
void TkxModuleQueryWizard::RunSelection()
{
    CheckSelection();
    ReadInputFieldsFromSheet(SheetOptions);
    d->incidences->Clear();
    ExecuteSelection();
}

void TkxModuleQueryWizard::CheckSelection()
{
    if (d->selection->GetCount() > 0) return;
    ShowMessageKind(kxModulQryWizard::NothingSelected, QString(), TMsgDlgType::mtInformation);
    // Leaves the caller without a second message of its own, the user having just been told; the
    // empty text carries nothing to show.
    throw EAbort(QString());
}

// setChecked emits toggled before it returns, so the flag only has to be up during that call.
void TkxModuleQueryWizard::SetAllQuietly(bool checked)
{
    d->quiet = true;
    chkAll->setChecked(checked);
    d->quiet = false;
}

void TkxModuleQueryWizard::SelectAll()
{
    kxModuls::THourglass wait;
    SelectionTotal = Money();
    TDataSet* ds = ResultDataSet();
    if (ds) ds->First();
    // Without a result the list is emptied here; with one, the list's own SelectAll replaces the
    // old keys.
    if (!ds) d->selection->Clear();
    if (ds) {
        TDisableControlsScope controls(ds);
        if (ShowTotals) {
            // The total is added up in the same pass that makes the keys: rows worth 10, 20 and 5
            // give 35. Without ShowTotals no row value is read and the total stays at zero.
            d->selection->SelectAll([this] {
                Money v;
                GetRowValue(v);
                SelectionTotal += v;
            });
        } else {
            d->selection->SelectAll();
        }
    }
    UpdateTotal();
    gridQuery->viewport()->update();
}

void TkxModuleQueryWizard::SelectNone()
{
    kxModuls::THourglass wait;
    if (TDataSet* ds = ResultDataSet()) ds->Last();
    d->selection->Clear();
    SelectionTotal = Money();
    UpdateTotal();
    gridQuery->viewport()->update();
}

void TkxModuleQueryWizard::ToggleCurrentRow()
{
    if (!ResultDataSet()) return;
    // After a single change the box no longer speaks for all rows. It is cleared quietly so that
    // the other ticks survive.
    SetAllQuietly(false);
    Money v;
    // The value of the row is read once and then added or taken off, which avoids going through
    // all ticked rows: from a total of 35, unticking a row worth 20 leaves 15.
    GetRowValue(v);
    if (d->selection->GetCurrentRowSelected()) {
        d->selection->SetCurrentSelected(false);
        SelectionTotal -= v;
    } else {
        d->selection->SetCurrentSelected(true);
        SelectionTotal += v;
    }
    UpdateTotal();
    gridQuery->viewport()->update();
}

void TkxModuleQueryWizard::RefreshResult()
{
    TkxQuery* q = QueryMaker()->GetQuery();
    if (q && q->Active()) {
        kxModuls::THourglass wait;
        q->DisableControls();
        // Switches the controls on again on every way out of the block, also when closing or
        // opening the query throws.
        struct Enable {
            TkxQuery* q;
            ~Enable() { q->EnableControls(); }
        } enable{q};
        QueryMaker()->Close();
        QueryMaker()->Open();
        SetResultDataSet(q);
        ShowGridPage();
    }
    if (ShowTotals) {
        // The ticked rows are found by their keys among the rows read again.
        SelectionTotal = Money();
        d->selection->ForEachSelectedRecord([this] {
            Money v;
            GetRowValue(v);
            SelectionTotal += v;
        });
        UpdateTotal();
    }
}

void TkxModuleQueryWizard::UpdateTotal()
{
    lblTotal->setText(FormatCurr(kxModulQryWizard::TotalFormat, SelectionTotal));
}

// An empty handler removes the button, since it is hidden and disabled before the handler is
// tested. With a handler the button shows at once, whatever page is open.
void TkxModuleQueryWizard::SetUserButton(const QString& caption, std::function<void()> handler)
{
    btnUser->hide();
    btnUser->setEnabled(false);
    d->userButtonSet = false;
    d->userHandler = std::move(handler);
    if (!d->userHandler) return;
    btnUser->setText(caption);
    btnUser->setEnabled(true);
    btnUser->show();
    d->userButtonSet = true;
}

// Only ever turns printing off, so a refusal already given stays. It tests the current row, so the
// report has to stand on the row it asks about.
void TkxModuleQueryWizard::PrintRowFilter(bool& print)
{
    if (PrintSelectedOnly && !d->selection->GetCurrentRowSelected()) print = false;
}

void TkxModuleQueryWizard::DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column)
{
    if (!column || column != d->checkColumn) {
        gridQuery->DrawColumnText(painter, rect, dataCol, column);
        return;
    }
    const int row = gridQuery->rowAt(rect.center().y());
    const bool current = gridQuery->IsActiveRow(row);
    painter->fillRect(rect, current ? gridQuery->CurrentRowColor : column->Color());
    // RecordSelected peeks at the record of this row and puts the active one back, so painting
    // does not move the data set.
    const QPixmap& picture = d->selection->RecordSelected(row) ? d->checkOn : d->checkOff;
    // Centres the 12 pixel picture: in a cell 32 wide it starts (32 - 12) / 2 = 10 pixels from the
    // left.
    painter->drawPixmap(rect.left() + (rect.width() - 12) / 2, rect.top() + (rect.height() - 12) / 2, picture);
}

void TkxModuleQueryWizard::Find() { SearchResultGrid(); }

// ------------------------------------------------------------ views

void TkxModuleQueryWizard::LoadViewUserData()
{
    TkxModuleViewsForm::LoadViewUserData();
    AfterLoadUserQuery();
}

// ------------------------------------------------------------ keys

bool TkxModuleQueryWizard::GridKeyPress(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: OpenRecord(); return true;
    case Qt::Key_Space:
        // Ticks and then moves on, so pressing Space repeatedly works down the rows.
        ToggleCurrentRow();
        if (TDataSet* ds = ResultDataSet()) ds->Next();
        return true;
    case Qt::Key_Escape: btnPrior->click(); return true;
    case Qt::Key_F5: RefreshResult(); return true;
    default: break;
    }
    if (e->text().size() == 1 && e->text()[0].unicode() == 2) {
        Find();
        return true;
    }
    return false;
}

bool TkxModuleQueryWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        try {
            if (watched == gridQuery && GridKeyPress(e)) return true;
            if ((watched == Sheet || watched == SheetOptions) && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
                // Enter acts as Next. On the finish page btnNext is disabled and click does
                // nothing, but the key is used up all the same.
                btnNext->click();
                return true;
            }
        } catch (const std::exception& ex) {
            // The error is reported here because it must not leave an event filter. The key counts
            // as handled, so the widget does not act on it as well.
            HandleApplicationException(this, ex);
            return true;
        }
    }
    return TkxModuleViewsForm::eventFilter(watched, event);
}
