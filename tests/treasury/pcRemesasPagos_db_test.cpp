// Payment remittances on a real database, once per backend: three bills to
// pay taken into a transfer remittance, processed (remitted, settled by
// bank account), written as a transfer file that the official schema
// takes, posted with one bank line per bill and stepped back to draft; a
// cheque remittance settled by cheque with no file; the posting still
// offered after the file was declined; the bills' and the remittance's
// state changing together or not at all; a bill taken by another
// remittance; the lines' supplier and account data; the delete right to
// undo a posting; two programs adding overlapping bills at once, and
// programs killed half way through processing, posting and stepping back,
// and through writing the transfer file (remesas_pagos_worker). Expected
// rows were worked out by hand from the rules.
#include "treasuryDatabase.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/kxCSBNorma34SEPA.h"
#include "support/kxPostingChart.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestWorkers.h"
#include "treasury/pcRemesasPagos.h"

#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

// gtest finds these overloads by argument-dependent lookup in the namespace of QString, the global
// one, so they cannot move into the unnamed namespace below. Without them a failed comparison
// would not show the text in a readable form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Brackets around each item show where it starts and ends, as in [1|P-1], [2|P-1]. An empty list
// and a list of one empty text both print as [].
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// The parsed result is dereferenced without a check, so the text must be a valid amount with a
// decimal point, as the literals here are.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Fixture with two suppliers, a bank, a posting chart, three bills to pay and the draft transfer
// remittance P-1. The questions for a folder and a date are answered by lambdas over the fields at
// the end. Tests act through remesas, or through a separate worker program driven by Programa and
// Linea, and read the outcome back with plain SQL (Bills, Header, Asientos, Foto), so the code
// under test does not vouch for itself.
class RemesasPagos : public TreasuryDatabase {
protected:
    void SetUp() override
    {
        TreasuryDatabase::SetUp();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // The register of the active company is shared by the whole process, so its values are
        // kept here and put back in TearDown for the tests that follow.
        savedNif = r.NIF;
        savedNombre = r.Nombre;
        r.NIF = QStringLiteral("B12345674");
        r.Nombre = QStringLiteral("Empresa Uno");
        // The company's address comes back as the presenter's address in the transfer file.
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("DomicilioFiscal"), QStringLiteral("Calle Mayor 1"));
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("Poblacion"), QStringLiteral("Valencia"));
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("CPostal"), QStringLiteral("46001"));
        // The code is in lower case on purpose of the check in
        // FileLinesTakeTheSupplierOrTheAccount, where the file must carry "PT".
        Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('pt', 'Portugal')"));
        // Its fiscal name differs from its name and its address has two lines, so the test of the
        // file lines can tell which name is taken and that the lines are joined.
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 1},
                                               {"Nombre", QStringLiteral("Papelería Sol")},
                                               {"NombreFiscal", QStringLiteral("Sol Papeleros S.L.")},
                                               {"DirFiscal1", QStringLiteral("Calle Luna 3")},
                                               {"DirFiscal2", QStringLiteral("bajo")},
                                               {"Poblacion", QStringLiteral("Murcia")},
                                               {"CPostal", QStringLiteral("30001")},
                                               {"CuentaContable", QStringLiteral("40000001")}});
        // No fiscal name here: the file then takes the name of the bill, "Efecto 2", and not
        // "Lusitana".
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 2},
                                               {"Nombre", QStringLiteral("Lusitana")},
                                               {"DirFiscal1", QStringLiteral("Rua Augusta 10")},
                                               {"Poblacion", QStringLiteral("Lisboa")},
                                               {"CPostal", QStringLiteral("1100")},
                                               {"Pais", QStringLiteral("pt")},
                                               {"CuentaContable", QStringLiteral("40000002")}});
        Insert(QStringLiteral("Bancos"), {{"Codigo", QStringLiteral("1")},
                                          {"Nombre", QStringLiteral("Banco Uno")},
                                          {"CCC", QStringLiteral("ES9121000418450200051332")},
                                          {"Swift", QStringLiteral("CAIXESBBXXX")},
                                          {"RemesaSufijo", QStringLiteral("001")},
                                          {"CuentaContable", QStringLiteral("57200001")}});
        // The accounts must exist before the UPDATE below, which gives 41000009 its address and
        // would otherwise change no row.
        KxAddPostingChart(*conn, 1, 2025,
                          {QStringLiteral("40000001"), QStringLiteral("40000002"), QStringLiteral("41000009"),
                           QStringLiteral("57200001")});
        Exec(QStringLiteral("UPDATE ZEVCuentas SET DirFiscal1 = 'Plaza Vieja 2', Poblacion = 'Elche', CPostal = '03201' "
                            "WHERE Empresa = 1 AND Cuenta = '41000009'"));
        // Bill 1 of supplier 1, 2 of supplier 2 (country "pt"), 3 without a
        // supplier and without document, of the account 41000009.
        Efecto(1, 1, "40000001", "F-1", "121.00", "ES4753062472490207388624");
        Efecto(2, 2, "40000002", "F-2", "60.50", "PT50000201231234567890154");
        Efecto(3, 0, "41000009", "", "10.00", "ES9087801543732179419893");
        Remesa(QStringLiteral("P-1"), 1);
        remesas = std::make_unique<treasury::TpcRemesasPagos>(*conn);
        // Takes the place of the folder window. It counts the calls, so a test can prove that no
        // folder was asked for, and gives the path even when the answer is no.
        remesas->PedirCarpeta = [this](QString& c) {
            ++carpetasPedidas;
            c = carpeta.path();
            return carpetaAceptada;
        };
        // Keeps the date proposed and answers another one, 10 April, so the proposal can be
        // checked apart from the answer.
        remesas->PedirFechaAsiento = [this](QDate& f) {
            fechaPropuesta = f;
            f = QDate(2025, 4, 10);
            return true;
        };
    }
    void TearDown() override
    {
        // It works on the fixture's connection, so it goes before the base TearDown.
        remesas.reset();
        // The session outlives the test; a right left on here would change what later tests are
        // allowed to do.
        Session().UserLoggedIn = false;
        Session().UserCanDelete = false;
        masters::RegistroEmpresaActiva().NIF = savedNif;
        masters::RegistroEmpresaActiva().Nombre = savedNombre;
        // Runs after every test of the fixture and before the base TearDown, while the entries
        // posted by the test are still there; an empty text means no complaint.
        EXPECT_EQ(HledgerRechaza(), QString());
        TreasuryDatabase::TearDown();
    }
    // Inserts a bill with its whole amount pending, in state 1 and in no remittance. A proveedor
    // of 0 means no supplier. The due date is 20 + numero March, a real date only up to number 11;
    // the test with forty bills writes its own rows.
    void Efecto(int numero, int proveedor, const char* cuenta, const char* documento, const char* importe, const char* iban)
    {
        Insert(QStringLiteral("Efectos"),
               {{"Numero", numero},
                {"Cartera", 1},
                {"Cuenta", QString::fromLatin1(cuenta)},
                {"ClienteProveedor", proveedor},
                {"Nombre", QStringLiteral("Efecto %1").arg(numero)},
                {"Documento", QString::fromLatin1(documento)},
                {"Serie", 1},
                {"NumeroVto", 1},
                {"ImporteInicial", M(importe)},
                {"ImportePdte", M(importe)},
                {"CCC", QString::fromLatin1(iban)},
                {"FechaFra", QDateTime(QDate(2025, 3, 1), QTime())},
                {"FechaVto", QDateTime(QDate(2025, 3, 20 + numero), QTime())},
                {"TipoEfecto", QStringLiteral("RECIBO")},
                {"Estado", 1}});
    }
    // Inserts a draft (Estado 0) on bank 1. tipo is 1 for a transfer and 0 for a cheque. The two
    // dates differ so that tests can tell them apart: 1 April goes to the file as its presentation
    // date, 3 April is the payment date.
    void Remesa(const QString& numero, int tipo)
    {
        Insert(QStringLiteral("RemesasPagos"), {{"Numero", numero},
                                                {"Serie", 1},
                                                {"Banco", QStringLiteral("1")},
                                                {"Fecha", QDateTime(QDate(2025, 4, 1), QTime())},
                                                {"FechaPago", QDateTime(QDate(2025, 4, 3), QTime())},
                                                {"Tipo", tipo},
                                                {"Estado", 0}});
    }
    // One text for all bills, fields split by | and bills by ;. Dates are reduced to con (set) or
    // sin (null), which keeps backend date formats out of the comparison. "1|P-1|3|1|1|0|con|con"
    // is bill 1 in P-1, state 3, bank 1, cancelled, means of payment 0, both dates set.
    QString Bills()
    {
        return Rows(QStringLiteral("SELECT Numero, Remesa, Estado, Banco, Cancelado, MedioCobroPago, "
                                   "CASE WHEN FechaCancel IS NULL THEN 'sin' ELSE 'con' END, "
                                   "CASE WHEN FechaCobroPago IS NULL THEN 'sin' ELSE 'con' END "
                                   "FROM Efectos WHERE Empresa = 1 ORDER BY Numero"))
            .join(u';');
    }
    // State, year and number of the entry: "0|<null>|<null>" is a draft, and "2|2025|" followed by
    // the entry's number is a posted remittance.
    QString Header(const QString& numero = QStringLiteral("P-1"))
    {
        return Rows(QStringLiteral("SELECT Estado, AsientoEjercicio, AsientoNumero FROM RemesasPagos WHERE Empresa = 1 AND "
                                   "Numero = '%1'")
                        .arg(numero))
            .join(u';');
    }
    // Counts entry lines of the whole table, so "0" also proves that no line was left without its
    // header.
    QString Asientos() { return Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin")).join(u';'); }
    // Starts the worker program and returns once it has written "ready", when it has not begun its
    // work; the first Linea sets it off. With parada it stops at that point, with none it runs to
    // its end. A failed start is an EXPECT because gtest's ASSERT needs a function returning void.
    std::unique_ptr<QProcess> Programa(const char* operacion, const char* remesa, const char* efectos, const char* parada = nullptr)
    {
        QStringList args{QString::fromLatin1(operacion), QString::fromLatin1(remesa), QString::fromLatin1(efectos)};
        if (parada) args << QString::fromLatin1(parada);
        std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_REMESAS_PAGOS_WORKER), args);
        EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), "ready\n") << p->readAllStandardError().constData();
        return p;
    }
    // Lets the worker go on by one step; the worker waits for a line, whatever it says. No event
    // loop runs here, so the write has to be pushed out by waiting for it.
    static void Linea(QProcess& p)
    {
        p.write("go\n");
        p.waitForBytesWritten(10000);
    }
    // What the remittances write, each table in key order.
    QStringList Foto()
    {
        // Every column is read, so a change in a field no test names still shows. The ORDER BY is
        // needed because neither backend promises an order, and two snapshots must compare equal
        // row by row.
        return Rows(QStringLiteral("SELECT * FROM Efectos ORDER BY Empresa, Numero")) +
               Rows(QStringLiteral("SELECT * FROM RemesasPagos ORDER BY Empresa, Numero")) +
               Rows(QStringLiteral("SELECT * FROM ZEVAsientosCab ORDER BY Empresa, Ejercicio, Numero")) +
               Rows(QStringLiteral("SELECT * FROM ZEVAsientosLin ORDER BY Empresa, Ejercicio, Numero, Linea"));
    }

    std::unique_ptr<treasury::TpcRemesasPagos> remesas;
    QTemporaryDir carpeta;
    // The answer to the folder question, read when it is asked, so a test can change it after
    // SetUp.
    bool carpetaAceptada = true;
    int carpetasPedidas = 0;
    QDate fechaPropuesta;
    QString savedNif, savedNombre;
};

