/*
 * Prints a page report whose records come from a query or from a list of key values, and sends the
 * pages to the preview, a PDF file or a printer. Execute frames the run and DoExecute holds its
 * steps: open the records, load the layout into a design host, print through TkxQRPrinter, close
 * the sources. While it prints, the printer calls back NeedData for each record or copy; the copy
 * and page counters pass through WriteVars into a memory data set that the layout can read.
 * Dialogs, mail, printing and the busy mark go through replaceable hooks. The last part keeps a
 * report's sort, filters and layout as component text.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxQuickReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

namespace kxQueryPageReport {
// Raised for a blank layout, for a design whose loading aborts and for one that holds no report.
const QString NoLayout = QStringLiteral("No Existe el Formato para la Impresión de este Documento");
const QString StartPositionError = QStringLiteral("No ha sido establecer la posici?n de Inicio.");
const QString BusyText = QStringLiteral("Procesando SQL...");
const QString PdfKeywords = QStringLiteral("Documento generado por el programa de gestión");
} // namespace kxQueryPageReport

namespace {

using namespace kxQueryPageReport;

// The working variables: three word fields; the report adds its own
// (DefineVariables) before the data set is first opened.
class TVarsDataComponent : public TkxMemoryDataComponent {
public:
    explicit TVarsDataComponent(QObject* owner) : TkxMemoryDataComponent(owner, QStringLiteral("VarsDataSet")) {}

protected:
    void DefineFields() override
    {
        for (const char* name : {"CurrentCopy", "TotalCopies", "PageNumber"})
            AddField(QString::fromLatin1(name), TFieldType::Word)->SetFieldKind(TFieldKind::Data);
    }
};

// The pages of a screen run belong to the preview that shows them.
class TPagesHolder : public QObject {
public:
    // As a child of the preview the holder is deleted with it, so the address of Pages given to
    // the preview stays good for the preview's life.
    explicit TPagesHolder(QObject* parent) : QObject(parent) {}
    TkxPreparedPages Pages;
};

// The status text "Procesando SQL..." and the SQL-wait cursor, both undone
// once (End or the destructor).
class TBusy {
public:
    // The Busy hook tells start from end by the text alone: a text starts the mark, an empty one
    // ends it.
    TBusy()
    {
        if (const auto& busy = QueryPageReportHooks().Busy) busy(BusyText);
    }
    ~TBusy() { End(); }
    void End()
    {
        // The default hook pushes and pops Qt's override cursor, which is a stack. A second end
        // would pop a cursor that somebody else had set.
        if (m_ended) return;
        m_ended = true;
        if (const auto& busy = QueryPageReportHooks().Busy) busy(QString());
    }
    // A copy would end the busy mark once more from its own destructor.
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool m_ended = false;
};

// Starts in the folder stored at the last accepted save, with the folder of the proposed file as
// the fallback. A cancelled dialog leaves both fileName and the stored folder as they were.
bool DefaultAskPDFFileName(QString& fileName)
{
    TkxApplicationRegistry key(kxModulLinesReport::PDFKey);
    const QString folder = key.ReadString(kxModulLinesReport::FolderValue, QFileInfo(fileName).absolutePath());
    QFileDialog dialog(QApplication::activeWindow(), kxModulLinesReport::PDFTitle, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setNameFilters({QStringLiteral("PDF (*.pdf)")});
    // Only the name part of the proposal is kept. With C:/pdf stored, a proposal of D:/x/F1.pdf is
    // offered as C:/pdf/F1.pdf.
    dialog.selectFile(QDir(folder).filePath(QFileInfo(fileName).fileName()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().first();
    // The test ignores case, so F1.PDF stays as it is, while F1.txt becomes F1.txt.pdf.
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) fileName += QStringLiteral(".pdf");
    key.WriteString(kxModulLinesReport::FolderValue, QFileInfo(fileName).absolutePath());
    return true;
}

// This QPrinter only carries the settings into and out of the dialog; nothing is printed on it.
// Name and copies are written back only when the dialog is accepted.
bool DefaultPrintDialog(QString& printerName, int& copies)
{
    QPrinter printer;
    if (!printerName.isEmpty()) printer.setPrinterName(printerName);
    // The report may hold 0 copies, but the dialog starts from 1 at least.
    printer.setCopyCount(std::max(1, copies));
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    printerName = printer.printerName();
    copies = printer.copyCount();
    return true;
}

// EmailDialog gets no default. While it is empty, DoExecute builds the e-mail dialog itself and
// shows it through RunEmailDialog.
TkxQueryPageReportHooks MakeDefaultHooks()
{
    TkxQueryPageReportHooks hooks;
    hooks.AskPDFFileName = DefaultAskPDFFileName;
    hooks.OpenFile = [](const QString& fileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); };
    hooks.RunEmailDialog = [](TkxPDFOptionsEmailReport& dialog) { dialog.ShowModuleModal(); };
    hooks.SendEmail = [](const QString& fileName, const QString& address, int mailProgram) {
        SendEMail(mailProgram, address, QString(), QString(), QString(), fileName);
    };
    hooks.PrintDialog = DefaultPrintDialog;
    hooks.ErrorBox = [](const QString& text) { ShowMessageDlg(text, TMsgDlgType::mtError, mbOKOnly, 0); };
    hooks.WarningBox = [](const QString& text) { ShowMessageDlg(text, TMsgDlgType::mtWarning, mbOKOnly, 0); };
    // Each call with a text must be matched by one with an empty text, or the wait cursor stays;
    // TBusy keeps that pairing.
    hooks.Busy = [](const QString& text) {
        ModuleStatusBar().SetText(text);
        if (!text.isEmpty()) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    // No copy count is set on the printer, because NeedData has already repeated the records for
    // their copies in the pages. An empty name leaves QPrinter on its default printer.
    hooks.PrintPages = [](const TkxPreparedPages& pages, const QString& printerName) {
        QPrinter printer(QPrinter::HighResolution);
        if (!printerName.isEmpty()) printer.setPrinterName(printerName);
        PrintPreparedPages(pages, printer);
    };
    return hooks;
}

} // namespace

// Keeps the order of the collection and leaves out the entries whose component is not a TDataSet.
QList<TDataSet*> DataSetsOf(const TkxDataSetCollection& collection)
{
    QList<TDataSet*> result;
    for (int i = 0; i < collection.Count(); ++i)
        if (auto* ds = dynamic_cast<TDataSet*>(collection.GetItem(i)->Component())) result << ds;
    return result;
}

// The table is built at the first call and returned by reference, so a hook assigned through it
// holds for the whole process.
TkxQueryPageReportHooks& QueryPageReportHooks()
{
    static TkxQueryPageReportHooks hooks = MakeDefaultHooks();
    return hooks;
}

// ---------------------------------------------------------------------------
// Records to print

void TkxRecordToPrint::SetCopies(int copies) { m_copies = copies < 0 ? 0 : copies; }

// Deselecting loses the copy count, and selecting again does not bring it back: a record with 3
// copies, deselected and selected, has 0.
void TkxRecordToPrint::SetSelected(bool selected)
{
    m_selected = selected;
    if (!selected) m_copies = 0;
}

// The items are held by pointer, so the one returned stays valid when later additions make the
// vector grow.
TkxRecordToPrint* TkxRecordToPrintCollection::Add()
{
    m_items.push_back(std::make_unique<TkxRecordToPrint>(this));
    return m_items.back().get();
}

// An index past the end gives nullptr, which is how NeedData recognises the end of the list.
TkxRecordToPrint* TkxRecordToPrintCollection::GetItem(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

// Counts selected records only. The sum is kept in 16 bits and wraps above 65535.
uint16_t TkxRecordToPrintCollection::TotalCopies() const
{
    uint16_t total = 0;
    for (const auto& r : m_items)
        if (r->Selected()) total = static_cast<uint16_t>(total + r->Copies());
    return total;
}

// ---------------------------------------------------------------------------
// The report

TkxQueryPageReport::TkxQueryPageReport(QObject* owner)
    : QObject(owner), m_maker(new TkxQueryMaker(this)), m_pages(std::make_unique<TkxPreparedPages>())
{
    m_maker->SetReadOnly(true);
    // These are the report's own filters, apart from the maker's; CopyDefinition copies them over
    // before the query is defined.
    Filters = TkxQueryFilters(m_maker);
    auto* vars = new TVarsDataComponent(this);
    vars->Initialize();
    m_vars = vars;
    vars->DataSet()->setObjectName(QStringLiteral("VarsDataSet"));
    vars->DataSet()->SetName(QStringLiteral("VarsDataSet"));
    vars->DataSet()->Open();
    // Being in DataSets makes the counters visible to the printer and the design host. It also
    // means that CloseSources closes this data set, so NeedData has to open it again for the next
    // run.
    DataSets.Add(vars->DataSet());
}

TkxQueryPageReport::~TkxQueryPageReport()
{
    // The printer was built on a reference to the host's report, so it has to go before the host.
    m_printer.reset();
    delete m_host.data();
    delete m_printDialog;
}

TkxMemoryDataSet* TkxQueryPageReport::VarsDataSet() const { return m_vars ? m_vars->DataSet() : nullptr; }

// Adds the report's own fields once, at the first Execute, CollectRecords or DesignLayout. The
// data set was opened by the constructor, so it is closed while the fields are added.
void TkxQueryPageReport::EnsureVariables()
{
    if (m_varsDefined) return;
    // Set before the work, so DefineVariables is not run a second time even if it throws.
    m_varsDefined = true;
    TkxMemoryDataSet* vars = VarsDataSet();
    if (!vars) return;
    vars->Close();
    DefineVariables(m_vars);
    vars->Open();
}

// The default refuses the record. A report that leaves this as it is prints no records, since
// NeedData then runs on to the end of its source.
void TkxQueryPageReport::AcceptRecord(const Variant&, int, int&, bool& skip) { skip = true; }

// A missing or null option counts as 1, and so does a number outside 1 to 100: 250 becomes 1, not
// 100. The number used is written back so that the option shows it.
void TkxQueryPageReport::ApplyCopiesOption(const QString& option)
{
    TkxInputField* field = Options.FindByName(option);
    int copies = !field || field->GetValue().IsNull() ? 1 : field->GetValue().ToInt();
    if (copies < 1 || copies > 100) copies = 1;
    if (field) field->SetValue(Variant(copies));
    SetCopies(copies);
}

// Limits to 0..255, so 300 becomes 255. With 0 copies NeedData passes over a record unless
// AcceptRecord raises its count.
void TkxQueryPageReport::SetCopies(int copies) { m_copies = std::clamp(copies, 0, 255); }
void TkxQueryPageReport::SetPrinterIndex(int index) { PrinterIndex = index; }
void TkxQueryPageReport::SetPrinterName(const QString& name) { PrinterName = name; }

// Rebuilds the maker's definition from nothing. It must run before DefineQuery, as it would wipe
// out the joins, columns and filters added there.
void TkxQueryPageReport::CopyDefinition()
{
    TkxQueryMaker& m = *m_maker;
    m.Joins.Clear();
    m.Columns.Clear();
    TkxQueryCols& result = GetResultFields();
    for (int i = 0; i < result.Count(); ++i) {
        const TkxQueryCol* c = result.Items(i);
        // Two result fields with the same table and field share one column; CurrentKeyValues finds
        // its values by that same pair.
        if (!m.Columns.Find(c->TableName, c->FieldName)) m.Columns.Add(c->TableName, c->FieldName);
    }
    m.Filters.Clear();
    for (int i = 0; i < Filters.Count(); ++i) {
        const TkxQueryFilter* f = Filters.Items(i);
        m.Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
}

// Gives the key of the current record: the stored one in list mode, otherwise the values of the
// result fields in the query's current row.
Variant TkxQueryPageReport::CurrentKeyValues() const
{
    if (UseRecordsToPrint) {
        const TkxRecordToPrint* r = RecordsToPrint.GetItem(RecordIndex);
        return r ? r->KeyValues : Variant();
    }
    TkxQueryCols& result = const_cast<TkxQueryPageReport*>(this)->GetResultFields();
    VariantList values;
    for (int i = 0; i < result.Count(); ++i) {
        const TkxQueryCol* c = m_maker->Columns.Find(result.Items(i)->TableName, result.Items(i)->FieldName);
        // A result field without a column or an open field still takes a place, so the later
        // values keep their positions in the array.
        values << (c && c->Field ? c->Field->Value() : Variant());
    }
    // A single key is given bare and several as an array, so an AcceptRecord that expects one key
    // need not unpack it.
    if (values.size() == 1) return values.first();
    return VarArrayOf(values);
}

// AfterExecute runs once whether the run succeeds, fails or is cancelled at the file dialog. The
// busy mark ends first, so AfterExecute works with the normal cursor and status text.
void TkxQueryPageReport::Execute()
{
    EnsureVariables();
    TBusy busy;
    try {
        BeforeExecute();
        DoExecute();
    } catch (...) {
        busy.End();
        AfterExecute();
        throw;
    }
    busy.End();
    AfterExecute();
}

QString TkxQueryPageReport::PDFFileName() const
{
    // Trailing separators are taken off, so "/out/pdf//" gives "/out/pdf". A lone "/" is kept,
    // because the loop stops at one character.
    QString folder = PDFFolder.trimmed();
    while (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/'))) folder.chop(1);
    return DocumentPdfPath(folder, DocumentName);
}

// Without a hook the default dialog is used, unlike the mail and open hooks, which are passed over
// when empty.
bool TkxQueryPageReport::AskPDFFileName(QString& fileName)
{
    const auto& ask = QueryPageReportHooks().AskPDFFileName;
    return ask ? ask(fileName) : DefaultAskPDFFileName(fileName);
}

// Each step needs the one before: the design binds to sources already open, the printer needs the
// loaded report, and the file can be opened or mailed only once it is written.
void TkxQueryPageReport::DoExecute()
{
    // 1. The file of a PDF run (a cancelled dialog ends the run before any
    // query).
    if (Output == TkxPageReportOutput::proPDF) {
        QString file = PDFFileName();
        // This leaves before the try block, so neither CloseSources nor AfterPrint runs for a
        // cancelled file dialog.
        if (AskFileName && !AskPDFFileName(file)) return;
        // From here DocumentName is the file chosen, and the export, the check and the mail steps
        // all use it.
        DocumentName = file;
        TkxPdfDocumentParams& params = PdfDocumentParams();
        const QString application = MessageApplicationTitle();
        params.Author = application + QStringLiteral(" - ") + Session().CurrentUserLogin;
        params.Creator = QCoreApplication::applicationName();
        params.Keywords = PdfKeywords;
        params.Subject = file;
        params.Title = ReportName + QStringLiteral(" - ") + application;
    }

    // An error from here on closes the sources and calls AfterPrint before it goes on to the
    // caller.
    try {
        // 2. The records.
        m_maker->Close();
        // In list mode the maker's query stays closed, and NeedData walks RecordsToPrint from its
        // first entry.
        if (UseRecordsToPrint) {
            RecordIndex = 0;
        } else {
            BeforeDefineQuery();
            // Clears the maker, so what DefineQuery adds has to come after it.
            CopyDefinition();
            DefineQuery(m_maker);
            m_maker->Prepare();
            m_maker->Open();
            AfterOpenQuery(m_maker);
        }

        // 3. The design.
        {
            TkxHourglass wait;
            PrepareDesign();
        }
        BeforeOutput();

        // 4. The output.
        m_printer = std::make_unique<TkxQRPrinter>(*m_host->GetReport());
        // As OnNeedData is set below, the printer does not step this data set; it serves as the
        // one expressions read from. A list run has no such query.
        m_printer->DataSet = UseRecordsToPrint ? nullptr : m_maker->GetQuery();
        m_printer->DataSets = DataSetsOf(DataSets);
        m_printer->OnNeedData = [this] { return NeedData(); };
        // NeedData puts the page count back to 0 for a new record or copy, so the next page
        // started is number 1. The count goes up before WriteVars, and the page header therefore
        // already reads the new number.
        m_printer->OnStartPage = [this] {
            StartPage();
            ++m_pageNumber;
            WriteVars();
        };
        const QString title = ReportName + QStringLiteral(" - ") + MessageApplicationTitle();
        m_pages = std::make_unique<TkxPreparedPages>();
        m_pages->Title = title;
        m_pages->PrinterName = PrinterName;
        // A printer name wins over the index. An index outside the list of printers gives an empty
        // name, which the default PrintPages takes as the default printer.
        if (m_pages->PrinterName.isEmpty() && PrinterIndex >= 0)
            m_pages->PrinterName = QPrinterInfo::availablePrinterNames().value(PrinterIndex);
        BeforePrint();
        switch (Output) {
        case TkxPageReportOutput::proScreen:
        case TkxPageReportOutput::proXML:
            m_printer->Prepare(*m_pages);
            PreviewPages();
            break;
        case TkxPageReportOutput::proPDF:
            ExportReportToPDF(DocumentName, *m_printer, *m_pages);
            // Without a file on disk the run ends in an error here, before the steps that would
            // open or mail it.
            if (!QFileInfo::exists(DocumentName))
                throw EkxException(QStringLiteral("No se ha podido crear el archivo PDF: ") + DocumentName);
            break;
        case TkxPageReportOutput::proPrinter:
            m_printer->Prepare(*m_pages);
            if (const auto& print = QueryPageReportHooks().PrintPages) print(*m_pages, m_pages->PrinterName);
            break;
        }

    } catch (...) {
        // The same order as at the normal end: AfterPrint finds the sources already closed.
        CloseSources();
        AfterPrint();
        throw;
    }
    // 5. The end of the print.
    QCoreApplication::processEvents();
    CloseSources();
    AfterPrint();

    // 6. The PDF made: opened, e-mailed.
    if (Output == TkxPageReportOutput::proPDF) {
        // This lies outside the try block, so an error while opening or mailing the file does not
        // call AfterPrint a second time.
        TkxQueryPageReportHooks& hooks = QueryPageReportHooks();
        if (OpenPDF && hooks.OpenFile) hooks.OpenFile(DocumentName);
        // Mode 1 lets the user complete the message in a dialog and mode 2 sends it at once; with
        // other values nothing is mailed.
        if (EmailMode == 1) {
            if (hooks.EmailDialog) {
                hooks.EmailDialog(*this, DocumentName);
            } else {
                const QString kind = QString::fromLatin1((parent() ? parent() : this)->metaObject()->className());
                auto* dialog = new TkxPDFOptionsEmailReport(nullptr, kind);
                // The dialog may be destroyed while it is shown. The guard is then null and the
                // deletes below do nothing, where deleting the plain pointer would free it twice.
                QPointer<TkxPDFOptionsEmailReport> guard(dialog);
                dialog->FileName = DocumentName;
                dialog->SetRowValue(QStringLiteral("DireccionEmail"), Variant(EmailAddress));
                if (m_languageOption) dialog->Language = m_languageOption->GetAsString();
                try {
                    if (hooks.RunEmailDialog) hooks.RunEmailDialog(*dialog);
                } catch (...) {
                    delete guard.data();
                    throw;
                }
                delete guard.data();
            }
        } else if (EmailMode == 2) {
            if (hooks.SendEmail) hooks.SendEmail(DocumentName, EmailAddress, MailProgram);
        }
    }
}

// Runs the same query definition as DoExecute, but only to note the key of each row. A later run
// with UseRecordsToPrint can then print from that list.
void TkxQueryPageReport::CollectRecords()
{
    EnsureVariables();
    TBusy busy;
    RecordsToPrint.Clear();
    m_maker->Close();
    BeforeDefineQuery();
    CopyDefinition();
    DefineQuery(m_maker);
    m_maker->Prepare();
    m_maker->Open();
    const bool listMode = UseRecordsToPrint;
    // With the flag up, CurrentKeyValues would read the list being filled instead of the query's
    // row. The caller's setting is put back on both ways out.
    UseRecordsToPrint = false; // the key values of the query's rows
    try {
        for (TkxQuery* q = m_maker->GetQuery(); q && !q->Eof(); q->Next()) RecordsToPrint.Add()->KeyValues = CurrentKeyValues();
    } catch (...) {
        UseRecordsToPrint = listMode;
        m_maker->Close();
        throw;
    }
    UseRecordsToPrint = listMode;
    m_maker->Close();
    AfterCollectRecords();
}

void TkxQueryPageReport::PrepareDesign()
{
    // 1.
    m_firstRecord = true;
    // While this flag is up NeedData may deliver records; CloseSources lowers it. Together with
    // m_firstRecord it is set anew for each run.
    m_collecting = true;
    // 2. The design host of this run.
    if (Layout.trimmed().isEmpty()) throw EkxException(NoLayout);
    // The old printer refers to the old host's report and must be gone before that host is
    // deleted.
    m_printer.reset();
    delete m_host.data();
    auto* host = new TkxDesignReport(this);
    m_host = host;
    host->DesignName = QString::fromLatin1(metaObject()->className());
    host->DesignText = Layout;
    try {
        host->LoadDesign();
    } catch (const EAbort&) {
        // An aborted load is reported in the same way as a missing layout, so that the run ends
        // with a message and not silently.
        throw EkxException(NoLayout);
    }
    if (!host->GetReport()) throw EkxException(NoLayout);
    // 4. Its data sets.
    host->DataSets().Clear();
    // The host needs the data sets before BindDataSets below can connect the design to them.
    for (int i = 0; i < DataSets.Count(); ++i) host->DataSets().Add(DataSets.GetItem(i)->Component());
    // 5. Translation of the texts.
    host->OnPrintText = nullptr;
    m_textsLoaded = false;
    m_textIndex = 0;
    // The translations are read only when translating is on and a language is chosen; otherwise
    // the texts print as designed.
    if (m_translateTexts && m_languageOption && !m_languageOption->GetAsString().trimmed().isEmpty())
        LoadTranslations();
    if (OnTranslateText || m_textsLoaded)
        host->OnPrintText = [this](QObject*, QString& text) {
            // The index counts the texts in the order they print. This callback sees the text
            // first, and the table is then searched for what it left, trimmed of outer spaces.
            if (OnTranslateText) OnTranslateText(m_textIndex++, text);
            text = TranslateText(text.trimmed());
        };
    // 6.
    host->BindDataSets();
    // 7. The blank label positions before the first.
    if (StartPosition > 1) {
        // A failed start position is only a warning, and the report still prints.
        try {
            ApplyStartPosition();
        } catch (const std::exception&) {
            if (const auto& warn = QueryPageReportHooks().WarningBox) warn(StartPositionError);
        }
    }
}

// Puts StartPosition - 1 blank bands, each the size of the detail, before the first label: one
// group band followed by a chain of child bands.
void TkxQueryPageReport::ApplyStartPosition()
{
    TkxQuickReport* report = m_host ? m_host->GetReport() : nullptr;
    if (!report) throw EkxException(StartPositionError);
    TkxQRCustomBand* detail = nullptr;
    for (TkxQRCustomBand* band : report->Bands())
        if (band->Kind() == TkxQRCustomBand::rbDetail) {
            detail = band;
            break;
        }
    if (!detail) throw EkxException(StartPositionError);
    // The bands belong to the report and go with its host, so the next run starts from the plain
    // layout again.
    auto* group = new TkxQRGroup(report);
    group->setObjectName(QStringLiteral("StartPositionGroup"));
    group->setEnabled(true);
    group->resize(detail->width(), detail->height());
    TkxQRCustomBand* previous = group;
    // The group itself is the first blank position, hence the 2. For StartPosition 4 there are two
    // children, three blanks in all, and the first record lands on position 4. For 2 the group is
    // enough.
    for (int i = 0; i < StartPosition - 2; ++i) {
        auto* child = new TkxQRChildBand(report);
        child->setObjectName(QStringLiteral("StartPositionChild%1").arg(i + 1));
        child->SetParentBand(previous);
        // These children hold no controls, and an empty child band prints only with this flag.
        child->SetPrintIfEmpty(true);
        child->resize(detail->width(), detail->height());
        previous = child;
    }
}

void TkxQueryPageReport::LoadTranslations()
{
    m_texts.clear();
    TkxQuery query;
    query.SetConnection(MainConnection());
    query.SetSQL({QStringLiteral("SELECT Textos.TextoBase, TextosIdiomas.Texto"), QStringLiteral("FROM Textos"),
                  QStringLiteral("LEFT JOIN TextosIdiomas ON Textos.Id = TextosIdiomas.MasterId"),
                  QStringLiteral("WHERE TextosIdiomas.Idioma = :IDIOMA"), QStringLiteral("ORDER BY TextoBase")});
    query.ParamByName(QStringLiteral("IDIOMA")).SetValue(Variant(m_languageOption->GetAsString().trimmed()));
    query.Open();
    TField* base = query.FieldByName(QStringLiteral("TextoBase"));
    TField* text = query.FieldByName(QStringLiteral("Texto"));
    // When a base text comes more than once, the first row read is kept.
    for (query.First(); !query.Eof(); query.Next())
        if (!m_texts.contains(base->AsString())) m_texts.insert(base->AsString(), text->AsString());
    query.Close();
    // When no rows come back the flag stays down, and PrepareDesign sets no text handler for the
    // table.
    m_textsLoaded = !m_texts.isEmpty();
}

// A single closing mark is set aside for the search and put back after it: "Cliente:" is looked up
// as "Cliente" and gets its colon again. A text with no translation, or an empty one, comes back
// unchanged with its mark.
QString TkxQueryPageReport::TranslateText(const QString& text) const
{
    // Also protects the call to back() below, which needs at least one character.
    if (text.isEmpty() || !m_textsLoaded) return text;
    QString base = text;
    QString mark;
    if (const QChar last = base.back(); last == u',' || last == u'.' || last == u':' || last == u';') {
        mark = last;
        base.chop(1);
    }
    const auto it = m_texts.constFind(base);
    if (it != m_texts.constEnd() && !it->isEmpty()) return *it + mark;
    return text;
}

// The language option is added at the first call, whatever the value, and stays when translating
// is turned off later.
void TkxQueryPageReport::SetTranslateTexts(bool value)
{
    m_translateTexts = value;
    if (m_languageOption) return;
    m_languageOption = Options.Add(QStringLiteral("Idioma"), QStringLiteral("Idioma"), ifText);
    m_languageOption->LookupListClass = LookUpListClassByName(QStringLiteral("TluIdiomas"));
    m_languageOption->StoredInView = false;
}

void TkxQueryPageReport::WriteVars()
{
    TkxMemoryDataSet* vars = VarsDataSet();
    if (!vars || !vars->Active()) return;
    // NeedData leaves one inserted record pending and the counters go into it. In any other state
    // a write would be refused, so calls before the first record do nothing.
    if (vars->State() != TDataSetState::Insert && vars->State() != TDataSetState::Edit) return;
    vars->FieldByName(QStringLiteral("CurrentCopy"))->SetAsInteger(m_currentCopy);
    vars->FieldByName(QStringLiteral("TotalCopies"))->SetAsInteger(m_totalCopies);
    vars->FieldByName(QStringLiteral("PageNumber"))->SetAsInteger(m_pageNumber);
}

// Answers the printer's question for another record, where each copy counts as one. Two records A
// and B with 2 copies give A1, A2, B1, B2 and then false. After CloseSources the answer is always
// false.
bool TkxQueryPageReport::NeedData()
{
    if (!m_collecting) return false;
    TkxQuery* query = m_maker->GetQuery();
    bool more = false;
    bool skip = false;
    // A skipped record goes on to the next record (not to its next copy).
    bool nextRecord = false;
    do {
        skip = false;
        if (m_firstRecord) {
            m_firstRecord = false;
            m_totalCopies = m_copies;
            m_currentCopy = 1;
            m_pageNumber = 0;
            // The record's own count replaces the report's. A record with 0 copies is passed over
            // below unless AcceptRecord raises the count.
            if (UseRecordsToPrint)
                if (const TkxRecordToPrint* r = RecordsToPrint.GetItem(RecordIndex)) m_totalCopies = r->Copies();
            TkxMemoryDataSet* vars = VarsDataSet();
            vars->Open();
            // Drops the record left pending by an earlier run, so that the counters go into a
            // fresh one.
            vars->Cancel();
            vars->Insert();
        } else if (!nextRecord && m_currentCopy < m_totalCopies) {
            ++m_currentCopy;
        } else {
            // AcceptRecord may have changed the total for the last record, so the next one starts
            // from the report's setting.
            m_totalCopies = m_copies;
            if (UseRecordsToPrint) {
                ++RecordIndex;
                if (const TkxRecordToPrint* r = RecordsToPrint.GetItem(RecordIndex)) m_totalCopies = r->Copies();
            } else if (query && query->Active() && !query->Eof()) {
                query->Next();
            }
            m_currentCopy = 1;
            m_pageNumber = 0;
        }
        nextRecord = false;
        more = UseRecordsToPrint ? RecordsToPrint.GetItem(RecordIndex) != nullptr
                                 : query && query->Active() && !query->Eof();
        if (more) {
            // A working copy, because AcceptRecord may change the number and it is taken over only
            // if it still covers the current copy.
            int copies = m_totalCopies;
            AcceptRecord(CurrentKeyValues(), m_currentCopy, copies, skip);
            // AcceptRecord is asked for every copy and may end the series: a count of 2 given at
            // copy 3 skips the rest of the record, and 0 given at copy 1 skips all of it. A count
            // of 3 given at copy 1 leads to copies 2 and 3.
            if (copies < m_currentCopy) skip = true;
            else m_totalCopies = copies;
            if (skip) {
                m_totalCopies = m_copies;
                m_currentCopy = 1;
                m_pageNumber = 0;
                // Without this, a refused record with 2 copies would be offered again as its copy
                // 2, since the current copy is back at 1 and below the total.
                nextRecord = true;
            }
        }
        // Written before the printer goes on, so the bands of this record read its own copy
        // numbers.
        WriteVars();
    } while (more && skip);
    return more;
}

// Ends a run on both the normal and the error path. Lowering the flag first makes a late NeedData
// answer false instead of reading closed data sets.
void TkxQueryPageReport::CloseSources()
{
    m_collecting = false;
    m_maker->Close();
    TkxQuerySources& sources = GetSources();
    for (int i = 0; i < sources.Count(); ++i)
        if (TkxDataComponent* dc = sources.Items(i)->DataComponent())
            if (TDataSet* ds = dc->DataSet()) ds->Close();
    for (TDataSet* ds : DataSetsOf(DataSets)) ds->Close();
}

// If the preview module cannot be made, the pages simply stay in m_pages.
void TkxQueryPageReport::PreviewPages()
{
    auto* preview = qobject_cast<TkxModulePReportPreview*>(CreateModule(QStringLiteral("TkxModulePReportPreview"), parent()));
    if (!preview) return;
    auto* holder = new TPagesHolder(preview);
    // The preview may stay open after this run, and a later run replaces m_pages, so the pages are
    // moved to a holder that lives with the preview. m_pages gets a new empty object and is not
    // left null.
    holder->Pages = std::move(*m_pages);
    m_pages = std::make_unique<TkxPreparedPages>();
    preview->SetQRPrinter(&holder->Pages);
    preview->ShowModule();
    m_preview = preview;
}

// Works on a host of its own, so the design of a print run in m_host is not touched. The variables
// are defined first so that the designer can offer their fields.
void TkxQueryPageReport::DesignLayout()
{
    EnsureVariables();
    std::unique_ptr<TkxDesignReport> host;
    {
        TkxHourglass wait;
        host = std::make_unique<TkxDesignReport>();
        host->DesignName = QString::fromLatin1(metaObject()->className());
        host->DesignText = Layout;
        if (Layout.trimmed().isEmpty()) {
            host->NewReport();
        } else {
            try {
                host->LoadDesign(); // an error is shown in its error box
            } catch (const EAbort&) {
                // A layout that cannot be loaded opens the designer on an empty report, just as a
                // blank one does.
                host->NewReport();
            }
        }
        for (int i = 0; i < DataSets.Count(); ++i) host->DataSets().Add(DataSets.GetItem(i)->Component());
    }
    host->RunDesigner();
    // Takes the text the designer leaves in the host; the next print run loads it from here.
    Layout = host->DesignText;
}

bool TkxQueryPageReport::SelectPrinter()
{
    // The dialog starts on the chosen printer (when one is named) with the
    // report's copies; accepted, its printer and copies become the report's.
    QString name = PrinterName;
    int copies = m_copies;
    const auto& dialog = QueryPageReportHooks().PrintDialog;
    const bool accepted = dialog ? dialog(name, copies) : DefaultPrintDialog(name, copies);
    if (!accepted) return false;
    PrinterName = name;
    // Gives -1 for a printer that is not in the list. The name is still used, as DoExecute looks
    // at the index only when the name is empty.
    PrinterIndex = static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(name));
    SetCopies(copies);
    return true;
}

// False until PrepareDesign has loaded a design, even if the layout text holds images.
bool TkxQueryPageReport::HasDataImages() const { return m_host && m_host->GetReport() && m_host->HasImage(); }

// ---------------------------------------------------------------------------
// Label report

TkxQueryLabelPageReport::TkxQueryLabelPageReport(QObject* owner) : TkxQueryPageReport(owner)
{
    TkxInputField* printer = Options.Add(QStringLiteral("Impresora"), QStringLiteral("Printer"), ifList);
    // The names come from the same call that DoExecute uses to turn an index back into a printer,
    // so positions in both lists agree as long as the installed printers do not change.
    printer->GetItems() = QPrinterInfo::availablePrinterNames();
    Options.Add(QStringLiteral("Iniciar en Posición"), QStringLiteral("StartPosition"), ifInteger);
}

// Turns the two options into PrinterIndex and StartPosition before the run reads them. A missing,
// blank or non-numeric option gives the fallback: -1 chooses no printer by index, and 0 leaves no
// blank labels.
void TkxQueryLabelPageReport::BeforeExecute()
{
    const auto intOf = [this](const char* name, int empty) {
        const TkxInputField* f = Options.FindByName(QString::fromLatin1(name));
        if (!f || f->GetAsString().trimmed().isEmpty()) return empty;
        bool ok = false;
        const int v = f->GetAsString().trimmed().toInt(&ok);
        return ok ? v : empty;
    };
    PrinterIndex = intOf("Printer", -1);
    StartPosition = intOf("StartPosition", 0);
}

// ---------------------------------------------------------------------------
// The view store

namespace {

using V = TkxTextValue;

V StoreCollection(std::vector<TkxTextItem> items)
{
    V v;
    v.kind = V::Kind::Collection;
    v.items = std::move(items);
    return v;
}

const std::vector<TkxTextItem>& StoreItems(const V& v)
{
    if (v.kind != V::Kind::Collection) InvalidDesignValue();
    return v.items;
}

// Names are compared without regard to case and the first match counts; a missing property reads
// as empty text.
QString StoreText(const TkxTextItem& item, const char* name)
{
    for (const TkxTextProperty& p : item.properties)
        if (p.name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return DesignText(p.value);
    return {};
}

// A missing flag reads as false, which lets the writer leave out a false Descendent.
bool StoreFlag(const TkxTextItem& item, const char* name)
{
    for (const TkxTextProperty& p : item.properties)
        if (p.name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return DesignBoolean(p.value);
    return false;
}

// The unchecked cast relies on these accessors being registered only for the store's own class.
TkxQueryPageReport* StoreReport(const QObject* o) { return static_cast<const TkxQueryPageReportStore*>(o)->Report(); }

} // namespace

TkxQueryPageReportStore::TkxQueryPageReportStore(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Design"));
}

// Clearing matters before a text is read: an empty layout is not written, so reading such a text
// would leave the previous layout in place.
void TkxQueryPageReportStore::Bind(TkxQueryPageReport* report, bool clear)
{
    m_report = report;
    if (!report || !clear) return;
    report->Filters.Clear();
    report->GetOrder().Clear();
    report->Layout.clear();
}

// The class and its properties must be registered before the component can be turned into text;
// ReadDesign has the same need.
QString TkxQueryPageReportStore::DesignText() const
{
    RegisterQueryPageReportStore();
    return ComponentToText(this);
}

void TkxQueryPageReportStore::ReadDesign(const QString& text)
{
    RegisterQueryPageReportStore();
    TextToComponent(text, this);
}

// Registers the class with its three properties once per process. Without a bound report the
// getters give no value and the setters do nothing.
void RegisterQueryPageReportStore()
{
    static bool done = false;
    if (done) return;
    done = true;
    const QMetaObject& meta = TkxQueryPageReportStore::staticMetaObject;
    RegisterComponentClass(meta, [](QObject* parent) -> QObject* { return new TkxQueryPageReportStore(parent); });
    RegisterComponentProperty(
        meta, {QStringLiteral("Sort"),
               [](const QObject* o) -> std::optional<V> {
                   TkxQueryPageReport* r = StoreReport(o);
                   if (!r) return std::nullopt;
                   std::vector<TkxTextItem> items;
                   TkxQueryOrder& order = r->GetOrder();
                   for (int i = 0; i < order.Count(); ++i) {
                       TkxTextItem item;
                       item.properties.push_back({QStringLiteral("TableName"), V::String(order.Items(i)->TableName)});
                       item.properties.push_back({QStringLiteral("FieldName"), V::String(order.Items(i)->FieldName)});
                       if (order.Items(i)->Descendent)
                           item.properties.push_back({QStringLiteral("Descendent"), V::Boolean(true)});
                       items.push_back(std::move(item));
                   }
                   return StoreCollection(std::move(items));
               },
               [](QObject* o, const V& v) {
                   TkxQueryPageReport* r = StoreReport(o);
                   if (!r) return;
                   TkxQueryOrder& order = r->GetOrder();
                   // The sort read replaces the present one instead of adding to it, and the order
                   // of the items is the order of the sort.
                   order.Clear();
                   for (const TkxTextItem& item : StoreItems(v))
                       order.Add(StoreText(item, "TableName"), StoreText(item, "FieldName"), StoreFlag(item, "Descendent"));
               }});
    RegisterComponentProperty(
        meta, {QStringLiteral("Filters"),
               [](const QObject* o) -> std::optional<V> {
                   TkxQueryPageReport* r = StoreReport(o);
                   if (!r) return std::nullopt;
                   std::vector<TkxTextItem> items;
                   for (int i = 0; i < r->Filters.Count(); ++i) {
                       const TkxQueryFilter* f = r->Filters.Items(i);
                       TkxTextItem item;
                       item.properties.push_back({QStringLiteral("TableName"), V::String(f->TableName)});
                       item.properties.push_back({QStringLiteral("FieldName"), V::String(f->FieldName)});
                       item.properties.push_back({QStringLiteral("Expression"), V::String(f->Expression)});
                       items.push_back(std::move(item));
                   }
                   return StoreCollection(std::move(items));
               },
               [](QObject* o, const V& v) {
                   TkxQueryPageReport* r = StoreReport(o);
                   if (!r) return;
                   r->Filters.Clear();
                   // A filter read from a view is a user's filter text, never SQL.
                   for (const TkxTextItem& item : StoreItems(v))
                       r->Filters.Add(StoreText(item, "TableName"), StoreText(item, "FieldName"))->Expression =
                           StoreText(item, "Expression");
               }});
    RegisterComponentProperty(meta, {QStringLiteral("Layout"),
                                     [](const QObject* o) -> std::optional<V> {
                                         TkxQueryPageReport* r = StoreReport(o);
                                         // An empty layout is left out of the text altogether.
                                         if (!r || r->Layout.isEmpty()) return std::nullopt;
                                         return V::String(r->Layout);
                                     },
                                     [](QObject* o, const V& v) {
                                         if (TkxQueryPageReport* r = StoreReport(o)) r->Layout = DesignText(v);
                                     }});
}

// Null before the first PrepareDesign. Each run deletes the host and makes another, so the pointer
// should not be kept between runs.
TkxDesignReport* TkxQueryPageReport::DesignHost() const
{
    return m_host;
}
