/*
 * Tests the audit trail in _Audit: what the writer records, how rows are purged and how the data
 * component shows them. Each test gets its own connection and a writer bound to it, then reads the
 * table back as text in Id order and compares rows or the change in their number. Whether a call
 * writes depends on the session switches, the lock flag, the action and the last entry the writer
 * remembers. SetConnection clears that memory, and the fixture's clock supplies the time for the
 * repeat rule.
 */
#include "framework/data/qmAudit.h"

#include "framework/data/UTWSInfo.h"
#include "framework/data/dmAudit.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

// One row of _Audit as the tests compare it (null values as "<null>").
struct AuditRow {
    // The order matches the SELECT in Rows and the braced values in the tests; change them
    // together, since every field is a QString and a swap would still compile.
    QString Company, UserCode, Device, TableId, Action, TableName, KeyId, Comment, Lock;
    bool operator==(const AuditRow&) const = default;
};

// GoogleTest finds this overload through the type's namespace and prints a failed comparison as
// readable text joined by bars.
void PrintTo(const AuditRow& r, std::ostream* os)
{
    *os << QStringList{r.Company, r.UserCode, r.Device, r.TableId, r.Action, r.TableName, r.KeyId, r.Comment, r.Lock}
               .join(u'|')
               .toStdString();
}

class Audit : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        // Both switches start off, so each test turns on just what it needs.
        Session().AuditDataChanges = false;
        Session().AuditModuleAccess = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        writer.Device = QStringLiteral("PC01");
        // Reads now at every call, so a test moves time by assigning to it.
        writer.Clock = [this] { return now; };
        writer.SetConnection(conn.get());
    }
    void TearDown() override
    {
        // The writer lets go of the connection before it is destroyed.
        writer.SetConnection(nullptr);
        conn.reset();
        Session() = saved;
    }

    // Keeps a null apart from an empty text, which the row comparisons rely on.
    static QString Text(const Variant& v) { return v.IsEmpty() ? QStringLiteral("<null>") : v.ToString(); }

    // A filter must be a complete WHERE clause, because it goes between the table name and ORDER
    // BY. Ordering by Id makes the last element the newest row.
    QList<AuditRow> Rows(const QString& where = QString())
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Company, UserCode, Device, TableId, Action, TableName, KeyId, Comment, Lock "
                                    "FROM _Audit ") + where + QStringLiteral(" ORDER BY Id"));
        q.Open();
        QList<AuditRow> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList v;
            for (TField* f : q.Fields()) v << Text(f->Value());
            rows << AuditRow{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
        }
        return rows;
    }

    int Count() { return static_cast<int>(Rows().size()); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TAuditComponent writer;
    QDateTime now{QDate(2026, 3, 2), QTime(10, 0)};
};

} // namespace

TEST_F(Audit, SwitchesAndLockDecideWhatIsWritten)
{
    enum Kind { Data, Access };
    struct Case {
        const char* what;
        bool dataSwitch, moduleSwitch;
        Kind kind;
        int action;
        bool lock, written;
    };
    // Data changes need their switch or the lock. Access actions 0 to 2 are written regardless,
    // while action 3 needs the module switch or the lock.
    const Case cases[] = {
        {"data change, switches off", false, false, Data, 0, false, false},
        {"data change, module switch only", false, true, Data, 1, false, false},
        {"data change, locked", false, false, Data, 2, true, true},
        {"data change, switch on", true, false, Data, 1, false, true},
        {"login, switches off", false, false, Access, 0, false, true},
        {"company, switches off", false, false, Access, 1, false, true},
        {"system, switches off", false, false, Access, 2, false, true},
        {"module, switches off", false, false, Access, 3, false, false},
        {"module, data switch only", true, false, Access, 3, false, false},
        {"module, locked", false, false, Access, 3, true, true},
        {"module, switch on", false, true, Access, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock stands still here, so without this "module, switch on" would be skipped as a
        // repeat of the locked entry just before it.
        writer.SetConnection(conn.get()); // forget the last module entry
        Session().AuditDataChanges = c.dataSwitch;
        Session().AuditModuleAccess = c.moduleSwitch;
        const int before = Count();
        if (c.kind == Data)
            writer.LogDataChange(1, 2, c.lock, QString(), QStringLiteral("K"), QStringLiteral("Clientes"), c.action);
        else
            writer.LogModuleAccess(1, 2, c.lock, QString(), QStringLiteral("TqzClientes"), c.action);
        EXPECT_EQ(Count() - before, c.written ? 1 : 0);
    }

    // Without a connection nothing is written, whatever the switches say.
    Session().AuditDataChanges = Session().AuditModuleAccess = true;
    // Switches and lock would all allow these two calls, so only the absent connection can stop
    // them.
    writer.SetConnection(nullptr);
    writer.LogDataChange(1, 2, true, QString(), QStringLiteral("K"), QStringLiteral("Clientes"), 0);
    writer.LogModuleAccess(1, 2, true, QString(), QStringLiteral("App"), 0);
    writer.SetConnection(conn.get());
    // Two data rows, three entries with actions 0 to 2 and two module rows make 7; the calls
    // without a connection added none.
    EXPECT_EQ(Count(), 7);
}

TEST_F(Audit, RowsCarryWhatTheCallerGave)
{
    Session().AuditDataChanges = true;
    // The arguments are company, user, lock, comment, key, table and action: the comment comes
    // before the key, unlike in the table's columns.
    writer.LogDataChange(3, 7, false, QStringLiteral("Nombre='ABC'"), QStringLiteral("3;C001"), QStringLiteral("Clientes"), 1);
    writer.LogDataChange(-1, -1, true, QString(), QStringLiteral("X"), QStringLiteral("Usuarios"), 0);
    writer.LogModuleAccess(0, 0, false, QStringLiteral("Entrada"), QStringLiteral("VURaru"), 0);
    const QList<AuditRow> expected = {
        {"3", "7", "PC01", "0", "1", "Clientes", "3;C001", "Nombre='ABC'", "0"},
        // Company and user below 0 are null; an empty comment stays an empty text.
        {"<null>", "<null>", "PC01", "0", "0", "Usuarios", "X", "", "1"},
        // An access row has no key.
        {"0", "0", "PC01", "1", "0", "VURaru", "<null>", "Entrada", "0"},
    };
    EXPECT_EQ(Rows(), expected);

    // The database numbers and stamps every row.
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT Id, Date FROM _Audit ORDER BY Id"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_FALSE(q.FieldByName(QStringLiteral("Id"))->IsNull());
        // The stamp is compared with today and not with now, since the Date column does not follow
        // the writer's clock.
        EXPECT_EQ(q.FieldByName(QStringLiteral("Date"))->AsDateTime().date(), QDate::currentDate());
    }
}

