// The preparation of the database at the program's start: a database the
// program prepared is left as it is at the next start (its mark holds the
// fingerprint of the preparation's statements and its count of objects);
// one whose mark differs, or that lost or gained an object, is prepared
// again; several desktops starting at once prepare it once.
#include "app/usersFixture.h"

#include "app/appSchema.h"
#include "app/qzProperties.h"

#include "framework/data/kxSchemaMark.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

using namespace app;

namespace {

using Preparation = Users;

// Whether the statement runs on the database.
bool Runs(TkxConnection& conn, const QString& sql)
{
    try {
        KxQueryRows(conn, sql);
        return true;
    } catch (const EDBEngineError&) {
        return false;
    }
}

} // namespace

// What a start finds, whether it prepares the database, and what the
// database holds afterwards; the start after it finds the mark again,
// except on a database of an older version, which its upgrade brings up to
// date first.
TEST_F(Preparation, AStartPreparesTheDatabaseOnlyWhenItsMarkOrItsObjectsDiffer)
{
    const bool sqlite = conn->Backend() == TkxBackend::SQLite;
    const struct {
        const char* What;
        QString Change;  // what happened to the database since its last start
        TPreparation Done; // by this start
        QString Back;    // a statement that runs once it is prepared (an
                         // INSERT: one that the index refuses)
        bool Marked;     // the next start finds its mark
    } cases[] = {
        {"nothing", QString(), TPreparation::Marked, QString(), true},
        {"the mark of another program version", QStringLiteral("UPDATE _SchemaMark SET Fingerprint = 'de-otra-version'"),
         TPreparation::Prepared, QString(), true},
        {"no mark", QStringLiteral("DELETE FROM _SchemaMark"), TPreparation::Prepared, QString(), true},
        {"a table dropped", QStringLiteral("DROP TABLE HelpTabla"), TPreparation::Prepared, QStringLiteral("SELECT COUNT(*) FROM HelpTabla"),
         true},
        {"an index dropped", QStringLiteral("DROP INDEX UX_Usuarios_Login"), TPreparation::Prepared,
         QStringLiteral("INSERT INTO Usuarios (ID, Login) VALUES (9, 'ADMIN')"), true},
        {"a table added", QStringLiteral("CREATE TABLE Ajena (A INTEGER)"), TPreparation::Prepared, QString(), true},
        {"a trigger added",
         sqlite ? QStringLiteral("CREATE TRIGGER Ajeno AFTER INSERT ON HelpTabla BEGIN DELETE FROM HelpModulo; END")
                : QStringLiteral("CREATE FUNCTION ajeno() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$; "
                                 "CREATE TRIGGER ajeno AFTER INSERT ON HelpTabla FOR EACH ROW EXECUTE FUNCTION ajeno()"),
         TPreparation::Prepared, QString(), true},
        {"the version row deleted", QStringLiteral("DELETE FROM _Properties"), TPreparation::Prepared, QString(), true},
        {"the users deleted", QStringLiteral("DELETE FROM Usuarios"), TPreparation::New, QString(), true},
        {"an older version", QStringLiteral("UPDATE _Properties SET Version = %1; UPDATE _SchemaMark SET Fingerprint = ''").arg(kDatabaseVersion - 1),
         TPreparation::Prepared, QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TkxTestDatabase other;
        auto database = KxConnectTestDatabase(other);
        ASSERT_EQ(InitializeDatabase(*database), TPreparation::New);
        ASSERT_EQ(InitializeDatabase(*database), TPreparation::Marked);
        if (!c.Change.isEmpty()) database->ExecuteDirect(c.Change);
        EXPECT_EQ(InitializeDatabase(*database), c.Done);
        if (c.Back.startsWith(QLatin1String("INSERT")))
            EXPECT_THROW(database->ExecuteDirect(c.Back), EDBDuplicateKey);
        else if (!c.Back.isEmpty())
            EXPECT_TRUE(Runs(*database, c.Back));
        int version = 0, rev = 0;
        ReadVersion(*database, version, rev);
        EXPECT_EQ(version, c.Marked ? kDatabaseVersion : kDatabaseVersion - 1);
        EXPECT_EQ(KxQueryRows(*database, QStringLiteral("SELECT Login FROM Usuarios")), QStringList{"Admin"});
        EXPECT_EQ(InitializeDatabase(*database), c.Marked ? TPreparation::Marked : TPreparation::Prepared);
    }
}

// A database whose users hold two logins differing in case only is prepared
// without the unique login index, and left unmarked: the start after the
// administrator renames one makes the index.
TEST_F(Preparation, ADatabaseWaitingForItsLoginIndexIsNotMarked)
{
    conn->ExecuteDirect(QStringLiteral("DROP INDEX UX_Usuarios_Login"));
    AddUser(3, QStringLiteral("ana"), QStringLiteral("Clave.Ana1"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Grupo) VALUES (5, 'ANA', 'Ventas')"));
    EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Prepared);
    EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Prepared);
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Login = 'ana2' WHERE ID = 5"));
    EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Prepared);
    EXPECT_THROW(conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Login = 'Ana' WHERE ID = 5")), EDBDuplicateKey);
    EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Marked);
}

