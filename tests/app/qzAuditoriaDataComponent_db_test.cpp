// The history of one record read from the audit trail: which rows a key
// finds (its own, or its set's, and nothing more), the texts of each row,
// the list of user tables and the purge of old history.
#include "app/qzAuditoriaDataComponent.h"

#include "usersFixture.h"

#include "framework/data/qmAudit.h"

namespace {

using app::TRecordHistoryFilter;

// The history under test is read into an in-memory component, table. AddRow writes rows straight
// into _Audit with whatever date, company, user or lock a case needs, and Load runs
// LoadRecordHistory and returns the comments found. Tests that need other columns read them from
// table afterwards.
class AuditHistory : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        table.reset(CreateMemoryDataComponent<app::TdcAuditoriaDataComponent>(nullptr, QStringLiteral("Historia")));
        table->DataSet()->Open();
    }
    // A data-change row (TableId 0) dated `date`.
    void AddRow(const QString& tableName, const QString& key, int action = 1, const QDateTime& date = QDateTime::currentDateTime(),
                int company = -1, int tableId = 0, int lock = 0, int user = 0)
    {
        TkxDBCommand c;
        c.SetConnection(conn.get());
        c.SetCommandText(QStringLiteral("INSERT INTO _Audit (Company, Date, UserCode, Device, TableId, Action, TableName, KeyId, "
                                        "Comment, Lock) VALUES (:C, :D, :U, 'PC1', :T, :A, :N, :K, :M, :L)"));
        // A negative company and a user of 0 are stored as an empty Variant, so by default a row
        // belongs to no company and no user.
        c.ParamByName(QStringLiteral("C")).SetValue(company < 0 ? Variant() : Variant(company));
        c.ParamByName(QStringLiteral("D")).SetValue(date);
        c.ParamByName(QStringLiteral("U")).SetValue(user == 0 ? Variant() : Variant(user));
        c.ParamByName(QStringLiteral("T")).SetValue(tableId);
        c.ParamByName(QStringLiteral("A")).SetValue(action);
        c.ParamByName(QStringLiteral("N")).SetValue(tableName);
        c.ParamByName(QStringLiteral("K")).SetValue(key);
        // The comment carries the whole key, so the result of Load tells which rows were found:
        // key 12;1 gives "fila 12;1", even though the loaded KeyId keeps only its last part.
        c.ParamByName(QStringLiteral("M")).SetValue(QStringLiteral("fila ") + key);
        c.ParamByName(QStringLiteral("L")).SetValue(lock);
        c.Execute();
    }
    // The comments of the rows loaded, in order.
    QStringList Load(const QString& tableName, const QString& key, bool wholeSet, int company = -1)
    {
        TRecordHistoryFilter f;
        f.TableName = tableName;
        f.KeyText = key;
        f.WholeSet = wholeSet;
        // With -1, the default, rows of every company come back; a real number keeps only that
        // company's.
        f.Company = company;
        app::LoadRecordHistory(*conn, f, *table);
        QStringList comments;
        TDataSet* t = table->DataSet();
        // This walk ends at Eof, so a test that wants the first row of several must call First
        // again.
        for (t->First(); !t->Eof(); t->Next()) comments << t->FieldByName(QStringLiteral("Comment"))->AsString();
        return comments;
    }

    std::unique_ptr<app::TdcAuditoriaDataComponent> table;
};

TEST(AuditTexts, AgeOfARow)
{
    // A fixed day keeps the expected ages independent of the clock.
    const QDate today(2026, 3, 2);
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        {QDateTime(today, QTime(23, 59)), "Hoy"},
        {QDateTime(today, QTime(0, 0)), "Hoy"},
        {QDateTime(QDate(2026, 3, 1), QTime(23, 59)), "Ayer"},
        {QDateTime(QDate(2026, 2, 27), QTime(8, 0)), "3 dias"},
        {QDateTime(QDate(2025, 3, 2), QTime(8, 0)), "365 dias"},
    };
    // The age counts calendar days, not elapsed hours: 23:59 on 1 March is already "Ayer" on 2
    // March. 27 February is 3 days away because February 2026 has 28 days.
    for (const auto& c : cases) EXPECT_EQ(app::AgeText(c.date, today), QString::fromUtf8(c.text)) << c.date.toString().toStdString();
}

