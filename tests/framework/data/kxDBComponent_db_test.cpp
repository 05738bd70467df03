/*
 * Drives data components against a real test database: selection by key and company, posting with
 * stamps and validation, master and detail, customer-defined fields and scripts, and the audit
 * trail. The subclasses supply a table declaration through GetParams and hook into posting,
 * recording what ran and in which order. The fixture creates the tables and a connection for each
 * test, and components are built under an owner that must be freed before that connection. The
 * session, script engine, error reporter and audit writer are global, so they are set or cleared
 * around the tests.
 */
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxScript.h"
#include "framework/data/qmAudit.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include "support/kxTestTrace.h"
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// The tables of the tests, per company.
const TkxTableDecl& ArticulosTable()
{
    // Kept static because the components store the address of the declaration, which therefore has
    // to outlive them.
    static const TkxTableDecl t = KxTestTable(QStringLiteral("Articulos"),
                                              {SchemaColumn("Codigo", T::String, 20), SchemaColumn("Descripcion", T::String, 60),
                                               SchemaColumn("Precio", T::BCD), SchemaColumn("FechaModificado", T::DateTime)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

const TkxTableDecl& PedidosTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("Pedidos"), {SchemaColumn("Numero", T::Integer), SchemaColumn("Total", T::BCD)},
                                              {QStringLiteral("Numero")}, true);
    return t;
}

const TkxTableDecl& PedidosLineasTable()
{
    // The blank in the name makes statements fail unless the name is quoted. The key begins with
    // the order number, which links a line to its master, and the line number completes it.
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("Pedidos Lineas"),
                    {SchemaColumn("Numero", T::Integer), SchemaColumn("Linea", T::Integer), SchemaColumn("Importe", T::BCD)},
                    {QStringLiteral("Numero"), QStringLiteral("Linea")}, true);
    return t;
}

// A per-company table keyed on Codigo, with stamps and a validation rule.
class TdcArticulos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // Counts the runs of Validate, failed ones included; together with the order list it shows
    // which steps a post went through.
    int validations = 0;
    std::vector<QString> order;

protected:
    void GetParams(TkxDCParams& p) override
    {
        SetCaption(QStringLiteral("Artículos"));
        p.Table = &ArticulosTable();
    }
    // The fields already come from the table declaration, so only their labels are set here. These
    // labels reappear in the validation messages and in the comments of the audit rows.
    void DefineFields() override
    {
        DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código"));
        DeclaredField(QStringLiteral("Descripcion"))->SetDisplayLabel(QStringLiteral("Descripción"));
        DeclaredField<TkxBCDField>(QStringLiteral("Precio"))->SetDisplayLabel(QStringLiteral("Precio"));
    }
    void BeforePost() override
    {
        order.push_back(QStringLiteral("stamp"));
        // Writing the stamp is an ordinary field change: it fires the field-change script and
        // makes an otherwise unchanged record differ.
        FieldByName(QStringLiteral("FechaModificado"))->SetAsDateTime(QDateTime::currentDateTime());
    }
    void Validate() override
    {
        order.push_back(QStringLiteral("validate"));
        ++validations;
        // Raising the error here stops the post before anything is written, and the record stays
        // in edit.
        if (FieldByName(QStringLiteral("Descripcion"))->AsString().isEmpty())
            RaiseFieldError(FieldByName(QStringLiteral("Descripcion")), QStringLiteral("No puede quedar en blanco"), nullptr);
    }
};

// Lines of an order: detail keyed on the order number and the line.
class TdcPedidos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    int posts = 0;          // posts that reached BeforePost
    int tagAtLastPost = -1; // the dataset's Tag then (1: a re-post from the lines)

protected:
    void GetParams(TkxDCParams& p) override
    {
        p.Table = &PedidosTable();
    }
    void BeforePost() override
    {
        TkxDataComponent::BeforePost();
        ++posts;
        // The tag has to be noted during the post, since it is back to 0 once the re-post is over.
        tagAtLastPost = DataSet()->Tag;
    }
};

class TdcPedidosLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        p.Table = &PedidosLineasTable();
    }
};

class TdcSinTabla : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    // Names a key but no table, which is enough to make the construction fail.
    void GetParams(TkxDCParams& p) override { p.PrimaryKeyFields = QStringLiteral("Codigo"); }
};

