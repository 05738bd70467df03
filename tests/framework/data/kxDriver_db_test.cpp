// The drivers through their common interface: every case runs on the backend
// chosen by KX_TEST_BACKEND.
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "support/kxTestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { driver->Open(db.Params()); }

    const TkxDialect& Dialect() const { return driver->Dialect(); }
    QString P(int n) const { return Dialect().Placeholder(n); }
    QString Col(TFieldType type, int size = 0) const { return Dialect().ColumnType(type, size); }

    std::unique_ptr<TkxDbStatement> Run(const QString& sql, const VariantList& params = {})
    {
        auto st = driver->Prepare(sql);
        for (int i = 0; i < params.size(); ++i) st->Bind(i, params[i]);
        st->Execute();
        return st;
    }

    Variant Scalar(const QString& sql, const VariantList& params = {})
    {
        auto st = Run(sql, params);
        return st->Next() ? st->Value(0) : Variant();
    }

    void CreateParentChild()
    {
        driver->ExecScript(QStringLiteral("CREATE TABLE parent (%1, name %2);"
                                          "CREATE TABLE child (%3, parent_id %4 NOT NULL REFERENCES parent (id))")
                               .arg(Dialect().IdentityColumn(QStringLiteral("id"), TFieldType::Integer, true), Col(TFieldType::String, 20),
                                    Dialect().IdentityColumn(QStringLiteral("id"), TFieldType::Integer, true), Col(TFieldType::Integer)));
        Run(QStringLiteral("INSERT INTO parent (id, name) VALUES (1, 'uno')"));
        Run(QStringLiteral("INSERT INTO child (parent_id) VALUES (1)"));
    }

    // Destroyed in reverse order: the connection closes before the database goes.
    TkxTestDatabase db;
    std::unique_ptr<TkxDbDriver> driver = CreateDriver(db.Backend());
};

struct RoundTripCase {
    const char* name;
    TFieldType column;
    int size;
    Variant value;
    Variant expected;
    TVarType expectedType;
};