TEST(AuditTexts, LastKeySegmentAndKeyPrefix)
{
    // The last segment is what follows the last separator; a key without one is returned whole,
    // and an empty key stays empty.
    EXPECT_EQ(app::LastKeySegment(QStringLiteral("12;3"), QStringLiteral(";")), QStringLiteral("3"));
    EXPECT_EQ(app::LastKeySegment(QStringLiteral("A;12;30"), QStringLiteral(";")), QStringLiteral("30"));
    EXPECT_EQ(app::LastKeySegment(QStringLiteral("12"), QStringLiteral(";")), QStringLiteral("12"));
    EXPECT_EQ(app::LastKeySegment(QString(), QStringLiteral(";")), QString());

    // The prefix drops the last value of a compound key and joins the rest, so A, 12, 3 gives
    // A;12. A single value is kept, since dropping it would leave nothing to search for.
    EXPECT_EQ(app::JoinKeyPrefix(Variant(12), QStringLiteral(";")), QStringLiteral("12"));
    EXPECT_EQ(app::JoinKeyPrefix(Variant(VariantList{Variant(12), Variant(3)}), QStringLiteral(";")), QStringLiteral("12"));
    EXPECT_EQ(app::JoinKeyPrefix(Variant(VariantList{Variant(QStringLiteral("A")), Variant(12), Variant(3)}), QStringLiteral(";")),
              QStringLiteral("A;12"));
}

TEST_F(AuditHistory, TheRecordsKeyFindsItsRowsOnlyNewestFirst)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The older row goes in first, so insertion order alone would give the wrong answer. Both rows
    // have the same comment, which is why Action (0 old, 1 new) is checked below to prove the
    // order.
    AddRow("Articulos", "12", 0, now.addSecs(-60));
    AddRow("Articulos", "12", 1, now);
    // Keys 120 and 121 begin with 12, and the Clientes row has the same key in another table; none
    // of them may be found.
    AddRow("Articulos", "120");
    AddRow("Articulos", "121");
    AddRow("Clientes", "12");
    EXPECT_EQ(Load("Articulos", "12", false), (QStringList{"fila 12", "fila 12"}));
    TDataSet* t = table->DataSet();
    t->First();
    EXPECT_EQ(t->FieldByName("Action")->AsInteger(), 1);
    EXPECT_EQ(t->FieldByName("Periode")->AsString(), QStringLiteral("Hoy"));
    EXPECT_EQ(t->FieldByName("Device")->AsString(), QStringLiteral("PC1"));
    // 2 March 2026 was a Monday.
    AddRow("Articulos", "77", 2, QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
    // The pointer t was taken before this load, so the test relies on a reload refilling the same
    // data set. With one row no First is needed to read it.
    EXPECT_EQ(Load("Articulos", "77", false).size(), 1);
    EXPECT_EQ(t->FieldByName("Date")->DisplayText(), QStringLiteral("lun 02-03-26   09:05"));
    EXPECT_EQ(t->FieldByName("Action")->DisplayText(), QStringLiteral("Borrar"));
    // A record never changed: nothing.
    EXPECT_TRUE(Load("Articulos", "13", false).isEmpty());
}

TEST_F(AuditHistory, TheWholeSetOfADocumentIsNotTheSetOfALongerNumber)
{
    // A set matches on the key plus its separator: 12 takes 12;1 and 12;2, while 120;1 and 121;5
    // share only the digits and 1;2 is another document.
    AddRow("LineasAlbaran", "12;1");
    AddRow("LineasAlbaran", "12;2");
    AddRow("LineasAlbaran", "120;1");
    AddRow("LineasAlbaran", "121;5");
    AddRow("LineasAlbaran", "1;2");
    QStringList found = Load("LineasAlbaran", "12", true);
    // These rows are dated moments apart and may share a time, so their order is not part of the
    // check.
    found.sort();
    EXPECT_EQ(found, (QStringList{"fila 12;1", "fila 12;2"}));
    // Each row shows the last part of its key.
    QStringList keys;
    for (table->DataSet()->First(); !table->DataSet()->Eof(); table->DataSet()->Next())
        keys << table->DataSet()->FieldByName("KeyId")->AsString();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"1", "2"}));
}

TEST_F(AuditHistory, WildCardsAndQuotesInAKeyMatchOnlyThemselves)
{
    // In a LIKE pattern % and _ are wildcards: unescaped, either search below would bring back all
    // four A rows instead of one.
    AddRow("Textos", "A%;1");
    AddRow("Textos", "AB;1");
    AddRow("Textos", "A_;1");
    AddRow("Textos", "AC;1");
    AddRow("Textos", "O'Neill");
    AddRow("Textos", "x");
    EXPECT_EQ(Load("Textos", "A%", true), QStringList{"fila A%;1"});
    EXPECT_EQ(Load("Textos", "A_", true), QStringList{"fila A_;1"});
    EXPECT_EQ(Load("Textos", "O'Neill", false), QStringList{"fila O'Neill"});
    // If the key were pasted into the SQL text, this one would close the quote and make the
    // condition true for other rows; as a plain value it matches nothing.
    EXPECT_TRUE(Load("Textos", "x' OR '1'='1", false).isEmpty());
    EXPECT_TRUE(Load("Textos", "%", true).isEmpty());
}

