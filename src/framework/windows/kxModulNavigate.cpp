/*
 * Runs a query window made of an option sheet above a grid of summary lines held in a memory
 * table. RefreshData drives it: it empties the table, lets the descendant's OpenData fill it,
 * usually through AppendLine, then binds the grid and gives it the focus. The button, Enter in the
 * sheet and command 4 lead there, while Enter or a double click in the grid leads to OpenItem. The
 * sheet width and panel height are read in LoadUserSettings, applied or bounded again in
 * AfterShowModule, and written back in SaveUserSettings only if they differ from what was loaded.
 */
#include "framework/windows/kxModulNavigate.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModuls_p.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QColor kWindowColour(0xE9, 0xE9, 0xE9);
const QColor kNavigatePanelColour(0xF2, 0xF2, 0xF2);
const QColor kFootColour(0xE8, 0xE8, 0xE8);

void Paint(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

// The summary table: one line per kind of related item.
class TSummaryTable : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // Fixes the names that AppendLine looks up, so a field renamed here must be renamed there too.
    // Hidden fields such as Unidades and Libre are still filled for each line.
    void DefineFields() override
    {
        TField* f = AddSmallintField(QStringLiteral("Codigo"));
        f->SetRequired(true);
        f->SetVisible(false);
        f = AddStringField(QStringLiteral("Descripcion"), 40);
        f->SetDisplayLabel(QStringLiteral("Tipo"));
        f->SetDisplayWidth(30);
        f = AddLargeintField(QStringLiteral("Registros"));
        f->SetDisplayLabel(QStringLiteral("Nº Registros"));
        f->SetDisplayFormat(QStringLiteral("#,##0;; "));
        f->SetDisplayWidth(8);
        f = AddBCDField(QStringLiteral("Unidades"));
        f->SetDisplayLabel(QStringLiteral("Unidades"));
        f->SetDisplayFormat(QStringLiteral("#,##0.####;; "));
        f->SetDisplayWidth(10);
        f->SetVisible(false);
        f = AddBCDField(QStringLiteral("Importe"));
        f->SetDisplayLabel(QStringLiteral("Importe"));
        f->SetDisplayFormat(QStringLiteral("#,##0.00##;; "));
        f->SetDisplayWidth(15);
        f = AddDateTimeField(QStringLiteral("Fecha"));
        f->SetDisplayLabel(QStringLiteral("Última Fecha"));
        f->SetDisplayWidth(12);
        f->SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        f = AddLargeintField(QStringLiteral("Libre"));
        f->SetDisplayLabel(QStringLiteral("Libre"));
        f->SetVisible(false);
    }
};

} // namespace

// The two loaded values are the baseline that SaveUserSettings compares with; -1 stands until
// LoadUserSettings has run.
struct TkxModuleNavigateForm::Private {
    TSummaryTable* table = nullptr;
    TDataSource* source = nullptr;
    int loadedSheetWidth = -1;
    int loadedPanelHeight = -1;
};

