// The submission of the VAT-book invoices to the SII, once per backend,
// against the agency's stand-in (every request checked against the
// agency's schemas there): the batches, the records built from the book,
// the answer of each record written back into the book, the history and
// the pending list, the failures, a cancel between batches, and two
// programs sending at once or one killed between the call and its
// write-back. What the stand-in received is read from its requests; the
// book and the history with plain SQL. The tax identifiers of the
// fixtures are valid ones (checked with python-stdnum: B12345674,
// A58818501).
#include "tax/qzZEVEnvioSII.h"

#include "tax/dmFacturasSII.h"
#include "tax/taxLibrary.h"
#include "taxlib/records/dmSII.h"
#include "taxDatabase.h"

#include "framework/data/kxDBPrepared.h"
#include "support/kxTestRows.h"
#include "support/kxTestSecrets.h"
#include "support/kxTestWorkers.h"
#include "support/sii/siiEntorno.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <csignal>
#include <map>

namespace {

const char* const kNIF1 = "B12345674";
const char* const kNIF2 = "A58818501";

// A book invoice of the fixture (company 1); null texts are NULL.
struct TFra {
    int numero = 0;
    const char* documento = "";
    int libro = 0;
    int ejercicio = 2026;
    const char* fecha = "2026-05-04";
    const char* emision = "2026-05-04";
    const char* creado = "2026-05-04";
    int tipo = 0;
    int tipoNIF = 1;
    const char* nif = kNIF1;
    const char* pais = "ES";
    const char* nombre = "Suministros Norte SL";
    const char* importe = "121";
    int estado = 0;
    const char* hasta = nullptr;
    const char* descripcion = "Compra de material";
};

// A base line of a book invoice.
struct TBase {
    int numero;
    int lin;
    const char* base = "100";
    const char* porc = "21";
    const char* cuota = "21";
    int libro = 0;
    int ejercicio = 2026;
    int tipoBase = 0;
};

QString Texto(const char* s) { return s ? u'\'' + QString::fromUtf8(s) + u'\'' : QStringLiteral("NULL"); }
// A date of the fixture, at midnight, as KxExecWithDates reads it.
QString Fecha(const char* s) { return u'\'' + QString::fromLatin1(s) + QStringLiteral(" 00:00:00'"); }

// The records of a request, each as the texts of its elements by local
// name (the first of each name).
using TRegistro = QHash<QString, QString>;
QList<TRegistro> Registros(const QByteArray& xml)
{
    QList<TRegistro> out;
    QXmlStreamReader r(xml);
    QString actual;
    int profundidad = -1, nivel = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++nivel;
            if (r.name().startsWith(u"RegistroLR")) {
                out.append(TRegistro());
                profundidad = nivel;
            }
            actual = r.name().toString();
            if (profundidad > 0 && !out.last().contains(actual)) out.last().insert(actual, QString());
        } else if (r.isEndElement()) {
            if (nivel == profundidad) profundidad = -1;
            --nivel;
        } else if (r.isCharacters() && !r.isWhitespace() && profundidad > 0) {
            QString& t = out.last()[actual];
            if (t.isEmpty()) t = r.text().toString();
        }
    }
    return out;
}

// The first text of the element of that local name in the request.
QString Elemento(const QByteArray& xml, const QString& nombre)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == nombre) return r.readElementText();
    return QString();
}

// The answer of the agency to a received-invoices submission with a line
// for each given record (NIF, number, issue date dd-mm-yyyy, state, code,
// text), the others left out.
struct TLinea {
    const char* nif;
    const char* numero;
    const char* fecha;
    const char* estado;
    int codigo = 0;
    const char* texto = "";
};
QString RespuestaRecibidas(const QList<TLinea>& lineas, const char* csv)
{
    const QString base = QStringLiteral(
        "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/");
    QString body = QStringLiteral("<siiR:RespuestaLRFacturasRecibidas xmlns:siiR=\"%1RespuestaSuministro.xsd\" "
                                  "xmlns:sii=\"%1SuministroInformacion.xsd\"><siiR:CSV>%2</siiR:CSV>"
                                  "<siiR:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                                  "<sii:TimestampPresentacion>20-05-2026 09:00:05</sii:TimestampPresentacion>"
                                  "</siiR:DatosPresentacion><siiR:EstadoEnvio>ParcialmenteCorrecto</siiR:EstadoEnvio>")
                       .arg(base, QString::fromLatin1(csv));
    for (const TLinea& l : lineas) {
        body += QStringLiteral("<siiR:RespuestaLinea><siiR:IDFactura><sii:IDEmisorFactura><sii:NIF>%1</sii:NIF>"
                               "</sii:IDEmisorFactura><sii:NumSerieFacturaEmisor>%2</sii:NumSerieFacturaEmisor>"
                               "<sii:FechaExpedicionFacturaEmisor>%3</sii:FechaExpedicionFacturaEmisor></siiR:IDFactura>"
                               "<siiR:EstadoRegistro>%4</siiR:EstadoRegistro>")
                    .arg(QString::fromLatin1(l.nif), QString::fromLatin1(l.numero), QString::fromLatin1(l.fecha),
                         QString::fromLatin1(l.estado));
        if (l.codigo)
            body += QStringLiteral("<siiR:CodigoErrorRegistro>%1</siiR:CodigoErrorRegistro><siiR:DescripcionErrorRegistro>%2"
                                   "</siiR:DescripcionErrorRegistro>")
                        .arg(l.codigo)
                        .arg(QString::fromUtf8(l.texto));
        body += QStringLiteral("</siiR:RespuestaLinea>");
    }
    body += QStringLiteral("</siiR:RespuestaLRFacturasRecibidas>");
    body.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("[{\"action\": \"raw\", \"body\": \"%1\"}]").arg(body);
}

