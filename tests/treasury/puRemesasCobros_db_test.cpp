// The collection remittance's road without windows, once per backend: a new
// remittance numbered from counter 16, bills added (never one another
// remittance holds), processed, its bank file written and read back by the
// independent checks, posted and stepped back, with the questions answered
// from a script and the dialogs as the window's hooks. The expected states
// are those of the remittance's life (bills 2 -> 3 -> 1, bank cleared, not
// cancelled, entry gone, remittance "Borrador").
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/bankFilesCheck.h"
#include "portfolio/dmCSB.h"
#include "portfolio/dmCSB_SEPA.h"
#include "portfolio/dmEfectos.h"
#include "support/kxBillsFixture.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestRows.h"
#include "support/kxTestWorkers.h"
#include "treasury/puRemesasCobros.h"
#include "treasuryDatabase.h"

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/types.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace, that of QString. Inside the anonymous namespace below they would not be found, and a
// failed comparison would not show this plain text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Each element gets its own brackets, so a comma inside one is not taken for a separator. An empty
// list and a list holding one empty string both print as [].
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

using treasury::TpuRemesaCobros;

namespace {

// Each test gets a fresh fixture. SetUp brings the bills to one known state, and the helpers read
// the tables as text, so a whole state is compared at once with a list of strings.
class RemesaCobros : public TreasuryDatabase {
protected:
    // The base set-up comes first because everything after it works through conn.
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        // Six collection bills and no payment bills: the tests name them by Numero, 1 to 6, and
        // the messages by document, 70000001 onwards.
        TBillsOptions o;
        o.Clientes = 3;
        o.Proveedores = 1;
        o.Cobros = 6;
        o.Pagos = 0;
        fx = KxBuildBills(*conn, o);
        // The company presents valid data; the bank has an IBAN, a BIC and
        // suffix; the bills are pending, printed, with their debtor's IBAN
        // and mandate.
        Exec(QStringLiteral("UPDATE Empresa SET NIF = 'B12345674', Nombre = 'Empresa de Prueba SL' WHERE ID = 1"));
        masters::TqzParametrosEmpresa p(conn.get(), 1);
        p.Lista().SetValue(QStringLiteral("Poblacion"), QStringLiteral("Valencia"));
        p.Lista().SetValue(QStringLiteral("DomicilioFiscal"), QStringLiteral("Avenida del Puerto 3"));
        p.Lista().SetValue(QStringLiteral("CPostal"), QStringLiteral("46023"));
        p.Save();
        // The account is stored as a 24-character IBAN, the form the SEPA files need. The test
        // that writes every kind of file changes it to 20 digits for the CSB ones.
        Exec(QStringLiteral("UPDATE Bancos SET CCC = 'ES9121000418450200051332', Swift = 'CAIXESBBXXX', RemesaSufijo = '000', "
                            "CuentaRiesgoCedente = '12345678', IdentificadorCedente = 'CED00000001' WHERE Empresa = 1"));
        // The collection date and means start as NULL, so a posting that fills them and a step
        // back that empties them both show up in the rows. The mandate comes from the document:
        // 70000001 gives M-70000001.
        Exec(QStringLiteral("UPDATE Efectos SET CCC = 'ES9420805801101234567891', Swift = 'CAHMESMMXXX', Estado = 1, "
                            "FechaCobroPago = NULL, MedioCobroPago = NULL, SEPA_ReferenciaMandato = 'M-' || Documento, "
                            "SEPA_TipoAdeudo = 'RCUR' WHERE Empresa = 1"));
        Exec(QStringLiteral("UPDATE Clientes SET DirFiscal1 = 'Calle Mayor', DirFiscal2 = '1', CPostal = '46001', "
                            "Poblacion = 'Valencia', Pais = 'ES' WHERE Empresa = 1"));
    }
    // Gives one string per bill, its columns joined by "|" and NULL shown as "<null>". The order
    // by Numero lets mid(0, 3) stand for bills 1 to 3. The column list goes into the SQL as it is,
    // so "*" works too.
    QStringList Efectos(const QString& columnas = QStringLiteral("Numero, Estado, Banco, Cancelado, MedioCobroPago, Remesa"))
    {
        return Rows(QStringLiteral("SELECT %1 FROM Efectos WHERE Empresa = 1 ORDER BY Numero").arg(columnas));
    }
    // By default the presentation is on 1 April and the discount on 4 April, which is the date the
    // posting then proposes. Kinds 0 to 2 write XML, 4 to 8 text files, and 3 is paper without a
    // file.
    QString Nueva(TpuRemesaCobros& r, int tipo = 0, const QDate& descuento = QDate(2025, 4, 4))
    {
        return r.Nueva(QString::fromLatin1(kx_bills_fixture::kBanco), tipo, QDate(2025, 4, 1), descuento);
    }
    int Asientos() { return Rows(QStringLiteral("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = 1")).size(); }

