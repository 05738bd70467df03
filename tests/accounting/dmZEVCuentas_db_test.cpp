// The accounts of the chart: a new account's defaults and stamps, the
// navigation from sub-account to sub-account, the address blocks; the
// fiscal-year drop-down and the fiscal year a new company gets.
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "journalDatabase.h"

#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

// The fixture gives each test one accounts component on the connection that the base class
// provides. The component is made with owner as its owner and reached through the plain pointer
// dc, so its life ends when owner is reset.
class Accounts : public JournalDatabase {
protected:
    void SetUp() override
    {
        // The base must be set up first, because the component is created on conn.
        JournalDatabase::SetUp();
        dc = CreateDataComponent<TdcZEVCuentas>(owner.get(), conn.get());
    }
    void TearDown() override
    {
        // The component is released while the base's connection still exists. From here on dc
        // points to nothing usable.
        owner.reset();
        JournalDatabase::TearDown();
    }
    // Inserts the row with plain SQL, past the component, so none of the component's defaults or
    // stamps are applied to it. The first arg fills %1 with the company, and the call with two
    // strings then fills %2 and %3 in one pass. The title is read as UTF-8 because the tests use
    // accented names.
    void Add(const char* cuenta, const char* titulo, int company = 1)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (%1, '%2', '%3')")
                                .arg(company)
                                .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo)));
    }
    QString Current() { return dc->FieldByName(QStringLiteral("Cuenta"))->AsString(); }
    void Set(const char* field, const QString& value) { dc->FieldByName(QString::fromLatin1(field))->SetAsString(value); }

    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    TdcZEVCuentas* dc = nullptr;
};

// Only the code and the title are typed in. The company, the zeros and the user number in the
// expected row must therefore come from the component.
TEST_F(Accounts, ANewAccountHasItsDefaultsAndEverySaveIsStamped)
{
    dc->AppendRecord();
    Set("Cuenta", QStringLiteral("43000001"));
    Set("Titulo", QStringLiteral("Ferretería Sol"));
    dc->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Cuenta, Titulo, Estatus, LibreEntero1, RegimenIVA, "
                                                "LibreNumerico1, Operador FROM ZEVCuentas"),
                          true),
              QStringList{QStringLiteral("1|43000001|Ferretería Sol|0|0|0|0|7")});
    // The creation stamp is a date at midnight, without the time of day.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaCreacion"))->AsDateTime(), QDateTime(CurrentDate(), QTime(0, 0)));
    EXPECT_FALSE(dc->FieldByName(QStringLiteral("Actualizada"))->IsNull());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("LibreEntero1"))->DisplayLabel(), QStringLiteral("Tipo IRPF"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Titulo"))->DisplayLabel(), QStringLiteral("Título"));
    // The user changes while the component lives, which shows that Operador is taken from the
    // session at each save and not kept from the time the component was made.
    Session().CurrentUserNumber = 9;
    dc->Edit();
    Set("NombreComercial", QStringLiteral("Sol"));
    dc->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Operador FROM ZEVCuentas")), QStringList{"9"});
}

// The argument of NavigateSubcuentas is a direction: 0 goes to the first, 1 to the previous, 2 to
// the next and 3 to the last sub-account. The accounts it stops on here have eight digits, while
// the groups have one, two or four.
TEST_F(Accounts, SubAccountNavigationSkipsGroups)
{
    // The rows go in out of order, so that the order of insertion cannot pass for the order of the
    // codes. Sorted as text they run 4, 43, 4300, 43000001, 43000002, 44, 5.
    for (const auto& [c, t] : std::initializer_list<std::pair<const char*, const char*>>{
             {"4", "Grupo 4"}, {"43", "Clientes"}, {"43000001", "Uno"}, {"4300", "Subgrupo"},
             {"43000002", "Dos"}, {"44", "Otros"}, {"5", "Grupo 5"}})
        Add(c, t);
    // Company 2's account would sort between 43000002 and 44. If navigation lost its company
    // filter, the step after 43000002 would find it and return true.
    Add("43000009", "De otra empresa", 2);
    // The first step has to pass over 4, 43 and 4300 before it reaches a sub-account.
    ASSERT_TRUE(dc->NavigateSubcuentas(0));
    EXPECT_EQ(Current(), QStringLiteral("43000001"));
    ASSERT_TRUE(dc->NavigateSubcuentas(2));
    EXPECT_EQ(Current(), QStringLiteral("43000002"));
    // Everything after the last sub-account is a group: false, and the
    // component stays on the last row it selected.
    EXPECT_FALSE(dc->NavigateSubcuentas(2));
    EXPECT_EQ(Current(), QStringLiteral("5"));
    // Going to the last sub-account passes back over 5 and 44, although 5 is the last row of the
    // company.
    ASSERT_TRUE(dc->NavigateSubcuentas(3));
    EXPECT_EQ(Current(), QStringLiteral("43000002"));
    ASSERT_TRUE(dc->NavigateSubcuentas(1));
    EXPECT_EQ(Current(), QStringLiteral("43000001"));
    // Before 43000001 there are only the groups 4300, 43 and 4, so there is nothing to stop on.
    EXPECT_FALSE(dc->NavigateSubcuentas(1));
}

