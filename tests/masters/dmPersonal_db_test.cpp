// Staff data: a new employee's defaults, the record check by state, the
// full name, the active-employee drop-down, the alias query, navigation by
// code, the schedules' defaults, the provinces' edit link and the sealed
// terminal code.
#include "masters/dmPersonal.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Gives each test its own database with the framework and master tables, and a session set to
// company 1 and user 7. Rows get in by two ways: AddEmployee writes them with plain SQL, while
// NewEmployee goes through the data component and so through its defaults and checks. Components
// are created with owner and use the raw connection pointer, which fixes the order of the
// teardown.
class Staff : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session outlives the test, so a copy is kept here and put back in TearDown;
        // otherwise company 1 and user 7 would leak into later tests.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        // These two values come back in the posted rows as Empresa and Operador, which the tests
        // leave for the component to fill.
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        RegisterPersonal();
    }
    void TearDown() override
    {
        // Goes before the connection, because the components and queries made with this owner were
        // handed a raw pointer to it.
        owner.reset();
        conn.reset();
        Session() = saved;
    }

    // Writes past the component, so a row may have state 1 or 2 without the cause and dates that
    // Post would demand, or belong to a company other than the session's. The texts are placed
    // between single quotes as they are, so they must not contain one.
    void AddEmployee(int empresa, int codigo, const char* nombre, int estatus, const char* alias = "")
    {
        // Each arg call fills the lowest placeholders still open: the call with two texts takes %3
        // and %4 together, and the state is left with %5. The order of the calls therefore has to
        // follow the numbering.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RHEmpleados (Empresa, Codigo, Nombre, Alias, Estatus, FechaContrato) "
                                           "VALUES (%1, %2, '%3', '%4', %5, '2020-01-01 00:00:00')")
                                .arg(empresa)
                                .arg(codigo)
                                .arg(QLatin1String(nombre), QLatin1String(alias))
                                .arg(estatus));
    }
    // Returns the record appended but not yet posted, so a test can look at the defaults or change
    // fields first and then call Post or Cancel itself. Only the code and the name are set here;
    // other values found in the record come from the component.
    TdcRHEmpleados* NewEmployee(int codigo)
    {
        auto* dc = CreateDataComponent<TdcRHEmpleados>(owner.get(), conn.get());
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(codigo);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Ana"));
        return dc;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

TEST_F(Staff, ANewEmployeeStartsActiveClockingWithTodaysContract)
{
    // One second of slack lets a time cut to whole seconds pass: a record made at 10:00:05.7 and
    // kept as 10:00:05 is still later than 10:00:04.7.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto* dc = NewEmployee(1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estatus"))->AsInteger(), 0);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estatus"))->DisplayText(), QStringLiteral("Activo"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ControlMarcajes"))->AsInteger(), 1);
    // The contract starts at midnight of today, without a time of day, while FechaAlta below
    // carries the moment of creation.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaContrato"))->AsDateTime(), QDateTime(CurrentDate(), QTime(0, 0)));
    EXPECT_GE(dc->FieldByName(QStringLiteral("FechaAlta"))->AsDateTime(), before);
    dc->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Codigo, Nombre, Estatus, ControlMarcajes, Operador FROM RHEmpleados")),
              QStringList{QStringLiteral("1|1|Ana|0|1|7")});
    EXPECT_GE(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), before);
}

