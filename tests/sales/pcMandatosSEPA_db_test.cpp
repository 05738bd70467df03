// The rules of a customer's direct-debit mandate while its account is
// edited, on both backends: a typed Spanish account code becomes its IBAN
// with the bank's BIC; an invalid IBAN asks "Valor Incorrecto"; changing
// what a mandate depends on clears its reference after a yes; a used
// mandate's new reference asks and reminds; the signature date sets the
// expiry; a cancelled account asks before an edit; the reference drawn from
// counter 50; the print refusals. The IBAN check digits are those of
// python-stdnum (stdnum.iban.calc_check_digits); the expiry dates were made
// once with python-dateutil 2.9 (date + relativedelta(months=36)).
#include "salesDbTest.h"

#include "framework/data/kxDBQuery.h"
#include "sales/dmClientes.h"
#include "sales/pcMandatosSEPA.h"
#include "support/kxTestQuestions.h"

#include <QDateTime>

using namespace sales;

namespace {

// Edits one customer account through its dataset fields and compares the fields, the questions
// asked and, for the counter, the table rows. SetUp writes the lookup rows, then makes the
// dataset, then the rules object on it. Tests that need a stored mandate call CuentaConMandato,
// which inserts the row and leaves the dataset on it. Questions are answered from the
// TkxScriptedQuestions in scope, so a script is declared before the change that asks, and a
// refused change comes out as EAbort. Mandato() packs the mandate into one text, so a single
// comparison also covers what had to stay.
class MandatoSEPA : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // The company's suffix differs from the 777 of the stored account, so Mandato() shows
        // whether a change kept the account's suffix or put the company's in its place.
        masters::RegistroEmpresaActiva().SEPA_Sufijo = QStringLiteral("001");
        // The bank is found by the first four digits of an account code: 2100 for
        // 21000418450200051332, 0049 for 00491500051234567892. 2080 is left out on purpose for the
        // case of an unknown bank.
        Exec(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES "
                            "('CAIXESBBXXX', '2100', 'Caixa'), ('BSCHESMMXXX', '0049', 'Santander')"));
        Insert(QStringLiteral("Clientes"), {{"Codigo", Variant(10)}, {"Nombre", Variant(QStringLiteral("Diez"))}});
        cuentas = Make<TdcClientesCtaPago>();
        reglas = new TReglasMandatoSEPA(cuentas.get());
    }
    // An account of customer 10 with a mandate signed on 1 March 2020.
    void CuentaConMandato(int usada = 0, int cancelada = 0)
    {
        // The dates are 36 months apart, as the expiry rule would set them. Code "1" is fixed, so
        // a second call in the same test needs the earlier row deleted first.
        Insert(QStringLiteral("ClientesCtaPago"),
               {{"Cliente", Variant(10)},
                {"Codigo", Variant(QStringLiteral("1"))},
                {"NumeroCuenta", Variant(QStringLiteral("ES9121000418450200051332"))},
                {"Swift", Variant(QStringLiteral("CAIXESBBXXX"))},
                {"SEPA_TipoMandato", Variant(0)},
                {"SEPA_TipoPago", Variant(0)},
                {"SEPA_ReferenciaMandato", Variant(QStringLiteral("00000007"))},
                {"SEPA_FechaFirmaMandato", Variant(QDateTime(QDate(2020, 3, 1), QTime(0, 0)))},
                {"SEPA_FechaCaducidadMandato", Variant(QDateTime(QDate(2023, 3, 1), QTime(0, 0)))},
                {"SEPA_Sufijo", Variant(QStringLiteral("777"))},
                {"ContadorUsada", Variant(usada)},
                {"Cancelada", Variant(cancelada)}});
        // Leaves the dataset on the new row but not in edit; the tests call Edit themselves. A
        // fatal assertion inside a helper ends only the helper, so the calling test would still
        // run on after a failure here.
        ASSERT_TRUE(cuentas->SelectByPK(VariantList{Variant(10), Variant(QStringLiteral("1"))}));
    }
    QString Text(const char* field) const { return cuentas->FieldByName(QString::fromLatin1(field))->AsString(); }
    // The mandate's state: reference|signature|expiry|used|suffix.
    QString Mandato() const
    {
        // A null date becomes "-", which keeps a cleared date apart from an empty reference. The
        // time of day is dropped.
        const auto date = [this](const char* f) {
            const TField* field = cuentas->FieldByName(QString::fromLatin1(f));
            return field->IsNull() ? QStringLiteral("-") : field->AsDateTime().date().toString(Qt::ISODate);
        };
        // A fresh account gives 00000007|2020-03-01|2023-03-01|0|777. A cleared reference reads as
        // empty text, so the result then begins with the bar.
        return QStringList{Text("SEPA_ReferenciaMandato"), date("SEPA_FechaFirmaMandato"), date("SEPA_FechaCaducidadMandato"),
                           Text("ContadorUsada"), Text("SEPA_Sufijo")}
            .join(u'|');
    }

    std::unique_ptr<TdcClientesCtaPago> cuentas;
    // Only the counter test calls the rules through this pointer; the others just edit fields or
    // the record.
    TReglasMandatoSEPA* reglas = nullptr;
};