    TBillsFixture fx;
    // Deleted with the fixture, so the bank files written here do not outlive their test.
    QTemporaryDir carpeta;
};

// Follows one remittance through its whole life, 0 to 2 and back to 0, and then deletes it. The
// order matters: each check reads what the step before it left in the tables.
TEST_F(RemesaCobros, ProcessPostAndStepBackThreeBills)
{
    TpuRemesaCobros r(*conn);
    const QString numero = Nueva(r);
    // Counter 16, series 1 ("A"), the first number.
    EXPECT_EQ(numero.left(1), QStringLiteral("A"));
    // Only the series letter and the last digit are checked, which leaves the padding between them
    // open.
    EXPECT_TRUE(numero.endsWith(QStringLiteral("1")));
    r.AnadirEfectos({1, 2, 3});
    ASSERT_EQ(r.Lineas().size(), 3);
    EXPECT_EQ(r.Lineas().first().Dias, -4); // due 31 March, discounted 4 April
    const QStringList antes = Efectos();

    TkxScriptedQuestions preguntas; // every question answered with its default: yes
    // The checks inside the posting hook would pass unnoticed if the hook were never called; this
    // flag shows that it was.
    bool posted = false;
    treasury::TDialogosRemesaCobros dialogos;
    // The hook hands the folder back through its argument, and its result says whether the user
    // accepted; false stands for a cancelled dialog.
    dialogos.Carpeta = [&](QString& c) {
        c = carpeta.path();
        return true;
    };
    // The date arrives already filled with the discount date and the debts flag as false. Both are
    // references, so a dialog could change them before the posting.
    dialogos.Contabilizar = [&](QDate& fecha, bool& deudas) {
        EXPECT_EQ(fecha, QDate(2025, 4, 4));
        EXPECT_FALSE(deudas);
        posted = true;
        return true;
    };
    r.Procesar(dialogos);
    EXPECT_TRUE(posted);
    EXPECT_EQ(preguntas.Asked.first().Message, QStringLiteral("¿Confirma Remesa?"));
    EXPECT_EQ(r.Estado(), 2);
    const QString fichero = carpeta.filePath(QStringLiteral("REMESA_") + numero + QStringLiteral(".xml"));
    // Stops the test here if there is no file, since the checks below have to read it.
    ASSERT_TRUE(QFile::exists(fichero));
    EXPECT_TRUE(preguntas.Asked.at(1).Message == QStringLiteral("Archivo Generado: ") + fichero);
    // The file is checked twice: against the schema for its structure, then by the separate reader
    // for its contents.
    KxExpectValidSepa(QStringLiteral("pain.008.001.02.xsd"), fichero);
    EXPECT_EQ(KxErrors(KxCheckBankFile({QStringLiteral("xml"), fichero})), QStringList());
    // Posting leaves each bill in state 3, with bank B1, cancelled, and collected on the discount
    // date, 4 April.
    EXPECT_EQ(Efectos(QStringLiteral("Numero, Estado, Banco, Cancelado, MedioCobroPago, FechaCobroPago")).mid(0, 3),
              QStringList({"1|3|B1|1|0|04-04-2025", "2|3|B1|1|0|04-04-2025", "3|3|B1|1|0|04-04-2025"}));
    EXPECT_EQ(Asientos(), 1);
    // The entry's number is read from the table rather than assumed. Taking the first row is
    // enough because the count just above has shown there is only one entry.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, AsientoNumero FROM RemesasCobros WHERE Empresa = 1")),
              QStringList({QStringLiteral("2|") + Rows(QStringLiteral("SELECT Numero FROM ZEVAsientosCab")).first()}));

    // The script object is still alive, so whatever the step back asks gets its default answer as
    // well.
    r.Retroceder();
    EXPECT_EQ(r.Estado(), 0);
    EXPECT_EQ(Asientos(), 0);
    EXPECT_EQ(Efectos(QStringLiteral("Numero, Estado, Banco, Cancelado, MedioCobroPago, FechaCancel, FechaCobroPago")).mid(0, 3),
              QStringList({"1|1||0|<null>|<null>|<null>", "2|1||0|<null>|<null>|<null>", "3|1||0|<null>|<null>|<null>"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, AsientoNumero FROM RemesasCobros WHERE Empresa = 1")),
              QStringList({QStringLiteral("0|<null>")}));
    // The bills stay in the draft; deleting it sets them free.
    EXPECT_EQ(Efectos(QStringLiteral("Remesa")).mid(0, 4), QStringList({numero, numero, numero, "<null>"}));
    r.Borrar();
    EXPECT_EQ(Efectos(QStringLiteral("Remesa")).mid(0, 4), QStringList({"<null>", "<null>", "<null>", "<null>"}));
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM RemesasCobros")).isEmpty());
}

// Both refusals must come before anything is stored, and the days of a bill must be counted from
// the right date.
TEST_F(RemesaCobros, DatesAndSeriesOfANewRemittance)
{
    TpuRemesaCobros r(*conn);
    try {
        // The discount is one day before the presentation, the smallest gap that has to be
        // refused.
        r.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 5), QDate(2025, 4, 4));
        // Reached only if nothing was thrown; without it a missing refusal would pass as success.
        ADD_FAILURE() << "no refusal";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fecha Descuento: El valor de este campo no puede ser inferior al campo Fecha Presentación"));
    }
    try {
        // The last argument is the series; zero counts as not filled in.
        r.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate(2025, 4, 4), 0);
        ADD_FAILURE() << "no refusal";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Serie: No puede quedarse sin rellenar."));
    }
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM RemesasCobros")).isEmpty());
    // Without a discount date the days run from the presentation date.
    const QString a = r.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate());
    r.AnadirEfectos({4});
    EXPECT_EQ(r.Lineas().first().Dias, -1); // due 31 March
    const QString b = Nueva(r);
    EXPECT_NE(a, b);
    // The numbers are strings with a series in front, so they are split before comparing: the
    // second must be exactly one above the first.
    EXPECT_EQ(masters::SplitCounterNumber(b).Number, masters::SplitCounterNumber(a).Number + 1);
}

