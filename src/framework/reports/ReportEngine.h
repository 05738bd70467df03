// The line-report engine: a non-visual component that turns a stream of
// records into a columnar listing (title lines, column titles, detail lines,
// group headers and footers with sums or averages, an end-of-report total
// and drill-down link lines) and sends it to one output: the screen (two
// memory tables that a viewer reads while they grow), the printer or a PDF
// document (through a page writer that the window library installs), a
// delimited text file or an Excel workbook.
//
// Lengths (column widths, margins) are in 1/96 inch. Everything runs on the
// main thread: the run yields to the event loop now and then so that a
// progress window or a viewer stays responsive and Cancel works.
#pragma once

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxTxtFil.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCustomLineReport;
class TLineReportBand;
class TLineReportCol;
class TDataSet;
class TField;

// Every error of the engine, with a message in Spanish saying what failed.
KX_EXCEPTION(ELineReport, EkxBase)

enum class TLineReportOutput : int { roScreen, roPrinter, roExport, roPDF, roXLS };
enum class TLineContentsType : int {
    ctString, ctInteger, ctFloat, ctCurrency, ctBCD, ctDate, ctDateTime, ctBoolean, ctLargeInt
};
enum class TLineBandStyle : int { bsGroup, bsSummary, bsSummaryEndReport, bsLink };
enum class TLineSummaryOperation : int { soNone, soOwnerCalc, soSum, soAverage };
enum class TLineSummaryLevel : int { slNone, slEndReport, sl1, sl2, sl3, sl4 };
enum class TReportEngineUnderlinePos : int { upTop, upBottom };
enum class TReportEngineUnderlineStyle : int { usNone, usSingle, usDouble, usTotal };
enum class TReportAlignment : int { Left, Right, Center };
enum class TReportOrientation : int { Portrait, Landscape };
using TLineColOrder = int;

// Colours as 0xRRGGBB.
using TReportColor = uint32_t;
constexpr TReportColor clReportWhite = 0xFFFFFF;
constexpr TReportColor clReportBlack = 0x000000;
constexpr TReportColor clReportRed = 0xFF0000;

// A font as the engine describes it; the window library turns it into a
// real font.
struct TReportFont {
    QString Name = QStringLiteral("Verdana");
    int Size = 8; // points
    TReportColor Color = clReportBlack;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const TReportFont&) const = default;
};

// Messages the engine posts to its ProgressControl (the viewer or the
// progress window). Param: 0, the line count, a page number, or -1 at the end.
class TLineReportEvent : public QEvent {
public:
    static QEvent::Type FirstScreen();  // first screen of lines ready
    static QEvent::Type ReportClosed(); // a shown report was released
    static QEvent::Type Progress();     // line count / page number / -1
    TLineReportEvent(QEvent::Type type, int64_t param) : QEvent(type), Param(param) {}
    ~TLineReportEvent() override;
    int64_t Param;
    // Coalescing of progress messages still waiting in the queue.
    std::shared_ptr<TLineReportEvent*> Slot;
};

// ---------------------------------------------------------------------------
// Settings objects

struct TLineReportExportFileSettings {
    QChar Delimiter = u'\t';
    bool Formated = false;
    bool WarmRewrite = false;
    bool AskFileName = true;
    // Encoding of the text export: UTF-8 unless the caller asks for Windows-1252.
    TkxTextFileEncoding Encoding = TkxTextFileEncoding::Utf8;
    // The file; when empty, the temporary-files folder + ReportTitle + ".TXT".
    QString FileName() const;
    void SetFileName(const QString& name) { m_fileName = name; }
    QString StoredFileName() const { return m_fileName; }

private:
    friend class TCustomLineReport;
    const TCustomLineReport* m_report = nullptr;
    QString m_fileName;
};

struct TLineReportViewerSettings {
    bool FullScreen = false;
    int WindowState = 0; // normal
    int Position = 0;    // the default position
};