TEST_F(DriverTest, ValuesComeBackAsWrittenWithTheirColumnTypes)
{
    QByteArray blob("\x00\x01\xff\x00zz\x00", 7);
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const std::vector<RoundTripCase> cases = {
        {"integer", TFieldType::Integer, 0, 42, 42, TVarType::Int},
        {"smallest integer", TFieldType::Integer, 0, -2147483647 - 1, -2147483647 - 1, TVarType::Int},
        {"large integer", TFieldType::Largeint, 0, 9007199254740993LL, 9007199254740993LL, TVarType::Int},
        {"boolean into a flag column", TFieldType::Boolean, 0, true, 1, TVarType::Int},
        {"false into a flag column", TFieldType::Smallint, 0, false, 0, TVarType::Int},
        {"double", TFieldType::Float, 0, 0.1, 0.1, TVarType::Double},
        {"double, all digits", TFieldType::Float, 0, 3.141592653589793, 3.141592653589793, TVarType::Double},
        {"huge double", TFieldType::Float, 0, -1.5e300, -1.5e300, TVarType::Double},
        {"money, four decimals", TFieldType::BCD, 0, Money::FromUnits(123456789), Money::FromUnits(123456789), TVarType::Money},
        {"negative money", TFieldType::BCD, 0, Money::FromUnits(-1), Money::FromUnits(-1), TVarType::Money},
        {"large money", TFieldType::BCD, 0, Money::FromUnits(123456789012345LL), Money::FromUnits(123456789012345LL), TVarType::Money},
        {"double into money", TFieldType::BCD, 0, 2.5, Money::FromUnits(25000), TVarType::Money},
        {"integer into money", TFieldType::BCD, 0, 7, Money::FromInt(7), TVarType::Money},
        {"unicode text", TFieldType::String, 40, QStringLiteral("Peña «ñ€» 𝄞"), QStringLiteral("Peña «ñ€» 𝄞"), TVarType::String},
        {"empty text is not null", TFieldType::String, 10, QString(), QString(), TVarType::String},
        {"long text with quotes", TFieldType::Memo, 0, QStringLiteral("línea 1\n'línea' \"2\"\t$1 ?1 :x"),
         QStringLiteral("línea 1\n'línea' \"2\"\t$1 ?1 :x"), TVarType::String},
        {"date-time with milliseconds", TFieldType::DateTime, 0, stamp, stamp, TVarType::DateTime},
        {"date", TFieldType::Date, 0, QDate(1999, 12, 31), QDateTime(QDate(1999, 12, 31), QTime(0, 0)), TVarType::DateTime},
        {"time of day", TFieldType::Time, 0, QDateTime(QDate(1899, 12, 30), QTime(10, 11, 12, 345)),
         QDateTime(QDate(1899, 12, 30), QTime(10, 11, 12, 345)), TVarType::DateTime},
        {"blob with zero bytes", TFieldType::Blob, 0, blob, blob, TVarType::Blob},
        {"empty blob", TFieldType::Blob, 0, QByteArray(""), QByteArray(""), TVarType::Blob},
        {"null", TFieldType::Integer, 0, Null(), Null(), TVarType::Null},
        {"unassigned is null", TFieldType::String, 10, Variant(), Null(), TVarType::Null},
        {"no date is null", TFieldType::DateTime, 0, QDateTime(), Null(), TVarType::Null},
    };
    int n = 0;
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QStringLiteral("t%1").arg(++n);
        driver->ExecScript(QStringLiteral("CREATE TABLE %1 (v %2)").arg(table, Col(c.column, c.size)));
        EXPECT_EQ(Run(QStringLiteral("INSERT INTO %1 (v) VALUES (%2)").arg(table, P(1)), {c.value})->RowsAffected(), 1);

        auto st = Run(QStringLiteral("SELECT v FROM %1").arg(table));
        ASSERT_EQ(st->ColumnCount(), 1);
        EXPECT_EQ(st->Column(0).Name, QStringLiteral("v"));
        EXPECT_EQ(st->Column(0).Type, c.column == TFieldType::Boolean ? TFieldType::Smallint : c.column);
        if (c.column == TFieldType::String) {
            EXPECT_EQ(st->Column(0).Size, c.size);
        }
        ASSERT_TRUE(st->Next());
        const Variant got = st->Value(0);
        EXPECT_EQ(got.Type(), c.expectedType);
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(st->Next());
    }
}