TEST_F(Audit, LongKeysAndCommentsAreCut)
{
    Session().AuditDataChanges = true;
    struct Case {
        int keyLength, commentLength;
        QString key, comment;
    };
    // Repeats a to z, so a cut at the wrong place shows in the last letter: 96 characters end in
    // r, 245 in k.
    auto chars = [](int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QChar(u'a' + i % 26);
        return s;
    };
    // A key of 100 and a comment of 250 characters still fit whole. One more and the key becomes
    // 96 + 3 = 99 characters, the comment 245 + 4 = 249, so a cut text ends up shorter than the
    // longest uncut one.
    const Case cases[] = {
        {100, 250, chars(100), chars(250)},
        {101, 251, chars(96) + QStringLiteral("..."), chars(245) + QStringLiteral(";...")},
        {150, 300, chars(96) + QStringLiteral("..."), chars(245) + QStringLiteral(";...")},
    };
    for (const Case& c : cases) {
        writer.LogDataChange(1, 1, false, chars(c.commentLength), chars(c.keyLength), QStringLiteral("T"), 1);
        const AuditRow last = Rows().constLast();
        EXPECT_EQ(last.KeyId, c.key) << c.keyLength;
        EXPECT_EQ(last.Comment, c.comment) << c.commentLength;
    }
    // Access rows cut their comment the same way.
    writer.LogModuleAccess(1, 1, false, chars(300), QStringLiteral("App"), 0);
    EXPECT_EQ(Rows().constLast().Comment, chars(245) + QStringLiteral(";..."));
}

TEST_F(Audit, AModuleIsLoggedAgainOnlyAfterThreeMinutesOrAnotherEntry)
{
    Session().AuditModuleAccess = true;
    const QDateTime t0 = now;
    struct Step {
        int seconds; // after t0
        int user;
        const char* name;
        int action;
        bool written;
        bool reconnect = false;
    };
    // The steps depend on their order: each is judged against the last row written by those above
    // it, so inserting or moving one can change the results expected after it.
    const Step steps[] = {
        {0, 1, "TqzClientes", 3, true},
        {179, 1, "TqzClientes", 3, false},  // 2 min 59 s: not three whole minutes yet
        {180, 1, "TqzClientes", 3, true},   // counted from the last row written, not the skipped one
        {200, 2, "TqzClientes", 3, true},   // another user
        {210, 2, "TqzArticulos", 3, true},  // another module ...
        {220, 2, "TqzClientes", 3, true},   // ... so the first is written again
        {230, 2, "TqzClientes", 3, false},
        {240, 2, "VURaru", 0, true},        // not a module entry: no rule
        {250, 2, "VURaru", 0, true},
        {260, 2, "TqzClientes", 3, true},   // the last row written was the program entry
        {270, 2, "TqzClientes", 3, true, true}, // a new connection forgets the last entry
        {100, 2, "TqzClientes", 3, false},  // a clock set back 170 s counts as 170 s
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.seconds << " s, user " << s.user << ", " << s.name);
        // The same connection is set again, and that alone must clear the memory: this step comes
        // 10 s after an identical entry and would otherwise be skipped.
        if (s.reconnect) writer.SetConnection(conn.get());
        // Seconds count from t0 and not from the previous step, which lets the last step go back
        // from 270 to 100.
        now = t0.addSecs(s.seconds);
        const int before = Count();
        writer.LogModuleAccess(1, s.user, false, QString(), QString::fromLatin1(s.name), s.action);
        EXPECT_EQ(Count() - before, s.written ? 1 : 0);
    }
}

