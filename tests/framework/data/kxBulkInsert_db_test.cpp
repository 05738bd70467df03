// The bulk path: rows of every kind of value written through multi-row
// statements read back as they were given, across full and partial
// batches, inside the caller's transaction; a wrong row is refused; the
// new records of a table query kept and written together.
#include "framework/data/kxBulkInsert.h"

#include "framework/data/kxDB.h"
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
