/*
 * Tests the database layer on a real test database, PostgreSQL or SQLite according to the test
 * setup. The DBLayer fixture connects, creates the tables Articulos and Notas in the column types
 * of the dialect, and closes the connection after each test. Rows usually go in through
 * AddArticulo, a command with bound parameters, and are read or changed through the table query of
 * OpenArticulos. Changes are often checked with a second query, so that the stored rows are
 * compared and not the first query's buffer. Two tests work without the fixture: one looks at file
 * permissions, the other cuts a connection through a socket proxy.
 */
#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxExceptions.h"
#include "support/kxTestConnection.h"

#include "framework/data/kxDBErr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "support/kxTestTrace.h"
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {


class DBLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        // Type names and the identity column come from the dialect, so the same statements create
        // the tables on either backend.
        const TkxDialect& d = conn->Dialect();
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Articulos (Empresa SMALLINT NOT NULL, Codigo %1 NOT NULL, "
                                           "Descripcion %2, Precio %3, Peso %4, Alta %5, Foto %6, "
                                           "PRIMARY KEY (Empresa, Codigo))")
                                .arg(d.ColumnType(TFieldType::String, 20), d.ColumnType(TFieldType::String, 60),
                                     d.ColumnType(TFieldType::BCD), d.ColumnType(TFieldType::Float),
                                     d.ColumnType(TFieldType::DateTime), d.ColumnType(TFieldType::Blob)));
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Notas (%1, Texto %2)")
                                .arg(d.IdentityColumn(QStringLiteral("Id"), TFieldType::Integer, true), d.ColumnType(TFieldType::String, 40)));
    }
    void TearDown() override
    {
        conn.reset();
    }

    // The price is a text so that its decimals reach Money exactly; it must be a valid number, as
    // the parsed result is dereferenced directly. Each row gets the same Alta, 2026-12-14
    // 09:30:15.250, which other tests read back down to the milliseconds. Exactly one row must be
    // affected.
    void AddArticulo(int empresa, const QString& codigo, const QString& desc, const char* precio)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO Articulos (Empresa, Codigo, Descripcion, Precio, Alta) "
                                          "VALUES (:E, :C, :D, :P, :A)"));
        cmd.ParamByName(QStringLiteral("E")).SetValue(empresa);
        cmd.ParamByName(QStringLiteral("C")).SetValue(codigo);
        cmd.ParamByName(QStringLiteral("D")).SetValue(desc);
        cmd.ParamByName(QStringLiteral("P")).SetValue(*Money::FromSqlText(QString::fromLatin1(precio)));
        cmd.ParamByName(QStringLiteral("A")).SetValue(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15, 250)));
        EXPECT_EQ(cmd.Execute(), 1);
    }

    // The text is set before its parameter is looked up by name, and the key fields before the
    // opening. ORDER BY Codigo makes positions predictable: First is the lowest code and Last the
    // highest, which the tests use instead of searching.
    std::unique_ptr<TkxTableQuery> OpenArticulos(TkxConnection* c, int empresa)
    {
        auto q = std::make_unique<TkxTableQuery>();
        q->SetName(QStringLiteral("dcArticulos"));
        q->SetConnection(c);
        q->SetTableName(QStringLiteral("Articulos"));
        q->SetSQLText(QStringLiteral("SELECT * FROM Articulos WHERE Empresa = :PARAM_EMPRESA ORDER BY Codigo"));
        q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(empresa);
        q->SetPrimaryKeyFields(QStringLiteral("Empresa;Codigo"));
        q->Open();
        return q;
    }

    // Declared before the connection, so it is destroyed after it. TearDown closes the connection
    // earlier still, while the database is there.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(DBLayer, QueryReadsTypedValuesAndReusesItsStatement)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Año €"), "12.3456");
    AddArticulo(1, QStringLiteral("B2"), QStringLiteral("Otro"), "-0.5");
    // The third row repeats the code A1 under company 2. If the parameter were not applied, the
    // first count would be 3 instead of 2.
    AddArticulo(2, QStringLiteral("A1"), QStringLiteral("Otra empresa"), "1");
    auto q = OpenArticulos(conn.get(), 1);
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Año €"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Precio"))->DataType(), TFieldType::BCD);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Precio"))->AsCurrency().ToSqlText(), QStringLiteral("12.3456"));
    // The milliseconds must survive the trip to the server and back, on both backends.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Alta"))->AsDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15, 250)));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("Peso"))->IsNull());
    // Values taken from the rows keep their texts after the query lets its rows go.
    const Variant kept = q->FieldByName(QStringLiteral("Descripcion"))->Value();
    const Variant keptKey = q->FieldByName(QStringLiteral("Codigo"))->Value();
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Precio"))->AsCurrency(), *Money::FromSqlText(u"-0.5"));
    // The same text runs again with another value on the prepared statement.
    q->Close();
    EXPECT_EQ(kept.ToString(), QStringLiteral("Año €"));
    EXPECT_EQ(keptKey, Variant(QStringLiteral("A1")));
    q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(2);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Otra empresa"));
    // Changing the text closes the query.
    q->SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM Articulos"));
    EXPECT_FALSE(q->Active());
}

TEST_F(DBLayer, ValuesWithQuotesAndSqlTravelAsParameters)
{
    const QString nasty = QStringLiteral("O'Brien'; DROP TABLE Articulos; --");
    // The quote and the semicolons would end the literal if the value were pasted into the text.
    // Finding the row by the same value shows that it was stored and compared unchanged.
    AddArticulo(1, QStringLiteral("X"), nasty, "1");
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT Codigo FROM Articulos WHERE Descripcion = :D"));
    q.ParamByName(QStringLiteral("D")).SetValue(nasty);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("X"));
}