struct TReportEnginePrinterSettings {
    int Copies = 1;
    TReportOrientation Orientation = TReportOrientation::Portrait;
    int FirstPage = 0, LastPage = 0, PageNumber = 0;
    int MarginLeft = -1, MarginTop = -1, MarginRight = -1, MarginBottom = -1;
    // The margins with their defaults (left 15, top 20, right 0, bottom 20).
    int EffectiveMarginLeft() const { return MarginLeft < 0 ? 15 : MarginLeft; }
    int EffectiveMarginTop() const { return MarginTop < 0 ? 20 : MarginTop; }
    int EffectiveMarginRight() const { return MarginRight < 0 ? 0 : MarginRight; }
    int EffectiveMarginBottom() const { return MarginBottom < 0 ? 20 : MarginBottom; }
};

struct TLineReportDrillDown {
    bool Enabled = false;
    QString Fields; // field names separated by ";"
    int DataSize = 0;
    QString Key;    // key of the current line
    std::function<void(TCustomLineReport*, QString& key)> OnGetKey;
};

// ---------------------------------------------------------------------------
// Titles, columns and bands

class TLineReportTitle {
public:
    explicit TLineReportTitle(TCustomLineReport* report, int number);
    QString Caption;
    TReportAlignment Alignment = TReportAlignment::Left;
    bool Visible = true;
    int Tag = 0;
    bool ShowDate = false;
    bool ShowPageNumber = false;
    const TReportFont& Font() const;
    void SetFont(const TReportFont& font);

private:
    friend struct TLineReportStreaming;
    TCustomLineReport* m_report;
    std::optional<TReportFont> m_font;
};

class TLineReportColTitle {
public:
    explicit TLineReportColTitle(TLineReportCol* column) : m_column(column) {}
    virtual ~TLineReportColTitle() = default;
    // Default: the linked field's display name, else the column's FieldName.
    // A "|" stands for a line break.
    QString Caption() const;
    virtual void SetCaption(const QString& caption);
    TReportAlignment Alignment() const { return m_alignment.value_or(TReportAlignment::Left); }
    void SetAlignment(TReportAlignment a);
    TReportColor Color() const;
    void SetColor(TReportColor c);
    TReportFont Font() const;
    void SetFont(const TReportFont& f);
    virtual void RestoreDefaults();
    void Assign(const TLineReportColTitle& other);

private:
    friend struct TLineReportStreaming;
    QString DerivedCaption() const;
    TLineReportCol* m_column;
    std::optional<QString> m_caption;
    std::optional<TReportAlignment> m_alignment;
    std::optional<TReportColor> m_color;
    std::optional<TReportFont> m_font;
};

class TLineReportCol {
public:
    TLineReportCol(TCustomLineReport* report);
    virtual ~TLineReportCol();

    TCustomLineReport* Report() const { return m_report; }
    QString Name;
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    TLineReportColTitle& Title() { return *m_title; }
    const TLineReportColTitle& Title() const { return *m_title; }
    bool Visible = true;
    TLineColOrder Order() const { return m_order; }
    void SetOrder(TLineColOrder order);
    int Width() const { return m_width; }
    virtual void SetWidth(int width) { m_width = width; }
    TReportFont Font() const;
    void SetFont(const TReportFont& f);
    TReportAlignment Alignment() const;
    virtual void SetAlignment(TReportAlignment a);
    TLineContentsType ContentsType() const;
    virtual void SetContentsType(TLineContentsType t);
    int DataSize() const;
    virtual void SetDataSize(int size);
    QString DisplayFormat() const;
    virtual void SetDisplayFormat(const QString& format);
    const QString& DisplayFormatSummary() const { return m_displayFormatSummary; }
    virtual void SetDisplayFormatSummary(const QString& format) { m_displayFormatSummary = format; }
    TLineSummaryOperation Summary = TLineSummaryOperation::soNone;
    // Maps integer values 0..n-1 to texts; created on first use.
    QStringList& EnumList();
    bool HasEnumList() const { return m_enumList != nullptr; }
    QString Hint;
    int Tag = 0;
    TReportColor Color() const;
    void SetColor(TReportColor c);
    // 0 none, 1 negative values in red, 2 non-zero values in red.
    int RedValues = 0;
    // When set, called instead of reading the field: slNone on detail lines,
    // the band's level on summary lines of a summarised column.
    std::function<void(TLineReportCol*, TLineSummaryLevel)> OnCalcValue;

