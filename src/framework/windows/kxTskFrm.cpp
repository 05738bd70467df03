#include "framework/windows/kxTskFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

struct TkxTaskForm::Private {
    QList<QPointer<QWidget>> disabled;
    QPointer<QWidget> active;
    // The control that had the keys: disabling its window takes them away.
    QPointer<QWidget> focused;
    bool ending = false;
};

TkxTaskForm::TkxTaskForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), d(new Private)
{
}

TkxTaskForm::~TkxTaskForm()
{
    // Never leave the program's windows disabled behind a freed form.
    if (!d->disabled.isEmpty()) EndTask();
}

int TkxTaskForm::ShowModal()
{
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    d->active = QApplication::activeWindow();
    d->focused = QApplication::focusWidget();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || !w->isEnabled()) continue;
        w->setEnabled(false);
        d->disabled << w;
    }
    show();
    raise();
    activateWindow();
    return 0;
}

void TkxTaskForm::EndTask()
{
    if (d->ending) return;
    d->ending = true;
    for (const QPointer<QWidget>& w : std::as_const(d->disabled))
        if (w) w->setEnabled(true);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QWidget*>(w);
        if (main && main->inherits("QMainWindow") && main->isEnabled() && main->isVisible()) {
            main->activateWindow();
            break;
        }
    }
    if (d->active && d->active->isEnabled()) d->active->activateWindow();
    // Given back before its window is active again, it is the one the
    // activation restores (and, in a window area, its window comes first).
    if (d->focused && d->focused->isVisible() && d->focused->isEnabled()) d->focused->setFocus(Qt::OtherFocusReason);
    d->disabled.clear();
    d->active = nullptr;
    d->focused = nullptr;
    hide();
    d->ending = false;
}

void TkxTaskForm::CloseTask()
{
    close();
    EndTask();
}

void TkxTaskForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    EndTask();
}
