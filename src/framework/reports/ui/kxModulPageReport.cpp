/*
 * Runs a designed page report from an options sheet, to the screen, the printer or a PDF file. A
 * start turns the button's or action's tag into RunMode, reads the sheet into the report and then
 * calls BeforeRun, Run and AfterRun; Run passes RunMode on as the report's Output. A user's
 * filters, options and output travel between the report and a store kept per active view, so the
 * sheet is read before they are saved, and the view's design has to be in the report before they
 * are restored.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulPageReport.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/reports/ui/kxDesignReport.h" // the report's design host
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportFileNames.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxProcessGui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace {

const QString kMoreFilters = QStringLiteral("[Más Filtros...]");
const QString kMoreFiltersName = QStringLiteral("AGREGARMASFILTROS");

} // namespace

TkxModulePageReport::TkxModulePageReport(QObject* caller, bool embedded) : TkxModulePageBase(caller, embedded)
{
    btnPDF = new QPushButton(QStringLiteral("&PDF"), FootPanel);
    btnPDF->setObjectName(QStringLiteral("btnPDF"));
    // The tag is what StartRun decodes: 1 is the screen, 2 the PDF file, and any other value the
    // printer.
    btnPDF->setProperty("tag", 2);
    btnPDF->hide();
    static_cast<QHBoxLayout*>(FootPanel->layout())->insertWidget(2, btnPDF);

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    QAction* printer = PrintMenu->addAction(QStringLiteral("Impresora"));
    printer->setObjectName(QStringLiteral("actPrinter"));
    printer->setProperty("tag", 0);
    QAction* pdf = PrintMenu->addAction(QStringLiteral("PDF"));
    pdf->setObjectName(QStringLiteral("actPDF"));
    pdf->setProperty("tag", 2);
    for (QAction* a : {printer, pdf})
        connect(a, &QAction::triggered, this, [this, a] { Guarded([this, a] { StartRun(TagOf(a)); }); });
    connect(btnPDF, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(2); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PopPrintMenu(); });
}

TkxModulePageReport::~TkxModulePageReport() = default;

void TkxModulePageReport::PopPrintMenu()
{
    // The point (width, 0) is the button's top right corner, so the menu opens beside the button
    // and does not cover it.
    PrintMenu->popup(btnPrint->mapToGlobal(QPoint(btnPrint->width(), 0)));
}

void TkxModulePageReport::SheetEnter() { PopPrintMenu(); }

QString TkxModulePageReport::PdfDocumentName(const QString& caption, const QString& companyName)
{
    QString company = companyName;
    // Only one full stop goes: with the caption "Ventas", the company "Kappa S.A." gives "Ventas -
    // Kappa S.A" before the name is cleaned.
    if (company.endsWith(u'.')) company.chop(1);
    // The name becomes a file name in the PDF folder: no folder separators
    // or other characters a file name cannot hold.
    return kxReportFileNames::CleanFileName(caption + QStringLiteral(" - ") + company);
}

void TkxModulePageReport::SetLanguage(const QString& languageCode)
{
    // Without a view of that name the active view stays as it is, but the language is still
    // remembered and passed to the report.
    SelectView(languageCode);
    m_language = languageCode;
    TkxQueryPageReport* report = Report();
    if (!report) return;
    if (!report->TranslateTexts()) report->SetTranslateTexts(true);
    if (TkxInputField* option = report->LanguageOption()) option->SetValue(Variant(languageCode));
}

// ------------------------------------------------------------ views

void TkxModulePageReport::SelectView(const QString& name)
{
    if (!Views().ViewExists(name)) return;
    SetActiveView(name);
}

void TkxModulePageReport::RestoreUserState()
{
    // The report is used unchecked: LoadActiveView calls this only after HasReport and once the
    // view's design has been read.
    TkxQueryPageReport* report = Report();
    TkxModulePageReportUserStore store;
    ReadViewUserData(store);
    RestoreViewValues(store, report->Filters, report->Options);
    // The output is kept as the enum's integer, so renumbering TkxPageReportOutput would change
    // the meaning of values already stored.
    report->Output = TkxPageReportOutput(store.Output());
}

void TkxModulePageReport::SaveUserState()
{
    TkxQueryPageReport* report = Report();
    if (!report) return;
    // The store is filled from the report, not from the sheet's rows, so edits still on the sheet
    // have to reach the report first.
    ReadOptionsSheet();
    TkxModulePageReportUserStore store;
    TakeViewValues(store, report->Filters, report->Options);
    store.SetOutput(int(report->Output));
    WriteViewUserData(store);
}

void TkxModulePageReport::StoreViewAs(const QString& name)
{
    // SelectView ignores a name that is not stored; in the other order a new name would not become
    // the active view.
    SaveViewUnder(name);
    SelectView(name);
}

void TkxModulePageReport::MoreFilters()
{
    RunMoreFilters([this] {
        TkxQueryPageReport* report = Report();
        if (RunFiltersSelector) return RunFiltersSelector(report);
        TkxFiltersSelectorEx selector;
        selector.Sources = &report->GetSources();
        // Qt keeps override cursors on a stack. The wait cursor is popped for the modal selector
        // and pushed again after it, so the depth is as RunMoreFilters left it.
        QApplication::restoreOverrideCursor();
        const bool accepted = selector.Execute(report->Filters);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return accepted;
    });
}

// ------------------------------------------------------------ the sheet

void TkxModulePageReport::BuildOptionsSheet()
{
    TkxQueryPageReport* report = Report();
    AddViewRow();
    ShowSourceFiltersInSheet(OptionSheet, &report->GetSources(), &report->Filters,
                             HasFieldFilters() ? &GetFieldFilters() : nullptr);
    // The "[Más Filtros...]" row needs a parent even when no filter put the group on the sheet, so
    // the group is added if it is not found.
    TkxDataSheetNode* group = OptionSheet->FindNode(kxModInputUtils::FiltersRow);
    if (!group) group = OptionSheet->Add(kxModInputUtils::FiltersRow, kxModInputUtils::FiltersRow, ntGroup);
    TkxDataSheetNode* more = OptionSheet->AddChild(group, kMoreFilters, ntText, kMoreFiltersName);
    more->EditStyle = 1;
    more->OnButtonClick = [this](TkxDataSheetNode*) { Guarded([this] { MoreFilters(); }); };
    ShowInputFieldsInSheet(OptionSheet, &report->Options);
}

void TkxModulePageReport::ReadOptionsSheet()
{
    ReadFiltersFromSheet(OptionSheet);
    ReadInputFieldsFromSheet(OptionSheet);
}

// ------------------------------------------------------------ running

void TkxModulePageReport::StartRun(int tag)
{
    // A start during a run, or with no report bound, is ignored without a message.
    if (Running() || !Report()) return;
    OptionSheet->setFocus();
    RunMode = tag == 1 ? int(TkxPageReportOutput::proScreen)
                       : (tag == 2 ? int(TkxPageReportOutput::proPDF) : int(TkxPageReportOutput::proPrinter));
    ReadOptionsSheet();
    // BeforeRun comes after the sheet is read, so it sees the values the user has just entered. An
    // exception here or in Run skips AfterRun.
    BeforeRun();
    Run();
    AfterRun();
}

void TkxModulePageReport::Run()
{
    TkxQueryPageReport* report = Report();
    report->Output = TkxPageReportOutput(RunMode);
    report->RunPrepareOutput();
    if (RunMode == int(TkxPageReportOutput::proPrinter)) {
        // When no printer is chosen the report is not executed, though its output has been
        // prepared; StartRun still goes on to AfterRun.
        if (!ChoosePrinter()) return;
    } else if (RunMode == int(TkxPageReportOutput::proPDF)) {
        report->DocumentName = PdfDocumentName(windowTitle(), Session().CurrentCompanyName);
    }
    ExecuteReport();
}