    // The linked field; links it and takes its name.
    TField* Field() const { return m_field; }
    virtual void SetField(TField* field);
    // The column's field in the data table ("#COL" and its run position).
    QString DataFieldName() const { return m_dataFieldName; }
    // The viewer's field of a clicked cell, set just before OnDrillDown.
    TField* DrillField = nullptr;
    // "[" + order + "] " + FieldName or title caption.
    QString DisplayName() const;
    virtual void RestoreDefaults();
    void Assign(const TLineReportCol& other);

    // --- the value of the current line
    void SetAsInteger(int value);
    void SetAsCurrency(Money value);
    void SetAsFloat(double value);
    void SetAsString(const QString& value);
    void SetAsDateTime(const QDateTime& value);
    void SetAsBoolean(bool value);
    bool Assigned() const { return m_assigned; }
    int AsInteger() const { return m_int; }
    Money AsCurrency() const { return m_currency; }
    double AsFloat() const { return m_float; }
    const QString& AsString() const { return m_string; }
    const QDateTime& AsDateTime() const { return m_dateTime; }
    bool AsBoolean() const { return m_bool; }
    // Text of the value on a detail line / on a summary line.
    QString LineText() const;
    QString SummaryText() const;
    bool IsNegative() const;
    bool IsZero() const;
    // Text of a stored value of the column (a data-table field) on a detail
    // line or a summary line, with the run's formats.
    QString ValueText(const Variant& value, bool summary) const;
    // Whether a stored value is shown red (RedValues).
    bool IsRedValue(const Variant& value) const;
    // Formats in force for the run (computed when a run starts).
    const QString& EffectiveFormat() const { return m_effFormat; }
    const QString& EffectiveSummaryFormat() const { return m_effSummaryFormat; }

private:
    friend class TCustomLineReport;
    friend class TLineReportTitle;
    friend struct TLineReportStreaming;
    TReportAlignment DerivedAlignment() const;
    TLineContentsType DerivedContentsType() const;
    int DerivedDataSize() const;
    QString DerivedDisplayFormat() const;
    void ClearValue();
    void Accumulate(double value);
    void AccumulateMoney(Money value);
    void LoadSummary(TLineSummaryLevel level, int64_t count);
    void ComputeFormats();
    void ResetAccumulators(int fromIndex);

    TCustomLineReport* m_report;
    std::unique_ptr<TLineReportColTitle> m_title;
    QString m_fieldName;
    TField* m_field = nullptr;
    TLineColOrder m_order = 0;
    int m_width = 64;
    std::optional<TReportFont> m_font;
    std::optional<TReportAlignment> m_alignment;
    std::optional<TLineContentsType> m_contentsType;
    std::optional<int> m_dataSize;
    std::optional<QString> m_displayFormat;
    std::optional<TReportColor> m_color;
    QString m_displayFormatSummary;
    std::unique_ptr<QStringList> m_enumList;
    QString m_dataFieldName;
    QString m_effFormat, m_effSummaryFormat;

    // Value slots of the current line.
    bool m_assigned = false;
    QString m_string;
    Money m_currency;
    double m_float = 0;
    int m_int = 0;
    QDateTime m_dateTime;
    bool m_bool = false;
    // Accumulators per level slEndReport..sl4: float adds and money adds
    // kept apart, so that money sums stay exact.
    double m_acc[5] = {};
    Money m_accMoney[5];
    int m_levels = 0;
};

class TLineBandGroupByField {
public:
    QString FieldName;
    TField* Field = nullptr;
    QStringList EnumList;
    // Empty for a null value; the enumeration entry at the integer value, or
    // the number followed by "?" outside the list; else the field's text.
    QString Text() const;
};