TkxModuleNavigateForm::TkxModuleNavigateForm(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    if (BottomBar()) BottomBar()->hide();
    FitMode = 2;
    resize(568, 425);
    Paint(this, kWindowColour);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* shape1 = new QFrame(ClientArea());
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFrameShape(QFrame::HLine);
    shape1->setFixedHeight(1);
    layout->addWidget(shape1);

    Splitter = new QSplitter(Qt::Vertical, ClientArea());
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(7);
    // Neither half can be dragged shut, so the options and the results both stay reachable.
    Splitter->setChildrenCollapsible(false);
    Splitter->setOpaqueResize(true);
    layout->addWidget(Splitter, 1);

    Panel2 = new QWidget(Splitter);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumHeight(75);
    Paint(Panel2, kNavigatePanelColour);
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(8, 8, 8, 8);
    auto* sheetPanel = new QFrame(Panel2);
    sheetPanel->setObjectName(QStringLiteral("DataSheetPanel"));
    sheetPanel->setFrameShape(QFrame::Box);
    sheetPanel->setLineWidth(1);
    auto* sheetLayout = new QVBoxLayout(sheetPanel);
    sheetLayout->setContentsMargins(1, 1, 1, 1);
    OptionSheet = new TkxDataSheet(sheetPanel);
    OptionSheet->setObjectName(QStringLiteral("DataSheet"));
    OptionSheet->SetColor(Qt::white);
    OptionSheet->SetFixedColor(kWindowColour);
    OptionSheet->SetCaptionWidth(146);
    QFont captionFont = OptionSheet->FixedFont();
    OptionSheet->SetFixedFont(captionFont);
    QPalette sp = OptionSheet->palette();
    sp.setColor(QPalette::ButtonText, QColor(0, 0, 0x80)); // navy captions
    OptionSheet->setPalette(sp);
    sheetLayout->addWidget(OptionSheet);
    top->addWidget(sheetPanel, 1);
    auto* panel3 = new QWidget(Panel2);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFixedWidth(117);
    auto* buttons = new QVBoxLayout(panel3);
    btnExecute = new QPushButton(QStringLiteral("Explorar"), panel3);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    buttons->addWidget(btnExecute);
    buttons->addStretch(1);
    top->addWidget(panel3);
    Panel2->resize(Panel2->width(), 75);

    auto* panelResult = new QWidget(Splitter);
    panelResult->setObjectName(QStringLiteral("panelResult"));
    Paint(panelResult, kWindowColour);
    auto* resultLayout = new QVBoxLayout(panelResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    // The grid is bound to this source once here; later SetGridDataSet changes the set behind it.
    d->source = new TDataSource(this);
    DBGrid = new TkxGridPanel(panelResult);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetColor(kWindowColour);
    DBGrid->CreateGrid();
    DBGrid->ViewBar()->hide();
    DBGrid->SetDataSource(d->source);
    resultLayout->addWidget(DBGrid);
    gridQuery = DBGrid->Grid();
    gridQuery->setObjectName(QStringLiteral("gridQuery"));
    gridQuery->Columns().Clear();
    gridQuery->SetFixedColor(QColor(0xDD, 0xDD, 0xDD));
    gridQuery->SetReadOnly(true);
    // Lines are opened, not edited: with the editor options off, no cell editor takes the Enter
    // key or the double click meant for OpenItem.
    gridQuery->SetOptions((gridQuery->Options() | dgColLines | dgRowLines) & ~TDBGridOptions(dgAlwaysShowEditor) &
                          ~TDBGridOptions(dgEditing));
    gridQuery->CurrentRowColor = QColor(0xFF, 0xFF, 0xC4); // $C4FFFF: light yellow
    gridQuery->setCursor(Qt::PointingHandCursor);
    // Stays hidden until SetGridDataSet receives a set, so no empty grid is seen before the first
    // search.
    gridQuery->hide();
    gridQuery->OnLayoutChanged = [this](TkxCustomDBGrid*) { StoreGridLayout(); };
    gridQuery->OnDblClick = [this](TkxCustomDBGrid*) {
        // A double click counts only with a current cell and an open table, so OpenItem has a line
        // to work on.
        if (gridQuery->currentIndex().isValid() && d->table->DataSet() && d->table->DataSet()->Active()) OpenItem();
    };
    gridQuery->installEventFilter(this);
    // Adding the panels in this order makes Panel2 index 0 and the results index 1, which the
    // stretch factors and the sizes() calls in the settings methods rely on.
    Splitter->addWidget(Panel2);
    Splitter->addWidget(panelResult);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // 75 + 335 = 410, the form's 425 less the 1-pixel line and the 14-pixel foot. The splitter
    // treats the sizes as proportions when the real space differs.
    Splitter->setSizes({75, 335});

    auto* panFoot = new QWidget(ClientArea());
    panFoot->setObjectName(QStringLiteral("panFoot"));
    panFoot->setFixedHeight(14);
    Paint(panFoot, kFootColour);
    auto* foot = new QHBoxLayout(panFoot);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->addStretch(1);
    auto* grip = new QSizeGrip(panFoot);
    grip->setFixedWidth(15);
    foot->addWidget(grip);
    layout->addWidget(panFoot);

    d->table = CreateMemoryDataComponent<TSummaryTable>(this, QStringLiteral("Tabla"));
    d->table->DataSet()->Open();

    connect(btnExecute, &QPushButton::clicked, this, [this] { RefreshData(); });
    OptionSheet->installEventFilter(this);
}

TkxModuleNavigateForm::~TkxModuleNavigateForm()
{
    // The grid is a child widget and outlives this body and the member d, so the callback is cut
    // here; a layout change during the teardown would otherwise call into a half-destroyed form.
    if (gridQuery) gridQuery->OnLayoutChanged = nullptr;
}

TkxMemoryDataSet* TkxModuleNavigateForm::Table() const { return d->table->DataSet(); }

// Adds one posted record at the end of the table, which must be open. Called from OpenData, it
// runs while RefreshData has the controls disabled, so the grid does not redraw for each line.
void TkxModuleNavigateForm::AppendLine(int codigo, const QString& descripcion, qint64 registros, const Variant& importe,
                                       const Variant& fecha, const Variant& unidades, const Variant& libre)
{
    TDataSet* t = Table();
    t->Append();
    t->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(codigo);
    t->FieldByName(QStringLiteral("Descripcion"))->SetAsString(descripcion);
    t->FieldByName(QStringLiteral("Registros"))->SetAsInteger(registros);
    t->FieldByName(QStringLiteral("Importe"))->SetValue(importe);
    t->FieldByName(QStringLiteral("Fecha"))->SetValue(fecha);
    t->FieldByName(QStringLiteral("Unidades"))->SetValue(unidades);
    t->FieldByName(QStringLiteral("Libre"))->SetValue(libre);
    t->Post();
}

// If OpenData throws, the grid is neither bound again nor focused, but the guard below still
// enables the controls and the exception goes on to the caller.
void TkxModuleNavigateForm::RefreshData()
{
    kxModuls::THourglass wait;
    TDataSet* t = Table();
    // The table's controls come back also when OpenData fails.
    t->DisableControls();
    struct Enable {
        TDataSet* t;
        ~Enable() { t->EnableControls(); }
    } enable{t};
    // Emptied: the records go, the fields stay.
    t->Close();
    t->Open();
    OpenData();
    // Binding comes after the fill, so that the grid starts on the first line and not on the last
    // one appended.
    SetGridDataSet(Table());
    // With the focus in the grid, Enter opens a line straight away instead of repeating the
    // search.
    gridQuery->setFocus();
}

namespace {

// Colours whole lines by row number. The function is called without a test, so it must not be
// empty, and it runs whenever a cell's style is prepared, so it should be quick.
class TColoresLineas : public QStyledItemDelegate {
public:
    TColoresLineas(QObject* parent, std::function<QColor(int)> colour) : QStyledItemDelegate(parent), m_colour(std::move(colour)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call comes first because it fills the option from the model and could overwrite
        // a colour set earlier.
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor colour = index.isValid() ? m_colour(index.row()) : QColor();
        if (!colour.isValid()) return;
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText, colour);
    }

private:
    std::function<QColor(int)> m_colour;
};

} // namespace