// An addition is all or nothing. The second remittance works on another connection, so it sees
// only what the first has committed.
TEST_F(RemesaCobros, ABillHeldByAnotherRemittanceStopsTheWholeAddition)
{
    TpuRemesaCobros primera(*conn);
    const QString a = Nueva(primera);
    primera.AnadirEfectos({1, 2});
    // A second desktop, on its own connection.
    std::unique_ptr<TkxConnection> otra = KxConnectTestDatabase(db);
    TpuRemesaCobros segunda(*otra);
    const QString b = Nueva(segunda);
    try {
        // Bill 3 is free and comes before the held bill 2. If bills were stored one by one up to
        // the conflict, 3 would stay in this remittance; the check below expects it to be still
        // without one.
        segunda.AnadirEfectos({3, 2, 4});
        ADD_FAILURE() << "no stop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El Efecto 70000002 ya está en la Remesa: ") + a);
    }
    EXPECT_EQ(Efectos(QStringLiteral("Remesa")).mid(0, 4), QStringList({a, a, "<null>", "<null>"}));
    // The same object is used again after the stop, so a refused addition must leave it fit for
    // further work.
    segunda.AnadirEfectos({3, 4});
    EXPECT_EQ(Efectos(QStringLiteral("Remesa")).mid(0, 4), QStringList({a, a, b, b}));
    // Excluded, a bill is free for another remittance.
    primera.ExcluirEfecto(2);
    // Succeeds only if the exclusion made on the first connection is already visible on this one.
    segunda.AnadirEfectos({2});
    EXPECT_EQ(Efectos(QStringLiteral("Remesa")).mid(0, 4), QStringList({a, b, b, b}));
}

