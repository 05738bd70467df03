// The bulk path: rows of every kind of value written through multi-row
// statements read back as they were given, across full and partial
// batches, inside the caller's transaction; a wrong row is refused; the
// new records of a table query kept and written together; rows changed by
// key in batches, a row whose checked values changed meanwhile left alone;
// a list of texts bound as one parameter picks exactly its rows; the
// changed records of a table query kept and written together.
#include "framework/data/kxBulkInsert.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

class BulkInsert : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        const TkxDialect& d = conn->Dialect();
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Bulk (Id %1 PRIMARY KEY, Texto %2, Importe %3, Fecha %4, Valor %5, Datos %6)")
                                .arg(d.ColumnType(TFieldType::Integer), d.ColumnType(TFieldType::String, 40),
                                     d.ColumnType(TFieldType::BCD), d.ColumnType(TFieldType::DateTime),
                                     d.ColumnType(TFieldType::Float), d.ColumnType(TFieldType::Blob)));
    }
    void TearDown() override { conn.reset(); }

    // Row i of the fixture: every third value null, texts with quotes,
    // backslashes, braces and accents, the text "NULL" and the empty text,
    // amounts with four decimals.
    static QString Text(int i)
    {
        if (i % 3 == 0) return QStringLiteral("NULL");
        if (i % 3 == 1 && i % 4 == 1) return QString();
        return QStringLiteral("Año '%1' \"ñ\" \\x{a,b}").arg(i);
    }
    static VariantList Row(int i)
    {
        const bool null = i % 3 == 2;
        return {Variant(i),
                null ? Variant::Null() : Variant(Text(i)),
                null ? Variant::Null() : Variant(Money::FromUnits(i * 12345 - 7)),
                null ? Variant::Null() : Variant(QDateTime(QDate(2026, 1, 1).addDays(i), QTime(10, 30, 15, 250))),
                null ? Variant::Null() : Variant(i * 0.5),
                null ? Variant::Null() : Variant(QByteArray("\0\1x", 3) + QByteArray::number(i))};
    }

    QList<VariantList> ReadAll()
    {
        TkxConnection::Prepared& p =
            conn->Prepare(QStringLiteral("SELECT Id, Texto, Importe, Fecha, Valor, Datos FROM Bulk ORDER BY Id"));
        p.Statement->Execute();
        QList<VariantList> rows;
        while (p.Statement->Next()) {
            VariantList row;
            for (int c = 0; c < 6; ++c) row << p.Statement->Value(c);
            rows << row;
        }
        p.Statement->Reset();
        return rows;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

const QStringList kColumns = {"Id", "Texto", "Importe", "Fecha", "Valor", "Datos"};

TEST_F(BulkInsert, RowsReadBackAsGivenAcrossBatchSizes)
{
    const int perStatement = TkxBulkInserter(*conn, QStringLiteral("Bulk"), kColumns).RowsPerStatement();
    ASSERT_GT(perStatement, 1);
    // None, one, exactly a batch, a batch and a part, several batches.
    for (int count : {0, 1, perStatement, perStatement + 7, 2 * perStatement + 3}) {
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Bulk"));
        {
            TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
            for (int i = 0; i < count; ++i) bulk.Add(Row(i));
            bulk.Flush();
            EXPECT_EQ(bulk.RowsWritten(), count);
        }
        const QList<VariantList> rows = ReadAll();
        ASSERT_EQ(rows.size(), count) << count;
        for (int i = 0; i < count; ++i) {
            const VariantList expected = Row(i);
            for (int c = 0; c < 6; ++c) {
                if (c == 3 && !expected[c].IsNull()) // dates read back as dates
                    EXPECT_EQ(rows[i][c].ToDateTime(), expected[c].ToDateTime()) << i;
                else if (c == 5 && !expected[c].IsNull())
                    EXPECT_EQ(rows[i][c].ToBlob(), expected[c].ToBlob()) << i;
                else
                    EXPECT_EQ(rows[i][c], expected[c]) << "row " << i << " column " << c;
            }
        }
    }
}

TEST_F(BulkInsert, RowsStillGatheredAreWrittenWhenTheInserterGoes)
{
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        for (int i = 0; i < 5; ++i) bulk.Add(Row(i));
    }
    EXPECT_EQ(ReadAll().size(), 5);
}