TEST_F(RemesasPagos, TransferRemittanceIsProcessedWrittenPostedAndSteppedBack)
{
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2, 3});
    TkxScriptedQuestions preguntas;
    // Runs the whole chain: confirmation, file, then posting. The result is the number of the
    // entry, above 0 when one was posted.
    const int asiento = remesas->Procesar(QStringLiteral("P-1"));
    ASSERT_GT(asiento, 0);
    ASSERT_GE(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked.first().Message, treasury::kConfirmaRemesa);
    EXPECT_EQ(carpetasPedidas, 1);
    // The date proposed for the entry is the remittance's payment date, not its own date of 1
    // April.
    EXPECT_EQ(fechaPropuesta, QDate(2025, 4, 3));
    const QString archivo = QDir(carpeta.path()).filePath(QStringLiteral("REMESA_PAGOS_P-1.XML"));
    EXPECT_TRUE(QFile::exists(archivo));
    // Paid on the posting date, settled by bank account at bank 1.
    EXPECT_EQ(Bills(), QStringLiteral("1|P-1|3|1|1|0|con|con;2|P-1|3|1|1|0|con|con;3|P-1|3|1|1|0|con|con"));
    EXPECT_EQ(Header(), QStringLiteral("2|2025|%1").arg(asiento));
    // Each bill debits its account and credits the bank once.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Signo, Importe FROM ZEVAsientosLin WHERE Empresa = 1 AND Numero = %1 "
                                  "ORDER BY Linea")
                       .arg(asiento)),
              (QStringList{QStringLiteral("40000001|D|121"), QStringLiteral("57200001|H|121"),
                           QStringLiteral("40000002|D|60.5"), QStringLiteral("57200001|H|60.5"),
                           QStringLiteral("41000009|D|10"), QStringLiteral("57200001|H|10")}));

    // A second recorder, so that its list holds only the questions of stepping back: first the
    // return to draft, then the removal of the entry.
    TkxScriptedQuestions retroceso;
    remesas->Retroceder(QStringLiteral("P-1"));
    ASSERT_EQ(retroceso.Asked.size(), 2);
    EXPECT_EQ(retroceso.Asked.at(0).Message, treasury::kConfirmaBorrador);
    EXPECT_EQ(retroceso.Asked.at(1).Message, treasury::kConfirmaBorrarAsiento);
    // Back in state 1 but still in P-1: stepping back does not take bills out of the remittance.
    // The bank is left as an empty text, not null as in a bill never processed.
    EXPECT_EQ(Bills(), QStringLiteral("1|P-1|1||0|<null>|sin|sin;2|P-1|1||0|<null>|sin|sin;3|P-1|1||0|<null>|sin|sin"));
    EXPECT_EQ(Header(), QStringLiteral("0|<null>|<null>"));
    // The entry is deleted and not reversed with a second one.
    EXPECT_EQ(Asientos(), QStringLiteral("0"));
}

