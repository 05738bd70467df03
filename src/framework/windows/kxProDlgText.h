// The progress window of long operations: a task line, a phase line, a main
// and a second progress bar on a 0..1000 scale; no cancel control. Driven by
// the status-bar facade (TkxModuleStatusBar).
#pragma once

#include "framework/windows/kxTskFrm.h"

class QLabel;
class QProgressBar;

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

    QProgressBar* Bar() const;
    QProgressBar* Bar2() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
