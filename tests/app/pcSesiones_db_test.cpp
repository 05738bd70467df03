// Server sessions (listing, the running statement, ending a session of the
// program only, administrators only) and the deletion of a company's
// movements, by series or all of them.
#include "app/pcSesiones.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>

using namespace app;

namespace {

// The application name and the user group are process-wide values that the code under test reads,
// so the fixture saves them, sets its own and restores them afterwards. Tests that need further
// sessions open them with OpenAs.
class Sessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedName = DBApplicationName();
        savedGroup = Session().CurrentUserGroup;
        Session().CurrentUserGroup = QStringLiteral("Admin");
        // The name has to be set before connecting, because the session carries the name that was
        // current when it was opened.
        DBApplicationName() = QStringLiteral("ZEV sql - Pruebas");
        conn = KxConnectTestDatabase(db);
    }
    void TearDown() override
    {
        // The extra connections are closed first, then the main one, and db goes last as the
        // fixture's first member.
        others.clear();
        conn.reset();
        DBApplicationName() = savedName;
        Session().CurrentUserGroup = savedGroup;
    }
    // A further connection opened under an application name; its session id.
    int OpenAs(const QString& applicationName)
    {
        // The name is swapped only while the connection is being opened. Restoring it matters
        // because KillSession compares sessions with the current application name.
        const QString keep = DBApplicationName();
        DBApplicationName() = applicationName;
        others.push_back(KxConnectTestDatabase(db));
        DBApplicationName() = keep;
        return Pid(*others.back());
    }
    // pg_backend_pid exists only on PostgreSQL, so tests using this or OpenAs must skip SQLite
    // first. An empty result would give 0.
    static int Pid(TkxConnection& c) { return KxQueryRows(c, QStringLiteral("SELECT pg_backend_pid()")).value(0).toInt(); }
    // The rows of the sessions table whose ID is one of ours: "ID|ProgramName|Command".
    QStringList Rows(TdcSesionesSQLServer& dc, const QList<int>& ids)
    {
        QStringList out;
        TDataSet* ds = dc.DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int id = ds->FieldByName(QStringLiteral("ID"))->AsInteger();
            // The server may list sessions that don't belong to the test, and these are left out.
            // The order of the table is kept, which lets the caller check the sorting.
            if (ids.contains(id))
                out << QStringLiteral("%1|%2|%3").arg(id).arg(ds->FieldByName(QStringLiteral("ProgramName"))->AsString(),
                                                         ds->FieldByName(QStringLiteral("Command"))->AsString());
        }
        return out;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::vector<std::unique_ptr<TkxConnection>> others;
    QString savedName, savedGroup;
};

bool IsPostgreSQL() { return KxTestBackend() == TkxBackend::PostgreSQL; }

} // namespace

// Listing, reading a statement and ending a session each refuse a user of another group by
// throwing EStop.
TEST_F(Sessions, OnlyAdministratorsListOrEndSessions)
{
    Session().CurrentUserGroup = QStringLiteral("Ventas");
    std::unique_ptr<TdcSesionesSQLServer> dc(CreateMemoryDataComponent<TdcSesionesSQLServer>(nullptr));
    EXPECT_THROW(dc->Refresh(*conn), EStop);
    EXPECT_THROW(SessionCommand(*conn, 1), EStop);
    EXPECT_THROW(KillSession(*conn, 1, DBApplicationName()), EStop);
    // The fixture uses "Admin", so accepting "ADMIN" shows that the letter case of the group
    // doesn't matter.
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    EXPECT_NO_THROW(dc->Refresh(*conn));
}

// Without server sessions a refresh is no error and leaves an open, empty table, whereas ending a
// session is refused.
TEST_F(Sessions, SQLiteHasNoServerSessions)
{
    if (IsPostgreSQL()) GTEST_SKIP() << "PostgreSQL has server sessions";
    EXPECT_FALSE(HasServerSessions(*conn));
    std::unique_ptr<TdcSesionesSQLServer> dc(CreateMemoryDataComponent<TdcSesionesSQLServer>(nullptr));
    dc->Refresh(*conn);
    EXPECT_TRUE(dc->DataSet()->Active());
    EXPECT_TRUE(dc->DataSet()->IsEmpty());
    try {
        KillSession(*conn, 1, DBApplicationName());
        FAIL() << "no session to end on SQLite";
    } catch (const EStop& e) {
        // A user who isn't an administrator is refused with EStop as well, so the text is what
        // tells the two reasons apart.
        EXPECT_EQ(e.Message(), kNoServerSessionsText);
    }
}

