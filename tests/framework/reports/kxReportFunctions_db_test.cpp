// kxGetField: a column of a declared table read by key, on both backends.
#include "framework/reports/kxReportFunctions.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

// Puts two small tables in a fresh test database and calls kxGetField by name through
// TkxReportFunctions, comparing the result with rows the fixture inserted. SetUp registers the
// table declarations as a library, creates the tables from those same declarations, and then sets
// the open company. The tests after that pass good names, names that are not declared, and a table
// that is gone. The last test leaves out the connection supplier that Get passes, so the functions
// must work from the main connection. Session and main connection are process-wide, so whatever is
// changed there is put back.
const QList<TkxTableDecl>& GetFieldTables()
{
    static const QList<TkxTableDecl> t{
        KxTestTable(QStringLiteral("GfClientes"),
                    {SchemaColumn("Codigo", TFieldType::Integer), SchemaColumn("Nombre", TFieldType::String, 40)},
                    {QStringLiteral("Codigo")}, true),
        KxTestTable(QStringLiteral("GfUsuarios"),
                    {SchemaColumn("Login", TFieldType::String, 20), SchemaColumn("Nombre", TFieldType::String, 40)},
                    {QStringLiteral("Login")}),
    };
    return t;
}

const TkxLibrary kGetFieldLibrary{QStringLiteral("test_getfield"), &GetFieldTables, nullptr};

