// The data-cleaning utilities over a small company whose tables come from
// a test library that hands its columns to masters as a higher library
// does (limpiezaTestTables.h): the tax identifiers are stripped to
// capitals and digits through the table's own data component, the old
// account codes become IBAN (the expected IBANs were made with
// python3-stdnum's stdnum.es.ccc.to_iban) with the BIC of their bank and
// the default mandates of the accounts that give one, which the documents
// then take; the notes are the ones the utility states, a second run
// changes nothing, and a cancelled run leaves nothing behind.
#include "masters/cleaningFixture.h"
#include "masters/limpiezaTestTables.h"

using namespace masters;

namespace {

// CCC -> IBAN, by stdnum.es.ccc.to_iban.
const struct {
    // Twenty digits: four of the bank, four of the branch, two control digits and ten of the
    // account.
    const char* ccc;
    // The 20 digits stay unchanged behind "ES" and two check digits. These are 98 minus the
    // remainder by 97 of the code followed by 142800, where 14 and 28 stand for E and S and 00 for
    // the digits sought; for the first row the remainder is 7, which gives 91.
    const char* iban;
} kStdnum[] = {
    {"21000418450200051332", "ES9121000418450200051332"},
    {"00491500010511123456", "ES8200491500010511123456"},
    {"01822370460011223344", "ES4001822370460011223344"},
    {"20800001150000000001", "ES9520800001150000000001"},
    {"00301001361234567890", "ES1000301001361234567890"},
    {"21001234519876543210", "ES2721001234519876543210"},
};
// Not a CCC by its control digits (stdnum.es.ccc.is_valid: False).
const char* kBadCCC = "21000418460200051332";

// Runs each utility on the test library's tables and compares four things: the rows afterwards,
// the notes for the user, the list of changes and the phases shown. The helpers that run a unit
// and read its results come from CleaningFixture.
class Cleaning : public CleaningFixture {
protected:
    void SetUp() override { Prepare(limpiezatest::Tables(), {&limpiezatest::Library()}); }

