#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBNavigator.h"
#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"
#include "support/kxTestTrace.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using T = TFieldType;

// Warehouses: per company, keyed on Codigo.
const TkxTableDecl& AlmacenesTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("Almacenes"),
                                              {SchemaColumn("Codigo", T::String, 10), SchemaColumn("Nombre", T::String, 10)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

// Documents: shared by all companies, keyed on Serie and Numero.
const TkxTableDecl& DocumentosTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("Documentos"),
                                              {SchemaColumn("Serie", T::String, 10), SchemaColumn("Numero", T::Integer)},
                                              {QStringLiteral("Serie"), QStringLiteral("Numero")});
    return t;
}

class TdcAlmacenes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override
    {
        params.Table = &AlmacenesTable();
        CustomDefinitions = false;
    }
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

class TdcDocumentos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override
    {
        params.Table = &DocumentosTable();
        CustomDefinitions = false;
    }
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

// Journals: per company, keyed on Tipo and Numero; the component steps
// within the kind it is set to, whatever journal it shows.
const TkxTableDecl& DiariosTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("Diarios"),
                                              {SchemaColumn("Tipo", T::Smallint), SchemaColumn("Numero", T::String, 10)},
                                              {QStringLiteral("Tipo"), QStringLiteral("Numero")}, true);
    return t;
}

class TdcDiarios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    int Tipo = 0;
    // The fixed values handed over, none by default.
    std::optional<VariantList> Fijos;

protected:
    void GetParams(TkxDCParams& params) override
    {
        params.Table = &DiariosTable();
        CustomDefinitions = false;
    }
    bool DoNavigate(int direction) override { return NavigateWithin(direction, Fijos ? *Fijos : VariantList{Variant(Tipo)}); }
};

enum Direction { First = 0, Prior = 1, Next = 2, Last = 3 };

// Restores the error reporter of the process when a test has replaced it.
struct ReporterGuard {
    TkxErrorReporter saved = ErrorReporter();
    ~ReporterGuard() { ErrorReporter() = saved; }
};

class Navigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {AlmacenesTable(), DocumentosTable(), DiariosTable()});
        savedCompany = Session().CurrentCompany;
        Session().CurrentCompany = 1;
    }
    void TearDown() override
    {
        Session().CurrentCompany = savedCompany;
        delete owner;
        conn.reset();
    }

    void Insert(const QString& sql)
    {
        conn->ExecuteDirect(sql);
    }
    void FillAlmacenes()
    {
        Insert(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Nombre) VALUES "
                              "(1, '01', 'Uno'), (1, '03', 'Tres'), (1, '05', 'Cinco'), "
                              "(2, '00', 'Otra'), (2, '02', 'Otra'), (2, '04', 'Otra'), (2, '09', 'Otra')"));
    }
    template <class T> T* Make()
    {
        return CreateDataComponent<T>(owner, conn.get());
    }
    static QString Codigo(TkxDataComponent* dc)
    {
        return dc->FieldByName(QStringLiteral("Codigo"))->AsString();
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject* owner = new QObject;
    int savedCompany = 0;
};

} // namespace

