/*
 * Runs the data set helpers against an in-memory TDataSet, so these tests need no database. The
 * LinesTest fixture holds one data set with a line number and a text: a test fills it with Fill,
 * places the cursor, calls a helper and then compares rows, cursor and state. Numbers reads the
 * rows back through TCursorInspect, which leaves the cursor alone and has a test of its own here.
 * Extra fields and data sets are built with AddField before they are opened. The last test stands
 * outside the fixture and checks which database names may be quoted.
 */
#include "framework/data/kxDBUtils.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

namespace {

// Document lines in memory: a line number and a description.
class LinesTest : public ::testing::Test {
protected:
    LinesTest()
    {
        m_linea = AddField<TIntegerField>(m_ds, "NroLinea");
        m_texto = AddField<TStringField>(m_ds, "Texto");
    }

    // Binds a new field in two steps, first its name and then its data set. The data set is also
    // the constructor's argument, and nothing in the fixture deletes the field.
    template <class F>
    static F* AddField(TDataSet& ds, const QString& name)
    {
        auto* f = new F(&ds);
        f->SetFieldName(name);
        f->SetDataSet(&ds);
        return f;
    }

    // Also works on a data set that is already open, as EmptyDocument relies on. Each text derives
    // from its number, so 10000 gets "L10000", and tests can tell from the text which row they are
    // on.
    void Fill(const std::vector<int>& numbers)
    {
        m_ds.Open();
        for (int n : numbers) {
            m_ds.Append();
            m_linea->SetValue(n);
            m_texto->SetValue(QStringLiteral("L%1").arg(n));
            m_ds.Post();
        }
    }

    // Going through TCursorInspect rather than First and Next matters: a record still being edited
    // or inserted shows its pending value, and no scroll event fires.
    std::vector<int> Numbers()
    {
        std::vector<int> result;
        TCursorInspect inspect(&m_ds);
        for (int i = 0; i < inspect.Count(); ++i) result.push_back(inspect.Value(i, m_linea).ToInt());
        return result;
    }

    TDataSet m_ds;
    TField* m_linea;
    TField* m_texto;
};

} // namespace

TEST_F(LinesTest, InsertLineBetweenNumbersTheNewLine)
{
    struct Case {
        std::vector<int> Lines;
        int Current;  // line the cursor is on
        int Expected; // 0: refused
    };
    const std::vector<Case> cases = {
        {{10000, 20000}, 20000, 15000},
        {{10000, 15000, 20000}, 15000, 12500},
        {{10000, 50000}, 50000, 20000},
        {{10000, 10001}, 10001, 0},
        {{10000, 20000}, 10000, 5000},
        {{1, 10000}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.Current << " of " << c.Lines.size() << " lines");
        // Closing drops the rows of the previous case; the record counts below would add up across
        // cases otherwise.
        m_ds.Close();
        Fill(c.Lines);
        ASSERT_TRUE(m_ds.Locate("NroLinea", c.Current));
        if (c.Expected == 0) {
            try {
                InsertLineBetween(m_linea, true);
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("No es posible insertar una nueva línea aquí, porque no hay ningun número de "
                                         "línea libre entre la línea actual y la anterior."));
            }
            // A refusal must come before anything is inserted: the row count is unchanged and the
            // data set is still browsing.
            EXPECT_EQ(m_ds.RecordCount(), static_cast<int>(c.Lines.size()));
            EXPECT_EQ(m_ds.State(), TDataSetState::Browse);
        } else {
            EXPECT_EQ(InsertLineBetween(m_linea, true), c.Expected);
            EXPECT_EQ(m_ds.RecordCount(), static_cast<int>(c.Lines.size()) + 1);
            EXPECT_EQ(m_linea->AsInteger(), c.Expected);
        }
        EXPECT_FALSE(m_ds.ControlsDisabled());
    }
}

