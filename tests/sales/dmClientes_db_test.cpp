// The customer record on a real database, once per backend: the defaults of
// a new customer and the stamps of a post (a customer invoices itself), the
// holiday period (day and month against a leap year, a period over New
// Year), a natural person's names, the data-protection consents with their
// dates, the ledger account from the code, the address blocks, the warnings
// of a chosen customer answered from a script, the shop password kept
// sealed, the push to the shop and its failure.
#include "sales/dmClientes.h"

#include "customersDatabase.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSecretBox.h"
#include "framework/data/qmAudit.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestSecrets.h"

#include <QDateTime>

using namespace sales;

namespace {

// Puts customer records through append, edit, post and delete on a real database and compares the
// stored rows, or the error text, with what is expected. A test takes a record not yet posted from
// NewCliente, sets the fields it is about, then posts or cancels it. Stored results are mostly
// read back with plain SQL through Rows, so they do not depend on the component's own copy of the
// record. The case tables reuse one customer code, so a stored row has to be deleted before the
// next case posts. Hooks shared beyond a test, such as ClienteSyncLink, are put back in its last
// lines.
class Clientes : public CustomersDatabase {
protected:
    // A new customer with the fields every post needs.
    std::unique_ptr<TdcClientes> NewCliente(int codigo, const QString& nombre = QStringLiteral("Bar Pepe"))
    {
        auto dc = Make<TdcClientes>();
        // The record stays in insert state when it is returned: the caller can still change any
        // field, and nothing is in the table until it calls Post.
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(codigo);
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        dc->FieldByName(QStringLiteral("FormaPago"))->SetAsString(QStringLiteral("CONTADO"));
        return dc;
    }
};

TEST_F(Clientes, ANewCustomerHasItsDefaultsAndInvoicesItself)
{
    auto dc = NewCliente(15);
    const QDate today = QDate::currentDate();
    // Read before the post, so these values have to be in the record as soon as it is appended,
    // where the user can still change them.
    const struct {
        const char* field;
        int value;
    } defaults[] = {{"TTelefono3", 6}, {"PermiteDtoCant", 1}, {"PermiteDtoCategoria", 1}, {"PermiteComision", 1},
                    {"ValorarAlbaran", 1}, {"EnviarATPV", 1}, {"TipoNIF", 1}, {"TipoResidenciaFiscal", 0}, {"AplicarIPV", 0}};
    for (const auto& d : defaults) EXPECT_EQ(dc->FieldByName(QString::fromLatin1(d.field))->AsInteger(), d.value) << d.field;
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaAlta"))->AsDateTime(), QDateTime(today, QTime(0, 0)));
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("Pais"))->IsNull());
    // One second is taken off so that a stamp stored without its fraction still passes: taken at
    // 10:00:05.7 and stored as 10:00:05.0, it is not before 10:00:04.7.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Post();
    // FacturarA was never set, so the second 15 is the customer's own code, filled in on the way
    // to the table.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, FacturarA, Operador FROM Clientes")), QStringList{"15|15|7"});
    EXPECT_GE(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), before);

    // A customer invoiced to another keeps it; the shop's synchroniser keeps
    // the time it compares.
    const QDateTime stamp(QDate(2020, 5, 6), QTime(7, 8, 9));
    dc->Edit();
    // There is no customer 20 in the table; the post stores the number all the same and does not
    // put 15 back.
    dc->FieldByName(QStringLiteral("FacturarA"))->SetAsInteger(20);
    dc->FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(stamp);
    // Has to be set before the post, which would otherwise write the current time over the 2020
    // stamp.
    dc->KeepActualizado = true;
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT FacturarA FROM Clientes")), QStringList{"20"});
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), stamp);

    // With the shop configured a new customer is in Spain.
    ECommerceConfigurado() = [] { return true; };
    // Created after the hook is set, because country and zone are filled in when the record is
    // appended; the first customer, made without the hook, had a null Pais.
    auto other = NewCliente(16);
    EXPECT_EQ(other->FieldByName(QStringLiteral("Pais"))->AsString(), QStringLiteral("724"));
    EXPECT_EQ(other->FieldByName(QStringLiteral("Zona"))->AsString(), QStringLiteral("ESP"));
    // The hook outlives this test, and a new customer elsewhere is expected to have no country.
    ECommerceConfigurado() = nullptr;
}