// State 0 accepts neither a cause nor either date. State 1 needs a cause and FechaInactividad,
// state 2 a cause and FechaBaja, and the date may not lie before the contract. With the contract
// on 2024-03-01, 2024-02-29 is refused and 2024-03-01 itself passes.
TEST_F(Staff, TheRecordCheckFollowsTheEmployeesState)
{
    const struct {
        int estatus;
        const char* causa;
        const char* inactividad; // yyyy-MM-dd or ""
        const char* baja;
        const char* error; // "" passes
    } cases[] = {
        {0, "", "", "", ""},
        {0, "", "", "2024-05-01", "Fecha Baja: Valor Incorrecto (Cód. Empleado: 9)"},
        {0, "", "2024-05-01", "", "Fecha Inactividad: Valor Incorrecto (Cód. Empleado: 9)"},
        {0, "ENF", "", "", "Causa Inactividad/Baja: Valor Incorrecto (Cód. Empleado: 9)"},
        {1, "", "2024-05-01", "", "Causa Inactividad/Baja: No puede quedarse sin rellenar. (Cód. Empleado: 9)"},
        {1, "ENF", "", "", "Fecha Inactividad: No puede quedarse sin rellenar. (Cód. Empleado: 9)"},
        {1, "ENF", "2024-02-29", "", "Fecha Inactividad: Su valor es inferior al permitido (Cód. Empleado: 9)"},
        {1, "ENF", "2024-03-01", "", ""}, // the contract's own day passes
        {2, "", "", "2024-05-01", "Causa Inactividad/Baja: No puede quedarse sin rellenar. (Cód. Empleado: 9)"},
        {2, "FIN", "", "", "Fecha Baja: No puede quedarse sin rellenar. (Cód. Empleado: 9)"},
        {2, "FIN", "", "2023-12-31", "Fecha Baja: Su valor es inferior al permitido (Cód. Empleado: 9)"},
        {2, "FIN", "", "2024-06-30", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.estatus << " " << c.causa << " " << c.inactividad << " " << c.baja);
        // Each round uses code 9 again, and the refused cases expect an empty table, so the row of
        // a case that passed must go first.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM RHEmpleados"));
        auto* dc = NewEmployee(9);
        // Replaces the default of today's date, so that the fixed dates in the table compare the
        // same on whatever day the test runs.
        dc->FieldByName(QStringLiteral("FechaContrato"))->SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        dc->FieldByName(QStringLiteral("Estatus"))->SetAsInteger(c.estatus);
        // An empty column in the case means the field is not touched at all, so it keeps what the
        // new record gave it.
        if (*c.causa) dc->FieldByName(QStringLiteral("CausaInactividad"))->SetAsString(QString::fromLatin1(c.causa));
        if (*c.inactividad)
            dc->FieldByName(QStringLiteral("FechaInactividad"))
                ->SetAsDateTime(QDateTime(QDate::fromString(QString::fromLatin1(c.inactividad), Qt::ISODate), QTime(0, 0)));
        if (*c.baja)
            dc->FieldByName(QStringLiteral("FechaBaja"))
                ->SetAsDateTime(QDateTime(QDate::fromString(QString::fromLatin1(c.baja), Qt::ISODate), QTime(0, 0)));
        if (*c.error) {
            try {
                dc->Post();
                ADD_FAILURE() << "posted";
            } catch (const EkxDCError& e) {
                // The full text is compared because it tells which field was refused and for which
                // employee, which the exception type alone would not.
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
            }
            // A refused Post must leave the record open for correction, still as an insert, with
            // nothing written to the table.
            EXPECT_EQ(dc->DataSet()->State(), TDataSetState::Insert);
            EXPECT_TRUE(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM RHEmpleados")).isEmpty());
            // Drops the pending insert, which the refused Post left open, before the next round
            // starts.
            dc->Cancel();
        } else {
            dc->Post();
            EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM RHEmpleados")), QStringList{QStringLiteral("9")});
        }
    }
}

TEST_F(Staff, TheFullNameJoinsNameAndSurnamesWithoutTrailingBlanks)
{
    const struct {
        const char* nombre;
        const char* apellido1;
        const char* apellido2;
        const char* full;
    } cases[] = {
        {"Ana", "", "", "Ana"},
        {"Ana", "Gil", "", "Ana Gil"},
        {"Ana", "Gil", "Roca", "Ana Gil Roca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        auto* dc = NewEmployee(3);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QString::fromLatin1(c.nombre));
        dc->FieldByName(QStringLiteral("Apellido1"))->SetAsString(QString::fromLatin1(c.apellido1));
        dc->FieldByName(QStringLiteral("Apellido2"))->SetAsString(QString::fromLatin1(c.apellido2));
        dc->Post();
        // Reads the row back from the database, so the full name is checked on a stored record and
        // not on the one just typed.
        ASSERT_TRUE(dc->SelectByPK(Variant(3)));
        EXPECT_EQ(dc->FieldByName(QStringLiteral("CALNombreCompleto"))->AsString(), QString::fromLatin1(c.full));
        // The next round posts code 3 again, which needs the earlier row gone.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM RHEmpleados"));
    }
}

// Of the five rows, 20 and 25 drop out by their state and 5 by its company. Code 30 is inserted
// before 10, so the expected order has to come from the list itself and not from the order of
// insertion.
TEST_F(Staff, TheEmployeeListHoldsTheActiveEmployeesOfTheCompanyByCode)
{
    AddEmployee(1, 30, "Eva", 0, "EVA");
    AddEmployee(1, 10, "Ana", 0, "ANA");
    AddEmployee(1, 20, "Luis", 1, "LUIS");
    AddEmployee(1, 25, "Pau", 2, "PAU");
    AddEmployee(2, 5, "Otro", 0, "OTRO");
    TluRHEmpleados list(owner.get());
    list.SetConnection(conn.get());
    // Comes after the connection is set and before the list's data set is read.
    list.PrepareDropDown();
    EXPECT_EQ(list.ListFieldNames(), QStringLiteral("Codigo;Alias"));
    QStringList rows;
    TDataSet* ds = list.GetListDataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << ds->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' + ds->FieldByName(QStringLiteral("Alias"))->AsString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("10|ANA"), QStringLiteral("30|EVA")}));
}

TEST_F(Staff, TheAliasQueryAnswersForTheCurrentCompany)
{
    AddEmployee(1, 10, "Ana", 0, "ANITA");
    AddEmployee(2, 11, "Eva", 0, "EVITA");
    TqpGetEmpleaoAlias alias(owner.get(), conn.get());
    EXPECT_EQ(alias.Execute(0), QString());
    // Only tells something while no other code has been asked for: a call with a real code would
    // have opened the query already. The call with 0 therefore has to stay first.
    EXPECT_FALSE(alias.Query()->Active()); // code 0 runs nothing
    EXPECT_EQ(alias.Execute(10), QStringLiteral("ANITA"));
    EXPECT_EQ(alias.Execute(11), QString()); // another company's
    EXPECT_EQ(alias.Execute(99), QString());
    // Follows a code that was not found, to show that a miss does not stick to the query.
    EXPECT_EQ(alias.Execute(10), QStringLiteral("ANITA")); // the open query again
}

// Navigate takes 0 for the first record, 1 for the previous, 2 for the next and 3 for the last.
// The codes 5, 20 and 300 must step as numbers, since as texts 20 would come before 5. Code 100 of
// company 2 lies between 20 and 300 and must be passed over.
TEST_F(Staff, EmployeesAndSchedulesStepByCode)
{
    AddEmployee(1, 20, "B", 0);
    AddEmployee(1, 5, "A", 0);
    AddEmployee(1, 300, "C", 0);
    AddEmployee(2, 100, "X", 0);
    auto* dc = CreateDataComponent<TdcRHEmpleados>(owner.get(), conn.get());
    // Reads the field anew at each call, so it follows the record that the last Navigate left
    // current.
    const auto code = [&] { return dc->FieldByName(QStringLiteral("Codigo"))->AsInteger(); };
    ASSERT_TRUE(dc->Navigate(0));
    EXPECT_EQ(code(), 5);
    ASSERT_TRUE(dc->Navigate(2));
    EXPECT_EQ(code(), 20);
    ASSERT_TRUE(dc->Navigate(2));
    EXPECT_EQ(code(), 300);
    EXPECT_FALSE(dc->Navigate(2)); // nothing above: stays
    EXPECT_EQ(code(), 300);
    ASSERT_TRUE(dc->Navigate(1));
    EXPECT_EQ(code(), 20);
    ASSERT_TRUE(dc->Navigate(3));
    EXPECT_EQ(code(), 300);

    // Schedule codes are texts, inserted here in reverse order, so reaching MANANA first shows
    // that the steps go by code.
    for (const char* c : {"NOCHE", "MANANA"})
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RHHorariosCab (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(c)));
    auto* h = CreateDataComponent<TdcRHHorariosCab>(owner.get(), conn.get());
    ASSERT_TRUE(h->Navigate(0));
    EXPECT_EQ(h->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("MANANA"));
    ASSERT_TRUE(h->Navigate(2));
    EXPECT_EQ(h->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("NOCHE"));
}

TEST_F(Staff, ANewScheduleCountsOvertimeWithFiveMinutesOfCourtesy)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto* dc = CreateDataComponent<TdcRHHorariosCab>(owner.get(), conn.get());
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CalcularHorasExtras"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("MargenExtraCortesia"))->AsInteger(), 5);
    EXPECT_GE(dc->FieldByName(QStringLiteral("Creado"))->AsDateTime(), before);
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("TURNO"));
    dc->Post();
    // The session's user 7 lands in Operador, although the test sets nothing but the code.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, CalcularHorasExtras, MargenExtraCortesia, Operador FROM RHHorariosCab")),
              QStringList{QStringLiteral("TURNO|1|5|7")});
}

