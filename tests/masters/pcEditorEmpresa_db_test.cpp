// The company editor's rules on both backends: the right to edit
// companies, the creation checks, and the save of a changed sub-account
// length together with the accounts, in one transaction.
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/pcEditorEmpresa.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Runs the company editor against a real database in which company 1 has a sub-account length of 8
// and a small table stands for its accounts. The chart-of-accounts steps are global hooks, which
// SetUp replaces with lambdas that lengthen that table, record their calls and can be told to
// fail. Tests open the editor, save through it and compare the accounts with the stored parameter,
// which must change together or not at all. Session and hooks are both saved first and restored in
// TearDown, because later tests share them.
class EditorEmpresa : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedSteps = ChartOfAccountsSteps();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE TestSubcuentas (Codigo VARCHAR(12))"));
        // Both codes have eight digits, in line with the length of 8 stored for company 1 below.
        for (const char* code : {"43000001", "57200003"}) {
            TkxDBCommand cmd;
            cmd.SetConnection(conn.get());
            cmd.SetCommandText(QStringLiteral("INSERT INTO TestSubcuentas (Codigo) VALUES (:C)"));
            cmd.ParamByName(QStringLiteral("C")).SetValue(QString::fromLatin1(code));
            cmd.Execute();
        }
        // Parameters are kept as one text of name=value lines. Web is there so that the tests can
        // see whether a parameter they leave alone survives a save.
        Insert(1, QStringLiteral("Uno"), QStringLiteral("ContableSubcuentasLong=8\r\nWeb=w\r\n"));
        Session().UserLoggedIn = true;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().CurrentCompany = 1;
        // The accounts' step of the test: zeros after the group of four.
        ChartOfAccountsSteps() = TChartOfAccountsSteps();
        // The lambda captures the fixture, so it must not stay installed after the test; TearDown
        // replaces it with the saved steps.
        ChartOfAccountsSteps().LengthenSubaccounts = [this](TkxConnection& c, int company, int from, int to) {
            // Noted before the failure switch is looked at, so refused attempts are listed as
            // well.
            lengthened << QStringLiteral("%1:%2>%3").arg(company).arg(from).arg(to);
            if (!lengthenOk) return false;
            TkxDBCommand cmd;
            // The update runs on the connection handed in by the caller, which lets it be undone
            // along with the rest of the save.
            cmd.SetConnection(&c);
            // Zeros go in after the fourth digit: from 8 to 10, 43000001 splits into 4300 and 0001
            // and becomes 4300000001.
            cmd.SetCommandText(QStringLiteral("UPDATE TestSubcuentas SET Codigo = SUBSTR(Codigo, 1, 4) || :Z || SUBSTR(Codigo, 5)"));
            cmd.ParamByName(QStringLiteral("Z")).SetValue(QString(to - from, u'0'));
            cmd.Execute();
            return true;
        };
        // Stands for an error in the middle of a save: it throws, whereas the lengthening step
        // reports failure by returning false.
        ChartOfAccountsSteps().RegenerateHigherLevelAccounts = [this](TkxConnection&, int) {
            if (regenerateFails) throw EkxException(QStringLiteral("fallo al regenerar"));
        };
    }
    void TearDown() override
    {
        ChartOfAccountsSteps() = savedSteps;
        conn.reset();
        Session() = saved;
    }

    // Writes the company through its data component and not through the editor, so SetUp can call
    // it before the session has a user group.
    void Insert(int id, const QString& nombre, const QString& parametros)
    {
        std::unique_ptr<TdcEmpresa> dc(CreateDataComponent<TdcEmpresa>(nullptr, conn.get()));
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        dc->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        dc->FieldByName(QStringLiteral("Parametros"))->SetAsString(parametros);
        dc->Post();
    }
    QStringList Codes() { return KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM TestSubcuentas ORDER BY Codigo")); }
    // The connection is a parameter so that a test can also read the value through a second
    // connection.
    QString StoredLength(TkxConnection& c)
    {
        return GetParametroEmpresa(&c, 1, QStringLiteral("ContableSubcuentasLong"));
    }
    // Opens company 1, sets the length to 10 and saves.
    bool SaveLength10(TpcEditorEmpresa& editor)
    {
        // The editor must already be open on company 1; the tests call OpenForEdit(1) before
        // coming here.
        editor.Lista().SetValue(QStringLiteral("ContableSubcuentasLong"), QStringLiteral("10"));
        // The pair is old length and new length, and it reaches the lengthening step as from 8 to
        // 10.
        return editor.Save(1, QStringLiteral("Uno"), QString(), QDateTime(), TpcEditorEmpresa::TCambioSubcuentas{8, 10});
    }

    TkxSession saved;
    TChartOfAccountsSteps savedSteps;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QStringList lengthened;
    // These two switches choose how a save fails: lengthenOk makes the step return false,
    // regenerateFails makes the other one throw.
    bool lengthenOk = true;
    bool regenerateFails = false;
};

