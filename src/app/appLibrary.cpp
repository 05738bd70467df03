#include "app/appLibrary.h"

#include "app/appSchema.h"
#include "app/dmHelp.h"
#include "app/dmUsuarios.h"
#include "app/frmActualizatBDSteps.h"
#include "app/pcRecalculos.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxFields.h"
#include "masters/mastersContributions.h"
#include "masters/mastersLibrary.h"
#include "masters/pcSeleccionEmpresa.h"
#include "products/productsLibrary.h"

namespace app {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcUsuariosLogin>();
    RegisterDataComponentClass<TdcUsuarios>();
    RegisterDataComponentClass<TdcUsuarios2>();
    RegisterDataComponentClass<TdcUsuariosGrupos>();
    RegisterDataComponentClass<TdcUsuariosGruposPermisos>();
    RegisterDataComponentClass<TdcUsuariosGruposEmpresa>();
    RegisterDataComponentClass<TdcHelpModulo>();
    RegisterDataComponentClass<TdcHelpModuloTemas>();
    RegisterDataComponentClass<TdcHelpTabla>();
    RegisterDataComponentClass<TdcHelpTablaCampos>();
    // The recalculations of stored columns; the view rebuilds come with the
    // libraries that own the views.
    RegisterRecalculation(QStringLiteral("RecalculateInvoiceTotals"), &RecalculateInvoiceTotals);
    RegisterRecalculation(QStringLiteral("RecalculateVatInclusiveAmounts"), &RecalculateVatInclusiveAmounts);
    // An upgrade that changes the schema's major version rebuilds every view.
    SetRegenerateViews(&RegenerateAllViews);
    RegisterLookUpListClass<TluUsuarios>();
    // The operator's name that the areas below print.
    masters::RegisterUserNameReader([](QObject* owner, TkxConnection* connection) -> masters::TLectorNombreUsuario {
        auto* usuarios = CreateDataComponent<TdcUsuarios>(owner, connection);
        return [usuarios](int usuario) { return usuarios->GetUserName(usuario); };
    });
    RegisterLookUpListClass<TluUsuariosGrupos>();
    // A row of UsuariosGruposEmpresa hides a company from the group in the company chooser.
    masters::SetDeniedCompaniesQuery(
        QStringLiteral("SELECT Empresa FROM UsuariosGruposEmpresa WHERE UsuariosGruposEmpresa.Grupo = :PARAM_GRUPO"));
    // The same rows keep the data actions out of a denied company's records.
    SetCompanyRightCheck([](int company) {
        TkxConnection* connection = MainConnection();
        return !connection || CanOpenCompany(*connection, company);
    });
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("app"), &AdministrationTables, &Register,
                                    {&products::Library(), &masters::Library()}};
    return library;
}

} // namespace app
