#include "framework/reports/kxReportsLibrary.h"

const TkxLibrary& FrameworkReportsLibrary()
{
    // No tables and nothing to register yet: the report environment fills
    // itself when a company opens.
    static const TkxLibrary library{QStringLiteral("framework_reports"), nullptr, nullptr};
    return library;
}