TEST_F(Sessions, ListsTheDatabaseSessionsSortedByProgramDescending)
{
    if (!IsPostgreSQL()) GTEST_SKIP() << "sessions are PostgreSQL's";
    EXPECT_TRUE(HasServerSessions(*conn));
    const int own = Pid(*conn);
    // The sessions are opened in the order own, AAA, zzz, but expected as zzz, own, AAA. That is
    // neither the order of opening nor its reverse, so only sorting by name can produce it.
    const int a = OpenAs(QStringLiteral("AAA otro programa"));
    const int z = OpenAs(QStringLiteral("zzz otro programa"));
    std::unique_ptr<TdcSesionesSQLServer> dc(CreateMemoryDataComponent<TdcSesionesSQLServer>(nullptr));
    dc->Refresh(*conn);
    // On the first row of the sorted table.
    const int current = dc->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger();
    // Refresh must already have left the cursor on the first row, so moving there must not change
    // the ID.
    dc->DataSet()->First();
    EXPECT_EQ(dc->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), current);
    // Descending on the program name; idle sessions await a command, the
    // listing session runs its SELECT.
    EXPECT_EQ(Rows(*dc, {own, a, z}),
              (QStringList{QStringLiteral("%1|zzz otro programa|AWAITING COMMAND").arg(z),
                           QStringLiteral("%1|ZEV sql - Pruebas|SELECT").arg(own),
                           QStringLiteral("%1|AAA otro programa|AWAITING COMMAND").arg(a)}));
    // The columns carry the server's values.
    ASSERT_TRUE(dc->DataSet()->Locate(QStringLiteral("ID"), Variant(a)));
    // All the sessions are opened on the same test database in the same way, so the values conn
    // reports for itself also hold for the other session's row.
    EXPECT_EQ(dc->DataSet()->FieldByName(QStringLiteral("Login"))->AsString(),
              KxQueryRows(*conn, QStringLiteral("SELECT current_user")).value(0));
    EXPECT_EQ(dc->DataSet()->FieldByName(QStringLiteral("DBName"))->AsString(),
              KxQueryRows(*conn, QStringLiteral("SELECT current_database()")).value(0));
    EXPECT_EQ(dc->DataSet()->FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("idle"));
}

// An idle session gives an empty text, although it has already run a query to report its id. A
// busy one gives the statement it is running.
TEST_F(Sessions, CommandOfARunningStatementAndOfAnIdleSession)
{
    if (!IsPostgreSQL()) GTEST_SKIP() << "sessions are PostgreSQL's";
    const int idle = OpenAs(QStringLiteral("ZEV sql - Pruebas"));
    EXPECT_EQ(SessionCommand(*conn, idle), QString());
    const int busy = OpenAs(QStringLiteral("ZEV sql - Pruebas"));
    // The thread gets a pointer to the connection itself. The connection stays alive in others
    // until TearDown, and the test must not use it while the thread does.
    TkxConnection* busyConnection = others.back().get();
    std::unique_ptr<QThread> sleeper(QThread::create([busyConnection] {
        busyConnection->ExecuteDirect(QStringLiteral("SELECT pg_sleep(3)"));
    }));
    sleeper->start();
    QString seen;
    QElapsedTimer clock;
    clock.start();
    // The first polls may come before the statement has reached the server, so an empty answer is
    // tried again every 50 ms. The limit of 2500 ms is shorter than the 3 seconds the statement
    // sleeps.
    while (seen.isEmpty() && clock.elapsed() < 2500) {
        seen = SessionCommand(*conn, busy);
        if (seen.isEmpty()) QThread::msleep(50);
    }
    // The thread has to finish before the test ends, since TearDown destroys the connection it
    // uses and a QThread must not be destroyed while running.
    sleeper->wait();
    EXPECT_EQ(seen, QStringLiteral("SELECT pg_sleep(3)"));
}

// Two checks are covered: the program name passed by the caller, which is refused with an
// exception, and the name the server holds for the session, where a mismatch returns false.
TEST_F(Sessions, EndsOnlySessionsOfTheProgram)
{
    if (!IsPostgreSQL()) GTEST_SKIP() << "sessions are PostgreSQL's";
    const int foreign = OpenAs(QStringLiteral("Otro programa"));
    // A row naming another program is refused before the server is asked.
    try {
        KillSession(*conn, foreign, QStringLiteral("Otro programa"));
        FAIL() << "a session of another program was ended";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No es posible cerrar esta sesión porque no pertenece a la aplicación ZEV sql - Pruebas"));
    }
    // A row that claims the program's name for another program's session:
    // the server's own name decides, and nothing is ended.
    EXPECT_FALSE(KillSession(*conn, foreign, QStringLiteral("ZEV sql - Pruebas")));
    // The return value alone wouldn't prove that the session survived, so the server is asked
    // whether its process is still there.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(foreign)),
              QStringList{QStringLiteral("1")});

    // A session of the program (the name its connections carry, any letter case) ends.
    const int victim = OpenAs(QStringLiteral("ZEV sql - Pruebas"));
    // The session was opened as "ZEV sql - Pruebas", so this spelling shows that letter case is
    // ignored.
    EXPECT_TRUE(KillSession(*conn, victim, QStringLiteral("zev SQL - pruebas")));
    QElapsedTimer clock;
    clock.start();
    QStringList left;
    // PostgreSQL ends a session asynchronously, and its process may stay listed for a moment. The
    // loop asks again until the count is 0 or 5 seconds have passed.
    do {
        left = KxQueryRows(*conn, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(victim));
    } while (left != QStringList{QStringLiteral("0")} && clock.elapsed() < 5000);
    EXPECT_EQ(left, QStringList{QStringLiteral("0")});
    // The ended connection's next statement runs on a new session.
    EXPECT_NE(Pid(*others.back()), victim);
}