TEST_F(DBLayer, TableQueryInsertsUpdatesAndDeletesByKey)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "10");
    auto q = OpenArticulos(conn.get(), 1);
    q->Append();
    q->FieldByName(QStringLiteral("Empresa"))->SetValue(1);
    q->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("C3"));
    q->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(*Money::FromSqlText(u"3.3333"));
    // The length 3 is passed explicitly because the first byte is zero, and a plain C string would
    // end there.
    q->FieldByName(QStringLiteral("Foto"))->SetValue(QByteArray("\x00\x01\xff", 3));
    q->Post();
    // The cursor goes back to A1, the lowest code, so the edit and the key values checked below
    // belong to that row and not to the one just added.
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Uno cambiado"));
    q->Post();
    EXPECT_EQ(q->GetPKValues(), VarArrayOf({1, QStringLiteral("A1")}));

    // A second query reads what the database holds; the first would show its own buffer even if
    // nothing had been written.
    auto check = OpenArticulos(conn.get(), 1);
    ASSERT_EQ(check->RecordCount(), 2);
    EXPECT_EQ(check->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Uno cambiado"));
    check->Last();
    EXPECT_EQ(check->FieldByName(QStringLiteral("Precio"))->AsCurrency().ToSqlText(), QStringLiteral("3.3333"));
    EXPECT_EQ(check->FieldByName(QStringLiteral("Foto"))->Value().ToBlob(), QByteArray("\x00\x01\xff", 3));

    // Last is C3, the row posted through this same query. Deleting it works without a refresh in
    // between.
    q->Last();
    q->Delete();
    EXPECT_EQ(OpenArticulos(conn.get(), 1)->RecordCount(), 1);
}

// The edit buffer shares the texts read into the rows: the record keeps
// them, and the texts typed, through cancels, posts, edits again and a close
// in the middle of an edit.
TEST_F(DBLayer, AnEditKeepsTheTextsReadAndTypedThroughCancelPostAndClose)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "10");
    AddArticulo(1, QStringLiteral("A2"), QStringLiteral("Dos"), "20");
    auto q = OpenArticulos(conn.get(), 1);
    TField* codigo = q->FieldByName(QStringLiteral("Codigo"));
    TField* descripcion = q->FieldByName(QStringLiteral("Descripcion"));
    // Both texts are read through the fields each time, so the same lambda shows the edit buffer
    // during an edit and the stored record outside one.
    const auto row = [&] { return codigo->AsString() + u'|' + descripcion->AsString(); };
    q->Edit();
    EXPECT_EQ(row(), QStringLiteral("A1|Uno"));
    descripcion->SetAsString(QStringLiteral("Uno cambiado"));
    q->Cancel();
    EXPECT_EQ(row(), QStringLiteral("A1|Uno"));
    q->Edit();
    descripcion->SetAsString(QStringLiteral("Nuevo"));
    q->Post();
    EXPECT_EQ(row(), QStringLiteral("A1|Nuevo"));
    // The typed text is the record's now: edited and cancelled twice, then
    // posted with the other text changed.
    for (int n = 0; n < 2; ++n) {
        q->Edit();
        EXPECT_EQ(row(), QStringLiteral("A1|Nuevo")) << n;
        q->Cancel();
    }
    q->Edit();
    // Only the price changes in this edit, so the text must come through the post without having
    // been set again.
    q->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(Money::FromInt(11));
    q->Post();
    EXPECT_EQ(row(), QStringLiteral("A1|Nuevo"));
    q->Next();
    q->Edit();
    descripcion->SetAsString(QStringLiteral("Dos cambiado"));
    // Closing in the middle of an edit discards it: after the reopen, A2 still reads "Dos" and 20.
    q->Close();
    q->Open();
    const QStringList expected{"A1|Nuevo|11", "A2|Dos|20"};
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << row() + u'|' + q->FieldByName(QStringLiteral("Precio"))->AsCurrency().ToSqlText();
    EXPECT_EQ(rows, expected);
}

TEST_F(DBLayer, RowChangedMeanwhileIsNotOverwritten)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "10");
    auto other = KxConnectTestDatabase(db);
    auto mine = OpenArticulos(conn.get(), 1);
    // Both queries are opened before either writes, so each holds the row as it was at first, with
    // the description "Uno".
    auto theirs = OpenArticulos(other.get(), 1);

    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("De otro usuario"));
    theirs->Post();

    mine->Edit();
    mine->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Mío"));
    // The update looks for the row with the old value of the changed column as well as its key.
    // "Uno" is no longer stored, so no row matches and the post fails instead of overwriting.
    EXPECT_THROW(mine->Post(), EDBRowNotFound);
    EXPECT_EQ(mine->State(), TDataSetState::Edit); // nothing lost: the user's change is still there
    mine->Cancel();

    // A change of another column by the other user does not block this one.
    mine->Refresh();
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(Money::FromInt(99));
    theirs->Post();
    mine->Edit();
    mine->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Mío"));
    // Only the description has changed here, so the price, 99 by now, is not compared. Both users'
    // changes are kept, as the check below shows.
    mine->Post();
    auto check = OpenArticulos(conn.get(), 1);
    EXPECT_EQ(check->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Mío"));
    EXPECT_EQ(check->FieldByName(QStringLiteral("Precio"))->AsCurrency(), Money::FromInt(99));

    // Deleting a row that another user deleted meanwhile fails too.
    theirs->Refresh();
    theirs->Delete();
    // The row is still in this query's buffer although it has gone from the table. The delete
    // affects no row and must report that rather than pass in silence.
    EXPECT_THROW(mine->Delete(), EDBRowNotFound);
    other.reset();
}

