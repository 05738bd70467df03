// The yearly cash receipts for the SII on both backends, against the
// agency's stand-in: the list of a year built from what the agency holds
// and from the cash desks' collections (by sales invoice and by account),
// the legal amount (above 6,000.00), the states to send, and the sends
// read back from what the stand-in received and answered. The identifiers
// are valid ones (python3-stdnum: stdnum.es.nif.is_valid,
// stdnum.eu.vat.is_valid).
#include "taxDatabase.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "support/sii/siiEntorno.h"
#include "tax/qzZEV347Caja.h"
#include "tax/qzZEVCobrosMetalicoSII.h"
#include "tax/siiComunicacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>
#include <tuple>
#include <vector>

using namespace tax;

namespace {

const char* const kNs = "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/";

// A record the agency holds: a Spanish NIF, or a country, kind and other
// identifier; its amount, its state and its error.
struct TRegistroSII {
    const char* NIF = "";
    const char* Nombre = "";
    const char* Importe = "0.00";
    const char* Estado = "Correcta";
    const char* Pais = "";
    const char* Tipo = "";
    const char* Otro = "";
    const char* Error = "";
};

// The agency's answer to the year's query: one page with those records.
QString PaginaSII(const std::vector<TRegistroSII>& registros)
{
    QString filas;
    for (const TRegistroSII& r : registros) {
        QString contraparte = QStringLiteral("<sii:NombreRazon>%1</sii:NombreRazon>").arg(QString::fromUtf8(r.Nombre));
        if (*r.NIF) contraparte += QStringLiteral("<sii:NIF>%1</sii:NIF>").arg(QString::fromLatin1(r.NIF));
        else
            contraparte += QStringLiteral("<sii:IDOtro><sii:CodigoPais>%1</sii:CodigoPais><sii:IDType>%2</sii:IDType><sii:ID>%3</sii:ID></sii:IDOtro>")
                               .arg(QString::fromLatin1(r.Pais), QString::fromLatin1(r.Tipo), QString::fromLatin1(r.Otro));
        QString error;
        if (*r.Error)
            error = QStringLiteral("<siiLRRC:CodigoErrorRegistro>1104</siiLRRC:CodigoErrorRegistro>"
                                   "<siiLRRC:DescripcionErrorRegistro>%1</siiLRRC:DescripcionErrorRegistro>")
                        .arg(QString::fromUtf8(r.Error));
        filas += QStringLiteral("<siiLRRC:RegistroRespuestaConsultaLRCobrosMetalico><siiLRRC:DatosCobroMetalico>"
                                "<sii:Contraparte>%1</sii:Contraparte><sii:ImporteTotal>%2</sii:ImporteTotal></siiLRRC:DatosCobroMetalico>"
                                "<siiLRRC:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                                "<sii:TimestampPresentacion>06-01-2026 09:00:00</sii:TimestampPresentacion><sii:CSV>CSVSII%3</sii:CSV>"
                                "</siiLRRC:DatosPresentacion><siiLRRC:EstadoCobroMetalico>"
                                "<siiLRRC:TimestampUltimaModificacion>07-01-2026 10:00:00</siiLRRC:TimestampUltimaModificacion>"
                                "<siiLRRC:EstadoRegistro>%4</siiLRRC:EstadoRegistro>%5</siiLRRC:EstadoCobroMetalico>"
                                "</siiLRRC:RegistroRespuestaConsultaLRCobrosMetalico>")
                     .arg(contraparte, QString::fromLatin1(r.Importe), QString::fromLatin1(*r.NIF ? r.NIF : r.Otro),
                          QString::fromLatin1(r.Estado), error);
    }
    const QString ns = QString::fromLatin1(kNs);
    return QStringLiteral("<siiLRRC:RespuestaConsultaLRCobrosMetalico xmlns:siiLRRC=\"%1RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"%1SuministroInformacion.xsd\"><siiLRRC:PeriodoLiquidacion><sii:Ejercicio>2026"
                          "</sii:Ejercicio><sii:Periodo>0A</sii:Periodo></siiLRRC:PeriodoLiquidacion>"
                          "<siiLRRC:IndicadorPaginacion>N</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>%2"
                          "</siiLRRC:ResultadoConsulta>%3</siiLRRC:RespuestaConsultaLRCobrosMetalico>")
        .arg(ns, registros.empty() ? QStringLiteral("SinDatos") : QStringLiteral("ConDatos"), filas);
}

QJsonObject Pagina(const std::vector<TRegistroSII>& registros)
{
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("raw")}, {QStringLiteral("body"), PaginaSII(registros)}};
}

