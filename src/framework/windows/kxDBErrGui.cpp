#include "framework/windows/kxDBErrGui.h"

#include "framework/data/kxDBErr.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>

void InstallWidgetExceptionHandling(QMdiArea* mdiArea)
{
    InstallApplicationExceptionHandler();
    if (!mdiArea) {
        ActiveWindowDescriber() = nullptr;
        return;
    }
    QPointer<QMdiArea> area(mdiArea);
    ActiveWindowDescriber() = [area]() -> QString {
        // Widgets are read only in their own thread; an error logged from a
        // worker names no window.
        if (!area || QThread::currentThread() != area->thread()) return QString();
        // The current window, also while a message box or another
        // application has the focus.
        QMdiSubWindow* sub = area->currentSubWindow();
        if (!sub) return QString();
        QWidget* window = sub->widget() ? sub->widget() : sub;
        const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                            : window->objectName();
        return name + QStringLiteral(" (") + window->windowTitle() + QLatin1Char(')');
    };
}