// The code a customer is stored under is a number above zero, typed or
// set: blank (which the field reads as 0), zero and negative codes are
// refused naming the field; a text holding a character the company's
// export could not write back is refused naming its field, so that every
// customer stored can be exported.
// A customer's code is a whole number other than zero: below zero it marks a
// prospect, which is kept like any customer.
TEST_F(Clientes, CodeOtherThanZeroAndTextsTheCompanyExportCanWrite)
{
    const QString codigo = QStringLiteral("El campo Código Cliente debe ser un número distinto de cero.");
    // The message names the field by its label and not by its column: DirFiscal1 is reported as
    // "Dirección Fiscal". The labels have accents, hence fromUtf8.
    const auto caracter = [](const char* campo, const char* u) {
        return QStringLiteral("El campo %1 contiene un carácter no admitido (U+%2).").arg(QString::fromUtf8(campo), QString::fromLatin1(u));
    };
    // The surrogate D83D is refused alone but accepted as the first half of the pair for U+1F600,
    // so the check has to look at the following unit too. Carriage return, line feed and tab pass,
    // although U+0001 does not.
    const struct {
        const char* name;
        const char* field;
        QString value;
        QString message; // empty: saved
    } cases[] = {
        {"typed code", "Codigo", QStringLiteral("12"), QString()},
        {"blank code", "Codigo", QString(), codigo},
        {"zero", "Codigo", QStringLiteral("0"), codigo},
        {"prospect", "Codigo", QStringLiteral("-1"), QString()},
        {"control character", "Nombre", QStringLiteral("Bar\u0001Pepe"), caracter("Nombre Comercial", "0001")},
        {"non-character", "DirFiscal1", QStringLiteral("Calle\uFFFE"), caracter("Dirección Fiscal", "FFFE")},
        {"lone surrogate", "Poblacion", QStringLiteral("Val") + QChar(0xD83D) + QStringLiteral("encia"),
         caracter("Población", "D83D")},
        {"pair of surrogates", "Poblacion", QStringLiteral("Val\U0001F600encia"), QString()},
        {"line breaks", "Comentario", QStringLiteral("uno\r\ndos\tfin"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = NewCliente(12);
        // Codes also go in as text, the way they are typed; this overwrites the valid value that
        // NewCliente gave the field.
        dc->FieldByName(QString::fromLatin1(c.field))->SetAsString(c.value);
        EXPECT_EQ(PostMessage(*dc).toStdString(), c.message.toStdString());
        // A refused post must leave no row behind, not merely report the error.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Clientes")), QStringList{c.message.isEmpty() ? "1" : "0"});
        if (c.message.isEmpty()) EXPECT_EQ(Rows(QStringLiteral("SELECT %1 FROM Clientes").arg(QString::fromLatin1(c.field))).value(0), c.value);
        // Frees code 12 and brings the count back to zero for the next case.
        Exec(QStringLiteral("DELETE FROM Clientes"));
    }
    // A customer stored under code 0 before keeps it while edited; another
    // customer's code may not change to blank.
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 0, 'Antiguo', 'CONTADO')"));
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 5, 'Otro', 'CONTADO')"));
    auto dc = Make<TdcClientes>();
    ASSERT_TRUE(dc->SelectByPK(Variant(0)));
    dc->Edit();
    dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Antiguo SL"));
    // The edit changes only the name. The code is still the 0 it was loaded with, so the rule
    // against zero does not stop the post.
    EXPECT_EQ(PostMessage(*dc), QString());
    ASSERT_TRUE(dc->SelectByPK(Variant(5)));
    dc->Edit();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString());
    // Here the code itself changes, from 5 to blank, so the rule applies to an edit as it does to
    // a new customer.
    EXPECT_EQ(PostMessage(*dc), codigo);
}

