// Users, groups and their rights are written by administrators only: the
// data classes refuse a logged-in user of another group, whatever window
// or code reaches them; a user keeps the right to change his own password.
// The rights editor's starting point and the audit rows of a rights change.
#include "usersFixture.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/qmAudit.h"

using namespace app;

namespace {

// Adds two users to the fixture's own "Admin": jefe (1), in the administrators' group, and eva
// (4), in Ventas. The tests pass these numbers to LogIn to choose which side of the rule they run
// on.
class UserRights : public Users {
protected:
    void SetUp() override
    {
        // The base goes first: it sets up the connection and the tables that AddUser writes to.
        Users::SetUp();
        AddUser(1, "jefe", "", "Admin");
        AddUser(4, "eva", "", "Ventas");
    }
    // Logs the user in as the login does (his record into the session).
    void LogIn(int id)
    {
        TdcUsuarios2 users(nullptr, conn.get());
        // LoadCurrentUser is handed this same object, so the record must be selected before the
        // session is filled from it.
        ASSERT_TRUE(users.SelectByPK(id));
        Session().CurrentUserNumber = id;
        Session().CurrentUserLogin = users.FieldByName("Login")->AsString();
        LoadCurrentUser(&users);
    }
};

// Runs one list of writes twice, first as eva, where each must be refused, then as jefe, where
// each must pass. The second pass works on the same database, so it also relies on the refused
// writes having left nothing behind, such as a user 9.
TEST_F(UserRights, OnlyAnAdministratorWritesGroupsAndTheirRights)
{
    TkxModulesCollection catalogue;
    catalogue.Add(2, "VE302", "Albaranes", 0, 1, 1);
    const struct {
        const char* what;
        std::function<void(TkxConnection&)> write;
    } writes[] = {
        {"module rights", [&](TkxConnection& c) { SaveGroupPermissions(c, "Ventas", catalogue); }},
        {"denied companies", [](TkxConnection& c) { SaveGroupDeniedCompanies(c, "Ventas", {2}); }},
        {"editor's load", [](TkxConnection& c) {
             // Even with an empty collection, where there is nothing to mark, the load is refused
             // to eva.
             TkxModulesCollection copy;
             MarkGroupModules(c, "Ventas", copy);
         }},
        {"denied companies read", [](TkxConnection& c) { GroupDeniedCompanies(c, "Ventas"); }},
        {"a group", [](TkxConnection& c) {
             TdcUsuariosGrupos groups(nullptr, &c);
             groups.AppendRecord();
             groups.FieldByName("Nombre")->SetAsString("Compras");
             groups.Post();
         }},
        {"a group's module row", [](TkxConnection& c) {
             TdcUsuariosGruposPermisos rows(nullptr, &c);
             rows.AppendRecord();
             rows.FieldByName("Grupo")->SetAsString("Ventas");
             // Not the catalogue's VE302, so this row can't collide with one saved by the first
             // entry when jefe runs the list.
             rows.FieldByName("Modulo")->SetAsString("VE301");
             rows.FieldByName("Permiso")->SetAsInteger(1);
             rows.Post();
         }},
        {"a group's company row", [](TkxConnection& c) {
             TdcUsuariosGruposEmpresa rows(nullptr, &c);
             rows.AppendRecord();
             rows.FieldByName("Grupo")->SetAsString("Ventas");
             // Company 2 is already denied by the second entry in jefe's pass; 3 keeps the two
             // rows apart.
             rows.FieldByName("Empresa")->SetAsInteger(3);
             rows.Post();
         }},
        {"a new user", [](TkxConnection& c) {
             TdcUsuarios2 users(nullptr, &c);
             users.AppendRecord();
             users.FieldByName("ID")->SetAsInteger(9);
             users.FieldByName("Login")->SetAsString("intruso");
             users.FieldByName("Grupo")->SetAsString("Ventas");
             users.Post();
         }},
        {"another user's record", [](TkxConnection& c) {
             TdcUsuarios2 users(nullptr, &c);
             // Row 1 is another user's for eva, but jefe's own in the second pass.
             users.SelectByPK(1);
             users.Edit();
             users.FieldByName("Nombre")->SetAsString("cambiado");
             users.Post();
         }},
        {"his own group", [](TkxConnection& c) {
             TdcUsuarios2 users(nullptr, &c);
             // Row 4 is eva's own: being the owner of the record does not let her change its
             // group.
             users.SelectByPK(4);
             users.Edit();
             users.FieldByName("Grupo")->SetAsString("Admin");
             users.Post();
         }},
        {"his own restricted-area right", [](TkxConnection& c) {
             TdcUsuarios2 users(nullptr, &c);
             users.SelectByPK(4);
             users.Edit();
             users.FieldByName("AccesoAreasRestingidas")->SetAsInteger(1);
             users.Post();
         }},
        {"deleting a user", [](TkxConnection& c) {
             TdcUsuarios2 users(nullptr, &c);
             users.SelectByPK(1);
             // Has to stay the last entry: in jefe's pass it removes row 1, which an earlier entry
             // still edits.
             users.Delete();
         }},
    };
    LogIn(4);
    Session().UserCanDelete = true; // the refusal is the administrators' rule, not the delete right
    for (const auto& w : writes)
        EXPECT_EQ(ErrorOf([&] { w.write(*conn); }), kxNoPermissionMessage) << w.what;
    // The message alone would not show that the refusal came before the write, so the tables are
    // read too: no rights row, no "intruso", jefe still there and eva still in Ventas.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UsuariosGruposPermisos"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM UsuariosGruposEmpresa"), "0");
    EXPECT_EQ(Column("SELECT Login FROM Usuarios ORDER BY ID"), (QStringList{"Admin", "jefe", "eva"}));
    EXPECT_EQ(Scalar("SELECT Grupo FROM Usuarios WHERE ID = 4"), "Ventas");

    // The administrator may do each of them.
    LogIn(1);
    for (const auto& w : writes)
        EXPECT_EQ(ErrorOf([&] { w.write(*conn); }), "<no error>") << w.what;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Usuarios WHERE ID = 1"), "0");
}

// The counterpart of the refusals above: the same class and the same own record, but with only the
// password and the name changed, Post goes through.
TEST_F(UserRights, AUserChangesHisOwnPasswordAndName)
{
    LogIn(4);
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(4));
    users.Edit();
    users.SetNewPassword("Nueva-Clave-2026");
    users.FieldByName("Nombre")->SetAsString("Eva María");
    EXPECT_EQ(ErrorOf([&] { users.Post(); }), "<no error>");
    // Selects the record again so that the checks read what was stored, not the values left by the
    // edit.
    ASSERT_TRUE(users.SelectByPK(4));
    EXPECT_TRUE(users.PasswordMatches("Nueva-Clave-2026"));
    EXPECT_EQ(users.FieldByName("Nombre")->AsString(), "Eva María");
}

