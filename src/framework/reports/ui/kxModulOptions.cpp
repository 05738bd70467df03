/*
 * Shows one property sheet above a row of buttons and turns a press of a run button, or Enter in
 * the sheet, into a call of the virtual Execute. Both ways go through RunButton, which posts the
 * cell being edited and then sets RunKind from the number kept on the button. The printer and PDF
 * questions are separate helpers that report acceptance and leave the answers in public fields for
 * the descendant. The buttons mode decides which buttons show and which one Enter stands for.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulOptions.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxDSheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The hourglass while alive; the previous cursor back also on errors.
const char* const kTag = "kxTag";

} // namespace

struct TkxModuleOptionsForm::Private {
    int buttonsMode = 0;
    // The caption width as LoadUserSettings left it, so that SaveUserSettings can tell a change.
    // It is -1 until a load, which no real width equals, so a save without a load writes the
    // width.
    int loadedSheetWidth = -1;
};

TkxModuleOptionsForm::TkxModuleOptionsForm(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    if (BottomBar()) BottomBar()->hide();
    resize(480, 360);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DataSheetPanel = new QWidget(ClientArea());
    DataSheetPanel->setObjectName(QStringLiteral("DataSheetPanel"));
    auto* sheetLayout = new QVBoxLayout(DataSheetPanel);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    OptionSheet = new TkxDataSheet(DataSheetPanel);
    OptionSheet->setObjectName(QStringLiteral("OptionSheet"));
    OptionSheet->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    OptionSheet->SetCaptionWidth(220);
    // Every option's caption whole as the sheet shows and takes its size,
    // whatever width the user left.
    OptionSheet->FitsCaptions = true;
    OptionSheet->setFrameShape(QFrame::NoFrame);
    {
        QFont captionFont = OptionSheet->font();
        OptionSheet->SetFixedFont(captionFont);
        QPalette pal = OptionSheet->palette();
        pal.setColor(QPalette::Base, Qt::white);
        OptionSheet->setPalette(pal);
    }
    sheetLayout->addWidget(OptionSheet);
    layout->addWidget(DataSheetPanel, 1);

    auto* foot = new TSizeGripPanel(ClientArea());
    FootPanel = foot;
    foot->setObjectName(QStringLiteral("FootPanel"));
    foot->setFixedHeight(41);
    auto* buttons = new QHBoxLayout(foot);
    buttons->setContentsMargins(6, 6, 6 + TSizeGripPanel::GripSize, 6);
    // The number goes on the button as a property, and RunButton later turns it into RunKind. A
    // new run button needs its number here and a place in the connect loop below.
    auto makeButton = [&](const QString& caption, const char* name, int tag) {
        auto* b = new QPushButton(caption, foot);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty(kTag, tag);
        return b;
    };
    btnUser = makeButton(QString(), "btnUser", 1);
    btnUser->hide();
    btnXML = makeButton(QStringLiteral("Factura e"), "btnXML", 3);
    btnXML->hide();
    btnPDF = makeButton(QStringLiteral("&PDF"), "btnPDF", 2);
    btnPDF->hide();
    btnView = makeButton(QStringLiteral("&Visualizar"), "btnView", 1);
    btnPrint = makeButton(QStringLiteral("&Imprimir"), "btnPrint", 0);
    btnPrint->setDefault(true);
    btnStart = makeButton(QStringLiteral("&Iniciar"), "btnStart", 1);
    btnOk = makeButton(QStringLiteral("Aceptar"), "btnOk", 1);
    btnCancel = makeButton(QStringLiteral("Cancelar"), "btnCancel", 1);
    buttons->addWidget(btnUser);
    buttons->addStretch(1);
    for (QPushButton* b : {btnXML, btnPDF, btnView, btnPrint, btnStart, btnOk, btnCancel}) buttons->addWidget(b);
    layout->addWidget(foot);

    // Cancel and btnUser are not in this list: they neither post the sheet nor call Execute.
    // EAbort ends a run silently and an EkxBase is shown; other exceptions are not caught here.
    for (QPushButton* b : {btnOk, btnStart, btnPrint, btnView, btnXML, btnPDF})
        connect(b, &QPushButton::clicked, this, [this, b] {
            try {
                RunButton(b);
            } catch (const EAbort&) {
            } catch (const EkxBase& e) {
                ShowError(e.Message());
            }
        });
    connect(btnUser, &QPushButton::clicked, this, [this] { UserButtonClick(btnUser); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        SetModalResult(mrCancel);
        close();
    });
    OptionSheet->installEventFilter(this);
    // Comes after all the buttons are made, as it shows and hides them through their pointers.
    SetButtonsMode(0);

    QMenu* module = AddMenu(QStringLiteral("&Módulo"), QStringLiteral("ModuleMenuItem"));
    AddAction(QStringLiteral("Propiedades"), module, 0, QStringLiteral("actPropiedades"), QString(),
              [this] { ShowModuleInfo(); });
}

TkxModuleOptionsForm::~TkxModuleOptionsForm() = default;

int TkxModuleOptionsForm::ButtonsMode() const { return d->buttonsMode; }

// Mode 1 shows Aceptar and Cancelar, mode 2 the print buttons with Cancelar, and any other value
// is handled like 0, with btnStart alone. btnXML and btnUser are not touched, so a descendant that
// needs them shows them itself, and a change of mode leaves them as they are.
void TkxModuleOptionsForm::SetButtonsMode(int mode)
{
    d->buttonsMode = mode;
    if (mode == 1) {
        btnOk->setVisible(true);
        btnCancel->setVisible(true);
        btnStart->setVisible(false);
        btnPrint->setVisible(false);
        btnView->setVisible(false);
        btnPDF->setVisible(false);
        btnOk->setDefault(true);
        return;
    }
    btnStart->setVisible(mode != 2);
    btnPrint->setVisible(mode == 2);
    btnCancel->setVisible(mode == 2);
    btnView->setVisible(mode == 2);
    btnPDF->setVisible(mode == 2);
    btnOk->setVisible(false);
    (mode == 2 ? btnPrint : btnStart)->setDefault(true);
}

// The tags are not the values of the enum, so a cast would not do: tag 0 gives proPrinter, whose
// value is 1. Tag 1 falls to the default, which is how btnView, btnStart and btnOk all give
// proScreen.
TkxPageReportOutput TkxModuleOptionsForm::RunKindOfTag(int tag)
{
    switch (tag) {
    case 0: return TkxPageReportOutput::proPrinter;
    case 2: return TkxPageReportOutput::proPDF;
    case 3: return TkxPageReportOutput::proXML;
    default: return TkxPageReportOutput::proScreen;
    }
}

void TkxModuleOptionsForm::RunButton(QPushButton* button)
{
    // Focusing the sheet ends its cell editing.
    OptionSheet->setFocus();
    // Must come before Execute, or text still in the cell editor would be missing from the values
    // Execute reads.
    OptionSheet->PostEditValue();
    RunKind = RunKindOfTag(button ? button->property(kTag).toInt() : 1);
    TkxHourglass hourglass;
    Execute();
}

bool TkxModuleOptionsForm::SelectPrinter()
{
    TkxHourglass hourglass;
    // Overwrites PrinterName with the user's stored name even if the dialog is then cancelled.
    // Copies changes only on acceptance.
    PrinterName = ReadUserString(QStringLiteral("PrinterName"), QString());
    QPrinter printer;
    printer.setCopyCount(Copies);
    // A stored printer that is no longer installed leaves the default one.
    if (!PrinterName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(PrinterName))
        printer.setPrinterName(PrinterName);
    bool accepted;
    if (RunPrintDialog) {
        accepted = RunPrintDialog(printer);
    } else {
        // Qt keeps override cursors on a stack. The wait cursor is popped so that the dialog gets
        // a normal pointer, and pushed again afterwards so that the stack is as deep as the
        // hourglass left it.
        QApplication::restoreOverrideCursor();
        QPrintDialog dialog(&printer, this);
        accepted = dialog.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (!accepted) return false;
    PrinterName = printer.printerName();
    Copies = printer.copyCount();
    WriteUserString(QStringLiteral("PrinterName"), PrinterName);
    return true;
}

void TkxModuleOptionsForm::PrinterSetup()
{
    try {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
    } catch (...) {
    }
}

bool TkxModuleOptionsForm::AskPDFOptions(const QString& documentKind)
{
    TkxHourglass hourglass;
    DocumentKind = documentKind;
    // The answers gather in a local result, so a cancel leaves EmailAddress, PDFFolder,
    // SendByEmail and SignPDF as they were. DocumentKind has changed by then in either case.
    TkxPDFOptionsResult result;
    result.EmailAddress = EmailAddress;
    const bool accepted = RunPDFOptionsDialog ? RunPDFOptionsDialog(this, documentKind, result) : [&] {
        // The dialog "Generar PDF" of the document kind, freed in every case.
        TkxPDFOptions dialog(this, documentKind);
        dialog.SetRowValue(QStringLiteral("DireccionEmail"), Variant(result.EmailAddress));
        dialog.LoadUserSettings();
        QApplication::restoreOverrideCursor();
        const bool ok = dialog.ShowModuleDialog() == mrOk;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (ok) {
            result.EmailAddress = dialog.RowString(QStringLiteral("DireccionEmail"));
            result.Folder = dialog.RowString(QStringLiteral("Carpeta"));
            result.SendByEmail = dialog.RowBool(QStringLiteral("EnviarPorEmail"));
            result.Sign = dialog.RowBool(QStringLiteral("Firmar"));
        }
        return ok;
    }();
    if (!accepted) return false;
    EmailAddress = result.EmailAddress;
    PDFFolder = result.Folder;
    SendByEmail = result.SendByEmail;
    SignPDF = result.Sign;
    return true;
}

void TkxModuleOptionsForm::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    // The current width is the fallback, so a user with nothing stored keeps the one already set,
    // 220 from the constructor unless it was changed since.
    OptionSheet->SetCaptionWidth(ReadUserInteger(QStringLiteral("DataSheetWidth"), OptionSheet->CaptionWidth()));
    d->loadedSheetWidth = OptionSheet->CaptionWidth();
}

void TkxModuleOptionsForm::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // Only a changed width is written: loaded as 260 and now 300, it is stored; still 260, nothing
    // is.
    if (OptionSheet->CaptionWidth() != d->loadedSheetWidth)
        WriteUserInteger(QStringLiteral("DataSheetWidth"), OptionSheet->CaptionWidth());
}

void TkxModuleOptionsForm::AfterShowModule()
{
    TkxModuleStoreForm::AfterShowModule();
    // An error while focusing or selecting is dropped, so it cannot stop the window from being
    // shown.
    try {
        OptionSheet->setFocus();
        OptionSheet->SetSelectedIndex(1);
    } catch (...) {
    }
}

void TkxModuleOptionsForm::ActionExecute(QAction* action) { TkxModuleStoreForm::ActionExecute(action); }

bool TkxModuleOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The captions fitted as the sheet shows too (FitsCaptions).
    if (watched == OptionSheet && event->type() == QEvent::Show) OptionSheet->FitCaptionWidth();
    // Enter from the main keys or the keypad ends here with true, so the key does not also reach
    // the sheet. A Show event and the other keys go on to the base class.
    if (watched == OptionSheet && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Print mode clicks "&Imprimir", the others the (maybe hidden) "Aceptar".
            QPushButton* target = d->buttonsMode == 2 ? btnPrint : btnOk;
            try {
                // In mode 0 btnOk stands in for btnStart. Both carry tag 1, so RunKind comes out
                // as proScreen either way.
                RunButton(target);
            } catch (const EAbort&) {
            } catch (const EkxBase& ex) {
                ShowError(ex.Message());
            }
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
