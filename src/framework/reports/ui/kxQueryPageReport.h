// The query page report: the non-visual definition behind every designed
// page report (documents, label sheets, one-page listings). A business
// report ("Tqr" + subject) derives from it, names its sources and the result
// fields that identify a record, and overrides a few hooks (AcceptRecord
// above all). At run time the report selects its records through the query
// maker, loads its stored page design (Layout) into a design host and lets
// the banded engine pull the records one copy at a time (NeedData), with
// working values in the memory data set "VarsDataSet" (CurrentCopy,
// TotalCopies, PageNumber). Output goes to the page preview, the printer or
// a PDF file (optionally e-mailed).
//
// TkxQueryLabelPageReport adds the options "Impresora" and "Iniciar en
// Posición": the printer and the first label position on the sheet (the
// positions before it stay blank).
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxVariant.h"
#include "framework/reports/ui/kxModulOptions.h" // TkxPageReportOutput

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPrintDialog;
class TDataSet;
class TkxDesignReport;
class TkxMemoryDataComponent;
class TkxPDFOptionsEmailReport;
class TkxMemoryDataSet;
class TkxPreparedPages;
class TkxQRPrinter;
class TkxQueryPageReport;
class TkxQuickReport;
class TkxRecordToPrintCollection;

// One record a page report will print.
class TkxRecordToPrint {
public:
    explicit TkxRecordToPrint(TkxRecordToPrintCollection* collection = nullptr) : m_collection(collection) {}
    TkxRecordToPrintCollection* Collection() const { return m_collection; }

    int Copies() const { return m_copies; }
    // A negative count is stored as 0.
    void SetCopies(int copies);
    bool Selected() const { return m_selected; }
    // Unselecting also sets the copies to 0.
    void SetSelected(bool selected);

    // The values of the result fields of the record (one value, or a list
    // when there are several result fields).
    Variant KeyValues;
    // Kept for the caller: a caption of the record and any further values.
    Variant Text;
    Variant ExtraValues;

private:
    TkxRecordToPrintCollection* m_collection;
    int m_copies = 0;
    bool m_selected = true;
};

class TkxRecordToPrintCollection {
public:
    TkxRecordToPrintCollection() = default;
    TkxRecordToPrintCollection(const TkxRecordToPrintCollection&) = delete;
    TkxRecordToPrintCollection& operator=(const TkxRecordToPrintCollection&) = delete;

    TkxRecordToPrint* Add();
    // The record at a 0-based index; nullptr outside the list.
    TkxRecordToPrint* GetItem(int index) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }
    // The copies of the selected records, added up (16-bit).
    uint16_t TotalCopies() const;

private:
    std::vector<std::unique_ptr<TkxRecordToPrint>> m_items;
};

// The data sets of a collection, in order; items that are not data sets
// are passed over.
QList<TDataSet*> DataSetsOf(const TkxDataSetCollection& collection);

// The texts of the translation of designs: the base text and its text in a
// language ("Textos", "TextosIdiomas").
using TkxTranslateTextEvent = std::function<void(int index, QString& text)>;

class TkxQueryPageReport : public QObject {
    Q_OBJECT
public:
    explicit TkxQueryPageReport(QObject* owner = nullptr);
    ~TkxQueryPageReport() override;

    TkxQueryMaker* QueryMaker() const { return m_maker; }
    TkxInputFields Options;
    TkxQueryFilters Filters;

    QString ReportName;
    // The user may edit the design (business reports set it when their
    // layout may be edited).
    bool DesignAllowed = false;
    // The stored page design (the design host's text); empty: no design.
    QString Layout;
    // The design host of the current run (owned by the report), or none.
    TkxDesignReport* DesignHost() const;
    // The data sets the design may use; it starts with VarsDataSet.
    TkxDataSetCollection DataSets;
    // "VarsDataSet": word fields CurrentCopy, TotalCopies, PageNumber (and
    // what DefineVariables adds).
    TkxMemoryDataSet* VarsDataSet() const;
    TkxMemoryDataComponent* VarsComponent() const { return m_vars; }