// A submission's answer: the states of its records in request order.
QJsonObject Lineas(const QStringList& estados, const QString& csv = QStringLiteral("CSVMET1"))
{
    QJsonArray e;
    for (const QString& s : estados) e.append(s);
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("lines")}, {QStringLiteral("estados"), e},
                       {QStringLiteral("csv"), csv}, {QStringLiteral("timestamp"), QStringLiteral("15-02-2027 11:12:13")}};
}

QString Plan(const QList<QJsonObject>& pasos)
{
    QJsonArray a;
    for (const QJsonObject& p : pasos) a.append(p);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The texts of the elements of that local name in a request, in order.
QStringList Textos(const QByteArray& xml, const QString& nombre)
{
    QXmlStreamReader r(xml);
    QStringList out;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == nombre) out.append(r.readElementText());
    return out;
}

// The local name of the request's operation (the first element of the
// SOAP body) and its TipoComunicacion: "SuministroLRCobrosMetalico/A0".
QString Operacion(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    QString operacion;
    bool cuerpo = false;
    while (!r.atEnd() && operacion.isEmpty())
        if (r.readNext() == QXmlStreamReader::StartElement) {
            if (cuerpo) operacion = r.name().toString();
            cuerpo = r.name() == u"Body";
        }
    return operacion + u'/' + Textos(xml, QStringLiteral("TipoComunicacion")).join(u',');
}

class CobrosMetalicoSII : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
        entorno.EmpresaSII(*conn);
        CreateTables(*conn, {DeclareTable("FacturasCajaSII",
                                          {NotNull(SchemaColumn("Numero", TFieldType::String, 20)),
                                           SchemaColumn("NIF", TFieldType::String, 20)},
                                          {QStringLiteral("Numero")}, true)});
        RegisterFacturasVentasCaja347({QStringLiteral("FacturasCajaSII"), QStringLiteral("Numero"), QStringLiteral("NIF")});
        Sql("DELETE FROM Paises WHERE Codigo IN ('ES', 'FRA', 'PT')");
        Sql("INSERT INTO Paises (Codigo, CodigoFiscal) VALUES ('ES', 'ES'), ('FRA', 'FR'), ('PT', NULL)");
        Sql("INSERT INTO CajasFormasPago (Empresa, Codigo, Descripcion, Tipo) VALUES (1, 'EF', 'Efectivo', 0), "
            "(1, 'TJ', 'Tarjeta', 1)");
        m_nombrePrograma = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("VURaru"));
        m_presentador = SetMessagePresenter([this](const TkxMessageRequest& r) {
            avisos << r.message;
            return 0;
        });
        cobros = std::make_unique<TqzZEVCobrosMetalicoSII>(conn.get());
        cobros->Ejercicio = 2026;
    }
    void TearDown() override
    {
        cobros.reset();
        SetMessagePresenter(m_presentador);
        QCoreApplication::setApplicationName(m_nombrePrograma);
        RegisterFacturasVentasCaja347({});
        TaxDatabase::TearDown();
    }
    void Cuenta(const char* cuenta, const char* titulo, const char* nif, const char* pais = "ES", int tipoNIF = 1)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF, Pais) VALUES "
                                           "(1, '%1', '%2', '%3', %4, '%5')")
                                .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo), QString::fromLatin1(nif))
                                .arg(tipoNIF)
                                .arg(QString::fromLatin1(pais)));
    }
    // A registered cash collection of 2026 (or of `fecha`): by an account
    // (no document) or by a sales invoice (its number), paid by `forma`.
    void Cobro(const char* cuenta, const char* documento, const char* importe, const char* forma = "EF",
               const char* fecha = "2026-03-01")
    {
        const QString numero = QStringLiteral("M%1").arg(++m_movimiento);
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, Fecha) "
                                              "VALUES (1, '%1', 0, '01', 1, '%2 00:00:00')")
                                   .arg(numero, QString::fromLatin1(fecha)));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, Documento, Cuenta) "
                                           "VALUES (1, '%1', 1, '%2', '%3')")
                                .arg(numero, QString::fromLatin1(documento), QString::fromLatin1(cuenta)));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, "
                                           "TipoOperacion) VALUES (1, '%1', '%2', %3, 0)")
                                .arg(numero, QString::fromLatin1(forma), QString::fromLatin1(importe)));
    }
    void FacturaVenta(const char* numero, const char* nif)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasCajaSII (Empresa, Numero, NIF) VALUES (1, '%1', '%2')")
                                .arg(QString::fromLatin1(numero), QString::fromLatin1(nif)));
    }
    void Agencia(const std::vector<TRegistroSII>& registros, const QList<QJsonObject>& despues = {})
    {
        TSIIStandIn::Instance().Reset(Plan(QList<QJsonObject>{Pagina(registros)} + despues));
    }
    static QString Importe(TField* f) { return f->IsNull() ? QStringLiteral("-") : f->AsCurrency().ToSqlText(); }
    static QString Entero(TField* f) { return f->IsNull() ? QStringLiteral("-") : f->AsString(); }
    // The list as "NIF|Nombre|TipoID|Pais|ImporteTotal|Estado|SII_EstadoHacienda|SII_ImporteTotal|Incidencia".
    QStringList Filas() const
    {
        QStringList out;
        TDataSet* ds = cobros->Lista();
        const auto f = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n)); };
        for (ds->First(); !ds->Eof(); ds->Next())
            out << QStringList{f("NIF")->AsString(),       f("Nombre")->AsString(),
                               Entero(f("TipoID")),        f("Pais")->AsString(),
                               Importe(f("ImporteTotal")), Entero(f("Estado")),
                               Entero(f("SII_EstadoHacienda")), Importe(f("SII_ImporteTotal")),
                               f("Incidencia")->AsString()}
                       .join(u'|');
        return out;
    }
    QStringList Columna(const char* campo) const
    {
        QStringList out;
        TDataSet* ds = cobros->Lista();
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(campo))->AsString();
        return out;
    }

    TkxEntornoSII entorno;
    std::unique_ptr<TqzZEVCobrosMetalicoSII> cobros;
    QStringList avisos;
    int m_movimiento = 0;