class EnvioSII : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        // The record-set files of this test's sends (and of its helper
        // programs) in a temporary folder of its own, apart from those of
        // the tests running beside it.
        habiaTemporal = qEnvironmentVariableIsSet("TMPDIR");
        temporalAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporal.path().toUtf8());
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        SetMainConnection(conn.get());
        qputenv("KX_SII_TEST_SECRETS", secretos.Folder().toUtf8());
        entorno.EmpresaSII(*conn);
        entorno.StandIn().Reset();
        Sql("INSERT INTO Paises (Codigo, Descripcion, CodigoFiscal) VALUES ('ES', 'España', NULL), ('FR', 'Francia', 'FR')");
        envio = std::make_unique<tax::TqzZEVEnvioSII>(conn.get());
        envio->Desde = QDate(2017, 1, 1);
        envio->Hasta = QDate(2026, 12, 31);
        envio->OnAviso = [this](const QString& t) { avisos << t; };
        envio->OnError = [this](const QString& t) { avisos << t; };
    }
    void TearDown() override
    {
        EXPECT_EQ(entorno.StandIn().Invalid(), QString());
        envio.reset();
        if (habiaTemporal) qputenv("TMPDIR", temporalAntes);
        else qunsetenv("TMPDIR");
        TaxDatabase::TearDown();
    }

    void Facturas(const QList<TFra>& facturas)
    {
        for (const TFra& f : facturas)
            KxExecWithDates(*conn, QStringLiteral(
                    "INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, FechaCreado, Tipo, "
                    "Naturaleza, Documento, HastaDocumento, Nombre, NIF, TipoNIF, Pais, ImporteFactura, SII_Estado, "
                    "DescripcionOperacion) VALUES (1, %1, %2, %3, %4, %5, %6, %7, 0, %8, %9, %10, %11, %12, %13, %14, %15, %16)")
                    .arg(f.ejercicio)
                    .arg(f.libro)
                    .arg(f.numero)
                    .arg(Fecha(f.fecha), Fecha(f.emision), Fecha(f.creado))
                    .arg(f.tipo)
                    .arg(Texto(f.documento), Texto(f.hasta), Texto(f.nombre), Texto(f.nif))
                    .arg(f.tipoNIF)
                    .arg(Texto(f.pais), QString::fromLatin1(f.importe))
                    .arg(f.estado)
                    .arg(Texto(f.descripcion)));
    }
    void Bases(const QList<TBase>& bases)
    {
        for (const TBase& b : bases)
            Sql(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                               "PorcRE, CuotaRE, CuotaDeducible, TipoBase) VALUES (1, %1, %2, %3, %4, %5, %6, %7, 0, 0, %7, %8)")
                    .arg(b.ejercicio)
                    .arg(b.libro)
                    .arg(b.numero)
                    .arg(b.lin)
                    .arg(QString::fromLatin1(b.base), QString::fromLatin1(b.porc), QString::fromLatin1(b.cuota))
                    .arg(b.tipoBase));
    }
    // Invoices 1..n of the received book ("R-1" ...), one base each.
    void Recibidas(int n)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, FechaCreado, "
                           "Tipo, Naturaleza, Documento, Nombre, NIF, TipoNIF, Pais, ImporteFactura, SII_Estado, "
                           "DescripcionOperacion) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT 1, 2026, 0, i, '2026-05-04 00:00:00', '2026-05-04 00:00:00', '2026-05-04 00:00:00', 0, 0, "
                           "'R-' || CAST(i AS VARCHAR(10)), "
                           "'Suministros Norte SL', '%2', 1, 'ES', 121, 0, 'Compra' FROM n")
                .arg(n)
                .arg(QString::fromLatin1(kNIF1)));
        Sql(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
                           "CuotaRE, CuotaDeducible, TipoBase) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) SELECT 1, 2026, 0, i, 1, 100, 21, 21, 0, 0, 21, 0 FROM n")
                .arg(n));
    }
    void Sql(const QString& sql) { conn->ExecuteDirect(sql); }
    using TaxDatabase::Sql;
    QStringList Filas(const QString& sql) { return KxNumbersInOneForm(KxQueryRows(*conn, sql, true)); }

    // The pending list: key, state, agency state and incident of each row.
    QStringList Lista()
    {
        QStringList out;
        TDataSet* ds = envio->Pendientes().DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(ds->FieldByName(QStringLiteral("Numero"))->AsString(), ds->FieldByName(QStringLiteral("Libro"))->AsString(),
                            ds->FieldByName(QStringLiteral("SII_Estado"))->AsString(),
                            ds->FieldByName(QStringLiteral("SII_EstadoHacienda"))->AsString(),
                            ds->FieldByName(QStringLiteral("Incidencia"))->AsString());
        return out;
    }
    QString Incidencia(int ejercicio, int libro, int numero)
    {
        if (!envio->Pendientes().Localizar(QStringLiteral("%1|%2|%3").arg(ejercicio).arg(libro).arg(numero)))
            return QStringLiteral("<no row>");
        return envio->Pendientes().DataSet()->FieldByName(QStringLiteral("Incidencia"))->AsString();
    }
    void Enviar()
    {
        envio->CargarPendientes();
        envio->EnviarPendientes();
    }
    // The "SII_" files in the private temporary folder (a program killed
    // in mid-send leaves its own there).
    QStringList ArchivosSII() const
    {
        return QDir(tax::TArchivoTemporalSII::Carpeta()).entryList({QStringLiteral("SII_*")}, QDir::Files);
    }
    QList<QByteArray> Peticiones() const { return entorno.StandIn().Requests(); }

    QTemporaryDir temporal;
    QByteArray temporalAntes;
    bool habiaTemporal = false;
    TkxEntornoSII entorno;
    // The secret store the certificate's password is sealed in, which the
    // helper programs open too.
    TkxTestSecretStore secretos;
    std::unique_ptr<tax::TqzZEVEnvioSII> envio;
    QStringList avisos;
};