// Updates of one shape (the same columns changed, the same values to
// match null or not) share one statement, each with its own values; a
// shape that differs, or a field list that changed, gets its own.
TEST_F(DBLayer, UpdatesOfOneShapeShareTheirStatementNotTheirValues)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "10");
    AddArticulo(1, QStringLiteral("A2"), QStringLiteral("Dos"), "20");
    AddArticulo(1, QStringLiteral("A3"), QStringLiteral("Tres"), "30");
    // The null is written before the query opens, so the query holds null as the old value of A2.
    conn->ExecuteDirect(QStringLiteral("UPDATE Articulos SET Descripcion = NULL WHERE Codigo = 'A2'"));
    auto q = OpenArticulos(conn.get(), 1);
    // Changes two columns of the row with the given code and posts. A failed ASSERT inside leaves
    // only this lambda, not the test, so later calls would still run.
    const auto set = [&](const char* codigo, const char* desc, int precio) {
        ASSERT_TRUE(q->Locate(QStringLiteral("Codigo"), QString::fromLatin1(codigo)));
        q->Edit();
        q->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString::fromLatin1(desc));
        q->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(Money::FromInt(precio));
        q->Post();
    };
    set("A1", "Uno bis", 11);
    set("A2", "Dos bis", 22); // from null: matched with IS NULL
    set("A3", "Tres bis", 33);
    set("A1", "Uno ter", 111);
    auto check = OpenArticulos(conn.get(), 1);
    const char* expected[][2] = {{"Uno ter", "111"}, {"Dos bis", "22"}, {"Tres bis", "33"}};
    for (const auto& [desc, precio] : expected) {
        EXPECT_EQ(check->FieldByName(QStringLiteral("Descripcion"))->AsString(), QString::fromLatin1(desc));
        EXPECT_EQ(check->FieldByName(QStringLiteral("Precio"))->AsCurrency().ToSqlText(), QString::fromLatin1(precio));
        check->Next();
    }
    // A row changed meanwhile is still not overwritten by a known shape.
    conn->ExecuteDirect(QStringLiteral("UPDATE Articulos SET Precio = 5 WHERE Codigo = 'A3'"));
    // The query still believes the price is 33 while the table has 5, so the comparison of old
    // values fails. The record stays in edit, hence the Cancel.
    EXPECT_THROW(set("A3", "Tres ter", 333), EDBRowNotFound);
    q->Cancel();

    // Fewer fields, in another order: the statements follow them.
    q->Close();
    q->SetSQLText(QStringLiteral("SELECT Precio, Codigo, Empresa FROM Articulos WHERE Empresa = :PARAM_EMPRESA ORDER BY Codigo"));
    q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetValue(1);
    q->SetPrimaryKeyFields(QStringLiteral("Empresa;Codigo"));
    // The price is now the first field and the description is gone. A statement kept from the
    // earlier field list would bind values to the wrong columns, so the description is checked
    // afterwards too.
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(Money::FromInt(7));
    q->Post();
    check = OpenArticulos(conn.get(), 1);
    EXPECT_EQ(check->FieldByName(QStringLiteral("Precio"))->AsCurrency(), Money::FromInt(7));
    EXPECT_EQ(check->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Uno ter"));
}

TEST_F(DBLayer, DuplicateKeyAndIdentityValues)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "1");
    auto q = OpenArticulos(conn.get(), 1);
    q->Append();
    q->FieldByName(QStringLiteral("Empresa"))->SetValue(1);
    q->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("A1"));
    // A key violation has its own exception type, so callers can tell it from other failures. The
    // new record stays pending until it is cancelled.
    EXPECT_THROW(q->Post(), EDBDuplicateKey);
    q->Cancel();

    TkxTableQuery notas;
    notas.SetConnection(conn.get());
    notas.SetSQLText(QStringLiteral("SELECT * FROM Notas"));
    notas.SetPrimaryKeyFields(QStringLiteral("Id"));
    notas.Open();
    for (const char* t : {"uno", "dos"}) {
        notas.Append();
        notas.FieldByName(QStringLiteral("Texto"))->SetAsString(QString::fromLatin1(t));
        notas.Post();
    }
    // No refresh has happened yet: the number generated by the database for the second note must
    // come back with the post. The edit that follows needs it as its key.
    EXPECT_EQ(notas.FieldByName(QStringLiteral("Id"))->AsInteger(), 2);
    notas.Edit();
    notas.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("dos bis"));
    notas.Post();
    notas.Refresh();
    ASSERT_TRUE(notas.Locate(QStringLiteral("Id"), 2));
    EXPECT_EQ(notas.FieldByName(QStringLiteral("Texto"))->AsString(), QStringLiteral("dos bis"));
}

