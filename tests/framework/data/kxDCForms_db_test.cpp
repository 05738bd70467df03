/*
 * Exercises the storage of form designs (_Modules) and per-user window variables (_ModulesUser)
 * against a test database. Each test gets its own connection with the framework tables created,
 * writes through the stores or by plain SQL, and reads back through a store or a count. The global
 * session supplies the current company to the variable readers, so tests set it before selecting.
 * The later tests cover copying a model user's variables to another user, transactions around that
 * copy, and the audit rows that design changes leave.
 */
#include "framework/data/kxDCForms.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/qmAudit.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

class FormsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is global and the tests change its company and audit flag, so a copy is kept
        // here and put back in TearDown.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
    }
    void TearDown() override
    {
        // The connection is closed here, while the test database it belongs to still exists as a
        // fixture member.
        conn.reset();
        Session() = saved;
    }
    // Adds a variable row directly.
    void AddVar(int company, const QString& id, int usr, const QString& name, const QString& text, int number)
    {
        // Plain SQL lets a test place rows for any company and user without touching the session,
        // including the model user 0 and the all-users value -1.
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO _ModulesUser (Empresa, ID, Usr, VarName, V_String, V_Integer) "
                                          "VALUES (:E, :I, :U, :N, :S, :V)"));
        cmd.ParamByName(QStringLiteral("E")).SetValue(company);
        cmd.ParamByName(QStringLiteral("I")).SetValue(id);
        cmd.ParamByName(QStringLiteral("U")).SetValue(usr);
        cmd.ParamByName(QStringLiteral("N")).SetValue(name);
        cmd.ParamByName(QStringLiteral("S")).SetValue(text);
        cmd.ParamByName(QStringLiteral("V")).SetValue(number);
        cmd.Execute();
    }
    int CountVars(int company, int usr)
    {
        // Counts across all module IDs, so a row copied from the wrong module would show up in the
        // total.
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM _ModulesUser WHERE Empresa = :E AND Usr = :U"));
        q.ParamByName(QStringLiteral("E")).SetValue(company);
        q.ParamByName(QStringLiteral("U")).SetValue(usr);
        q.Open();
        return q.Fields()[0]->AsInteger();
    }
    void Copy(int company, int toUser)
    {
        // Source and destination share the company and user 0 is always the source, so only the
        // target user varies within a company.
        TspUsuarioCopiarParamsModelo sp(conn.get());
        sp.ModuloID = QStringLiteral("TqzVE302");
        sp.EmpresaOrigen = company;
        sp.UsuarioOrigen = 0;
        sp.EmpresaDestino = company;
        sp.UsuarioDestino = toUser;
        EXPECT_TRUE(sp.Execute());
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(FormsStore, WriteDesignKeysOnClassNameAndTypeAndReplacesOnlyObject)
{
    TkxDCFormStore store(conn.get());
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Vista"), QStringLiteral("obj1"), 2));
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Vista"), QStringLiteral("obj3"), 3));
    TkxDBCommand cmd;
    cmd.SetConnection(conn.get());
    // Only the type 2 design gets a description, set behind the store's back, so the next write
    // can show that it leaves that column alone.
    cmd.SetCommandText(QStringLiteral("UPDATE _Modules SET Description = 'Mi vista' WHERE Type = 2"));
    cmd.Execute();

    // Same class, name and type as the first write, so the row is updated: obj1 becomes obj2. The
    // type 3 design differs only in its type and keeps obj3, which is why three writes end as two
    // designs.
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Vista"), QStringLiteral("obj2"), 2));
    TkxDCFormStore::Design d;
    ASSERT_TRUE(store.ReadDesign(QStringLiteral("TqzVE302"), QStringLiteral("Vista"), 2, d));
    EXPECT_EQ(d.Object, QStringLiteral("obj2"));
    EXPECT_EQ(d.Description, QStringLiteral("Mi vista"));
    ASSERT_TRUE(store.ReadDesign(QStringLiteral("TqzVE302"), QStringLiteral("Vista"), 3, d));
    EXPECT_EQ(d.Object, QStringLiteral("obj3"));
    EXPECT_EQ(store.AllDesigns().size(), 2);
}

TEST_F(FormsStore, WriteDesignReportsAFailureInsteadOfThrowing)
{
    // Without its table the write must fail in the database, which the store has to turn into a
    // false result and an error text.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE _Modules"));
    TkxDCFormStore store(conn.get());
    EXPECT_FALSE(store.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Vista"), QStringLiteral("x"), 1));
    EXPECT_FALSE(store.LastError().isEmpty());
}

TEST_F(FormsStore, VariablesAreReadIgnoringCaseAndWrittenAtOnce)
{
    // Select takes only the module and the user; the company comes from the session, so it must be
    // set first.
    Session().CurrentCompany = 1;
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzVE302"), 7);
    EXPECT_EQ(vars.ReadString(QStringLiteral("Position"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(vars.WriteString(QStringLiteral("Position"), QStringLiteral("1 2 3 4")));
    EXPECT_FALSE(vars.WriteString(QStringLiteral("POSITION"), QStringLiteral("1 2 3 4"))); // unchanged: nothing written
    EXPECT_TRUE(vars.WriteInteger(QStringLiteral("Pagina"), 3));
    EXPECT_TRUE(vars.WriteInteger(QStringLiteral("Pagina"), 3)); // integers always post
    EXPECT_TRUE(vars.WriteBool(QStringLiteral("Ver"), true));
    EXPECT_TRUE(vars.WriteMemo(QStringLiteral("Rejilla"), QStringLiteral("a\nb")));

    // A second object has to load the rows from the database, so these reads prove that the writes
    // were stored and not just held by the first one. The names are in lower case on purpose.
    TdcFormsUser again(conn.get());
    again.Select(QStringLiteral("TqzVE302"), 7);
    EXPECT_EQ(again.ReadString(QStringLiteral("position"), QString()), QStringLiteral("1 2 3 4"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("pagina"), 0), 3);
    EXPECT_TRUE(again.ReadBool(QStringLiteral("ver"), false));
    EXPECT_EQ(again.ReadMemo(QStringLiteral("rejilla"), QString()), QStringLiteral("a\nb"));
    // Six write calls leave four rows: Position, Pagina, Ver and Rejilla. The repeated names, even
    // in another case, add none.
    EXPECT_EQ(again.Rows().size(), 4);

    Session().CurrentCompany = 2; // another company sees none of them
    again.Select(QStringLiteral("TqzVE302"), 7);
    EXPECT_TRUE(again.IsEmpty());
}

TEST_F(FormsStore, CopyProcedureGivesTheModelUserVariablesOfTheCompany)
{
    AddVar(1, QStringLiteral("TqzVE302"), 0, QStringLiteral("Position"), QStringLiteral("10 10 300 200"), 0);
    AddVar(1, QStringLiteral("TqzVE302"), 0, QStringLiteral("Pagina"), QString(), 2);
    // A row of the same model user under another module, which the copy must leave out.
    AddVar(1, QStringLiteral("TqzOTHER"), 0, QStringLiteral("Position"), QStringLiteral("x"), 0);
    AddVar(2, QStringLiteral("TqzVE302"), 0, QStringLiteral("Position"), QStringLiteral("20 20 300 200"), 0);
    // User 5 of company 2 already has this variable in capitals, so the copy has to match names
    // ignoring case and keep the user's own value.
    AddVar(2, QStringLiteral("TqzVE302"), 5, QStringLiteral("POSITION"), QStringLiteral("mine"), 0);

    Copy(1, 5);
    Copy(1, 5); // rows already there: nothing fails, nothing doubles
    Copy(2, 5);
    // Company 1 gains Position and Pagina, two rows despite the double copy; company 2 stays at
    // the one row it had.
    EXPECT_EQ(CountVars(1, 5), 2);
    EXPECT_EQ(CountVars(2, 5), 1);

    Session().CurrentCompany = 1;
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzVE302"), 5);
    EXPECT_EQ(vars.ReadString(QStringLiteral("Position"), QString()), QStringLiteral("10 10 300 200"));
    EXPECT_EQ(vars.ReadInteger(QStringLiteral("Pagina"), 0), 2);
    Session().CurrentCompany = 2;
    vars.Select(QStringLiteral("TqzVE302"), 5);
    EXPECT_EQ(vars.ReadString(QStringLiteral("Position"), QString()), QStringLiteral("mine"));
}

TEST_F(FormsStore, ProcedureRunsInOneTransaction)
{
    // The procedure is run by name below, so it is registered before the first call.
    RegisterFormsProcedures();
    AddVar(1, QStringLiteral("TqzVE302"), 0, QStringLiteral("Position"), QStringLiteral("p"), 0);
    TkxDBStoredProc proc;
    proc.SetConnection(conn.get());
    proc.SetProcedureName(QStringLiteral("UsuarioCopiarParamsModelo"));
    proc.AddParameter(QStringLiteral("@ModuloID"), QStringLiteral("TqzVE302"));
    proc.AddParameter(QStringLiteral("@EmpresaOrigen"), 1);
    proc.AddParameter(QStringLiteral("@UsuarioOrigen"), 0);
    proc.AddParameter(QStringLiteral("@EmpresaDestino"), 1);
    proc.AddParameter(QStringLiteral("@UsuarioDestino"), 9);
    // The copy must join a transaction that is already open: if it committed on its own, the
    // rollback would leave user 9 with one row instead of none.
    conn->BeginTrans();
    proc.ExecProc();
    conn->RollbackTrans();
    EXPECT_EQ(CountVars(1, 9), 0);
    // With no outer transaction, the same call must keep its row and leave no transaction open
    // behind it.
    proc.ExecProc();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(CountVars(1, 9), 1);
}

TEST_F(FormsStore, ManageModuleParamReadsOnlyAllUsersRows)
{
    Session().CurrentCompany = 1;
    AddVar(1, QStringLiteral("TqzVE413"), -1, QStringLiteral("CuentaIRPF"), QStringLiteral("4751"), 0);
    AddVar(1, QStringLiteral("TqzVE413"), -1, QStringLiteral("ContabilizarExistencias"), QString(), 1);
    // Same company and module but owned by user 3, so reading it below has to give the default
    // "none" and not 669.
    AddVar(1, QStringLiteral("TqzVE413"), 3, QStringLiteral("CuentaFinan"), QStringLiteral("669"), 0);
    TkxManageModuleParam params(nullptr, QStringLiteral("TqzVE413"), conn.get());
    EXPECT_EQ(params.ReadString(QStringLiteral("cuentairpf"), QString()), QStringLiteral("4751"));
    EXPECT_EQ(params.ReadInteger(QStringLiteral("ContabilizarExistencias"), 0), 1);
    EXPECT_EQ(params.ReadString(QStringLiteral("CuentaFinan"), QStringLiteral("none")), QStringLiteral("none"));
}

} // namespace

namespace {

// Changes to the designs reach the audit trail, a deletion noting the
// design's kind by its option text; window variables do not.
TEST_F(FormsStore, DesignChangesAreAuditedWithTheirTypeAndVariablesAreNot)
{
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = true;
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    // A failed ASSERT returns from the test at once, so the clean-up sits in a destructor. It runs
    // before TearDown, which means the audit component is freed while the connection it uses is
    // still open.
    struct Reset {
        ~Reset()
        {
            FreeAuditComponent();
            Session().AuditDataChanges = false;
        }
    } reset;
    // Reads the whole trail in ID order, one "table|key|action|comment" string per row, so a
    // single comparison also catches extra rows.
    auto audit = [&] {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT TableName, KeyId, Action, Comment FROM _Audit ORDER BY ID"));
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(q.Fields()[0]->AsString(), q.Fields()[1]->AsString(),
                                                      q.Fields()[2]->AsString(), q.Fields()[3]->AsString());
        return rows;
    };
    TkxDCFormStore store(conn.get());
    ASSERT_TRUE(store.WriteDesign(QStringLiteral("TqzVE302"), QStringLiteral("Lista"), QStringLiteral("obj"), 2));
    EXPECT_EQ(store.FieldByName(QStringLiteral("Type"))->DisplayText(), QStringLiteral("Query"));
    // Delete works on the selected row, so the design is located first by its full key, in the
    // order class, name, type.
    ASSERT_TRUE(store.SelectByPK(VarArrayOf({QStringLiteral("TqzVE302"), QStringLiteral("Lista"), 2})));
    store.Delete();
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzVE302"), 7);
    // Auditing is still on for this write; it has to succeed yet add nothing to the trail.
    ASSERT_TRUE(vars.WriteString(QStringLiteral("Position"), QStringLiteral("1 2 3 4")));
    // The key parts are joined with semicolons. Action 0 is the insert, with an empty comment;
    // action 2 is the deletion, where type 2 appears as its display text Query.
    EXPECT_EQ(audit(), (QStringList{QStringLiteral("_Modules|TqzVE302;Lista;2|0|"),
                                    QStringLiteral("_Modules|TqzVE302;Lista;2|2|Tipo=Query")}));
}

} // namespace
