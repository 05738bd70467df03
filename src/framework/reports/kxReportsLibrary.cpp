#include "framework/reports/kxReportsLibrary.h"

#include "framework/data/kxDataLibrary.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/kxTextoEmails.h"

namespace {

void RegisterReportsLibrary()
{
    RegisterLineReportClasses();
    RegisterDesignDataSetClass();
    RegisterDataComponentClass<TdcTextoEmails>();
    RegisterFormatosDocumentos();
}

} // namespace

const TkxLibrary& FrameworkReportsLibrary()
{
    // The e-mail texts and print formats of documents. The report environment fills itself
    // when a company opens. The line report and the stand-in data set of
    // report designs join the classes of stored designs.
    static const TkxLibrary library{QStringLiteral("framework_reports"), &FrameworkReportsTables, &RegisterReportsLibrary,
                                    {&FrameworkDataLibrary()}};
    return library;
}