TEST_F(Navigation, StepsThroughTheCompanysKeysAndStaysAtTheEnds)
{
    FillAlmacenes();
    auto* dc = Make<TdcAlmacenes>();
    // The other company's keys lie before, between and after ours.
    struct Step {
        Direction direction;
        bool found;
        const char* codigo; // the record loaded afterwards
    };
    const Step steps[] = {
        {Next, true, "01"},   // nothing loaded: next starts at the beginning
        {Next, true, "03"},  {Next, true, "05"},  {Next, false, "05"}, {Last, true, "05"},
        {Prior, true, "03"}, {Prior, true, "01"}, {Prior, false, "01"}, {First, true, "01"},
        {Last, true, "05"},  {First, true, "01"},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(dc->Navigate(s.direction), s.found);
        ASSERT_EQ(dc->Query()->RecordCount(), 1);
        EXPECT_EQ(Codigo(dc), QString::fromLatin1(s.codigo));
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
    }
    // Another company opened meanwhile: the steps follow it.
    Session().CurrentCompany = 2;
    EXPECT_TRUE(dc->Navigate(First));
    EXPECT_EQ(Codigo(dc), QStringLiteral("00"));
    EXPECT_TRUE(dc->Navigate(Next));
    EXPECT_EQ(Codigo(dc), QStringLiteral("02"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 2);
}

TEST_F(Navigation, CompositeKeyMovesTheLastFieldWithinTheLeadingOnes)
{
    Insert(QStringLiteral("INSERT INTO Documentos (Serie, Numero) VALUES ('A', 1), ('A', 2), ('A', 3), ('B', 1), ('B', 2)"));
    auto* dc = Make<TdcDocumentos>();
    ASSERT_TRUE(dc->SelectByPK(VarArrayOf({QStringLiteral("A"), 2})));
    struct Step {
        Direction direction;
        bool found;
        const char* serie;
        int numero;
    };
    const Step steps[] = {
        {Next, true, "A", 3},  {Next, false, "A", 3}, {First, true, "A", 1}, {Prior, false, "A", 1},
        {Last, true, "A", 3},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(dc->Navigate(s.direction), s.found);
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Serie"))->AsString(), QString::fromLatin1(s.serie));
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Numero"))->AsInteger(), s.numero);
    }
    ASSERT_TRUE(dc->SelectByPK(VarArrayOf({QStringLiteral("B"), 1})));
    EXPECT_FALSE(dc->Navigate(Prior));
    EXPECT_TRUE(dc->Navigate(Last));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Numero"))->AsInteger(), 2);
    EXPECT_EQ(dc->GetNavigator()->Value, VarArrayOf({QStringLiteral("B"), 2}));
}

TEST_F(Navigation, EmptyTableOrCompanyFindsNothing)
{
    auto* dc = Make<TdcAlmacenes>();
    for (Direction d : {First, Last, Next, Prior}) EXPECT_FALSE(dc->Navigate(d)) << d;
    // Rows of another company only.
    Insert(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (2, '01')"));
    for (Direction d : {First, Last}) EXPECT_FALSE(dc->Navigate(d)) << d;
    // A component without an override cannot be navigated.
    class Plain : public TdcAlmacenes {
    public:
        using TdcAlmacenes::TdcAlmacenes;

    protected:
        bool DoNavigate(int direction) override { return TkxDataComponent::DoNavigate(direction); }
    };
    Session().CurrentCompany = 2;
    EXPECT_FALSE(Make<Plain>()->Navigate(First));
}

TEST_F(Navigation, StatementIsOneRowOfTheKeyColumnsWithTheCompany)
{
    FillAlmacenes();
    auto* dc = Make<TdcAlmacenes>();
    TkxSQLNavigator* nav = dc->GetNavigator();
    const QList<TField*>& keys = dc->GetPrimaryKeyList();
    const QString limit = QStringLiteral("  ") + conn->Dialect().Limit(1);

    ASSERT_TRUE(nav->Next(keys, QStringLiteral("03"), QStringLiteral(">")));
    EXPECT_EQ(nav->Query()->GetSQL(),
              (QStringList{QStringLiteral("Select Codigo"), QStringLiteral("   From Almacenes"),
                           QStringLiteral("   Where Codigo > :@Codigo AND  Empresa = 1"), QStringLiteral("   Order By Codigo ASC"),
                           limit}));
    EXPECT_EQ(nav->Value, Variant(QStringLiteral("05")));

    ASSERT_TRUE(nav->Last(keys, Null(), Null()));
    EXPECT_EQ(nav->Query()->GetSQL(),
              (QStringList{QStringLiteral("Select Codigo"), QStringLiteral("   From Almacenes"), QStringLiteral("   Where  Empresa = 1"),
                           QStringLiteral("   Order By Codigo DESC"), limit}));
    EXPECT_EQ(nav->Value, Variant(QStringLiteral("05")));

    // Nothing found keeps the last value.
    EXPECT_FALSE(nav->Next(keys, QStringLiteral("05"), QStringLiteral(">")));
    EXPECT_EQ(nav->Value, Variant(QStringLiteral("05")));

    // A table that is not per company has no company condition; an empty
    // operator leaves its position out.
    auto* ddc = Make<TdcDocumentos>();
    TkxSQLNavigator* docs = ddc->GetNavigator();
    Insert(QStringLiteral("INSERT INTO Documentos (Serie, Numero) VALUES ('A', 7), ('B', 1)"));
    ASSERT_TRUE(docs->First(ddc->GetPrimaryKeyList(), VarArrayOf({QStringLiteral("A"), Null()}),
                            VarArrayOf({QStringLiteral("="), QString()})));
    EXPECT_EQ(docs->Query()->GetSQL(),
              (QStringList{QStringLiteral("Select Serie, Numero"), QStringLiteral("   From Documentos"),
                           QStringLiteral("   Where Serie = :@Serie"), QStringLiteral("   Order By Serie ASC, Numero ASC"), limit}));
    EXPECT_EQ(docs->Value, VarArrayOf({QStringLiteral("A"), 7}));
}

TEST_F(Navigation, MismatchedArgumentsAreAProgrammingError)
{
    auto* dc = Make<TdcDocumentos>();
    TkxSQLNavigator* nav = dc->GetNavigator();
    const QList<TField*>& keys = dc->GetPrimaryKeyList();
    struct Case {
        Variant values, operators;
    };
    const Case cases[] = {
        {VarArrayOf({QStringLiteral("A"), 1}), QStringLiteral(">")},
        {QStringLiteral("A"), VarArrayOf({QStringLiteral("="), QStringLiteral(">")})},
        // More positions than key fields.
        {VarArrayOf({1, 2, 3}), VarArrayOf({QStringLiteral("="), QStringLiteral("="), QStringLiteral(">")})},
    };
    for (const Case& c : cases) {
        try {
            nav->Next(keys, c.values, c.operators);
            ADD_FAILURE() << "no exception";
        } catch (const EkxBase& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Navigator Select Where: Invalid Number of Arguments"));
        }
    }
}

TEST_F(Navigation, AFailedStepIsReportedNotTakenForTheEnd)
{
    FillAlmacenes();
    auto* dc = Make<TdcAlmacenes>();
    ASSERT_TRUE(dc->Navigate(First));
    TkxSQLNavigator* nav = dc->GetNavigator();
    conn->ExecuteDirect(QStringLiteral("DROP TABLE Almacenes"));

    // With the application's reporter installed: reported, nothing found,
    // the record and the navigator's value stay.
    ReporterGuard guard;
    QStringList reported;
    ErrorReporter() = [&](const std::exception& e) { reported << QString::fromUtf8(e.what()); };
    EXPECT_FALSE(dc->Navigate(Next));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("Almacenes"), Qt::CaseInsensitive)) << reported[0].toStdString();
    EXPECT_EQ(nav->Value, Variant(QStringLiteral("01")));
    EXPECT_EQ(Codigo(dc), QStringLiteral("01"));

    // Without a reporter the caller gets the database error.
    ErrorReporter() = nullptr;
    EXPECT_THROW(dc->Navigate(Last), EDBEngineError);
    EXPECT_EQ(nav->Value, Variant(QStringLiteral("01")));
}

