/*
 * Builds the window frame that page reports and labels run from, and carries out the run for the
 * label windows. The base class holds a report it does not own and a view store that is bound to
 * that report each time a design is written or read. A label run goes from StartRun through
 * ReadOptionsSheet and BeforeRun to the descendant's Run, which can call RunLabels to check the
 * copies, set the output and execute the report. SetReport has to come before the methods that use
 * the report, as several of them do not test for null.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulPageBase.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/reports/ui/kxModulPageReportDesign.h"
#include "framework/reports/ui/kxDesignReport.h" // the report's design host
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModInputUtils.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

// References to the strings of kxModulReportViews, so those texts are kept in one place.
// SaveAsCaption is a string of its own.
const QString& kxModulPageBase::ViewRow = kxModulReportViews::ViewRow;
const QString& kxModulPageBase::SheetWidthVar = kxModulReportViews::SheetWidthVar;
const QString& kxModulPageBase::WaitPrefix = kxModulReportViews::WaitPrefix;
const QString& kxModulPageBase::WaitSuffix = kxModulReportViews::WaitSuffix;
const QString& kxModulPageBase::DesignSuffix = kxModulReportViews::DesignSuffix;
const QString& kxModulPageBase::NewViewCaption = kxModulReportViews::NewViewCaption;
const QString kxModulPageBase::SaveAsCaption = QStringLiteral("Guardar Vista Como");

TkxModulePageReportUserStore::TkxModulePageReportUserStore(QObject* parent) : TkxModuleReportUserStore(parent)
{
    setObjectName(QStringLiteral("ModulePageReportUserStore"));
}

void RegisterPageReportUserStore()
{
    // Each page window calls this from its constructor, and call_once lets only one call do the
    // work. If a registration throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterQueryViewClasses();
        RegisterComponentClass(TkxModulePageReportUserStore::staticMetaObject,
                               [](QObject* parent) { return new TkxModulePageReportUserStore(parent); });
    });
}

struct TkxModulePageBase::Private {
    // Null until SetReport, and not deleted here. The view store below is a child of the window,
    // which deletes it.
    TkxQueryPageReport* report = nullptr;
    TkxQueryPageReportStore* viewStore = nullptr;
};

TkxModulePageBase::TkxModulePageBase(QObject* caller, bool embedded)
    : TkxModuleReportViewsForm(kPageReportViewType, kxModulPageBase::SaveAsCaption, caller, embedded),
      d(std::make_unique<Private>())
{
    RegisterPageReportUserStore();
    resize(520, 400);
    d->viewStore = new TkxQueryPageReportStore(this);

    auto* outer = new QVBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    DesignPanel = new QWidget(ClientArea());
    DesignPanel->setObjectName(QStringLiteral("panDesign"));
    outer->addWidget(DesignPanel);
    auto* layout = new QVBoxLayout(DesignPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DataSheetPanel = new QWidget(DesignPanel);
    DataSheetPanel->setObjectName(QStringLiteral("panDataSheet1"));
    DataSheetPanel->setAutoFillBackground(true);
    QPalette sheetPalette = DataSheetPanel->palette();
    sheetPalette.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    DataSheetPanel->setPalette(sheetPalette);
    auto* sheetLayout = new QVBoxLayout(DataSheetPanel);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    OptionSheet = new TkxDataSheet(DataSheetPanel);
    OptionSheet->setObjectName(QStringLiteral("OptionSheet"));
    OptionSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    QPalette captions = OptionSheet->palette();
    captions.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy captions
    OptionSheet->setPalette(captions);
    // Adds to the display options already set and switches none of them off.
    OptionSheet->SetDisplayOptions(OptionSheet->DisplayOptions() | 0x71);
    // The caption column is set against the width the sheet will have.
    OptionSheet->resize(width(), height() - 36);
    OptionSheet->SetCaptionWidth(200);
    OptionSheet->setFrameShape(QFrame::NoFrame);
    sheetLayout->addWidget(OptionSheet);
    layout->addWidget(DataSheetPanel, 1);

    auto* foot = new TSizeGripPanel(DesignPanel);
    FootPanel = foot;
    foot->setObjectName(QStringLiteral("panFoot"));
    // The sheet was sized above with these 36 pixels taken off, 400 - 36 = 364, so both numbers
    // must change together.
    foot->setFixedHeight(36);
    foot->setAutoFillBackground(true);
    QPalette footPalette = foot->palette();
    footPalette.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    foot->setPalette(footPalette);
    foot->setFrameShape(QFrame::NoFrame);
    foot->setStyleSheet(QStringLiteral("#panFoot { border-top: 1px solid silver; }"));
    auto* buttons = new QHBoxLayout(foot);
    buttons->setContentsMargins(6, 4, 6 + TSizeGripPanel::GripSize, 4);
    auto make = [&](const QString& caption, const char* name, int tag) {
        auto* b = new QPushButton(caption, foot);
        b->setObjectName(QString::fromLatin1(name));
        // TagOf reads this property back, and for the label windows StartRun turns the number into
        // the run mode.
        b->setProperty("tag", tag);
        return b;
    };
    btnView = make(kxModulPageBase::ViewRow, "btnView", 2);
    btnStart = make(QStringLiteral("&Visualizar"), "btnStart", 1);
    btnPrint = make(QStringLiteral("&Imprimir"), "btnPrint", 0);
    btnPrint->setDefault(true);
    buttons->addWidget(btnView);
    buttons->addStretch(1);
    buttons->addWidget(btnStart);
    buttons->addWidget(btnPrint);
    layout->addWidget(foot);

    // StartRun is virtual, so the version of the actual window runs. btnPrint is not connected
    // here; TkxModuleLabelBase does that in its own constructor.
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(1); }); });
    ConnectViewControls();
}

TkxModulePageBase::~TkxModulePageBase() = default;

void TkxModulePageBase::SetReport(TkxQueryPageReport* report) { d->report = report; }
TkxQueryPageReport* TkxModulePageBase::Report() const { return d->report; }
TkxQueryPageReportStore* TkxModulePageBase::ViewStore() const { return d->viewStore; }
bool TkxModulePageBase::HasReport() const { return d->report != nullptr; }

// A null sender and an object without the property both give 0, which is also the tag of btnPrint.
int TkxModulePageBase::TagOf(QObject* sender) { return sender ? sender->property("tag").toInt() : 0; }

// ------------------------------------------------------------ views

QString TkxModulePageBase::ReportDesignText()
{
    // Bound again on each call, as SetReport may have changed the report since the last one.
    d->viewStore->Bind(d->report, false);
    return d->viewStore->DesignText();
}

void TkxModulePageBase::ReadReportDesign(const QString& text)
{
    d->viewStore->Bind(d->report, true);
    d->viewStore->ReadDesign(text);
}

void TkxModulePageBase::TakeView(const QString& name) { SelectView(name); }

void TkxModulePageBase::FillOptionSheet() { BuildOptionsSheet(); }
void TkxModulePageBase::ReadOptionValues() { ReadOptionsSheet(); }

TluVistas* TkxModulePageBase::NewViewsList(QObject* owner) { return new TluVistasPageReport(owner); }

void TkxModulePageBase::RunDesign(const QString& caption)
{
    // A replacement dialog takes over the whole call, and the cursor is left alone.
    if (RunDesignDialog) {
        RunDesignDialog(d->report, caption);
        return;
    }
    TkxModulePageReportDesign design(this);
    design.setWindowTitle(caption);
    design.SetReport(d->report);
    // Expects a wait cursor from the caller. It is popped for the dialog and pushed again
    // afterwards; with none set, the pop does nothing and the pushed one would stay.
    QApplication::restoreOverrideCursor();
    design.Run();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// ------------------------------------------------------------ running

bool TkxModulePageBase::ChoosePrinter()
{
    QPrinter printer;
    printer.setCopyCount(d->report->GetCopies());
    // Without AskPrinter the report keeps its own printer index and copies, and the run may go on.
    if (!AskPrinter) return true;
    // A cancel leaves the report untouched. Otherwise the printer goes over as its position in the
    // list, 0 for the first and -1 for a name the list does not hold.
    if (!ShowPrintDialog(printer)) return false;
    // The index in the list of printers the report reads it from.
    d->report->SetPrinterIndex(int(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName())));
    d->report->SetCopies(printer.copyCount());
    return true;
}

void TkxModulePageBase::ExecuteReport()
{
    RunFlagged([this] { d->report->Execute(); });
}

// ------------------------------------------------------------ the label windows

TkxModuleLabelBase::TkxModuleLabelBase(QObject* caller, bool embedded) : TkxModulePageBase(caller, embedded)
{
    // Makes ChoosePrinter answer true at once, so labels print without a dialog. A descendant can
    // set it back after this constructor.
    AskPrinter = false;
    connect(btnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(TagOf(btnPrint)); }); });
}

TkxModuleLabelBase::~TkxModuleLabelBase() = default;

void TkxModuleLabelBase::SelectView(const QString& name) { SetActiveView(name); }

int TkxModuleLabelBase::RowAfterLoad() const { return 3; }

void TkxModuleLabelBase::RestoreUserState()
{
    TkxQueryPageReport* report = Report();
    TkxQueryFilters& filters = report->Filters;
    // The label windows do not store filter texts, so texts left from earlier use are emptied
    // rather than restored.
    for (int i = 0; i < filters.Count(); ++i) filters.Items(i)->Expression.clear();
    TkxModulePageReportUserStore store;
    ReadViewUserData(store);
    store.ApplyOptionsTo(report->Options);
    report->Output = TkxPageReportOutput(store.Output());
}

void TkxModuleLabelBase::SaveUserState()
{
    TkxQueryPageReport* report = Report();
    if (!report) return;
    // Brings the values on the sheet into the report first; without it the store would take the
    // options as they were before the user's edits.
    ReadOptionsSheet();
    TkxModulePageReportUserStore store;
    store.TakeOptions(report->Options);
    store.SetOutput(int(report->Output));
    WriteViewUserData(store);
}

// The filter rows are built only for their effect on the report. Clear then empties the whole
// sheet, so this must run before a window adds its own rows.
void TkxModuleLabelBase::ApplyPresetFilters()
{
    TkxQueryPageReport* report = Report();
    ShowSourceFiltersInSheet(OptionSheet, &report->GetSources(), &report->Filters,
                             HasFieldFilters() ? &GetFieldFilters() : nullptr);
    OptionSheet->Clear();
}

void TkxModuleLabelBase::CollectRecords()
{
    Report()->CollectRecords();
    // Makes the report print from the collected records, which carry the copies the user can edit.
    Report()->UseRecordsToPrint = true;
}

int TkxModuleLabelBase::TotalCopies() const
{
    return Report() ? int(Report()->RecordsToPrint.TotalCopies()) : 0;
}

void TkxModuleLabelBase::StartRun(int tag)
{
    // A second press during a run does nothing, and neither does a press with no report bound.
    if (Running() || !Report()) return;
    OptionSheet->setFocus();
    RunMode = tag == 1 ? int(TkxPageReportOutput::proScreen) : int(TkxPageReportOutput::proPrinter);
    // Has to come before Run, as RunLabels counts the copies that this step writes into the
    // records.
    ReadOptionsSheet();
    BeforeRun();
    Run();
    // An exception from Run skips this line, so the window stays open when there is nothing to
    // print or the user answers No.
    if (Report()->Output == TkxPageReportOutput::proPrinter) close();
}

void TkxModuleLabelBase::SheetEnter() { Guarded([this] { StartRun(TagOf(btnPrint)); }); }

void TkxModuleLabelBase::RunLabels(bool confirmLarge)
{
    TkxQueryPageReport* report = Report();
    const int total = TotalCopies();
    if (total == 0) RaiseStop(QStringLiteral("No hay nada para imprimir"));
    // The limit itself passes: 100 labels print without a question, 101 ask first.
    if (confirmLarge && total > 100 &&
        !ConfirmYesNo(QStringLiteral("¿Confirma la Impresión de %1 Etiquetas?").arg(total)))
        throw EAbort(QString());
    report->Output = TkxPageReportOutput(RunMode);
    if (RunMode == int(TkxPageReportOutput::proPrinter) && !ChoosePrinter()) return;
    ExecuteReport();
}
