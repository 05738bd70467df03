/*
 * Drives a three-page window from input to execution: a sheet of input fields, a read-only grid of
 * result rows, and a sheet of option fields. The page index of Notebook holds the state of that
 * flow, and the methods that show a page set the index and the buttons together. Going forward
 * reads the first sheet back into its fields before the loading hooks run, and finishing reads the
 * options before the execution hook. A descendant fills in those hooks and hands its rows over
 * through SetResultDataSet. The input values are restored before the first page is built and
 * stored again when the window closes.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulWizard.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxProcessGui.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The key under which BeforeShowModule reads the stored values and SaveUserQuery writes them; with
// another text the values already stored would no longer be found.
const QString kxModulWizard::UserQueryVar = QStringLiteral("UserQuery");

namespace {

// The colour is set as the palette's Window role, which a plain frame paints only with
// autoFillBackground on; without that the line would not show. The parent given owns it.
QFrame* WizardSilverLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    line->setPalette(pal);
    return line;
}

} // namespace

struct TkxModuleWizard::Private {
    TkxInputFields inputFields;
    TkxInputFields optionFields;
    TkxIncidenceCollection incidences;
    TDataSource* source = nullptr;
    TkxDBSearch* search = nullptr;
    QAction* properties = nullptr;
    // Caption width in force once LoadUserSettings has run, kept for the comparison in
    // SaveUserSettings; -1 until then.
    int loadedSheetWidth = -1;
};

TkxModuleWizard::TkxModuleWizard(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    RegisterQueryViewClasses(); // the stored input values are a query user store
    resize(646, 435);
    QMenu* module = AddMenu(QStringLiteral("&Módulo"), QStringLiteral("mnuModulo"));
    d->properties = AddAction(QStringLiteral("Propiedades"), module, 0, QStringLiteral("actPropiedades"), QString(), {});

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panDesign = new QWidget(ClientArea());
    panDesign->setObjectName(QStringLiteral("panDesign"));
    auto* designLayout = new QVBoxLayout(panDesign);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    layout->addWidget(panDesign, 1);

    Notebook = new QStackedWidget(panDesign);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    // The layout made here is also the one makeSheet adds to through page->layout(), so makeSheet
    // may only be given a page that comes from makePage.
    auto makePage = [this](const char* name) {
        auto* page = new QWidget(Notebook);
        page->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(WizardSilverLine(page));
        Notebook->addWidget(page);
        return page;
    };
    auto makeSheet = [](QWidget* page, const char* name) {
        auto* sheet = new TkxDataSheet(page);
        sheet->setObjectName(QString::fromLatin1(name));
        sheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
        sheet->SetCaptionWidth(180);
        sheet->setFrameShape(QFrame::NoFrame);
        page->layout()->addWidget(sheet);
        return sheet;
    };
    // The pages must be made in this order: the code below addresses them by index, 0 for the
    // filters, 1 for the grid and 2 for the options.
    Sheet = makeSheet(makePage("Filters"), "panDataSheet");
    QWidget* gridPage = makePage("Grid");
    DBGrid = new TkxGridPanel(gridPage);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->CreateGrid();
    gridPage->layout()->addWidget(DBGrid);
    SheetOptions = makeSheet(makePage("Finish"), "panDataSheetOptions");
    designLayout->addWidget(Notebook, 1);

    d->source = new TDataSource(this);
    Grid = DBGrid->Grid();
    // Left without columns on purpose of SetResultDataSet, which builds them from the fields when
    // it finds fewer than two; a descendant that adds two or more keeps its own.
    Grid->Columns().Clear();
    Grid->SetReadOnly(true);
    Grid->SetOptions(Grid->Options() & ~TDBGridOptions(dgEditing));
    Grid->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    QPalette gridPal = Grid->palette();
    gridPal.setColor(QPalette::Base, QColor(0xE9, 0xE9, 0xE9));
    Grid->setPalette(gridPal);
    Grid->setCursor(Qt::PointingHandCursor);
    Grid->OnDblClick = [this](TkxCustomDBGrid*) { GridActivate(); };
    // Stays hidden until SetResultDataSet binds a data set, and is hidden again when it is called
    // with null.
    Grid->hide();
    Grid->installEventFilter(this);
    Sheet->installEventFilter(this);
    SheetOptions->installEventFilter(this);

    auto* panel1 = new QWidget(panDesign);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setAutoFillBackground(true);
    QPalette pal = panel1->palette();
    pal.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    panel1->setPalette(pal);
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(WizardSilverLine(panel1));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    btnPrior = new QPushButton(QStringLiteral("< &Anterior"), panel1);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral("&Siguiente >"), panel1);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnFinish = new QPushButton(QStringLiteral("&Finalizar"), panel1);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    buttons->addStretch(1);
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnFinish);
    panelLayout->addLayout(buttons);
    panelLayout->addWidget(WizardSilverLine(panel1));
    designLayout->addWidget(panel1);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { btnPriorClick(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
}

TkxModuleWizard::~TkxModuleWizard()
{
    // The source and the grid panel are children of the window and are destroyed later by the base
    // destructors. Unbinding here, while both still exist, makes the order of their destruction
    // irrelevant.
    DBGrid->SetDataSource(nullptr);
    Grid->SetDataSource(nullptr);
}

TkxInputFields& TkxModuleWizard::InputFields() const { return d->inputFields; }
TkxInputFields& TkxModuleWizard::OptionFields() const { return d->optionFields; }
TkxIncidenceCollection& TkxModuleWizard::Incidences() const { return d->incidences; }

// A data set that is bound but closed also gives null, so ExecuteCommand can move the cursor
// without testing Active again.
TDataSet* TkxModuleWizard::ResultDataSet() const
{
    TDataSet* ds = d->source->DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

void TkxModuleWizard::UpdateCaption() { setWindowTitle(Title()); }

void TkxModuleWizard::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    Sheet->SetCaptionWidth(ReadUserInteger(QStringLiteral("DataSheetWidth"), Sheet->CaptionWidth()));
    d->loadedSheetWidth = Sheet->CaptionWidth();
}

void TkxModuleWizard::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // Written only when it differs from the width after loading: loaded at 180 and still 180
    // writes nothing, dragged to 220 writes 220.
    if (Sheet->CaptionWidth() != d->loadedSheetWidth)
        WriteUserInteger(QStringLiteral("DataSheetWidth"), Sheet->CaptionWidth());
}

void TkxModuleWizard::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    // The menu's action is not mirrored in a bottom bar here.
    if (BottomBar()) BottomBar()->hide();
    {
        TkxStatusText status(kxQueryViews::ReadingData);
        TkxModuleQueryUserStore store;
        int node = -1;
        try {
            // The stored values must reach the fields before AddFilterRows builds the rows from
            // them. If reading fails, the window still opens with what the fields hold, and node
            // stays -1 because it is assigned last.
            ReadUserObject(kxModulWizard::UserQueryVar, &store);
            store.ApplyOptionsTo(d->inputFields);
            node = store.CurrentNode();
        } catch (const EkxBase&) {
        }
        Sheet->BeginUpdate();
        Sheet->Clear();
        AddFilterRows();
        Sheet->Root()->FullExpand();
        Sheet->EndUpdate();
        if (node >= 0) {
            try {
                // The index comes from an earlier session and the rows may have changed since; a
                // refused selection is ignored rather than stopping the window from opening.
                Sheet->SetSelectedIndex(node);
            } catch (const EkxBase&) {
            }
        }
    }
    ShowFiltersPage();
}

// Counterpart of ReadFilterSheet: a descendant that builds its rows in another way has to see that
// the values also find their way back into the fields.
void TkxModuleWizard::AddFilterRows() { ShowInputFieldsInSheet(Sheet, &d->inputFields); }

void TkxModuleWizard::ReadFilterSheet() { ReadInputFieldsFromSheet(Sheet); }

void TkxModuleWizard::ShowFiltersPage()
{
    Notebook->setCurrentIndex(0);
    btnNext->setEnabled(true);
    btnPrior->setEnabled(false);
    btnFinish->setEnabled(false);
    Sheet->setFocus();
}

// Finish is already enabled here, so the options page is optional. The step from the grid to that
// page in btnNextClick needs a descendant that enables btnNext, or one that calls ShowFinishPage
// itself.
void TkxModuleWizard::ShowGridPage()
{
    Notebook->setCurrentIndex(1);
    btnPrior->setEnabled(true);
    btnNext->setEnabled(false);
    btnFinish->setEnabled(true);
    Grid->setFocus();
}

// The sheet is rebuilt from the option fields on each call, so a descendant can still change those
// fields just before calling it.
void TkxModuleWizard::ShowFinishPage()
{
    SheetOptions->BeginUpdate();
    SheetOptions->Clear();
    ShowInputFieldsInSheet(SheetOptions, &d->optionFields);
    SheetOptions->Root()->FullExpand();
    SheetOptions->EndUpdate();
    Notebook->setCurrentIndex(2);
    btnNext->setEnabled(false);
    btnPrior->setEnabled(true);
    btnFinish->setEnabled(true);
    SheetOptions->setFocus();
}

void TkxModuleWizard::btnNextClick()
{
    // eventFilter calls this method directly for Enter, past the button. The test keeps Enter
    // without effect where btnNext is disabled, as on the options page.
    if (!btnNext->isEnabled()) return;
    try {
        if (Notebook->currentIndex() == 0) {
            // An exception in any of these three steps skips ShowGridPage, so the user stays on
            // the first page and can correct the values. The inner block ends the wait cursor
            // before the page changes or the error is reported.
            ReadFilterSheet();
            BeforeLoad();
            {
                kxModuls::THourglass wait;
                LoadData();
            }
            ShowGridPage();
        } else if (Notebook->currentIndex() == 1) {
            ShowFinishPage();
        }
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TkxModuleWizard::btnPriorClick()
{
    if (Notebook->currentIndex() == 1) ShowFiltersPage();
    else if (Notebook->currentIndex() == 2) ShowGridPage();
}

void TkxModuleWizard::btnFinishClick()
{
    try {
        // Emptied at the start so that a second run does not carry the problems of the first.
        // Nothing here shows the list; that takes a call to ShowIncidences.
        d->incidences.Clear();
        ReadInputFieldsFromSheet(SheetOptions);
        ExecuteSelection();
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TkxModuleWizard::SetResultDataSet(TDataSet* dataSet)
{
    auto& columns = Grid->Columns();
    // Fewer than two columns counts as none defined: 0 or 1 are replaced by one per field, 2 or
    // more are kept, also when a later data set has other fields. The data set is opened here only
    // when the columns have to be built.
    if (dataSet && columns.Count() < 2) {
        columns.Clear();
        if (!dataSet->Active()) dataSet->Open();
        for (TField* field : dataSet->Fields()) {
            TColumn* column = columns.Add();
            column->SetFieldName(field->FieldName());
            column->Title().SetAlignment(field->Alignment());
            column->SetWidth(GetFieldColumnWidth(field, Grid->DefaultColumnWidth(field)));
        }
    }
    // Both are unbound while the source changes its data set and bound again afterwards, so they
    // take up the new one in a single step.
    DBGrid->SetDataSource(nullptr);
    Grid->SetDataSource(nullptr);
    d->source->SetDataSet(dataSet);
    DBGrid->SetDataSource(d->source);
    Grid->SetDataSource(d->source);
    Grid->setVisible(dataSet != nullptr);
    Grid->SetEditorMode(false);
}

void TkxModuleWizard::ShowIncidences()
{
    if (IncidencesPresenter()) IncidencesPresenter()(d->incidences, windowTitle());
}

// Commands 7 to 10 move through the result rows. Without an active data set they end here and are
// not passed on to the base class.
void TkxModuleWizard::ExecuteCommand(uint8_t kind)
{
    TDataSet* ds = ResultDataSet();
    switch (kind) {
    case 4: return; // nothing to read again here
    case 7: if (ds) ds->First(); return;
    case 8: if (ds) ds->Prior(); return;
    case 9: if (ds) ds->Next(); return;
    case 10: if (ds) ds->Last(); return;
    default: TkxModuleStoreForm::ExecuteCommand(kind);
    }
}

void TkxModuleWizard::ActionExecute(QAction* action)
{
    TkxModuleStoreForm::ActionExecute(action);
    if (action == d->properties) ShowModuleInfo();
}

// Works on the grid that has the focus, not necessarily on Grid. One search object is created at
// first use and pointed at the focused grid on each call.
void TkxModuleWizard::Find()
{
    auto* grid = qobject_cast<TkxDBGrid*>(QApplication::focusWidget());
    if (!grid || !grid->DataSet()) return;
    grid->SetEditorMode(false);
    if (!d->search) {
        d->search = new TkxDBSearch(this);
        d->search->IgnoreCase = true;
        d->search->SetOwnerForm(this);
    }
    d->search->DataSet = grid->DataSet();
    d->search->Grid = grid;
    d->search->Execute();
}

bool TkxModuleWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (watched == Grid) {
            if (enter) {
                GridActivate();
                return true;
            }
            // Ctrl+B arrives as the control character 2, B being the second letter. Returning true
            // keeps the key from the grid itself.
            if (e->text().size() == 1 && e->text()[0].unicode() == 2) {
                Find();
                return true;
            }
        } else if ((watched == Sheet || watched == SheetOptions) && enter) {
            btnNextClick();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

void TkxModuleWizard::SaveUserQuery()
{
    // Reads the sheet first, so values typed but never taken over by btnNextClick are stored as
    // well.
    ReadFilterSheet();
    TkxModuleQueryUserStore store;
    store.TakeOptions(d->inputFields);
    store.SetCurrentNode(Sheet->SelectedIndex());
    WriteUserObject(kxModulWizard::UserQueryVar, &store);
}

void TkxModuleWizard::closeEvent(QCloseEvent* event)
{
    // A failure of this kind while storing must not keep the window from closing, so it is dropped
    // and the base class still handles the event.
    try {
        SaveUserQuery();
    } catch (const EkxBase&) {
    }
    TkxModuleStoreForm::closeEvent(event);
}