TEST_F(MandatoSEPA, ASpanishAccountCodeBecomesItsIBANWithTheBanksBIC)
{
    // The fourth code differs from the first in its last digit only. The weighted sum of the ten
    // account digits falls from 105 to 99, so the second control digit would have to be 0 instead
    // of the 5 typed.
    const struct {
        const char* typed;
        const char* stored;
        const char* swift;
        bool asked; // "Valor Incorrecto"
    } cases[] = {
        {"21000418450200051332", "ES9121000418450200051332", "CAIXESBBXXX", false},
        {" 00491500051234567892 ", "ES6000491500051234567892", "BSCHESMMXXX", false},
        // A bank that is not in the table clears the BIC.
        {"20805801101234567891", "ES9420805801101234567891", "", false},
        // Wrong control digits: stored as typed, then not an IBAN (and,
        // not beginning "ES", the BIC stays).
        {"21000418450200051331", "21000418450200051331", "OLD", true},
        {"ES9121000418450200051332", "ES9121000418450200051332", "CAIXESBBXXX", false},
        {"DE89370400440532013000", "DE89370400440532013000", "OLD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Opens the dataset so that Append can follow. Since each turn ends in Cancel, no account
        // is ever stored and the cases cannot affect each other.
        cuentas->SelectAll();
        cuentas->Append();
        cuentas->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(10);
        // Set before the account number, because the number's change is what rewrites the BIC.
        // "OLD" tells the three results apart: replaced, cleared or left alone.
        cuentas->FieldByName(QStringLiteral("Swift"))->SetAsString(QStringLiteral("OLD"));
        TkxScriptedQuestions questions;
        // Queued for all the cases but used only where the value is no valid IBAN. Ok accepts the
        // value as it stands, where Cancel in the next test refuses it.
        questions.Answers = {mrOk};
        cuentas->FieldByName(QStringLiteral("NumeroCuenta"))->SetText(QString::fromLatin1(c.typed));
        EXPECT_EQ(Text("NumeroCuenta"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Text("Swift"), QString::fromLatin1(c.swift));
        // Fatal on a mismatch, since the next line reads the first question by index.
        ASSERT_EQ(questions.Asked.size(), c.asked ? 1 : 0);
        if (c.asked) EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("IBAN: Valor Incorrecto"));
        cuentas->Cancel();
    }
}

TEST_F(MandatoSEPA, DecliningAnIncorrectIBANKeepsTheFormerValue)
{
    CuentaConMandato();
    cuentas->Edit();
    TkxScriptedQuestions questions;
    questions.Answers = {mrCancel};
    // The check digits are 00 where this account needs 91, as in the stored value. The exception
    // must leave the number and also the mandate that depends on it untouched.
    EXPECT_THROW(cuentas->FieldByName(QStringLiteral("NumeroCuenta"))->SetText(QStringLiteral("ES0021000418450200051332")), EAbort);
    EXPECT_EQ(Text("NumeroCuenta"), QStringLiteral("ES9121000418450200051332"));
    EXPECT_EQ(Mandato(), QStringLiteral("00000007|2020-03-01|2023-03-01|0|777"));
}

TEST_F(MandatoSEPA, ChangingWhatTheMandateRestsOnClearsItsReferenceAfterAYes)
{
    const QString question = QStringLiteral("ATENCIÓN: Si cambia %1  debera generar una nueva \"Referencia Mandato\" y perdera la "
                                            "actual ¿Confirma el Cambio?");
    // Each new value is valid in itself, so the question about the reference is the only one
    // expected. A yes empties the reference and both dates and brings in the company's suffix 001,
    // except where the suffix is the field being changed.
    const struct {
        const char* field;
        const char* caption;
        Variant value;
        const char* cleared; // the mandate after a yes
    } cases[] = {
        {"NumeroCuenta", "IBAN", Variant(QStringLiteral("ES6000491500051234567892")), "|-|-|0|001"},
        {"SEPA_TipoMandato", "Tipo Adeudo", Variant(1), "|-|-|0|001"},
        {"SEPA_TipoPago", "Tipo Pago", Variant(1), "|-|-|0|001"},
        // The suffix typed is the one kept.
        {"SEPA_Sufijo", "Sufijo", Variant(QStringLiteral("ABC")), "|-|-|0|ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The previous turn posted its account under the same customer and code, and with its
        // reference already gone; without the delete the new insert would meet that row.
        Exec(QStringLiteral("DELETE FROM ClientesCtaPago"));
        CuentaConMandato();
        TField* field = cuentas->FieldByName(QString::fromLatin1(c.field));
        const QString before = field->AsString();
        {
            // The block ends the refusing script before the accepting one is declared.
            TkxScriptedQuestions questions;
            questions.Answers = {mrNo};
            cuentas->Edit();
            EXPECT_THROW(field->SetValue(c.value), EAbort);
            ASSERT_EQ(questions.Asked.size(), 1);
            // The caption takes the place of %1, and the two spaces after it belong to the text:
            // "Si cambia IBAN  debera".
            EXPECT_EQ(questions.Asked[0].Message, question.arg(QString::fromUtf8(c.caption)));
            EXPECT_EQ(questions.Asked[0].Buttons, mbYesNo);
            EXPECT_EQ(questions.Asked[0].DefaultButton, 2); // No
            EXPECT_EQ(field->AsString(), before);
            EXPECT_EQ(Mandato(), QStringLiteral("00000007|2020-03-01|2023-03-01|0|777"));
        }
        TkxScriptedQuestions questions;
        questions.Answers = {mrYes};
        // There is no second Edit: the refusal aborted the change of the field, not the edit of
        // the record, so the same edit goes on.
        field->SetValue(c.value);
        EXPECT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(field->Value().ToString(), c.value.ToString());
        EXPECT_EQ(Mandato(), QString::fromLatin1(c.cleared));
        cuentas->Post();
    }
}

TEST_F(MandatoSEPA, AnAccountWithoutReferenceChangesWithoutAsking)
{
    CuentaConMandato();
    cuentas->Edit();
    // Cleared before the script is declared, so that Asked counts only the change of the mandate
    // type below.
    cuentas->FieldByName(QStringLiteral("SEPA_ReferenciaMandato"))->Clear();
    TkxScriptedQuestions questions;
    cuentas->FieldByName(QStringLiteral("SEPA_TipoMandato"))->SetAsInteger(1);
    EXPECT_TRUE(questions.Asked.isEmpty());
    // With no reference to lose, nothing is reset: the dates and the suffix 777 stay, unlike after
    // a yes in the test above.
    EXPECT_EQ(Mandato(), QStringLiteral("|2020-03-01|2023-03-01|0|777"));
}

TEST_F(MandatoSEPA, ANewReferenceOfAUsedMandateAsksAndReminds)
{
    // Three uses make this a used mandate. The count is checked after both answers: a no keeps the
    // 3, a yes sets it back to 0.
    CuentaConMandato(3);
    cuentas->Edit();
    TField* referencia = cuentas->FieldByName(QStringLiteral("SEPA_ReferenciaMandato"));
    {
        TkxScriptedQuestions questions;
        questions.Answers = {mrNo};
        EXPECT_THROW(referencia->SetAsString(QStringLiteral("00000099")), EAbort);
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Message, mandatoSEPA::CambioReferencia);
        EXPECT_EQ(Mandato(), QStringLiteral("00000007|2020-03-01|2023-03-01|3|777"));
    }
    TkxScriptedQuestions questions;
    // Answers are taken in the order of the questions: Yes confirms the change, Ok closes the
    // reminder that follows it.
    questions.Answers = {mrYes, mrOk};
    referencia->SetAsString(QStringLiteral("00000099"));
    ASSERT_EQ(questions.Asked.size(), 2);
    EXPECT_EQ(questions.Asked[1].Message,
              QStringLiteral("No olvide que de imprimir el nuevo Mandato y enviarlo al cliente para que lo firme"));
    EXPECT_EQ(questions.Asked[1].Kind, TMsgDlgType::mtInformation);
    // A new reference typed by hand resets the use count and the suffix but keeps both dates,
    // where a change of type or account would empty them.
    EXPECT_EQ(Mandato(), QStringLiteral("00000099|2020-03-01|2023-03-01|0|001"));
}

TEST_F(MandatoSEPA, TheSignatureDateSetsTheExpiryThirtySixMonthsLater)
{
    // Where the target month is shorter, the day falls back to its last one: 29 February 2016
    // gives 28 February 2019. The pair 31 December 2013 and 1 January 2014 marks the limit of the
    // rule.
    const struct {
        QDate firma;
        QDate caducidad;
    } cases[] = {
        {QDate(2014, 1, 31), QDate(2017, 1, 31)}, {QDate(2016, 2, 29), QDate(2019, 2, 28)},
        {QDate(2014, 1, 1), QDate(2017, 1, 1)},   {QDate(2015, 8, 31), QDate(2018, 8, 31)},
        {QDate(2016, 10, 31), QDate(2019, 10, 31)}, {QDate(2020, 2, 29), QDate(2023, 2, 28)},
        {QDate(2023, 12, 15), QDate(2026, 12, 15)}, {QDate(2014, 3, 31), QDate(2017, 3, 31)},
        // 2013 and before leave the expiry as it was.
        {QDate(2013, 12, 31), QDate(2023, 3, 1)},   {QDate(2010, 5, 5), QDate(2023, 3, 1)},
    };
    CuentaConMandato();
    cuentas->Edit();
    TField* firma = cuentas->FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"));
    TField* caducidad = cuentas->FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firma.toString(Qt::ISODate).toStdString());
        // Must come before the signature, whose change may overwrite it. It also gives the last
        // two cases a known value to keep; otherwise they would show the 2017-03-31 of the case
        // before.
        caducidad->SetAsDateTime(QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
        firma->SetAsDateTime(QDateTime(c.firma, QTime(0, 0)));
        EXPECT_EQ(caducidad->AsDateTime().date(), c.caducidad);
    }
    // The last case left the expiry filled at 2023-03-01, so the null found next comes from
    // clearing the signature.
    firma->Clear();
    EXPECT_TRUE(caducidad->IsNull());
}