TEST_F(DBLayer, TransactionsRollBack)
{
    conn->BeginTrans();
    EXPECT_TRUE(conn->InTransaction());
    // The insert runs on the connection that opened the transaction, so the rollback has to remove
    // it; the repeat with a commit shows that the same steps do store it.
    AddArticulo(1, QStringLiteral("T"), QStringLiteral("Temporal"), "1");
    conn->RollbackTrans();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(OpenArticulos(conn.get(), 1)->RecordCount(), 0);
    conn->BeginTrans();
    AddArticulo(1, QStringLiteral("T"), QStringLiteral("Temporal"), "1");
    conn->CommitTrans();
    EXPECT_EQ(OpenArticulos(conn.get(), 1)->RecordCount(), 1);
}

// A statement's rows read one at a time: typed as a query types them (an
// expression by the type given), its parameters bound by name.
TEST_F(DBLayer, RowsReadOneAtATimeAreTypedAndBoundByName)
{
    AddArticulo(1, QStringLiteral("B"), QStringLiteral("Segundo"), "2.5");
    AddArticulo(1, QStringLiteral("A"), QStringLiteral("Primero"), "1.0001");
    AddArticulo(2, QStringLiteral("C"), QStringLiteral("Otra empresa"), "9");
    TkxSQLParamList params;
    // Add stores the value and returns the text that stands for it in the statement. Only that
    // text is joined into the SQL, never the value.
    const QString empresa = params.Add(Variant(1));
    QStringList filas;
    KxPreparedEachRow(*conn, QStringLiteral("SELECT Codigo, Precio * 2, Alta, Descripcion FROM Articulos WHERE Empresa = ") + empresa +
                                 QStringLiteral(" ORDER BY Codigo"),
                      params, {TFieldType::String, TFieldType::BCD, TFieldType::DateTime}, [&](const TkxDbStatement& st) {
                          filas << st.Value(0).ToString() + u'|' + st.Value(1).ToMoney().ToSqlText() + u'|' +
                                       st.Value(2).ToDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + u'|' +
                                       st.Value(3).ToString();
                      });
    EXPECT_EQ(filas, QStringList({QStringLiteral("A|2.0002|2026-12-14 09:30:15.250|Primero"),
                                  QStringLiteral("B|5|2026-12-14 09:30:15.250|Segundo")}));
}

// On PostgreSQL a read snapshot's transaction has its own work memory and
// no compiling of its statements to machine code; the session's settings
// are back after it.
TEST_F(DBLayer, ReadSnapshotHasItsOwnSettingsForItsTransactionOnly)
{
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "settings of the PostgreSQL server";
    // The settings are read with a query on the same connection, so inside the snapshot they are
    // those of its transaction and outside those of the session.
    const auto valor = [&](const char* ajuste) {
        return KxPreparedRows(*conn, QStringLiteral("SELECT current_setting('%1')").arg(QLatin1String(ajuste)), {}).value(0).value(0).ToString();
    };
    // The session gets values different from the snapshot's, so both the change and the return to
    // them can be seen.
    conn->ExecuteDirect(QStringLiteral("SET jit = on"));
    conn->ExecuteDirect(QStringLiteral("SET work_mem = '4MB'"));
    QStringList dentro;
    RunInReadSnapshot(*conn, [&] { dentro << valor("jit") << valor("work_mem"); });
    EXPECT_EQ(dentro, QStringList({QStringLiteral("off"), QStringLiteral("64MB")}));
    EXPECT_EQ(QStringList({valor("jit"), valor("work_mem")}), QStringList({QStringLiteral("on"), QStringLiteral("4MB")}));
}

// A date column read as the date it holds, without a date and time of its
// own: the day as written, also at the end of a day and in the hour the
// local clocks skip in spring; a null no date.
TEST_F(DBLayer, DateColumnsReadAsTheirDays)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Articulos (Empresa, Codigo, Alta) VALUES (1, 'A', '2026-01-01 00:00:00'), "
                                       "(1, 'B', '2026-12-31 23:59:59.999'), (1, 'C', '2026-03-29 02:30:00'), (1, 'D', NULL)"));
    TkxSQLParamList params(QStringLiteral("d"));
    QStringList dias;
    KxPreparedEachRow(*conn, QStringLiteral("SELECT Codigo, Alta FROM Articulos ORDER BY Codigo"), params, {}, [&](const TkxDbStatement& st) {
        // A null gives an invalid date, which is written as "none" here. The hour 02:30 of 29
        // March 2026 does not exist on central European clocks; a conversion through local time
        // could shift it, while the stored day must stay the same.
        const QDate d = st.DateValue(1);
        dias << st.Value(0).ToString() + u'=' + (d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("none"));
    });
    EXPECT_EQ(dias, QStringList({QStringLiteral("A=2026-01-01"), QStringLiteral("B=2026-12-31"), QStringLiteral("C=2026-03-29"),
                                 QStringLiteral("D=none")}));
}