class TLineReportBand {
public:
    TLineReportBand(TCustomLineReport* report, int number);
    TCustomLineReport* Report() const { return m_report; }
    QString Name;
    QString Caption;
    bool Enabled = true;
    TLineBandStyle Style() const { return m_style; }
    void SetStyle(TLineBandStyle style);
    TLineSummaryLevel SummaryLevel = TLineSummaryLevel::slNone;
    QString GroupBy;
    QString GroupByShow;
    QString FooterBand;
    bool ForceNewPage = false;
    int MarginLinesTop = 0;
    int MarginLinesBottom = 0;
    TReportEngineUnderlinePos UnderlinePos = TReportEngineUnderlinePos::upTop;
    TReportEngineUnderlineStyle UnderlineStyle = TReportEngineUnderlineStyle::usNone;
    bool AllowDrillDown = false;
    const TReportFont& Font() const;
    void SetFont(const TReportFont& f) { m_font = f; }
    int Tag = 0;
    std::function<void(TLineReportBand*, QString& text)> OnFillBand;
    std::function<void(TCustomLineReport*, QString& expression)> OnGetGroupByExpression;
    TReportAlignment Alignment = TReportAlignment::Left;
    bool ShowCount = true;
    QString DrillDownBand;
    std::vector<TLineBandGroupByField> GroupByFields;
    // Text of the band's current line.
    QString Text;

    // Run state (read-only for callers).
    TLineReportBand* HeaderBand() const { return m_headerBand; }
    int64_t DetailLines() const { return m_detailLines; }
    int64_t FlushedLines() const { return m_flushedLines; }
    const QString& HeaderText() const { return m_headerText; }

private:
    friend class TCustomLineReport;
    friend struct TLineReportStreaming;
    TCustomLineReport* m_report;
    TLineBandStyle m_style = TLineBandStyle::bsGroup;
    std::optional<TReportFont> m_font;
    std::vector<TField*> m_groupFields, m_showFields;
    bool m_hasGroup = false, m_changed = false, m_printedBefore = false;
    QString m_newKey, m_prevKey, m_headerText, m_prevHeaderText, m_drillKey;
    int64_t m_flushedLines = 0, m_detailLines = 0;
    TLineReportBand* m_headerBand = nullptr;
};

// The memory table of the screen output: rows are appended directly, and a
// reader (the viewer) reads them by index while they grow.
class TLineReportTable : public TkxMemoryDataSet {
public:
    using TkxMemoryDataSet::TkxMemoryDataSet;
    void AppendRow(std::vector<Variant>&& values);
    void ClearRows() { m_records.clear(); }
    void SetRow(int index, int field, const Variant& value) { m_records.at(index).Values.at(field) = value; }
};

// ---------------------------------------------------------------------------
// Hooks of the window library

// The page writer of printed and PDF output, as the engine drives it. The
// window library installs the factory (SetLineReportPageWriterFactory).
class TLineReportPageWriter {
public:
    virtual ~TLineReportPageWriter() = default;
    // Begins the document, which prints the header of page 1.
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    virtual void NewLine() = 0;
    virtual void NewPage() = 0;
    // The page header's parts (the report's PrintPageHeader calls them).
    virtual void PrintTitles() = 0;
    virtual void PrintColumnTitles() = 0;
    virtual void PrintDetailLine() = 0;
    virtual void PrintBandLine(TLineReportBand& band) = 0;
    virtual bool Aborted() const = 0;
    virtual bool Printing() const = 0;
    virtual int PageNumber() const = 0;
    virtual QString OutputName() const = 0;
};