// Giving up the folder skips only the file, and the posting still follows. Declining the
// incidences ends the processing before the posting dialog, with the remittance already in state
// 1.
TEST_F(RemesaCobros, FolderCancelledStillPostsIncidencesDeclinedDoNot)
{
    // conCarpeta is what the folder hook returns, sinIBAN empties the bills' accounts to raise
    // incidences, and contabilizada is whether the remittance must end posted.
    struct Caso {
        const char* nombre;
        bool conCarpeta;
        bool sinIBAN;
        int respuestaIncidencias;
        bool contabilizada;
    };
    const Caso casos[] = {
        {"folder cancelled", false, false, mrYes, true},
        {"incidences declined", true, true, mrNo, false},
        {"incidences accepted", true, true, mrYes, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The rows share one database, so each starts by undoing the one before. Deleting
        // remittances by SQL does not go through Borrar, so the bills are released by hand in the
        // next statement.
        Exec(QStringLiteral("DELETE FROM RemesasCobros"));
        Exec(QStringLiteral("UPDATE Efectos SET Remesa = NULL, Estado = 1, Cancelado = 0, CCC = '%1'")
                 .arg(c.sinIBAN ? QString() : QStringLiteral("ES9420805801101234567891")));
        TpuRemesaCobros r(*conn);
        Nueva(r);
        r.AnadirEfectos({1});
        TkxScriptedQuestions preguntas;
        // Answers are used in order: the first confirms the remittance, the second meets the
        // question about incidences in the rows that raise them.
        preguntas.Answers = {mrYes, c.respuestaIncidencias};
        int dialogosContabilizar = 0;
        treasury::TDialogosRemesaCobros d;
        d.Carpeta = [&](QString& folder) {
            // The path is filled in even when the dialog is cancelled, so only the returned value
            // may decide whether a file is written.
            folder = carpeta.path();
            return c.conCarpeta;
        };
        d.Contabilizar = [&](QDate&, bool&) {
            ++dialogosContabilizar;
            return true;
        };
        r.Procesar(d);
        EXPECT_EQ(dialogosContabilizar, c.contabilizada ? 1 : 0);
        // State 2 is posted, state 1 is processed but not posted: declining the incidences does
        // not take the remittance back to draft.
        EXPECT_EQ(r.Estado(), c.contabilizada ? 2 : 1);
        if (c.sinIBAN) {
            // Guards the two reads of at(1) below, which need a second question.
            ASSERT_GE(preguntas.Asked.size(), 2);
            EXPECT_EQ(preguntas.Asked.at(1).Message, QStringLiteral("¿Desea generar el archivo a pesar de las Incidencias?"));
            EXPECT_EQ(preguntas.Asked.at(1).Caption, QStringLiteral("Incidencias"));
        }
        // There are two ways back to draft: a posted remittance has an entry to remove and goes
        // through Retroceder, while one only processed just changes its state.
        if (r.Estado() == 2) {
            preguntas.Answers = {mrYes, mrYes};
            r.Retroceder();
        } else {
            r.CambiarEstado(0);
        }
        EXPECT_EQ(r.Estado(), 0);
    }
}

// One unsuitable bill among three must stop the whole step back and leave bills, remittance and
// entry as they were.
TEST_F(RemesaCobros, StepBackRefusedWhenABillIsNoLongerPostedOrWasReturnedUnpaid)
{
    struct Caso {
        const char* nombre;
        const char* cambio;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"not posted", "UPDATE Efectos SET Estado = 2 WHERE Numero = 2", "Error: El efecto 70000002 No esta conatbilizado"},
        {"returned unpaid", "UPDATE Efectos SET ImpagoAsientoNumero = 77 WHERE Numero = 2",
         "Error: Apunte con efecto relacionado con un Impagado en el Asiento: 77"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("DELETE FROM RemesasCobros"));
        // The unpaid mark is cleared too, since it would make the step back refuse for a reason
        // other than the one under test.
        Exec(QStringLiteral("UPDATE Efectos SET Remesa = NULL, Estado = 1, Cancelado = 0, ImpagoAsientoNumero = NULL"));
        TpuRemesaCobros r(*conn);
        Nueva(r, 3); // "Papel": no file
        r.AnadirEfectos({1, 2, 3});
        TkxScriptedQuestions preguntas;
        treasury::TDialogosRemesaCobros d;
        // Throws if a folder is ever asked for a paper remittance. The return type is written out
        // because a lambda that only throws would be deduced as void and would not fit the hook.
        d.Carpeta = [](QString&) -> bool { throw std::logic_error("no folder for paper"); };
        d.Contabilizar = [](QDate&, bool&) { return true; };
        r.Procesar(d);
        ASSERT_EQ(r.Estado(), 2);
        // The count is taken afresh because the entries of an earlier row stay: its step back was
        // refused, and deleting the remittance by SQL leaves the entry. The second row therefore
        // starts from two entries, not one.
        const int asientos = Asientos();
        // The change comes after the posting and touches only the middle bill, so bill 1 would
        // already be altered if the step back wrote before checking all three.
        Exec(QString::fromLatin1(c.cambio));
        // Every column of every bill is kept, so any stray write shows, not just a change of
        // state.
        const QStringList antes = Efectos(QStringLiteral("*"));
        try {
            r.Retroceder();
            ADD_FAILURE() << "no stop";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_EQ(Efectos(QStringLiteral("*")), antes);
        EXPECT_EQ(r.Estado(), 2);
        EXPECT_EQ(Asientos(), asientos);
    }
}

// Checks the two rights apart: read-only data stops the change of state, and a missing delete
// right stops the step back even though editing is allowed.
TEST_F(RemesaCobros, ProcessingNeedsTheEditRightAndStepBackTheDeleteRight)
{
    TpuRemesaCobros r(*conn);
    Nueva(r, 3);
    r.AnadirEfectos({1});
    // A user who may not change remittances (the window's data read-only).
    r.Remesas().DataSet()->SetReadOnly(true);
    EXPECT_THROW(r.CambiarEstado(1), EkxException);
    // Bill 1 is still in state 1, so the refusal came before the bills were touched.
    EXPECT_EQ(Efectos(QStringLiteral("Estado")).first(), QStringLiteral("1"));
    r.Remesas().DataSet()->SetReadOnly(false);
    // Processing and posting are called directly here, without Procesar, so no dialogs are needed.
    r.CambiarEstado(1);
    r.Contabilizar(QDate(2025, 4, 4), false);
    // Stepping back deletes the entry: the delete right too.
    TkxSession& s = Session();
    // The session is shared, and s is a reference to it. The copy is put back after the refusal,
    // so the changed rights do not leak into later work.
    const TkxSession guardada = s;
    s.UserLoggedIn = true;
    s.UserCanDelete = false;
    TkxScriptedQuestions preguntas;
    try {
        r.Retroceder();
        ADD_FAILURE() << "no refusal";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No tiene permiso para realizar esta acción"));
    }
    s = guardada;
    EXPECT_EQ(r.Estado(), 2);
    EXPECT_EQ(Asientos(), 1);
}

// Gives three bills different sources for their data, then fills the SEPA and the CSB object from
// the same remittance. It is still a draft: filling them does not need it processed.
TEST_F(RemesaCobros, FileDataComeFromTheCustomerOrTheLedgerAccountInOneQuery)
{
    // The fiscal code is stored with blanks and in lower case, but the file must carry the plain
    // PT.
    Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) VALUES ('PT', 'Portugal', ' pt ')"));
    Exec(QStringLiteral("UPDATE Clientes SET NombreFiscal = 'Fiscal Uno SA', Pais = 'PT' WHERE Empresa = 1 AND Codigo = 1"));
    Exec(QStringLiteral("UPDATE Clientes SET Pais = 'fr' WHERE Empresa = 1 AND Codigo = 2"));
    // Bill 3's customer is missing: the ledger account's address.
    Exec(QStringLiteral("UPDATE Efectos SET ClienteProveedor = 99, SEPA_TipoAdeudo = NULL, SEPA_FechaFirmaMandato = NULL, "
                        "CCC = 'ES9121000418450200051332' WHERE Numero = 3"));
    Exec(QStringLiteral("UPDATE ZEVCuentas SET DirFiscal1 = 'Plaza Nueva', DirFiscal2 = '7', CPostal = '28001', Poblacion = 'Madrid', "
                        "Pais = '' WHERE Empresa = 1 AND Cuenta = '43000003'"));
    KxExecWithDates(*conn, QStringLiteral("UPDATE Efectos SET SEPA_FechaFirmaMandato = '2020-01-02 00:00:00' WHERE Numero = 1"));
    TpuRemesaCobros r(*conn);
    r.Nueva(QStringLiteral("B1"), 0, QDate(2025, 4, 1), QDate()); // no discount date
    r.AnadirEfectos({1, 2, 3});
    portfolio::TCSBRemesaSEPA sepa;
    r.LlenarSEPA(sepa);
    // Stops here if a line is missing, since Items(0) to Items(2) are read below.
    ASSERT_EQ(sepa.Count(), 3);
    EXPECT_TRUE(sepa.SinFechaCobro);
    const portfolio::TCSBRemesaSEPALin& a = sepa.Items(0);
    // The fiscal name set above wins over the customer's ordinary name; bill 2, given none here,
    // comes out as "Cliente 2 S.L.".
    EXPECT_EQ(a.Nombre, QStringLiteral("Fiscal Uno SA"));
    EXPECT_EQ(a.Pais, QStringLiteral("PT"));
    // The two address fields are joined with a blank: "Calle Mayor" and "1".
    EXPECT_EQ(a.Domicilio, QStringLiteral("Calle Mayor 1"));
    EXPECT_EQ(a.FechaFirmaMandato, QDate(2020, 1, 2));
    // Due 31 March, before the presentation: collected on 1 April.
    EXPECT_EQ(a.FechaCobro, QDate(2025, 4, 1));
    EXPECT_EQ(a.Concepto, QStringLiteral("FACTURA 70000001 - VTO 31-03-25"));
    EXPECT_EQ(a.IBAN, QStringLiteral("ES9420805801101234567891"));
    EXPECT_EQ(a.ReferenciaMandato, QStringLiteral("M-70000001"));
    EXPECT_EQ(sepa.Items(1).Pais, QStringLiteral("FR"));
    EXPECT_EQ(sepa.Items(1).Nombre, QStringLiteral("Cliente 2 S.L."));
    const portfolio::TCSBRemesaSEPALin& c = sepa.Items(2);
    EXPECT_EQ(c.Domicilio, QStringLiteral("Plaza Nueva 7"));
    EXPECT_EQ(c.Poblacion, QStringLiteral("Madrid"));
    // The ledger account's country is empty, which falls back to ES.
    EXPECT_EQ(c.Pais, QStringLiteral("ES"));
    EXPECT_EQ(c.FechaFirmaMandato, QDate(2009, 10, 31));
    EXPECT_EQ(c.TipoAdeudo, QStringLiteral("RCUR"));
    EXPECT_EQ(sepa.IBANPresentador, QStringLiteral("ES9121000418450200051332"));
    // Built as ES, two check digits, the suffix 000 and the tax number. The check digits leave the
    // suffix out: B12345674ES00 with letters as numbers is 1112345674142800, whose remainder by 97
    // is 87, and 98 - 87 = 11.
    EXPECT_EQ(sepa.IdentificadorAcreedor(), QStringLiteral("ES11000B12345674"));
    // The CSB files take the 20 digits inside the 24-character IBANs.
    portfolio::TCSBRemesa csb;
    r.LlenarCSB(csb);
    // The country code and the check digits, the first four characters "ES91", are dropped and the
    // other 20 kept.
    EXPECT_EQ(csb.CuentaPresentador, QStringLiteral("21000418450200051332"));
    EXPECT_EQ(csb.Items(0).CuentaBancaria, QStringLiteral("20805801101234567891"));
    EXPECT_EQ(csb.CodigoProvincia, QStringLiteral("46"));
    EXPECT_EQ(csb.Items(0).Cuenta, QStringLiteral("43000001"));
}

} // namespace