TEST_F(Navigation, RepeatedStepsReuseOnePreparedStatement)
{
    Insert(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '1'), (1, '2'), (1, '3'), (1, '4'), (1, '5'), (1, '6')"));
    auto* dc = Make<TdcAlmacenes>();
    // Each direction has its own statement; the connection keeps one
    // prepared statement per text, so a repeated text is a reused statement.
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("3")));
    const std::string dcText = dc->Query()->SQLText().toStdString();
    std::map<int, std::string> texts;
    std::map<int, TkxConnection::Prepared*> statements;
    for (Direction d : {Next, Next, Prior, Prior, Prior, Next, Last, Last, First, First}) {
        SCOPED_TRACE(d);
        dc->Navigate(d);
        const QString text = dc->GetNavigator()->Query()->SQLText();
        if (!texts.count(d)) {
            texts[d] = text.toStdString();
            statements[d] = &conn->Prepare(text);
        }
        EXPECT_EQ(text.toStdString(), texts[d]);
        EXPECT_EQ(&conn->Prepare(text), statements[d]);
        EXPECT_EQ(dc->Query()->SQLText().toStdString(), dcText);
    }
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(Codigo(dc), QStringLiteral("1"));
}

// From a record read by its key, a step is one statement that returns the
// neighbouring row whole; the component's query keeps its select by key, now
// with the key found, so that reading it again gives the same record.
TEST_F(Navigation, AStepIsOneStatementAndTheRecordReadsAgainByItsKey)
{
    FillAlmacenes();
    auto* dc = Make<TdcAlmacenes>();
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("01")));
    const QStringList byKey = dc->Query()->GetSQL();
    struct Step {
        Direction direction;
        const char* codigo;
        const char* order; // of the statement run
    };
    const Step steps[] = {{Next, "03", "Codigo ASC"}, {Last, "05", "Codigo DESC"}, {Prior, "03", "Codigo DESC"}, {First, "01", "Codigo ASC"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.codigo);
        QStringList statements;
        {
            TkxTraceCapture trace;
            ASSERT_TRUE(dc->Navigate(s.direction));
            for (const QString& l : trace.Lines)
                if (!l.endsWith(QStringLiteral(" ms")) && !l.startsWith(QStringLiteral("---"))) statements << l;
        }
        ASSERT_EQ(statements.size(), 1) << statements.join(u'\n').toStdString();
        EXPECT_TRUE(statements[0].startsWith(QStringLiteral("Select *"))) << statements[0].toStdString();
        EXPECT_TRUE(statements[0].contains(QString::fromLatin1(s.order))) << statements[0].toStdString();
        EXPECT_EQ(Codigo(dc), QString::fromLatin1(s.codigo));
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Nombre"))->AsString().isEmpty(), false);
        EXPECT_EQ(dc->Query()->GetSQL(), byKey);
        dc->Reopen();
        ASSERT_EQ(dc->Query()->RecordCount(), 1);
        EXPECT_EQ(Codigo(dc), QString::fromLatin1(s.codigo));
    }
}