struct TLineReportUiHooks {
    // Printer or PDF page writer for a run of the report (Output tells which).
    std::function<std::unique_ptr<TLineReportPageWriter>(TCustomLineReport&)> CreatePageWriter;
    // The printer setup dialog; false when cancelled.
    std::function<bool(TCustomLineReport&)> PrinterSetup;
    // The save dialog for the file of an export; false when cancelled.
    std::function<bool(TCustomLineReport&, QString& fileName)> AskFileName;
    // Shows the progress window; returns it (it becomes ProgressControl).
    std::function<QObject*(TCustomLineReport&)> ShowProgress;
    // Closes a progress window made by ShowProgress.
    std::function<void(QObject* window)> CloseProgress;
};
const TLineReportUiHooks& LineReportUiHooks();
void SetLineReportUiHooks(const TLineReportUiHooks& hooks);

// Unit setting: the decimal separator of raw float and currency texts of
// the text export (none by default: the program's own).
QChar ExportDecimalSeparator();
void SetExportDecimalSeparator(QChar separator);

// Rows of one Excel sheet before the next sheet starts: the last rows the
// .xlsx format holds, less four (1,048,572).
constexpr int kLineReportExcelRowLimit = 1048576 - 4;

// ---------------------------------------------------------------------------

class TCustomLineReport : public QObject {
    Q_OBJECT
public:
    explicit TCustomLineReport(QObject* owner = nullptr);
    ~TCustomLineReport() override;

    // --- published
    std::vector<std::unique_ptr<TLineReportCol>>& Columns() { return m_columns; }
    std::vector<std::unique_ptr<TLineReportBand>>& Bands() { return m_bands; }
    std::vector<std::unique_ptr<TLineReportTitle>>& Titles() { return m_titles; }
    TLineReportCol* AddColumn();
    void RemoveColumn(TLineReportCol* column);
    TLineReportBand* AddBand();
    TLineReportTitle* AddTitle();
    TDataSet* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSet* dataSet);
    TLineReportDrillDown DrillDown;
    TLineReportExportFileSettings ExportFileSettings;
    TLineReportViewerSettings ViewerSettings;
    TReportEnginePrinterSettings PrinterSettings;
    TReportFont Font;
    TReportFont FontTitleCols;
    TLineReportOutput Output() const { return m_output; }
    void SetOutput(TLineReportOutput output);
    QString ReportTitle;
    std::function<void(TCustomLineReport*)> BeforeGenerate, AfterGenerate;
    std::function<void(TCustomLineReport*, TLineReportCol*, TLineReportBand*, const Variant&)> OnDrillDown;
    std::function<void(TCustomLineReport*)> OnAccumulateTotals;
    std::function<void(TCustomLineReport*)> OnFillColumns;
    std::function<void(TCustomLineReport*, bool& endData)> OnDataQueryEnd;
    std::function<void(TCustomLineReport*, bool& accept)> OnDataFilter;
    std::function<void(TCustomLineReport*)> OnDataGoNext;
    std::function<void(TCustomLineReport*, TLineSummaryLevel)> OnResetTotals;

    // --- public
    TReportColor Color = clReportWhite;
    bool OnlyTotals = false;
    bool Oblong = false;
    TReportColor OblongColor = 0xEEEEEE;
    bool AskPrinterSetup = true;
    bool CloseDataSetAtEnd = true;
    // Flushed lines between two looks at the clock; the run yields to the
    // event loop when 40 ms have passed since the last yield.
    int ProcessMessagesEvery = 1;
    int TextWidth = 132;
    QDateTime PrintDate; // null: the current date and time
    int PageNumberOffset = 0;
    bool Viewing() const { return m_viewing; }
    void SetViewing(bool viewing);
    QObject* ProgressControl() const { return m_progressControl; }
    void SetProgressControl(QObject* control) { m_progressControl = control; }
    int ViewRecNo = -1, ViewRowOffset = -1;
    std::function<void(TCustomLineReport*)> OnShowViewer;
    std::function<void(TCustomLineReport*, int rowOffset)> OnRefresh;
    std::function<void(TCustomLineReport*)> OnSaveDesign;

    // --- run state
    bool Generating() const { return m_generating; }
    bool Cancelled() const { return m_cancelled; }
    int64_t LineCount() const { return m_lineCount; }
    int64_t RecordCount() const { return m_recordCount; }
    TLineSummaryLevel SummaryLevels() const { return m_summaryLevels; }
    TLineReportBand* CurrentBand() const { return m_currentBand; }
    const std::vector<TLineReportCol*>& VisibleColumns() const { return m_visible; }
    int TotalWidth() const { return m_totalWidth; }
    int LeadingWidth() const { return m_leadingWidth; }
    int FirstSummaryColumn() const { return m_firstSummary; } // -1 when none
    int64_t GroupChanges() const { return m_groupChanges; }
    int DetailLinesOnPage() const { return m_detailLinesOnPage; }
    // The current line kind (0 detail, 1 blank, 2 band) and band.
    int CurrentLineKind() const { return m_lineKind; }

    // --- memory tables of the screen output
    TLineReportTable* DataTable() const { return m_dataTable; }
    TLineReportTable* TextTable() const { return m_textTable; } // null without bands
    // The data-table field of the column of that name (any letter case).
    TField* FindColumnField(const QString& name) const;

    // --- operations
    virtual void Generate();
    virtual void Cancel();
    virtual void PrintBand(const QString& bandName);
    virtual bool Print();
    virtual bool Export();
    virtual void DrillDownAt(TLineReportCol* column, TLineReportBand* band, const QString& key);
    virtual void MoveColumn(int fromIndex, int toIndex);
    void RefreshView(int recNo, int rowOffset);
    void SaveDesign();
    // "Pantalla", the file name, "Impresora" or the page writer's name.
    QString OutputName() const;
    // Called by the page writer at the start of every page.
    virtual void PrintPageHeader();
    // Page break on printer and PDF output, nothing otherwise.
    virtual void NewPage();
    // Fails with the run-state error when Generating differs from expected.
    void CheckGenerating(bool expected) const;
    // Releases a finished run (tables, writers) and raises AfterGenerate.
    virtual void DoneReport();
    // Whether the run alternates shading: the next detail line is shaded.
    bool NextOblongShaded() { return (m_oblongCounter++ % 2) == 0; }
    // The page writer while printing.
    TLineReportPageWriter* PageWriter() const { return m_pageWriter.get(); }
    // The title text of a line of titles at the right: date and page.
    QString TitleRightText(const TLineReportTitle& title, int pageNumber) const;
    // The application title used in job titles.
    static QString ApplicationTitle();

