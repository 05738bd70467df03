// The banded page-report engine: prints a TkxQuickReport design (its bands
// and controls) on QPainter pages, paging through the report's data set,
// into prepared pages that the page preview shows, ExportPagesToPDF writes
// and a QPrinter prints.
//
// Bands print in this order: on every page the page header, on the first
// page the title, on every page the column header; then per record of the
// data set the group headers whose value changed, the detail band and the
// sub-detail bands (each once per record of its data set); the group
// footers when a group ends; at the end the summary; the page footer at the
// foot of every page. After a band its child bands print, each only when it
// has something to show (or PrintIfEmpty).
//
// Expressions go through ReportExpressionEvaluator(), a replaceable hook;
// the default is the report expression language (kxReportExpression.h)
// with PAGENUMBER and the fields of the context's data sets ("Campo",
// "dcLineas.Campo"); an expression that fails prints "Error: " and why.
// An expression "SUM(x)" prints the sum of x over the records
// printed since it last printed (the detail records, or the sub-detail
// records when x names the sub-detail's data set), as Money.
#pragma once

#include "framework/data/kxVariant.h"
#include "framework/reports/ui/kxQuickReport.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>

class QPainter;
class QPrinter;
class QRectF;
class TDataSet;
class TkxPreparedPages;

// What an expression may read while a report prints.
struct TkxQRExprContext {
    TDataSet* Master = nullptr;     // the report's data set
    QList<TDataSet*> DataSets;      // every data set the report may name
    int PageNumber = 0;
    // Set by the evaluator when it is given and the expression has no value
    // but an error (the error's text is what the evaluator returns then).
    bool* Failed = nullptr;
};

using TkxQRExpressionEvaluator = std::function<Variant(const QString& expression, const TkxQRExprContext& context)>;

// The evaluator the engine uses (the report expression language unless
// replaced).
TkxQRExpressionEvaluator& ReportExpressionEvaluator();
// The first, simpler evaluator: field references, quoted texts, numbers and
// PAGENUMBER; any other expression is given back as the text it is.
Variant EvaluateSimpleExpression(const QString& expression, const TkxQRExprContext& context);

// A value as a report prints it, with a mask ("#,##0.00": two decimals,
// thousands points; empty: the value's own text, amounts with 2 decimals).
QString FormatReportValue(const Variant& value, const QString& mask);

// Draws a barcode of text filling box; false (and nothing drawn) when the
// text cannot be written in the symbology (an EAN-13 takes 12 or 13 digits).
bool PaintBarcode(QPainter& painter, const QRectF& box, TkxQRDBBarcode::TBarcodeType type, const QString& text);

class TkxQRPrinter {
public:
    explicit TkxQRPrinter(TkxQuickReport& report);

    // The data set the detail band prints once per record (nullptr: once).
    TDataSet* DataSet = nullptr;
    // The data sets expressions may name (the data set above always may).
    QList<TDataSet*> DataSets;
    // When set, the records come from it instead of from stepping DataSet:
    // it is asked once before the first page and again after every record
    // whether there is (another) record, and moves the data itself; the
    // detail prints once per true. Groups then compare each record with the
    // one before: a group's footer prints when the next record changes it
    // (that record is already current) and at the end.
    std::function<bool()> OnNeedData;
    // Runs at the start of every page, before its page header prints.
    std::function<void()> OnStartPage;

    // Prints the report into pages (cleared first); the page count.
    int Prepare(TkxPreparedPages& pages);

    // Whether a child band prints for the current records.
    bool ChildBandPrints(const TkxQRChildBand& band);
    // The text a text control (label, data text, expression, memo, rotated
    // texts, rich text, barcode) prints for the current records.
    QString ControlText(const QWidget& control);

private:
    struct TState;
    TkxQRExprContext Context() const;
    Variant Evaluate(const QString& expression, bool* failed = nullptr) const;
    double Scale() const;
    double BandHeight(const TkxQRCustomBand& band) const;
    void PrintBand(TkxQRCustomBand* band, TState& state, bool mayBreak = true);
    void PaintControl(QPainter& painter, QWidget& control, const QPointF& origin);
    void StartPage(TState& state);
    void EndPage(TState& state);
    void Accumulate(TDataSet* source);
    QString FieldText(const TkxQRDataBinding& binding, const QString& field, const QString& mask) const;

    TkxQuickReport& m_report;
    int m_pageNumber = 0;
    std::map<const TkxQRExpr*, Money> m_sums;
};

// Prepares the report into pages (without showing them) and writes them
// into a PDF document (ExportPagesToPDF); the page count.
int ExportReportToPDF(const QString& fileName, TkxQRPrinter& report, TkxPreparedPages& pages);

// Prints a design: the pages, each on a page of the printer.
void PrintPreparedPages(const TkxPreparedPages& pages, QPrinter& printer);