TEST_F(Clientes, HolidaysAreDaysAndMonthsOfAnyYear)
{
    const QString refused = QStringLiteral("Vacaciones: Valor Incorrecto (Código Cliente: 5)");
    // Two digits each for start day, start month, end day and end month: 20121001 runs from 20
    // December to 10 January. An end earlier in the year than the start is therefore valid, and 29
    // February has to pass whatever the current year is.
    const struct {
        const char* vacaciones;
        bool accepted;
    } cases[] = {
        {"", true},
        {"01081508", true},  // 1 August to 15 August
        {"20121001", true},  // over New Year
        {"29020103", true},  // from 29 February, in any year
        {"31020103", false}, // no 31 February
        {"01130101", false}, // no month 13
        {"0108xx08", false}, // not a number: day 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vacaciones);
        auto dc = NewCliente(5);
        dc->FieldByName(QStringLiteral("Vacaciones"))->SetAsString(QString::fromLatin1(c.vacaciones));
        EXPECT_EQ(PostMessage(*dc), c.accepted ? QString() : refused);
        // Only an accepted case left a row; without the delete the next post of customer 5 would
        // meet it.
        if (c.accepted) Exec(QStringLiteral("DELETE FROM Clientes"));
    }
}

TEST_F(Clientes, ANaturalPersonNeedsNameAndFirstSurname)
{
    const QString refused = QStringLiteral("Debe rellenar el Nombre y el primer Apellido para los clientes para clientes con tipo "
                                           "Fiscal \"Fisico\"");
    // Only kind 1 asks for the names, and it needs both: either one blank is refused. Kind 2 posts
    // with both blank.
    const struct {
        int tipoFiscal;
        const char *nombre, *apellido;
        bool accepted;
    } cases[] = {{1, "Ana", "García", true}, {1, "Ana", "", false}, {1, "", "García", false}, {2, "", "", true}};
    for (const auto& c : cases) {
        auto dc = NewCliente(5);
        dc->FieldByName(QStringLiteral("TipoFiscal"))->SetAsInteger(c.tipoFiscal);
        dc->FieldByName(QStringLiteral("PersonaFisicaNombre"))->SetAsString(QString::fromUtf8(c.nombre));
        dc->FieldByName(QStringLiteral("PersonaFisicaApellido1"))->SetAsString(QString::fromUtf8(c.apellido));
        EXPECT_EQ(PostMessage(*dc), c.accepted ? QString() : refused) << c.nombre << "/" << c.apellido;
        Exec(QStringLiteral("DELETE FROM Clientes"));
    }
}

TEST_F(Clientes, EachConsentGoesWithItsDate)
{
    const QString sinRespuesta = QStringLiteral(
        ": Debe indicar Si o No en este campo si ha escrito una fecha o dejarlos en blanco en el caso de no disponer del "
        "consentimiento (Código Cliente: 5)");
    const QDateTime fecha(QDate(2026, 3, 1), QTime(0, 0));
    const struct {
        const char *answer, *date, *label;
    } pairs[] = {
        {"RGPD_RD_AutorizaTratamiento", "RGPD_RD_AutorizaTratamientoFecha", "Autoriza Tratamiento (RGPD - RD)"},
        {"RGPD_RD_TransferenciasInternacionales", "RGPD_RD_TransferenciasInternacionalesFecha",
         "Acepta Transfer. Internal. (RGPD - RD)"},
    };
    for (const auto& p : pairs) {
        const QString label = QString::fromUtf8(p.label);
        // The label appears twice in this message, at the start and again inside the sentence; the
        // message for a missing answer has it only at the start.
        const QString sinFecha = label + QStringLiteral(": Debe escribir una fecha si ha indicado Si o No en ") + label +
                                 QStringLiteral(" o dejarlos en blanco en el caso de no disponer del consentimiento (Código Cliente: 5)");
        // Answer 0 is a real answer and needs a date just like 1, while -1 leaves the field
        // untouched. The check must therefore tell a stored 0 from a null: 0 without a date is
        // refused, no answer without a date is accepted.
        const struct {
            int answer; // -1: none
            bool dated;
            QString message;
        } cases[] = {{-1, false, QString()}, {0, true, QString()}, {1, true, QString()},
                     {0, false, sinFecha},   {-1, true, label + sinRespuesta}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.answer) + " " + std::to_string(c.answer) + (c.dated ? " dated" : ""));
            auto dc = NewCliente(5);
            if (c.answer >= 0) dc->FieldByName(QString::fromLatin1(p.answer))->SetAsInteger(c.answer);
            if (c.dated) dc->FieldByName(QString::fromLatin1(p.date))->SetAsDateTime(fecha);
            EXPECT_EQ(PostMessage(*dc), c.message);
            Exec(QStringLiteral("DELETE FROM Clientes"));
        }
    }
}

