/*
 * Creates tables from declarations on a live test database and judges the result by SQL: keys,
 * defaults, numbering, refused declarations and upgrades from one version to the next. The fixture
 * opens a connection for each test; a test fills TkxTableDecl values or takes FrameworkTables(),
 * hands them to CreateTables and looks at the outcome through Rows and Exec. Upgrade tests make
 * the table in its version 1 shape, insert rows and only then run the UpgradeTableStatements of
 * version 2 in one transaction, since the rows must exist beforehand to show that they survive.
 * The same expectations serve SQLite and PostgreSQL, except where a check asks for the backend.
 */
#include "framework/data/kxSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "support/kxTestConnection.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// Sets just name, type and size; whatever else a column can declare keeps its default, so each
// test spells out only what it is about. Names are read as Latin-1, so keep them to plain ASCII.
TkxColumnDecl Col(const char* name, TFieldType type, int size = 0)
{
    TkxColumnDecl c;
    c.Name = QString::fromLatin1(name);
    c.Type = type;
    c.Size = size;
    return c;
}

class Schema : public ::testing::Test {
protected:
    void SetUp() override { conn = KxConnectTestDatabase(db); }
    void TearDown() override { conn.reset(); }

    // The rows of a query, each as its list of values.
    QList<QList<Variant>> Rows(const QString& sql)
    {
        // The query lives only inside this call, so the values are gathered row by row into lists
        // that outlive it. An empty result gives an empty list, which callers must allow for
        // before indexing.
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QList<QList<Variant>> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QList<Variant> row;
            for (TField* f : q.Fields()) row << f->Value();
            rows << row;
        }
        return rows;
    }

    // Lets the engine's exception through untouched: the EXPECT_THROW checks tell a duplicate key
    // from a broken foreign key by its type.
    void Exec(const QString& sql)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(sql);
        cmd.Execute();
    }

    bool TableExists(const QString& name)
    {
        // The count itself is thrown away; the query only makes the server look the name up. Any
        // engine error is taken to mean that the table is absent. PostgreSQL refuses further
        // statements in a transaction after an error, so one still open is rolled back before
        // returning.
        try {
            Rows(QStringLiteral("SELECT COUNT(*) FROM ") + name);
            return true;
        } catch (const EDBEngineError&) {
            if (conn->InTransaction()) conn->RollbackTrans();
            return false;
        }
    }

    // Declared before conn, so it is destroyed after it; TearDown closes the connection earlier
    // still.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(Schema, FrameworkTablesAreCreatedQuicklyAndOnlyOnce)
{
    // The connection was already made in SetUp, so the time covers the creation alone.
    QElapsedTimer timer;
    timer.start();
    CreateTables(*conn, FrameworkTables());
    const qint64 elapsed = timer.elapsed();
    // A handful of statements in one transaction: far below a second even on
    // a slow disk; one commit per statement would show here first.
    EXPECT_LT(elapsed, 1000) << "creating the framework tables took " << elapsed << " ms";

    // Running it again leaves the tables (and their rows) as they are.
    Exec(QStringLiteral("INSERT INTO _CustomerDCEvents (TableName, Event, ScriptText) VALUES ('Clientes', 3, 'begin end.')"));
    EXPECT_NO_THROW(CreateTables(*conn, FrameworkTables()));
    // value(0) gives a default value when there is no row, where [0] would index out of range; a
    // missing row then shows as a failed comparison.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM _CustomerDCEvents")).value(0).value(0).ToInt(), 1);

    // Every declared column is there, in declaration order.
    for (const TkxTableDecl& t : FrameworkTables()) {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT * FROM ") + t.Name);
        q.Open();
        // An assertion and not an expectation, because the loop below indexes the query's fields
        // by the declared columns and must not run past them.
        ASSERT_EQ(q.Fields().size(), t.Columns.size()) << t.Name.toStdString();
        // Both names are lowered because PostgreSQL folds unquoted identifiers to lower case.
        for (int i = 0; i < t.Columns.size(); ++i)
            EXPECT_EQ(q.Fields()[i]->FieldName().toLower(), t.Columns[i].Name.toLower()) << t.Name.toStdString();
    }
}

