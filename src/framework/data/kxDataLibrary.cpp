/*
 * Hands the program one library object that ties a name to the table list and a registration
 * function. Running that function registers factories that build data components by class name,
 * and the stored procedures of the forms.
 */
#include "framework/data/kxDataLibrary.h"

#include "framework/data/dmAudit.h"
#include "framework/data/kxDCForms.h"

namespace {

void Register()
{
    RegisterDataComponentClass<TdcAudit>();
    RegisterDataComponentClass(QStringLiteral("TkxDCFormStore"), [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return new TkxDCFormStore(connection, owner);
    });
    RegisterDataComponentClass(QStringLiteral("TdcFormsUser"), [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return new TdcFormsUser(connection, owner);
    });
    RegisterFormsProcedures();
}

} // namespace

const TkxLibrary& FrameworkDataLibrary()
{
    // Built on the first call and shared afterwards.
    static const TkxLibrary library{QStringLiteral("framework_data"), &FrameworkTables, &Register};
    return library;
}