TEST_F(RemesasPagos, ChequeRemittanceHasNoFileAndPaysByCheque)
{
    Remesa(QStringLiteral("C-1"), 0);
    remesas->AnadirEfectos(QStringLiteral("C-1"), {1});
    TkxScriptedQuestions preguntas;
    EXPECT_GT(remesas->Procesar(QStringLiteral("C-1")), 0);
    EXPECT_EQ(carpetasPedidas, 0);
    // Means of payment 1 is the cheque, against 0 for the bank account in a transfer. Bills 2 and
    // 3 are in no remittance and keep their nulls.
    EXPECT_EQ(Bills(), QStringLiteral("1|C-1|3|1|1|1|con|con;2|<null>|1|<null>|0|<null>|sin|sin;3|<null>|1|<null>|0|<null>|sin|sin"));
}

TEST_F(RemesasPagos, PostingIsOfferedAfterTheFileWasDeclinedOrCancelled)
{
    // Bill 2 without its account: an incidence.
    Exec(QStringLiteral("UPDATE Efectos SET CCC = '' WHERE Numero = 2"));
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2});
    QStringList mostradas;
    remesas->MostrarIncidencias = [&mostradas](const QString& t) { mostradas << t; };
    {
        TkxScriptedQuestions preguntas;
        // Yes to processing, no to writing the file in spite of the incidences.
        preguntas.Answers = {mrYes, mrNo};
        EXPECT_GT(remesas->Procesar(QStringLiteral("P-1")), 0);
        ASSERT_EQ(preguntas.Asked.size(), 2);
        EXPECT_EQ(preguntas.Asked.at(1).Message, treasury::kGenerarConIncidencias);
        // The caption and the default button are part of the check: pressing Enter on this
        // question must not write a file with missing data.
        EXPECT_EQ(preguntas.Asked.at(1).Caption, QStringLiteral("Incidencias"));
        // The default answer is no.
        EXPECT_EQ(DefaultAnswer(preguntas.Asked.at(1).Buttons, preguntas.Asked.at(1).DefaultButton), mrNo);
    }
    // Bill 1 has its IBAN, so only bill 2 is listed.
    EXPECT_EQ(mostradas, QStringList{QStringLiteral("Falta Indicar la IBAN del Benificiario: Efecto 2")});
    // After the no, the folder is not even asked for.
    EXPECT_EQ(carpetasPedidas, 0);
    // Only the state is compared, since the number of the entry does not matter here.
    EXPECT_EQ(Header().left(2), QStringLiteral("2|"));

    // A cancelled folder: no file, the posting still follows.
    Remesa(QStringLiteral("P-2"), 1);
    // Bill 3 is still free, while 1 and 2 were settled with P-1.
    remesas->AnadirEfectos(QStringLiteral("P-2"), {3});
    carpetaAceptada = false;
    TkxScriptedQuestions preguntas;
    EXPECT_GT(remesas->Procesar(QStringLiteral("P-2")), 0);
    EXPECT_EQ(carpetasPedidas, 1);
    // P-1 wrote no file either, so the whole folder must be empty.
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Header(QStringLiteral("P-2")).left(2), QStringLiteral("2|"));
}