    TkxPageReportOutput Output = TkxPageReportOutput::proScreen;
    int PrinterIndex = -1;
    QString PrinterName;

    TkxRecordToPrintCollection RecordsToPrint;
    bool UseRecordsToPrint = false;
    int RecordIndex = 0;
    // The first label position on the sheet (0 or 1: the first).
    int StartPosition = 0;

    // The base name of the PDF file; after a PDF run the file made.
    QString DocumentName;
    QString PDFFolder;
    bool AskFileName = true;
    bool OpenPDF = true;
    int EmailMode = 1;
    QString EmailAddress;
    int MailProgram = 0;

    bool TranslateTexts() const { return m_translateTexts; }
    // The option "Idioma" (nullptr until SetTranslateTexts(true)).
    TkxInputField* LanguageOption() const { return m_languageOption; }
    TkxTranslateTextEvent OnTranslateText;

    // Working values of the record pull.
    int TotalCopies() const { return m_totalCopies; }
    int CurrentCopy() const { return m_currentCopy; }
    int PageNumber() const { return m_pageNumber; }

    // --- virtual operations
    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual void BeforePrint() {}
    virtual void AfterPrint() {}
    virtual void StartPage() {}
    // Run before every copy of every record: key values, copy number; the
    // report may lower or raise copies, and skips the record with skip. The
    // base skips: every page report overrides it.
    virtual void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip);

    // --- dynamic operations
    virtual void PrepareOutput() {}
    virtual void CopyDefinition();
    virtual void DoExecute();
    virtual void BeforeDefineQuery() {}
    virtual void DefineQuery(TkxQueryMaker*) {}
    virtual void AfterOpenQuery(TkxQueryMaker*) {}
    virtual void AfterCollectRecords() {}
    // Adds fields to VarsDataSet (vars->AddField, AddStringField, ...). It
    // runs once, before the first run, collection or design of the report
    // (a constructor cannot call the subclass), with the data set closed;
    // the data set is opened again after it.
    virtual void DefineVariables(TkxMemoryDataComponent* /*vars*/) {}
    virtual void BeforeOutput() {}

    // --- static operations
    void Execute();
    // Fills RecordsToPrint from the query (one record per row, its key
    // values the result fields' values).
    void CollectRecords();
    // Runs the designer on Layout; Layout takes the design made.
    void DesignLayout();
    TkxQuerySources& GetSources() { return m_maker->Sources; }
    TkxQueryOrder& GetOrder() { return m_maker->Order; }
    TkxQueryCols& GetResultFields() { return m_maker->ResultFields; }
    int GetCopies() const { return m_copies; }
    void SetCopies(int copies);
    // The integer option of that name brought into 1..100 (1 outside, as
    // when empty) and set as the copies.
    void ApplyCopiesOption(const QString& option);
    void SetPrinterIndex(int index);
    void SetPrinterName(const QString& name);
    // The print dialog: printer and copies; true when accepted.
    bool SelectPrinter();
    // The PDF file dialog on fileName; false when cancelled.
    bool AskPDFFileName(QString& fileName);
    void SetEmailMode(int mode) { EmailMode = mode; }
    // The first time it is set, adds the option "Idioma".
    void SetTranslateTexts(bool value);
    // A text of the design in the chosen language (the text itself when it
    // has no translation).
    QString TranslateText(const QString& text) const;
    void RunPrepareOutput() { PrepareOutput(); }
    // A design is loaded and holds a data-bound image.
    bool HasDataImages() const;

    // The engine of the current run (while it prints), or none.
    TkxQRPrinter* Printer() const { return m_printer.get(); }
    // The pages of the last run (kept for the preview).
    TkxPreparedPages* PreparedPages() const { return m_pages.get(); }
    // The preview window of the last screen run, or none.
    QObject* Preview() const { return m_preview; }
    // The design engine asks whether there is more data: moves to the next
    // copy or record; false at the end.
    bool NeedData();
    // The PDF file the run writes: folder and document name, made safe.
    QString PDFFileName() const;