protected:
    virtual void CreateDataTables();
    virtual void ResetDataTables();
    virtual void CloseDataTables();
    virtual void BeginGenerate();
    virtual void EndGenerate();
    virtual void NewLine(int kind, TLineBandStyle style = TLineBandStyle::bsGroup);
    virtual void OutputBand(int index);
    virtual void GenerateFromDataSource();
    virtual void GenerateFromEvents();

private:
    void Yield();
    void PostProgress(int64_t param);
    void PostToControl(QEvent::Type type, int64_t param);
    void OpenOutput();
    void CloseOutput();
    void FlushLine();
    void CheckGroups();
    void PrintEndBands();
    void FillColumnsFromFields();
    void OutputBandByName(const QString& name);
    int BandIndex(const QString& name) const;
    void ProcessRecord();
    void BindColumnFields();
    void WriteLineToOutput();
    void WriteBandToOutput(TLineReportBand& band);
    void ShowProgress();
    void CloseProgress();
    void Replay(TLineReportOutput output);
    bool MaybeAskReplace(const QString& fileName);
    // Text export
    void TextWriteTitles();
    QString TextColumnValue(const TLineReportCol& c, bool summary) const;
    // Excel export (ReportEngineXls.cpp)
    struct TExcel;
    // Frees the workbook state where its type is complete.
    struct TExcelDeleter {
        void operator()(TExcel* excel) const;
    };
    void ExcelOpen();
    void ExcelWriteTitles();
    void ExcelWriteColumnTitles();
    void ExcelNextRow();
    void ExcelWriteDetail();
    void ExcelWriteBand(TLineReportBand& band);
    void ExcelWriteValue(int col, const TLineReportCol& c);
    void ExcelClose();

    friend struct TLineReportStreaming;
    std::vector<std::unique_ptr<TLineReportCol>> m_columns;
    std::vector<std::unique_ptr<TLineReportBand>> m_bands;
    std::vector<std::unique_ptr<TLineReportTitle>> m_titles;
    QPointer<TDataSet> m_dataSource;
    TLineReportOutput m_output = TLineReportOutput::roScreen;
    bool m_viewing = false;
    QPointer<QObject> m_progressControl;
    QPointer<QObject> m_progressWindow;
    bool m_destroying = false;

    // Run state
    bool m_generating = false, m_cancelled = false, m_reentry = false;
    bool m_pendingDetail = false, m_pendingBand = false, m_lineOpen = false;
    bool m_firstScreenShown = false, m_replaying = false, m_drillActive = false;
    int64_t m_lineCount = 0, m_recordCount = 0, m_groupChanges = 0;
    int m_flushedSinceYield = 0;
    int m_detailLinesOnPage = 0;
    int m_lineKind = 0;
    int64_t m_oblongCounter = 0;
    TLineSummaryLevel m_summaryLevels = TLineSummaryLevel::slNone;
    TLineReportBand* m_currentBand = nullptr;
    std::vector<TLineReportCol*> m_visible;
    int m_firstSummary = -1;
    int m_totalWidth = 0, m_leadingWidth = 0;
    std::vector<TField*> m_drillFields;
    QElapsedTimer m_yieldClock;
    int m_replayRow = -1;
    QString m_replayText;
    QObject* m_timer = nullptr;
    std::shared_ptr<TLineReportEvent*> m_progressSlot;

    // Screen output
    TLineReportTable* m_dataTable = nullptr;
    TLineReportTable* m_textTable = nullptr;
    std::vector<Variant> m_row;
    std::vector<Variant> m_textRow;
    bool m_textRowPending = false;
    int m_nextTextId = 1;
    // Text export
    std::unique_ptr<TkxCustomTextFile> m_textFile;
    QChar m_delimiter;
    // Excel export
    std::unique_ptr<TExcel, TExcelDeleter> m_excel;
    // Printer and PDF output
    std::unique_ptr<TLineReportPageWriter> m_pageWriter;
};