// A script engine for the tests: a script "fail" fails, any other records its runs.
struct FakeScript : TScriptCompiler {
    using TScriptCompiler::TScriptCompiler;
    // Shared by all instances, because the components create the engines themselves and the test
    // has no pointer to them. It must be cleared before a test that reads it.
    static inline QStringList runs;
    bool Run(bool recompile) override
    {
        // A failure is reported by returning false with the reason in Messages; the caller turns
        // both into an exception.
        if (Source == QStringLiteral("fail")) {
            Messages << QStringLiteral("Error en la línea 1");
            return false;
        }
        // An entry is the source, then the field if one changed, then "+c" if a compilation was
        // asked for, as in "cambio:Empresa+c".
        runs << Source + (ChangedField ? u':' + ChangedField->FieldName() : QString()) + (recompile ? QStringLiteral("+c") : QString());
        return true;
    }
};

class DataComponent : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {ArticulosTable(), PedidosTable(), PedidosLineasTable()});
        // A column a customer added to the table; the table's declaration
        // knows nothing of it.
        conn->ExecuteDirect(QStringLiteral("ALTER TABLE Articulos ADD COLUMN Color INTEGER"));
        // Among these are the tables of customer fields, customer events and audit rows that the
        // tests fill and read.
        CreateTables(*conn, FrameworkTables());
        // The session outlives a test, so company and auditing are set anew here and do not depend
        // on what ran before.
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        // The global hooks go first, as the error reporter may refer to variables of the finished
        // test. The owner then frees its components while the connection they use is still there.
        SetScriptEngine(nullptr);
        ErrorReporter() = nullptr;
        owner.reset();
        conn.reset();
    }

    void Insert(int empresa, const QString& codigo, const QString& desc)
    {
        // Writes with plain SQL, past the component, so no stamp, validation or audit row results,
        // and records can be put in a company other than the current one.
        TkxDBCommand cmd;
        cmd.SetConnection(conn.get());
        cmd.SetCommandText(QStringLiteral("INSERT INTO Articulos (Empresa, Codigo, Descripcion) VALUES (:E, :C, :D)"));
        cmd.ParamByName(QStringLiteral("E")).SetValue(empresa);
        cmd.ParamByName(QStringLiteral("C")).SetValue(codigo);
        cmd.ParamByName(QStringLiteral("D")).SetValue(desc);
        cmd.Execute();
    }

    // Declared before the connection so that it is destroyed after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

} // namespace

TEST_F(DataComponent, ConstructionNeedsTableKeyAndConnection)
{
    try {
        // The message names the class of the failing object, so the name must already be available
        // while the component is being set up.
        CreateDataComponent<TdcSinTabla>(owner.get(), conn.get());
        FAIL();
    } catch (const EkxDCError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Param.TableName can't be null (Objeto:TdcSinTabla)"));
    }
    try {
        CreateDataComponent<TdcArticulos>(owner.get(), nullptr);
        FAIL();
    } catch (const EkxDCError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection is nil. (Objeto:TdcArticulos)"));
    }
    auto* dc = CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
    // The query takes the class name without its leading "T".
    EXPECT_EQ(dc->Query()->Name(), QStringLiteral("dcArticulos"));
    ASSERT_NE(dc->GetCompanyField(), nullptr);
    EXPECT_FALSE(dc->GetCompanyField()->Visible());
    EXPECT_EQ(dc->GetCompanyField()->GetAnnex()->InputKind, 1);
    // Fields are owned by the component's owner.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->parent(), owner.get());
}

TEST_F(DataComponent, SelectsByKeyWithinTheCompany)
{
    // The code "A" exists in two companies, so a selection that forgot the company could return
    // the wrong description.
    Insert(1, QStringLiteral("A"), QStringLiteral("Uno"));
    Insert(1, QStringLiteral("B"), QStringLiteral("Dos"));
    Insert(2, QStringLiteral("A"), QStringLiteral("Otra empresa"));
    auto* dc = CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("A")));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Uno"));
    // The company is written into the statement as a number, while the key is a parameter. That
    // lets another key in the same company reuse the text.
    EXPECT_EQ(dc->Query()->GetSQL(), (QStringList{QStringLiteral("Select *"), QStringLiteral("   From Articulos"),
                                                  QStringLiteral("   Where  Empresa = 1 AND Codigo = :@Codigo")}));
    const QString text = dc->Query()->SQLText();
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("B")));
    EXPECT_EQ(dc->Query()->SQLText(), text); // one statement, new parameter
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Dos"));
    ASSERT_TRUE(dc->SelectByPKForCompany(2, QStringLiteral("A")));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Otra empresa"));
    EXPECT_FALSE(dc->SelectByPK(QStringLiteral("Z")));
    try {
        // This variant throws where SelectByPK returns false. The message shows the caption
        // "Artículos", not the table's own name.
        dc->SelectByPKForCompanyOrRaise(3, QStringLiteral("A"));
        FAIL();
    } catch (const EkxDCRecordNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La clave \"A\" no existe en la tabla \"Artículos\". (De la Empresa: 3)"));
    }
    // Two fields and two values are given with a single operator, which is refused.
    EXPECT_THROW(dc->SelectWhere({QStringLiteral("Codigo"), QStringLiteral("Descripcion")}, 0, QString(),
                                 VarArrayOf({1, 2}), QStringLiteral("=")),
                 EkxDCError);
    // Both "A" and "B" satisfy the condition in company 1; descending order with a limit of one
    // record leaves "B".
    ASSERT_TRUE(dc->SelectWhere({QStringLiteral("Codigo")}, 1, QStringLiteral("Codigo DESC"), QStringLiteral("A"), QStringLiteral(">=")));
    EXPECT_EQ(dc->Query()->RecordCount(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("B"));
    // Two records and not three: the earlier selection for company 2 did not change the company
    // used by later calls.
    ASSERT_TRUE(dc->SelectAll(QStringLiteral("Codigo")));
    EXPECT_EQ(dc->Query()->RecordCount(), 2);
}