// Stepping within a fixed kind: the kind set on the component holds
// whatever journal is shown (one of another kind included), the number
// moves from the journal shown, another company's journals are never met,
// and without a journal shown prior and next find nothing.
TEST_F(Navigation, SteppingWithinAFixedKindKeepsToIt)
{
    Insert(QStringLiteral("INSERT INTO Diarios (Empresa, Tipo, Numero) VALUES (1, 0, '1'), (1, 0, '3'), (1, 0, '5'), "
                          "(1, 1, '2'), (1, 1, '4'), (2, 0, '0'), (2, 0, '4'), (2, 0, '9')"));
    auto* dc = Make<TdcDiarios>();
    const auto shown = [&] {
        return dc->Query()->IsEmpty() ? QString()
                                      : QStringLiteral("%1/%2").arg(dc->FieldByName(QStringLiteral("Tipo"))->AsInteger())
                                            .arg(dc->FieldByName(QStringLiteral("Numero"))->AsString());
    };
    struct Step {
        const char* shownFirst; // a journal selected before the step ("" keeps the one shown)
        int tipo;
        Direction direction;
        bool found;
        const char* after;
    };
    const Step steps[] = {
        {"", 0, Next, false, ""}, {"", 0, Prior, false, ""}, // nothing shown
        {"", 0, First, true, "0/1"}, {"", 0, Next, true, "0/3"}, {"", 0, Next, true, "0/5"},
        {"", 0, Next, false, "0/5"}, {"", 0, Prior, true, "0/3"}, {"", 0, Last, true, "0/5"},
        {"", 0, First, true, "0/1"}, {"", 0, Prior, false, "0/1"},
        // A journal of kind 1 shown: the steps of kind 0 start from its number.
        {"1/2", 0, Next, true, "0/3"}, {"1/4", 0, Prior, true, "0/3"}, {"1/2", 0, First, true, "0/1"},
        {"1/4", 0, Next, true, "0/5"},
        // Set to kind 1 with a journal of kind 0 shown.
        {"0/3", 1, Next, true, "1/4"}, {"0/3", 1, Prior, true, "1/2"}, {"0/1", 1, Prior, false, "0/1"},
        {"0/5", 1, Last, true, "1/4"}, {"", 1, Next, false, "1/4"},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        const QString first = QString::fromLatin1(s.shownFirst);
        if (!first.isEmpty())
            ASSERT_TRUE(dc->SelectByPK(VarArrayOf({first.section(u'/', 0, 0).toInt(), first.section(u'/', 1)})));
        dc->Tipo = s.tipo;
        EXPECT_EQ(dc->Navigate(s.direction), s.found);
        EXPECT_EQ(shown().toStdString(), s.after);
        if (!shown().isEmpty()) EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
    }
    // Fixed values that do not fit the key are a programming error.
    for (const VariantList& fijos : {VariantList{}, VariantList{Variant(0), Variant(QStringLiteral("1"))}}) {
        dc->Fijos = fijos;
        EXPECT_THROW(dc->Navigate(First), EkxBase) << fijos.size();
    }
}