TEST_F(Clientes, TheLedgerAccountComesFromTheCode)
{
    // The first group of the list is followed by the code, with zeros between them up to eight
    // digits: 43 and 7 give 43000007, 430 and 15 give 43000015. A code that already has eight
    // digits or more is the account by itself, with no group before it. A negative code or an
    // empty group list changes nothing.
    const struct {
        int codigo;
        const char* grupos;
        const char* cuenta; // nullptr: left as it was
    } cases[] = {
        {7, "43;44", "43000007"},
        {15, "430;44", "43000015"},
        {12345678, "43;44", "12345678"},
        {123456789, "43;44", "123456789"},
        {-3, "43;44", nullptr}, // a prospect
        {7, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codigo);
        // The options are shared and not part of the record, so each case sets its own groups
        // before the account is worked out.
        accounting::AccountingOptions().ContableGruposClientes = QString::fromLatin1(c.grupos);
        auto dc = NewCliente(c.codigo);
        // A value no case could produce, so that an account left alone can be told from one that
        // was cleared.
        dc->FieldByName(QStringLiteral("CuentaContable"))->SetAsString(QStringLiteral("Previa"));
        dc->SetCuentaContableFromCodigo();
        EXPECT_EQ(dc->FieldByName(QStringLiteral("CuentaContable"))->AsString(),
                  c.cuenta ? QString::fromLatin1(c.cuenta) : QStringLiteral("Previa"));
        dc->Cancel();
    }
}

TEST_F(Clientes, AddressBlocksPrintThePostalAddressInsteadOfTheFiscalOne)
{
    auto dc = NewCliente(5);
    // The fields are set on a record that is never posted: the blocks are built from the values
    // being edited, not from the table.
    const auto set = [&](const char* field, const QString& value) { dc->FieldByName(QString::fromLatin1(field))->SetAsString(value); };
    set("NombreFiscal", QStringLiteral(" bar PEPE "));
    set("DirFiscal1", QStringLiteral("C/ Mayor 1"));
    set("CPostal", QStringLiteral(" 28001"));
    set("Poblacion", QStringLiteral("Madrid"));
    set("Estado", QStringLiteral("Madrid"));
    set("Pais", QStringLiteral("ES"));
    QString postal, fiscal;
    dc->GetPostalAddressBlock(postal);
    // The fiscal name differs from "Bar Pepe" only in case and outer spaces, so the name is
    // printed once. The spaces before the postcode are dropped, and with no postal address the
    // fiscal one is used.
    EXPECT_EQ(postal, QStringLiteral("Bar Pepe\r\nC/ Mayor 1\r\n28001 Madrid (Madrid)\r\nES"));

    set("NombreFiscal", QStringLiteral("Pepe García SL"));
    set("DireccionPostal", QStringLiteral("Apartado 12\r\n28080 Madrid"));
    dc->GetPostalAddressBlock(postal);
    // The names now differ, so both are printed. DireccionPostal takes the place of the street,
    // the postcode line and the country, and the earlier content of the string is replaced, not
    // added to.
    EXPECT_EQ(postal, QStringLiteral("Bar Pepe\r\nPepe García SL\r\nApartado 12\r\n28080 Madrid"));
    dc->GetFiscalAddressBlock(fiscal);
    // The postal address is still filled in, but the fiscal block does not use it.
    EXPECT_EQ(fiscal, QStringLiteral("Bar Pepe\r\nPepe García SL\r\nC/ Mayor 1\r\n28001 Madrid (Madrid)\r\nES"));
    dc->Cancel();
}

