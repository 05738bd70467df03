// The SQL monitor: an MDI child of the main window that shows the SQL trace.
#pragma once

#include <QWidget>

class QMdiArea;
class QPlainTextEdit;

class TkxTraceForm : public QWidget {
public:
    explicit TkxTraceForm(QWidget* parent = nullptr);
    QPlainTextEdit* Memo() const { return m_memo; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* m_memo;
    bool m_placed = false;
};

// Makes SQLTrace open its monitor as a child of this MDI area.
void InstallTraceMonitor(QMdiArea* area);