    // Each row stands for one outcome of the conversion, so adding or altering one changes the
    // expected rows, notes and changes of the test that lists them all.
    void SeedSepaCompany()
    {
        // A bank is looked up by the first four digits of the account code. Bank 0182 has no row
        // here, which is what separates the accounts that may go without a BIC from those that
        // need one.
        Sql(QStringLiteral("INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs) VALUES ('CAIXESBBXXX', '2100'), "
                           "('BSCHESMMXXX', '0049'), ('CAGLESMMXXX', '2080'), ('ESPCESMMXXX', '0030')"));
        // Only holders of company 1 with Estatus 0, numbers 1 and 7, have their accounts
        // converted. Holders 2 and 8, with Estatus 1 and 2, and the holder of company 2 must stay
        // as they are.
        Sql(QStringLiteral("INSERT INTO PruebaTitulares (Empresa, Codigo, Estatus) VALUES (1, 1, 0), (1, 2, 1), (2, 1, 0), "
                           "(1, 7, 0), (1, 8, 2)"));
        // Holder 1 has, in order, a good code, a good one between spaces whose bank has no BIC,
        // one with wrong control digits, an IBAN and an empty text. The IBAN in account 4 is the
        // one that account 1 turns into.
        Sql(QStringLiteral("INSERT INTO PruebaCuentasCobro (Empresa, Titular, Codigo, NumeroCuenta) VALUES "
                           "(1, 1, 1, '21000418450200051332'), (1, 1, 2, ' 01822370460011223344 '), "
                           "(1, 1, 3, '%1'), (1, 1, 4, 'ES9121000418450200051332'), (1, 1, 5, ''), "
                           "(1, 2, 1, '00491500010511123456'), (2, 1, 1, '00491500010511123456')")
                .arg(QLatin1String(kBadCCC)));
        // Holder 7's second account is of bank 0182 and stays unconverted for want of a BIC,
        // although its code is good.
        Sql(QStringLiteral("INSERT INTO PruebaCuentasPago (Empresa, Titular, Codigo, NumeroCuenta) VALUES "
                           "(1, 7, 1, '00491500010511123456'), (1, 7, 2, '01822370460011223344'), "
                           "(1, 8, 1, '00491500010511123456')"));
        Sql(QStringLiteral("INSERT INTO PruebaBancos (Empresa, Codigo, CCC) VALUES (1, 'B1', '20800001150000000001'), "
                           "(1, 'B2', '%1')")
                .arg(QLatin1String(kBadCCC)));
        Sql(QStringLiteral("INSERT INTO PruebaFichas (Empresa, Cuenta, CuentaBanco) VALUES (1, '57200001', '00301001361234567890'), "
                           "(1, '57200002', NULL)"));
        // F1 uses an account of holder 1 and F2 one that no holder has, so no mandate can be found
        // for it. F3 is cancelled and stays as it is. C9, with Cartera 1, is converted but gets no
        // mandate.
        Sql(QStringLiteral("INSERT INTO PruebaDocumentos (Empresa, Numero, Cartera, Cancelado, Documento, NumeroVto, CCC) VALUES "
                           "(1, 1, 0, 0, 'F1', 1, '21000418450200051332'), (1, 2, 0, 0, 'F2', 1, '21001234519876543210'), "
                           "(1, 3, 0, 1, 'F3', 1, '21000418450200051332'), (1, 4, 1, 0, 'C9', 2, '00491500010511123456')"));
    }
    // Gathers the converted tables in one list, so that two moments can be compared whole. The
    // signing date is included, so a mandate issued anew would show; each query is sorted to keep
    // the comparison independent of the order of reading.
    QStringList Snapshot()
    {
        QStringList all;
        for (const char* sql :
             {"SELECT Empresa, Titular, Codigo, NumeroCuenta, Swift, SEPA_ReferenciaMandato, SEPA_FechaFirmaMandato, "
              "SEPA_TipoPago, SEPA_TipoMandato FROM PruebaCuentasCobro ORDER BY Empresa, Titular, Codigo",
              "SELECT Titular, Codigo, NumeroCuenta, Swift FROM PruebaCuentasPago ORDER BY Titular, Codigo",
              "SELECT Codigo, CCC, Swift FROM PruebaBancos ORDER BY Codigo", "SELECT Cuenta, CuentaBanco, Swift FROM PruebaFichas ORDER BY Cuenta",
              "SELECT Numero, CCC, Swift, SEPA_ReferenciaMandato, SEPA_TipoAdeudo FROM PruebaDocumentos ORDER BY Numero"})
            all << Rows(sql);
        return all;
    }
};

TEST_F(Cleaning, AnOldAccountCodeBecomesTheIBANStdnumGives)
{
    for (const auto& c : kStdnum) {
        SCOPED_TRACE(c.ccc);
        bool qualifies = false;
        EXPECT_EQ(TpuConversionSEPA::IBANDeCCC(QString::fromLatin1(c.ccc), &qualifies), QString::fromLatin1(c.iban));
        EXPECT_TRUE(qualifies);
        // Spaces around the code are dropped before it is checked, and the second argument may be
        // left out.
        EXPECT_EQ(TpuConversionSEPA::IBANDeCCC(u' ' + QString::fromLatin1(c.ccc) + u' '), QString::fromLatin1(c.iban));
    }
    // The flag tells a text that should have been an old code, and is wrong, from one that is
    // blank or already an IBAN. In the conversion the first kind gets a note and the second is
    // passed over in silence.
    const struct {
        const char* text;
        bool qualifies;
    } refused[] = {
        {"21000418460200051332", true}, // control digits wrong
        {"2100041845020005133", true},  // 19 digits
        {"2100041845020005133X", true},
        {"", false},
        {"   ", false},
        {"ES9121000418450200051332", false}, // already an IBAN
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // it unwritten.
        bool qualifies = !r.qualifies;
        EXPECT_EQ(TpuConversionSEPA::IBANDeCCC(QString::fromLatin1(r.text), &qualifies), QString());
        EXPECT_EQ(qualifies, r.qualifies);
    }
}

TEST_F(Cleaning, TaxIdentifiersKeepOnlyCapitalsAndDigits)
{
    // Only company 1 is cleaned, so the "x-1" of company 2 must survive. The null shows that a
    // missing identifier stays null and does not become an empty text.
    Sql(QStringLiteral("INSERT INTO PruebaTitulares (Empresa, Codigo, NIF) VALUES (1, 1, 'b-12.345 678'), (1, 2, 'A12345678'), "
                       "(1, 3, NULL), (2, 1, 'x-1'), (1, 5, ' x1234567-l ')"));
    Sql(QStringLiteral("INSERT INTO PruebaFichas (Empresa, Cuenta, NIF) VALUES (1, '43000001', 'es b12345678'), "
                       "(1, '43000002', '12345678Z')"));
    TpuLimpiarNIF unit(nullptr, process.get());
    ASSERT_TRUE(Run(unit)) << Notes(unit).join(u'\n').toStdString();
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, NIF FROM PruebaTitulares ORDER BY Empresa, Codigo"),
              (QStringList{"1|1|B12345678", "1|2|A12345678", "1|3|<null>", "1|5|X1234567L", "2|1|x-1"}));
    EXPECT_EQ(Rows("SELECT Cuenta, NIF FROM PruebaFichas ORDER BY Cuenta"), (QStringList{"43000001|ESB12345678", "43000002|12345678Z"}));
    // What it reports: the rows it rewrote, and no others.
    EXPECT_EQ(unit.Changes(), (QStringList{"PruebaTitulares 1: b-12.345 678 -> B12345678", "PruebaTitulares 5:  x1234567-l  -> X1234567L",
                                           "PruebaFichas 43000001: es b12345678 -> ESB12345678"}));
    // Each table goes through a reading phase and then a cleaning one, and a table is finished
    // before the next begins.
    EXPECT_EQ(phases, (QStringList{"PruebaTitulares/Leyendo...", "PruebaTitulares/Limpiando NIF...", "PruebaFichas/Leyendo...",
                                   "PruebaFichas/Limpiando NIF..."}));
    EXPECT_EQ(unit.Incidences().Count(), 0);
}