TEST_F(LinesTest, SuccessiveInsertsKeepTheOrder)
{
    Fill({10000, 20000});
    m_ds.Last();
    EXPECT_EQ(InsertLineBetween(m_linea, true), 15000);
    // Sorting puts 15000 between 10000 and 20000, so the line before it is 10000 and the next
    // insert yields 12500.
    m_ds.SortBy("NroLinea");
    ASSERT_TRUE(m_ds.Locate("NroLinea", 15000));
    // With false the new line is left in Insert state and the test has to post it; after the call
    // with true it goes straight on to sorting.
    EXPECT_EQ(InsertLineBetween(m_linea, false), 12500);
    EXPECT_EQ(m_ds.State(), TDataSetState::Insert); // not posted
    m_ds.Post();
    m_ds.SortBy("NroLinea");
    EXPECT_EQ(Numbers(), (std::vector<int>{10000, 12500, 15000, 20000}));
}

TEST_F(LinesTest, EmptyDocument)
{
    m_ds.Open();
    EXPECT_EQ(NextLineNumber(m_linea), 10000);
    // With no current line there is nothing to insert before. That is answered with -1 and no row,
    // not with the exception used when the gap is full.
    EXPECT_EQ(InsertLineBetween(m_linea, true), -1);
    EXPECT_EQ(m_ds.RecordCount(), 0);
    EXPECT_EQ(m_ds.State(), TDataSetState::Browse);
    Fill({10000, 20000});
    m_ds.Last();
    EXPECT_EQ(NextLineNumber(m_linea), 30000);
}

TEST_F(LinesTest, DeleteDetailEmptiesTheDetailAndEditsTheMaster)
{
    TDataSet master;
    AddField<TIntegerField>(master, "Numero");
    master.Open();
    master.Append();
    // The master needs a posted row, because the helper is expected to put it into Edit.
    master.Post();
    Fill({10000, 20000, 30000});
    m_ds.Last();
    int deletes = 0;
    // Counting BeforeDelete shows that the rows go one at a time through Delete, so handlers run
    // for each of the three.
    m_ds.BeforeDelete = [&](TDataSet*) { ++deletes; };

    EXPECT_TRUE(kxDeleteDetail(&master, &m_ds));
    EXPECT_EQ(master.State(), TDataSetState::Edit);
    EXPECT_TRUE(m_ds.Active());
    EXPECT_TRUE(m_ds.IsEmpty());
    EXPECT_EQ(deletes, 3);
    EXPECT_FALSE(m_ds.ControlsDisabled());

    // A master already inserting stays so.
    master.Cancel();
    master.Append();
    // The detail is already empty here, which still counts as success.
    EXPECT_TRUE(kxDeleteDetail(&master, &m_ds));
    EXPECT_EQ(master.State(), TDataSetState::Insert);

    EXPECT_FALSE(kxDeleteDetail(nullptr, &m_ds));
    EXPECT_FALSE(kxDeleteDetail(&master, nullptr));
    try {
        kxDeleteDetail(&m_ds, &m_ds);
        ADD_FAILURE() << "no error";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), "kxDeleteDetail: AMasterDataSet & ADetailDataSet are the same");
    }
}

TEST_F(LinesTest, DeleteDetailErrorsReachTheCaller)
{
    TDataSet master;
    master.Open();
    Fill({10000, 20000});
    m_ds.BeforeDelete = [](TDataSet*) { throw EStop(QStringLiteral("No se puede borrar")); };
    // The handler's exception passes through the helper unchanged. No row has gone, and the
    // controls are enabled again even on this way out.
    EXPECT_THROW(kxDeleteDetail(&master, &m_ds), EStop);
    EXPECT_EQ(m_ds.RecordCount(), 2);
    EXPECT_FALSE(m_ds.ControlsDisabled());
}

