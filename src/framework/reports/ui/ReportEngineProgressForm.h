// The progress window of printed, PDF, text and Excel line reports: report
// title, destination, current page or line and a Cancel button. It is a
// task window of the window base: the program's other windows are disabled
// while it is shown, and the run goes on in the caller's code, which yields
// to the event loop between lines.
#pragma once

#include "framework/windows/kxTskFrm.h"

#include <QPointer>

class QLabel;
class QPushButton;
class TCustomLineReport;

using TReportEngineTaskForm = TkxTaskForm;

class TfrmReportEngineReportProgress : public TReportEngineTaskForm {
    Q_OBJECT
public:
    explicit TfrmReportEngineReportProgress(TCustomLineReport* report, QWidget* parent = nullptr);
    ~TfrmReportEngineReportProgress() override;

    TCustomLineReport* Report() const { return m_report; }
    // Fills the captions from the report's output and destination.
    void PrepareForReport();

    QLabel* ReportTitleLabel = nullptr;
    QLabel* OutputFileLabel = nullptr;
    QLabel* PostionLabel = nullptr;
    QLabel* CurrentPositionLabel = nullptr;
    QLabel* imgAction = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void customEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CancelClicked();

    QPointer<TCustomLineReport> m_report;
};

// The engine's ShowProgress / CloseProgress: a progress window owned by the
// application, shown task-modal.
QObject* ShowLineReportProgress(TCustomLineReport& report);
void CloseLineReportProgress(QObject* window);