private:
    TkxMessagePresenter m_presentador;
    QString m_nombrePrograma;
};

// The list of a year: what the agency holds first, the books' cash added by
// identifier (by invoice and by account, letter case aside), counterparts
// the agency does not hold kept above 6,000.00 only, and the states.
TEST_F(CobrosMetalicoSII, TheYearsListComparesTheAgencyWithTheBooks)
{
    // Each customer's account and its collections (document, amount,
    // payment method, date).
    const struct {
        const char *Cuenta, *Titulo, *NIF, *Pais;
        int TipoNIF;
        std::vector<std::tuple<const char*, const char*, const char*, const char*>> Cobros;
    } clientes[] = {
        {"43010001", "Justo Seis Mil SL", "B12345674", "ES", 1, {{"", "6000.00", "EF", "2026-03-01"}}},
        {"43010002", "Un Centimo Mas SL", "B11111119", "ES", 1, {{"", "6000.01", "EF", "2026-03-01"}}},
        {"43010003", "Medio Euro SL", "B22222228", "ES", 1, {{"", "6000.50", "EF", "2026-03-01"}}},
        {"43010004", "Igual Siete Mil SL", "B66666660", "ES", 1, {{"", "7000.00", "EF", "2026-03-01"}}},
        {"43010005", "Mas En Libros SL", "A58818501", "ES", 1, {{"", "7500.00", "EF", "2026-03-01"}}},
        {"43010006", "Dos Fuentes SL", "B33333337", "ES", 1, {{"", "3500.00", "EF", "2026-03-01"}, {"FV-1", "2500.50", "EF", "2026-03-01"}}},
        {"43010007", "Minusculas SL", "b44444446", "ES", 1, {{"", "3000.00", "EF", "2026-03-01"}}},
        {"43010008", "Client Paris SARL", "FR40303265045", "FRA", 2, {{"", "9000.00", "EF", "2026-03-01"}}},
        // Paid by card, paid in another year: no cash of 2026.
        {"43010009", "Tarjeta SL", "B55555551", "ES", 1, {{"", "9000.00", "TJ", "2026-03-01"}}},
        {"43010010", "Otro Anyo SL", "B77777779", "ES", 1, {{"", "9000.00", "EF", "2025-12-31"}}},
        // The chart has no account for B88888888, which paid through an
        // invoice: the collection's line names another account.
        {"43010011", "Justo Seis Mil Bis SL", "B10000008", "ES", 1, {{"FV-2", "6100.00", "EF", "2026-03-01"}}},
    };
    FacturaVenta("FV-1", "B-33333337");
    FacturaVenta("FV-2", "B88888888");
    for (const auto& c : clientes) {
        Cuenta(c.Cuenta, c.Titulo, c.NIF, c.Pais, c.TipoNIF);
        for (const auto& [documento, importe, forma, fecha] : c.Cobros) Cobro(c.Cuenta, documento, importe, forma, fecha);
    }
    Agencia({{.NIF = "B66666660", .Nombre = "IGUAL SIETE MIL SL", .Importe = "7000.00"},
             {.NIF = "A58818501", .Nombre = "MAS EN LIBROS SL", .Importe = "7000.00", .Estado = "AceptadaConErrores"},
             {.NIF = "B99999997", .Nombre = "SOLO EN SII SL", .Importe = "6500.00"},
             {.NIF = "B44444446", .Nombre = "MINUSCULAS SL", .Importe = "6000.00", .Estado = "Anulada",
              .Error = "Registro anulado"}});
    cobros->Calcular();
    EXPECT_EQ(TSIIStandIn::Instance().Invalid(), QString());
    EXPECT_EQ(Textos(TSIIStandIn::Instance().Requests().value(0), QStringLiteral("Periodo")).join(u','), u"0A");
    EXPECT_EQ(Textos(TSIIStandIn::Instance().Requests().value(0), QStringLiteral("Ejercicio")).join(u','), u"2026");
    const QString pendiente = QStringLiteral("Pendiente de Enviar al SII");
    EXPECT_EQ(Filas(), (QStringList{
                           "A58818501|MAS EN LIBROS SL|-||7500|1|2|7000|" + pendiente,
                           "B11111119|Un Centimo Mas SL|-||6000.01|0|-|-|" + pendiente,
                           "B22222228|Medio Euro SL|-||6000.5|0|-|-|" + pendiente,
                           "B33333337|Dos Fuentes SL|-||6000.5|0|-|-|" + pendiente,
                           "B44444446|MINUSCULAS SL|-||3000|1|3|6000|Error: 1104 - Registro anulado; " + pendiente,
                           "B66666660|IGUAL SIETE MIL SL|-||7000|3|1|7000|",
                           "B88888888||-||6100|0|-|-|" + QString::fromUtf8("No existe ningúna cuenta con este NIF; ") + pendiente,
                           "B99999997|SOLO EN SII SL|-||-|-|1|6500|No existe en VURaru",
                           "FR40303265045|Client Paris SARL|2|FR|9000|0|-|-|" + pendiente,
                       }));
}