TEST_F(Schema, IdentityNumbersRowsWhetherOrNotItIsTheKey)
{
    TkxTableDecl numbered;
    numbered.Name = QStringLiteral("Numerados");
    TkxColumnDecl id = Col("Id", T::Integer);
    // No primary key is declared for this table, so the numbering has to come from Identity alone.
    id.Identity = true;
    numbered.Columns = {id, Col("Texto", T::String, 20)};
    QList<TkxTableDecl> tables = FrameworkTables();
    tables << numbered;
    CreateTables(*conn, tables);

    // _Audit's key is (Date, Id); Id is numbered all the same.
    for (int i = 0; i < 3; ++i) {
        // The inserts alternate between the two tables on purpose: numbering shared by both would
        // give 1, 3, 5 and 2, 4, 6, while separate numbering gives 1, 2, 3 in each.
        Exec(QStringLiteral("INSERT INTO Numerados (Texto) VALUES ('x')"));
        Exec(QStringLiteral("INSERT INTO _Audit (TableId, Action, TableName) VALUES (0, 1, 'T')"));
    }
    for (const char* table : {"Numerados", "_Audit"}) {
        const auto rows = Rows(QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(QLatin1String(table)));
        ASSERT_EQ(rows.size(), 3) << table;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i][0].ToInt64(), i + 1) << table;
    }
}

TEST_F(Schema, DefaultsFillOmittedColumns)
{
    TkxTableDecl t;
    t.Name = QStringLiteral("ConDefectos");
    TkxColumnDecl n = Col("N", T::Integer), e = Col("E", T::String, 10), s = Col("S", T::String, 10),
                  d = Col("D", T::DateTime), m = Col("M", T::BCD);
    // A default is written as SQL text, so strings bring their own quotes: 'it''s' must read back
    // as it's, with the doubled quote as one. NOW stands apart, as it must yield the time of the
    // insert.
    n.Default = QStringLiteral("0");
    e.Default = QStringLiteral("''");
    s.Default = QStringLiteral("'it''s'");
    d.Default = QStringLiteral("NOW");
    d.NotNull = true;
    m.Default = QStringLiteral("-1.5");
    t.Columns = {Col("K", T::Integer), n, e, s, d, m};
    t.PrimaryKey = {QStringLiteral("K")};
    CreateTables(*conn, {t});

    // Two seconds are allowed on each side of the insert, so a time stored with less precision
    // than the program's clock, or a server clock slightly off, still falls inside.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    Exec(QStringLiteral("INSERT INTO ConDefectos (K) VALUES (1)"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    const auto rows = Rows(QStringLiteral("SELECT N, E, S, D, M FROM ConDefectos"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].ToInt(), 0);
    EXPECT_FALSE(rows[0][1].IsEmpty()); // an empty text, not null
    EXPECT_EQ(rows[0][1].ToString(), QString());
    EXPECT_EQ(rows[0][2].ToString(), QStringLiteral("it's"));
    const QDateTime stamped = rows[0][3].ToDateTime();
    EXPECT_TRUE(stamped >= before && stamped <= after) << stamped.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(rows[0][4].ToMoney().ToSqlText(), QStringLiteral("-1.5"));
}

