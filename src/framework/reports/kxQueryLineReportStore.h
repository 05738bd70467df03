// The stored design of a list-report view: TkxQueryLineReportStore, bound
// to a report, writes and reads the report's design as object text (the
// Object of a _Modules row of Type 3): the design columns, fonts, title
// lines, filter fields, order, the two grouping levels and the page
// settings. A view carries names only, never SQL: the query maker checks
// every table and field name against its sources when the report runs.
#pragma once

#include <QObject>
#include <QPointer>

class TkxQueryLineReport;

class TkxQueryLineReportStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool GroupByForceNewPage READ GroupByForceNewPage WRITE SetGroupByForceNewPage)
    Q_PROPERTY(bool GroupByForceNewPage2 READ GroupByForceNewPage2 WRITE SetGroupByForceNewPage2)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(bool Oblong READ Oblong WRITE SetOblong)
    Q_PROPERTY(int OblongColor READ OblongColor WRITE SetOblongColor)
    Q_PROPERTY(int MarginLeft READ MarginLeft WRITE SetMarginLeft)
    Q_PROPERTY(bool ShowFilters READ ShowFilters WRITE SetShowFilters)
public:
    explicit TkxQueryLineReportStore(QObject* parent = nullptr);

    // Points the store at the report; with clear, the report's filters, order
    // and both grouping levels (fields and shown fields) are emptied, so that
    // reading a text fills them afresh.
    void Bind(TkxQueryLineReport* report, bool clear);
    TkxQueryLineReport* Report() const { return m_report; }

    // The object text of the bound report's design, and its reading.
    QString Text() const;
    void ReadText(const QString& text);

    bool GroupByForceNewPage() const;
    void SetGroupByForceNewPage(bool v);
    bool GroupByForceNewPage2() const;
    void SetGroupByForceNewPage2(bool v);
    int Orientation() const;
    void SetOrientation(int v);
    bool Oblong() const;
    void SetOblong(bool v);
    int OblongColor() const;
    void SetOblongColor(int v);
    int MarginLeft() const;
    void SetMarginLeft(int v);
    bool ShowFilters() const;
    void SetShowFilters(bool v);

private:
    TkxQueryLineReport& R() const;
    QPointer<TkxQueryLineReport> m_report;
};

// Registers the store's class and properties for the object text (once).
void RegisterQueryLineReportStore();
