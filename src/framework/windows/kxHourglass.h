// Scoped feedback of long work: the hourglass cursor while an object lives,
// and a text in the main status bar while an object lives.
#pragma once

#include <QApplication>
#include <QString>

// Shows the hourglass until it goes (nested ones stack).
class TkxHourglass {
public:
    TkxHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TkxHourglass() { QApplication::restoreOverrideCursor(); }
    TkxHourglass(const TkxHourglass&) = delete;
    TkxHourglass& operator=(const TkxHourglass&) = delete;
};

// Shows text in the main status bar until it goes, then clears it.
class TkxStatusText {
public:
    explicit TkxStatusText(const QString& text);
    ~TkxStatusText();
    TkxStatusText(const TkxStatusText&) = delete;
    TkxStatusText& operator=(const TkxStatusText&) = delete;
};