namespace {

// Two programs, each making its remittance and adding overlapping bills at
// once: each bill ends in one remittance, the second addition stops naming
// a bill the first holds and leaves nothing of its own.
TEST_F(RemesaCobros, TwoProgramsAddingOverlappingBillsShareNone)
{
    // Starts a worker that creates its remittance, reports "ready" with the number, and then
    // waits. The checks inside are EXPECT because ASSERT returns without a value and cannot be
    // used in a lambda that returns one.
    const auto start = [this](const char* efectos, QString& numero) {
        std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_REMESA_WORKER),
                                                           {QStringLiteral("anadir"), QString::fromLatin1(efectos)});
        const QString ready = QString::fromUtf8(KxReadWorkerLine(*p)).trimmed();
        EXPECT_TRUE(ready.startsWith(QStringLiteral("ready "))) << ready.toStdString() << p->readAllStandardError().constData();
        // Skips the six characters of "ready ", which leaves the remittance's number.
        numero = ready.mid(6);
        return p;
    };
    QString a, b;
    std::unique_ptr<QProcess> pa = start("1,2,3,4", a);
    // The lists meet on bills 3 and 4 but in opposite order, so the two programs may reach for the
    // shared bills from different ends.
    std::unique_ptr<QProcess> pb = start("6,5,4,3", b);
    ASSERT_NE(a, b);
    // Both are told to go before either is waited for; waiting for the first in this loop would
    // run them one after the other.
    for (QProcess* p : {pa.get(), pb.get()}) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    KxExpectWorkerEndsWell(*pa);
    KxExpectWorkerEndsWell(*pb);
    const QString sa = QString::fromUtf8(pa->readAllStandardOutput()).trimmed();
    const QString sb = QString::fromUtf8(pb->readAllStandardOutput()).trimmed();
    // Exactly one may succeed: the inequality of the two results fails if both finish or both are
    // refused.
    ASSERT_TRUE((sa == QStringLiteral("done")) != (sb == QStringLiteral("done"))) << sa.toStdString() << " / " << sb.toStdString();
    const bool ganaA = sa == QStringLiteral("done");
    const QString ganadora = ganaA ? a : b;
    const QString perdedora = ganaA ? b : a;
    const QString rechazo = ganaA ? sb : sa;
    const QStringList suyos = ganaA ? QStringList{"1", "2", "3", "4"} : QStringList{"3", "4", "5", "6"};
    // The last digit of the document is left open, because either shared bill may be the one
    // named.
    EXPECT_TRUE(rechazo.startsWith(QStringLiteral("refused El Efecto 7000000")) &&
                rechazo.endsWith(QStringLiteral(" ya está en la Remesa: ") + ganadora))
        << rechazo.toStdString();
    QStringList esperadas;
    // If the first program wins, bills 1 to 4 are its own and 5 and 6 stay free; if the second
    // wins, 3 to 6 are taken and 1 and 2 stay free.
    for (int n = 1; n <= 6; ++n)
        esperadas << QString::number(n) + u'|' + (suyos.contains(QString::number(n)) ? ganadora : QStringLiteral("<null>"));
    EXPECT_EQ(Efectos(QStringLiteral("Numero, Remesa")).mid(0, 6), esperadas);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE Remesa = '%1'").arg(perdedora)), QStringList{"0"});
}

} // namespace

