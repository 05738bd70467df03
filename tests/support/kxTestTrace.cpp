/*
 * Switches the SQL trace on with a monitor that appends each line to Lines.
 */
#include "support/kxTestTrace.h"

namespace {
struct Collect : TkxTrace::Monitor {
    QStringList* Lines;
    explicit Collect(QStringList* lines) : Lines(lines) {}
    void AddLine(const QString& line) override { *Lines << line; }
    void Show() override {}
};
} // namespace

TkxTraceCapture::TkxTraceCapture()
{
    TkxTrace::MonitorFactory() = [this](TkxTrace*) { return new Collect(&Lines); };
    SQLTrace().SetActive(true);
}

// Activates nothing here, yet the destructor still switches the trace off and clears the factory.
TkxTraceCapture::TkxTraceCapture(KeepMonitor) {}

TkxTraceCapture::~TkxTraceCapture()
{
    SQLTrace().SetActive(false);
    TkxTrace::MonitorFactory() = nullptr;
}