TEST_F(MandatoSEPA, ACancelledAccountAsksBeforeAnEdit)
{
    CuentaConMandato(0, 1);
    {
        TkxScriptedQuestions questions;
        questions.Answers = {mrNo};
        EXPECT_THROW(cuentas->Edit(), EAbort);
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Message,
                  QStringLiteral("Esta domiciliación esta cancelada. ¿Seguro que desea realizar cambios?"));
        // The refusal comes before the state changes, so the record is still only being browsed.
        EXPECT_EQ(cuentas->GetState(), TDataSetState::Browse);
    }
    TkxScriptedQuestions questions;
    questions.Answers = {mrYes};
    cuentas->Edit();
    EXPECT_EQ(cuentas->GetState(), TDataSetState::Edit);
    // Ends the edit first, so that the record can be read again after the direct update.
    cuentas->Cancel();
    Exec(QStringLiteral("UPDATE ClientesCtaPago SET Cancelada = 0"));
    // The update went past the dataset, which would otherwise still hold Cancelada as 1 and ask
    // again.
    cuentas->SelectByPK(VariantList{Variant(10), Variant(QStringLiteral("1"))});
    TkxScriptedQuestions none;
    cuentas->Edit();
    EXPECT_TRUE(none.Asked.isEmpty());
}

