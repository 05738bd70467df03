/*
 * Fills an editable grid with the users' records ordered by ID and sends text typed into the
 * Password cell through SetNewPassword, not straight into the field. mfOnCreate has to run before
 * OpenData, which selects through the component created there.
 */
#include "app/ui/qzGN080.h"

#include "app/dmUsuarios.h"

#include "framework/data/kxFields.h"

namespace app {

void TqzGN080::mfOnCreate()
{
    RequireAdministrator();
    dcUsuarios = CreateDataComponent<TdcUsuarios>(this, Connection());
    SetTitle(QStringLiteral("Usuarios"));
    SetDefaultColumns(QStringLiteral("ID;Nombre;Login;Password;AccesoAreasRestingidas;PermisoDisenyar;"));
    DataSets().Add(dcUsuarios->Query());
    SetDataSet(dcUsuarios->Query());
    // The cell shows asterisks; a text typed into it becomes the password.
    dcUsuarios->FieldByName(QStringLiteral("Password"))->OnSetText = [this](TField*, const QString& text) {
        dcUsuarios->SetNewPassword(text);
    };
}

void TqzGN080::OpenData()
{
    dcUsuarios->SelectAll(QStringLiteral("ID"));
}

} // namespace app
