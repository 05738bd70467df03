/*
 * Lists the user groups and opens, from two button cells, the editors of what a group may use.
 * Both editors start from the group of the current row and refuse the administrators' group with a
 * message. They differ in who saves: module rights are written here after the editor is accepted,
 * while the company window writes its own changes. The functions that show the two windows are set
 * in mfOnCreate, as is the handler that picks the editor by column name.
 */
#include "app/ui/qzGN085.h"

#include "app/dmUsuarios.h"
#include "app/ui/kxMenuAccess.h"
#include "app/ui/qzGN086.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"

namespace app {

namespace {

const QString kNoModules = QStringLiteral(
    "No es posible modificar los permisos del grupo \"admin\" ya que siempre tiene acceso a todas las areas de la aplicación.");
const QString kNoCompanies = QStringLiteral(
    "No es posible modificar los permisos del grupo \"admin\" ya que siempre tiene acceso a todas las Empresas");

// Frees a window created by name when the scope ends.
struct TFreeGroupWindow {
    TkxModuleForm* window;
    ~TFreeGroupWindow()
    {
        if (window) FreeModule(window);
    }
};

} // namespace

void TqzGN085::mfOnCreate()
{
    RequireAdministrator();
    dcGrupos = CreateDataComponent<TdcUsuariosGrupos>(this, Connection());
    SetTitle(QStringLiteral("Grupos y Permisos de Usuarios"));
    SetDefaultColumns(QStringLiteral("Nombre;Descripcion;CALPermisos;CALPermisosEmpresas"));
    DataSets().Add(dcGrupos->Query());
    SetDataSet(dcGrupos->Query());
    ShowModuleEditor = [](TMenuAccess* editor) { editor->ShowModuleModal(); };
    ShowCompanyAccess = [](TqzGN086* window) { window->ShowModuleModal(); };
    Grid()->OnEditButtonClick = [this](TColumn* column) {
        if (!column) return;
        if (column->FieldName() == QLatin1String("CALPermisos")) EditModuleAccess();
        if (column->FieldName() == QLatin1String("CALPermisosEmpresas")) EditCompanyAccess();
    };
}

void TqzGN085::LoadUserSettings()
{
    // The base call comes first, so the ellipsis button is set on the columns as they stand after
    // the user's settings are loaded. Columns are matched by field name because their position may
    // differ.
    TkxModuleFormGrid::LoadUserSettings();
    TDBGridColumns& columns = Grid()->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        const QString& name = columns[i]->FieldName();
        if (name == QLatin1String("CALPermisos") || name == QLatin1String("CALPermisosEmpresas"))
            columns[i]->ButtonStyle = TColumnButtonStyle::cbsEllipsis;
    }
}

void TqzGN085::OpenData()
{
    dcGrupos->SelectAll(QStringLiteral("Nombre"));
}

QString TqzGN085::CurrentGroup() const
{
    // Trimmed so that a name made of blanks counts as empty and padding does not affect the
    // comparison with the administrators' group.
    return dcGrupos->FieldByName(QStringLiteral("Nombre"))->AsString().trimmed();
}

void TqzGN085::EditModuleAccess()
{
    const QString group = CurrentGroup();
    if (IsAdministratorsGroup(group)) {
        ShowMessageKind(kNoModules, QString(), TMsgDlgType::mtInformation);
        return;
    }
    // A row without a name, such as one just being added, has no group to keep rights for.
    if (group.isEmpty()) return;
    auto* editor = static_cast<TMenuAccess*>(CreateModule(QStringLiteral("TMenuAccess"), this));
    TFreeGroupWindow release{editor};
    editor->SetTitle(QStringLiteral("Permisos de Acceso para: ") + group);
    editor->LoadCatalogue(ModulesCollection());
    // The order matters: the catalogue is loaded, then marked with the group's present rights, and
    // only then are the areas built from it. SaveGroupPermissions later reads the same catalogue
    // with the user's changes.
    MarkGroupModules(*Connection(), group, editor->Catalogue());
    editor->BuildAreas();
    ShowModuleEditor(editor);
    if (editor->Accepted()) SaveGroupPermissions(*Connection(), group, editor->Catalogue());
}

void TqzGN085::EditCompanyAccess()
{
    const QString group = CurrentGroup();
    if (IsAdministratorsGroup(group)) {
        ShowMessageKind(kNoCompanies, QString(), TMsgDlgType::mtInformation);
        return;
    }
    if (group.isEmpty()) return;
    // The group's pending changes first.
    dcGrupos->Query()->CheckBrowseMode();
    auto* window = static_cast<TqzGN086*>(CreateModule(QStringLiteral("TqzGN086"), dcGrupos));
    TFreeGroupWindow release{window};
    // The name is read again because posting the pending changes may have altered the record since
    // it was first read.
    window->LoadGroup(CurrentGroup());
    ShowCompanyAccess(window);
}

} // namespace app