TEST_F(Clientes, AChosenCustomerWarnsAndOnlyARightLetsABlockedOneThrough)
{
    auto dc = NewCliente(5);
    dc->FieldByName(QStringLiteral("Bloqueado"))->SetAsInteger(1);
    dc->Post();
    Session().UserLoggedIn = true;
    // Without the right "Continuar" is offered disabled: even chosen, it stops.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        Session().UserRestrictedAreaAccess = right;
        TkxScriptedQuestions questions;
        // The answer is the position of the option: 0 is "Cancelar", 1 is "Continuar".
        questions.Answers = {1};
        if (right) {
            EXPECT_NO_THROW(dc->ConfirmClienteWarnings());
        } else {
            EXPECT_THROW(dc->ConfirmClienteWarnings(), EAbort);
        }
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Caption, QStringLiteral("Cliente Bloqueado"));
        EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Cliente Bloqueado: Bar Pepe"));
        EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtError);
        // The leading "!" marks an option that is shown disabled.
        EXPECT_EQ(questions.Asked[0].OptionTexts,
                  (QStringList{QStringLiteral("Cancelar"), right ? QStringLiteral("Continuar") : QStringLiteral("!Continuar")}));
    }
    {
        TkxScriptedQuestions questions;
        // The right is still granted from the last pass of the loop, so it is the choice of
        // "Cancelar" alone that stops here.
        questions.Answers = {0};
        EXPECT_THROW(dc->ConfirmClienteWarnings(), EAbort);
    }

    // Discontinued, then a warning text: "No" stops; "&Ver Notas" opens the notes and goes on.
    dc->Edit();
    // Unblocked first, so that the question about the discontinued customer is the first one
    // asked.
    dc->FieldByName(QStringLiteral("Bloqueado"))->SetAsInteger(0);
    dc->FieldByName(QStringLiteral("Estatus"))->SetAsInteger(1);
    dc->FieldByName(QStringLiteral("MensajeAviso"))->SetAsString(QStringLiteral("Paga tarde"));
    dc->Post();
    {
        TkxScriptedQuestions questions;
        // One answer is enough: "No" ends the check before the warning text is shown, which is why
        // only one question is counted.
        questions.Answers = {mrNo};
        EXPECT_THROW(dc->ConfirmClienteWarnings(), EAbort);
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Este Cliente esta de Baja.\r\n\r\n¿Desea Continuar?"));
        EXPECT_EQ(questions.Asked[0].Caption, QStringLiteral("Bar Pepe"));
        EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtWarning);
        EXPECT_EQ(questions.Asked[0].DefaultButton, 2); // "No"
    }
    QStringList opened;
    const auto savedHook = TkxLookUpList::OpenModuleHook();
    TkxLookUpList::OpenModuleHook() = [&](const QString& name, const std::optional<Variant>& link) {
        opened << name + u'/' + (link ? link->ToString() : QString());
    };
    // Every pass says yes to the first question, so these answers go to the warning text. An
    // answer of -1 chooses none of the three options and stops just as "&Cancelar" does.
    for (const int answer : {0, 1, 2, -1}) {
        SCOPED_TRACE(answer);
        TkxScriptedQuestions questions;
        questions.Answers = {mrYes, answer};
        if (answer == 1 || answer == 2)
            EXPECT_NO_THROW(dc->ConfirmClienteWarnings());
        else
            EXPECT_THROW(dc->ConfirmClienteWarnings(), EAbort);
        ASSERT_EQ(questions.Asked.size(), 2);
        EXPECT_EQ(questions.Asked[1].Caption, QStringLiteral("Aviso para Bar Pepe"));
        EXPECT_EQ(questions.Asked[1].Message, QStringLiteral("Paga tarde"));
        EXPECT_EQ(questions.Asked[1].OptionTexts, (QStringList{"&Cancelar", "&Continuar", "&Ver Notas"}));
    }
    // Four passes leave one entry: only "&Ver Notas" opens the module, linked to customer 5.
    EXPECT_EQ(opened, QStringList{"TqzVE003/5"});
    TkxLookUpList::OpenModuleHook() = savedHook;

    // A batch inside a transaction is never asked.
    TkxScriptedQuestions questions;
    // The customer is still discontinued and still has its warning text, so the same call outside
    // a transaction would ask two questions.
    RunInTransaction(*conn, [&] { dc->ConfirmClienteWarnings(); });
    EXPECT_TRUE(questions.Asked.isEmpty());
}