// Three counterparts to register (one French) and one to modify.
class CobrosMetalicoSIIEnvio : public CobrosMetalicoSII {
protected:
    void SetUp() override
    {
        CobrosMetalicoSII::SetUp();
        Cuenta("43010001", "Àlvaro Über SL", "B11111119");
        Cuenta("43010002", "Segundo SL", "B22222228");
        Cuenta("43010003", "Client Paris SARL", "FR40303265045", "FRA", 2);
        Cuenta("43010004", "Modificado SL", "B66666660");
        Cobro("43010001", "", "6100.00");
        Cobro("43010002", "", "6200.00");
        Cobro("43010003", "", "6300.00");
        Cobro("43010004", "", "7500.00");
    }
    // The year computed with the agency holding B66666660 at 7,000.00, then
    // the answers of the sends.
    void Calcular(const QList<QJsonObject>& envios)
    {
        Agencia({{.NIF = "B66666660", .Nombre = "MODIFICADO SL", .Importe = "7000.00"}}, envios);
        cobros->Calcular();
        ASSERT_EQ(Columna("Estado"), (QStringList{"0", "0", "1", "0"}));
    }
};

// Registrations first, then modifications, each a call of its own; each
// answer line decides its row: accepted (registered, state 3), accepted
// with errors (to modify, agency state 2), refused (to modify, agency
// state 0), with the agency's codes and CSV.
TEST_F(CobrosMetalicoSIIEnvio, SendsRegistrationsThenModificationsAndReadsEachAnswer)
{
    Calcular({Lineas({"Correcto", "Incorrecto", "AceptadoConErrores"}, QStringLiteral("CSVALTA")),
              Lineas({"AceptadoConErrores"}, QStringLiteral("CSVMOD"))});
    cobros->Enviar();
    EXPECT_EQ(TSIIStandIn::Instance().Invalid(), QString());
    const QList<QByteArray> pedidos = TSIIStandIn::Instance().Requests();
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(Operacion(pedidos[1]), u"SuministroLRCobrosMetalico/A0");
    EXPECT_EQ(Operacion(pedidos[2]), u"SuministroLRCobrosMetalico/A1");
    EXPECT_EQ(Textos(pedidos[1], QStringLiteral("NIF")).join(u'|'), u"12345678Z|B11111119|B22222228");
    EXPECT_EQ(Textos(pedidos[1], QStringLiteral("ID")).join(u'|'), u"FR40303265045");
    EXPECT_EQ(Textos(pedidos[1], QStringLiteral("IDType")).join(u'|'), u"02");
    EXPECT_EQ(Textos(pedidos[1], QStringLiteral("CodigoPais")).join(u'|'), u"FR");
    EXPECT_EQ(Textos(pedidos[1], QStringLiteral("ImporteTotal")).join(u'|'), u"6100.00|6200.00|6300.00");
    EXPECT_EQ(Textos(pedidos[1], QStringLiteral("NombreRazon")).join(u'|'),
              QString::fromUtf8("EMPRESA DE PRUEBA SL|Alvaro Uber SL|Segundo SL|Client Paris SARL"));
    EXPECT_EQ(Textos(pedidos[2], QStringLiteral("NIF")).join(u'|'), u"12345678Z|B66666660");
    EXPECT_EQ(Textos(pedidos[2], QStringLiteral("ImporteTotal")).join(u'|'), u"7500.00");
    EXPECT_EQ(Filas(), (QStringList{
                           "B11111119|Àlvaro Über SL|-||6100|3|1|6100|",
                           "B22222228|Segundo SL|-||6200|1|0|6200|Error: 1100. Error de pruebaNo se ha recibido CSV",
                           "B66666660|MODIFICADO SL|-||7500|1|2|7500|Error: 1100. Error de prueba",
                           "FR40303265045|Client Paris SARL|2|FR|6300|1|2|6300|Error: 1100. Error de prueba",
                       }));
    EXPECT_EQ(Columna("SII_CSV"), (QStringList{"CSVALTA", "", "CSVMOD", "CSVALTA"}));
    // The answer's presentation time on every row accepted.
    QStringList tiempos;
    TDataSet* ds = cobros->Lista();
    for (ds->First(); !ds->Eof(); ds->Next())
        tiempos << ds->FieldByName(QStringLiteral("SII_TimestampUltimaModificacion"))->AsDateTime().toString(Qt::ISODate);
    EXPECT_EQ(tiempos, (QStringList{"2027-02-15T11:12:13", "", "2027-02-15T11:12:13", "2027-02-15T11:12:13"}));
}

