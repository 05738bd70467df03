// The payments and collections under the cash criterion sent to the SII,
// once per backend, against the agency's stand-in (every request checked
// against the agency's schemas there): what goes out (only movements of
// invoices already sent, the means' codes, the counterpart), what the
// answers leave in the movements, the history and the list (read back with
// plain SQL), the batches, and a failing record's key. The identifiers of
// the fixture are valid for python-stdnum.
#include "tax/qzZEVEnvioSIIPagosYCobros.h"

#include "taxDatabase.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDriver.h"
#include "support/sii/siiEntorno.h"
#include "taxlib/records/dmSII.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVEnvioSII.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

using tax::TqzZEVEnvioSIIPagosYCobros;

std::string J(const QStringList& l) { return l.join(u'|').toStdString(); }

class EnvioPagosCobrosSII : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        // The record sets' private folder made under a temporary folder of
        // this test, so that it sees only its own files.
        temporalAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporal.path().toUtf8());
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        entorno.EmpresaSII(*conn, 1, QDate(2017, 7, 1));
        // Received book: 1 and 3 sent to the agency (a Spanish and a French
        // supplier), 2 not yet. Issued book: 1 sent.
        Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, Nombre, "
            "NIF, TipoNIF, Pais, Documento, ImporteFactura, SII_Estado) VALUES "
            "(1, 2026, 0, 1, '2026-05-04', '2026-05-02', 7, '40000007', 'Suministros Norte SL', 'A58818501', 1, 'ES', "
            "' C-101 ', 1210, 3), "
            "(1, 2026, 0, 2, '2026-05-05', '2026-05-03', 7, '40000007', 'Suministros Norte SL', 'A58818501', 1, 'ES', "
            "'C-102', 605, 0), "
            "(1, 2026, 0, 3, '2026-05-06', '2026-05-06', 7, '40000009', 'Fournisseur Lyon SA', 'FR40303265045', 2, 'FR', "
            "'L-7', 500, 3), "
            "(1, 2026, 1, 1, '2026-05-07', '2026-05-07', 7, '43000002', 'Cliente Uno SA', 'B11111119', 1, 'ES', "
            "'V-1', 2420, 3)");
        // Movements: the first payment of R-1 by bank, its second by cheque,
        // the payment of the unsent invoice, the French payment by other
        // means; two collections of V-1.
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, Base, IVA, Medio, IBAN, "
            "SII_Estado, FechaCreado, FechaModificado, Operador) VALUES "
            "(1, 2026, 0, 1, 1, '2026-05-10 00:00:00', 605, 500, 105, 0, 'ES9121000418450200051332', 0, '2026-05-10 00:00:00', '2026-05-10 00:00:00', 3), "
            "(1, 2026, 0, 1, 2, '2026-05-12 00:00:00', 605, 500, 105, 1, NULL, 0, '2026-05-12 00:00:00', '2026-05-12 00:00:00', 3), "
            "(1, 2026, 0, 2, 1, '2026-05-11 00:00:00', 605, 500, 105, 0, NULL, 0, '2026-05-11 00:00:00', '2026-05-11 00:00:00', 3), "
            "(1, 2026, 0, 3, 1, '2026-05-13 00:00:00', 500, 500, 0, 2, NULL, 0, '2026-05-13 00:00:00', '2026-05-13 00:00:00', 3), "
            "(1, 2026, 1, 1, 1, '2026-05-14 00:00:00', 1210, 1000, 210, 3, NULL, 0, '2026-05-14 00:00:00', '2026-05-14 00:00:00', 3), "
            "(1, 2026, 1, 1, 2, '2026-05-15 00:00:00', 1210, 1000, 210, 0, 'ES7921000813610123456789', 0, '2026-05-15 00:00:00', "
            "'2026-05-15 00:00:00', 3)"));
        envio = std::make_unique<TqzZEVEnvioSIIPagosYCobros>(conn.get());
        envio->OnAviso = [this](const QString& m) { avisos << m; };
        envio->OnError = [this](const QString& m) { avisos << m; };
        envio->SetFiltro(0, QDate(2026, 5, 1), QDate(2026, 5, 31));
    }
    void TearDown() override
    {
        envio.reset();
        if (temporalAntes.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", temporalAntes);
        TaxDatabase::TearDown();
    }
    // The list: key, Importe, Incidencia.
    QStringList Lista() const
    {
        QStringList out;
        TDataSet* ds = envio->Pendientes()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const auto t = [ds](const char* f) { return ds->FieldByName(QString::fromLatin1(f))->AsString(); };
            out << t("Ejercicio") + u'/' + t("Libro") + u'/' + t("Numero") + u'/' + t("Lin") + u' ' + t("Incidencia");
        }
        return out;
    }
    QStringList Movimientos()
    {
        return Rows("SELECT Libro, Numero, Lin, SII_Estado, SII_CSV, SII_TS_Presentacion FROM ZEVFacturasIVACaja "
                    "ORDER BY Libro, Numero, Lin");
    }
    QStringList Historia()
    {
        return Rows("SELECT Libro, Numero, FechaEnvio, Accion, Resultado FROM ZEVFacturasSIILog ORDER BY Libro, Numero, FechaEnvio");
    }
    // The texts of the elements of that local name in a request, in order.
    static QStringList Textos(const QByteArray& request, const QString& name)
    {
        QStringList out;
        const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1(?:\\s[^>]*)?>([^<]*)</").arg(name));
        for (auto it = re.globalMatch(QString::fromUtf8(request)); it.hasNext();) out << it.next().captured(1);
        return out;
    }
    // The files left in the private folder of the record sets.
    static QStringList Restos()
    {
        return QDir(tax::TArchivoTemporalSII::Carpeta()).entryList({QStringLiteral("SII_*")}, QDir::Files);
    }

    QTemporaryDir temporal;
    QByteArray temporalAntes;
    TkxEntornoSII entorno;
    std::unique_ptr<TqzZEVEnvioSIIPagosYCobros> envio;
    QStringList avisos;
};