TEST_F(BulkInsert, JoinsTheCallersTransaction)
{
    EXPECT_THROW(RunInTransaction(*conn,
                                  [&] {
                                      TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
                                      for (int i = 0; i < 1500; ++i) bulk.Add(Row(i));
                                      bulk.Flush();
                                      throw EDatabaseError(QStringLiteral("stop"));
                                  }),
                 EDatabaseError);
    EXPECT_EQ(ReadAll().size(), 0);
}

// A run that has written 1,500 rows into a table analysed empty gathers
// its planner statistics again inside its transaction, its own rows
// counted (the server's catalogue says 1,500 afterwards), and not a second
// time while they count as many rows as it wrote; SQLite keeps none.
TEST_F(BulkInsert, ARunThatGrowsATableGathersItsPlannerStatisticsOnce)
{
    const bool pg = conn->Backend() == TkxBackend::PostgreSQL;
    const auto filas = [&] {
        const QList<VariantList> r =
            KxPreparedRows(*conn, QStringLiteral("SELECT CAST(reltuples AS bigint) FROM pg_class WHERE oid = to_regclass('bulk')"), {});
        return r.isEmpty() ? int64_t(-2) : r.first().first().ToInt64();
    };
    if (pg) {
        // The server's own analysis would hold the table now and then.
        conn->ExecuteDirect(QStringLiteral("ALTER TABLE Bulk SET (autovacuum_enabled = false)"));
        conn->ExecuteDirect(QStringLiteral("ANALYZE Bulk"));
        ASSERT_EQ(filas(), 0);
    }
    RunInTransaction(*conn, [&] {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        for (int i = 0; i < 1500; ++i) bulk.Add(Row(i));
        bulk.Flush();
        EXPECT_EQ(KxRefreshGrownStatistics(*conn, QStringLiteral("Bulk"), 1500), pg);
        if (pg) EXPECT_EQ(filas(), 1500);
        EXPECT_FALSE(KxRefreshGrownStatistics(*conn, QStringLiteral("Bulk"), 1500));
    });
    EXPECT_EQ(ReadAll().size(), 1500);
}

TEST_F(BulkInsert, ARowOfAnotherLengthIsRefusedAndAddsNothing)
{
    TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
    EXPECT_THROW(bulk.Add({Variant(1), Variant(QStringLiteral("x"))}), EDatabaseError);
    bulk.Add(Row(1));
    bulk.Flush();
    EXPECT_EQ(ReadAll().size(), 1);
    EXPECT_THROW(TkxBulkInserter(*conn, QStringLiteral("Bulk"), {}), EDatabaseError);
}

TEST_F(BulkInsert, ADatabaseErrorReachesTheCaller)
{
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        bulk.Add(Row(1));
        bulk.Add(Row(1)); // the same key twice
        EXPECT_THROW(bulk.Flush(), EDBEngineError);
    }
    // A batch that fails while the program goes on with the next ones:
    // its error comes by Flush at the latest, and the connection serves on.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM Bulk"));
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        const int per = bulk.RowsPerStatement();
        EXPECT_THROW(
            {
                for (int i = 0; i < per; ++i) bulk.Add(Row(i));
                bulk.Add(Row(0)); // the second batch holds a key of the first
                for (int i = per + 1; i < 3 * per; ++i) bulk.Add(Row(i));
                bulk.Flush();
            },
            EDBEngineError);
    }
    EXPECT_EQ(ReadAll().size(), TkxBulkInserter(*conn, QStringLiteral("Bulk"), kColumns).RowsPerStatement());
}