TEST_F(LinesTest, CopyRecordFields)
{
    TDataSet target;
    // The names differ from the source's in case only, so a copy proves that fields are paired
    // ignoring case.
    TField* linea = AddField<TIntegerField>(target, "NROLINEA");
    TField* texto = AddField<TStringField>(target, "texto");
    TField* fijo = AddField<TStringField>(target, "Fijo");
    TField* calc = AddField<TStringField>(m_ds, "Fijo"); // calculated in the source: never copied
    calc->SetFieldKind(TFieldKind::Calculated);
    m_ds.OnCalcFields = [&](TDataSet*) { calc->SetValue("calc"); };
    Fill({10000});
    target.Open();

    struct Case {
        QStringList Excluded;
        bool CopyNulls;
        bool TextoNull; // the source's Texto is null
        Variant Linea, Texto;
    };
    const std::vector<Case> cases = {
        {{}, false, false, 10000, "L10000"},
        {{"nrolinea"}, false, false, 7, "L10000"},        // excluded ignoring case
        {{}, false, true, 10000, "antes"},                // null not copied
        {{}, true, true, 10000, Variant::Null()},         // null copied
    };
    for (const Case& c : cases) {
        // The target starts with values unlike the source's, so 7, "antes" or "fijo" left
        // afterwards means that the field was not copied.
        target.Append();
        linea->SetValue(7);
        texto->SetValue("antes");
        fijo->SetValue("fijo");
        // The null is set in an edit that is never posted: the copy reads the pending values, and
        // the Cancel below brings "L10000" back for the next case.
        m_ds.Edit();
        m_texto->SetValue(c.TextoNull ? Variant::Null() : Variant("L10000"));
        CopyRecordFields(&m_ds, &target, c.Excluded, c.CopyNulls);
        EXPECT_EQ(linea->Value(), c.Linea);
        EXPECT_EQ(texto->Value(), c.Texto);
        EXPECT_EQ(fijo->Value(), Variant("fijo"));
        m_ds.Cancel();
        target.Cancel();
    }

    // A read-only target field is left alone; a refused value does not stop the others.
    target.Append();
    linea->SetReadOnly(true);
    texto->OnValidate = [](TField*) { throw EStop(QStringLiteral("no")); };
    fijo->SetValue("fijo");
    // The exception thrown by the validation must stay inside the call, since letting it out would
    // fail the test. Both fields keep the null of the fresh record.
    CopyRecordFields(&m_ds, &target, {}, true);
    EXPECT_TRUE(linea->IsNull());
    EXPECT_TRUE(texto->IsNull());
}

TEST_F(LinesTest, FieldValues)
{
    Fill({10000});
    EXPECT_TRUE(FieldsToVariant(nullptr).IsUnassigned());
    const QList<TField*> none;
    // The shape depends on the number of fields: no list gives an unassigned value, an empty list
    // an array of one unassigned element, one field its bare value, and two an array in list
    // order.
    EXPECT_EQ(FieldsToVariant(&none), VarArrayOf({Variant()}));
    const QList<TField*> one{m_linea};
    EXPECT_EQ(FieldsToVariant(&one), Variant(10000));
    const QList<TField*> two{m_texto, m_linea};
    EXPECT_EQ(FieldsToVariant(&two), VarArrayOf({"L10000", 10000}));

    EXPECT_EQ(GetFieldValues(&m_ds, "NroLinea"), Variant(10000));
    EXPECT_EQ(GetFieldValues(&m_ds, "Texto; NroLinea"), VarArrayOf({"L10000", 10000}));
    EXPECT_EQ(GetFieldValues(&m_ds, ""), VarArrayOf({Variant()}));
    EXPECT_EQ(GetFieldValues(nullptr, "NroLinea"), VarArrayOf({Variant()}));

    // Key routines know only table queries.
    EXPECT_EQ(GetKeyFieldNames(&m_ds), "");
    EXPECT_TRUE(GetKeyValues(&m_ds).IsUnassigned());
}

TEST_F(LinesTest, LocateKeyValuesInMemory)
{
    Fill({10000, 20000, 30000});
    m_ds.First();
    // A single value is matched against the first name only; the second name is left over and
    // ignored.
    EXPECT_TRUE(LocateKeyValues(&m_ds, 20000, "NroLinea;Texto"));
    EXPECT_EQ(m_linea->AsInteger(), 20000);
    EXPECT_TRUE(LocateKeyValues(&m_ds, VarArrayOf({30000, "L30000"}), "NroLinea;Texto"));
    EXPECT_EQ(m_linea->AsInteger(), 30000);
    // The line number exists but the text does not match, so nothing is found and the cursor stays
    // on 30000.
    EXPECT_FALSE(LocateKeyValues(&m_ds, VarArrayOf({10000, "otro"}), "NroLinea;Texto"));
    EXPECT_EQ(m_linea->AsInteger(), 30000);
    EXPECT_FALSE(LocateKeyValues(&m_ds, Variant::Null(), "NroLinea"));
    EXPECT_FALSE(LocateKeyValues(&m_ds, Variant(), "NroLinea"));
    EXPECT_FALSE(LocateKeyValues(nullptr, 10000, "NroLinea"));
}