TEST_F(Audit, PurgeKeepsLockedRowsOtherTablesAndLaterDays)
{
    struct Row {
        int tableId;
        QDateTime date;
        int lock;
        bool kept;
    };
    const QDate day(2020, 12, 31);
    // The purge day counts in full: its first and last milliseconds go, and midnight of the next
    // day stays.
    const Row rows[] = {
        {0, QDateTime(QDate(2019, 5, 1), QTime(8, 0)), 0, false},
        {0, QDateTime(day, QTime(0, 0)), 0, false},
        {0, QDateTime(day, QTime(23, 59, 59, 999)), 0, false},
        {0, QDateTime(day, QTime(12, 0)), 1, true},          // locked
        {0, QDateTime(day.addDays(1), QTime(0, 0)), 0, true}, // the next day
        {1, QDateTime(day, QTime(12, 0)), 0, true},          // another table id
    };
    TkxDBCommand cmd;
    cmd.SetConnection(conn.get());
    // Inserted directly because the test has to choose the Date, which the writer's calls do not
    // take.
    cmd.SetCommandText(QStringLiteral("INSERT INTO _Audit (Date, TableId, Action, TableName, Lock) VALUES (:D, :T, 0, :N, :L)"));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        cmd.ParamByName(QStringLiteral("D")).SetValue(rows[i].date);
        cmd.ParamByName(QStringLiteral("T")).SetValue(rows[i].tableId);
        // The row's index serves as its table name, so the survivors can be told apart afterwards.
        cmd.ParamByName(QStringLiteral("N")).SetValue(QString::number(i));
        cmd.ParamByName(QStringLiteral("L")).SetValue(rows[i].lock);
        cmd.Execute();
    }
    PurgeAudit(*conn, 0, day);
    QStringList expected, kept;
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (rows[i].kept) expected << QString::number(i);
    // Ids follow the insertion order, so both lists run the same way and should read 3, 4, 5.
    for (const AuditRow& r : Rows()) kept << r.TableName;
    EXPECT_EQ(kept, expected);
}

TEST_F(Audit, AWriterWhoseConnectionWentWritesNothing)
{
    TAuditComponent other;
    auto gone = KxConnectTestDatabase(db);
    other.SetConnection(gone.get());
    // Unlike TearDown, nothing detaches the writer first: it must notice by itself that its
    // connection is gone and report null instead of a dangling pointer.
    gone.reset();
    EXPECT_EQ(other.Connection(), nullptr);
    // Locked and with action 0, this entry would be written if there were a connection.
    EXPECT_NO_THROW(other.LogModuleAccess(1, 1, true, QString(), QStringLiteral("VURaru"), 0));
}

TEST_F(Audit, TheProgramWriterTakesTheWorkstationName)
{
    // Creating the program's writer also fills in the session's workstation name, which TearDown
    // restores with the rest of the session. The writer starts without a connection.
    CreateAuditComponent();
    ASSERT_NE(AuditWriter(), nullptr);
    EXPECT_EQ(AuditWriter()->Device, TWorkStationInfo::GetName());
    EXPECT_EQ(Session().WorkstationName, TWorkStationInfo::GetName());
    EXPECT_EQ(AuditWriter()->Connection(), nullptr);
    FreeAuditComponent();
    EXPECT_EQ(AuditWriter(), nullptr);
}

TEST_F(Audit, TheAuditComponentReadsTheTrail)
{
    Session().AuditDataChanges = true;
    writer.LogDataChange(1, 2, false, QString(), QStringLiteral("1;A"), QStringLiteral("Clientes"), 1);
    writer.LogDataChange(1, 2, false, QString(), QStringLiteral("1;B"), QStringLiteral("Clientes"), 2);

    // Local to the test, so it is destroyed before TearDown closes the connection.
    QObject owner;
    TdcAudit* dc = CreateDataComponent<TdcAudit>(&owner, conn.get());
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Auditoria"));
    EXPECT_FALSE(dc->PerCompany());
    EXPECT_FALSE(dc->Audited);
    // The fields can be looked up before SelectAll has read any row.
    EXPECT_FALSE(dc->FieldByName(QStringLiteral("TableId"))->Visible());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("UserCode"))->DisplayLabel(), QStringLiteral("Cód. Usuario"));
    ASSERT_TRUE(dc->SelectAll(QStringLiteral("Id")));
    // One field pointer serves for both rows, as it shows the current one: action 1 reads
    // Modificar and, after Next, action 2 reads Borrar.
    TField* action = dc->FieldByName(QStringLiteral("Action"));
    EXPECT_EQ(action->DisplayText(), QStringLiteral("Modificar"));
    dc->Next();
    EXPECT_EQ(action->DisplayText(), QStringLiteral("Borrar"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("KeyId"))->AsString(), QStringLiteral("1;B"));
}