// Rows changed by key, in batches of every size, the texts and numbers
// checked null or not: the rows whose checks still hold take the new
// values, the one whose text changed since keeps its own, and the count
// tells.
TEST_F(BulkInsert, RowsChangedByKeyOnlyWhereTheirChecksStillHold)
{
    const int count = 2 * 1000 + 3; // past a batch of either backend
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        for (int i = 0; i < count; ++i) bulk.Add(Row(i));
        bulk.Flush();
    }
    const auto cambio = [](int i) { return Money::FromUnits(i * 7 + 3); };
    int64_t cambiadas = 0;
    RunInTransaction(*conn, [&] {
        TkxBulkUpdater bulk(*conn, QStringLiteral("Bulk"), {QStringLiteral("Id")},
                            {QStringLiteral("Importe"), QStringLiteral("Texto")}, {QStringLiteral("Texto"), QStringLiteral("Valor")});
        for (int i = 0; i < count; ++i) {
            const VariantList r = Row(i);
            // Row 5 was read with another text.
            bulk.Add({r[0], i == 5 ? Variant(QStringLiteral("otro")) : r[1], r[4], Variant(cambio(i)),
                      Variant(QStringLiteral("N%1").arg(i))});
        }
        EXPECT_GT(bulk.Pending(), 0);
        cambiadas = bulk.Flush();
        EXPECT_EQ(bulk.Pending(), 0);
    });
    EXPECT_EQ(cambiadas, count - 1);
    const QList<VariantList> rows = ReadAll();
    ASSERT_EQ(rows.size(), count);
    for (int i = 0; i < count; ++i) {
        const VariantList r = Row(i);
        if (i == 5) {
            EXPECT_EQ(rows[i][1], r[1]);
            EXPECT_EQ(rows[i][2], r[2]);
        } else {
            EXPECT_EQ(rows[i][1].ToString(), QStringLiteral("N%1").arg(i)) << i;
            EXPECT_EQ(rows[i][2].ToMoney(), cambio(i)) << i;
        }
    }
    EXPECT_THROW(TkxBulkUpdater(*conn, QStringLiteral("Bulk"), {}, {QStringLiteral("Texto")}), EDatabaseError);
    TkxBulkUpdater bulk(*conn, QStringLiteral("Bulk"), {QStringLiteral("Id")}, {QStringLiteral("Texto")});
    EXPECT_THROW(bulk.Add({Variant(1)}), EDatabaseError);
    EXPECT_EQ(bulk.Pending(), 0);
}

// A fixed condition on the table's own columns picks, with the keys, the
// rows changed: those whose value (here: null or below 100) meets it take
// the new one, the others keep theirs, and the count tells; across full
// and partial batches of either backend.
TEST_F(BulkInsert, RowsChangedByKeyOnlyWhereTheConditionHolds)
{
    const int count = 2 * 1000 + 3;
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        for (int i = 0; i < count; ++i) bulk.Add(Row(i));
        bulk.Flush();
    }
    int64_t cambiadas = 0;
    RunInTransaction(*conn, [&] {
        TkxBulkUpdater bulk(*conn, QStringLiteral("Bulk"), {QStringLiteral("Id")}, {QStringLiteral("Texto")}, {},
                            QStringLiteral("Valor IS NULL OR Valor < 100"));
        for (int i = 0; i < count; ++i) bulk.Add({Variant(i), Variant(QStringLiteral("N%1").arg(i))});
        cambiadas = bulk.Flush();
    });
    // Valor is i * 0.5, null for every i % 3 == 2: below 100 up to i = 199.
    int esperadas = 0;
    for (int i = 0; i < count; ++i) esperadas += (i % 3 == 2 || i < 200) ? 1 : 0;
    EXPECT_EQ(cambiadas, esperadas);
    const QList<VariantList> rows = ReadAll();
    ASSERT_EQ(rows.size(), count);
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 2 || i < 200) EXPECT_EQ(rows[i][1].ToString(), QStringLiteral("N%1").arg(i)) << i;
        else EXPECT_EQ(rows[i][1], Row(i)[1]) << i;
    }
}