TEST_F(RemesasPagos, StateAndBillsChangeTogetherOrNotAtAll)
{
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2});
    // The bills refuse every change of their state.
    if (KxTestBackend() == TkxBackend::PostgreSQL) {
        // PostgreSQL needs the trigger's body as a function of its own; SQLite takes it inline
        // below. Both make the statement fail with an error.
        Exec(QStringLiteral("CREATE FUNCTION kx_rechazo() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'rechazado'; END; "
                            "$$ LANGUAGE plpgsql"));
        // Bound to the column Cancelado only: the change of the remittance's own state can go
        // through, and the failure comes from the bills.
        Exec(QStringLiteral("CREATE TRIGGER kx_rechazo BEFORE UPDATE OF Cancelado ON Efectos FOR EACH ROW EXECUTE "
                            "FUNCTION kx_rechazo()"));
    } else {
        Exec(QStringLiteral("CREATE TRIGGER kx_rechazo BEFORE UPDATE OF Cancelado ON Efectos BEGIN SELECT "
                            "RAISE(ABORT, 'rechazado'); END"));
    }
    // Taken after the addition, so the bills are expected to remain in P-1, only unprocessed.
    const QString antes = Bills();
    // Any exception will do, as the error comes from the database and its kind is not the point.
    EXPECT_ANY_THROW(remesas->CambiarEstado(QStringLiteral("P-1"), 1));
    // Were the header saved in a transaction of its own, it would read 1 here while the bills
    // stayed unprocessed.
    EXPECT_EQ(Header(), QStringLiteral("0|<null>|<null>"));
    EXPECT_EQ(Bills(), antes);
}

