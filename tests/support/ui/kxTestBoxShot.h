// Pictures the program's own message box as soon as one shows: the window
// behind it with the box drawn over its middle, each checked as the
// screenshots are (KxCheckedShot), saved as a PNG, and then closes the box
// (accepted). For the shots of messages a window shows through the
// program's widget message boxes (InstallWidgetMessagePresenter).
#pragma once

#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class TkxBoxShot {
public:
    TkxBoxShot(QWidget* behind, const QString& file) : m_behind(behind), m_file(file)
    {
        m_watch.setInterval(50);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { Take(); });
        m_watch.start();
    }
    // Whether a box showed and its picture was saved.
    bool Pictured() const { return m_pictured; }

private:
    void Take()
    {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || !m_behind) return;
        QPixmap shot = QPixmap::fromImage(KxCheckedShot(m_behind));
        QPainter painter(&shot);
        painter.drawPixmap((shot.width() - box->width()) / 2, (shot.height() - box->height()) / 2,
                           QPixmap::fromImage(KxCheckedShot(box)));
        painter.end();
        m_pictured = shot.save(m_file, "PNG");
        box->accept();
    }

    QPointer<QWidget> m_behind;
    QString m_file;
    QTimer m_watch;
    bool m_pictured = false;
};