// A batch holds at most TamanoLote records: 10,001 pending invoices go in
// two calls, 10,000 then 1, and five with batches of two in three calls.
// Each batch has its own second in the history, although the clock stands.
TEST_F(EnvioSII, BatchesOfTheLotSizeEachWithItsOwnSecond)
{
    struct Case {
        int facturas;
        int lote;
        QList<int> llamadas;
    };
    for (const Case& c : {Case{10001, 10000, {10000, 1}}, Case{5, 2, {2, 2, 1}}}) {
        SCOPED_TRACE(c.facturas);
        Sql("DELETE FROM ZEVFacturasIVA");
        Sql("DELETE FROM ZEVFacturasCab");
        Sql("DELETE FROM ZEVFacturasSIILog");
        entorno.StandIn().Reset();
        envio = std::make_unique<tax::TqzZEVEnvioSII>(conn.get());
        envio->Desde = QDate(2026, 1, 1);
        envio->Hasta = QDate(2026, 12, 31);
        envio->TamanoLote = c.lote;
        Recibidas(c.facturas);
        Enviar();
        QList<int> llamadas;
        for (const QByteArray& r : Peticiones()) llamadas << static_cast<int>(Registros(r).size());
        EXPECT_EQ(llamadas, c.llamadas);
        EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasCab WHERE SII_Estado = 3 AND SII_EstadoHacienda = 1"),
                  QStringList{QString::number(c.facturas)});
        // The history: one row per invoice, the batches one second apart.
        const QList<VariantList> lotes = KxPreparedRows(
            *conn, QStringLiteral("SELECT FechaEnvio, COUNT(*) FROM ZEVFacturasSIILog GROUP BY FechaEnvio ORDER BY FechaEnvio"), {});
        ASSERT_EQ(lotes.size(), c.llamadas.size());
        for (int i = 0; i < lotes.size(); ++i) {
            EXPECT_EQ(lotes[i][0].ToDateTime(), QDateTime(QDate(2026, 5, 20), QTime(9, 0, i))) << i;
            EXPECT_EQ(lotes[i][1].ToInt(), c.llamadas[i]) << i;
        }
        EXPECT_TRUE(envio->Pendientes().DataSet()->IsEmpty());
    }
}

