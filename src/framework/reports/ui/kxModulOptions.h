// Unit kxModulOptions: the options window, base of every screen that asks a
// few options on a property sheet and then runs something: a batch process
// ("&Iniciar"), a dialog ("Aceptar" / "Cancelar") or the print of a document
// ("&Imprimir", "&Visualizar", "&PDF", "Factura e"). A descendant builds its
// option rows in mfOnCreate and does its work in Execute, reading RunKind.
// The window also offers the printer choice and the PDF options that the
// document print windows share.
#pragma once

#include "framework/data/kxVariant.h"
#include "framework/windows/kxModulsStore.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QPushButton;
class TkxDataSheet;
class TkxLookUpList;

// The outputs of page reports and the run kinds of options windows.
enum class TkxPageReportOutput : uint8_t { proScreen = 0, proPrinter = 1, proPDF = 2, proXML = 3 };

// What the PDF options dialog gives back after "Aceptar".
struct TkxPDFOptionsResult {
    QString EmailAddress;
    QString Folder;
    bool SendByEmail = false;
    bool Sign = false;
};

class TkxModuleOptionsForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleOptionsForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleOptionsForm() override;

    QWidget* DataSheetPanel = nullptr;
    TkxDataSheet* OptionSheet = nullptr;
    QWidget* FootPanel = nullptr;
    QPushButton* btnOk = nullptr;      // "Aceptar", tag 1
    QPushButton* btnCancel = nullptr;  // "Cancelar"
    QPushButton* btnStart = nullptr;   // "&Iniciar", tag 1
    QPushButton* btnUser = nullptr;    // hidden, no caption
    QPushButton* btnPrint = nullptr;   // "&Imprimir", tag 0
    QPushButton* btnView = nullptr;    // "&Visualizar", tag 1
    QPushButton* btnXML = nullptr;     // "Factura e", tag 3, hidden
    QPushButton* btnPDF = nullptr;     // "&PDF", tag 2, hidden

    // 0 process, 1 dialog, 2 print.
    int ButtonsMode() const;
    void SetButtonsMode(int mode);
    TkxPageReportOutput RunKind = TkxPageReportOutput::proScreen;
    int Copies = 1;
    QString PrinterName;

    // The PDF options of the last AskPDFOptions.
    QString DocumentKind;
    QString EmailAddress;
    QString PDFFolder;
    bool SendByEmail = false;
    bool SignPDF = false;
    QString Language;
    std::function<TkxLookUpList*(QObject*)> AddressLookup;
    Variant AddressLookupKey;

    // The descendant's work, reading RunKind. Empty here.
    virtual void Execute() {}
    virtual void UserButtonClick(QObject* sender) { Q_UNUSED(sender); }

    // The run kind a button's tag asks for: 0 printer, 2 PDF, 3 XML, any
    // other the screen.
    static TkxPageReportOutput RunKindOfTag(int tag);
    // A run button pressed: the sheet ends its editing, RunKind from the
    // button's tag, Execute under the hourglass.
    void RunButton(QPushButton* button);

    // The printer dialog over the user's stored "PrinterName" and Copies;
    // true when accepted (the chosen printer and copies are kept).
    bool SelectPrinter();
    void PrinterSetup();
    // The PDF options of a document kind (dialog "Generar PDF"); true on
    // "Aceptar", whose values go into EmailAddress, PDFFolder, SendByEmail
    // and SignPDF.
    bool AskPDFOptions(const QString& documentKind);

    // The dialogs, replaceable (tests, other front ends). The print dialog
    // gets the printer already set to PrinterName and Copies.
    std::function<bool(QPrinter& printer)> RunPrintDialog;
    std::function<bool(TkxModuleOptionsForm* owner, const QString& documentKind, TkxPDFOptionsResult& result)>
        RunPDFOptionsDialog;

    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void AfterShowModule() override;
    void ActionExecute(QAction* action) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