// Two connections reading beside each other in one snapshot: what a third
// one commits after they began is in neither's reads, even in a read the
// second one starts only after that commit; both see it once they end. A
// connection in a transaction gets no partner (its partner would not see
// what it wrote), nor a read-only one on SQLite, and a snapshot name that is not one is never put into
// the statement that takes it.
TEST_F(DBLayer, TwoConnectionsReadOneSnapshot)
{
    AddArticulo(1, QStringLiteral("A"), QStringLiteral("Mesa"), "10");
    const auto cuantos = [](TkxConnection& c) {
        return KxPreparedRows(c, QStringLiteral("SELECT count(*) FROM Articulos"), {}).value(0).value(0).ToInt();
    };
    auto escritor = KxTestDatabaseConnection(db);
    escritor->Open();
    // The partner is made before the snapshot begins and must exist on both backends, since this
    // connection can write and is in no transaction.
    const std::unique_ptr<TkxConnection> otra = OpenSnapshotPartner(*conn);
    ASSERT_TRUE(otra);
    std::vector<int> leidos;
    RunInSharedReadSnapshot(*conn, *otra, [&] {
        leidos.push_back(cuantos(*conn));
        escritor->ExecuteDirect(QStringLiteral("INSERT INTO Articulos (Empresa, Codigo, Descripcion) VALUES (1, 'B', 'Silla')"));
        // The partner's first read comes after the writer's commit, from another thread as in real
        // use. The join comes before the next push_back, so the vector is never touched by two
        // threads at once.
        std::thread hilo([&] { leidos.push_back(cuantos(*otra)); });
        hilo.join();
        leidos.push_back(cuantos(*conn));
    });
    // The three ones are the first connection before the commit, the partner after it, and the
    // first connection again. A partner with a snapshot of its own would have counted 2.
    EXPECT_EQ(leidos, std::vector<int>({1, 1, 1}));
    EXPECT_EQ(cuantos(*conn), 2);
    EXPECT_EQ(cuantos(*otra), 2);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_FALSE(otra->InTransaction());
    conn->BeginTrans();
    EXPECT_FALSE(OpenSnapshotPartner(*conn));
    conn->RollbackTrans();
    // A read-only connection: a read-only partner where the snapshot is
    // handed over (PostgreSQL), none where a write lock would be needed.
    auto lector = KxTestDatabaseConnection(db);
    lector->SetMode(1);
    lector->Open();
    const std::unique_ptr<TkxConnection> otraLectora = OpenSnapshotPartner(*lector);
    // Minus one stands for no partner at all. With PostgreSQL the partner must take over mode 1
    // and not come back able to write.
    EXPECT_EQ(otraLectora ? otraLectora->Mode() : -1, db.Backend() == TkxBackend::PostgreSQL ? 1 : -1);
    EXPECT_EQ(PostgreSQLDialect().SnapshotImport(QStringLiteral("00000003-0000001A-1")),
              QStringLiteral("SET TRANSACTION SNAPSHOT '00000003-0000001A-1'"));
    // A text that does not look like a snapshot name gives an empty statement. The name goes
    // inside quotes in the SQL, so its form is checked rather than escaped.
    EXPECT_EQ(PostgreSQLDialect().SnapshotImport(QStringLiteral("1'; DROP TABLE Articulos; --")), QString());
}

// A connection in read mode (1) reads what others wrote and the database
// refuses its writes; a mode takes effect when the connection connects.
TEST_F(DBLayer, ReadModeConnectsReadOnly)
{
    AddArticulo(1, QStringLiteral("A"), QStringLiteral("Mesa"), "10");
    auto other = KxTestDatabaseConnection(db);
    // The mode is set before Open, because an open connection keeps the mode it connected with.
    other->SetMode(1);
    other->Open();
    EXPECT_EQ(OpenArticulos(other.get(), 1)->RecordCount(), 1);
    TkxDBCommand insert;
    insert.SetConnection(other.get());
    insert.SetCommandText(QStringLiteral("INSERT INTO Articulos (Empresa, Codigo) VALUES (1, 'B')"));
    // A bound command and a direct statement take different ways to the database; the refusal has
    // to hold for both, and the count of rows is checked through the writable connection.
    EXPECT_THROW(insert.Execute(), EDBEngineError);
    EXPECT_THROW(other->ExecuteDirect(QStringLiteral("DELETE FROM Articulos")), EDBEngineError);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM Articulos")), QStringList{"A"});

    // Another mode set on the open connection waits for the next connect.
    other->SetMode(3);
    EXPECT_THROW(other->ExecuteDirect(QStringLiteral("DELETE FROM Articulos")), EDBEngineError);
    other->Close();
    other->Open();
    other->ExecuteDirect(QStringLiteral("DELETE FROM Articulos"));
    EXPECT_TRUE(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM Articulos")).isEmpty());
}

TEST_F(DBLayer, TraceShowsTextTimeAndDashes)
{
    // The capture collects what the trace writes while it exists. The reference lets the test
    // empty the list between steps, so each count covers one action only.
    TkxTraceCapture trace;
    QStringList& lines = trace.Lines;
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "1");
    ASSERT_EQ(lines.size(), 1); // a command: its text only
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("INSERT INTO Articulos")));
    lines.clear();
    auto q = OpenArticulos(conn.get(), 1);
    // A query writes its text, then its time once it has run, then a line of dashes, where the
    // command above wrote a single line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("SELECT * FROM Articulos")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" ms")));
    EXPECT_EQ(lines[2], QStringLiteral("----------------------"));
    lines.clear();
    q->Close();
    // Opening for the field information only runs a marked statement and leaves the query open
    // without rows.
    q->OpenInfoOnly();
    EXPECT_TRUE(lines.value(0).startsWith(QStringLiteral("[InfoQuery]: SELECT")));
    EXPECT_EQ(q->RecordCount(), 0);
    SQLTrace().SetActive(false);
    lines.clear();
    OpenArticulos(conn.get(), 1);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(DBLayer, KeyFieldsMustBeFieldsOfTheQuery)
{
    auto q = OpenArticulos(conn.get(), 1);
    try {
        // The query is open here, so its fields are known and a wrong name can be refused at once.
        // The message names the missing field, not the whole list.
        q->SetPrimaryKeyFields(QStringLiteral("Empresa;Codig"));
        FAIL() << "a missing key field was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("PrimaryKeyField Codig not Found."));
    }
    q->SetPrimaryKeyFields(QString());
    EXPECT_TRUE(q->GetPrimaryKeyList().isEmpty());
    // Without key fields the result still has the shape of an array, so callers need no special
    // case for it.
    EXPECT_TRUE(q->GetPKValues().IsArray());
}