void TkxModuleNavigateForm::SetLineColour(std::function<QColor(int row)> colour)
{
    // A view does not take ownership of its delegate, so the grid is passed as the parent that
    // will delete it.
    gridQuery->setItemDelegate(new TColoresLineas(gridQuery, std::move(colour)));
}

// The grid is detached while the source changes its set and attached afterwards, so it meets the
// new set in one step. With nullptr the source stays bound without a set and the grid is hidden.
void TkxModuleNavigateForm::SetGridDataSet(TkxMemoryDataSet* dataSet)
{
    DBGrid->SetDataSource(nullptr);
    d->source->SetDataSet(dataSet);
    DBGrid->SetDataSource(d->source);
    if (dataSet && dataSet->Active()) dataSet->First();
    gridQuery->setVisible(dataSet != nullptr);
    gridQuery->SetEditorMode(false);
}

void TkxModuleNavigateForm::ExecuteCommand(uint8_t kind)
{
    if (kind == 4) {
        RefreshData();
        return;
    }
    TkxModuleStoreForm::ExecuteCommand(kind);
}

void TkxModuleNavigateForm::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    // Applied again once shown: before that the sheet has no width to hold it.
    d->loadedSheetWidth = ReadUserInteger(QStringLiteral("DataSheetWidth"), OptionSheet->CaptionWidth());
    OptionSheet->SetCaptionWidth(d->loadedSheetWidth);
    const int current = Splitter->sizes().value(0, Panel2->height());
    // Heights below 75 are raised to the panel's minimum: a stored 50 becomes 75.
    const int height = std::max(75, ReadUserInteger(QStringLiteral("SplitterTop"), current));
    const QList<int> sizes = Splitter->sizes();
    // Keeps at least one pixel for the results. With sizes 75 and 335 and a stored height of 500,
    // the total is max(410, 501) = 501 and the split 500 and 1, which the splitter then fits to
    // its real height.
    const int total = std::max(sizes.value(0) + sizes.value(1), height + 1);
    Splitter->setSizes({height, total - height});
    d->loadedPanelHeight = height;
    // Reads back what StoreGridLayout wrote under the same key.
    ReadUserObject(QStringLiteral("Grid"), DBGrid->Storage());
    // A stored layout of exactly one column is none.
    if (gridQuery->Columns().Count() == 1) gridQuery->Columns().Clear();
}