TEST_F(RemesasPagos, BillInAnotherRemittanceStopsTheWholeAddition)
{
    Remesa(QStringLiteral("P-2"), 1);
    remesas->AnadirEfectos(QStringLiteral("P-2"), {2});
    try {
        // Bill 1 comes before the one already taken, so its addition has to be undone when bill 2
        // is refused.
        remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2, 3});
        FAIL() << "bill 2 was taken from P-2";
    } catch (const EStop& e) {
        // The message names the bill by its document, F-2, and tells which remittance holds it.
        EXPECT_EQ(e.Message(), QStringLiteral("El efecto F-2 ya está en la Remesa: P-2"));
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Remesa FROM Efectos ORDER BY Numero")),
              (QStringList{QStringLiteral("1|<null>"), QStringLiteral("2|P-2"), QStringLiteral("3|<null>")}));
    // Once excluded from P-2, bill 2 is free and the same kind of addition goes through.
    remesas->ExcluirEfecto(QStringLiteral("P-2"), 2);
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Remesa FROM Efectos ORDER BY Numero")),
              (QStringList{QStringLiteral("1|P-1"), QStringLiteral("2|P-1"), QStringLiteral("3|<null>")}));
}

TEST_F(RemesasPagos, FileLinesTakeTheSupplierOrTheAccount)
{
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2, 3});
    portfolio::TCSBNorma34SEPA archivo;
    // Fills the object in memory from a remittance still in draft; no file is written.
    remesas->Rellenar(QStringLiteral("P-1"), archivo);
    EXPECT_EQ(archivo.NIFPresentador(), QStringLiteral("B12345674"));
    EXPECT_EQ(archivo.IBANPresentador, QStringLiteral("ES9121000418450200051332"));
    EXPECT_EQ(archivo.BICPresentador, QStringLiteral("CAIXESBBXXX"));
    EXPECT_EQ(archivo.Sufijo, QStringLiteral("001"));
    EXPECT_EQ(archivo.DomicilioPresentador, QStringLiteral("Calle Mayor 1"));
    EXPECT_EQ(archivo.FechaPresentacion, QDate(2025, 4, 1));
    EXPECT_EQ(archivo.FechaPago, QDate(2025, 4, 3));
    // An ASSERT, because the loop below reads three items and must not go past the end.
    ASSERT_EQ(archivo.Count(), 3);
    struct TEsperada {
        const char* nombre;
        const char* domicilio;
        const char* poblacion;
        const char* pais;
        const char* referencia;
        const char* concepto;
    };
    // The name is the supplier's fiscal name or, without one, the bill's. Address lines are joined
    // with a space, and a missing country gives ES. Bill 3 has no supplier, so its address is that
    // of account 41000009; it has no document either, so its reference is its number, 3, and its
    // concept starts with nothing before the dash.
    const TEsperada esperadas[] = {
        {"Sol Papeleros S.L.", "Calle Luna 3 bajo", "Murcia", "ES", "F-1", "F-1 - Empresa Uno"},
        {"Efecto 2", "Rua Augusta 10", "Lisboa", "PT", "F-2", "F-2 - Empresa Uno"},
        {"Efecto 3", "Plaza Vieja 2", "Elche", "ES", "3", " - Empresa Uno"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const portfolio::TCSBNorma34SEPALin& l = archivo.Items(i);
        EXPECT_EQ(l.Nombre, QString::fromUtf8(esperadas[i].nombre));
        EXPECT_EQ(l.Domicilio, QString::fromUtf8(esperadas[i].domicilio));
        EXPECT_EQ(l.Poblacion, QString::fromUtf8(esperadas[i].poblacion));
        EXPECT_EQ(l.Pais, QString::fromUtf8(esperadas[i].pais));
        EXPECT_EQ(l.Referencia, QString::fromUtf8(esperadas[i].referencia));
        EXPECT_EQ(l.Concepto, QString::fromUtf8(esperadas[i].concepto));
    }
    EXPECT_EQ(archivo.Items(1).Importe, M("60.50"));
    // An empty text means the check found nothing to object to.
    EXPECT_EQ(archivo.Validar(), QString());

    // A bill of no supplier whose account is missing stops the file.
    Exec(QStringLiteral("DELETE FROM ZEVCuentas WHERE Cuenta = '41000009'"));
    EXPECT_THROW(remesas->Rellenar(QStringLiteral("P-1"), archivo), EkxDCRecordNotFound);
}