// At most TamanoLote records per call; a cancel asked during a call stops
// the send after that call's batch.
TEST_F(CobrosMetalicoSIIEnvio, SendsInBatchesAndStopsAfterTheBatchWhenCancelled)
{
    struct Caso {
        int Lote;
        bool Cancelar;
        const char* Llamadas; // operation and records of each call
        const char* Estados;
    } const casos[] = {
        {2, false, "A0:B11111119,B22222228|A0:FR40303265045|A1:B66666660", "3,3,3,3"},
        {10000, false, "A0:B11111119,B22222228,FR40303265045|A1:B66666660", "3,3,3,3"},
        {2, true, "A0:B11111119,B22222228", "3,3,1,0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Llamadas);
        Calcular({Lineas({})});
        cobros->TamanoLote = c.Lote;
        TProgresoSII progreso;
        if (c.Cancelar)
            progreso.Tarea = [this](const QString& tarea) {
                if (tarea == u"Enviando Cobros al Sistema SII") cobros->Cancelar();
            };
        cobros->SetProgreso(progreso);
        cobros->Enviar();
        QStringList llamadas;
        for (const QByteArray& pedido : TSIIStandIn::Instance().Requests().mid(1)) {
            QStringList ids = Textos(pedido, QStringLiteral("NIF")).mid(1) + Textos(pedido, QStringLiteral("ID"));
            llamadas << Operacion(pedido).section(u'/', 1) + u':' + ids.join(u',');
        }
        EXPECT_EQ(llamadas.join(u'|'), QString::fromLatin1(c.Llamadas));
        EXPECT_EQ(Columna("Estado").join(u','), QString::fromLatin1(c.Estados));
        cobros = std::make_unique<TqzZEVCobrosMetalicoSII>(conn.get());
        cobros->Ejercicio = 2026;
    }
}

// A call that the library refuses naming a row: that row keeps the
// library's reason and the rest of the batch is read as it came back
// (nothing answered: sent, not confirmed, states unchanged); a failure that
// names no row ends the send with its message.
TEST_F(CobrosMetalicoSIIEnvio, RefusalsOfTheLibrary)
{
    // A failure of the call itself: the send ends with it, the rows as they were.
    Agencia({}, {QJsonObject{{QStringLiteral("action"), QStringLiteral("fault")}, {QStringLiteral("text"), QStringLiteral("Servicio no disponible")}}});
    cobros->Calcular();
    const QStringList antes = Filas();
    const QString error = Refused([&] { cobros->Enviar(); });
    EXPECT_TRUE(error.contains(u"Servicio no disponible")) << error.toStdString();
    EXPECT_EQ(Filas(), antes);

    // A record refused by name before anything is sent.
    cobros = std::make_unique<TqzZEVCobrosMetalicoSII>(conn.get());
    cobros->Ejercicio = 2026;
    Cuenta("43010005", "Pais Raro SL", "ZZ123456", "ZZ", 2);
    Cobro("43010005", "", "6400.00");
    const QString sinConfirmar = QString::fromUtf8("Se ha enviado al sistema SII pero no se ha confirmado la recepción");
    Agencia({{.NIF = "B66666660", .Nombre = "MODIFICADO SL", .Importe = "7000.00"}}, {Lineas({"Correcto"})});
    cobros->Calcular();
    ASSERT_EQ(Columna("NIF").join(u','), u"B11111119,B22222228,B66666660,FR40303265045,ZZ123456");
    cobros->Enviar();
    EXPECT_EQ(Filas(), (QStringList{
                           "B11111119|Àlvaro Über SL|-||6100|0|-|-|" + sinConfirmar,
                           "B22222228|Segundo SL|-||6200|0|-|-|" + sinConfirmar,
                           "B66666660|MODIFICADO SL|-||7500|3|1|7500|",
                           "FR40303265045|Client Paris SARL|2|FR|6300|0|-|-|" + sinConfirmar,
                           QString::fromUtf8("ZZ123456|Pais Raro SL|2|ZZ|6400|0|-|-|País Desconocido: ZZ en ZZ - ZZ123456 (Pais Raro SL) {Clave:5}"),
                       }));
    // Only the modification reached the agency.
    EXPECT_EQ(TSIIStandIn::Instance().Requests().size(), 2);
}

// The agency's query failing ends the calculation with the library's
// message; no record-set file is left behind, after a failure or a success.
TEST_F(CobrosMetalicoSII, AFailedQueryEndsTheCalculationAndLeavesNoFile)
{
    Cuenta("43010001", "Primero SL", "B11111119");
    Cobro("43010001", "", "6100.00");
    // A temporary folder of the test's own: other programs send at the same
    // time through the user's folder.
    QTemporaryDir temporal;
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    const auto restaurar = qScopeGuard([&] {
        if (tmpdir.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", tmpdir);
    });
    const auto ficheros = [] {
        return QDir(TArchivoTemporalSII::Carpeta()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    ASSERT_TRUE(TArchivoTemporalSII::Carpeta().startsWith(temporal.path()));
    TSIIStandIn::Instance().Reset(Plan({QJsonObject{{QStringLiteral("action"), QStringLiteral("fault")},
                                                    {QStringLiteral("text"), QStringLiteral("Consulta no disponible")}}}));
    const QString error = Refused([&] { cobros->Calcular(); });
    EXPECT_TRUE(error.contains(u"Consulta no disponible")) << error.toStdString();
    EXPECT_EQ(ficheros(), QStringList());
    Agencia({});
    cobros->Calcular();
    EXPECT_EQ(Columna("NIF"), QStringList{u"B11111119"_qs});
    EXPECT_EQ(ficheros(), QStringList());
}

} // namespace