TEST_F(DataComponent, NewRecordsTakeCompanyStampsAndValidation)
{
    auto* dc = CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
    dc->AppendRecord();
    EXPECT_EQ(dc->GetCompanyField()->AsInteger(), 1);
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("N"));
    try {
        dc->Post();
        FAIL();
    } catch (const EkxDCError& e) {
        // The text is built from the field's display label and the message given by Validate.
        EXPECT_EQ(e.Message(), QStringLiteral("Descripción: No puede quedar en blanco"));
    }
    EXPECT_EQ(dc->GetState(), TDataSetState::Insert); // nothing lost
    EXPECT_EQ(dc->order, (std::vector<QString>{QStringLiteral("stamp"), QStringLiteral("validate")}));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Nuevo"));
    dc->Post();
    // With validation skipped, the blank description is stored. The counter stays at 2: one failed
    // run and one that passed.
    dc->SkipValidation = true;
    dc->Edit();
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QString());
    dc->Post();
    EXPECT_EQ(dc->validations, 2);
    // Reading the record again shows that the stamp reached the database and not just the edit
    // buffer.
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("N")));
    EXPECT_FALSE(dc->FieldByName(QStringLiteral("FechaModificado"))->IsNull());
}

TEST_F(DataComponent, DetailFollowsItsMaster)
{
    auto* master = CreateDataComponent<TdcPedidos>(owner.get(), conn.get());
    auto* lines = CreateDataComponent<TdcPedidosLin>(owner.get(), conn.get());
    int changes = 0;
    Variant seenBefore;
    // The handler does the actual reselection of the lines. While it runs, MasterValues still
    // gives the key being left, so the new one is taken from the master's field.
    lines->OnMasterChange = [&](TkxDataComponent* dc) {
        ++changes;
        seenBefore = dc->MasterValues();
        dc->SelectWhere({QStringLiteral("Numero")}, 0, QString(), master->FieldByName(QStringLiteral("Numero"))->Value(),
                        QStringLiteral("="));
    };
    // No link fields are named: "Numero" is worked out from the two components.
    lines->SetMasterDataSet(master->DataSet());
    EXPECT_EQ(lines->MasterFieldNames(), QStringLiteral("Numero"));
    for (int n : {10, 20}) {
        master->AppendRecord();
        master->FieldByName(QStringLiteral("Numero"))->SetValue(n);
        master->Post();
    }
    master->SelectAll(QStringLiteral("Numero"));
    // Appending and selecting also moved the master, so counting restarts here, with the master on
    // 10. Last then moves to 20 and must cause just one change.
    changes = 0;
    master->Last();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seenBefore, Variant(10)); // the previous master key while the handler runs
    EXPECT_EQ(lines->MasterValues(), Variant(20));
    master->Edit();
    master->FieldByName(QStringLiteral("Total"))->SetAsCurrency(Money::FromInt(5));
    EXPECT_EQ(changes, 1); // typing in the master is not a change of record
    master->Cancel();

    lines->Append();
    // A new line takes its order number from the master and its company from the session, so only
    // the line number is left to fill in.
    EXPECT_EQ(lines->FieldByName(QStringLiteral("Numero"))->AsInteger(), 20);
    EXPECT_EQ(lines->GetCompanyField()->AsInteger(), 1);
    lines->FieldByName(QStringLiteral("Linea"))->SetValue(10000);
    lines->Post(); // a table name with a blank works in every statement
    ASSERT_TRUE(lines->SelectByPK(VarArrayOf({20, 10000})));
    // A link field that the component does not have is refused at once, not at the next change of
    // master.
    EXPECT_THROW(lines->SetMasterFields(QStringLiteral("NoExiste")), EkxDCError);
}