// The agency's codes of the means of payment.
TEST(MedioSII, CodesOfTheMeans)
{
    const struct {
        Variant medio;
        const char* codigo;
    } casos[] = {{Variant(0), "05"}, {Variant(1), "02"}, {Variant(2), "04"}, {Variant(3), "03"},
                 {Variant(7), ""},   {Variant(-1), ""},  {Variant::Null(), ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TqzZEVEnvioSIIPagosYCobros::MedioSII(c.medio), QString::fromLatin1(c.codigo)) << c.medio.ToString().toStdString();
}

// The list holds the movements of invoices already sent, in the order they
// are sent, each book alone when asked.
TEST_F(EnvioPagosCobrosSII, TheListHoldsTheMovementsOfSentInvoices)
{
    const struct {
        int libro;
        const char* filas;
    } casos[] = {
        {0, "2026/0/1/1 |2026/0/1/2 |2026/0/3/1 |2026/1/1/1 |2026/1/1/2 "},
        {1, "2026/0/1/1 |2026/0/1/2 |2026/0/3/1 "},
        {2, "2026/1/1/1 |2026/1/1/2 "},
    };
    for (const auto& c : casos) {
        envio->SetFiltro(c.libro, QDate(2026, 5, 1), QDate(2026, 5, 31));
        envio->CargarPendientes();
        EXPECT_EQ(J(Lista()), c.filas) << c.libro;
    }
    // A registered movement and a period without invoices give nothing.
    Sql("UPDATE ZEVFacturasIVACaja SET SII_Estado = 3 WHERE Libro = 1 AND Lin = 1");
    envio->SetFiltro(2, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    EXPECT_EQ(J(Lista()), "2026/1/1/2 ");
    envio->SetFiltro(0, QDate(2026, 6, 1), QDate(2026, 6, 30));
    envio->CargarPendientes();
    EXPECT_EQ(J(Lista()), "");
}

// Everything accepted: the payments in one request, the collections in
// another; the movements registered with the agency's code and time, the
// list emptied, the history written (two movements of one invoice one
// second apart); the record-set file gone.
TEST_F(EnvioPagosCobrosSII, AcceptedMovementsAreRegisteredAndLeaveTheList)
{
    SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(9, 30, 0)));
    envio->CargarPendientes();
    entorno.StandIn().Reset(QStringLiteral(R"([{"action": "lines", "csv": "CSVPAGOS01"}, {"action": "lines", "csv": "CSVCOBROS02"}])"));
    envio->EnviarPendientes();
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    EXPECT_EQ(J(avisos), "");
    const QList<QByteArray> peticiones = entorno.StandIn().Requests();
    ASSERT_EQ(peticiones.size(), 2);
    EXPECT_TRUE(peticiones[0].contains("SuministroLRPagosRecibidas"));
    EXPECT_TRUE(peticiones[1].contains("SuministroLRCobrosEmitidas"));
    // Payments: the invoice numbers trimmed, their issue dates, the means'
    // codes, the amounts, the account when there is one; the French
    // supplier by its other identification.
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("NumSerieFacturaEmisor"))), "C-101|C-101|L-7");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("FechaExpedicionFacturaEmisor"))), "02-05-2026|02-05-2026|06-05-2026");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("Fecha"))), "10-05-2026|12-05-2026|13-05-2026");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("Medio"))), "05|02|04");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("Importe"))), "605.00|605.00|500.00");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("Cuenta_O_Medio"))), "ES9121000418450200051332");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("NIF"))), "12345678Z|A58818501|A58818501");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("CodigoPais"))), "FR");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("IDType"))), "02");
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("ID"))), "FR40303265045");
    EXPECT_EQ(J(Textos(peticiones[1], QStringLiteral("NumSerieFacturaEmisor"))), "V-1|V-1");
    EXPECT_EQ(J(Textos(peticiones[1], QStringLiteral("Medio"))), "03|05");

    EXPECT_EQ(J(Movimientos()), "0|1|1|3|CSVPAGOS01|18-12-2026 10:20:30|0|1|2|3|CSVPAGOS01|18-12-2026 10:20:30|"
                                "0|2|1|0|<null>|<null>|0|3|1|3|CSVPAGOS01|18-12-2026 10:20:30|"
                                "1|1|1|3|CSVCOBROS02|18-12-2026 10:20:30|1|1|2|3|CSVCOBROS02|18-12-2026 10:20:30");
    EXPECT_EQ(J(Lista()), "");
    EXPECT_EQ(J(Historia()), "0|1|20-05-2026 09:30:00|0|Cobro/Pago Coreccto. CSV: CSVPAGOS01|"
                             "0|1|20-05-2026 09:30:01|0|Cobro/Pago Coreccto. CSV: CSVPAGOS01|"
                             "0|3|20-05-2026 09:30:01|0|Cobro/Pago Coreccto. CSV: CSVPAGOS01|"
                             "1|1|20-05-2026 09:30:02|0|Cobro/Pago Coreccto. CSV: CSVCOBROS02|"
                             "1|1|20-05-2026 09:30:03|0|Cobro/Pago Coreccto. CSV: CSVCOBROS02");
    EXPECT_EQ(J(Restos()), "");
}