TEST_F(MandatoSEPA, AMissingReferenceIsDrawnFromCounterFiftyAfterAYes)
{
    CuentaConMandato();
    // The helper always writes a reference, so it is removed in the table and the record read
    // again.
    Exec(QStringLiteral("UPDATE ClientesCtaPago SET SEPA_ReferenciaMandato = NULL"));
    cuentas->SelectByPK(VariantList{Variant(10), Variant(QStringLiteral("1"))});
    {
        TkxScriptedQuestions questions;
        questions.Answers = {mrNo};
        EXPECT_FALSE(reglas->GenerarReferenciaSiFalta());
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("¿Desea generar un número de referencia?"));
        EXPECT_EQ(cuentas->GetState(), TDataSetState::Browse);
        // A no must not use up a number: not even the counter's row is made.
        EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Contadores")).isEmpty());
    }
    TkxScriptedQuestions questions;
    questions.Answers = {mrYes};
    // The test opens no edit here; the method does so itself to write the reference, and leaves
    // the Post to the caller. With no counter row yet, the first number is 00000001.
    EXPECT_TRUE(reglas->GenerarReferenciaSiFalta());
    EXPECT_EQ(Text("SEPA_ReferenciaMandato"), QStringLiteral("00000001"));
    cuentas->Post();
    // With a reference nothing is asked or drawn.
    EXPECT_TRUE(reglas->GenerarReferenciaSiFalta());
    // The same script is still in scope, so the count stays at the one question of the first call.
    EXPECT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, UltimoUsado FROM Contadores")), QStringList{"50|00000001"});
}

