#include "framework/data/kxDBUtils.h"
#include "framework/data/kxErrors.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

class DBUtilsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        const TkxDialect& d = conn->Dialect();
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Lineas (Serie %1 NOT NULL, Numero INTEGER NOT NULL, "
                                           "NroLinea INTEGER NOT NULL, Texto %2, PRIMARY KEY (Serie, Numero, NroLinea))")
                                .arg(d.ColumnType(TFieldType::String, 2), d.ColumnType(TFieldType::String, 40)));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Lineas VALUES ('A', 1, 10000, 'uno')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Lineas VALUES ('A', 1, 20000, 'dos')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Lineas VALUES ('B', 7, 10000, 'otra')"));
    }
    void TearDown() override
    {
        ErrorReporter() = nullptr;
        query.reset();
        conn.reset();
    }

    // The lines of one document, as a data component's query reads them.
    TkxTableQuery& Lineas()
    {
        query = std::make_unique<TkxTableQuery>();
        query->SetConnection(conn.get());
        query->SetSQLText(QStringLiteral("SELECT * FROM Lineas WHERE Serie = :PARAM_Serie AND Numero = :PARAM_Numero "
                                         "ORDER BY NroLinea"));
        query->SetPrimaryKeyFields(QStringLiteral("Serie;Numero;NroLinea"));
        return *query;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TkxTableQuery> query;
};

} // namespace

TEST_F(DBUtilsDb, KeyNamesAndValuesOfATableQuery)
{
    TkxTableQuery& q = Lineas();
    ASSERT_TRUE(LocateKeyValues(&q, VarArrayOf({"A", 1}), QString()));
    q.Last();
    EXPECT_EQ(GetKeyFieldNames(&q), "Serie;Numero;NroLinea");
    EXPECT_EQ(GetKeyValues(&q), VarArrayOf({"A", 1, 20000}));
    q.SetPrimaryKeyFields(QStringLiteral("NroLinea"));
    EXPECT_EQ(GetKeyValues(&q), Variant(20000));
}

TEST_F(DBUtilsDb, LocateKeyValuesReopensAQueryWithTheValues)
{
    struct Case {
        Variant Values;
        bool Found;
        int Rows;
    };
    const std::vector<Case> cases = {
        {VarArrayOf({"A", 1}), true, 2},
        {VarArrayOf({"B", 7}), true, 1},
        {VarArrayOf({"B", 1}), false, 0},
        {VarArrayOf({"A", 1, 10000}), true, 2}, // values beyond the parameters are ignored
    };
    TkxTableQuery& q = Lineas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Values.ToArray().value(0).ToString().toStdString());
        EXPECT_EQ(LocateKeyValues(&q, c.Values, QString()), c.Found);
        EXPECT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), c.Rows);
        EXPECT_FALSE(q.ControlsDisabled());
    }
    // Fewer values than parameters: nothing happens.
    EXPECT_FALSE(LocateKeyValues(&q, "A", QString()));
    EXPECT_EQ(q.ParamByName("PARAM_Serie").Value(), Variant("A"));
    EXPECT_EQ(q.RecordCount(), 2);

    // One value for a query of one parameter (the first element of an array).
    TkxQuery one;
    one.SetConnection(conn.get());
    one.SetSQLText(QStringLiteral("SELECT * FROM Lineas WHERE Serie = :PARAM_Serie"));
    EXPECT_TRUE(LocateKeyValues(&one, "B", QString()));
    EXPECT_EQ(one.FieldByName("Numero")->AsInteger(), 7);
    EXPECT_TRUE(LocateKeyValues(&one, VarArrayOf({"A"}), QString()));
    EXPECT_EQ(one.RecordCount(), 2);
}

TEST_F(DBUtilsDb, LocateKeyValuesFailureOpensEmptyAndReportsTheFirstError)
{
    TkxTableQuery& q = Lineas();
    int opens = 0;
    // The first open fails as a lost connection would; the second works.
    q.BeforeOpen = [&](TDataSet*) {
        if (++opens == 1) throw EDBConnectionLost(QStringLiteral("server closed the connection"));
    };

    // Without a hook the caller gets the first error, with the query open and empty.
    try {
        LocateKeyValues(&q, VarArrayOf({"A", 1}), QString());
        ADD_FAILURE() << "no error";
    } catch (const EDBConnectionLost& e) {
        EXPECT_EQ(e.Message(), "server closed the connection");
    }
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.ParamByName("PARAM_Serie").Value().IsUnassigned());
    EXPECT_FALSE(q.ControlsDisabled());

    // With a hook the error goes there and the result tells whether rows came.
    QString reported;
    ErrorReporter() = [&](const std::exception& e) { reported = QString::fromUtf8(e.what()); };
    opens = 0;
    EXPECT_FALSE(LocateKeyValues(&q, VarArrayOf({"A", 1}), QString()));
    EXPECT_EQ(reported, "server closed the connection");
    EXPECT_TRUE(q.Active());

    // When the empty reopen fails too, the first error is the one reported.
    reported.clear();
    q.Close();
    q.BeforeOpen = [&](TDataSet*) {
        throw ++opens == 1 ? EDBConnectionLost(QStringLiteral("first")) : EDBConnectionLost(QStringLiteral("second"));
    };
    opens = 0;
    try {
        LocateKeyValues(&q, VarArrayOf({"A", 1}), QString());
        ADD_FAILURE() << "no error";
    } catch (const EDBConnectionLost& e) {
        EXPECT_EQ(e.Message(), "first");
    }
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(reported.isEmpty());

    // A real failure of the server: a query on a table that does not exist.
    TkxQuery missing;
    missing.SetConnection(conn.get());
    missing.SetSQLText(QStringLiteral("SELECT * FROM NoExiste WHERE Codigo = :PARAM_Codigo"));
    EXPECT_THROW(LocateKeyValues(&missing, "X", QString()), EDBEngineError);
}