// The texts of a list (quotes, backslashes, braces, commas, accents, a
// line break, "NULL") bound as one parameter pick their rows and no other.
TEST_F(BulkInsert, AListOfTextsBoundAsOneParameterPicksItsRows)
{
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        for (int i = 0; i < 12; ++i) bulk.Add(Row(i));
        bulk.Flush();
    }
    const TkxDialect& d = conn->Dialect();
    const QString sql = QStringLiteral("SELECT Id FROM Bulk WHERE %1 ORDER BY Id")
                            .arg(d.InTextList(QStringLiteral("Texto"), QStringLiteral(":LISTA")));
    const auto ids = [&](const QStringList& textos) {
        QStringList out;
        for (const VariantList& r : KxPreparedRows(*conn, sql, {{QStringLiteral("LISTA"), Variant(d.TextListValue(textos))}}))
            out << r.value(0).ToString();
        return out;
    };
    // Rows 0, 3, 6 and 9 hold "NULL", 4, 7 and 10 quotes, backslashes,
    // braces and a comma.
    EXPECT_EQ(ids({Text(4), Text(7)}), (QStringList{"4", "7"}));
    EXPECT_EQ(ids({QStringLiteral("NULL")}), (QStringList{"0", "3", "6", "9"}));
    EXPECT_EQ(ids({Text(4).left(6), QStringLiteral("{a,b}")}), QStringList());
    EXPECT_EQ(ids({}), QStringList());
    EXPECT_EQ(ids({QStringLiteral("x\ny"), Text(10)}), (QStringList{"10"}));
}

// Whole numbers bound as one parameter (their texts) pick the rows of an
// integer key, negative and large ones too, and no other.
TEST_F(BulkInsert, AListOfWholeNumbersBoundAsOneParameterPicksItsRows)
{
    {
        TkxBulkInserter bulk(*conn, QStringLiteral("Bulk"), kColumns);
        for (int i : {-7, 0, 3, 12, 40, 2147483647}) bulk.Add(Row(i));
        bulk.Flush();
    }
    const TkxDialect& d = conn->Dialect();
    const QString sql = QStringLiteral("SELECT Id FROM Bulk WHERE %1 ORDER BY Id")
                            .arg(d.InIntegerList(QStringLiteral("Id"), QStringLiteral(":LISTA")));
    const auto ids = [&](const QStringList& numeros) {
        QStringList out;
        for (const VariantList& r : KxPreparedRows(*conn, sql, {{QStringLiteral("LISTA"), Variant(d.TextListValue(numeros))}}))
            out << r.value(0).ToString();
        return out;
    };
    EXPECT_EQ(ids({"40", "3", "5"}), (QStringList{"3", "40"}));
    EXPECT_EQ(ids({"-7", "2147483647", "0"}), (QStringList{"-7", "0", "2147483647"}));
    EXPECT_EQ(ids({"4"}), QStringList());
    EXPECT_EQ(ids({}), QStringList());
}

} // namespace

// Records a table query posts while a TkxBatchedInserts stands: kept until
// Flush; written with the columns each has (one without a value takes the
// column's default); one whose key the database fills written at once,
// after those kept; those not flushed dropped when it goes, the query then
// writing its own inserts again.
TEST_F(BulkInsert, RecordsOfATableQueryAreKeptAndWrittenTogether)
{
    const TkxDialect& d = conn->Dialect();
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE Lote (%1, Texto %2, Estado %3 DEFAULT 7)")
                            .arg(d.IdentityColumn(QStringLiteral("Id"), TFieldType::Integer, true), d.ColumnType(TFieldType::String, 20),
                                 d.ColumnType(TFieldType::Integer)));
    TkxTableQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT Id, Texto, Estado FROM Lote"));
    q.SetPrimaryKeyFields(QStringLiteral("Id"));
    q.Open();
    const auto post = [&](int id, const char* texto, int estado) {
        q.Append();
        if (id) q.FieldByName(QStringLiteral("Id"))->SetValue(Variant(id));
        q.FieldByName(QStringLiteral("Texto"))->SetValue(QString::fromLatin1(texto));
        if (estado) q.FieldByName(QStringLiteral("Estado"))->SetValue(Variant(estado));
        q.Post();
    };
    const auto filas = [&] { return KxQueryRows(*conn, QStringLiteral("SELECT Id, Texto, Estado FROM Lote WHERE Id > 100 ORDER BY Id"), true); };
    const auto cuantas = [&] { return KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Lote")).value(0); };
    {
        TkxBatchedInserts lote(q);
        post(101, "a", 1);
        post(102, "b", 0);
        post(103, "c", 3);
        EXPECT_EQ(lote.Pending(), 3);
        EXPECT_EQ(cuantas(), QStringLiteral("0"));
        lote.Flush();
        EXPECT_EQ(lote.Pending(), 0);
        EXPECT_EQ(filas(), (QStringList{"101|a|1", "102|b|7", "103|c|3"}));
        post(104, "d", 4);
        // The database numbers this one (on SQLite after the highest key):
        // the one kept before goes first.
        post(0, "e", 5);
        EXPECT_EQ(lote.Pending(), 0);
        EXPECT_EQ(cuantas(), QStringLiteral("5"));
        post(105, "f", 6);
    }
    EXPECT_EQ(cuantas(), QStringLiteral("5"));
    post(106, "g", 6);
    EXPECT_EQ(cuantas(), QStringLiteral("6"));
}