// An invoice with five bases is not sent: its row tells why, with its
// document and key; the others of the batch go out.
TEST_F(EnvioSII, FiveBasesKeepTheInvoiceBackAndTheOthersGo)
{
    Facturas({{.numero = 1, .documento = "R-1"}, {.numero = 2, .documento = "R-2"}, {.numero = 3, .documento = "R-3"}});
    Bases({{1, 1}, {2, 1, "10", "10", "1"}, {2, 2, "20", "4", "0.8"}, {2, 3, "30", "21", "6.3"}, {2, 4, "40", "21", "8.4"},
           {2, 5, "50", "10", "5"}, {3, 1}});
    Enviar();
    const QList<QByteArray> peticiones = Peticiones();
    ASSERT_EQ(peticiones.size(), 1);
    QStringList enviadas;
    for (const TRegistro& r : Registros(peticiones[0])) enviadas << r.value(QStringLiteral("NumSerieFacturaEmisor"));
    EXPECT_EQ(enviadas, (QStringList{"R-1", "R-3"}));
    EXPECT_EQ(Lista(), QStringList{QStringLiteral("2|0|0||Hay demasiadas bases imponibles. El máximo son 4\r\n Documento: R-2 - "
                                                  "Suministros Norte SL {Clave:2026|0|2}")});
    EXPECT_EQ(Filas("SELECT Numero, SII_Estado FROM ZEVFacturasCab ORDER BY Numero"),
              (QStringList{"1|3", "2|0", "3|3"}));
}