TEST_F(LinesTest, IsLastRecord)
{
    Fill({10000, 20000});
    m_ds.First();
    EXPECT_FALSE(IsLastRecord(&m_ds));
    m_ds.Last();
    EXPECT_TRUE(IsLastRecord(&m_ds));
    EXPECT_FALSE(IsLastRecord(nullptr));
}

TEST_F(LinesTest, CursorInspectReadsEveryRecordWithoutMoving)
{
    Fill({10000, 20000, 30000});
    m_ds.SetRecNo(2);
    int scrolls = 0;
    m_ds.AfterScroll = [&](TDataSet*) { ++scrolls; };
    {
        TCursorInspect inspect(&m_ds);
        EXPECT_EQ(inspect.Count(), 3);
        // Indexes here count from 0 while RecNo counts from 1, so record 2 is index 1. Index 3 is
        // past the end and reads as null instead of failing.
        EXPECT_EQ(inspect.ActiveIndex(), 1);
        EXPECT_EQ(inspect.Value(0, m_texto), Variant("L10000"));
        EXPECT_EQ(inspect.Value(2, m_linea), Variant(30000));
        EXPECT_TRUE(inspect.Value(3, m_linea).IsNull());

        // The record in edit shows its edit values.
        m_ds.Edit();
        m_linea->SetValue(25000);
        EXPECT_EQ(Numbers(), (std::vector<int>{10000, 25000, 30000}));
        m_ds.Cancel();
    }
    EXPECT_EQ(m_ds.RecNo(), 2);
    EXPECT_EQ(scrolls, 0);

    // While inserting, the new record is at its place.
    m_ds.Insert();
    m_linea->SetValue(15000);
    // Insert opens the new record before the current one, 20000, so it takes index 1 and the count
    // rises to 4 before any post.
    TCursorInspect inspect(&m_ds);
    EXPECT_EQ(inspect.Count(), 4);
    EXPECT_EQ(inspect.ActiveIndex(), 1);
    EXPECT_EQ(Numbers(), (std::vector<int>{10000, 15000, 20000, 30000}));
    m_ds.Cancel();
    m_ds.Close();
    // The inspector follows its data set: once that is closed it reports no rows, although it was
    // created while there were four.
    EXPECT_EQ(inspect.Count(), 0);
}

namespace {

// Database names go into CREATE / DROP DATABASE and backup statements: only
// ASCII letters, digits and "_" pass, and they are written quoted.
TEST(DatabaseNames, OnlyLettersDigitsAndUnderscorePass)
{
    // The longest accepted name has 63 characters, which is also PostgreSQL's usual limit for an
    // identifier; 64 are refused. "Compañía" fails because its accented letters are not ASCII.
    struct Case {
        QString name;
        bool valid;
    } cases[] = {
        {QStringLiteral("VAVAZ"), true},
        {QStringLiteral("vavaz_2024"), true},
        {QStringLiteral("_x9"), true},
        {QString(63, u'a'), true},
        {QString(64, u'a'), false},
        {QString(), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("x; DROP DATABASE y"), false},
        {QStringLiteral("x\"y"), false},
        {QStringLiteral("x'y"), false},
        {QStringLiteral("Compañía"), false},
        {QStringLiteral("a-b"), false},
        {QStringLiteral("../a"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidDatabaseName(c.name), c.valid) << c.name.toStdString();
        // A bad name makes the quoting throw. It is not escaped or shortened, so a caller that
        // skips the check still gets no text to use.
        if (c.valid) EXPECT_EQ(QuotedDatabaseName(c.name), u'"' + c.name + u'"');
        else EXPECT_THROW(QuotedDatabaseName(c.name), EDatabaseError) << c.name.toStdString();
    }
}

} // namespace
