// The line-report viewer: shows a screen line report while it is being
// generated and afterwards. The report's title lines sit above a grid whose
// rows are the report lines (detail, blank and band lines) read from the
// engine's data table; band captions run across the row, summary values
// stand under their columns with their underlines; red values, column
// moving and resizing that go back into the report, a marker that locks the
// leading columns, and drill-down on double click or Enter.
#pragma once

#include "framework/reports/ReportEngine.h"

#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QLabel;
class TLineCustomReportViewer;
class TLineReportModel;

class TLineReportGrid : public QTableView {
    Q_OBJECT
public:
    explicit TLineReportGrid(TLineCustomReportViewer* viewer);
    TLineCustomReportViewer* Viewer() const { return m_viewer; }
    // The first summarised visible column (255 when none), in grid order.
    int FirstSummaryColumn() const { return m_firstSummary; }
    void UpdateFirstSummaryColumn();
    bool DrillDownEnabled = false;
    // Drill-down on a cell; false when nothing was drilled.
    bool DrillAt(int column, int row);
    // Number of leading grid columns kept in place while scrolling right.
    int LockedColumns() const { return m_locked; }
    void SetLockedColumns(int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TLineCustomReportViewer* m_viewer;
    int m_firstSummary = 255;
    int m_locked = 0;
};

class TLineCustomReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit TLineCustomReportViewer(QWidget* parent = nullptr);
    ~TLineCustomReportViewer() override;

    int LeftMargin = 17;
    int TopMargin = 14;
    std::function<void(QObject*, int progress)> OnProgressUpdate;
    std::function<void(QObject*)> OnClose;
    std::function<void(QObject*)> OnColumnsResized;
    std::function<void(QKeyEvent*)> OnGridKeyPress;

    TCustomLineReport* Report() const { return m_report; }
    void SetReport(TCustomLineReport* report);
    // Binds the grid to the report (the engine's first-screen message).
    virtual void ShowData();
    // The report was released (or the viewer goes): unbinds.
    virtual void ReportClosed();
    // The band of the grid's current line (none for other lines).
    TLineReportBand* CurrentBand() const;
    TLineReportBand* BandOfRow(int row) const;
    void StoreColumnWidths();
    bool DrillCurrentLine();
    TLineReportGrid* Grid() const { return m_grid; }
    // The grid's model: one row per report line.
    QAbstractItemModel* Model() const;
    QLabel* StatusLabel() const { return m_status; }
    QLabel* LockMarker() const { return m_marker; }
    int TitlesHeight() const { return m_titlesHeight; }
    // Locks the leading columns whose right edge lies within 10 pixels of x
    // (viewer coordinates); x at or left of LeftMargin unlocks.
    void LockColumnsAt(int x);

protected:
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutViewer();
    void Progress(int64_t param);

    QPointer<TCustomLineReport> m_report;
    TLineReportGrid* m_grid;
    TLineReportModel* m_model;
    QWidget* m_topPanel;
    QLabel* m_marker;
    QLabel* m_status;
    int m_titlesHeight = 0;
    bool m_closing = false;
    bool m_binding = false;
    int m_dragOffset = -1;
};

class TLineReportViewer : public TLineCustomReportViewer {
    Q_OBJECT
public:
    using TLineCustomReportViewer::TLineCustomReportViewer;
};