namespace {

// Processing, posting and stepping back killed half way (SIGKILL inside the
// step's transaction, after the remittance's save): the remittance and its
// bills stay as before the step, and no entry is left or lost.
TEST_F(RemesaCobros, AStepKilledHalfWayLeavesTheRemittanceAsItWas)
{
    TpuRemesaCobros r(*conn);
    const QString numero = Nueva(r);
    r.AnadirEfectos({1, 2, 3});
    // Covers all that a step may write: every column of the bills, the remittance's state and
    // entry, the entry headers, and the number of entry lines.
    const auto snapshot = [this] {
        return Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Numero")) +
               Rows(QStringLiteral("SELECT Numero, Estado, AsientoEjercicio, AsientoNumero FROM RemesasCobros ORDER BY Numero")) +
               Rows(QStringLiteral("SELECT Ejercicio, Numero FROM ZEVAsientosCab ORDER BY Ejercicio, Numero")) +
               Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin"));
    };
    struct Paso {
        const char* operacion;
        const char* retenido; // the step's transaction as the worker reads it
        std::function<void()> siguiente;
    };
    // The order is fixed, since each step starts from the state the one before leaves: 0 to 1, 1
    // to 2, and 2 back to 1.
    const Paso pasos[] = {
        {"procesar", "held 1 0\n", [&] { r.CambiarEstado(1); }},
        {"contabilizar", "held 2 1\n", [&] { r.Contabilizar(QDate(2025, 4, 4), false); }},
        {"retroceder", "held 1 0\n", [&] { r.DesContabilizar(); }},
    };
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.operacion);
        const QStringList antes = snapshot();
        std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_REMESA_WORKER),
                                                           {QString::fromLatin1(paso.operacion), numero, QStringLiteral("held")});
        // Waiting for this line makes sure the kill falls inside the transaction, with its changes
        // already made. Killed earlier, the worker would leave nothing to undo and the test would
        // prove nothing.
        ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), paso.retenido) << p->readAllStandardError().constData();
        // SIGKILL cannot be caught, so no clean-up code of the worker runs and the database alone
        // has to discard the open transaction.
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        // The process must be gone before its exit status is read and the tables are compared.
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(KxFirstDifference(antes, snapshot()), "");
        // The step then runs whole here.
        r.Cargar(numero);
        paso.siguiente();
    }
    EXPECT_EQ(r.Estado(), 1);
}

} // namespace

