// The query line report: the non-visual definition behind every list
// report. A business report derives from it, names the data components it
// reads (GetSources), the columns the user may choose, its options and its
// fixed filters. At run time the report turns the user's design (columns,
// filters, order, grouping) into one SELECT through the query maker, opens
// it and feeds its rows to the line-report engine, which writes the screen
// viewer, the printer, a PDF, an .xlsx workbook or a text file.
//
// Every name of the design (tables, fields, filters, order, groups) goes
// through the query maker, which checks it against the sources' fields and
// quotes it; filter texts reach the server as bound values only.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TkxQueryLineReport;
class TkxQueryReportCol;
class TkxQueryReportColumns;

enum class TkxLineReportOutput { lroScreen, lroPrinter, lroTextFile, lroExcel, lroOwner, lroPDF };
enum class TkxPrinterOrientation { lpoDefault, lpoPortrait, lpoLandscape };
enum class TkxQueryReportTotalOperation { lptSum, lptAverage };

// The title of a report column: a stored caption, else the label of the
// source table's field, else the field name.
class TkxQueryReportColTitle {
public:
    explicit TkxQueryReportColTitle(TkxQueryReportCol* column) : m_column(column) {}
    TReportAlignment Alignment = TReportAlignment::Left;
    QString Caption() const;
    // A column with a source table stores nothing when the text is its
    // default caption, so that the title follows the field's label.
    void SetCaption(const QString& caption);
    QString DefaultCaption() const;
    bool CaptionStored() const { return !m_caption.isEmpty(); }

private:
    TkxQueryReportCol* m_column;
    QString m_caption;
};

// Value callback of a computed column: sets the engine column's value of the
// current line (level slNone) or of a summary line.
using TkxQueryReportColGetValue = std::function<void(TLineReportCol* column, TLineSummaryLevel level)>;

class TkxQueryReportCol {
public:
    explicit TkxQueryReportCol(TkxQueryReportColumns* collection);
    TkxQueryReportColumns* Collection() const { return m_collection; }

    // Stored
    TReportAlignment Alignment = TReportAlignment::Left;
    QString Format;
    QString FieldName;
    // The query source (its data component's table) or empty for a
    // computed or expression column.
    QString SourceTable;
    TkxQueryReportColTitle& Title() { return m_title; }
    const TkxQueryReportColTitle& Title() const { return m_title; }
    bool Total = false;
    TkxQueryReportTotalOperation TotalOperation = TkxQueryReportTotalOperation::lptSum;
    int Width = 0; // 1/96 inch; below 1: measured from the field
    TReportColor Color = clReportWhite;

    // Not stored
    TLineContentsType ContentsType = TLineContentsType::ctString;
    int DataSize = 50;
    TReportColor FontColor = clReportBlack;
    int RedValues = 0;
    int Tag = 0;
    int ResultIndex = -1;            // index of its select column, -1 unbound
    TField* ResultField = nullptr;   // bound field of the open query
    TField* SourceField = nullptr;   // the source table's field
    TkxQueryReportCol* CatalogueColumn = nullptr; // ReportColumns entry
    TkxQueryCol* ExpressionColumn = nullptr;      // ExpressionCols entry
    TkxQueryReportColGetValue OnGetValue;
    // A computed column whose value comes from a query column of its name.
    bool BackedByQuery = false;

    // The caption of its catalogue entry, else the source field's label,
    // else the expression column's label, else the field name.
    QString DisplayName() const;
    // Whether the column may be totalled.
    bool IsNumeric() const;
    // "<table>_<field>", or the field name alone without a table.
    QString EngineName() const;

private:
    TkxQueryReportColumns* m_collection;
    TkxQueryReportColTitle m_title;
};

class TkxQueryReportColumns {
public:
    explicit TkxQueryReportColumns(TkxQueryLineReport* report) : m_report(report) {}
    TkxQueryReportCol* Add(const QString& fieldName, const QString& sourceTable = QString());
    TkxQueryReportCol* GetItem(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Delete(int index);
    void Clear() { m_items.clear(); }
    TkxQueryLineReport* Report() const { return m_report; }
    // The report's ReportColumns entry of that name (letter case ignored).
    TkxQueryReportCol* FindReportColumn(const QString& name) const;
    // The report's ExpressionCols entry (table, name), letter case ignored.
    TkxQueryCol* FindExpressionColumn(const QString& table, const QString& name) const;
    // Every column to its source table's field definition.
    void BindSourceFields();
    // Every column to its result field of the open query; an index past the
    // result raises "TkxQueryReportColumns: Error Maping Query Fields".
    void BindResultFields();
    void ResetResultIndexes();

private:
    TkxQueryLineReport* m_report;
    std::vector<std::unique_ptr<TkxQueryReportCol>> m_items;
};

class TkxQueryLineReport : public QObject {
    Q_OBJECT
public:
    explicit TkxQueryLineReport(QObject* owner = nullptr);
    ~TkxQueryLineReport() override;

