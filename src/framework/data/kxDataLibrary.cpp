#include "framework/data/kxDataLibrary.h"

#include "framework/data/dmAudit.h"
#include "framework/data/kxDCForms.h"

namespace {

void Register()
{
    RegisterDataComponentClass<TdcAudit>(QStringLiteral("TdcAudit"));
    RegisterFormsProcedures();
}

} // namespace

const TkxLibrary& FrameworkDataLibrary()
{
    static const TkxLibrary library{QStringLiteral("framework_data"), &FrameworkTables, &Register};
    return library;
}