// Both texts are built from the values of the record being edited. Nothing is posted here, and
// each expectation sees the fields as set just before it.
TEST_F(Accounts, AddressBlocks)
{
    Add("43000001", "Ferretería Sol SL");
    ASSERT_TRUE(dc->SelectByPK(Variant(QStringLiteral("43000001"))));
    dc->Edit();
    // This trade name differs from the title only in case and outer blanks. It counts as the same
    // name and gets no line of its own.
    Set("NombreComercial", QStringLiteral("  ferretería sol sl "));
    // An empty postcode and town still give a line of one blank.
    EXPECT_EQ(dc->GetTextoDireccionFiscal(), QStringLiteral("Ferretería Sol SL\r\n "));
    Set("NombreComercial", QStringLiteral("Sol"));
    // From here the block is complete: title, trade name, street, then postcode and town with
    // Estado in brackets, and the country. The blanks around the postcode are dropped, and Estado
    // is printed even when it equals the town.
    Set("DirFiscal1", QStringLiteral("Calle Mayor 1"));
    Set("CPostal", QStringLiteral(" 46001 "));
    Set("Poblacion", QStringLiteral("Valencia"));
    Set("Estado", QStringLiteral("Valencia"));
    Set("Pais", QStringLiteral("ES"));
    EXPECT_EQ(dc->GetTextoDireccionFiscal(),
              QStringLiteral("Ferretería Sol SL\r\nSol\r\nCalle Mayor 1\r\n46001 Valencia (Valencia)\r\nES"));
    // Without a postal address of its own, the account uses the whole fiscal block.
    EXPECT_EQ(dc->GetTextoDireccionPostal(), dc->GetTextoDireccionFiscal());
    // A postal address replaces everything below the two name lines, from the street to the
    // country.
    Set("DireccionPostal", QStringLiteral("Apartado 12\r\n46080 Valencia"));
    EXPECT_EQ(dc->GetTextoDireccionPostal(), QStringLiteral("Ferretería Sol SL\r\nSol\r\nApartado 12\r\n46080 Valencia"));
    dc->Cancel();
}

TEST_F(Accounts, TheYearListAndTheYearOfANewCompany)
{
    // FiscalYear is a callable held by the company-creation steps. It has to be filled in before
    // the calls below, so the test stops here if it is empty.
    ASSERT_TRUE(masters::NewCompanySteps().FiscalYear);
    masters::NewCompanySteps().FiscalYear(*conn, 1, 2024);
    masters::NewCompanySteps().FiscalYear(*conn, 1, 2026);
    masters::NewCompanySteps().FiscalYear(*conn, 2, 2025);
    // A new year starts with Estado 0 and its entry counter at 1, separately for each company.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Ejercicio, Estado, ContadorAsientos FROM ZEVEjercicios "
                                                "ORDER BY Empresa, Ejercicio")),
              (QStringList{"1|2024|0|1", "1|2026|0|1", "2|2025|0|1"}));
    TluZEVEjercicios list;
    list.SetConnection(conn.get());
    EXPECT_EQ(list.DataComponent(), nullptr); // nothing made before the first drop-down
    list.PrepareDropDown();
    EXPECT_EQ(list.ModuleName(), QStringLiteral("TqzZEV591"));
    // The component exists only after the first drop-down. The pointer is used again after the
    // second one, so the list has to keep the same component.
    TkxDataComponent* years = list.DataComponent();
    ASSERT_NE(years, nullptr);
    QStringList shown;
    for (years->First(); !years->Eof(); years->Next()) shown << years->FieldByName(QStringLiteral("Ejercicio"))->AsString();
    // The newest year comes first, and 2025 is absent because it belongs to company 2.
    EXPECT_EQ(shown, (QStringList{"2026", "2024"}));
    // Each drop-down reads the rows again.
    masters::NewCompanySteps().FiscalYear(*conn, 1, 2027);
    list.PrepareDropDown();
    EXPECT_EQ(years->FieldByName(QStringLiteral("Ejercicio"))->AsInteger(), 2027);
}