// Each list is made from its class name, as a caller knowing only the name would do it, and is
// then asked for its columns and for the module that edits its records. The employee list answers
// with an empty module name.
TEST_F(Staff, EachListEditsItsOwnMaster)
{
    // The provinces' "Editar..." opens the provinces, not the warehouse picker.
    const struct {
        const char* list;
        const char* fields;
        const char* module;
    } cases[] = {
        {"TluEstados", "Codigo", "TqzRHEstados"},
        {"TluRHPaises", "Codigo", "TqzGN001"},
        {"TluRHHorariosCab", "Codigo;Descripcion", "TqzPE201"},
        {"TluRHCategorias", "Codigo;Descripcion", "TqzPE050"},
        {"TluRHCentros", "Codigo;Descripcion", "TqzPE014"},
        {"TluRHDepartamentos", "Codigo;Descripcion", "TqzPE015"},
        {"TluRHCausasInactividad", "Codigo;Descripcion", "TqzPE016"},
        {"TluRHFormasPago", "Codigo;Descripcion", "TqzPE171"},
        {"TluRHEmpleados", "Codigo;Alias", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TkxLookUpListClass make = LookUpListClassByName(QString::fromLatin1(c.list));
        ASSERT_TRUE(make);
        std::unique_ptr<TkxLookUpList> list(make(nullptr));
        // SetConnection is called through the derived type, so the list must really be one; the
        // pointer only borrows, and the unique_ptr keeps ownership.
        auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
        ASSERT_NE(dcList, nullptr);
        dcList->SetConnection(conn.get());
        list->PrepareDropDown();
        EXPECT_EQ(list->ListFieldNames(), QString::fromLatin1(c.fields));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.module));
    }
    // Follows the link from the employee's own Estado field as well, since a right answer from the
    // list alone would not show that the field uses that list.
    auto* dc = CreateDataComponent<TdcRHEmpleados>(owner.get(), conn.get());
    EXPECT_EQ(GetFieldAnnex(dc->FieldByName(QStringLiteral("Estado")))->LookupListClass(nullptr)->ModuleName(),
              QStringLiteral("TqzRHEstados"));
}

