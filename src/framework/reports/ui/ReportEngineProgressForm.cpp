/*
 * Shows how far a line report's output has got and lets the user stop it. ShowLineReportProgress
 * creates the window, has it fill its captions from the report, centres it and returns it to the
 * caller, who hands it back to CloseLineReportProgress at the end of the run. In between, the
 * report's progress events move the position number, while Escape and the button both cancel the
 * run and close the task. The report is held by a guarded pointer, so it reads as null once the
 * report is destroyed.
 */
#include "framework/reports/ui/ReportEngineProgressForm.h"

#include "framework/reports/ReportEngine.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TfrmReportEngineReportProgress::TfrmReportEngineReportProgress(TCustomLineReport* report, QWidget* parent)
    : TReportEngineTaskForm(parent), m_report(report)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("frmReportEngineReportProgress"));
    setWindowTitle(QString());
    // The controls below sit at fixed coordinates with no layout, so the window must not be
    // resized.
    setFixedSize(344, 134);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);

    imgAction = new QLabel(this);
    imgAction->setObjectName(QStringLiteral("imgAction"));
    imgAction->setGeometry(16, 16, 32, 32);
    ReportTitleLabel = new QLabel(this);
    ReportTitleLabel->setObjectName(QStringLiteral("ReportTitleLabel"));
    ReportTitleLabel->setGeometry(64, 16, 273, 13);
    OutputFileLabel = new QLabel(this);
    OutputFileLabel->setObjectName(QStringLiteral("OutputFileLabel"));
    OutputFileLabel->setGeometry(64, 32, 265, 33);
    OutputFileLabel->setWordWrap(true);
    PostionLabel = new QLabel(this);
    PostionLabel->setObjectName(QStringLiteral("PostionLabel"));
    PostionLabel->setGeometry(64, 72, 41, 13);
    CurrentPositionLabel = new QLabel(QStringLiteral("1"), this);
    CurrentPositionLabel->setObjectName(QStringLiteral("CurrentPositionLabel"));
    CurrentPositionLabel->setGeometry(112, 72, 121, 13);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 96, 329, 2);
    CancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(261, 106, 75, 23);
    connect(CancelButton, &QPushButton::clicked, this, &TfrmReportEngineReportProgress::CancelClicked);
}

TfrmReportEngineReportProgress::~TfrmReportEngineReportProgress() = default;

void TfrmReportEngineReportProgress::PrepareForReport()
{
    // This text stays when there is no report or when asking for its output name fails.
    OutputFileLabel->setText(QStringLiteral("<Destino Desconocido>"));
    if (!m_report) return;
    const TLineReportOutput out = m_report->Output();
    // These two outputs count lines; the others count pages. The same flag picks the verb, the
    // icon and the position label.
    const bool file = out == TLineReportOutput::roExport || out == TLineReportOutput::roXLS;
    const QString action = file ? QStringLiteral("Exportando") : QStringLiteral("Imprimiendo");
    setWindowTitle(action + QStringLiteral("..."));
    ReportTitleLabel->setText(action + QStringLiteral(" \"") + m_report->ReportTitle + QStringLiteral("\" en:"));
    const QStyle::StandardPixmap picture = file ? QStyle::SP_DriveNetIcon : QStyle::SP_FileDialogDetailedView;
    imgAction->setPixmap(style()->standardIcon(picture).pixmap(32, 32));
    PostionLabel->setText(file ? QStringLiteral("Línea:") : QStringLiteral("Página:"));
    // The destination is only information, so a failure to get it must not stop the run.
    try {
        OutputFileLabel->setText(m_report->OutputName());
    } catch (const std::exception&) {
    }
}

void TfrmReportEngineReportProgress::customEvent(QEvent* event)
{
    if (event->type() == TLineReportEvent::Progress()) {
        const int64_t param = static_cast<TLineReportEvent*>(event)->Param;
        // Values of zero or less carry no position and leave the last number standing.
        if (param > 0) CurrentPositionLabel->setText(QString::number(param));
        return;
    }
    TReportEngineTaskForm::customEvent(event);
}

void TfrmReportEngineReportProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CancelClicked();
        return;
    }
    TReportEngineTaskForm::keyPressEvent(event);
}

void TfrmReportEngineReportProgress::CancelClicked()
{
    // Cancel is asked for only while the report is generating, and an exception from it is dropped
    // so that the window still closes.
    if (m_report && m_report->Generating()) {
        try {
            m_report->Cancel();
        } catch (const std::exception&) {
        }
    }
    CloseTask();
}

QObject* ShowLineReportProgress(TCustomLineReport& report)
{
    auto* form = new TfrmReportEngineReportProgress(&report);
    // The form has no parent and must outlive its closing, because the caller keeps the returned
    // pointer until CloseLineReportProgress deletes it.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->PrepareForReport();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    form->ShowModal();
    // Painted at once, since the caller's run continues without first returning to the event loop.
    form->repaint();
    return form;
}

void CloseLineReportProgress(QObject* window)
{
    // A null pointer or an object of another class fails the cast and is ignored.
    if (auto* form = qobject_cast<TfrmReportEngineReportProgress*>(window)) {
        form->CloseTask();
        // Deletion waits for the event loop, so a handler of the form still on the call stack can
        // finish.
        form->deleteLater();
    }
}
