#include "framework/windows/kxFormPlacement.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxRegist.h"

#include <QRect>
#include <QWidget>

bool RestoreFramePlacement(QWidget* frame, const QString& key)
{
    QRect bounds = frame->geometry();
    if (!TkxApplicationRegistry(key).LoadFormPosition(bounds)) return false;
    frame->setGeometry(bounds);
    return true;
}

void SaveFramePlacement(const QWidget* frame, const QString& key)
{
    try {
        TkxApplicationRegistry(key).SaveFormPosition(frame->geometry(), frame->isMaximized() || frame->isMinimized());
    } catch (const EkxBase&) {
        // The place is a convenience: it is not worth an error.
    }
}