TEST_F(RemesasPagos, UndoingAPostingNeedsTheDeleteRightAndPaidBills)
{
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2});
    {
        // The block ends this recorder, so those below start with an empty list.
        TkxScriptedQuestions preguntas;
        ASSERT_GT(remesas->Procesar(QStringLiteral("P-1")), 0);
    }
    const QString bills = Bills();
    const QString header = Header();
    // Logged in without the delete right: the step back must fail before the first question,
    // leaving bills and header alone.
    Session().UserLoggedIn = true;
    Session().UserCanDelete = false;
    {
        TkxScriptedQuestions preguntas;
        EXPECT_THROW(remesas->Retroceder(QStringLiteral("P-1")), EkxException);
        EXPECT_TRUE(preguntas.Asked.isEmpty());
    }
    EXPECT_EQ(Bills(), bills);
    EXPECT_EQ(Header(), header);

    Session().UserCanDelete = true;
    // Moves bill 2 out of state 3, the paid one, behind the remittance's back, so stepping back
    // has to refuse it.
    Exec(QStringLiteral("UPDATE Efectos SET Estado = 2 WHERE Numero = 2"));
    TkxScriptedQuestions preguntas;
    try {
        remesas->Retroceder(QStringLiteral("P-1"));
        FAIL() << "bill 2 is no longer paid";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error: El efecto F-2 No esta conatbilizado"));
    }
    // The refusal undoes the whole step: header and entry stay, and bill 1, which was in order, is
    // still in state 3 and not half returned.
    EXPECT_EQ(Header(), header);
    EXPECT_NE(Asientos(), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM Efectos WHERE Numero = 1")), QStringList{QStringLiteral("3")});
}