TEST_F(Schema, KeysIndexesAndForeignKeysAreEnforced)
{
    TkxTableDecl parent;
    parent.Name = QStringLiteral("Padres");
    parent.Columns = {Col("Codigo", T::String, 10), Col("Nombre", T::String, 40)};
    parent.PrimaryKey = {QStringLiteral("Codigo")};
    // The index carries no name here, unlike the one of the child table below. The final true
    // makes it unique, which the second case relies on.
    parent.Indexes = {{QString(), {QStringLiteral("Nombre")}, true}};
    TkxTableDecl child;
    child.Name = QStringLiteral("Hijos");
    child.Columns = {Col("Padre", T::String, 10), Col("Linea", T::Integer), Col("Texto", T::String, 40)};
    child.PrimaryKey = {QStringLiteral("Padre"), QStringLiteral("Linea")};
    child.Indexes = {{QStringLiteral("IX_Hijos_Texto"), {QStringLiteral("Texto")}, false}};
    // The final true makes the server delete the children with their parent, as the last check
    // shows; the key of another test, with false there, only refuses unknown values.
    child.ForeignKeys = {{{QStringLiteral("Padre")}, QStringLiteral("Padres"), {QStringLiteral("Codigo")}, true}};
    CreateTables(*conn, {parent, child});

    Exec(QStringLiteral("INSERT INTO Padres (Codigo, Nombre) VALUES ('A', 'Uno')"));
    Exec(QStringLiteral("INSERT INTO Hijos (Padre, Linea, Texto) VALUES ('A', 1, 'x')"));
    // The same Texto twice is accepted because IX_Hijos_Texto is not unique.
    Exec(QStringLiteral("INSERT INTO Hijos (Padre, Linea, Texto) VALUES ('A', 2, 'x')"));

    enum Expect { Duplicate, Foreign };
    struct Case {
        const char* sql;
        Expect expect;
    };
    // Each statement breaks one rule only, so the exception can come from nowhere else: the second
    // brings a new Codigo and repeats just the name 'Uno', and the third names a parent that
    // exists and repeats just the pair ('A', 1).
    const Case cases[] = {
        {"INSERT INTO Padres (Codigo, Nombre) VALUES ('A', 'Otro')", Duplicate}, // primary key
        {"INSERT INTO Padres (Codigo, Nombre) VALUES ('B', 'Uno')", Duplicate},  // unique index
        {"INSERT INTO Hijos (Padre, Linea) VALUES ('A', 1)", Duplicate},         // composite key
        {"INSERT INTO Hijos (Padre, Linea) VALUES ('Z', 1)", Foreign},           // no such parent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.expect == Duplicate)
            EXPECT_THROW(Exec(QString::fromLatin1(c.sql)), EDBDuplicateKey);
        else
            EXPECT_THROW(Exec(QString::fromLatin1(c.sql)), EDBForeignKey);
    }
    // A null in a key column is refused, on SQLite too.
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO Hijos (Padre, Linea) VALUES ('A', NULL)")), EDBEngineError);

    // Deleting the parent deletes its children.
    Exec(QStringLiteral("DELETE FROM Padres WHERE Codigo = 'A'"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Hijos")).value(0).value(0).ToInt(), 0);
}

// A foreign key dropped in a version: a table made as the version before
// had it still deletes its rows with their parent; upgraded to the version,
// or made at it, its rows outlive the parent and may name one that is gone,
// its rows kept through the upgrade; a key it keeps still refuses.
TEST_F(Schema, AnUpgradeDropsAForeignKeyKeepingTheRows)
{
    TkxTableDecl parent;
    parent.Name = QStringLiteral("Documentos");
    parent.Columns = {Col("Serie", T::String, 5), Col("Numero", T::Integer)};
    parent.PrimaryKey = {QStringLiteral("Serie"), QStringLiteral("Numero")};
    TkxTableDecl group;
    group.Name = QStringLiteral("Grupos");
    group.Columns = {Col("Codigo", T::String, 5)};
    group.PrimaryKey = {QStringLiteral("Codigo")};
    TkxTableDecl notes;
    notes.Name = QStringLiteral("Anotaciones");
    notes.Columns = {Col("Serie", T::String, 5), Col("Numero", T::Integer), Col("Linea", T::Integer), Col("Grupo", T::String, 5)};
    notes.PrimaryKey = {QStringLiteral("Serie"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    notes.ForeignKeys = {{{QStringLiteral("Grupo")}, QStringLiteral("Grupos"), {QStringLiteral("Codigo")}, false}};
    // The number after the key is the version that no longer has it: with 2, the table has the key
    // at version 1 and has lost it from version 2 on.
    notes.FormerForeignKeys = {{{{QStringLiteral("Serie"), QStringLiteral("Numero")}, QStringLiteral("Documentos"),
                                 {QStringLiteral("Serie"), QStringLiteral("Numero")}, true},
                                2}};
    // Version 1 counts the key to Grupos and the former one to Documentos; version 2 only the
    // first.
    EXPECT_EQ(TableAtVersion(notes, 1).ForeignKeys.size(), 2);
    EXPECT_EQ(TableAtVersion(notes, 2).ForeignKeys.size(), 1);
    // A version in which nothing changes gives no statements at all.
    EXPECT_TRUE(UpgradeTableStatements(conn->Dialect(), notes, 3).isEmpty());

    enum Made { AtVersion1, Upgraded, AtVersion2 };
    const struct {
        const char* what;
        Made made;
        // Version 1 still deletes with the parent, so both notes of document A 1 go and only
        // "B|2|1" stays. The other two cases keep all three notes.
        QStringList left; // the notes once document A 1 is deleted
    } cases[] = {
        {"made as version 1 had it", AtVersion1, {"B|2|1"}},
        {"upgraded to version 2", Upgraded, {"A|1|1", "A|1|2", "B|2|1"}},
        {"made at version 2", AtVersion2, {"A|1|1", "A|1|2", "B|2|1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The referenced tables come first in the list, ahead of the one whose foreign keys name
        // them.
        CreateTables(*conn, {parent, group, c.made == AtVersion2 ? notes : TableAtVersion(notes, 1)});
        Exec(QStringLiteral("INSERT INTO Documentos (Serie, Numero) VALUES ('A', 1), ('B', 2)"));
        Exec(QStringLiteral("INSERT INTO Grupos (Codigo) VALUES ('G')"));
        Exec(QStringLiteral("INSERT INTO Anotaciones (Serie, Numero, Linea, Grupo) VALUES ('A', 1, 1, 'G'), ('A', 1, 2, NULL), "
                            "('B', 2, 1, 'G')"));
        if (c.made == Upgraded)
            RunInTransaction(*conn, [&] {
                // Runs with the notes already inserted; upgrading an empty table would say nothing
                // about keeping rows.
                for (const QString& s : UpgradeTableStatements(conn->Dialect(), notes, 2)) conn->ExecuteDirect(s);
            });
        Exec(QStringLiteral("DELETE FROM Documentos WHERE Serie = 'A'"));
        QStringList left;
        for (const QList<Variant>& row : Rows(QStringLiteral("SELECT Serie, Numero, Linea FROM Anotaciones ORDER BY Serie, Linea")))
            left << row[0].ToString() + u'|' + row[1].ToString() + u'|' + row[2].ToString();
        EXPECT_EQ(left, c.left);
        // No document 'Z' 9 exists and Grupo is left null, so the former key alone can refuse this
        // row.
        const QString orphan = QStringLiteral("INSERT INTO Anotaciones (Serie, Numero, Linea) VALUES ('Z', 9, 1)");
        if (c.made == AtVersion1) {
            EXPECT_THROW(Exec(orphan), EDBForeignKey);
        } else {
            Exec(orphan);
        }
        // The key kept still holds, and the table's own key.
        EXPECT_THROW(Exec(QStringLiteral("INSERT INTO Anotaciones (Serie, Numero, Linea, Grupo) VALUES ('B', 2, 5, 'X')")),
                     EDBForeignKey);
        // Document B 2 exists and Grupo is null, so the only thing wrong is the repeated key ('B',
        // 2, 1).
        EXPECT_THROW(Exec(QStringLiteral("INSERT INTO Anotaciones (Serie, Numero, Linea) VALUES ('B', 2, 1)")), EDBDuplicateKey);
        // Anotaciones goes first because its foreign keys point at the other two. The tables must
        // go before the next case: CreateTables leaves a table that exists as it is, so the next
        // case would otherwise run on this one's shape.
        for (const char* t : {"Anotaciones", "Grupos", "Documentos"}) Exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    }
}

TEST_F(Schema, AFailedCreationLeavesNoTableBehind)
{
    TkxTableDecl good;
    good.Name = QStringLiteral("Buena");
    good.Columns = {Col("A", T::Integer)};
    TkxTableDecl bad;
    bad.Name = QStringLiteral("Mala");
    bad.Columns = {Col("A", T::Integer), Col("A", T::Integer)}; // refused by the server
    // The good table precedes the bad one, so its creation has to be undone when the second fails;
    // the other way round the test would prove nothing.
    EXPECT_THROW(CreateTables(*conn, {good, bad}), EDBEngineError);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_FALSE(TableExists(QStringLiteral("Buena")));
}

TEST_F(Schema, InvalidDeclarationsAreRefusedBeforeReachingTheServer)
{
    // Each case alters its own copy of this plain declaration, so the change it makes is the only
    // difference from two integer columns without keys.
    auto base = [] {
        TkxTableDecl t;
        t.Name = QStringLiteral("T");
        t.Columns = {Col("A", T::Integer), Col("B", T::Integer)};
        return t;
    };
    struct Case {
        const char* what;
        std::function<void(TkxTableDecl&)> change;
    };
    const Case cases[] = {
        {"no columns", [](TkxTableDecl& t) { t.Columns.clear(); }},
        {"two identity columns", [](TkxTableDecl& t) { t.Columns[0].Identity = t.Columns[1].Identity = true; }},
        {"key names no column", [](TkxTableDecl& t) { t.PrimaryKey = {QStringLiteral("C")}; }},
        {"index names no column", [](TkxTableDecl& t) { t.Indexes = {{QString(), {QStringLiteral("C")}, false}}; }},
        {"foreign key with fewer referenced columns",
         [](TkxTableDecl& t) {
             t.ForeignKeys = {{{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("R"), {QStringLiteral("X")}, false}};
         }},
        {"per company without Empresa", [](TkxTableDecl& t) { t.PerCompany = true; }},
        {"per company with an Empresa that is not Smallint",
         [](TkxTableDecl& t) {
             t.PerCompany = true;
             t.Columns << Col("Empresa", T::Integer);
         }},
        {"column older than its table",
         [](TkxTableDecl& t) {
             // The table begins at version 31, so a column dated 30 would be older than the table
             // holding it.
             t.Version = 31;
             t.Columns[1].Version = 30;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TkxTableDecl t = base();
        c.change(t);
        // Only the dialect is passed, not the connection: the refusal has to come while the
        // statements are being built.
        EXPECT_THROW(CreateTableStatements(conn->Dialect(), t), EDatabaseError);
    }
}

// A column whose type changes in a version: the upgrade keeps every row and
// converts its values (on SQLite the table is made again and keeps its
// indexes), adds the columns of that version and then runs the table's own
// statements of that version.
TEST_F(Schema, AnUpgradeRetypesAColumnKeepingRowsAndIndexes)
{
    TkxTableDecl t;
    t.Name = QStringLiteral("Cuentas");
    // Retyped gives the version of the change and the earlier type and size, then the column as it
    // is now: Codigo is a Smallint at version 1 and text of 20 from version 2. Since marks columns
    // that do not exist before the version it names.
    t.Columns = {Col("Cliente", T::Integer), Retyped(2, T::Smallint, 0, Col("Codigo", T::String, 20)), Col("Numero", T::String, 34),
                 Since(2, WithDefault(Col("Usada", T::Integer), "0")), Since(2, Col("Copia", T::String, 34))};
    t.PrimaryKey = {QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    t.Indexes = {{QString(), {QStringLiteral("Numero")}, true}};
    // The version 3 statement is a trap: an upgrade to version 2 that ran it too would leave 'no'
    // in Copia.
    t.Upgrades = {{2, QStringLiteral("UPDATE Cuentas SET Copia = Numero")}, {3, QStringLiteral("UPDATE Cuentas SET Copia = 'no'")}};

    // As version 1 had it: a small integer code, no later columns.
    TkxTableDecl old = t;
    // Only the columns are replaced; the primary key and the unique index stay as declared above,
    // so the upgrade has both to preserve.
    old.Columns = {Col("Cliente", T::Integer), Col("Codigo", T::Smallint), Col("Numero", T::String, 34)};
    CreateTables(*conn, {old});
    Exec(QStringLiteral("INSERT INTO Cuentas (Cliente, Codigo, Numero) VALUES (7, 1, 'A'), (7, 12, 'B')"));
    // Five columns are declared, less the two added in version 2.
    EXPECT_EQ(TableAtVersion(t, 1).Columns.size(), 3);
    EXPECT_EQ(FindColumn(TableAtVersion(t, 1), QStringLiteral("Codigo"))->Type, T::Smallint);
    EXPECT_EQ(FindColumn(TableAtVersion(t, 2), QStringLiteral("Codigo"))->Type, T::String);

    EXPECT_TRUE(UpgradeTableStatements(conn->Dialect(), t, 4).isEmpty());
    RunInTransaction(*conn, [&] {
        for (const QString& s : UpgradeTableStatements(conn->Dialect(), t, 2)) conn->ExecuteDirect(s);
    });
    const auto text = [&](const QString& sql) {
        QStringList out;
        for (const QList<Variant>& row : Rows(sql)) {
            QStringList values;
            for (const Variant& v : row) values << v.ToString();
            out << values.join(u'|');
        }
        return out;
    };
    // Row (7, 1, 'A') becomes "7|1|A|0|A": the code turns into the text "1", Usada takes its
    // default 0, and Copia gets 'A' from the table's own statement, which needs the new column to
    // be there first.
    EXPECT_EQ(text(QStringLiteral("SELECT Cliente, Codigo, Numero, Usada, Copia FROM Cuentas ORDER BY Codigo")),
              (QStringList{"7|1|A|0|A", "7|12|B|0|B"}));
    // The code holds text now; the key and the unique index still hold.
    Exec(QStringLiteral("INSERT INTO Cuentas (Cliente, Codigo, Numero) VALUES (7, 'Principal', 'C')"));
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO Cuentas (Cliente, Codigo, Numero) VALUES (7, 'Principal', 'D')")), EDBDuplicateKey);
    // The key (7, 'Otra') is new, so only the unique index on Numero can refuse this row; the
    // insert before it has a new Numero and fails on the key.
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO Cuentas (Cliente, Codigo, Numero) VALUES (7, 'Otra', 'A')")), EDBDuplicateKey);
    // Principal appears once and Otra not at all: the refused inserts left nothing behind.
    EXPECT_EQ(text(QStringLiteral("SELECT Codigo FROM Cuentas ORDER BY Codigo")), (QStringList{"1", "12", "Principal"}));
}

namespace {

// A column renamed in a version keeps its values under the new name; a
// column in byte order sorts and compares codes byte by byte (capitals
// before small letters, "Z" < "a") on both backends, whether created so or
// given the order by an upgrade; a retype of a column with another type in
// the same version still keeps the renamed column's values.
TEST_F(Schema, AnUpgradeRenamesAColumnAndGivesCodesTheByteOrder)
{
    TkxTableDecl t;
    t.Name = QStringLiteral("Codigos");
    // The type and size of Codigo are the same before and after; what version 2 changes is the
    // byte order alone. Grupo really changes type, in the same upgrade as the rename.
    t.Columns = {Retyped(2, T::String, 20, InByteOrder(Col("Codigo", T::String, 20))),
                 Renamed(2, "Descripcion", Col("Titulo", T::String, 40)),
                 Retyped(2, T::Smallint, 0, Col("Grupo", T::String, 10))};
    t.PrimaryKey = {QStringLiteral("Codigo")};

    const TkxTableDecl old = TableAtVersion(t, 1);
    ASSERT_TRUE(FindColumn(old, QStringLiteral("Descripcion")));
    EXPECT_FALSE(FindColumn(old, QStringLiteral("Titulo")));
    EXPECT_FALSE(FindColumn(old, QStringLiteral("Codigo"))->ByteOrder);
    CreateTables(*conn, {old});
    // Grupo takes numbers because it is still a Smallint here, and the rows go in out of order so
    // that the sorted result cannot be mere insertion order.
    Exec(QStringLiteral("INSERT INTO Codigos (Codigo, Descripcion, Grupo) VALUES ('a', 'Letra', 1), ('Z', 'Mayúscula', 2), "
                        "('43000001', 'Cuenta', 3)"));
    RunInTransaction(*conn, [&] {
        for (const QString& s : UpgradeTableStatements(conn->Dialect(), t, 2)) conn->ExecuteDirect(s);
    });
    const auto text = [&](const QString& sql) {
        QStringList out;
        for (const QList<Variant>& row : Rows(sql)) {
            QStringList values;
            for (const Variant& v : row) values << v.ToString();
            out << values.join(u'|');
        }
        return out;
    };
    // By bytes '4' is 0x34, 'Z' 0x5A and 'a' 0x61, which gives this order; one that followed the
    // alphabet would put 'a' before 'Z'.
    EXPECT_EQ(text(QStringLiteral("SELECT Codigo, Titulo, Grupo FROM Codigos ORDER BY Codigo")),
              (QStringList{"43000001|Cuenta|3", "Z|Mayúscula|2", "a|Letra|1"}));
    // Both 43000001 and Z lie below 'a' by bytes, so the greatest is Z. It checks comparison and
    // Max, not only sorting.
    EXPECT_EQ(text(QStringLiteral("SELECT Max(Codigo) FROM Codigos WHERE Codigo < 'a'")), QStringList{"Z"});

    // Created at the present version straight away.
    TkxTableDecl fresh = t;
    // The same declaration under another name goes straight to CreateTables, so the byte order
    // must come from the creation without any upgrade.
    fresh.Name = QStringLiteral("CodigosNuevos");
    CreateTables(*conn, {fresh});
    Exec(QStringLiteral("INSERT INTO CodigosNuevos (Codigo, Titulo) VALUES ('b', 'x'), ('B', 'y'), ('4', 'z')"));
    EXPECT_EQ(text(QStringLiteral("SELECT Codigo FROM CodigosNuevos ORDER BY Codigo")), (QStringList{"4", "B", "b"}));
    // PostgreSQL's own collation may sort so too: the columns name "C".
    if (conn->Dialect().Backend() == TkxBackend::PostgreSQL)
        EXPECT_EQ(text(QStringLiteral("SELECT lower(table_name), collation_name FROM information_schema.columns "
                                      "WHERE table_schema = current_schema() AND lower(column_name) = 'codigo' AND lower(table_name) IN ('codigos', 'codigosnuevos') "
                                      "ORDER BY 1")),
                  (QStringList{"codigos|C", "codigosnuevos|C"}));
}

} // namespace