// Of the six entries only index 2 is marked, giving "001000": the stored 've302' matches VE302
// whatever its case, and the repeat at index 5 stays 0. XX999 is in no entry, and VE303 is granted
// to Otro, not to Ventas.
TEST_F(UserRights, TheEditorStartsFromTheFirstEntryOfEachGrantedCode)
{
    LogIn(1);
    TkxModulesCollection catalogue;
    catalogue.Add(0, "", "Ventas", 0, 1, 1);
    catalogue.Add(1, "", "Documentos", 0, 1, 1);
    catalogue.Add(2, "VE302", "Albaranes", 0, 1, 1);
    catalogue.Add(2, "VE303", "Facturas", 0, 1, 1);
    catalogue.Add(1, "", "Listados", 0, 1, 1);
    catalogue.Add(2, "VE302", "Albaranes (otra vez)", 0, 1, 1);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 've302', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'XX999', 1)"));
    AddGroup(QStringLiteral("Otro"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Otro', 'VE303', 1)"));
    MarkGroupModules(*conn, "Ventas", catalogue);
    QString bytes;
    for (int i = 0; i < catalogue.Count(); ++i) bytes += QString::number(catalogue[i]->Access);
    EXPECT_EQ(bytes, "001000");
    // Inserted as 7 and then 2, to show that the list comes back in ascending order.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 7)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 2)"));
    EXPECT_EQ(GroupDeniedCompanies(*conn, "Ventas"), (QList<int>{2, 7}));
    EXPECT_TRUE(GroupDeniedCompanies(*conn, "Otro").isEmpty());
}

// The second save replaces {2, 3} with {3, 4}: 2 is deleted, 4 is added, and 3 stays without a new
// audit row. Rewriting the whole set would instead log "Ventas;3" again under both actions.
TEST_F(UserRights, ARightsChangeLeavesOneAuditRowPerRowTakenOrAdded)
{
    // The writer must exist before it is given the connection, and both come before the first
    // save.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    LogIn(1);
    SaveGroupDeniedCompanies(*conn, "Ventas", {2, 3});
    SaveGroupDeniedCompanies(*conn, "Ventas", {3, 4});
    EXPECT_EQ(Column("SELECT KeyId FROM _Audit WHERE TableName = 'UsuariosGruposEmpresa' AND Action = 0 ORDER BY Id"),
              (QStringList{"Ventas;2", "Ventas;3", "Ventas;4"}));
    EXPECT_EQ(Column("SELECT KeyId FROM _Audit WHERE TableName = 'UsuariosGruposEmpresa' AND Action = 2 ORDER BY Id"),
              QStringList{"Ventas;2"});
    // The deletion is logged under jefe's number, the one LogIn put in the session.
    EXPECT_EQ(Scalar("SELECT UserCode FROM _Audit WHERE TableName = 'UsuariosGruposEmpresa' AND Action = 2"), "1");
    FreeAuditComponent();
}

} // namespace