TEST_F(Cleaning, TheTablesOwnComponentChecksEveryRow)
{
    // The holders' component refuses a NIF of more than nine characters:
    // the whole run goes back.
    Sql(QStringLiteral("INSERT INTO PruebaTitulares (Empresa, Codigo, NIF) VALUES (1, 1, 'b-1'), (1, 2, 'B-123456789')"));
    // "b-1" would become B1 and pass, but "B-123456789" becomes B123456789, ten characters, and is
    // refused.
    TpuLimpiarNIF unit(nullptr, process.get());
    EXPECT_FALSE(Run(unit));
    EXPECT_TRUE(Notes(unit).join(u'\n').contains(QStringLiteral("NIF demasiado largo"))) << Notes(unit).join(u'\n').toStdString();
    // The first row is valid on its own, yet it must read "b-1" again: all rows are saved together
    // or not at all.
    EXPECT_EQ(Rows("SELECT NIF FROM PruebaTitulares ORDER BY Codigo"), (QStringList{"b-1", "B-123456789"}));
}

TEST_F(Cleaning, OldAccountsBecomeIBANWithTheirBICAndMandates)
{
    SeedSepaCompany();
    TpuConversionSEPA unit(nullptr, process.get());
    ASSERT_TRUE(Run(unit)) << Notes(unit).join(u'\n').toStdString();

    // The accounts that give mandates, of active holders: IBAN, BIC when the
    // bank has one, a new mandate from the counter in the order of
    // conversion; the bad code, the IBAN and the empty text stay; the
    // inactive holder and the other company are not touched.
    EXPECT_EQ(Rows("SELECT Empresa, Titular, Codigo, NumeroCuenta, Swift, SEPA_ReferenciaMandato, SEPA_TipoPago, SEPA_TipoMandato "
                   "FROM PruebaCuentasCobro ORDER BY Empresa, Titular, Codigo"),
              (QStringList{"1|1|1|ES9121000418450200051332|CAIXESBBXXX|00000001|0|0",
                           "1|1|2|ES4001822370460011223344|<null>|00000002|0|0",
                           QStringLiteral("1|1|3|%1|<null>|<null>|0|0").arg(QLatin1String(kBadCCC)),
                           "1|1|4|ES9121000418450200051332|<null>|<null>|0|0", "1|1|5||<null>|<null>|0|0",
                           "1|2|1|00491500010511123456|<null>|<null>|0|0", "2|1|1|00491500010511123456|<null>|<null>|0|0"}));
    // The two accounts of holder 1 that were converted and so received a mandate.
    const QStringList fechas = Rows("SELECT SEPA_FechaFirmaMandato FROM PruebaCuentasCobro WHERE Empresa = 1 AND Titular = 1 "
                                    "AND Codigo IN (1, 2)");
    // Without this check an empty result would pass the loop below without comparing anything.
    ASSERT_EQ(fechas.size(), 2);
    // The signing date is fixed and does not depend on the day of the run.
    for (const QString& f : fechas) EXPECT_EQ(f, QStringLiteral("31-10-2009"));
    // The accounts that need a BIC: converted only with one found.
    EXPECT_EQ(Rows("SELECT Titular, Codigo, NumeroCuenta, Swift FROM PruebaCuentasPago ORDER BY Titular, Codigo"),
              (QStringList{"7|1|ES8200491500010511123456|BSCHESMMXXX", "7|2|01822370460011223344|<null>",
                           "8|1|00491500010511123456|<null>"}));
    EXPECT_EQ(Rows("SELECT Codigo, CCC, Swift FROM PruebaBancos ORDER BY Codigo"),
              (QStringList{"B1|ES9520800001150000000001|CAGLESMMXXX", QStringLiteral("B2|%1|<null>").arg(QLatin1String(kBadCCC))}));
    // A null account is passed over: it stays null and gets neither a BIC nor a note.
    EXPECT_EQ(Rows("SELECT Cuenta, CuentaBanco, Swift FROM PruebaFichas ORDER BY Cuenta"),
              (QStringList{"57200001|ES1000301001361234567890|ESPCESMMXXX", "57200002|<null>|<null>"}));
    // Open documents: collections take the mandate of the giving account,
    // although the documents were registered first.
    EXPECT_EQ(Rows("SELECT Numero, CCC, Swift, SEPA_ReferenciaMandato, SEPA_TipoAdeudo FROM PruebaDocumentos ORDER BY Numero"),
              (QStringList{"1|ES9121000418450200051332|CAIXESBBXXX|00000001|RCUR",
                           "2|ES2721001234519876543210|CAIXESBBXXX|<null>|<null>",
                           "3|21000418450200051332|<null>|<null>|<null>", "4|ES8200491500010511123456|BSCHESMMXXX|<null>|<null>"}));

    // Bank 0182 gives two different notes: the collection account is converted and only its BIC is
    // reported missing, while the payment account is refused. The IBAN, the empty text and the
    // null give none, and F2 is noted because it was converted but no holder's account matches its
    // IBAN.
    EXPECT_EQ(Notes(unit),
              (QStringList{
                  "Cobro - 1 - No se ha podido calcular el BIC para el Código de Banco: 0182",
                  QStringLiteral("Cobro - 1 - Cuenta Bancaria Incorrecta: %1. No se ha convertido").arg(QLatin1String(kBadCCC)),
                  "Pago - 7 - Código Banco No Reconocido: 0182. No se ha convertido",
                  QStringLiteral("Banco - B2 - Cuenta Bancaria Incorrecta: %1. No se ha convertido").arg(QLatin1String(kBadCCC)),
                  "Documento - F2/1 - No se ha encontrado en clientes la cuenta IBAN: ES2721001234519876543210 para buscar la "
                  "referencia del mandato.",
              }));
    // An entry holds the table, the record, the old and new account, then the mandate and the BIC
    // if there are any. Documents are named by Documento and NumeroVto, and C9/2 comes first
    // although its Numero is the highest. F1/1 does not mention the mandate it took.
    EXPECT_EQ(unit.Changes(),
              (QStringList{"PruebaCuentasCobro 1: 21000418450200051332 -> ES9121000418450200051332 mandato 00000001 CAIXESBBXXX",
                           "PruebaCuentasCobro 1:  01822370460011223344  -> ES4001822370460011223344 mandato 00000002",
                           "PruebaCuentasPago 7: 00491500010511123456 -> ES8200491500010511123456 BSCHESMMXXX",
                           "PruebaBancos B1: 20800001150000000001 -> ES9520800001150000000001 CAGLESMMXXX",
                           "PruebaFichas 57200001: 00301001361234567890 -> ES1000301001361234567890 ESPCESMMXXX",
                           "PruebaDocumentos C9/2: 00491500010511123456 -> ES8200491500010511123456 BSCHESMMXXX",
                           "PruebaDocumentos F1/1: 21000418450200051332 -> ES9121000418450200051332 CAIXESBBXXX",
                           "PruebaDocumentos F2/1: 21001234519876543210 -> ES2721001234519876543210 CAIXESBBXXX"}));
    // The holders' table is gone through twice, for collections and for payments. The documents
    // must come last, because they look for their mandate among the collection accounts already
    // converted: F1 takes the 00000001 given in the first pass.
    EXPECT_EQ(phases, (QStringList{"PruebaTitulares/Leyendo...", "PruebaTitulares/Cobros...", "PruebaTitulares/Leyendo...",
                                   "PruebaTitulares/Pagos...", "PruebaBancos/Leyendo...", "PruebaBancos/Bancos...",
                                   "PruebaFichas/Leyendo...", "PruebaFichas/Fichas...", "PruebaDocumentos/Leyendo...",
                                   "PruebaDocumentos/Documentos..."}));

    // Again: nothing left to convert.
    const QStringList after = Snapshot();
    // The codes with wrong digits and the payment account without a BIC are still there and are
    // tried again, but nothing is written for them.
    TpuConversionSEPA again(nullptr, process.get());
    ASSERT_TRUE(Run(again));
    EXPECT_EQ(Snapshot(), after);
    EXPECT_TRUE(again.Changes().isEmpty()) << again.Changes().join(u'\n').toStdString();
}