// What the agency says of each record: accepted with errors and refused
// keep the movement pending with the error in its row and in the history;
// a record the answer leaves out is sent but unconfirmed.
TEST_F(EnvioPagosCobrosSII, AnswersOtherThanAcceptedStayInTheList)
{
    envio->SetFiltro(1, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    entorno.StandIn().Reset(QStringLiteral(
        R"([{"action": "lines", "estados": ["AceptadoConErrores", "Incorrecto", "Correcto"],)"
        R"( "codigos": [[1104, "Valor del NIF incorrecto"], [3000, "Registro duplicado"]]}])"));
    envio->EnviarPendientes();
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    EXPECT_EQ(J(Movimientos()), "0|1|1|0|<null>|<null>|0|1|2|0|<null>|<null>|0|2|1|0|<null>|<null>|"
                                "0|3|1|3|CSVSTANDIN0001|18-12-2026 10:20:30|1|1|1|0|<null>|<null>|1|1|2|0|<null>|<null>");
    EXPECT_EQ(J(Lista()), "2026/0/1/1 Error: 1104. Valor del NIF incorrecto |2026/0/1/2 Error: 3000. Registro duplicado ");
    EXPECT_EQ(Rows("SELECT Numero, Resultado FROM ZEVFacturasSIILog ORDER BY FechaEnvio, Numero"),
              (QStringList{QStringLiteral("1|Cobro/Pago Error: 1104. Valor del NIF incorrecto "),
                           QStringLiteral("1|Cobro/Pago Error: 3000. Registro duplicado "),
                           QStringLiteral("3|Cobro/Pago Coreccto. CSV: CSVSTANDIN0001")}));

    // An answer without lines: sent, not confirmed.
    Sql("DELETE FROM ZEVFacturasSIILog");
    envio->SetFiltro(2, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    entorno.StandIn().Reset(QStringLiteral(
        R"([{"action": "raw", "body": "<siiR:RespuestaLRCobrosEmitidas xmlns:siiR=\"https://www2.agenciatributaria.gob.es/)"
        R"(static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/RespuestaSuministro.xsd\" xmlns:sii=\")"
        R"(https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/)"
        R"(SuministroInformacion.xsd\"><siiR:CSV>CSVX</siiR:CSV><siiR:EstadoEnvio>Correcto</siiR:EstadoEnvio>)"
        R"(</siiR:RespuestaLRCobrosEmitidas>"}])"));
    envio->EnviarPendientes();
    const QString sinConfirmar = QString::fromUtf8("Se ha enviado al sistema SII pero no se ha confirmado la recepción");
    EXPECT_EQ(Lista(), (QStringList{QStringLiteral("2026/1/1/1 ") + sinConfirmar, QStringLiteral("2026/1/1/2 ") + sinConfirmar}));
    EXPECT_EQ(Rows("SELECT SII_Estado FROM ZEVFacturasIVACaja WHERE Libro = 1 ORDER BY Lin"), (QStringList{"0", "0"}));
    EXPECT_EQ(Rows("SELECT Resultado FROM ZEVFacturasSIILog ORDER BY FechaEnvio"),
              (QStringList{QStringLiteral("Cobro/Pago ") + sinConfirmar, QStringLiteral("Cobro/Pago ") + sinConfirmar}));
}

// A movement whose invoice went back to waiting for its own registration
// after the movements were read is not sent and keeps its row without a
// text.
TEST_F(EnvioPagosCobrosSII, AMovementOfAnUnsentInvoiceWaits)
{
    envio->SetFiltro(1, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    envio->LoadDatosTitular();
    envio->CargarPaises();
    envio->Movimientos()->SelectPendientes(1, QDate(2026, 5, 1), QDate(2026, 5, 31));
    Sql("UPDATE ZEVFacturasCab SET SII_Estado = 0 WHERE Libro = 0 AND Numero = 3");
    entorno.StandIn().Reset();
    envio->EnviarLote(0, 0);
    const QList<QByteArray> peticiones = entorno.StandIn().Requests();
    ASSERT_EQ(peticiones.size(), 1);
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("NumSerieFacturaEmisor"))), "C-101|C-101");
    EXPECT_EQ(J(Lista()), "2026/0/3/1 ");
    EXPECT_EQ(J(Rows("SELECT Numero, Lin FROM ZEVFacturasIVACaja WHERE SII_Estado = 0 AND Libro = 0 ORDER BY Numero, Lin")),
              "2|1|3|1");
}