// Each record's answer: accepted (row gone, registered, the CSV in the
// history), accepted with errors (to modify, the error in the row and the
// history), rejected (the book row as it was) and unanswered.
TEST_F(EnvioSII, EachRecordsAnswerGoesIntoTheBookTheHistoryAndTheList)
{
    Facturas({{.numero = 1, .documento = "R-1"},
              {.numero = 2, .documento = "R-2"},
              {.numero = 3, .documento = "R-3"},
              {.numero = 4, .documento = "R-4", .nif = kNIF2, .nombre = "Almacenes Sur SA"}});
    Bases({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    entorno.StandIn().Reset(RespuestaRecibidas({{kNIF1, "R-1", "04-05-2026", "Correcto"},
                                                {kNIF1, "R-2", "04-05-2026", "AceptadoConErrores", 2011, "Aviso de prueba"},
                                                {kNIF1, "R-3", "04-05-2026", "Incorrecto", 1117, "El NIF no está identificado"}},
                                               "CSVLOTE1"));
    Enviar();
    const QString sinConfirmar = QStringLiteral("Se ha enviado al sistema SII pero no se ha confirmado la recepción");
    struct Case {
        int numero;
        QString libro;     // SII_Estado, SII_EstadoHacienda, SII_CSV, SII_Ejercicio, SII_Periodo, SII_TS_Presentacion
        QStringList historial; // Accion, Resultado of each row
        QString lista;     // the pending row, or none
    };
    const Case cases[] = {
        {1, "3|1|CSVLOTE1|2026|5|20-05-2026 09:00:05", {"0|Coreccto. CSV: CSVLOTE1"}, "<none>"},
        // To modify, it goes again in the same send, as a modification.
        {2, "1|2|CSVLOTE1|2026|5|20-05-2026 09:00:05",
         {"0|Error: 2011. Aviso de prueba ", "1|Error: 2011. Aviso de prueba "}, "2|0|1|2|Error: 2011. Aviso de prueba "},
        {3, "0|<null>|<null>|<null>|<null>|<null>", {"0|Error: 1117. El NIF no está identificado "},
         "3|0|0||Error: 1117. El NIF no está identificado "},
        {4, "0|<null>|<null>|<null>|<null>|<null>", {"0|" + sinConfirmar}, "4|0|0||" + sinConfirmar},
    };
    const QStringList lista = Lista();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        QStringList libro = Filas(QStringLiteral("SELECT SII_Estado, SII_EstadoHacienda, SII_CSV, SII_Ejercicio, SII_Periodo, "
                                                 "SII_TS_Presentacion FROM ZEVFacturasCab WHERE Numero = %1")
                                      .arg(c.numero));
        ASSERT_EQ(libro.size(), 1);
        libro[0].replace(QStringLiteral(".000"), QString());
        EXPECT_EQ(libro[0], c.libro);
        EXPECT_EQ(Filas(QStringLiteral("SELECT Accion, Resultado FROM ZEVFacturasSIILog WHERE Numero = %1 ORDER BY FechaEnvio")
                            .arg(c.numero)),
                  c.historial);
        QString fila = QStringLiteral("<none>");
        for (const QString& l : lista)
            if (l.startsWith(QString::number(c.numero) + u'|')) fila = l;
        EXPECT_EQ(fila, c.lista);
    }
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
}

// A book row another user changed between the selection and the answer's
// write-back is not overwritten when the change touched a column the
// write-back changes: its history and pending row tell that it could not
// be written, and the next send finds it. A change elsewhere in the row
// stays beside the answer; the untouched rows are written as usual.
TEST_F(EnvioSII, ARowChangedMeanwhileIsLeftAsTheOtherUserLeftIt)
{
    Recibidas(4);
    envio->CargarPendientes();
    envio->SeleccionarPendientes();
    // The answered file of the four, all accepted.
    const QString fichero = temporal.filePath(QStringLiteral("respondido"));
    {
        std::unique_ptr<taxlib::TdmFrasSII> rs(CreateClientDataSet<taxlib::TdmFrasSII>(nullptr));
        rs->OpenEmpty();
        TDataSet* ds = rs->DataSet();
        for (int numero = 1; numero <= 4; ++numero) {
            ds->Append();
            const auto set = [&](const char* campo, const Variant& v) { ds->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
            set("ClaveOrigen", QStringLiteral("2026|0|%1").arg(numero));
            set("NumFra", QStringLiteral("R-%1").arg(numero));
            set("TipoFra", QStringLiteral("F1"));
            set("PeriodoEjercicio", 2026);
            set("PeriodoMes", 5);
            set("RecepcionConfirmada", 1);
            set("SII_EstadoRegistro", 0);
            set("SII_CSV", QStringLiteral("CSV%1").arg(numero));
            set("SII_TimestampPresentacion", QDateTime(QDate(2026, 5, 20), QTime(9, 0, 5)));
            ds->Post();
            rs->SetClaseFacturaRecibida(taxlib::cfrComun);
            ds->Post();
        }
        rs->SaveToFile(fichero);
    }
    // Meanwhile: invoice 2's state and invoice 4's CSV (both written back),
    // invoice 3's comment (not).
    Sql("UPDATE ZEVFacturasCab SET SII_Estado = 2 WHERE Numero = 2");
    Sql("UPDATE ZEVFacturasCab SET Comentario = 'Revisada' WHERE Numero = 3");
    Sql("UPDATE ZEVFacturasCab SET SII_CSV = 'OTRO' WHERE Numero = 4");
    envio->ProcesarFicheroRespuesta(fichero, tax::opAltaSII);

    const QString noEscrita = QStringLiteral("Error: 0.  Error: Row cannot be located for updating. Some values may have been "
                                             "changed since it was last read.");
    struct Case {
        int numero;
        const char* libro; // SII_Estado, SII_EstadoHacienda, SII_CSV, Comentario
        QString historial;
        QString incidencia;
    } const cases[] = {
        {1, "3|1|CSV1|<null>", QStringLiteral("Coreccto. CSV: CSV1"), QStringLiteral("<no row>")},
        {2, "2|<null>|<null>|<null>", noEscrita, noEscrita},
        {3, "3|1|CSV3|Revisada", QStringLiteral("Coreccto. CSV: CSV3"), QStringLiteral("<no row>")},
        {4, "0|<null>|OTRO|<null>", noEscrita, noEscrita},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(Filas(QStringLiteral("SELECT SII_Estado, SII_EstadoHacienda, SII_CSV, Comentario FROM ZEVFacturasCab "
                                       "WHERE Numero = %1")
                            .arg(c.numero)),
                  QStringList{QString::fromLatin1(c.libro)});
        EXPECT_EQ(Filas(QStringLiteral("SELECT Resultado FROM ZEVFacturasSIILog WHERE Numero = %1").arg(c.numero)),
                  QStringList{c.historial});
        EXPECT_EQ(Incidencia(2026, 0, c.numero), c.incidencia);
    }
}

// Received first, then issued; register, modify, cancel in each. A
// modification accepted is registered with its time of modification; a
// cancellation accepted is registered as cancelled at the agency.
TEST_F(EnvioSII, OperationsGoInTheirOrderAndEachLeavesItsState)
{
    Facturas({{.numero = 1, .documento = "E-1", .libro = 1, .nombre = "Cliente Centro SL", .estado = 0},
              {.numero = 2, .documento = "R-2", .estado = 2},
              {.numero = 3, .documento = "R-3", .estado = 1},
              {.numero = 4, .documento = "R-4", .estado = 0},
              {.numero = 5, .documento = "R-5", .estado = 3},
              {.numero = 6, .documento = "E-6", .libro = 1, .tipo = 2, .nombre = "Cliente Centro SL", .estado = 0}});
    Bases({{1, 1, "100", "21", "21", 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1, "100", "21", "21", 1}});
    Enviar();
    QStringList enviadas;
    for (const QByteArray& r : Peticiones()) {
        const QString operacion = Elemento(r, QStringLiteral("TipoComunicacion"));
        QStringList numeros;
        for (const TRegistro& registro : Registros(r)) numeros << registro.value(QStringLiteral("NumSerieFacturaEmisor"));
        enviadas << (operacion.isEmpty() ? QStringLiteral("baja") : operacion) + u' ' + numeros.join(u',');
    }
    EXPECT_EQ(enviadas, (QStringList{"A0 R-4", "A1 R-3", "baja R-2", "A0 E-1"}));
    QStringList libro = Filas("SELECT Numero, SII_Estado, SII_EstadoHacienda, "
                              "CASE WHEN SII_TS_Presentacion IS NULL THEN 0 ELSE 1 END AS Presentada, "
                              "CASE WHEN SII_TS_UltModificacion IS NULL THEN 0 ELSE 1 END AS Modificada FROM ZEVFacturasCab ORDER BY Numero");
    EXPECT_EQ(libro, (QStringList{"1|3|1|1|0", "2|3|3|0|1", "3|3|1|0|1", "4|3|1|1|0", "5|3|<null>|0|0", "6|0|<null>|0|0"}));
    EXPECT_EQ(Filas("SELECT Numero, Accion FROM ZEVFacturasSIILog ORDER BY Numero"),
              (QStringList{"1|0", "2|2", "3|1", "4|0"}));
}

// What each invoice of the book becomes in its record, as the stand-in
// received it.
TEST_F(EnvioSII, EachInvoiceBecomesItsRecord)
{
    Facturas({
        // An issued summary without counterpart.
        {.numero = 1, .documento = "E-RES-1", .libro = 1, .tipoNIF = 0, .nif = "", .nombre = "Ventas de mostrador",
         .hasta = "E-RES-9"},
        // Received: created after its book date, and before it.
        {.numero = 2, .documento = "R-CRE-1", .fecha = "2026-03-01", .emision = "2026-02-27", .creado = "2026-03-10"},
        {.numero = 3, .documento = "R-CRE-2", .fecha = "2026-03-01", .emision = "2026-02-27", .creado = "2026-02-28"},
        // Not in the census, and a French customer.
        {.numero = 4, .documento = "R-NC", .tipoNIF = 7, .nif = "ZZ1234", .pais = ""},
        {.numero = 5, .documento = "E-FR-1", .libro = 1, .tipo = 4, .tipoNIF = 2, .nif = "FR40303265045", .pais = "FR",
         .nombre = "Client Paris SARL", .importe = "100"},
        // Of the first half of 2017, without description.
        {.numero = 6, .documento = "E-2017", .libro = 1, .ejercicio = 2017, .fecha = "2017-06-30", .emision = "2017-06-30",
         .nombre = "Cliente Centro SL", .descripcion = nullptr},
        // No total although it has bases.
        {.numero = 7, .documento = "R-SIN-TOTAL", .importe = "0"},
        // An issued invoice dated after its operation.
        {.numero = 8, .documento = "E-OP", .libro = 1, .fecha = "2026-04-28", .emision = "2026-05-02",
         .nombre = "Cliente Centro SL"},
    });
    Bases({{1, 1, "100", "21", "21", 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1, "100", "0", "0", 1},
           {6, 1, "100", "21", "21", 1, 2017}, {7, 1}, {8, 1, "100", "21", "21", 1}});
    Enviar();
    QHash<QString, TRegistro> registros;
    for (const QByteArray& r : Peticiones())
        for (const TRegistro& registro : Registros(r)) registros.insert(registro.value(QStringLiteral("NumSerieFacturaEmisor")), registro);
    struct Case {
        const char* factura;
        const char* elemento;
        const char* esperado; // nullptr: the element is not there
    };
    const Case cases[] = {
        {"E-RES-1", "NumSerieFacturaEmisorResumenFin", "E-RES-9"},
        {"E-RES-1", "Contraparte", nullptr},
        {"E-RES-1", "TipoFactura", "F4"},
        {"R-CRE-1", "FechaRegContable", "10-03-2026"},
        {"R-CRE-2", "FechaRegContable", "01-03-2026"},
        {"R-NC", "CodigoPais", "ES"},
        {"R-NC", "IDType", "07"},
        {"R-NC", "ID", "ZZ1234"},
        {"E-FR-1", "CodigoPais", "FR"},
        {"E-FR-1", "IDType", "02"},
        {"E-FR-1", "ID", "FR40303265045"},
        {"E-FR-1", "CausaExencion", "E5"},
        {"E-2017", "DescripcionOperacion", "Registro del Primer semestre 2017"},
        {"E-2017", "Ejercicio", "2017"},
        {"R-SIN-TOTAL", "ImporteTotal", nullptr},
        {"R-CRE-1", "ImporteTotal", "121.00"},
        {"E-OP", "FechaOperacion", "28-04-2026"},
        {"E-FR-1", "FechaOperacion", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.factura) + " " + c.elemento);
        const QString factura = QString::fromLatin1(c.factura);
        ASSERT_TRUE(registros.contains(factura));
        const TRegistro& r = registros[factura];
        const QString elemento = QString::fromLatin1(c.elemento);
        if (!c.esperado) EXPECT_FALSE(r.contains(elemento)) << r.value(elemento).toStdString();
        else EXPECT_EQ(r.value(elemento, QStringLiteral("<none>")), QString::fromUtf8(c.esperado));
    }
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasCab WHERE SII_Estado = 3"), QStringList{"8"});
}

// A failed call stops the send with its message; the invoice its key
// names shows it; nothing is marked; the record-set file is gone.
TEST_F(EnvioSII, FailedCallStopsTheSendAndLeavesNoFile)
{
    struct Case {
        const char* what;
        const char* plan;
        QString mensaje;   // how the message begins
        int numero;        // the invoice whose row shows it (0: none)
    };
    const Case cases[] = {
        {"two neighbours the same invoice", nullptr, QStringLiteral("Factura Duplicada en remesa de envio: "), 15},
        {"the agency's fault", R"([{"action": "fault", "text": "Servicio no disponible"}])",
         QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT)."), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM ZEVFacturasIVA");
        Sql("DELETE FROM ZEVFacturasCab");
        entorno.StandIn().Reset(c.plan ? QString::fromLatin1(c.plan) : QString());
        envio = std::make_unique<tax::TqzZEVEnvioSII>(conn.get());
        envio->Desde = QDate(2017, 1, 1);
        if (c.numero) {
            Facturas({{.numero = 14, .documento = "R-D", .ejercicio = 2020, .fecha = "2020-03-01", .emision = "2020-03-01",
                       .creado = "2020-03-05"},
                      {.numero = 15, .documento = "R-D", .ejercicio = 2020, .fecha = "2020-03-02", .emision = "2020-03-01",
                       .creado = "2020-03-05"}});
            Bases({{14, 1, "100", "21", "21", 0, 2020}, {15, 1, "100", "21", "21", 0, 2020}});
        } else {
            Facturas({{.numero = 14, .documento = "R-14", .ejercicio = 2020, .fecha = "2020-03-01", .emision = "2020-03-01"}});
            Bases({{14, 1, "100", "21", "21", 0, 2020}});
        }
        envio->CargarPendientes();
        const QStringList archivos = ArchivosSII();
        QString mensaje;
        try {
            envio->EnviarPendientes();
        } catch (const EkxBase& e) {
            mensaje = e.Message();
        }
        EXPECT_TRUE(mensaje.startsWith(c.mensaje)) << mensaje.toStdString();
        if (c.numero) {
            EXPECT_TRUE(mensaje.endsWith(QStringLiteral("{Clave:2020|0|15}"))) << mensaje.toStdString();
            EXPECT_EQ(Incidencia(2020, 0, 15), mensaje);
            EXPECT_EQ(Incidencia(2020, 0, 14), QString());
            EXPECT_TRUE(Peticiones().isEmpty());
        } else {
            EXPECT_EQ(Incidencia(2020, 0, 14), QString());
        }
        EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasCab WHERE SII_Estado <> 0 OR SII_CSV IS NOT NULL"), QStringList{"0"});
        EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasSIILog"), QStringList{"0"});
        EXPECT_EQ(ArchivosSII(), archivos);
    }
}