TEST_F(Cleaning, WithoutTheMandateOptionAccountsKeepTheirMandates)
{
    SeedSepaCompany();
    TpuConversionSEPA unit(nullptr, process.get());
    // The option is on by default, as the full conversion above issues mandates without setting
    // it.
    unit.Mandato = false;
    ASSERT_TRUE(Run(unit));
    // The account still becomes an IBAN; only the reference and the signing date are left out.
    EXPECT_EQ(Rows("SELECT NumeroCuenta, SEPA_ReferenciaMandato, SEPA_FechaFirmaMandato FROM PruebaCuentasCobro "
                   "WHERE Empresa = 1 AND Titular = 1 AND Codigo = 1"),
              QStringList{"ES9121000418450200051332|<null>|<null>"});
    // No mandate number was taken, so the counter does not even have a row.
    EXPECT_TRUE(Rows("SELECT UltimoUsado FROM Contadores").isEmpty());
}

TEST_F(Cleaning, ACancelledConversionLeavesEverythingAsItWas)
{
    SeedSepaCompany();
    const QStringList before = Snapshot();
    // By the time the documents are reached, the accounts, banks and account cards have been
    // converted and two mandates numbered, so this is where a cancellation has the most to undo.
    TpuConversionSEPA unit(nullptr, process.get());
    // Cancelled in the documents, the last column: all earlier work goes too.
    unit.OnProgress = [this](TkxProcessUnit* u) {
        // Reading the last phase requires one to have been recorded before the first progress
        // call, since last() may not be used on an empty list.
        if (phases.last() == QLatin1String("PruebaDocumentos/Documentos...")) u->Cancel();
    };
    EXPECT_FALSE(Run(unit));
    // Confirms that the run got as far as the documents; stopped earlier, it would have had less
    // to take back.
    EXPECT_EQ(phases.last(), QStringLiteral("PruebaDocumentos/Documentos..."));
    EXPECT_EQ(Snapshot(), before);
    // The counter goes back with the rest, so the two numbers taken are free again for the next
    // run.
    EXPECT_TRUE(Rows("SELECT UltimoUsado FROM Contadores").isEmpty());
}

} // namespace