namespace {

// Four programs creating remittances of one series at once: every number of
// counter 16 given once, none skipped.
TEST_F(RemesaCobros, FourProgramsNumberTheirRemittancesWithoutGaps)
{
    constexpr int kProgramas = 4;
    constexpr int kCada = 15;
    std::vector<std::unique_ptr<QProcess>> programas;
    for (int i = 0; i < kProgramas; ++i) {
        programas.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_REMESA_WORKER), {QStringLiteral("crear"), QString::number(kCada)}));
        // Each worker is started and ready before any is told to go, so slow starts do not spread
        // the programs out in time.
        ASSERT_EQ(KxReadWorkerLine(*programas.back()).toStdString(), "ready\n") << programas.back()->readAllStandardError().constData();
    }
    for (auto& p : programas) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    QStringList numeros;
    for (auto& p : programas) {
        KxExpectWorkerEndsWell(*p);
        QStringList salida = QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // takeLast also removes the closing "done", so only remittance numbers are added to the
        // list.
        ASSERT_EQ(salida.takeLast(), QStringLiteral("done"));
        numeros << salida;
    }
    ASSERT_EQ(numeros.size(), kProgramas * kCada);
    QList<int64_t> valores;
    for (const QString& n : numeros) valores << masters::SplitCounterNumber(n).Number;
    // The programs interleave, so the numbers are sorted first. Each must then equal its position
    // plus one, 1 to 60: a gap or a repeated number shifts a value and fails.
    std::sort(valores.begin(), valores.end());
    for (int i = 0; i < valores.size(); ++i) EXPECT_EQ(valores[i], i + 1) << numeros.join(u' ').toStdString();
    // The numbers printed by the workers are not enough; the table must hold 60 different ones
    // too.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(DISTINCT Numero) FROM RemesasCobros")), QStringList{QString::number(kProgramas * kCada)});
}

} // namespace

