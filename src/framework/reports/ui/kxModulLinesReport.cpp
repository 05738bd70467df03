/*
 * Takes the user's filters and options from a sheet into a line report, settles where the output
 * goes and executes the report. A button click passes through StartRun(mode), which notes the mode
 * in RunMode, and StartRun, which reads the sheet, calls BeforeRun and then Run. Run may ask for a
 * printer or a file name, and those questions can change RunMode before the report receives it as
 * its Output. The same sheet values are written to and read from a per-view user store, so the
 * sheet has to be read into the report before anything uses or saves them. The report must be set
 * with SetReport before the sheet is built, since most methods use it directly.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPrinters.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/kxModulLinesReportDesign.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxFrmHelpFilters.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxProcessGui.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

// ExportKey and PDFKey both hold a value named FolderValue, so the folder of the last export and
// that of the last PDF are remembered apart.
const QString kxModulLinesReport::ExportKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Exportar");
const QString kxModulLinesReport::PDFKey = QStringLiteral("\\Software\\VAVAZ\\PDF");
const QString kxModulLinesReport::FolderValue = QStringLiteral("Carpeta");
const QString kxModulLinesReport::MoreFilters = QStringLiteral("[Más Filtros...]");
const QString kxModulLinesReport::MoreFiltersName = QStringLiteral("AGREGARMASFILTROS");
const QString kxModulLinesReport::ExportTitle = QStringLiteral("Exportar a Archivo Excel");
const QString kxModulLinesReport::PDFTitle = QStringLiteral("Guardar Archivo PDF en");
const QString kxModulLinesReport::NoPrinterText = NoPrinterInstalledText();
const QString kxModulLinesReport::NoPrinterScreen = QStringLiteral("Ver en pantalla");
const QString kxModulLinesReport::NoPrinterPDF = QStringLiteral("Guardar en PDF");

namespace {

// Runs its registrations on the first call and returns at once on later ones, so each window's
// constructor can call it. The factory hands the parent on, which makes the created store a child
// of that object.
void RegisterUserStore()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQueryViewClasses();
    RegisterComponentClass(TkxModuleLineReportUserStore::staticMetaObject,
                           [](QObject* parent) { return new TkxModuleLineReportUserStore(parent); });
}

} // namespace

TkxModuleLineReportUserStore::TkxModuleLineReportUserStore(QObject* parent) : TkxModuleReportUserStore(parent)
{
    setObjectName(QStringLiteral("ModuleLineReportUserStore"));
}

// The window does not own the report, while the view store is created as a child of the window and
// goes with it.
struct TkxModuleLinesReport::Private {
    TkxQueryLineReport* report = nullptr;
    TkxQueryLineReportStore* viewStore = nullptr;
};

TkxModuleLinesReport::TkxModuleLinesReport(QObject* caller, bool embedded)
    : TkxModuleReportViewsForm(kLineReportViewType, QStringLiteral("Guardar Vista como"), caller, embedded),
      d(std::make_unique<Private>())
{
    RegisterUserStore();
    EscapeCloses = true;
    resize(520, 420);
    d->viewStore = new TkxQueryLineReportStore(this);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    OptionSheet = new TkxDataSheet(ClientArea());
    OptionSheet->setObjectName(QStringLiteral("OptionSheet"));
    OptionSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    OptionSheet->SetCaptionWidth(200);
    OptionSheet->setFrameShape(QFrame::NoFrame);
    layout->addWidget(OptionSheet, 1);

    auto* foot = new TSizeGripPanel(ClientArea());
    FootPanel = foot;
    foot->setObjectName(QStringLiteral("FootPanel"));
    foot->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(foot);
    // The right margin is widened by the grip's size so that the last button does not lie over the
    // resize grip.
    buttons->setContentsMargins(6, 6, 6 + TSizeGripPanel::GripSize, 6);
    auto make = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, foot);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    sbtHelp = make(QStringLiteral("?"), "sbtHelp");
    sbtHelp->setFixedWidth(28);
    btnView = make(QStringLiteral("Vista"), "btnView");
    // Has no caption, is hidden and is disabled, yet it is connected to the owner output below: a
    // window that wants it must give it a text, show it and enable it.
    btnExecuteOwner = make(QString(), "btnExecuteOwner");
    btnExecuteOwner->hide();
    btnExecuteOwner->setEnabled(false);
    btnExport = make(QStringLiteral("Excel"), "btnExport");
    btnPrint = make(QStringLiteral("&Imprimir"), "btnPrint");
    btnStart = make(QStringLiteral("&Visualizar"), "btnStart");
    btnStart->setDefault(true);
    buttons->addWidget(sbtHelp);
    buttons->addWidget(btnView);
    buttons->addStretch(1);
    buttons->addWidget(btnExecuteOwner);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnStart);
    layout->addWidget(foot);

    // Builds the handler for one output. The output is captured by value because the handler runs
    // long after this call has ended, and the run goes through Guarded like the other actions
    // started from this window.
    auto runWith = [this](TkxLineReportOutput output) {
        return [this, output] { Guarded([this, output] { StartRun(int(output)); }); };
    };
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintMenu->addAction(QStringLiteral("Impresora"), this, runWith(TkxLineReportOutput::lroPrinter))
        ->setObjectName(QStringLiteral("actPrinter"));
    PrintMenu->addAction(QStringLiteral("PDF"), this, runWith(TkxLineReportOutput::lroPDF))
        ->setObjectName(QStringLiteral("actPDF"));

    connect(btnStart, &QPushButton::clicked, this, runWith(TkxLineReportOutput::lroScreen));
    connect(btnExport, &QPushButton::clicked, this, runWith(TkxLineReportOutput::lroExcel));
    connect(btnExecuteOwner, &QPushButton::clicked, this, runWith(TkxLineReportOutput::lroOwner));
    // The menu opens from the button's top right corner. popup returns at once, and the run starts
    // from the action chosen later.
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PrintMenu->popup(btnPrint->mapToGlobal(QPoint(btnPrint->width(), 0))); });
    connect(sbtHelp, &QPushButton::clicked, this, [this] {
        TfrmHelpFilters help(this);
        help.exec();
    });
    // Comes last, when btnView and the option sheet already exist.
    ConnectViewControls();
}

TkxModuleLinesReport::~TkxModuleLinesReport() = default;

TkxModuleLinesReport* TkxModuleLinesReport::SetReport(TkxQueryLineReport* report)
{
    // Only the pointer changes: a report set earlier is not deleted, and the view store takes up
    // the new one at its next Bind.
    d->report = report;
    return this;
}

TkxQueryLineReport* TkxModuleLinesReport::Report() const { return d->report; }
TkxQueryLineReportStore* TkxModuleLinesReport::ViewStore() const { return d->viewStore; }
bool TkxModuleLinesReport::HasReport() const { return d->report != nullptr; }

// ------------------------------------------------------------ views

QString TkxModuleLinesReport::ReportDesignText()
{
    // The store is bound again at each use, so it follows a report changed by SetReport. Here the
    // flag is false, as the report's present design is what has to be written out.
    d->viewStore->Bind(d->report, false);
    return d->viewStore->DesignText();
}

void TkxModuleLinesReport::ReadReportDesign(const QString& text)
{
    // Binding with true is all that ClearReportDesign does, so a design text is read onto a
    // cleared report and not onto the remains of the previous view.
    d->viewStore->Bind(d->report, true);
    d->viewStore->ReadDesign(text);
}

void TkxModuleLinesReport::ClearReportDesign() { d->viewStore->Bind(d->report, true); }

TluVistas* TkxModuleLinesReport::NewViewsList(QObject* owner) { return new TluVistasLineReport(owner); }

void TkxModuleLinesReport::SelectView(const QString& name)
{
    // Has to precede the switch: the values on the sheet belong to the view still active, and they
    // are stored under it.
    SaveUserState();
    SwitchView(name);
}

void TkxModuleLinesReport::SaveUserState()
{
    // The window may be left without a report ever set, and ReadOptionSheet below would use it.
    if (!d->report) return;
    // Brings what was typed since the last run into the report, because the values stored are
    // taken from the report and not from the sheet.
    ReadOptionSheet();
    TkxModuleLineReportUserStore store;
    TakeViewValues(store, d->report->Filters, d->report->Options);
    // The output is stored as its number and cast back in RestoreUserState, so renumbering
    // TkxLineReportOutput would change the meaning of values already stored.
    store.SetOutput(int(d->report->Output));
    WriteViewUserData(store);
}

// Puts the stored values into the report only, so the sheet has to be filled afterwards to show
// them. Needs a report to be set.
void TkxModuleLinesReport::RestoreUserState()
{
    TkxModuleLineReportUserStore store;
    ReadViewUserData(store);
    RestoreViewValues(store, d->report->Filters, d->report->Options);
    d->report->Output = TkxLineReportOutput(store.Output());
}

void TkxModuleLinesReport::FillOptionSheet() { BuildOptionSheet(); }

// Adds the rows in the order view, filters, options. Filters are left out for a report that gets
// its data from events, and ReadOptionSheet tests the same condition: the two must stay in step,
// or filters would be read from a sheet that has none.
void TkxModuleLinesReport::BuildOptionSheet()
{
    AddViewRow();
    if (!d->report->DataFromEvents) {
        ShowFiltersInSheet(OptionSheet, &d->report->GetSources(), &d->report->Filters, &d->report->ExpressionCols,
                           HasFieldFilters() ? &GetFieldFilters() : nullptr);
        // The group row is made by ShowFiltersInSheet, so it can be looked up only after that
        // call.
        TkxDataSheetNode* group = OptionSheet->FindNode(kxModInputUtils::FiltersRow);
        TkxDataSheetNode* more = OptionSheet->AddChild(group, kxModulLinesReport::MoreFilters, ntText);
        more->SetCaption(kxModulLinesReport::MoreFilters);
        more->EditStyle = 1;
        // This row holds no filter of its own; its button opens the selector that changes which
        // filters the report has.
        more->OnButtonClick = [this](TkxDataSheetNode*) { Guarded([this] { MoreFilters(); }); };
    }
    ShowInputFieldsInSheet(OptionSheet, &d->report->Options);
}

void TkxModuleLinesReport::ReadOptionSheet()
{
    if (!d->report->DataFromEvents) ReadFiltersFromSheet(OptionSheet);
    ReadInputFieldsFromSheet(OptionSheet);
}

void TkxModuleLinesReport::ReadOptionValues() { ReadOptionSheet(); }
void TkxModuleLinesReport::BeforeDesign() { ReadOptionSheet(); }

void TkxModuleLinesReport::RunDesign(const QString& caption)
{
    // A replacement window takes over completely, and its result is not used.
    if (RunDesignWindow) {
        RunDesignWindow(d->report, caption);
        return;
    }
    TkxModuleLinesReportDesign design(this);
    design.setWindowTitle(caption);
    design.Report = d->report;
    // The wait cursor set by the caller is lifted while the user works in the design window and
    // set again afterwards, so that the caller's own restore still finds one to remove.
    QApplication::restoreOverrideCursor();
    design.Run();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Hands RunMoreFilters a function that shows the selector and tells whether it was accepted. The
// selector works directly on the report's Filters, with the sources and calculated columns lent by
// pointer.
void TkxModuleLinesReport::MoreFilters()
{
    RunMoreFilters([this] {
        if (RunFiltersSelector) return RunFiltersSelector(d->report);
        TkxFiltersSelectorEx selector;
        selector.Sources = &d->report->GetSources();
        selector.CalculatedColumns = &d->report->ExpressionCols;
        QApplication::restoreOverrideCursor();
        const bool accepted = selector.Execute(d->report->Filters);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return accepted;
    });
}

// ------------------------------------------------------------ running

void TkxModuleLinesReport::StartRun(int mode)
{
    // Tested before RunMode is assigned: Run reads RunMode again after the report has executed, so
    // a click during a run must not change it.
    if (Running()) return;
    RunMode = mode;
    StartRun();
}

// Runs with whatever RunMode holds, and does nothing while a run is going on or without a report.
// The sheet is read first so that BeforeRun already finds the user's values in the report.
void TkxModuleLinesReport::StartRun()
{
    if (Running() || !d->report) return;
    ReadOptionSheet();
    BeforeRun();
    Run();
}

// For a window titled "Clientes" and a company "Demo" this gives "Clientes - Demo". The extension
// is added by the methods that ask for the file.
QString TkxModuleLinesReport::ProposedFileName() const
{
    return windowTitle() + QStringLiteral(" - ") + Session().CurrentCompanyName;
}

bool ReportSaveFileDialog(QWidget* parent, TkxReportFileDialog& dlg)
{
    QFileDialog dialog(parent, dlg.Title, dlg.Folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // mid(1) drops the dot, so ".xlsx" is passed as "xlsx".
    dialog.setDefaultSuffix(dlg.DefaultExtension.mid(1));
    // "Excel (*.xlsx);;Texto (*.txt)" becomes two filters here.
    dialog.setNameFilters(dlg.Filter.split(QStringLiteral(";;")));
    dialog.selectFile(QDir(dlg.Folder).filePath(dlg.ProposedName));
    // On a cancel the answer fields of dlg keep the values they came with.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    dlg.FileName = dialog.selectedFiles().first();
    // The text filter is recognised by how its caption begins, so a caption given in Filter for
    // text files must start with "Texto".
    dlg.TextFilter = dialog.selectedNameFilter().startsWith(QStringLiteral("Texto"));
    return true;
}

// fileName goes in as the proposed name and comes out as the chosen one; on a cancel neither it,
// RunMode nor the stored folder changes.
bool TkxModuleLinesReport::AskExportFileName(QString& fileName)
{
    TkxHourglass wait;
    TkxApplicationRegistry key(kxModulLinesReport::ExportKey);
    TkxReportFileDialog dlg;
    dlg.Title = kxModulLinesReport::ExportTitle;
    dlg.Folder = key.ReadString(kxModulLinesReport::FolderValue);
    // The workbook written is an .xlsx; a text export keeps what the user types.
    dlg.ProposedName = kxReportFileNames::ProposedName(fileName, QStringLiteral(".xlsx"));
    dlg.DefaultExtension = QStringLiteral(".xlsx");
    dlg.Filter = QStringLiteral("Excel (*.xlsx);;Texto (*.txt)");
    const bool ok = RunFileDialog ? RunFileDialog(dlg) : ReportSaveFileDialog(this, dlg);
    // An accepted dialog that gives no name counts as a cancel.
    if (!ok || dlg.FileName.isEmpty()) return false;
    const kxReportFileNames::TExportChoice choice = kxReportFileNames::ExportChoice(dlg.FileName, dlg.TextFilter);
    fileName = choice.FileName;
    // The choice between workbook and text is made in the dialog, so the mode the run started with
    // may no longer hold. Run copies RunMode to the report again after this call.
    RunMode = int(choice.Text ? TkxLineReportOutput::lroTextFile : TkxLineReportOutput::lroExcel);
    // Stores the folder alone, without the file name, as the starting folder of the next export.
    key.WriteString(kxModulLinesReport::FolderValue, QFileInfo(fileName).absolutePath());
    return true;
}

bool TkxModuleLinesReport::AskPDFFileName(QString& fileName)
{
    TkxHourglass wait;
    TkxApplicationRegistry key(kxModulLinesReport::PDFKey);
    TkxReportFileDialog dlg;
    dlg.Title = kxModulLinesReport::PDFTitle;
    dlg.Folder = key.ReadString(kxModulLinesReport::FolderValue);
    dlg.ProposedName = kxReportFileNames::ProposedName(fileName, QStringLiteral(".pdf"));
    dlg.DefaultExtension = QStringLiteral(".pdf");
    dlg.Filter = QStringLiteral("PDF (*.pdf)");
    const bool ok = RunFileDialog ? RunFileDialog(dlg) : ReportSaveFileDialog(this, dlg);
    if (!ok || dlg.FileName.isEmpty()) return false;
    fileName = dlg.FileName;
    // A replacement dialog may return a name without extension. "informe" becomes "informe.pdf"
    // and "informe.v2" becomes "informe.v2.pdf", while "INFORME.PDF" stays as it is.
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) fileName += QStringLiteral(".pdf");
    key.WriteString(kxModulLinesReport::FolderValue, QFileInfo(fileName).absolutePath());
    return true;
}

bool TkxModuleLinesReport::ChoosePrintOutput(QString& printFile)
{
    // Without a printer there is nothing to print on: the report can still
    // be seen on the screen or kept as a PDF.
    QStringList printers;
    GetPrinterNames(printers);
    if (printers.isEmpty()) {
        TkxOptionsRequest ask;
        ask.caption = ResolveMessageCaption(QString());
        ask.message = kxModulLinesReport::NoPrinterText;
        ask.kind = TMsgDlgType::mtWarning;
        ask.options = {kxModulLinesReport::NoPrinterScreen, kxModulLinesReport::NoPrinterPDF};
        ask.optionIndex = 0;
        // An answer other than the two options, such as closing the question, cancels the run.
        switch (AskOptions(ask)) {
        case 0: RunMode = int(TkxLineReportOutput::lroScreen); return true;
        case 1: RunMode = int(TkxLineReportOutput::lroPDF); return true;
        default: return false;
        }
    }
    QPrinter printer;
    // Proposes the printer chosen the last time; without one the dialog starts from the default
    // that QPrinter picks.
    if (!SelectedPrinterName().isEmpty()) printer.setPrinterName(SelectedPrinterName());
    if (!ShowPrintDialog(printer)) return false;
    // The dialog's "print to file" writes a PDF, which needs no printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Returns before the remembered printer is updated, so printing to a file leaves the next
        // proposal alone.
        printFile = printer.outputFileName();
        return true;
    }
    SelectedPrinterName() = printer.printerName();
    return true;
}

// Asks what the output still needs, gives the report its Output and ExportFileName, and executes
// it. A cancelled question returns before the report runs.
void TkxModuleLinesReport::Run()
{
    QString printFile;
    if (RunMode == int(TkxLineReportOutput::lroPrinter) && !ChoosePrintOutput(printFile)) return;
    // Set after ChoosePrintOutput, which may have turned a printer run into a screen or PDF run.
    // For screen, printer and owner outputs nothing more is needed.
    d->report->Output = TkxLineReportOutput(RunMode);
    if (!printFile.isEmpty()) {
        // "Print to file" changes only the report's Output; RunMode stays at the printer, and no
        // file name is asked because the print dialog has given one.
        d->report->Output = TkxLineReportOutput::lroPDF;
        d->report->ExportFileName = printFile;
    } else if (RunMode == int(TkxLineReportOutput::lroExcel) || RunMode == int(TkxLineReportOutput::lroTextFile)) {
        QString name = ProposedFileName();
        if (!AskExportFileName(name)) return;
        // Assigned a second time because AskExportFileName may have switched RunMode from the
        // workbook to the text file.
        d->report->Output = TkxLineReportOutput(RunMode);
        d->report->ExportFileName = name;
    } else if (RunMode == int(TkxLineReportOutput::lroPDF)) {
        // Also reached when the user chose the PDF for want of a printer.
        QString name = ProposedFileName();
        if (!AskPDFFileName(name)) return;
        d->report->ExportFileName = name;
    }
    // Set before executing, so that a view change the report announces during the run is saved
    // under the active view.
    d->report->OnViewChanged = [this] { SaveActiveView(); };
    RunFlagged([this] { d->report->Execute(); });
    // Only workbook and text files are opened once the report has executed; a PDF is written and
    // not opened here.
    if (RunMode == int(TkxLineReportOutput::lroExcel) || RunMode == int(TkxLineReportOutput::lroTextFile)) {
        if (OpenExportedFile) OpenExportedFile(d->report->ExportFileName);
        else QDesktopServices::openUrl(QUrl::fromLocalFile(d->report->ExportFileName));
    }
}
