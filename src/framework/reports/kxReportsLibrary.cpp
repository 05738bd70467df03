#include "framework/reports/kxReportsLibrary.h"

#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxDesignDataSet.h"

namespace {

void RegisterReportsLibrary()
{
    RegisterLineReportClasses();
    RegisterDesignDataSetClass();
}

} // namespace

const TkxLibrary& FrameworkReportsLibrary()
{
    // No tables: the report environment fills itself when a company opens.
    // The line report and the stand-in data set of report designs join the
    // classes of stored designs.
    static const TkxLibrary library{QStringLiteral("framework_reports"), nullptr, &RegisterReportsLibrary};
    return library;
}
