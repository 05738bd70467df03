/*
 * Installs a monitor factory in the SQL trace, so that the monitor opens as a window inside the
 * given MDI area. Trace lines go through a small adapter to the read-only text box of the form.
 * The form restores its frame's placement when first shown, and on closing saves it and then tells
 * the trace.
 */
#include "framework/windows/kxFormPlacement.h"
#include "framework/windows/kxDebug.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString MonitorKey()
{
    return Session().ProfileRegistryKey + QStringLiteral("\\MonitorSQL");
}

// Feeds the trace's lines to the window; the window may be closed by the
// user at any time, so it is held weakly.
class WindowMonitor final : public TkxTrace::Monitor {
public:
    WindowMonitor(QMdiArea* area, TkxTraceForm* form) : m_area(area), m_form(form) {}
    ~WindowMonitor() override
    {
        // The MDI frame is deleted in preference to the form, because the frame owns the form and
        // would otherwise stay behind empty. deleteLater waits for the event loop, so a window
        // still handling an event is not destroyed under it.
        if (m_form) {
            QWidget* frame = m_form->parentWidget();
            (frame ? frame : static_cast<QWidget*>(m_form.data()))->deleteLater();
        }
    }
    void AddLine(const QString& line) override
    {
        if (m_form) m_form->Memo()->appendPlainText(line);
    }
    void Show() override
    {
        if (!m_form) return;
        if (QWidget* frame = m_form->parentWidget()) {
            frame->showMinimized();
            frame->raise();
        }
    }

private:
    QPointer<QMdiArea> m_area;
    QPointer<TkxTraceForm> m_form;
};

} // namespace

TkxTraceForm::TkxTraceForm(QWidget* parent) : QWidget(parent), m_memo(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("SQL Monitor "));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Tahoma")));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Fixedsys"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(12);
    m_memo->setFont(fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
}

void TkxTraceForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance after the window was hidden; placing it only once keeps
    // the position the user has since given it.
    if (m_placed) return;
    m_placed = true;
    QWidget* frame = parentWidget() ? parentWidget() : this;
    RestoreFramePlacement(frame, MonitorKey());
}

void TkxTraceForm::closeEvent(QCloseEvent* event)
{
    QWidget* frame = parentWidget() ? parentWidget() : this;
    SaveFramePlacement(frame, MonitorKey());
    event->accept();
    SQLTrace().MonitorClosed();
}

void InstallTraceMonitor(QMdiArea* area)
{
    // The area is captured weakly because the factory may be called after the area is gone; it
    // then returns null.
    TkxTrace::MonitorFactory() = [area = QPointer<QMdiArea>(area)](TkxTrace*) -> TkxTrace::Monitor* {
        if (!area) return nullptr;
        auto* form = new TkxTraceForm;
        // addSubWindow wraps the form in a frame, which is what parentWidget() returns in the code
        // above.
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return new WindowMonitor(area, form);
    };
}