TEST_F(DBLayer, StoredProceduresRunInOneTransaction)
{
    // The procedure is registered on the class under a name, and an object finds it later by that
    // name. It receives the caller's connection, so its commands run inside the transaction that
    // ExecProc opens.
    TkxDBStoredProc::Register(QStringLiteral("ArticuloDoble"), [](TkxConnection& c, TkxParams& p) {
        TkxDBCommand cmd;
        cmd.SetConnection(&c);
        cmd.SetCommandText(QStringLiteral("INSERT INTO Articulos (Empresa, Codigo) VALUES (1, :C)"));
        cmd.ParamByName(QStringLiteral("C")).SetValue(p.ParamByName(QStringLiteral("@Codigo")).Value());
        cmd.Execute();
        cmd.Execute(); // the second insert of the same key fails
    });
    TkxDBStoredProc sp;
    sp.SetConnection(conn.get());
    sp.SetProcedureName(QStringLiteral("ArticuloDoble"));
    sp.AddParameter(QStringLiteral("@Codigo"), QStringLiteral("D"));
    EXPECT_THROW(sp.ExecProc(), EDBDuplicateKey);
    EXPECT_FALSE(conn->InTransaction());
    // The first insert had succeeded, yet no row remains: the failure of the second rolled back
    // both, and the exception still reached the caller.
    EXPECT_EQ(OpenArticulos(conn.get(), 1)->RecordCount(), 0);
    sp.SetProcedureName(QStringLiteral("NoExiste"));
    EXPECT_THROW(sp.ExecProc(), EDBEngineError);
}

TEST_F(DBLayer, DataQueryEventsReachTheHandlerWithTheirCodes)
{
    TkxDataQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT * FROM Notas"));
    q.SetPrimaryKeyFields(QStringLiteral("Id"));
    std::vector<int> codes;
    bool ownHandler = false;
    // Set before the event handlers, so the test would notice if installing those replaced it.
    q.BeforeInsert = [&](TDataSet*) { ownHandler = true; };
    q.SetEventHandlers([&](int code) { codes.push_back(code); });
    q.Open();
    // The whole sequence is compared, so an event that is missing, repeated or out of order fails
    // the test. The list is emptied after each step to keep the steps apart.
    EXPECT_EQ(codes, (std::vector<int>{14, 15, 13}));
    codes.clear();
    q.Append();
    EXPECT_TRUE(ownHandler); // the dataset's own handler runs too
    q.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("x"));
    q.Post();
    EXPECT_EQ(codes, (std::vector<int>{2, 12, 11, 3, 13, 6, 7}));
    codes.clear();
    q.Edit();
    q.Cancel();
    q.Delete();
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 8, 9, 4, 12, 5, 13}));
    EXPECT_EQ(std::string(DataSetEventNames[10]), "OnDataChange");
}

TEST_F(DBLayer, ANewTextGetsTheFieldsOfItsOwnResult)
{
    AddArticulo(1, QStringLiteral("A1"), QStringLiteral("Uno"), "1");
    TkxTableQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("SELECT Codigo FROM Articulos"));
    q.SetPrimaryKeyFields(QStringLiteral("Codigo"));
    q.Open();
    EXPECT_EQ(q.GetPKValues(), Variant(QStringLiteral("A1")));
    // The alias keeps the key field's name but fills it from another column. Fields kept from the
    // first text would have no Precio and a key value of "A1"; fields of the new result give
    // "Uno".
    q.SetSQLText(QStringLiteral("SELECT Descripcion AS Codigo, Precio FROM Articulos"));
    q.Open();
    EXPECT_EQ(q.Fields().size(), 2);
    EXPECT_EQ(q.GetPKValues(), Variant(QStringLiteral("Uno")));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Precio"))->AsCurrency(), Money::FromInt(1));
}