// Batches of TamanoLote: three payments in batches of two make two
// requests, 2 then 1, whose history times differ although the clock stands.
TEST_F(EnvioPagosCobrosSII, BatchesOfTheBatchSize)
{
    envio->TamanoLote = 2;
    envio->SetFiltro(1, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    entorno.StandIn().Reset();
    envio->EnviarPendientes();
    const QList<QByteArray> peticiones = entorno.StandIn().Requests();
    ASSERT_EQ(peticiones.size(), 2);
    EXPECT_EQ(J(Textos(peticiones[0], QStringLiteral("NumSerieFacturaEmisor"))), "C-101|C-101");
    EXPECT_EQ(J(Textos(peticiones[1], QStringLiteral("NumSerieFacturaEmisor"))), "L-7");
    EXPECT_EQ(J(Rows("SELECT Numero, FechaEnvio FROM ZEVFacturasSIILog ORDER BY FechaEnvio")),
              "1|20-05-2026 09:00:00|1|20-05-2026 09:00:01|3|20-05-2026 09:00:02");
    EXPECT_EQ(J(Lista()), "");
}

// A record the library refuses names its key: the message goes into that
// movement's row, the send stops, nothing is marked and the file is gone.
TEST_F(EnvioPagosCobrosSII, ARefusedRecordNamesItsRowAndStopsTheSend)
{
    Sql("UPDATE ZEVFacturasIVACaja SET Medio = 7 WHERE Libro = 0 AND Numero = 1 AND Lin = 2");
    envio->CargarPendientes();
    entorno.StandIn().Reset();
    const QString mensaje = Refused([this] { envio->EnviarPendientes(); });
    EXPECT_TRUE(mensaje.contains(QStringLiteral("{Clave:2026|0|1|2}"))) << mensaje.toStdString();
    EXPECT_TRUE(entorno.StandIn().Requests().isEmpty());
    const QStringList lista = Lista();
    ASSERT_EQ(lista.size(), 5);
    EXPECT_EQ(lista[1], QStringLiteral("2026/0/1/2 ") + mensaje);
    EXPECT_EQ(lista[0], QStringLiteral("2026/0/1/1 "));
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM ZEVFacturasIVACaja WHERE SII_Estado = 3")), "0");
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM ZEVFacturasSIILog")), "0");
    EXPECT_EQ(J(Restos()), "");
}

// An answered key that is no pending movement is warned about and skipped.
TEST_F(EnvioPagosCobrosSII, AnAnswerForAnUnknownKeyIsWarnedAbout)
{
    envio->SetFiltro(2, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    envio->Movimientos()->SelectPendientes(2, QDate(2026, 5, 1), QDate(2026, 5, 31));
    taxlib::TdmPagosCobrosSII* rs = envio->RecordSet();
    rs->OpenEmpty();
    for (const char* clave : {"2026|1|9|1", "2026|1|1|2"}) {
        rs->DataSet()->Append();
        rs->Field(QStringLiteral("ClaveOrigen"))->SetAsString(QString::fromLatin1(clave));
        rs->Field(QStringLiteral("RecepcionConfirmada"))->SetAsInteger(1);
        rs->Field(QStringLiteral("SII_EstadoRegistro"))->SetAsInteger(0);
        rs->Field(QStringLiteral("SII_CSV"))->SetAsString(QStringLiteral("CSVK"));
        rs->DataSet()->Post();
    }
    envio->ProcesarRespuesta(0);
    EXPECT_EQ(J(avisos), "No se ha encontrado la clave: 2026|1|9|1 en TdcZEVFacturasIVACajaSII");
    EXPECT_EQ(J(Rows("SELECT Lin, SII_Estado, SII_CSV FROM ZEVFacturasIVACaja WHERE Libro = 1 ORDER BY Lin")), "1|0|<null>|2|3|CSVK");
    EXPECT_EQ(J(Lista()), "2026/1/1/1 ");
}

// While another session holds the company's submission lock (the
// invoices' sender of another desktop) nothing is sent and the user is told
// to try again; once it is free the same send goes out.
TEST_F(EnvioPagosCobrosSII, AnotherSendOfTheCompanyKeepsThisOneOut)
{
    envio->CargarPendientes();
    std::unique_ptr<TkxDbDriver> otro = CreateDriver(db.Backend());
    otro->Open(db.Params());
    ASSERT_TRUE(otro->TryLockNamed(tax::TqzZEVEnvioSII::NombreBloqueoEnvio(1)));
    entorno.StandIn().Reset();
    EXPECT_EQ(Refused([this] { envio->EnviarPendientes(); }),
              QString::fromUtf8("Otro usuario está enviando datos de esta empresa al sistema SII. Vuelva a intentarlo cuando termine."));
    EXPECT_TRUE(entorno.StandIn().Requests().isEmpty());
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM ZEVFacturasIVACaja WHERE SII_Estado = 3")), "0");
    otro->UnlockNamed(tax::TqzZEVEnvioSII::NombreBloqueoEnvio(1));
    envio->EnviarPendientes();
    EXPECT_EQ(entorno.StandIn().Requests().size(), 2);
    EXPECT_EQ(J(Lista()), "");
    // The lock is free again for the other desktop.
    EXPECT_TRUE(otro->TryLockNamed(tax::TqzZEVEnvioSII::NombreBloqueoEnvio(1)));
    otro->UnlockNamed(tax::TqzZEVEnvioSII::NombreBloqueoEnvio(1));
}

// The history's times stay apart from rows the invoices' sender wrote in
// the same second: the batch comes after the company's latest one.
TEST_F(EnvioPagosCobrosSII, TheHistoryComesAfterTheCompanysLatestRow)
{
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO ZEVFacturasSIILog (Empresa, Ejercicio, Libro, Numero, FechaEnvio, Accion, "
                                          "Resultado, Usuario) VALUES (1, 2026, 1, 1, '2026-05-20 00:00:00', 0, 'Coreccto. CSV: X', 3)"));
    SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(0, 0)));
    envio->SetFiltro(2, QDate(2026, 5, 1), QDate(2026, 5, 31));
    envio->CargarPendientes();
    entorno.StandIn().Reset();
    envio->EnviarPendientes();
    EXPECT_EQ(J(avisos), "");
    EXPECT_EQ(J(Rows("SELECT FechaEnvio, Resultado FROM ZEVFacturasSIILog ORDER BY FechaEnvio")),
              "20-05-2026|Coreccto. CSV: X|20-05-2026 00:00:01|Cobro/Pago Coreccto. CSV: CSVSTANDIN0001|"
              "20-05-2026 00:00:02|Cobro/Pago Coreccto. CSV: CSVSTANDIN0001");
}

// A cancel asked while a batch is out stops the send after that batch:
// its answers are written, the later movements stay pending.
TEST_F(EnvioPagosCobrosSII, ACancelStopsAfterTheBatchUnderWay)
{
    envio->TamanoLote = 1;
    envio->CargarPendientes();
    tax::TProgresoSII progreso;
    progreso.Tarea = [this](const QString& tarea) {
        if (tarea == QStringLiteral("Analizando Respuesta del Sistema SII")) envio->Cancelar();
    };
    envio->SetProgreso(progreso);
    entorno.StandIn().Reset();
    envio->EnviarPendientes();
    EXPECT_EQ(entorno.StandIn().Requests().size(), 1);
    EXPECT_EQ(J(Rows("SELECT Libro, Numero, Lin FROM ZEVFacturasIVACaja WHERE SII_Estado = 3")), "0|1|1");
    EXPECT_EQ(J(Lista()), "2026/0/1/2 |2026/0/3/1 |2026/1/1/1 |2026/1/1/2 ");
}

} // namespace