TEST_F(DriverTest, PreparedStatementRunsAgainWithNewValues)
{
    driver->ExecScript(QStringLiteral("CREATE TABLE item (%1, name %2, amount %3)")
                           .arg(Dialect().IdentityColumn(QStringLiteral("id"), TFieldType::Integer, true), Col(TFieldType::String, 30), Col(TFieldType::BCD)));
    auto insert = driver->Prepare(QStringLiteral("INSERT INTO item (name, amount) VALUES (%1, %2)").arg(P(1), P(2)));
    EXPECT_EQ(insert->ParamCount(), 2);
    const std::vector<std::pair<QString, Money>> rows = {
        {QStringLiteral("uno"), Money::FromUnits(15000)}, {QStringLiteral("dos"), Money::FromInt(-3)}, {QStringLiteral("tres"), Money::FromInt(40)}};
    for (const auto& [name, amount] : rows) {
        insert->Bind(0, name);
        insert->Bind(1, amount);
        insert->Execute();
        EXPECT_EQ(insert->RowsAffected(), 1);
        insert->Reset();
    }

    auto select = driver->Prepare(QStringLiteral("SELECT name, amount FROM item WHERE amount > %1 ORDER BY id").arg(P(1)));
    select->Bind(0, Money::FromInt(0));
    select->Execute();
    QStringList names;
    while (select->Next()) names << select->Value(0).ToString();
    EXPECT_EQ(names, QStringList({QStringLiteral("uno"), QStringLiteral("tres")}));
    select->Reset();
    select->Bind(0, Money::FromInt(10));
    select->Execute();
    ASSERT_TRUE(select->Next());
    EXPECT_EQ(select->Value(0), Variant(QStringLiteral("tres")));
    EXPECT_EQ(select->Value(1), Variant(Money::FromInt(40)));
    EXPECT_FALSE(select->Next());

    EXPECT_EQ(Run(QStringLiteral("UPDATE item SET amount = amount * 2 WHERE amount > %1").arg(P(1)), {0})->RowsAffected(), 2);
    EXPECT_EQ(Run(QStringLiteral("DELETE FROM item WHERE name = %1").arg(P(1)), {QStringLiteral("nadie")})->RowsAffected(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUM(amount) FROM item")), Variant(Money::FromInt(80)));
}

// The dialect's number text moved on by a step, worked out by the database.
TEST_F(DriverTest, NextNumberTextKeepsTheLettersAndTheWidth)
{
    struct Case {
        const char* text;
        int step;
        const char* next;
    };
    const Case cases[] = {
        {"A000999", 1, "A001000"}, {"99", 1, "100"},  {"", 1, "1"},         {"AB0012x9", 1, "AB0013"},
        {"a12", 1, "1"},           {"B000120", 10, "B000130"},               {"007", 0, "007"},
        {"C005", -9, "C000"},      {"Ñ5", 1, "1"},    {"999999999999999999", 1, "1000000000000000000"},
    };
    const QString sql = QStringLiteral("SELECT %1").arg(Dialect().NextNumberText(P(1), P(2)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Scalar(sql, {QString::fromUtf8(c.text), c.step}).ToString(), QString::fromUtf8(c.next));
    }
}

TEST_F(DriverTest, PlaceholdersInsideTextsAndCommentsAreNotParameters)
{
    // The types of the two parameters come from their values only.
    const QString sql = QStringLiteral("SELECT '%1' /* %2 */, %3 + %4 -- %5\n").arg(P(5), P(6), P(1), P(2), P(7));
    auto st = driver->Prepare(sql);
    EXPECT_EQ(st->ParamCount(), 2);
    st->Bind(0, 2);
    st->Bind(1, 3);
    st->Execute();
    ASSERT_TRUE(st->Next());
    EXPECT_EQ(st->Value(0), Variant(P(5)));
    EXPECT_EQ(st->Value(1), Variant(5));
}

TEST_F(DriverTest, ParameterTypedOnlyByItsValueKeepsTheTransactionUsable)
{
    driver->ExecScript(QStringLiteral("CREATE TABLE log (v %1)").arg(Col(TFieldType::Integer)));
    driver->Begin();
    Run(QStringLiteral("INSERT INTO log (v) VALUES (1)"));
    auto st = driver->Prepare(QStringLiteral("SELECT CASE WHEN %1 IS NULL THEN 1 ELSE 0 END").arg(P(1)));
    const std::vector<std::pair<Variant, int>> cases = {{5, 0}, {Null(), 1}, {QStringLiteral("x"), 0}, {Money::FromInt(1), 0}};
    for (const auto& [value, isNull] : cases) {
        SCOPED_TRACE(value.ToString().toStdString());
        st->Bind(0, value);
        st->Execute();
        ASSERT_TRUE(st->Next());
        EXPECT_EQ(st->Value(0).ToInt(), isNull);
        st->Reset();
    }
    driver->Commit();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM log")).ToInt(), 1);
}

struct ErrorCase {
    const char* name;
    QString sql;
    const char* exceptionClass;
    const char* sqlState;  // PostgreSQL's code
    QString messagePart;   // text of the server's message that must survive
};

TEST_F(DriverTest, ServerErrorsBecomeTheirExceptionsWithTheServersText)
{
    CreateParentChild();
    const std::vector<ErrorCase> cases = {
        {"duplicate key", QStringLiteral("INSERT INTO parent (id, name) VALUES (1, 'otro')"), "EDBDuplicateKey", "23505", {}},
        {"missing parent", QStringLiteral("INSERT INTO child (parent_id) VALUES (99)"), "EDBForeignKey", "23503", {}},
        {"parent with children", QStringLiteral("DELETE FROM parent WHERE id = 1"), "EDBForeignKey", "23503", {}},
        {"unknown table", QStringLiteral("SELECT * FROM no_such_table"), "EDBEngineError", "42P01", QStringLiteral("no_such_table")},
        {"syntax error", QStringLiteral("SELEC 1"), "EDBEngineError", "42601", QStringLiteral("SELEC")},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Run(c.sql);
            ADD_FAILURE() << "no exception";
        } catch (const EDBEngineError& e) {
            EXPECT_STREQ(e.ClassName(), c.exceptionClass);
            EXPECT_FALSE(e.Message().isEmpty());
            if (!c.messagePart.isEmpty()) {
                EXPECT_TRUE(e.Message().contains(c.messagePart)) << e.what();
            }
            EXPECT_FALSE(e.NativeCode().isEmpty());
            if (db.Backend() == TkxBackend::PostgreSQL) {
                EXPECT_EQ(e.NativeCode(), QLatin1String(c.sqlState));
            }
        }
    }
    // Nothing changed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM parent")).ToInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM child")).ToInt(), 1);
}

TEST_F(DriverTest, TransactionsCommitAndRollBack)
{
    driver->ExecScript(QStringLiteral("CREATE TABLE t (v %1)").arg(Col(TFieldType::Integer)));
    EXPECT_FALSE(driver->InTransaction());

    driver->Begin();
    EXPECT_TRUE(driver->InTransaction());
    Run(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
    driver->Rollback();
    EXPECT_FALSE(driver->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).ToInt(), 0);

    driver->Begin();
    Run(QStringLiteral("INSERT INTO t (v) VALUES (2)"));
    driver->Commit();
    EXPECT_FALSE(driver->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT v FROM t")).ToInt(), 2);
}

TEST_F(DriverTest, CommitAfterAFailedStatementIsReported)
{
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "only PostgreSQL aborts a transaction on an error";
    driver->ExecScript(QStringLiteral("CREATE TABLE t (v %1 PRIMARY KEY)").arg(Col(TFieldType::Integer)));
    driver->Begin();
    Run(QStringLiteral("INSERT INTO t (v) VALUES (1)"));
    EXPECT_THROW(Run(QStringLiteral("INSERT INTO t (v) VALUES (1)")), EDBDuplicateKey);
    EXPECT_THROW(driver->Commit(), EDBEngineError);
    EXPECT_FALSE(driver->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).ToInt(), 0);
}

// A statement kept after its driver is gone: the server connection is
// closed, so PostgreSQL reports the loss; SQLite keeps the file open until its
// last statement is freed, so the statement still runs. Never a dangling
// connection (the sanitizer build checks the memory).
TEST_F(DriverTest, StatementOutlivingItsDriverIsSafe)
{
    auto st = driver->Prepare(QStringLiteral("SELECT 1"));
    driver.reset();
    if (db.Backend() == TkxBackend::PostgreSQL) {
        EXPECT_THROW(st->Execute(), EDBConnectionLost);
    } else {
        st->Execute();
        ASSERT_TRUE(st->Next());
        EXPECT_EQ(st->Value(0).ToInt(), 1);
        EXPECT_FALSE(st->Next());
    }
    st.reset();
}

TEST(DriverConnect, UnreachableDatabaseRaisesConnectionLost)
{
    TkxTestDatabase db;
    TkxConnectParams params = db.Params();
    if (db.Backend() == TkxBackend::PostgreSQL)
        params.Port = 1; // nothing listens there
    else
        params.Database = QStringLiteral("/nonexistent-folder-kx/sub/test.db");
    auto driver = CreateDriver(db.Backend());
    try {
        driver->Open(params);
        ADD_FAILURE() << "no exception";
    } catch (const EDBConnectionLost& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(driver->IsOpen());
}

} // namespace

// Work refused because another connection holds what it needs is one
// retryable class on both backends, with the server's text and code.
TEST_F(DriverTest, ConflictsWithAnotherConnectionAreRetryable)
{
    using Step = std::function<void(TkxDbDriver& first, TkxDbDriver& second)>;
    auto run = [](TkxDbDriver& d, const QString& sql) {
        auto st = d.Prepare(sql);
        st->Execute();
        while (st->Next()) {
        }
    };
    struct Case {
        const char* name;
        TkxBackend backend;
        Step before;      // leaves the first connection holding something
        Step conflicting; // the statement that must be refused
        const char* code;
    };
    const std::vector<Case> cases = {
        {"database held by a write transaction", TkxBackend::SQLite,
         [&](TkxDbDriver& a, TkxDbDriver& b) {
             b.ExecScript(QStringLiteral("PRAGMA busy_timeout = 50"));
             a.Begin();
             run(a, QStringLiteral("UPDATE t SET v = v + 1 WHERE id = 1"));
         },
         [&](TkxDbDriver&, TkxDbDriver& b) { run(b, QStringLiteral("UPDATE t SET v = v + 10 WHERE id = 1")); }, "5"},
        {"written since the snapshot was taken", TkxBackend::SQLite,
         [&](TkxDbDriver& a, TkxDbDriver& b) {
             a.ExecScript(QStringLiteral("BEGIN"));
             run(a, QStringLiteral("SELECT v FROM t WHERE id = 1"));
             run(b, QStringLiteral("UPDATE t SET v = v + 10 WHERE id = 1"));
         },
         [&](TkxDbDriver& a, TkxDbDriver&) { run(a, QStringLiteral("UPDATE t SET v = v + 1 WHERE id = 1")); }, "517"},
        {"row locked, no wait", TkxBackend::PostgreSQL,
         [&](TkxDbDriver& a, TkxDbDriver&) {
             a.Begin();
             run(a, QStringLiteral("SELECT v FROM t WHERE id = 1 FOR UPDATE"));
         },
         [&](TkxDbDriver&, TkxDbDriver& b) { run(b, QStringLiteral("SELECT v FROM t WHERE id = 1 FOR UPDATE NOWAIT")); },
         "55P03"},
        {"serialisation failure", TkxBackend::PostgreSQL,
         [&](TkxDbDriver& a, TkxDbDriver& b) {
             a.ExecScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
             run(a, QStringLiteral("SELECT v FROM t WHERE id = 1"));
             run(b, QStringLiteral("UPDATE t SET v = v + 10 WHERE id = 1"));
         },
         [&](TkxDbDriver& a, TkxDbDriver&) { run(a, QStringLiteral("UPDATE t SET v = v + 1 WHERE id = 1")); }, "40001"},
    };
    driver->ExecScript(QStringLiteral("CREATE TABLE t (id %1 PRIMARY KEY, v %1)").arg(Col(TFieldType::Integer)));
    Run(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 0)"));
    for (const Case& c : cases) {
        if (c.backend != db.Backend()) continue;
        SCOPED_TRACE(c.name);
        auto second = CreateDriver(db.Backend());
        second->Open(db.Params());
        c.before(*driver, *second);
        try {
            c.conflicting(*driver, *second);
            ADD_FAILURE() << "no exception";
        } catch (const EDBConflict& e) {
            EXPECT_EQ(e.NativeCode(), QLatin1String(c.code));
            EXPECT_FALSE(e.Message().isEmpty());
        } catch (const EDBEngineError& e) {
            ADD_FAILURE() << e.ClassName() << " " << e.NativeCode().toStdString() << ": " << e.what();
        }
        driver->Rollback();
        second->Rollback();
    }
}

namespace {

// Ends the server process behind `victim` from another connection and waits
// until the server has let it go.
void TerminateBackend(const TkxConnectParams& params, int64_t pid)
{
    auto killer = CreatePostgreSQLDriver();
    killer->Open(params);
    auto kill = killer->Prepare(QStringLiteral("SELECT pg_terminate_backend($1)"));
    kill->Bind(0, Variant(static_cast<long long>(pid)));
    kill->Execute();
    ASSERT_TRUE(kill->Next());
    ASSERT_TRUE(kill->Value(0).ToBool());
    auto alive = killer->Prepare(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = $1"));
    for (int k = 0; k < 500; ++k) {
        alive->Bind(0, Variant(static_cast<long long>(pid)));
        alive->Execute();
        alive->Next();
        if (alive->Value(0).ToInt() == 0) return;
        alive->Reset();
        QThread::msleep(10);
    }
    FAIL() << "the server process did not end";
}

} // namespace

// A server process that ends (a restarted server, a dropped network) is
// replaced by a new session outside a transaction, with the session set-up
// (here the test's schema) run again; inside a transaction its loss is
// reported, and the next work runs on a new session.
TEST_F(DriverTest, ConnectionEndedByTheServerIsOpenedAgain)
{
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "an embedded database has no server";
    driver->ExecScript(QStringLiteral("CREATE TABLE t (v %1)").arg(Col(TFieldType::Integer)));
    Run(QStringLiteral("INSERT INTO t (v) VALUES (7)"));
    auto count = driver->Prepare(QStringLiteral("SELECT SUM(v) FROM t WHERE v > $1"));
    auto pid = [&] { return Scalar(QStringLiteral("SELECT pg_backend_pid()")).ToInt(); };
    const int64_t first = pid();

    // Outside a transaction: the prepared statement runs again.
    TerminateBackend(db.Params(), first);
    count->Bind(0, Variant(0));
    ASSERT_NO_THROW(count->Execute());
    ASSERT_TRUE(count->Next());
    EXPECT_EQ(count->Value(0).ToInt(), 7);
    count->Reset();
    const int64_t second = pid();
    EXPECT_NE(second, first);

    // A script, too.
    TerminateBackend(db.Params(), second);
    ASSERT_NO_THROW(driver->ExecScript(QStringLiteral("INSERT INTO t (v) VALUES (1)")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUM(v) FROM t")).ToInt(), 8);

    // Inside a transaction: its work is gone and the caller hears so.
    driver->Begin();
    Run(QStringLiteral("INSERT INTO t (v) VALUES (100)"));
    TerminateBackend(db.Params(), pid());
    count->Bind(0, Variant(0));
    EXPECT_THROW(count->Execute(), EDBConnectionLost);
    EXPECT_TRUE(driver->InTransaction());
    // Nothing more runs in the lost transaction, not even on a new session.
    EXPECT_THROW(Run(QStringLiteral("INSERT INTO t (v) VALUES (1000)")), EDBConnectionLost);
    EXPECT_THROW(driver->Commit(), EDBConnectionLost);
    EXPECT_FALSE(driver->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SUM(v) FROM t")).ToInt(), 8);

    // Rolled back by the caller: the same.
    driver->Begin();
    TerminateBackend(db.Params(), pid());
    EXPECT_THROW(Run(QStringLiteral("INSERT INTO t (v) VALUES (100)")), EDBConnectionLost);
    driver->Rollback();
    EXPECT_FALSE(driver->InTransaction());
    count->Bind(0, Variant(7));
    count->Execute();
    ASSERT_TRUE(count->Next());
    EXPECT_EQ(count->Value(0).ToInt(), 0);
}

// A server that accepts the connection and never answers is given up after
// the connect time-out.
TEST(DriverConnect, ServerThatDoesNotAnswerTimesOut)
{
    TkxTestDatabase db;
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "an embedded database has no server";
    // A socket that listens and never accepts: the kernel completes the
    // handshake, nobody answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    TkxConnectParams params = db.Params();
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = ntohs(addr.sin_port);
    params.ConnectTimeout = 2;
    auto driver = CreatePostgreSQLDriver();
    EXPECT_THROW(driver->Open(params), EDBConnectionLost);
    EXPECT_FALSE(driver->IsOpen());
    ::close(fd);
}

// The profile's sslmode reaches libpq (a value libpq does not know is
// refused), and an empty one leaves libpq's environment in charge.
TEST(DriverConnect, SslModeOfTheProfileReachesTheClientLibrary)
{
    TkxTestDatabase db;
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "an embedded database has no server";
    TkxConnectParams params = db.Params();
    auto driver = CreatePostgreSQLDriver();
    params.SslMode = QStringLiteral("verify-always-kx");
    EXPECT_THROW(driver->Open(params), EDBConnectionLost);
    params.SslMode = QStringLiteral("prefer");
    params.SslRootCert = QStringLiteral("/nonexistent-kx/root.crt");
    EXPECT_NO_THROW(driver->Open(params));
    driver->Close();
    params.SslMode.clear();
    params.SslRootCert.clear();
    qputenv("PGSSLMODE", "verify-always-kx");
    EXPECT_THROW(driver->Open(params), EDBConnectionLost);
    qunsetenv("PGSSLMODE");
}

// A file that is not a database (or a damaged one) is named as such, with
// its path; it is no lost connection, and the file is left as it was.
TEST(DriverConnect, FileThatIsNotADatabaseIsNamed)
{
    if (KxTestBackend() != TkxBackend::SQLite) GTEST_SKIP() << "only the embedded backend opens files";
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;
    };
    QByteArray damaged("SQLite format 3\0", 16);
    damaged += QByteArray(84, '\xff') + QByteArray(4000, 'x');
    const std::vector<Case> cases = {
        {"text file", QByteArray("Empresa;Nombre\n1;Uno\n").repeated(200)},
        {"damaged header", damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".db"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        TkxConnectParams params;
        params.Backend = TkxBackend::SQLite;
        params.Database = path;
        auto driver = CreateSQLiteDriver();
        try {
            driver->Open(params);
            ADD_FAILURE() << "no exception";
        } catch (const EDBConnectionLost& e) {
            ADD_FAILURE() << "reported as a lost connection: " << e.what();
        } catch (const EDBEngineError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("no es una base de datos de este programa"))) << e.what();
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
        EXPECT_FALSE(driver->IsOpen());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.content);
        f.close();
    }
}

// A statement waits for a lock another connection holds at most the lock
// time-out, then it is refused as a conflict (not after the statement
// time-out of a day).
TEST_F(DriverTest, LockWaitEndsAtTheLockTimeOut)
{
    driver->ExecScript(QStringLiteral("CREATE TABLE t (id %1 PRIMARY KEY, v %1)").arg(Col(TFieldType::Integer)));
    Run(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 0)"));
    const QString lockRow = db.Backend() == TkxBackend::PostgreSQL ? QStringLiteral("SELECT v FROM t WHERE id = 1 FOR UPDATE")
                                                                   : QStringLiteral("UPDATE t SET v = v + 1 WHERE id = 1");
    driver->Begin();
    Run(lockRow);
    auto second = CreateDriver(db.Backend());
    second->Open(db.Params());
    // A statement time-out far above the lock time-out: a wait that ends
    // with it is another error than a conflict.
    second->SetStatementTimeout(5);
    second->SetLockTimeout(100);
    auto st = second->Prepare(QStringLiteral("UPDATE t SET v = v + 10 WHERE id = 1"));
    // Twice: the rollback of the first attempt undoes what the session was
    // given inside it, and the second attempt still waits no longer.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // SQLite takes the database's write lock at the start of the transaction.
        EXPECT_THROW(
            {
                second->Begin();
                st->Execute();
            },
            EDBConflict);
        second->Rollback();
    }
    driver->Rollback();
}

// A named lock is one session's at a time, whatever the transactions:
// refused to a second session while held, free again when released or when
// its session closes (as when its program dies), and locks of other names
// are apart.
TEST_F(DriverTest, NamedLockIsOneSessionsUntilReleasedOrClosed)
{
    const QString name = QStringLiteral("envio_1");
    auto second = CreateDriver(db.Backend());
    second->Open(db.Params());
    ASSERT_TRUE(driver->TryLockNamed(name));
    EXPECT_TRUE(driver->TryLockNamed(name)) << "the holder asks again";
    EXPECT_FALSE(second->TryLockNamed(name));
    EXPECT_TRUE(second->TryLockNamed(QStringLiteral("envio_2")));
    second->Begin();
    EXPECT_FALSE(second->TryLockNamed(name)) << "inside a transaction";
    second->Rollback();
    driver->UnlockNamed(name);
    EXPECT_TRUE(second->TryLockNamed(name));
    EXPECT_FALSE(driver->TryLockNamed(name));
    second->Close();
    // The server frees a closed session's locks when that session's process
    // has ended, which the client's close does not wait for.
    bool freed = driver->TryLockNamed(name);
    QElapsedTimer reloj;
    reloj.start();
    while (!freed && reloj.elapsed() < 10000) {
        QThread::msleep(20);
        freed = driver->TryLockNamed(name);
    }
    EXPECT_TRUE(freed) << "the holder's session closed";
    driver->UnlockNamed(name);
}

// A NUL inside a text would be cut by the server or kept by the file: it
// is refused on both backends.
// The engine and its version, as the engine's own SQL tells them.
TEST_F(DriverTest, ServerVersionNamesTheEngineAndItsVersion)
{
    const bool sqlite = db.Backend() == TkxBackend::SQLite;
    const QString version = driver->ServerVersion();
    const QString own =
        Scalar(sqlite ? QStringLiteral("SELECT sqlite_version()") : QStringLiteral("SHOW server_version")).ToString().section(u' ', 0, 0);
    EXPECT_TRUE(version.startsWith(sqlite ? QStringLiteral("SQLite ") : QStringLiteral("PostgreSQL "))) << version.toStdString();
    EXPECT_EQ(version.section(u' ', 1, 1), own) << version.toStdString();
}

TEST_F(DriverTest, NulInsideATextIsRefused)
{
    driver->ExecScript(QStringLiteral("CREATE TABLE t (s %1)").arg(Col(TFieldType::String, 20)));
    auto st = driver->Prepare(QStringLiteral("INSERT INTO t (s) VALUES (%1)").arg(P(1)));
    EXPECT_THROW(st->Bind(0, Variant(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))), EDBEngineError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).ToInt(), 0);
}

// The probe of a local server: the server the tests use answers with the
// name libpq reached it by, whether named or found by default; a socket
// folder where no server listens gives an empty name, without raising.
TEST(PostgreSQLProbe, TheTestServerAnswersWithItsNameAndAFolderWithoutServerDoesNot)
{
    if (KxTestBackend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "a PostgreSQL server only";
    const QString host = qEnvironmentVariable("PGHOST");
    const int port = qEnvironmentVariableIntValue("PGPORT");
    const QString named = ProbePostgreSQLServer(host, port, 2);
    const QString found = ProbePostgreSQLServer(QString(), 0, 2);
    EXPECT_FALSE(named.isEmpty());
    EXPECT_FALSE(found.isEmpty());
    if (!host.isEmpty()) {
        EXPECT_EQ(named, host);
        EXPECT_EQ(found, host); // libpq's default is PGHOST
    }
    QTemporaryDir empty;
    EXPECT_EQ(ProbePostgreSQLServer(empty.path(), port, 2), QString());
}
