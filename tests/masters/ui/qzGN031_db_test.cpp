// The counters window: the company's counters by kind, series and starting
// date in the default columns; a counter added, edited and deleted through
// the main window's commands writes its audit rows while data auditing is
// on, and a number drawn for a document meanwhile writes none.
#include "masters/ui/qzGN031.h"
#include "masters/dmContadores.h"
#include "bankWindowsFixture.h"

#include "framework/data/qmAudit.h"

#include <QDate>
#include <QDateTime>

using namespace masters;

namespace {

// Runs the counters window against the test database: rows get in by SQL or through the window's
// commands, and results are read back from its dataset and from the tables. The audit test gives
// the audit writer the test connection and turns auditing on before the window opens. It then
// adds, edits, draws a number and deletes in that order, since each step works on the row the one
// before it left.
class CountersWindow : public BankWindows {
protected:
    // Writes the row with plain SQL, past the window and its dataset, so a test can choose any
    // company and starting date. The date is bound as a QDateTime at midnight.
    void Counter(int company, int kind, int series, QDate start, const char* last)
    {
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) "
                                          "VALUES (:E, :C, :S, :F, :U)"));
        cmd.ParamByName(QStringLiteral("E")).SetValue(Variant(company));
        cmd.ParamByName(QStringLiteral("C")).SetValue(Variant(kind));
        cmd.ParamByName(QStringLiteral("S")).SetValue(Variant(series));
        cmd.ParamByName(QStringLiteral("F")).SetValue(Variant(QDateTime(start, QTime(0, 0))));
        cmd.ParamByName(QStringLiteral("U")).SetValue(Variant(QString::fromLatin1(last)));
        cmd.Execute();
    }
    // Ordering by Id gives the actions in the order they were written. Here an insert shows as 0,
    // an edit as 1 and a delete as 2.
    QStringList AuditActions()
    {
        return Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = 'Contadores' ORDER BY Id"));
    }
};

TEST_F(CountersWindow, CountersWindowListsTheCompanyCountersInKeyOrder)
{
    // These go in out of key order, so a list in insertion order would fail below. By kind, series
    // and date, 8/0 comes first, then 8/1 of 2024, 8/1 of 2025 and 9/0. Company 2's kind 1 would
    // sort before them if it were not left out.
    Counter(1, 9, 0, QDate(2025, 1, 1), "90");
    Counter(1, 8, 1, QDate(2025, 1, 1), "81B");
    Counter(1, 8, 1, QDate(2024, 1, 1), "81A");
    Counter(1, 8, 0, QDate(2025, 1, 1), "80");
    Counter(2, 1, 0, QDate(2025, 1, 1), "ajeno");
    auto* w = Open<TqzGN031>(QStringLiteral("TqzGN031"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Contadores"));
    EXPECT_EQ(GridColumns(w->Grid()),
              (QStringList{"Codigo", "Serie", "FechaInicio", "UltimoUsado", "FechaUltUsado", "Activo"}));
    EXPECT_EQ(Column(w->Contadores()->DataSet(), "UltimoUsado"), (QStringList{"80", "81A", "81B", "90"}));
}

TEST_F(CountersWindow, ChangesMadeHereAreAuditedAndDrawnNumbersAreNot)
{
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    auto* w = Open<TqzGN031>(QStringLiteral("TqzGN031"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->Contadores()->DataSet();

    Command("actDataSetInsert");
    ASSERT_EQ(ds->State(), TDataSetState::Insert);
    ds->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(8);
    ds->FieldByName(QStringLiteral("Serie"))->SetAsInteger(1);
    ds->FieldByName(QStringLiteral("UltimoUsado"))->SetText(QStringLiteral("100"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Serie, UltimoUsado FROM Contadores")), QStringList{"1|8|1|100"});
    EXPECT_EQ(AuditActions(), QStringList{"0"});

    ds->Edit();
    ds->FieldByName(QStringLiteral("UltimoUsado"))->SetText(QStringLiteral("200"));
    Command("actDataSetPost");
    EXPECT_EQ(AuditActions(), (QStringList{"0", "1"}));

    // A document draws a number through a counters component of its own.
    {
        // This component shares the window's connection, so it sees the 200 just posted and draws
        // 201.
        std::unique_ptr<TdcContadores> documento(CreateDataComponent<TdcContadores>(nullptr, conn.get()));
        EXPECT_EQ(documento->GetNextNumber(8, 1), QStringLiteral("201"));
    }
    EXPECT_EQ(AuditActions(), (QStringList{"0", "1"}));

    // The number was drawn outside the window's dataset, so the window reloads the row before
    // deleting it.
    w->Contadores()->Refresh();
    answers = {mrYes};
    Command("actDataSetDelete");
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Contadores")).isEmpty());
    EXPECT_EQ(AuditActions(), (QStringList{"0", "1", "2"}));
    // The writer was given a raw pointer to the fixture's connection, so it has to let go before
    // the fixture closes it.
    AuditWriter()->SetConnection(nullptr);
}

} // namespace