// ------------------------------------------------------------ movements

namespace {

using T = TFieldType;

// Builds the smallest table a deletion can work on. Without the Serie column, a deletion
// restricted to one series fails on it, while one for the whole company succeeds.
TkxTableDecl Table(const char* name, bool withSerie)
{
    TkxTableDecl t;
    t.Name = QString::fromLatin1(name);
    t.Columns = {NotNull(SchemaColumn("ID", T::Integer)), SchemaColumn("Empresa", T::Smallint)};
    if (withSerie) t.Columns << SchemaColumn("Serie", T::Smallint);
    t.PrimaryKey = {QStringLiteral("ID")};
    return t;
}

// An ID stands for the same kind of row in every table: 1 is company 1, series 1; 2 is company 1,
// series 2; 3 is company 2. The IDs that remain therefore show what was deleted.
class Movements : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        // Two series tables, one without the series column (its series
        // deletion fails alone) and the accounting years.
        CreateTables(*conn, {Table("Efectos", true), Table("FacturasVentas", true),
                             Table("DiarioMovProductosCab", false), Table("ZEVEjercicios", false)});
        for (const char* table : {"Efectos", "FacturasVentas"})
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (ID, Empresa, Serie) VALUES (1, 1, 1), (2, 1, 2), (3, 2, 1)")
                                    .arg(QString::fromLatin1(table)));
        // These tables have no series, so there is no row 2 here and company 2 keeps the ID 3 it
        // has in the other tables.
        for (const char* table : {"DiarioMovProductosCab", "ZEVEjercicios"})
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (ID, Empresa) VALUES (1, 1), (3, 2)").arg(QString::fromLatin1(table)));
    }
    QStringList Ids(const char* table)
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(QString::fromLatin1(table)));
    }
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

// The arguments after the connection are the company and the series, followed by a callback for
// each table and one for each failed command.
TEST_F(Movements, OneSeriesLeavesOtherSeriesCompaniesAndAccounting)
{
    QStringList told, failed;
    const QStringList done = DeleteMovements(
        *conn, 1, 1, [&](const QString& table) { told << table; },
        [&](const QString& command, const QString&) { failed << command; });
    // A table is announced even if its deletion then fails, as DiarioMovProductosCab shows.
    // ZEVEjercicios is missing because a single series leaves the accounting years alone.
    EXPECT_EQ(told, (QStringList{QStringLiteral("Efectos"), QStringLiteral("FacturasVentas"),
                                 QStringLiteral("DiarioMovProductosCab")}));
    // The result names only the tables whose deletion succeeded. The failure goes to the callback
    // and isn't thrown.
    EXPECT_EQ(done, (QStringList{QStringLiteral("Efectos"), QStringLiteral("FacturasVentas")}));
    // The failed command is reported with its parameter names, not with the values 1 and 1.
    EXPECT_EQ(failed, QStringList{QStringLiteral("DELETE FROM DiarioMovProductosCab WHERE Empresa = :PARAM_EMPRESA AND Serie = :PARAM_SERIE")});
    // Only row 1 matches both company 1 and series 1. Row 2 has another series and row 3 another
    // company.
    for (const char* table : {"Efectos", "FacturasVentas"}) EXPECT_EQ(Ids(table), (QStringList{"2", "3"})) << table;
    EXPECT_EQ(Ids("DiarioMovProductosCab"), (QStringList{"1", "3"}));
    EXPECT_EQ(Ids("ZEVEjercicios"), (QStringList{"1", "3"}));
}

// Series 0 stands for all series. The deletion then doesn't depend on the Serie column, so
// DiarioMovProductosCab succeeds here as well.
TEST_F(Movements, AllSeriesTakesTheAccountingYearsOfTheCompanyToo)
{
    QStringList failed;
    // The callback that announces tables is left empty, which DeleteMovements accepts.
    DeleteMovements(*conn, 1, 0, {}, [&](const QString& command, const QString&) { failed << command; });
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
    for (const char* table : {"Efectos", "FacturasVentas", "DiarioMovProductosCab", "ZEVEjercicios"})
        EXPECT_EQ(Ids(table), QStringList{"3"}) << table;
}

TEST_F(Movements, AnUnknownSeriesIsRefused)
{
    // Since 0 already means all series, a negative number must not be taken for it. Both calls
    // also leave out the callbacks, which are optional.
    for (int series : {-1, 27}) EXPECT_THROW(DeleteMovements(*conn, 1, series), EStop) << series;
    // The refusal comes before any deletion, so company 1 still has both its rows.
    EXPECT_EQ(Ids("Efectos"), (QStringList{"1", "2", "3"}));
}
