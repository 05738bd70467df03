// A window shown as modal without blocking its caller: ShowModal disables
// the program's other windows and returns at once, so that a long operation
// keeps running while the window is up; CloseTask ends it.
#pragma once

#include <QWidget>

#include <memory>

class TkxTaskForm : public QWidget {
    Q_OBJECT
public:
    explicit TkxTaskForm(QWidget* parent = nullptr);
    ~TkxTaskForm() override;

    // Releases the mouse, disables every other visible top-level window
    // (the list is kept), shows and activates the form; returns 0 at once.
    int ShowModal();
    // Closes the form, then EndTask.
    void CloseTask();
    // Enables the disabled windows again, activates the window that was
    // active before, and hides the form.
    void EndTask();

protected:
    // A close request from the system ends the task.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
