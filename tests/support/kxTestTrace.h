// The SQL trace switched on for one test, and off again (with the monitor
// factory reset) however the test ends.
#pragma once

#include "framework/data/kxDBTrace.h"

#include <QStringList>

class TkxTraceCapture {
public:
    // Collects the trace's lines in Lines.
    TkxTraceCapture();
    // Leaves the monitor factory as the test set it (a real monitor).
    struct KeepMonitor {};
    explicit TkxTraceCapture(KeepMonitor);
    ~TkxTraceCapture();
    TkxTraceCapture(const TkxTraceCapture&) = delete;
    TkxTraceCapture& operator=(const TkxTraceCapture&) = delete;

    QStringList Lines;
};