// A statement that runs past its time-out is cancelled with an error: the
// connection's time-out for what it runs itself, a query's or command's own
// for theirs. Each case takes the one second of its time-out.
TEST_F(DBLayer, StatementsPastTheirTimeOutAreCancelled)
{
    // Seconds of work on either backend, far beyond a time-out of one.
    const QString slow = db.Backend() == TkxBackend::PostgreSQL
                             ? QStringLiteral("SELECT pg_sleep(5) AS x")
                             : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000000) "
                                              "SELECT MAX(x) AS x FROM c");
    // Each call makes its own query object, which is gone again when the time-out throws, so the
    // cases share nothing but the connection.
    auto query = [&](int timeout, const QString& sql) {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetCommandTimeout(timeout);
        q.SetSQLText(sql);
        q.Open();
        return q.RecordCount();
    };
    // In the first case the connection's time-out is 1 second; in the others it is 0 and the 1 is
    // given to the query or command, so it is clear whose time-out did the cancelling.
    struct Case {
        const char* name;
        int connectionTimeout;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"the connection's, on what it runs itself", 1, [&] { conn->ExecuteDirect(slow); }},
        {"a query's own", 0, [&] { query(1, slow); }},
        {"a command's own", 0,
         [&] {
             TkxDBCommand cmd;
             cmd.SetConnection(conn.get());
             cmd.SetCommandTimeout(1);
             cmd.SetCommandText(slow);
             cmd.Execute();
         }},
        // The time-out given inside a transaction goes with its rollback:
        // the next statement must get it again.
        {"a query's own, after a rolled back transaction", 0,
         [&] {
             conn->ExecuteDirect(QStringLiteral("SELECT 1"));
             // On PostgreSQL a setting made inside a transaction is undone by its rollback. The
             // second query asks for the same 1 second as the first, so a layer that only
             // remembered the last value sent would skip it, and the slow statement would run on.
             conn->BeginTrans();
             query(1, QStringLiteral("SELECT 1 AS x"));
             conn->RollbackTrans();
             query(1, slow);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->SetCommandTimeout(c.connectionTimeout);
        QElapsedTimer timer;
        timer.start();
        EXPECT_THROW(c.run(), EDBEngineError);
        // The bound is a little under the full second to leave room for the timer's precision. A
        // statement refused for another reason would fail far sooner.
        EXPECT_GE(timer.elapsed(), 900); // cancelled by the clock, not refused at once
        // A case that stopped inside its transaction would leave it open, and the next case would
        // then start in a failed one.
        if (conn->InTransaction()) conn->RollbackTrans();
        conn->SetCommandTimeout(DefaultCommandTimeout);
        EXPECT_EQ(query(DefaultCommandTimeout, QStringLiteral("SELECT 1 AS x")), 1); // the connection goes on
    }
}

TEST_F(DBLayer, TextWithANulIsRefusedNamingItsField)
{
    auto q = OpenArticulos(conn.get(), 1);
    q->Append();
    q->FieldByName(QStringLiteral("Empresa"))->SetValue(1);
    q->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("N1"));
    // The zero character is in the middle of the text. Passed on as a C string it would be cut to
    // "antes" without notice, so the post has to fail and name the column.
    q->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("antes") + QChar(0) + QStringLiteral("después"));
    try {
        q->Post();
        ADD_FAILURE() << "no exception";
    } catch (const EDBEngineError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Descripcion"), Qt::CaseInsensitive)) << e.what();
    }
    q->Cancel();
    EXPECT_EQ(OpenArticulos(conn.get(), 1)->RecordCount(), 0);
}

