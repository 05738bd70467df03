// The exception handler of the windowed program: the error log names the
// active module window of the main window's MDI area, and errors reported
// without stopping an operation (ErrorReporter) are shown and logged.
// Exceptions that escape an event handler are caught by TkxApplication
// (kxApplication.h).
#pragma once

class QMdiArea;

// Installs the active-window describer for the MDI area ("<class name>
// (<caption>)" of its current module window; the widget's object name
// stands for the class name when set) and the application exception handler
// as the error reporter. A null area removes the describer.
void InstallWidgetExceptionHandling(QMdiArea* mdiArea);
