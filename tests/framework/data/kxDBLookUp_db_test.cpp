/*
 * Runs a drop-down list of distinct values against a test database. The fixture fills a customer
 * table for two companies, makes its connection the main one and sets the session to company 1,
 * because the list is handed neither a connection nor a company. PrepareDropDown reads the rows
 * for the company current at that moment, so the tests call it before looking at the list and
 * again after changing data or company. TearDown puts the company back and clears the main
 * connection.
 */
#include "framework/data/kxDBLookUp.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

// The distinct towns of the customers.
class TluPoblaciones : public TkxLookUpListFieldDistinct {
public:
    using TkxLookUpListFieldDistinct::TkxLookUpListFieldDistinct;

protected:
    // Table and column are all this subclass supplies; the column comes back as both the key field
    // and the single list field.
    void GetParams(QString& table, QString& column) override
    {
        table = QStringLiteral("Clientes");
        column = QStringLiteral("Poblacion");
    }
};

class DistinctList : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Clientes (Empresa SMALLINT NOT NULL, Codigo INTEGER NOT NULL, "
                                           "Poblacion %1, PRIMARY KEY (Empresa, Codigo))")
                                .arg(conn->Dialect().ColumnType(TFieldType::String, 40)));
        // The towns go in out of order and with Zaragoza twice, so four rows of company 1 must
        // come out as three sorted values.
        Insert(1, 1, QStringLiteral("Zaragoza"));
        Insert(1, 2, QStringLiteral("Avila"));
        Insert(1, 3, QStringLiteral("Zaragoza"));
        Insert(1, 4, QStringLiteral("Bilbao"));
        Insert(2, 1, QStringLiteral("Cádiz")); // another company
        SetMainConnection(conn.get());
        savedCompany = Session().CurrentCompany;
        Session().CurrentCompany = 1;
    }
    void TearDown() override
    {
        Session().CurrentCompany = savedCompany;
        // The list goes before the connection its query ran on; left to the member destructors, it
        // would outlive conn.
        list.reset();
        SetMainConnection(nullptr);
        conn.reset();
    }
    void Insert(int company, int code, const QString& town)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        // No columns are named, so the values must follow the order of CREATE TABLE. Binding them
        // lets a town with a quote in it be stored unchanged.
        cmd.SetCommandText(QStringLiteral("INSERT INTO Clientes VALUES (:PARAM_E, :PARAM_C, :PARAM_P)"));
        cmd.ParamByName(QStringLiteral("PARAM_E")).SetAsInteger(company);
        cmd.ParamByName(QStringLiteral("PARAM_C")).SetAsInteger(code);
        cmd.ParamByName(QStringLiteral("PARAM_P")).SetAsString(town);
        cmd.Execute();
    }
    // Reads from the first row and leaves the dataset at its end, so nothing after it may rely on
    // the current row.
    QStringList Shown()
    {
        QStringList values;
        TDataSet* ds = list->GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) values << list->KeyField()->AsString();
        return values;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TluPoblaciones> list = std::make_unique<TluPoblaciones>();
    int savedCompany = 0;
};

} // namespace

TEST_F(DistinctList, ShowsEachValueOfTheCurrentCompanyOnceInOrder)
{
    list->PrepareDropDown();
    EXPECT_EQ(list->ListTableName(), "Clientes");
    EXPECT_EQ(list->KeyFieldName(), "Poblacion");
    EXPECT_EQ(list->ListFieldNames(), "Poblacion");
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Avila"), QStringLiteral("Bilbao"), QStringLiteral("Zaragoza")}));
}

TEST_F(DistinctList, EveryDropDownShowsCurrentDataAndCompany)
{
    list->PrepareDropDown();
    EXPECT_EQ(Shown().size(), 3);
    Insert(1, 5, QStringLiteral("Lugo"));
    list->PrepareDropDown(); // the open query is read again
    EXPECT_TRUE(Shown().contains(QStringLiteral("Lugo")));
    EXPECT_EQ(list->ListQuery(), list->findChild<TkxQuery*>()); // one query for the list's life

    Session().CurrentCompany = 2;
    list->PrepareDropDown();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Cádiz")});

    DoneListOf(list.get());
    list->PrepareDropDown(); // closed by the edit control: opened again
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Cádiz")});
}

TEST_F(DistinctList, SearchTextNeverReachesTheDatabase)
{
    // Typed text is searched among the rows already read; a quote or a
    // wildcard in it is an ordinary character.
    Insert(1, 6, QStringLiteral("L'Hospitalet"));
    Insert(1, 7, QStringLiteral("100%"));
    list->PrepareDropDown();
    for (QChar k : QStringLiteral("l'h")) list->ProcessSearchKey(k);
    EXPECT_EQ(list->KeyValue(), Variant(QStringLiteral("L'Hospitalet")));
    // Without this, the "1" would be added to "l'h", match no town and be dropped.
    list->ClearSearchText();
    for (QChar k : QStringLiteral("100%")) list->ProcessSearchKey(k);
    EXPECT_EQ(list->KeyValue(), Variant(QStringLiteral("100%")));
}