// The embedded database and the folders made for it are the user's only.
TEST(DBFiles, EmbeddedDatabaseAndErrorLogAreCreatedForTheUserOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("datos/empresa"));
    const QString saved = DatabaseFolder();
    SetDatabaseFolder(folder);
    // With this mask new files would normally come out as 0644 and folders as 0755. Finding 0600
    // and 0700 shows that the code narrows them itself and does not depend on the user's mask.
    const mode_t oldMask = ::umask(022);
    {
        // The files are examined while the connection is open, because SQLite removes the -wal
        // file when the last connection closes.
        TkxConnection c;
        c.SetBackend(TkxBackend::SQLite);
        c.SetDatabase(QStringLiteral("PRIVADA"));
        c.Open();
        c.ExecuteDirect(QStringLiteral("CREATE TABLE t (v INTEGER)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO t VALUES (1)"));
        struct stat st {};
        for (const QString& file : {QStringLiteral("PRIVADA.db"), QStringLiteral("PRIVADA.db-wal")}) {
            SCOPED_TRACE(file.toStdString());
            ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(file)).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        // Neither folder existed before, so the outer one, made only on the way to the inner, must
        // be just as restricted.
        for (const QString& f : {dir.filePath(QStringLiteral("datos")), folder}) {
            ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }
    const QString savedLog = ErrorLogFile();
    const QString log = dir.filePath(QStringLiteral("registro/errores.log"));
    SetErrorLogFile(log);
    WriteErrorLog(QStringLiteral("prueba"));
    // The log file, the mask and the database folder are settings of the whole process, so they
    // are put back before the checks below, where a failed ASSERT would leave the test early.
    SetErrorLogFile(savedLog);
    ::umask(oldMask);
    SetDatabaseFolder(saved);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("registro"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// ------------------------------------------------------------ the connection's state

namespace {

// A stand-in for the test server: a Unix socket in a folder of its own
// that passes every byte on to the server's socket and back. Stop() is the
// server going away (its socket gone, every session cut); Start() its
// return.
class TServerProxy {
public:
    // Target is the path of the server's socket. The port only serves to name the proxy's own
    // socket, so both must use the same one.
    TServerProxy(QString target, int port) : m_target(std::move(target)), m_port(port) { Start(); }
    ~TServerProxy() { Stop(); }
    QString Folder() const { return m_dir.path(); }

    void Start()
    {
        // PostgreSQL clients given a folder as host look in it for a socket of this name, so the
        // folder alone is enough to direct a connection here.
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.%1").arg(m_port)));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // One byte less than the array is copied into a zeroed structure, so the path always ends
        // in a zero.
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 8);
        // Cleared before the thread starts; after an earlier Stop the flag is still true and Run
        // would end at once.
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        // Makes a second call harmless, such as the destructor's after a Stop in the test.
        if (!m_thread.joinable()) return;
        m_stop = true;
        // The thread polls the listener, so it has to end before that is closed. Run closes the
        // sessions' sockets on its way out. The socket file is removed last, since bind in a later
        // Start would fail on an existing path.
        m_thread.join();
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.%1").arg(m_port))).constData());
    }

private:
    void Run()
    {
        std::vector<std::pair<int, int>> pairs; // client, server
        while (!m_stop) {
            // The list is rebuilt on each round: the listener at 0, then two entries for each
            // pair, so pair i has its client at 1 + 2i and its server at 2 + 2i. For pair 1 those
            // are 3 and 4.
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const auto& p : pairs) {
                fds.push_back({p.first, POLLIN, 0});
                fds.push_back({p.second, POLLIN, 0});
            }
            // The wait of 20 ms bounds how long Stop has to wait for the thread to see the flag
            // when no bytes are moving.
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                std::strncpy(addr.sun_path, QFile::encodeName(m_target).constData(), sizeof addr.sun_path - 1);
                // If the real server does not answer, both ends are closed and the client sees its
                // session end, as it would with the server away.
                if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    pairs.emplace_back(client, server);
                } else {
                    ::close(client);
                    ::close(server);
                }
                // The new pair has no entries in fds yet, so the loop below would read past its
                // end; it is served from the next round on.
                continue;
            }
            for (size_t i = 0; i < pairs.size(); ++i) {
                for (int side = 0; side < 2; ++side) {
                    // Hang-ups and errors count as well as data, because the read that follows
                    // then returns 0 or less and so reveals the end of the session.
                    if (!(fds[1 + 2 * i + side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const int from = side == 0 ? pairs[i].first : pairs[i].second;
                    const int to = side == 0 ? pairs[i].second : pairs[i].first;
                    char buffer[65536];
                    const ssize_t n = ::read(from, buffer, sizeof buffer);
                    // An end, an error or a short write on one side cuts both. The sockets are
                    // shut down but not closed here, so their numbers stay reserved until the
                    // cleanup after the loop and no pair can come to point at another connection.
                    if (n <= 0 || ::write(to, buffer, size_t(n)) != n) {
                        ::shutdown(pairs[i].first, SHUT_RDWR);
                        ::shutdown(pairs[i].second, SHUT_RDWR);
                    }
                }
            }
        }
        for (const auto& p : pairs) {
            ::close(p.first);
            ::close(p.second);
        }
    }

    QTemporaryDir m_dir;
    QString m_target;
    int m_port;
    int m_listener = -1;
    // Written by the thread that calls Stop and read by the proxy's own, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// GetConnected answers from the last known state: true while nothing has
// met the server's absence, false once a statement has. CheckConnected asks
// the server (one empty statement): false while it is away, true again
// once it is back (the session opened anew).
TEST(DBConnection, ConnectedReflectsTheLastKnownStateAndTheCheckAsksTheServer)
{
    TkxTestDatabase db;
    TkxConnection conn;
    // A connection never opened is not connected, and the check must not try to open it.
    EXPECT_FALSE(conn.GetConnected());
    EXPECT_FALSE(conn.CheckConnected());
    // SQLite has no server that could go away, so only open and closed are compared and the proxy
    // part is left out.
    if (db.Backend() == TkxBackend::SQLite) {
        auto c = KxConnectTestDatabase(db);
        EXPECT_TRUE(c->GetConnected());
        EXPECT_TRUE(c->CheckConnected());
        c->Close();
        EXPECT_FALSE(c->GetConnected());
        EXPECT_FALSE(c->CheckConnected());
        return;
    }
    const QString host = QString::fromLocal8Bit(qgetenv("PGHOST"));
    const int port = qEnvironmentVariableIntValue("PGPORT");
    // The proxy can only stand in for a socket in a folder, and a host that starts with a slash is
    // such a folder.
    if (!host.startsWith(u'/') || port == 0) GTEST_SKIP() << "the test server is not on a Unix socket";
    TServerProxy proxy(QStringLiteral("%1/.s.PGSQL.%2").arg(host).arg(port), port);
    const TkxConnectParams& p = db.Params();
    conn.SetBackend(p.Backend);
    // Everything is taken from the test database except the server, which is the proxy's folder;
    // its sessions can then be cut without touching the real server.
    conn.SetServer(proxy.Folder());
    conn.SetPort(port);
    conn.SetUserName(p.UserName);
    conn.SetDatabase(p.Database);
    conn.SetSchema(p.Schema);
    conn.SetConnectTimeout(2);
    conn.Open();
    EXPECT_TRUE(conn.GetConnected());
    EXPECT_TRUE(conn.CheckConnected());

    proxy.Stop();
    // Nothing has met the absence yet: the last known state.
    EXPECT_TRUE(conn.GetConnected());
    // The check meets the absence and records it, so GetConnected changes its answer on the next
    // line without asking anyone.
    EXPECT_FALSE(conn.CheckConnected());
    EXPECT_FALSE(conn.GetConnected());
    EXPECT_THROW(conn.ExecuteDirect(QStringLiteral("SELECT 1")), EDBConnectionLost);
    EXPECT_FALSE(conn.GetConnected());

    proxy.Start();
    // The old session was cut for good, so a true answer means that the check has connected again.
    // The statement after it shows that the new session works.
    EXPECT_TRUE(conn.CheckConnected());
    EXPECT_TRUE(conn.GetConnected());
    EXPECT_NO_THROW(conn.ExecuteDirect(QStringLiteral("SELECT 1")));
    // The proxy is declared after the connection and so is destroyed first; closing here ends the
    // session while the proxy still passes bytes on.
    conn.Close();
}
