#include "framework/reports/kxReportsLibrary.h"

#include "framework/reports/ReportEngine.h"

const TkxLibrary& FrameworkReportsLibrary()
{
    // No tables: the report environment fills itself when a company opens.
    // The line report joins the classes of stored designs.
    static const TkxLibrary library{QStringLiteral("framework_reports"), nullptr, &RegisterLineReportClasses};
    return library;
}