TEST_F(AuditHistory, APerCompanyTableShowsTheOpenCompanysRowsAndTheUsersName)
{
    AddUser(5, QStringLiteral("luis"), QString(), QStringLiteral("Ventas"), QStringLiteral("Luis Pérez"));
    // Same table and key in two companies; only the row of company 1 has a user, whose code 5 must
    // come back as login and full name.
    AddRow("Clientes", "7", 1, QDateTime::currentDateTime(), 1, 0, 0, 5);
    AddRow("Clientes", "7", 2, QDateTime::currentDateTime(), 2);
    EXPECT_EQ(Load("Clientes", "7", false, 1).size(), 1);
    TDataSet* t = table->DataSet();
    EXPECT_EQ(t->FieldByName("User")->AsString(), QStringLiteral("luis"));
    EXPECT_EQ(t->FieldByName("UserName")->AsString(), QStringLiteral("Luis Pérez"));
    EXPECT_EQ(Load("Clientes", "7", false).size(), 2);
}

TEST_F(AuditHistory, TheUserTablesAreTheDatabasesTablesWithoutTheFrameworksOwn)
{
    // The list starts with a leftover entry to show that ListUserTables replaces the contents
    // instead of adding to them.
    QStringList tables{QStringLiteral("basura")};
    app::ListUserTables(*conn, tables);
    EXPECT_TRUE(tables.contains(QStringLiteral("Usuarios")));
    EXPECT_TRUE(tables.contains(QStringLiteral("UsuariosGruposPermisos")));
    EXPECT_FALSE(tables.contains(QStringLiteral("basura")));
    for (const QString& name : tables) {
        EXPECT_FALSE(name.startsWith(u'_')) << name.toStdString();
        EXPECT_FALSE(name.startsWith(QStringLiteral("sqlite_"))) << name.toStdString();
    }
    QStringList sorted = tables;
    // The expected order ignores case; a plain comparison would put capitals before small letters.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(tables, sorted);
}

TEST_F(AuditHistory, PurgingAccessesLeavesTheChangesAndThePurgesOwnRowsSurvive)
{
    // Four years back is well before the three-year limit used below, so no row sits on the
    // boundary.
    const QDateTime old(QDate::currentDate().addYears(-4), QTime(10, 0));
    AddRow("Articulos", "1", 1, old);              // a change, old
    AddRow("Login", "", 0, old, -1, 1);            // an access, old
    AddRow("Login", "", 0, QDateTime::currentDateTime(), -1, 1); // an access, today
    AddRow("Articulos", "2", 1, old, -1, 0, 1);    // a locked change
    // The first flag purges accesses (TableId 1), the second data changes (TableId 0). Here only
    // the old access goes, and both old changes stay.
    app::PurgeAuditHistory(*conn, true, false, QDate::currentDate().addYears(-3));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM _Audit WHERE TableId = 1"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM _Audit WHERE TableName = 'Articulos'"), "2");
    const QString until = QDate::currentDate().addYears(-3).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Scalar("SELECT Comment FROM _Audit WHERE TableName = 'Auditoría'"),
              QStringLiteral("Borrado Histórico Auditoría Accesos hasta la Fecha: ") + until);
    // The purge records itself as a locked row, and locked rows are passed over by later purges.
    EXPECT_EQ(Scalar("SELECT Lock FROM _Audit WHERE TableName = 'Auditoría'"), "1");
    EXPECT_EQ(Scalar("SELECT Action FROM _Audit WHERE TableName = 'Auditoría'"), "2");

    // Changes purged later, with a later date: the locked rows remain.
    app::PurgeAuditHistory(*conn, false, true, QDate::currentDate());
    // Row 1 is purged now; row 2 is just as old but locked. The trail then holds one row for each
    // of the two purges, and the remaining access is untouched because its flag is off.
    EXPECT_EQ(Column("SELECT KeyId FROM _Audit WHERE TableName = 'Articulos'"), QStringList{"2"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM _Audit WHERE TableName = 'Auditoría'"), "2");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM _Audit WHERE TableId = 1"), "1");
}

} // namespace