TEST_F(Accounts, OnlyAUserWithTheRestrictedRightChangesTheBlockingDate)
{
    // Each case starts from 43000001 blocked on 15-03-2024 and 43000002
    // without a date. viaPost: the field's own check is taken away (as a
    // window that puts its own handler on the field does), so that only the
    // post stands in the way.
    enum class Do { Set, Clear, Same, OtherField, NewWithDate, NewWithoutDate };
    struct Case {
        const char* name;
        bool loggedIn, right;
        Do action;
        bool viaPost;
        bool refused;
    };
    // With a user logged in and without the right, setting, clearing or entering a date is refused
    // at both stages. Saving the same date again, changing another column or adding an account
    // without a date passes. The last row has no right either but is accepted, since the check
    // does not apply before a login.
    const Case cases[] = {
        {"set, field", true, false, Do::Set, false, true},
        {"set, post", true, false, Do::Set, true, true},
        {"cleared, field", true, false, Do::Clear, false, true},
        {"cleared, post", true, false, Do::Clear, true, true},
        {"new account with a date, field", true, false, Do::NewWithDate, false, true},
        {"new account with a date, post", true, false, Do::NewWithDate, true, true},
        {"the same date", true, false, Do::Same, false, false},
        {"the same date, post", true, false, Do::Same, true, false},
        {"another column", true, false, Do::OtherField, true, false},
        {"new account without a date", true, false, Do::NewWithoutDate, true, false},
        {"with the right", true, true, Do::Set, false, false},
        {"with the right, new", true, true, Do::NewWithDate, true, false},
        {"before a login", false, false, Do::Set, true, false},
    };
    const QDateTime blocked(QDate(2024, 3, 15), QTime(0, 0));
    const QDateTime other(QDate(2024, 4, 20), QTime(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("DELETE FROM ZEVCuentas"));
        Add("43000001", "Uno");
        Add("43000002", "Dos");
        {
            // The date is bound as a parameter, so its text form plays no part. The block ends the
            // query before the component reads the rows.
            TkxQuery q;
            q.SetConnection(conn.get());
            q.SetSQL({QStringLiteral("UPDATE ZEVCuentas SET FechaBloqueo = :P_FECHA WHERE Cuenta = '43000001'")});
            q.ParamByName(QStringLiteral("P_FECHA")).SetValue(Variant(blocked));
            q.ExecSQL();
        }
        const QStringList before = Rows(QStringLiteral("SELECT Cuenta, Titulo, FechaBloqueo FROM ZEVCuentas ORDER BY Cuenta"));
        // Each case gets a fresh component, because the field's handler may be removed below. It
        // is made before the session's rights are set, so those must be read when the date
        // changes.
        auto accounts = Make<TdcZEVCuentas>();
        TField* fecha = accounts->FieldByName(QStringLiteral("FechaBloqueo"));
        if (c.viaPost) fecha->OnValidate = nullptr;
        Session().UserLoggedIn = c.loggedIn;
        Session().UserRestrictedAreaAccess = c.right;
        QString message;
        bool stop = false;
        // Where the refusal came: on the field or on the post.
        const char* stage = "field";
        try {
            if (c.action == Do::NewWithDate || c.action == Do::NewWithoutDate) {
                accounts->AppendRecord();
                accounts->FieldByName(QStringLiteral("Cuenta"))->SetAsString(QStringLiteral("43000003"));
                accounts->FieldByName(QStringLiteral("Titulo"))->SetAsString(QStringLiteral("Tres"));
                if (c.action == Do::NewWithDate) fecha->SetAsDateTime(other);
            } else {
                ASSERT_TRUE(accounts->SelectByPK(Variant(QStringLiteral("43000001"))));
                accounts->Edit();
                // The title changes along with the date. A refused case must leave this change
                // unsaved too, and in an accepted one it proves that the post reached the table.
                accounts->FieldByName(QStringLiteral("Titulo"))->SetAsString(QStringLiteral("Cambiada"));
                if (c.action == Do::Set) fecha->SetAsDateTime(other);
                if (c.action == Do::Clear) fecha->Clear();
                if (c.action == Do::Same) fecha->SetAsDateTime(blocked);
            }
            // Reached only if no field assignment raised, so a refusal after this point comes from
            // Post.
            stage = "post";
            accounts->Post();
        } catch (const EStop& e) {
            stop = true;
            message = e.Message();
        }
        Session().UserLoggedIn = false;
        // A refusal leaves the component editing or appending, and the pending record is dropped
        // before the table is read.
        if (accounts->GetState() != TDataSetState::Browse) accounts->Cancel();
        const QStringList after = Rows(QStringLiteral("SELECT Cuenta, Titulo, FechaBloqueo FROM ZEVCuentas ORDER BY Cuenta"));
        if (c.refused) {
            EXPECT_TRUE(stop);
            EXPECT_EQ(message, QStringLiteral("No tiene permiso para realizar esta acción"));
            EXPECT_STREQ(stage, c.viaPost ? "post" : "field");
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(message, QString());
        switch (c.action) {
        case Do::Set:
            EXPECT_EQ(after.value(0), QStringLiteral("43000001|Cambiada|20-04-2024"));
            break;
        case Do::Same:
        case Do::OtherField:
            EXPECT_EQ(after.value(0), QStringLiteral("43000001|Cambiada|15-03-2024"));
            break;
        case Do::NewWithDate:
            EXPECT_EQ(after.value(2), QStringLiteral("43000003|Tres|20-04-2024"));
            break;
        case Do::NewWithoutDate:
            EXPECT_EQ(after.value(2), QStringLiteral("43000003|Tres|<null>"));
            break;
        // Both cases that clear the date are refused and leave the loop above, so this branch only
        // completes the switch.
        case Do::Clear:
            break;
        }
    }
}

} // namespace