    TkxQueryMaker* QueryMaker() const { return m_maker; }
    TkxInputFields Options;
    TkxQueryFilters Filters;
    TkxQueryReportColumns ReportColumns;
    TkxQueryCols ExpressionCols;
    TkxQueryCols FixedCols;
    TkxQueryReportColumns DesignColumns;
    TkxQueryReportColumns ExtraColumns;
    TkxQueryCols DrillDownFields;
    TkxQueryCols GroupBy, GroupByShow, GroupBy2, GroupByShow2;
    QStringList DesignTitle;
    TReportFont DesignFont;
    TReportFont DesignFontTitleCols;
    TkxLineReportOutput Output = TkxLineReportOutput::lroScreen;
    QString ExportFileName;
    TkxPrinterOrientation Orientation = TkxPrinterOrientation::lpoDefault;
    bool GroupByForceNewPage = false, GroupByForceNewPage2 = false;
    bool Oblong = false;
    TReportColor OblongColor = 0xEEEEEE;
    int MarginLeft = -1;
    bool ShowFilters = true;
    bool ShowUser = true;
    bool ShowRecordCount = true;
    bool UseRowFilter = false;
    bool DataFromEvents = false;
    // The query maker's result query (the engine's data).
    TDataSet* DataSource() const { return m_dataSource; }
    TLineReport* Engine() const { return m_engine; }
    // The preview window of the current screen run, or none.
    QObject* Preview() const { return m_preview; }
    // A popup menu (a QMenu) that the preview offers on its lines.
    QPointer<QObject> ViewerPopupMenu;
    int ViewerRow = 0, ViewerTopOffset = 0;
    std::function<void()> OnViewChanged;

    // --- operations
    void Execute();
    TkxQuerySources& GetSources() { return m_maker->Sources; }
    TkxQueryOrder& GetOrder() { return m_maker->Order; }
    TkxQueryCols& GetResultFields() { return m_maker->ResultFields; }
    void SetFont(const TReportFont& font) { DesignFont = font; }
    void SetFontTitleCols(const TReportFont& font) { DesignFontTitleCols = font; }
    void SetMarginLeft(int margin) { MarginLeft = margin; }
    void SetOnlyTotals(bool onlyTotals);
    bool IsViewing() const;
    // The filters and options line of printed titles (empty when none).
    QString FiltersTitle();
    QString OptionsTitle() const;

    // --- hooks of subclasses
    virtual void AccumulateTotals() {}
    virtual void ResetTotals(TLineSummaryLevel) {}
    virtual void DataQueryEnd(bool& /*atEnd*/) {}
    virtual void DataGoNext() {}
    virtual void FilterRecord(const Variant& /*values*/, bool& reject) { reject = false; }
    virtual void FillBand(TLineReportBand*, QString& /*text*/) {}
    virtual void CopyDefinition();
    virtual void BeforeDefineQuery() {}
    virtual void DefineQuery(TkxQueryMaker*) {}
    virtual void AfterOpenQuery(TkxQueryMaker*) {}
    virtual void QueryReady() {}
    virtual void DoExecute();
    virtual void ColumnWidthsChanged();
    virtual void DrillDown(const QString& /*key*/) {}
    virtual void AssignDataSet();
    virtual void BeforeFillReport() {}
    virtual void AfterFillReport() {}
    virtual void BeforeGenerate(TLineReport*) {}
    virtual void AfterGenerate() {}

protected:
    void FillEngine();
    void EndOfRun();
    void ShowPreview();
    void Rerun();
    TkxQueryMaker* m_maker;
    QPointer<TDataSet> m_dataSource;
    QPointer<TLineReport> m_engine;
    QPointer<QObject> m_preview;
};

// What the window library puts in place for the report (nothing happens
// while unset): the preview window of a screen run (it binds a viewer to the
// engine and shows it; returns the window), the busy state of a run (the
// status text "Procesando SQL..." and the waiting cursor, cleared with an
// empty text), and the width in 1/96 inch of a text in a font.
struct TkxQueryLineReportHooks {
    std::function<QObject*(TkxQueryLineReport& report, TLineReport& engine)> ShowPreview;
    // Closes and frees the preview window (it releases the engine).
    std::function<void(QObject* preview)> ClosePreview;
    std::function<void(const QString& statusText)> Busy;
    std::function<int(const TReportFont& font, const QString& text)> TextWidth;
};
TkxQueryLineReportHooks& QueryLineReportHooks();