TEST_F(Clientes, TheShopPasswordIsSealedAndTheAuditSaysOnlyThatItChanged)
{
    TkxTestSecretStore store;
    auto dc = NewCliente(5);
    dc->SetContrasenya(QStringLiteral("abre123"));
    dc->Post();
    // Read with plain SQL to see the text as it is stored, not as the component would hand it
    // back.
    const QString stored = Rows(QStringLiteral("SELECT Contrasenya FROM Clientes")).value(0);
    EXPECT_TRUE(IsSealedSecret(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("abre123")));
    EXPECT_EQ(OpenSealedSecret(stored), QStringLiteral("abre123"));
    EXPECT_FALSE(dc->FieldByName(QStringLiteral("Contrasenya"))->Visible());

    // Auditing starts after the first post, so the single audit row expected below belongs to the
    // edit.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    // Loaded again, so the password returned next is opened from the stored text.
    ASSERT_TRUE(dc->SelectByPK(Variant(5)));
    EXPECT_EQ(dc->Contrasenya(), QStringLiteral("abre123"));
    dc->Edit();
    // Typed in clear (an import): sealed on the way in.
    dc->FieldByName(QStringLiteral("Contrasenya"))->SetAsString(QStringLiteral("cierra9"));
    dc->Post();
    // The writer was given a plain pointer to this test's connection, so it is detached once the
    // audited post is done.
    AuditWriter()->SetConnection(nullptr);
    EXPECT_EQ(OpenSealedSecret(Rows(QStringLiteral("SELECT Contrasenya FROM Clientes")).value(0)), QStringLiteral("cierra9"));
    const QStringList audit = Rows(QStringLiteral("SELECT Comment FROM _Audit WHERE TableName = 'Clientes'"));
    ASSERT_EQ(audit.size(), 1);
    // The audit names the field by its label and puts asterisks where the new value would be.
    EXPECT_TRUE(audit[0].contains(QStringLiteral("Contraseña='***'"))) << audit[0].toStdString();
    EXPECT_FALSE(audit[0].contains(QStringLiteral("$sb1$"))) << audit[0].toStdString();
}

TEST_F(Clientes, ThePushToTheShopFollowsPostAndDeleteAndItsErrorKeepsTheLocalChange)
{
    QStringList pushed;
    bool fail = false;
    TClienteSyncLink& link = ClienteSyncLink();
    // A copy and not a reference, because link is the shared object whose callbacks are replaced
    // next.
    const TClienteSyncLink savedLink = link;
    link.OnLine = [] { return true; };
    // The callbacks hold references to pushed and fail, so changing fail later switches the
    // failure on without setting the link again.
    link.Save = [&](TkxConnection*, int codigo) {
        if (fail) throw EkxException(QStringLiteral("sin conexión"));
        pushed << QStringLiteral("guardar %1").arg(codigo);
    };
    link.Delete = [&](TkxConnection*, int codigo) { pushed << QStringLiteral("borrar %1").arg(codigo); };

    auto quiet = NewCliente(4);
    quiet->Post(); // not synchronised: nothing pushed
    auto dc = NewCliente(5);
    // Set on each component: the record before this one left it alone and its post pushed nothing.
    dc->SyncVumo = true;
    dc->Post();
    dc->Delete();
    EXPECT_EQ(pushed, (QStringList{"guardar 5", "borrar 5"}));

    fail = true;
    TkxScriptedQuestions questions;
    auto again = NewCliente(6);
    again->SyncVumo = true;
    // The failed push does not come out of Post as an exception; its text is shown to the user as
    // a message instead.
    again->Post();
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("Error Guardando cliente en vumo: sin conexión"));
    // Customer 5 was deleted above, and 6 is stored although its push failed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Clientes ORDER BY Codigo")), (QStringList{"4", "6"}));
    // The callbacks refer to local variables of this test, so they must not stay in the shared
    // link after it ends.
    link = savedLink;
}

TEST_F(Clientes, TheThirdPhoneKindsHaveTheirTexts)
{
    EXPECT_EQ(TdcClientes::GetTipoTelefonoText(0), QStringLiteral("Teléfono Principal"));
    // Kind 6 is also the default of TTelefono3, so the third phone of a new customer starts as a
    // mobile.
    EXPECT_EQ(TdcClientes::GetTipoTelefonoText(6), QStringLiteral("Móvil"));
    EXPECT_EQ(TdcClientes::GetTipoTelefonoText(12), QStringLiteral("Video"));
    // The first number past the last kind; numbers outside the range on either side get this text
    // and no error.
    EXPECT_EQ(TdcClientes::GetTipoTelefonoText(13), QStringLiteral("Teléfono ?"));
    EXPECT_EQ(TdcClientes::GetTipoTelefonoText(-1), QStringLiteral("Teléfono ?"));
}

} // namespace