protected:
    void PrepareDesign();
    void CloseSources();
    void PreviewPages();
    void LoadTranslations();
    void ApplyStartPosition();
    Variant CurrentKeyValues() const;
    void WriteVars();

    TkxQueryMaker* m_maker;
    void EnsureVariables();
    TkxMemoryDataComponent* m_vars = nullptr;
    bool m_varsDefined = false;
    QPointer<TkxDesignReport> m_host;
    std::unique_ptr<TkxQRPrinter> m_printer;
    std::unique_ptr<TkxPreparedPages> m_pages;
    QPointer<QObject> m_preview;
    TkxInputField* m_languageOption = nullptr;
    QHash<QString, QString> m_texts;
    int m_textIndex = 0;
    bool m_textsLoaded = false;
    bool m_translateTexts = false;
    bool m_firstRecord = false;
    bool m_collecting = false;
    bool m_queryStarted = false;
    int m_copies = 1;
    int m_totalCopies = 0;
    int m_currentCopy = 0;
    int m_pageNumber = 0;
    QPrintDialog* m_printDialog = nullptr;
};

class TkxQueryLabelPageReport : public TkxQueryPageReport {
    Q_OBJECT
public:
    explicit TkxQueryLabelPageReport(QObject* owner = nullptr);
    // PrinterIndex := the option "Printer"; StartPosition := the option
    // "StartPosition".
    void BeforeExecute() override;
};

// The stored image of a page report's view: Sort (the query maker's order),
// Filters and Layout, in the textual component form.
class TkxQueryPageReportStore : public QObject {
    Q_OBJECT
public:
    explicit TkxQueryPageReportStore(QObject* parent = nullptr);
    void Bind(TkxQueryPageReport* report, bool clear);
    TkxQueryPageReport* Report() const { return m_report; }
    QString DesignText() const;
    void ReadDesign(const QString& text);

private:
    QPointer<TkxQueryPageReport> m_report;
};
// Makes the store a class of the textual component form.
void RegisterQueryPageReportStore();

// What the program puts in place for page reports (the defaults are the
// program's; tests replace them): the PDF file dialog (false: cancelled),
// opening a file with its program, the e-mail of a PDF (EmailDialog, when
// set, replaces the whole step; otherwise the report fills the dialog
// "Enviar PDF" and RunEmailDialog runs it modally), sending a file by
// e-mail at once, the print dialog (true when accepted; it may change
// printer and copies), message boxes, the busy state of a run (the status
// text and the waiting cursor; an empty text ends it) and the printing of
// prepared pages on a printer (empty name: the default printer).
struct TkxQueryPageReportHooks {
    std::function<bool(QString& fileName)> AskPDFFileName;
    std::function<void(const QString& fileName)> OpenFile;
    std::function<void(TkxQueryPageReport& report, const QString& fileName)> EmailDialog;
    std::function<void(const QString& fileName, const QString& address, int mailProgram)> SendEmail;
    std::function<bool(QString& printerName, int& copies)> PrintDialog;
    std::function<void(const QString& text)> ErrorBox;
    std::function<void(const QString& text)> WarningBox;
    std::function<void(TkxPDFOptionsEmailReport& dialog)> RunEmailDialog;
    std::function<void(const QString& statusText)> Busy;
    std::function<void(const TkxPreparedPages& pages, const QString& printerName)> PrintPages;
};
// The texts of the report's messages.
namespace kxQueryPageReport {
extern const QString NoLayout;           // "No Existe el Formato para la Impresión de este Documento"
extern const QString StartPositionError; // "No ha sido establecer la posici?n de Inicio."
extern const QString BusyText;           // "Procesando SQL..."
extern const QString PdfKeywords;        // the keywords of every PDF made
} // namespace kxQueryPageReport
TkxQueryPageReportHooks& QueryPageReportHooks();