const QStringList kShort = {QStringLiteral("43000001"), QStringLiteral("57200003")};
// The codes of kShort with two zeros after the fourth digit, as the test's lengthening step leaves
// them.
const QStringList kLong = {QStringLiteral("4300000001"), QStringLiteral("5720000003")};

} // namespace

TEST_F(EditorEmpresa, LengthAndAccountsChangeTogether)
{
    TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    ASSERT_TRUE(SaveLength10(editor));
    EXPECT_EQ(Codes(), kLong);
    EXPECT_EQ(StoredLength(*conn), QStringLiteral("10"));
    // One entry proves that the step ran exactly once, for company 1 and with the lengths in the
    // right order.
    EXPECT_EQ(lengthened, QStringList{QStringLiteral("1:8>10")});
    EXPECT_EQ(GetParametroEmpresa(conn.get(), 1, QStringLiteral("Web")), QStringLiteral("w"));
}

TEST_F(EditorEmpresa, AFailedSaveLeavesTheAccountsAndPressingOkAgainLengthensThemOnce)
{
    TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    regenerateFails = true;
    EXPECT_THROW(SaveLength10(editor), EkxException);
    EXPECT_EQ(Codes(), kShort);
    EXPECT_EQ(StoredLength(*conn), QStringLiteral("8"));
    // The row is still being edited, so the second attempt below can use the same editor without
    // opening it again.
    EXPECT_EQ(editor.Row().GetState(), TDataSetState::Edit);

    regenerateFails = false;
    ASSERT_TRUE(SaveLength10(editor));
    // A lengthening left over from the failed attempt would show here: applied twice, 43000001
    // would become 430000000001.
    EXPECT_EQ(Codes(), kLong);
    EXPECT_EQ(StoredLength(*conn), QStringLiteral("10"));
}

TEST_F(EditorEmpresa, ACompanyChangedMeanwhileIsNotOverwrittenNorAreTheAccountsChanged)
{
    TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    // A second connection to the same database plays another user. It changes the company after
    // the editor has read it, so the editor's copy is out of date when it saves.
    auto other = KxConnectTestDatabase(db);
    SetParametroEmpresa(other.get(), 1, QStringLiteral("Web"), QStringLiteral("otra"));
    EXPECT_THROW(SaveLength10(editor), EkxBase);
    EXPECT_EQ(Codes(), kShort);
    // Read through the other connection, which sees what is really stored and not the editor's
    // pending values.
    EXPECT_EQ(StoredLength(*other), QStringLiteral("8"));
    EXPECT_EQ(GetParametroEmpresa(other.get(), 1, QStringLiteral("Web")), QStringLiteral("otra"));
}

TEST_F(EditorEmpresa, ALengtheningThatReportsFailureSavesNothing)
{
    TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    lengthenOk = false;
    // A step that returns false makes Save return false without an exception, and the parameter
    // must stay at 8 even though the editor's list already holds 10.
    EXPECT_FALSE(SaveLength10(editor));
    EXPECT_EQ(Codes(), kShort);
    EXPECT_EQ(StoredLength(*conn), QStringLiteral("8"));
}

TEST_F(EditorEmpresa, AnUnchangedLengthTouchesNoAccount)
{
    TpcEditorEmpresa editor(conn.get());
    editor.OpenForEdit(1);
    // Equal lengths mean no change: the other fields are saved but the lengthening step is not
    // called, so its record stays empty.
    ASSERT_TRUE(editor.Save(1, QStringLiteral("Uno bis"), QStringLiteral("B12345674"), QDateTime(),
                            TpcEditorEmpresa::TCambioSubcuentas{8, 8}));
    EXPECT_TRUE(lengthened.isEmpty());
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre, NIF FROM Empresa WHERE ID = 1")),
              QStringList{QStringLiteral("Uno bis|B12345674")});
}