// The rows chosen in the list go one call each, in the order chosen; a
// registered invoice among them is left.
TEST_F(EnvioSII, SelectedRowsGoOneCallEach)
{
    Facturas({{.numero = 1, .documento = "R-1"}, {.numero = 2, .documento = "R-2"}, {.numero = 3, .documento = "R-3"},
              {.numero = 4, .documento = "R-4", .estado = 3}});
    Bases({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    envio->CargarPendientes();
    auto clave = [](int numero) { return Variant(VariantList{Variant(2026), Variant(0), Variant(numero)}); };
    envio->EnviarSeleccionadas({clave(3), clave(4), clave(1)});
    QStringList enviadas;
    for (const QByteArray& r : Peticiones()) {
        QStringList numeros;
        for (const TRegistro& registro : Registros(r)) numeros << registro.value(QStringLiteral("NumSerieFacturaEmisor"));
        enviadas << numeros.join(u',');
    }
    EXPECT_EQ(enviadas, (QStringList{"R-3", "R-1"}));
    EXPECT_EQ(Lista(), QStringList{QStringLiteral("2|0|0||")});
    EXPECT_EQ(Filas("SELECT Numero, SII_Estado FROM ZEVFacturasCab ORDER BY Numero"),
              (QStringList{"1|3", "2|0", "3|3", "4|3"}));
}

// A cancel while a batch is out stops the send once its answer is written.
TEST_F(EnvioSII, CancelStopsAfterTheBatchUnderWay)
{
    Recibidas(5);
    envio->TamanoLote = 2;
    tax::TProgresoSII progreso;
    QStringList tareas;
    progreso.Tarea = [&](const QString& t) {
        tareas << t;
        if (t == QStringLiteral("Enviando Facturas al Sistema SII")) envio->Cancelar();
    };
    envio->SetProgreso(progreso);
    Enviar();
    EXPECT_EQ(Peticiones().size(), 1);
    EXPECT_EQ(Filas("SELECT Numero, SII_Estado FROM ZEVFacturasCab WHERE SII_Estado = 3 ORDER BY Numero"),
              (QStringList{"1|3", "2|3"}));
    EXPECT_EQ(envio->Pendientes().DataSet()->RecordCount(), 3);
    EXPECT_EQ(tareas, (QStringList{"Generando Paquete XML con Facturas", "Enviando Facturas al Sistema SII",
                                   "Analizando Respuesta del Sistema SII", ""}));
}

// Two programs send the same period at once: every invoice goes once as a
// registration (a second send is a modification) and the history keeps a
// row for every record the agency answered.
TEST_F(EnvioSII, TwoProgramsAtOnceSendEachInvoiceOnce)
{
    Recibidas(6);
    // The first answer late, so that the two sends overlap, with invoices
    // 2 and 5 accepted with errors (to be modified); the others correct.
    entorno.StandIn().Reset(QStringLiteral(
        R"([{"action": "sleep", "seconds": 1.5, "estados": ["Correcto", "AceptadoConErrores", "Correcto", "Correcto", "AceptadoConErrores"]}, {"action": "lines"}])"));
    std::unique_ptr<QProcess> a = KxStartWorkerProgram(db, QStringLiteral(KX_ENVIO_SII_WORKER), {QStringLiteral("enviar")});
    std::unique_ptr<QProcess> b = KxStartWorkerProgram(db, QStringLiteral(KX_ENVIO_SII_WORKER), {QStringLiteral("enviar")});
    KxExpectWorkerEndsWell(*a);
    KxExpectWorkerEndsWell(*b);
    std::map<QString, int> altas, registros;
    int respondidos = 0;
    for (const QByteArray& r : Peticiones()) {
        const QString operacion = Elemento(r, QStringLiteral("TipoComunicacion"));
        for (const TRegistro& registro : Registros(r)) {
            const QString numero = registro.value(QStringLiteral("NumSerieFacturaEmisor"));
            if (operacion == u"A0") ++altas[numero];
            ++registros[numero];
            ++respondidos;
        }
    }
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(altas[QStringLiteral("R-%1").arg(i)], 1) << i;
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasSIILog"), QStringList{QString::number(respondidos)});
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasCab WHERE SII_Estado = 3"), QStringList{"6"});
}

// A program killed between the library's answer and its write-back leaves
// every invoice pending as it was, and the next send sends them again.
TEST_F(EnvioSII, KilledBeforeTheWriteBackLeavesThemPendingForTheNextSend)
{
    Recibidas(3);
    std::unique_ptr<QProcess> p =
        KxStartWorkerProgram(db, QStringLiteral(KX_ENVIO_SII_WORKER), {QStringLiteral("enviar"), QStringLiteral("parar")});
    EXPECT_EQ(KxReadWorkerLine(*p).trimmed(), QByteArray("held"));
    ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Peticiones().size(), 1);
    EXPECT_EQ(Filas("SELECT SII_Estado, COUNT(*) FROM ZEVFacturasCab GROUP BY SII_Estado"), QStringList{"0|3"});
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasSIILog"), QStringList{"0"});

    Enviar();
    EXPECT_EQ(Peticiones().size(), 2);
    EXPECT_EQ(Registros(Peticiones().value(1)).size(), 3);
    EXPECT_EQ(Filas("SELECT SII_Estado, COUNT(*) FROM ZEVFacturasCab GROUP BY SII_Estado"), QStringList{"3|3"});
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ZEVFacturasSIILog"), QStringList{"3"});
}

} // namespace