TEST_F(MandatoSEPA, APrintIsRefusedBeforeSEPAOrWithoutAThreeCharacterSuffix)
{
    CuentaConMandato();
    cuentas->Edit();
    const struct {
        QDate firma;
        const char* sufijo;
        // A reference member: the QString() temporaries in the braces live as long as the array,
        // because brace initialisation of an aggregate extends them. A constructor on this struct
        // would end that.
        const QString& motivo;
    } cases[] = {
        {QDate(2013, 11, 29), "001", mandatoSEPA::AnteriorSEPA}, {QDate(2013, 11, 30), "001", QString()},
        {QDate(), "001", QString()},  {QDate(2020, 1, 1), "01", mandatoSEPA::SinSufijo},
        {QDate(2020, 1, 1), "0001", mandatoSEPA::SinSufijo}, {QDate(2020, 1, 1), "", mandatoSEPA::SinSufijo},
    };
    // The table compares against the constants themselves, so only these two checks pin their
    // wording, spelling included.
    EXPECT_EQ(mandatoSEPA::AnteriorSEPA,
              QStringLiteral("Esta domiciliación es anterior a la entrada en vigor de las normas SEPA por lo que no puede imprimirse "
                             "el mandato. Si desea crear un mandato SEPA debera crear una nueva domicilización"));
    EXPECT_EQ(mandatoSEPA::SinSufijo, QStringLiteral("Para impimir el Mandato debe indicar un sufijo"));
    // With a reference present, each change of suffix below would ask for confirmation, and no
    // script is declared to answer it.
    cuentas->FieldByName(QStringLiteral("SEPA_ReferenciaMandato"))->Clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firma.toString(Qt::ISODate).toStdString() + " " + c.sufijo);
        TField* firma = cuentas->FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"));
        // An invalid QDate stands for a mandate not yet signed and is written as null. It is not
        // refused for its date.
        if (c.firma.isValid()) firma->SetAsDateTime(QDateTime(c.firma, QTime(0, 0)));
        else firma->Clear();
        cuentas->FieldByName(QStringLiteral("SEPA_Sufijo"))->SetAsString(QString::fromLatin1(c.sufijo));
        // The fields are still unposted, so the reason is worked out from the values in the edit,
        // not from the stored row.
        EXPECT_EQ(MotivoMandatoNoImprimible(*cuentas), c.motivo);
    }
}

} // namespace