namespace {

// "Generar Archivo Bancario..." of each kind of file writes it into the
// folder under the remittance's number, read back apart from the program.
TEST_F(RemesaCobros, EachKindWritesItsFileIntoTheFolder)
{
    // For the flat files registros counts every record, so three bills give 8 or 10; for XML it
    // counts the three transactions alone. Kind 3 is absent because paper has no file.
    struct Caso {
        int tipo;
        const char* extension;
        const char* formato; // nullptr: XML
        int registros;       // records (flat) or transactions (XML)
    };
    const Caso casos[] = {
        {0, ".xml", nullptr, 3}, {1, ".xml", nullptr, 3}, {2, ".xml", nullptr, 3}, {4, ".TXT", "sepa19143", 8},
        {5, ".TXT", "sepa19445", 8}, {6, ".TXT", "sepa19154", 8}, {7, ".TXT", "csb19", 10}, {8, ".TXT", "csb58", 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The CSB files take the 20-digit account, the SEPA ones the IBAN.
        Exec(QStringLiteral("UPDATE Bancos SET CCC = '%1' WHERE Empresa = 1")
                 .arg(c.tipo >= 7 ? QStringLiteral("21000418450200051332") : QStringLiteral("ES9121000418450200051332")));
        Exec(QStringLiteral("DELETE FROM RemesasCobros"));
        Exec(QStringLiteral("UPDATE Efectos SET Remesa = NULL, Estado = 1, Cancelado = 0"));
        TpuRemesaCobros r(*conn);
        const QString numero = Nueva(r, c.tipo);
        r.AnadirEfectos({1, 2, 3});
        // The file is written from state 1 by a direct call, without Procesar, so its only message
        // is the one naming the file.
        r.CambiarEstado(1);
        TkxScriptedQuestions preguntas;
        QString fichero;
        ASSERT_TRUE(r.GenerarArchivoBancario(carpeta.path(), &fichero));
        EXPECT_EQ(fichero, carpeta.filePath(QStringLiteral("REMESA_") + numero + QString::fromLatin1(c.extension)));
        ASSERT_TRUE(QFile::exists(fichero));
        if (!c.formato) {
            KxExpectValidSepa(QStringLiteral("pain.008.001.02.xsd"), fichero);
            const QJsonObject o = KxCheckBankFile({QStringLiteral("xml"), fichero});
            EXPECT_EQ(KxErrors(o), QStringList());
            // All three debits are expected in the first group of the file.
            EXPECT_EQ(o[QStringLiteral("groups")].toArray().first().toObject()[QStringLiteral("count")].toInt(), c.registros);
        } else {
            const QJsonObject o = KxCheckBankFile({QStringLiteral("flat"), QString::fromLatin1(c.formato), fichero});
            EXPECT_EQ(KxErrors(o), QStringList());
            EXPECT_EQ(o[QStringLiteral("records")].toArray().size(), c.registros);
        }
        EXPECT_EQ(preguntas.Asked.size(), 1); // "Archivo Generado: " only
        // Removed so that the next kind cannot pass on a file left by this one.
        QFile::remove(fichero);
    }
}

} // namespace