// Changed records a table query posts while a TkxBatchedUpdates stands:
// kept until Flush, those changing the same columns together, each found by
// its key and the values it replaces (a null replaced too); a row changed
// meanwhile by another statement is left alone and Flush says so; a record
// posted twice before a Flush is refused; when it goes the query writes
// its own updates again.
TEST_F(BulkInsert, ChangedRecordsOfATableQueryAreKeptAndWrittenTogether)
{
    for (int i = 1; i <= 4; ++i)
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Bulk (Id, Texto, Valor) VALUES (%1, %2, %3)")
                                .arg(i)
                                .arg(i == 3 ? QStringLiteral("NULL") : QStringLiteral("'t%1'").arg(i))
                                .arg(i * 10));
    TkxTableQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT Id, Texto, Valor FROM Bulk ORDER BY Id"));
    q.SetPrimaryKeyFields(QStringLiteral("Id"));
    q.Open();
    const auto cambiar = [&](int fila, const Variant& texto, const Variant& valor) {
        q.SetRecNo(fila);
        q.Edit();
        if (!texto.IsEmpty()) q.FieldByName(QStringLiteral("Texto"))->SetValue(texto);
        if (!valor.IsEmpty()) q.FieldByName(QStringLiteral("Valor"))->SetValue(valor);
        q.Post();
    };
    const auto filas = [&] { return KxQueryRows(*conn, QStringLiteral("SELECT Id, Texto, Valor FROM Bulk ORDER BY Id"), true); };
    const QStringList antes = filas();
    conn->BeginTrans();
    {
        TkxBatchedUpdates lote(q);
        cambiar(1, Variant(QStringLiteral("uno")), Variant());
        cambiar(2, Variant(), Variant(21));
        cambiar(3, Variant(QStringLiteral("tres")), Variant(31)); // from null
        EXPECT_EQ(lote.Pending(), 3);
        EXPECT_EQ(filas(), antes);
        EXPECT_THROW(cambiar(1, Variant(QStringLiteral("otra vez")), Variant()), EDatabaseError);
        q.Cancel();
        EXPECT_TRUE(lote.Flush());
        EXPECT_EQ(lote.Pending(), 0);
        EXPECT_EQ(filas(), (QStringList{"1|uno|10", "2|t2|21", "3|tres|31", "4|t4|40"}));
        // Changed behind the query's back: left alone, and told.
        conn->ExecuteDirect(QStringLiteral("UPDATE Bulk SET Valor = 44 WHERE Id = 4"));
        cambiar(4, Variant(), Variant(45));
        cambiar(2, Variant(QStringLiteral("dos")), Variant());
        EXPECT_FALSE(lote.Flush());
        EXPECT_EQ(filas(), (QStringList{"1|uno|10", "2|dos|21", "3|tres|31", "4|t4|44"}));
        cambiar(1, Variant(QStringLiteral("sin escribir")), Variant());
    }
    EXPECT_EQ(filas().first(), QStringLiteral("1|uno|10"));
    q.Close();
    q.Open();
    cambiar(1, Variant(QStringLiteral("directo")), Variant());
    EXPECT_EQ(filas().first(), QStringLiteral("1|directo|10"));
    conn->CommitTrans();
}
