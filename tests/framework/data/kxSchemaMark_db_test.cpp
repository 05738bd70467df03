// The mark of a prepared database: its fingerprint, the count of the
// schema's objects it was written with, and the rows it asks for.
#include "framework/data/kxSchemaMark.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

class SchemaMark : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
    }
    void TearDown() override { conn.reset(); }

    bool Sqlite() const { return conn->Backend() == TkxBackend::SQLite; }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// The fingerprint follows every character of every statement, and where
// one statement ends and the next begins: the SHA-256 of the statements
// each followed by "\n;\n" (the figure from
// printf 'CREATE TABLE A (X INTEGER)\n;\n' | sha256sum).
TEST(SchemaFingerprint, IsTheSha256OfTheStatementsEachEndedApart)
{
    EXPECT_EQ(SchemaFingerprint({QStringLiteral("CREATE TABLE A (X INTEGER)")}),
              QStringLiteral("82c2a3e4a47463f7996a03b6959cd6739d9fc067fc8f02fbeca4087918b9a1f5"));
    EXPECT_NE(SchemaFingerprint({QStringLiteral("AB"), QStringLiteral("C")}), SchemaFingerprint({QStringLiteral("A"), QStringLiteral("BC")}));
    EXPECT_NE(SchemaFingerprint({QStringLiteral("CREATE VIEW V AS SELECT 1")}), SchemaFingerprint({QStringLiteral("CREATE VIEW V AS SELECT 2")}));
}

// Every kind of object the preparation makes counts, in the connection's
// schema only: made, the count grows; dropped, it is what it was.
TEST_F(SchemaMark, TheCountOfObjectsSeesEveryKindTheDatabaseHolds)
{
    const struct {
        const char* What;
        QString Make;
        QString Drop;
    } cases[] = {
        {"a table", QStringLiteral("CREATE TABLE Otra (A INTEGER)"), QStringLiteral("DROP TABLE Otra")},
        {"an index", QStringLiteral("CREATE INDEX IX_Audit_User ON _Audit (UserCode)"), QStringLiteral("DROP INDEX IX_Audit_User")},
        {"a view", QStringLiteral("CREATE VIEW VistaOtra AS SELECT ID FROM _Modules"), QStringLiteral("DROP VIEW VistaOtra")},
        {"a trigger",
         Sqlite() ? QStringLiteral("CREATE TRIGGER Otro AFTER INSERT ON _Modules BEGIN DELETE FROM _ModulesUser; END")
                  : QStringLiteral("CREATE FUNCTION otro() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$; "
                                   "CREATE TRIGGER otro AFTER INSERT ON _Modules FOR EACH ROW EXECUTE FUNCTION otro()"),
         Sqlite() ? QStringLiteral("DROP TRIGGER Otro") : QStringLiteral("DROP TRIGGER otro ON _Modules; DROP FUNCTION otro()")},
    };
    const int before = SchemaObjectCount(*conn);
    EXPECT_GT(before, int(FrameworkTables().size()) - 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        conn->ExecuteDirect(c.Make);
        EXPECT_GT(SchemaObjectCount(*conn), before);
        conn->ExecuteDirect(c.Drop);
        EXPECT_EQ(SchemaObjectCount(*conn), before);
    }
    // A temporary table is no object of the database.
    conn->ExecuteDirect(QStringLiteral("CREATE TEMPORARY TABLE Pasajera (A INTEGER)"));
    EXPECT_EQ(SchemaObjectCount(*conn), before);
}

// The mark matches its own fingerprint while the schema holds as many
// objects as when it was written and each table asked for has a row.
TEST_F(SchemaMark, MatchesItsFingerprintWhileTheCountHoldsAndTheTablesHaveRows)
{
    EXPECT_FALSE(SchemaMarkMatches(*conn, QStringLiteral("abc")));
    RunInTransaction(*conn, [&] {
        LockSchemaPreparation(*conn);
        WriteSchemaMark(*conn, QStringLiteral("abc"));
    });
    EXPECT_TRUE(SchemaMarkMatches(*conn, QStringLiteral("abc")));
    EXPECT_FALSE(SchemaMarkMatches(*conn, QStringLiteral("abd")));
    EXPECT_FALSE(SchemaMarkMatches(*conn, QStringLiteral("abc"), {QStringLiteral("_Modules")}));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO _Modules (ID, Name, Type) VALUES ('TqzUno', 'x', 0)"));
    EXPECT_TRUE(SchemaMarkMatches(*conn, QStringLiteral("abc"), {QStringLiteral("_Modules")}));
    EXPECT_FALSE(SchemaMarkMatches(*conn, QStringLiteral("abc"), {QStringLiteral("_Modules"), QStringLiteral("NoExiste")}));
    conn->ExecuteDirect(QStringLiteral("CREATE INDEX IX_Audit_User ON _Audit (UserCode)"));
    EXPECT_FALSE(SchemaMarkMatches(*conn, QStringLiteral("abc")));
    // Written again, it holds one row.
    RunInTransaction(*conn, [&] { WriteSchemaMark(*conn, QStringLiteral("abc")); });
    EXPECT_TRUE(SchemaMarkMatches(*conn, QStringLiteral("abc")));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM _SchemaMark")), QStringList{"1"});
}

} // namespace