// A desktop that starts while another prepares the database waits for it,
// and then finds the database prepared.
TEST_F(Preparation, AStartWaitsForAnotherPreparingTheDatabaseAndThenFindsItPrepared)
{
    conn->ExecuteDirect(QStringLiteral("UPDATE _SchemaMark SET Fingerprint = 'de-otra-version'"));
    conn->BeginTrans();
    LockSchemaPreparation(*conn); // the other desktop is preparing it
    std::promise<bool> started;
    std::future<bool> startedSeen = started.get_future();
    std::future<TPreparation> second = std::async(std::launch::async, [&] {
        auto mine = KxConnectTestDatabase(db);
        started.set_value(true);
        return InitializeDatabase(*mine);
    });
    // The threads end whatever happens to the test.
    struct EndAtExit {
        TkxConnection& Conn;
        std::future<TPreparation>& Second;
        ~EndAtExit()
        {
            if (Conn.InTransaction()) Conn.RollbackTrans();
            if (Second.valid()) Second.wait();
        }
    } endAtExit{*conn, second};
    ASSERT_TRUE(startedSeen.get());
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout) << "it did not wait";
    EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Prepared);
    conn->CommitTrans();
    EXPECT_EQ(second.get(), TPreparation::Marked);
    EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Marked);
}

// Two desktops starting at once on a database to prepare: both start, one
// of them prepares it.
TEST_F(Preparation, TwoStartsAtOnceOnADatabaseToPrepareBothStartAndOnePreparesIt)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        conn->ExecuteDirect(QStringLiteral("UPDATE _SchemaMark SET Fingerprint = 'de-otra-version'"));
        std::atomic<int> ready{0};
        const auto start = [&] {
            auto mine = KxConnectTestDatabase(db);
            ++ready;
            while (ready < 2) std::this_thread::yield();
            return InitializeDatabase(*mine);
        };
        std::future<TPreparation> first = std::async(std::launch::async, start);
        std::future<TPreparation> second = std::async(std::launch::async, start);
        TPreparation done[2] = {TPreparation::New, TPreparation::New};
        EXPECT_NO_THROW(done[0] = first.get());
        EXPECT_NO_THROW(done[1] = second.get());
        EXPECT_EQ(std::count(std::begin(done), std::end(done), TPreparation::Prepared), 1);
        EXPECT_EQ(std::count(std::begin(done), std::end(done), TPreparation::Marked), 1);
        EXPECT_EQ(InitializeDatabase(*conn), TPreparation::Marked);
    }
}

// The fingerprint worked out on the start's own thread: the next start's
// preparation waits for that work rather than working it out itself, and
// asking again for the same backend while it is under way leaves it as it
// is (the start asks first from its registration thread, then from the main
// window's settings).
TEST_F(Preparation, AStartTakesTheFingerprintWorkedOutOnItsOwnThreadAndWaitsForIt)
{
    const struct {
        const char* Case;
        bool AskedAgain; // WorkOutPreparationAhead for the same backend meanwhile
    } cases[] = {
        {"asked once", false},
        {"asked again while under way", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        std::function<void()> work = WorkOutPreparationOnCaller(conn->Dialect().Backend());
        if (c.AskedAgain) WorkOutPreparationAhead(conn->Dialect().Backend());
        std::future<TPreparation> start = std::async(std::launch::async, [&] {
            auto mine = KxConnectTestDatabase(db);
            return InitializeDatabase(*mine);
        });
        // The work runs and the start ends whatever happens to the test.
        struct EndAtExit {
            std::function<void()>& Work;
            std::future<TPreparation>& Start;
            ~EndAtExit()
            {
                if (Work) Work();
                if (Start.valid()) Start.wait();
            }
        } endAtExit{work, start};
        EXPECT_EQ(start.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout) << "it did not wait";
        std::exchange(work, nullptr)();
        EXPECT_EQ(start.get(), TPreparation::Marked);
    }
}