TEST_F(EditorEmpresa, OnlyAdministratorsEditOrCreateCompanies)
{
    Session().CurrentUserGroup = QStringLiteral("VENTAS");
    TpcEditorEmpresa editor(conn.get());
    // Each lambda has a type of its own; wrapping them in std::function gives the list one element
    // type to loop over.
    for (const auto& open : {std::function<void()>([&] { editor.OpenForEdit(1); }),
                             std::function<void()>([&] { editor.OpenForCreate(false); })}) {
        try {
            open();
            ADD_FAILURE() << "a user who is no administrator opened the company";
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), kxNoPermissionMessage);
        }
    }
    // Opened by an administrator, saved after the group changed: refused too.
    Session().CurrentUserGroup = QStringLiteral("admin");
    // The group is in lower case here and in capitals in SetUp, and both open the editor, so the
    // comparison ignores case.
    editor.OpenForEdit(1);
    Session().CurrentUserGroup = QStringLiteral("VENTAS");
    // The right is checked again on saving, so an editor that is already open gives no lasting
    // permission.
    EXPECT_THROW(editor.Save(1, QStringLiteral("Cambiado"), QString(), QDateTime()), EkxException);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = 1")), QStringList{QStringLiteral("Uno")});
}

TEST_F(EditorEmpresa, CreationChecksNumberAndName)
{
    TpcEditorEmpresa editor(conn.get());
    // With true the editor proposes number 1 and a name made from it, although SetUp has stored a
    // company 1. The final save passes its own number, 2.
    editor.OpenForCreate(true);
    EXPECT_EQ(editor.GetID(), 1);
    EXPECT_EQ(editor.GetNombre(), QStringLiteral("EMPRESA 1"));
    struct Case {
        int id;
        const char* name;
        const char* message;
    } cases[] = {{0, "Dos", "Código Empresa Incorrecto"},
                 {-3, "Dos", "Código Empresa Incorrecto"},
                 {2, "   ", "Nombre Empresa Incorrecto"}};
    // All the cases use the same open editor, so each refusal must leave the new row in insert
    // state for the next attempt. The name of three spaces shows that blanks do not count as a
    // name.
    for (const Case& c : cases) {
        try {
            editor.Save(c.id, QString::fromUtf8(c.name), QString(), QDateTime());
            ADD_FAILURE() << c.id;
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(editor.Row().GetState(), TDataSetState::Insert);
    }
    ASSERT_TRUE(editor.Save(2, QStringLiteral("Dos"), QString(), QDateTime()));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT ID, Nombre FROM Empresa ORDER BY ID")),
              (QStringList{QStringLiteral("1|Uno"), QStringLiteral("2|Dos")}));
    // No parameters were given for company 2, so a value here shows that creation fills in
    // defaults.
    EXPECT_FALSE(GetParametroEmpresa(conn.get(), 2, QStringLiteral("ContableNivelesPC")).isEmpty());
}

TEST_F(EditorEmpresa, AccountingOptionsAreChecked)
{
    // Five and six levels are accepted; 4 and 7 are the nearest values on either side.
    struct Case {
        int levels;
        bool ok;
    } levels[] = {{4, false}, {5, true}, {6, true}, {7, false}};
    for (const Case& c : levels) {
        if (c.ok) EXPECT_NO_THROW(CheckNivelesPlanContable(c.levels));
        else EXPECT_THROW(CheckNivelesPlanContable(c.levels), EStop) << c.levels;
    }
    // Lengths from 8 to 12 are allowed, but none below the first one: 9 is in range and still
    // refused when the company started at 10. The pair 7 and 8 breaks both rules and expects the
    // range message, so the range is checked first.
    struct Length {
        int value, first;
        const char* message; // empty: accepted
    } lengths[] = {{7, 8, "Valor no permito"}, {13, 8, "Valor no permito"}, {8, 8, ""}, {12, 8, ""},
                   {9, 10, "No es posible disminuir la longitud de las subcuentas"}, {10, 10, ""}};
    for (const Length& c : lengths) {
        // Declared inside the loop so that it starts empty for each pair; it stays empty when
        // nothing is thrown, which matches the accepted cases.
        QString message;
        try {
            CheckLongitudSubcuentas(c.value, c.first);
        } catch (const EStop& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.value << " " << c.first;
    }
}
