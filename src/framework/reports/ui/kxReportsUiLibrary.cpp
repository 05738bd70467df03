/*
 * Fills the line-report engine's table of window hooks and registers the report windows with the
 * module factory, so that engine code can ask for a printer, a file name or a progress window
 * without knowing the dialogs behind them. The two dialog helpers take the report's present choice
 * as a starting point and hand back false on cancel, leaving that choice as it was. The library
 * object carries the registration routine and names the two libraries this one is built on.
 */
#include "framework/reports/ui/kxReportsUiLibrary.h"

#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxReportsLibrary.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineProgressForm.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxModulPrintFreeLabel.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/reports/ui/qzGN097.h"
#include "framework/reports/ui/qzGN097C.h"
#include "framework/reports/ui/qzGN097M.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace {

// The printer setup dialog: the chosen printer, orientation and copies go
// into the report's printer settings; false when cancelled.
bool LineReportPrinterSetup(TCustomLineReport& report)
{
    // The dialog works on this temporary printer; the report and the remembered printer name are
    // written after acceptance, so a cancel changes neither.
    QPrinter printer;
    if (!SelectedPrinterName().isEmpty()) printer.setPrinterName(SelectedPrinterName());
    printer.setPageOrientation(report.PrinterSettings.Orientation == TReportOrientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // The busy cursor covers the building of the dialog alone; it has to be restored before exec,
    // or it would stay over the open dialog.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    QApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted) return false;
    SelectedPrinterName() = printer.printerName();
    report.PrinterSettings.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                                             ? TReportOrientation::Landscape
                                             : TReportOrientation::Portrait;
    report.PrinterSettings.Copies = printer.copyCount();
    return true;
}

// The name given in `fileName` is what the dialog proposes, and it is replaced once a file is
// chosen.
bool LineReportAskFileName(TCustomLineReport& report, QString& fileName)
{
    const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), report.ReportTitle, fileName,
                                                        QStringLiteral("Archivos de Texto (*.txt *.TXT)"));
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    // A name typed without an extension gets one: "ventas" becomes "ventas.TXT", while
    // "ventas.lst" stays as typed.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".TXT");
    return true;
}

void RegisterReportsUi()
{
    // The hooks are gathered in a local record and installed in one call, so a new hook has to be
    // set before SetLineReportUiHooks.
    TLineReportUiHooks hooks;
    hooks.CreatePageWriter = [](TCustomLineReport& report) -> std::unique_ptr<TLineReportPageWriter> {
        return std::make_unique<TLineReportPagePrinter>(report);
    };
    hooks.PrinterSetup = LineReportPrinterSetup;
    hooks.AskFileName = LineReportAskFileName;
    hooks.ShowProgress = ShowLineReportProgress;
    hooks.CloseProgress = CloseLineReportProgress;
    SetLineReportUiHooks(hooks);
    RegisterReportDesignClasses();
    RegisterReportPreviews();
    RegisterQueryPageReportStore();
    RegisterModuleClass<TqzGN097>();
    RegisterModuleClass<TqzGN097C>();
    RegisterModuleClass<TqzGN097M>();
    RegisterModuleClass<TkxModulePageReport>();
    RegisterModuleClass<TkxModulePageLabels>();
    RegisterModuleClass<TkxModulePrintFreeLabel>();
    SetPdfOpenHandler([](const QString& fileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); });
}

} // namespace

// The record is a local static, built on the first call; taking the addresses of the other two
// libraries calls their functions, so both are reached without relying on the order of static
// initialisation between source files.
const TkxLibrary& FrameworkReportsUiLibrary()
{
    static const TkxLibrary library{QStringLiteral("framework_reports_ui"), nullptr, RegisterReportsUi,
                                    {&FrameworkReportsLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}