TEST_F(DataComponent, CustomerFieldsAndScriptsAreReadOncePerConnection)
{
    // Three different cases: "Empresa" is a field the component already has, "Color" is a real
    // column that the declaration does not know, and "Raro" has no column in the table and must
    // give no field.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO _CustomerDCFields (TableName, Pos, FieldName, FieldType, DisplayLabel, Required, EnumText, DisplayWidth) VALUES "
        "('Articulos', 1, 'Empresa', 1, 'Empresa', 0, NULL, 0), "
        "('Articulos', 2, 'Color', 2, 'Estado', 1, 'Nuevo;Usado', 8), "
        "('Articulos', 3, 'Raro', 9, 'Raro', 0, NULL, 0)"));
    // As the results below show, event 10 runs on each field change, 6 on posting and 4 before
    // deleting. Nothing answers to 99, so "nunca" must not appear among the runs.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO _CustomerDCEvents (TableName, Event, ScriptText) VALUES "
                                       "('Articulos', 10, 'cambio'), ('Articulos', 6, 'graba'), ('Articulos', 4, 'fail'), "
                                       "('Articulos', 99, 'nunca')"));
    SetScriptEngine([](QObject* o) { return new FakeScript(o); });
    FakeScript::runs.clear();
    TdcArticulos* dc = nullptr;
    {
        TkxTraceCapture trace;
        dc = CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
        // Only statements that mention the customer tables are counted: one for the fields and one
        // for the events. The second component on this connection must add none.
        const int reads = trace.Lines.filter(QStringLiteral("_Customer")).size();
        EXPECT_EQ(reads, 2);
        CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
        EXPECT_EQ(trace.Lines.filter(QStringLiteral("_Customer")).size(), reads); // no second round trip
    }

    TField* color = dc->FieldByName(QStringLiteral("Color"));
    EXPECT_EQ(color->DisplayLabel(), QStringLiteral("Estado"));
    EXPECT_TRUE(color->Required());
    EXPECT_EQ(dc->FindField(QStringLiteral("Raro")), nullptr);
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("X"));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Con color"));
    // Typed text is matched by its beginning, ignoring case: "us" finds "Usado". What is stored is
    // the position in "Nuevo;Usado" counted from 0, hence 1.
    color->SetText(QStringLiteral("us"));
    EXPECT_EQ(color->AsInteger(), 1);
    EXPECT_EQ(color->DisplayText(), QStringLiteral("Usado"));
    dc->Post();
    // The company is set first, by AppendRecord, and the stamp last, within the post, before the
    // posting script runs. Each script is compiled on its first run only, so "cambio" and "graba"
    // carry "+c" once each.
    EXPECT_EQ(FakeScript::runs, (QStringList{QStringLiteral("cambio:Empresa+c"), QStringLiteral("cambio:Codigo"), QStringLiteral("cambio:Descripcion"),
                                             QStringLiteral("cambio:Color"), QStringLiteral("cambio:FechaModificado"),
                                             QStringLiteral("graba+c")}));
    try {
        // The script for this event fails, which cancels the deletion. The exception joins the
        // script's own message with the table and the event.
        dc->Delete();
        FAIL();
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error en la línea 1\n\n[Script Personalizado en Tabla: Articulos y Evento: BeforeDelete]"));
    }
    ASSERT_TRUE(dc->SelectByPK(QStringLiteral("X"))); // the delete did not happen
}