// Takes the code through three writes: set by the method, typed straight into the field, and
// cleared. The column is read with SQL each time, because the component hands back the opened text
// and would hide what is really stored.
TEST_F(Staff, TheTerminalCodeIsStoredSealedAndReadBack)
{
    TkxTestSecretStore store;
    auto* dc = NewEmployee(4);
    dc->SetTerminalPassword(QStringLiteral("4711"));
    dc->Post();
    const QStringList stored = KxQueryRows(*conn, QStringLiteral("SELECT TerminalContrasenya FROM RHEmpleados"));
    // Guards the accesses to stored[0] below, which need a row to be there.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(stored[0].contains(QStringLiteral("4711")));
    EXPECT_TRUE(IsSealedSecret(stored[0]));
    EXPECT_EQ(OpenSealedSecret(stored[0]), QStringLiteral("4711"));

    // Typed into the field as it stands (an import): sealed on the way in.
    ASSERT_TRUE(dc->SelectByPK(Variant(4)));
    EXPECT_EQ(dc->TerminalPassword(), QStringLiteral("4711"));
    dc->Edit();
    dc->FieldByName(QStringLiteral("TerminalContrasenya"))->SetAsString(QStringLiteral("1234"));
    dc->Post();
    // With no row, value(0) yields an empty text, so the test would fail at the checks below
    // instead of reading past the list.
    const QString again = KxQueryRows(*conn, QStringLiteral("SELECT TerminalContrasenya FROM RHEmpleados")).value(0);
    EXPECT_TRUE(IsSealedSecret(again));
    EXPECT_EQ(OpenSealedSecret(again), QStringLiteral("1234"));

    // Cleared: null, not an empty sealed text.
    dc->Edit();
    dc->SetTerminalPassword(QString());
    dc->Post();
    // The extra argument has nulls written as <null>, which tells a null column from one holding
    // an empty text.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT TerminalContrasenya FROM RHEmpleados"), true),
              QStringList{QStringLiteral("<null>")});
    EXPECT_TRUE(GetFieldAnnex(dc->FieldByName(QStringLiteral("TerminalContrasenya")))->Secret);
}

} // namespace