void TkxModuleNavigateForm::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // Values the user has not touched are not written, so a default does not become a stored
    // setting.
    if (OptionSheet->CaptionWidth() != d->loadedSheetWidth)
        WriteUserInteger(QStringLiteral("DataSheetWidth"), OptionSheet->CaptionWidth());
    // Without splitter sizes the loaded height is used, which compares as equal and writes
    // nothing.
    const int height = Splitter->sizes().value(0, d->loadedPanelHeight);
    if (height != d->loadedPanelHeight) WriteUserInteger(QStringLiteral("SplitterTop"), height);
}

// Runs on each layout change of the grid, which is why SaveUserSettings does not store the
// columns.
void TkxModuleNavigateForm::StoreGridLayout() { WriteUserObject(QStringLiteral("Grid"), DBGrid->Storage()); }

void TkxModuleNavigateForm::AfterShowModule()
{
    TkxModuleStoreForm::AfterShowModule();
    OptionSheet->SetCaptionWidth(d->loadedSheetWidth);
    // The filter panel holds every row of the sheet the descendant filled
    // (no filter out of sight under the results); the splitter keeps it so.
    const int pitch = OptionSheet->RowHeight() + ((OptionSheet->DisplayOptions() & 4) ? 1 : 0);
    // Five rows of 18 pixels with display bit 4 set have a pitch of 19 and need 95 pixels, plus
    // the sheet's own frame at top and bottom.
    int high = OptionSheet->RowCount() * pitch + 2 * OptionSheet->frameWidth();
    // Climbs from the sheet to the splitter adding what each container takes: the sheet panel
    // gives 2 for margins and 2 for its 1-pixel frame, Panel2 gives 16 for margins, so the 95
    // above becomes 115 plus the sheet's frame.
    for (const QWidget* w = OptionSheet->parentWidget(); w && w != Splitter; w = w->parentWidget())
        if (const QLayout* l = w->layout()) {
            const auto* frame = qobject_cast<const QFrame*>(w);
            high += l->contentsMargins().top() + l->contentsMargins().bottom() + (frame ? 2 * frame->frameWidth() : 0);
        }
    // Set as a minimum and not as a size, so dragging the splitter or a small stored height cannot
    // hide option rows.
    Panel2->setMinimumHeight(std::max(75, high));
    try {
        OptionSheet->setFocus();
        // Index 1 exists only with two items or more. An exception from the selection is dropped,
        // so the window still opens, just without a selected option.
        if (OptionSheet->ItemCount() > 1) OptionSheet->SetSelectedIndex(1);
    } catch (const std::exception&) {
    }
}

// Returning true keeps Enter from also reaching the sheet or the grid. Unlike the double click,
// Enter does not test for a current line, so an OpenItem override must cope with an empty table.
bool TkxModuleNavigateForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && watched == OptionSheet) {
            RefreshData();
            return true;
        }
        if (enter && watched == gridQuery) {
            OpenItem();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