// A connection held by a static object that was made before the first data
// component ends with the program, after the cache of customer definitions
// those components fill per connection: its end must not touch the cache's
// remains (a benchmark that kept its connections so crashed as it ended).
// A process of its own, which runs this test alone (the "threadsafe" death
// test), so that the cache is made after the connection's holder as in
// such a program; an in-memory database, so that nothing is left behind.
// The end of the program is the same on both backends.
TEST(DataComponentAtExit, AConnectionEndingAfterTheCacheEndsCleanly)
{
    if (KxTestBackend() != TkxBackend::SQLite) GTEST_SKIP() << "the end of the program is the same on both backends";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Leaving with std::exit runs the destructors of static objects, last made first, so the cache
    // ends before the connection. A crash there would end the process with a signal instead of
    // code 0.
    EXPECT_EXIT(
        {
            static std::unique_ptr<TkxConnection> kept = [] {
                // The connection is only prepared here. Opening it and creating the component wait
                // until the static holder is complete, as otherwise the cache could be made first
                // and end last.
                auto c = std::make_unique<TkxConnection>();
                c->SetBackend(TkxBackend::SQLite);
                c->SetServer(QString());
                c->SetPort(0);
                c->SetUserName(QString());
                c->SetDatabase(QStringLiteral(":memory:"));
                return c;
            }();
            kept->Open();
            CreateTables(*kept, {ArticulosTable()});
            CreateTables(*kept, FrameworkTables());
            Session().CurrentCompany = 1;
            Session().AuditDataChanges = false;
            TdcArticulos* dc = CreateDataComponent<TdcArticulos>(nullptr, kept.get());
            dc->SelectByPK(QStringLiteral("X"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DataComponent, FailedSelectOpensEmptyButTheErrorIsNotLost)
{
    auto* dc = CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
    const Variant impossible = VarArrayOf({VarArrayOf({1, 2})}); // a list cannot be a parameter
    // Without an error reporter the failure reaches the caller as an exception. With one
    // installed, as below, the reporter receives it and the selection returns false.
    EXPECT_THROW(dc->SelectByPK(impossible), EDBEngineError);
    EXPECT_TRUE(dc->GetActive()); // the window would show an empty record
    QString reported;
    ErrorReporter() = [&](const std::exception& e) { reported = QString::fromUtf8(e.what()); };
    EXPECT_FALSE(dc->SelectByPK(impossible));
    EXPECT_FALSE(reported.isEmpty());
}

TEST_F(DataComponent, DataChangesWriteOneAuditRowEach)
{
    Session().AuditDataChanges = true;
    Session().CurrentUserNumber = 7;
    CreateAuditComponent();
    // The writer needs a connection before the first change, since each audited post or delete
    // adds its row through it.
    AuditWriter()->SetConnection(conn.get());
    // Reads the table with a fresh query at each call and joins the columns with a bar: action,
    // key, comment, company, user. Sorting by Id gives the order of writing.
    auto rows = [&] {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT Action, KeyId, Comment, Company, UserCode FROM _Audit ORDER BY Id"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cols;
            for (TField* f : q.Fields()) cols << f->AsString();
            out << cols.join(u'|');
        }
        return out;
    };
    auto* dc = CreateDataComponent<TdcArticulos>(owner.get(), conn.get());
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("A"));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("ABC"));
    dc->Post();
    dc->Edit();
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("ABD"));
    dc->Post();
    // Nothing is typed between Edit and Post, yet the stamp set in BeforePost makes this a change.
    // It gives a row with an empty comment.
    dc->Edit();
    dc->Post(); // only the modification stamp changes
    // Names the fields whose values the row for the deletion must keep.
    dc->AuditFieldNames = QStringLiteral("Descripcion;Precio");
    dc->Delete();
    // The actions are 0 for a new record, 1 for a change and 2 for a deletion. A change notes the
    // old value, so 'ABC' appears when it becomes 'ABD'; the deletion notes the last values, with
    // nothing after "Precio=" because it was null.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("0|A||1|7"), QStringLiteral("1|A|Descripción='ABC'|1|7"),
                                   QStringLiteral("1|A||1|7"), QStringLiteral("2|A|Descripción='ABD';Precio=|1|7")}));

    // The re-post of a master after its lines changed writes nothing.
    auto* master = CreateDataComponent<TdcPedidos>(owner.get(), conn.get());
    auto* lines = CreateDataComponent<TdcPedidosLin>(owner.get(), conn.get());
    lines->SetMasterDataSet(master->DataSet());
    master->AppendRecord();
    master->FieldByName(QStringLiteral("Numero"))->SetValue(1);
    master->Post();
    // Counted after the master's own insertion, which wrote a row, so that only the effect of the
    // re-post is measured.
    const int before = rows().size();
    const int postsBefore = master->posts;
    lines->RepostMaster();
    EXPECT_EQ(master->posts, postsBefore + 1); // the master's post ran
    EXPECT_EQ(master->tagAtLastPost, 1);       // marked as a re-post while it ran
    EXPECT_EQ(rows().size(), before);
    // The mark must be removed afterwards, or later genuine changes to the master would pass for
    // re-posts and go unrecorded.
    EXPECT_EQ(master->DataSet()->Tag, 0);

    Session().AuditDataChanges = false;
    master->Edit();
    // A real change this time, so the unchanged row count is due to auditing being switched off.
    master->FieldByName(QStringLiteral("Total"))->SetAsCurrency(Money::FromInt(1));
    master->Post();
    EXPECT_EQ(rows().size(), before);
    // The writer is global and uses this test's connection, so it has to go before TearDown
    // destroys that connection.
    FreeAuditComponent();
}