TEST_F(RemesasPagos, NumbersComeFromCounterSeventeen)
{
    // Same series and same date twice, so the two numbers can differ only because the counter
    // moved on.
    const QString primero = remesas->AsignarNumero(1, QDate(2025, 4, 1));
    const QString segundo = remesas->AsignarNumero(1, QDate(2025, 4, 1));
    EXPECT_FALSE(primero.isEmpty());
    EXPECT_NE(primero, segundo);
    // Both calls share one counter row of code 17 for the series; a second row would let numbers
    // repeat.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores WHERE Empresa = 1 AND Codigo = 17 AND Serie = 1")),
              QStringList{QStringLiteral("1")});
}

TEST_F(RemesasPagos, TwoProgramsAddingOverlappingBillsPutEachInOneRemittance)
{
    Remesa(QStringLiteral("P-2"), 1);
    // With "wait" the program stops after its work and before its commit, until it gets another
    // line.
    std::unique_ptr<QProcess> a = Programa("anadir", "P-1", "1,2", "wait");
    // The free bill 3 comes first, so the refusal over bill 2 has something to give back.
    std::unique_ptr<QProcess> b = Programa("anadir", "P-2", "3,2");
    // The first takes bills 1 and 2 and holds them uncommitted; the second
    // takes 3 and meets 2 while the first has not committed yet.
    Linea(*a);
    ASSERT_EQ(KxReadWorkerLine(*a).toStdString(), "worked\n") << a->readAllStandardError().constData();
    Linea(*b);
    // Gives the second program time to reach bill 2 while the first still holds it. The expected
    // result does not rest on the pause: arriving later, it would find bill 2 committed to P-1 and
    // be refused all the same.
    QThread::msleep(300);
    // The second line to the first program, which lets it commit.
    Linea(*a);
    EXPECT_EQ(KxReadWorkerLine(*a).toStdString(), "done 0\n") << a->readAllStandardError().constData();
    EXPECT_EQ(KxReadWorkerLine(*b).toStdString(), "refused El efecto F-2 ya está en la Remesa: P-1\n")
        << b->readAllStandardError().constData();
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    // Bill 3 is free again: the second addition was dropped whole, not only its bill 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Remesa FROM Efectos ORDER BY Numero")),
              (QStringList{QStringLiteral("1|P-1"), QStringLiteral("2|P-1"), QStringLiteral("3|<null>")}));
}

TEST_F(RemesasPagos, ProgramsKilledHalfWayLeaveTheRemittanceAsItWas)
{
    remesas->AnadirEfectos(QStringLiteral("P-1"), {1, 2, 3});
    // Each step killed once inside its transaction, then run to its end.
    for (const char* paso : {"procesar", "contabilizar", "retroceder"}) {
        SCOPED_TRACE(paso);
        // Taken anew on each turn, because the full run at the end of the turn before changed the
        // rows.
        const QStringList antes = Foto();
        std::unique_ptr<QProcess> p = Programa(paso, "P-1", "-", "hold");
        Linea(*p);
        ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "held\n") << p->readAllStandardError().constData();
        // SIGKILL cannot be caught, so the program has no chance to roll back; leaving no trace is
        // up to the database.
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(Foto(), antes);
        // The same step run again to its end also shows that the killed program left no lock that
        // would stop others.
        std::unique_ptr<QProcess> q = Programa(paso, "P-1", "-");
        Linea(*q);
        // Only the start is compared, since the result written after "done " differs from step to
        // step.
        EXPECT_EQ(KxReadWorkerLine(*q).left(5).toStdString(), "done ") << q->readAllStandardError().constData();
        ASSERT_TRUE(q->waitForFinished(60000));
    }
    // The three full runs make a circle: draft, processed, posted and back to draft with no entry.
    EXPECT_EQ(Header(), QStringLiteral("0|<null>|<null>"));
    EXPECT_EQ(Asientos(), QStringLiteral("0"));
}