// The engine component as callers use it.
class TLineReport : public TCustomLineReport {
    Q_OBJECT
public:
    using TCustomLineReport::TCustomLineReport;
};

// Makes TLineReport a class of stored designs and gives TCustomLineReport
// and its descendants their stored properties in the textual component form
// (framework/data/kxClassComponentText.h): the columns, bands and titles as
// collections, the settings, fonts, output and title. A derivable attribute
// of a column or of its title is written only when it is set and differs
// from its derived value; a set font is always written. Registering again
// does no harm.
void RegisterLineReportClasses();

// The text file of the text export: the framework's text file, UTF-8 by
// default, with the wording of the engine (AskOverwrite).
using EReportEngineTextFileError = EkxTextFileError;
class TReportEngineCustomTextFile : public TkxCustomTextFile {
public:
    explicit TReportEngineCustomTextFile(QObject* owner = nullptr);
    bool AskOverwrite() const { return ConfirmOverwrite; }
    void SetAskOverwrite(bool ask) { ConfirmOverwrite = ask; }
    QString TextLine() const { return Line; }
    void SetTextLine(const QString& text) { Line = text; }
    int LineNo() const { return LineCount(); }
    // Starts a new line (TextLine empty) / writes TextLine as one line.
    void AppendLine() { ClearLine(); }
    void Post() { WriteLine(); }
    // Asks "<file> ya existe. ¿Desea reemplazarlo?"; true only on yes.
    static bool AskReplace(const QString& fileName);
};
using TReportEngineTextFile = TReportEngineCustomTextFile;
