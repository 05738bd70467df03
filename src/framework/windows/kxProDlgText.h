// The progress window of long operations: a task line, a phase line, a main
// and a second progress bar on a 0..1000 scale, and a "Cancelar" button for
// the operations that can stop (shown only when a handler is set). Driven by
// the status-bar facade (TkxModuleStatusBar).
#pragma once

#include "framework/windows/kxTskFrm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TkxProcessDialog : public TkxTaskForm {
    Q_OBJECT
public:
    explicit TkxProcessDialog(QWidget* parent = nullptr);
    ~TkxProcessDialog() override;

    // Number of steps of the main bar; the bar restarts at 0.
    void SetMax(int steps);
    int GetMax() const;
    // Number of steps of the second bar, shown only when steps > 0.
    void SetMax2(int steps);
    int GetMax2() const;
    // One step of the main or the second bar.
    void StepIt();
    void StepIt2();
    void SetTask(const QString& text);
    QString GetTask() const;
    void SetPhase(const QString& text);
    QString GetPhase() const;

    // What "Cancelar" does; the button shows only while a handler is set.
    void SetOnCancel(std::function<void()> handler);
    QPushButton* CancelButton() const;

    QProgressBar* Bar() const;
    QProgressBar* Bar2() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