// The transfer file of a processed remittance of 40 bills, its program
// killed (SIGKILL) once half of its lines are written: no file of that name
// is left, and a file written before stays whole, byte for byte; the
// remittance and its bills are as they were. Written to its end, the file
// holds every transfer.
TEST_F(RemesasPagos, AProgramKilledHalfWayThroughTheFileLeavesItWholeOrAbsent)
{
    QList<int> efectos{1, 2, 3};
    // Bills 4 to 40 are alike except for number, document and due date. addDays carries the date
    // over the month's end: bill 40 falls due on 11 May.
    for (int n = 4; n <= 40; ++n) {
        Insert(QStringLiteral("Efectos"), {{"Numero", n},
                                           {"Cartera", 1},
                                           {"Cuenta", QStringLiteral("40000001")},
                                           {"ClienteProveedor", 1},
                                           {"Nombre", QStringLiteral("Efecto %1").arg(n)},
                                           {"Documento", QStringLiteral("F-%1").arg(n)},
                                           {"Serie", 1},
                                           {"NumeroVto", 1},
                                           {"ImporteInicial", M("15.25")},
                                           {"ImportePdte", M("15.25")},
                                           {"CCC", QStringLiteral("ES4753062472490207388624")},
                                           {"FechaFra", QDateTime(QDate(2025, 3, 1), QTime())},
                                           {"FechaVto", QDateTime(QDate(2025, 4, 1).addDays(n), QTime())},
                                           {"TipoEfecto", QStringLiteral("RECIBO")},
                                           {"Estado", 1}});
        efectos << n;
    }
    remesas->AnadirEfectos(QStringLiteral("P-1"), efectos);
    // Processed but not posted. This moves only the state, with no question or file, so the first
    // file can only come from the worker.
    remesas->CambiarEstado(QStringLiteral("P-1"), 1);
    const QStringList antes = Foto();
    const QDir dir(carpeta.path());
    const QString archivo = dir.filePath(QStringLiteral("REMESA_PAGOS_P-1.XML"));
    // A file that cannot be opened reads as empty bytes.
    const auto leer = [](const QString& nombre) {
        QFile f(nombre);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Starts the worker on the file, waits until it is half way and kills it. An ASSERT that fails
    // in here leaves the lambda only, and the test goes on.
    const auto matar = [&] {
        // A killed program leaves its partial file behind, so the second call finds the one of the
        // first; listing them beforehand tells old from new.
        const QStringList antiguos = dir.entryList({QStringLiteral("REMESA_PAGOS_P-1.XML.*")}, QDir::Files);
        // For this operation the third argument is the destination folder and not a list of bills.
        std::unique_ptr<QProcess> p = Programa("archivo", "P-1", carpeta.path().toUtf8().constData(), "hold");
        Linea(*p);
        EXPECT_EQ(KxReadWorkerLine(*p).toStdString(), "held\n") << p->readAllStandardError().constData();
        // Half of it is in a new file beside the destination (a killed
        // program's stays there, under its own name).
        QStringList nuevos = dir.entryList({QStringLiteral("REMESA_PAGOS_P-1.XML.*")}, QDir::Files);
        for (const QString& n : antiguos) nuevos.removeOne(n);
        EXPECT_EQ(nuevos.size(), 1) << nuevos.join(u' ').toStdString();
        // Some bytes must already be on disk, or the kill would prove nothing about a file half
        // written.
        if (!nuevos.isEmpty()) EXPECT_GT(QFileInfo(dir.filePath(nuevos.first())).size(), 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(60000));
    };
    matar();
    EXPECT_FALSE(QFile::exists(archivo));
    // Writing the file, finished or not, changes no row.
    EXPECT_EQ(Foto(), antes);

    std::unique_ptr<QProcess> q = Programa("archivo", "P-1", carpeta.path().toUtf8().constData());
    Linea(*q);
    EXPECT_EQ(KxReadWorkerLine(*q).toStdString(), "done 0\n") << q->readAllStandardError().constData();
    ASSERT_TRUE(q->waitForFinished(60000));
    const QByteArray entero = leer(archivo);
    // One such element per bill; the total declared in the file must agree with it, and the
    // closing tag shows that the end was reached.
    EXPECT_EQ(entero.count("<CdtTrfTxInf>"), 40);
    EXPECT_TRUE(entero.contains("<NbOfTxs>40</NbOfTxs>"));
    EXPECT_TRUE(entero.endsWith("</Document>\r\n"));

    // Killed again over the whole file: that file is untouched.
    matar();
    // The new content goes to a file beside this one, so until that is finished the earlier file
    // keeps its bytes.
    EXPECT_EQ(leer(archivo), entero);
    EXPECT_EQ(Foto(), antes);
}

} // namespace