class GetField : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy is taken before anything below touches the session, so TearDown restores the
        // state from before the test.
        saved = Session();
        RegisterLibraries({&kGetFieldLibrary});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, GetFieldTables());
        });
        // Code 7 exists in companies 1 and 2 with different names, so a lookup that ignored
        // Empresa could return the wrong row. The doubled quote stores D'Ors.
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO GfClientes (Empresa, Codigo, Nombre) VALUES (1, 7, 'Talleres Pérez'), (2, 7, 'Otra Empresa'), "
            "(1, 8, 'D''Ors')"));
        // With its doubled quotes read as single ones, the second login is the text x' OR '1'='1.
        // It is an ordinary key that can be found only if the quotes reach the database as data.
        conn->ExecuteDirect(QStringLiteral(
            "INSERT INTO GfUsuarios (Login, Nombre) VALUES ('ana', 'Ana Ruiz'), ('x'' OR ''1''=''1', 'Nadie')"));
        Session().CurrentCompany = 1;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }

    TkxReportResult Get(const QString& table, const QString& field, const QString& key, const Variant& value)
    {
        // The lambda lends the fixture's connection; conn keeps the ownership. The functions
        // object lives for this one call and the result is returned by value.
        TkxReportFunctions functions([this] { return conn.get(); });
        return functions.Call(QStringLiteral("kxGetField"),
                              {Variant(table), Variant(field), Variant(key), value});
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db, so it is also destroyed before it.
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(GetField, ReadsTheColumnOfTheRowWithTheKey)
{
    const struct {
        const char* table;
        const char* field;
        const char* key;
        Variant value;
        const char* expected;
    } cases[] = {
        // Per-company table: the open company's row.
        {"GfClientes", "Nombre", "Codigo", Variant(7), "Talleres Pérez"},
        {"gfclientes", "nombre", "CODIGO", Variant(8), "D'Ors"},
        // A shared table: no company condition; names trimmed.
        {" gfusuarios ", "Nombre", "Login", Variant(QStringLiteral("ana")), "Ana Ruiz"},
        // The key value is bound, never written into the SQL.
        {"GfUsuarios", "Nombre", "Login", Variant(QStringLiteral("x' OR '1'='1")), "Nadie"},
        {"GfUsuarios", "Nombre", "Login", Variant(QStringLiteral("' OR ''='")), ""},
        // No row: an empty text.
        {"GfClientes", "Nombre", "Codigo", Variant(99), ""},
    };
    for (const auto& c : cases) {
        const TkxReportResult r = Get(QString::fromUtf8(c.table), QString::fromUtf8(c.field), QString::fromUtf8(c.key),
                                      c.value);
        // An error result has no value worth comparing, so the test stops here and shows the error
        // text.
        ASSERT_FALSE(r.IsError) << c.table << " " << r.ErrorText.toStdString();
        EXPECT_EQ(r.Value.ToString(), QString::fromUtf8(c.expected)) << c.table << " " << c.value.ToString().toStdString();
    }
    // The same table and key now give the other row: the company comes from the session, not from
    // the arguments.
    Session().CurrentCompany = 2;
    EXPECT_EQ(Get(QStringLiteral("GfClientes"), QStringLiteral("Nombre"), QStringLiteral("Codigo"), Variant(7))
                  .Value.ToString(),
              QStringLiteral("Otra Empresa"));
}

TEST_F(GetField, RefusesNamesNotDeclaredAndOtherKeyKinds)
{
    // The bad part is in the table, the field, the key name or the key value in turn, and mention
    // is the piece of text the error must quote. In the last case the names are all declared, but
    // 7.5 is no value for an Integer key.
    const struct {
        const char* table;
        const char* field;
        const char* key;
        Variant value;
        const char* mention;
    } cases[] = {
        {"sqlite_master", "sql", "name", Variant(QStringLiteral("GfClientes")), "sqlite_master"},
        {"GfClientes; DROP TABLE GfUsuarios", "Nombre", "Codigo", Variant(7), "DROP TABLE"},
        {"GfClientes", "(SELECT Nombre FROM GfUsuarios)", "Codigo", Variant(7), "SELECT Nombre"},
        {"GfClientes", "Nombre", "1=1 OR Codigo", Variant(7), "1=1 OR Codigo"},
        {"GfClientes", "Nombre", "Codigo", Variant(7.5), "Codigo"},
    };
    for (const auto& c : cases) {
        const TkxReportResult r = Get(QString::fromUtf8(c.table), QString::fromUtf8(c.field), QString::fromUtf8(c.key),
                                      c.value);
        EXPECT_TRUE(r.IsError) << c.table << " " << c.field << " " << c.key;
        EXPECT_TRUE(r.ErrorText.contains(QString::fromUtf8(c.mention))) << r.ErrorText.toStdString();
    }
    // The tables are all still there.
    EXPECT_EQ(Get(QStringLiteral("GfUsuarios"), QStringLiteral("Nombre"), QStringLiteral("Login"),
                  Variant(QStringLiteral("ana")))
                  .Value.ToString(),
              QStringLiteral("Ana Ruiz"));
}

TEST_F(GetField, AFailureOfTheDatabaseIsAnErrorResultWithItsMessage)
{
    // The declaration stays registered while the table is gone, so the names are accepted and the
    // failure comes from running the query.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE GfUsuarios"));
    const TkxReportResult r = Get(QStringLiteral("GfUsuarios"), QStringLiteral("Nombre"), QStringLiteral("Login"),
                                  Variant(QStringLiteral("ana")));
    EXPECT_TRUE(r.IsError);
    EXPECT_FALSE(r.ErrorText.isEmpty());
    // A bare "Error" would hide the cause from whoever reads the report.
    EXPECT_NE(r.ErrorText, QStringLiteral("Error"));
}

TEST_F(GetField, ReadsOnAConnectionOfItsOwnWithTheMainConnectionsSettings)
{
    // The global must be put back before TearDown destroys conn, or it would point to a dead
    // connection. The checks in between are EXPECT, because a failed ASSERT would return before
    // the restore.
    TkxConnection* previous = MainConnection();
    SetMainConnection(conn.get());
    {
        TkxReportFunctions functions;
        const VariantList args{Variant(QStringLiteral("GfUsuarios")), Variant(QStringLiteral("Nombre")),
                               Variant(QStringLiteral("Login")), Variant(QStringLiteral("ana"))};
        // A change the main connection has not committed is not seen.
        conn->BeginTrans();
        // Read on conn itself, the name would be "Sin confirmar", since a connection sees its own
        // uncommitted changes. Getting "Ana Ruiz" shows that the query ran on another one.
        conn->ExecuteDirect(QStringLiteral("UPDATE GfUsuarios SET Nombre = 'Sin confirmar' WHERE Login = 'ana'"));
        const TkxReportResult r = functions.Call(QStringLiteral("kxGetField"), args);
        conn->RollbackTrans();
        EXPECT_FALSE(r.IsError) << r.ErrorText.toStdString();
        EXPECT_EQ(r.Value.ToString(), QStringLiteral("Ana Ruiz"));
    }
    SetMainConnection(previous);
}

} // namespace
