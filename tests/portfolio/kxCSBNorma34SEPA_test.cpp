// The bank file of a payment remittance by transfer: its incidences, the
// flat file of the norm 34-14 read back by a checker of our own with its
// own table of the records (check_norma3414.py), and the pain.001.001.03
// file validated by xmllint against the official schema (data/sepa) and
// read back with lxml and python-stdnum (check_pain001.py). The files are
// left in the build folder under test-output/remittances/.
#include "portfolio/kxCSBNorma34SEPA.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace portfolio;

namespace {

const QString kNombre90 = QStringLiteral("Suministros Industriales del Mediterraneo Oriental y Levante Sociedad Limitada Unipersonal");
// 68 characters and an ampersand: cut at 70 the entity would fall in two.
const QString kPrefijo68 = QStringLiteral("Talleres Reunidos de Construcciones Metalicas del Norte y Centro SLU");
const QString kNombreEntidad = kPrefijo68 + QStringLiteral(" & Co");
const QString kConcepto140 = QString(QStringLiteral("Factura 2026/0001 servicios de mantenimiento del mes de febrero ")).leftJustified(140, u'x');

struct TLineaPrueba {
    const char* iban;
    const char* importe;
    QString nombre;
    const char* domicilio;
    const char* poblacion;
    const char* cpostal;
    const char* pais;
    const char* bic;
    QString concepto;
    const char* referencia;
    const char* proposito;
};

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// A remittance with nothing to report.
void Cabecera(TCSBNorma34SEPA& r)
{
    r.NumeroRemesa = QStringLiteral("2026-017");
    r.FechaPresentacion = QDate(2026, 3, 2);
    r.FechaPago = QDate(2026, 3, 5);
    r.SetNIFPresentador(QStringLiteral("B12345674"));
    r.Sufijo = QStringLiteral("001");
    r.NombrePresentador = QStringLiteral("Comercial Añón & Hijos, S.L.");
    r.DomicilioPresentador = QStringLiteral("Calle Mayor 1");
    r.PoblacionPresentador = QStringLiteral("Valencia");
    r.CPostalPresentador = QStringLiteral("46001");
    r.IBANPresentador = QStringLiteral("ES9121000418450200051332");
    r.BICPresentador = QStringLiteral("CAIXESBBXXX");
}

void Anadir(TCSBNorma34SEPA& r, const TLineaPrueba& p)
{
    TCSBNorma34SEPALin& l = r.Add();
    l.IBAN = QString::fromLatin1(p.iban);
    l.Importe = M(p.importe);
    l.Nombre = p.nombre;
    l.Domicilio = QString::fromUtf8(p.domicilio);
    l.Poblacion = QString::fromUtf8(p.poblacion);
    l.CPostal = QString::fromUtf8(p.cpostal);
    l.Pais = QString::fromLatin1(p.pais);
    l.BIC = QString::fromLatin1(p.bic);
    l.Concepto = p.concepto;
    l.Referencia = QString::fromLatin1(p.referencia);
    l.Proposito = QString::fromLatin1(p.proposito);
}

// Eleven transfers: accents and "&", no BIC, no address, a concept of 140
// characters, a beneficiary of 90, a name whose cut falls on an entity, a
// purpose code, no concept.
const std::vector<TLineaPrueba>& Lineas()
{
    static const std::vector<TLineaPrueba> lineas = {
        {"ES4753062472490207388624", "1234.50", QStringLiteral("Peña & Cía"), "Avda. Ñandú 3", "Alcañiz", "44600", "ES",
         "BSCHESMM", QStringLiteral("Factura F-100 - Comercial"), "F-100", ""},
        {"ES9087801543732179419893", "0.50", kNombre90, "Polígono Sur 12", "Elche", "03201", "ES", "BBVAESMMXXX",
         kConcepto140, "F-101", ""},
        {"ES3106151409426157461338", "99.99", QStringLiteral("Sin Banco, S.A."), "Plaza Vieja 2", "Murcia", "30001", "ES",
         "", QStringLiteral("Factura F-102"), "F-102", ""},
        {"ES9711453944118979544025", "10", QStringLiteral("Sin Dirección"), "", "", "", "ES", "", QStringLiteral("F-103"),
         "F-103", ""},
        {"PT50000201231234567890154", "2500.00", QStringLiteral("Lusitana Têxtil Lda"), "Rua Augusta 10", "Lisboa", "1100-053",
         "PT", "CGDIPTPL", QStringLiteral("Fatura 7"), "7", "SUPP"},
        {"DE89370400440532013000", "75.25", QStringLiteral("Müller GmbH"), "Hauptstraße 5", "Berlin", "10115", "DE",
         "DEUTDEFF", QString(), "F-105", ""},
        {"ES6969560969389548738649", "1", kNombreEntidad, "C/ Río 4", "León", "24001", "ES", "", QStringLiteral("O'Brien <urgente>"),
         "F-106", ""},
        {"ES0995521014811703729684", "100000000.00", QStringLiteral("Gran Proveedor"), "Calle 1", "Madrid", "28001", "ES", "",
         QStringLiteral("F-107"), "F-107", ""},
        {"ES1436230764724866948781", "3.33", QStringLiteral("Çelik Ibérica"), "Calle 2", "Cádiz", "11001", "ES", "",
         QStringLiteral("F-108"), "F-108", ""},
        {"ES7868682364742322228204", "44.40", QStringLiteral("Óptica Ébano"), "Calle 3", "Ávila", "05001", "ES", "",
         QStringLiteral("F-109"), "F-109", ""},
        {"ES7293545055512929179284", "12.34", QStringLiteral("Úrsula Íñiguez"), "Calle 4", "Jaén", "23001", "ES", "",
         QStringLiteral("F-110"), "4711", ""},
    };
    return lineas;
}

QString Salida()
{
    const QString carpeta = QStringLiteral(KX_TEST_OUTPUT);
    QDir().mkpath(carpeta);
    return carpeta;
}

struct TResultado {
    int codigo = -1;
    QByteArray salida;
    QByteArray errores;
};

TResultado Ejecutar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    TResultado r;
    if (!p.waitForStarted()) {
        r.errores = "could not start " + programa.toUtf8();
        return r;
    }
    p.waitForFinished(120000);
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.salida = p.readAllStandardOutput();
    r.errores = p.readAllStandardError();
    return r;
}

QJsonObject Comprobar(const char* checker, const QString& archivo)
{
    const TResultado r = Ejecutar(QStringLiteral(KX_SYSTEM_PYTHON), {QString::fromLatin1(checker), archivo});
    EXPECT_EQ(r.codigo, 0) << r.errores.constData();
    return QJsonDocument::fromJson(r.salida).object();
}

void ValidarEsquema(const QString& archivo)
{
    const QString esquema = QStringLiteral(KX_SEPA_SCHEMAS "/pain.001.001.03.xsd");
    ASSERT_TRUE(QFile::exists(esquema)) << "the official schema is missing: " << esquema.toStdString();
    const TResultado r = Ejecutar(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), esquema, archivo});
    EXPECT_EQ(r.codigo, 0) << "xmllint (libxml2-utils): " << r.errores.constData();
}

// Writes the file into a fresh folder and copies it to the test output
// under `nombre`; gives the copy's path.
QString Escribir(TCSBNorma34SEPA& r, const QString& nombre, QString* escrito = nullptr)
{
    QTemporaryDir carpeta;
    const QString archivo = r.GenerarFichero(carpeta.path());
    if (escrito) *escrito = QFileInfo(archivo).fileName();
    const QString destino = QDir(Salida()).filePath(nombre);
    QFile::remove(destino);
    EXPECT_TRUE(QFile::copy(archivo, destino));
    return destino;
}

class Norma34SEPA : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12, 345))); }
    void TearDown() override { SetCurrentDateTime(QDateTime()); }
};

// ------------------------------------------------------------------ Validar

struct TCasoValidar {
    const char* nombre;
    std::function<void(TCSBNorma34SEPA&)> cambio;
    QStringList esperadas;
};

TEST_F(Norma34SEPA, ValidarReportsEveryMissingOrWrongDatumInOrder)
{
    const QString del = QStringLiteral(" del Benificiario: Peña & Cía");
    const std::vector<TCasoValidar> casos = {
        {"all well", [](TCSBNorma34SEPA&) {}, {}},
        {"identifier given with dashes and small letters", [](TCSBNorma34SEPA& r) { r.SetNIFPresentador(QStringLiteral("b-1234567.4")); }, {}},
        {"blank identifier gives both texts", [](TCSBNorma34SEPA& r) { r.SetNIFPresentador(QString()); },
         {QStringLiteral("Falta indicar el NIF de Ordenante"), QStringLiteral("NIF de Ordenante Incorrecto: ")}},
        {"wrong identifier", [](TCSBNorma34SEPA& r) { r.SetNIFPresentador(QStringLiteral("B12345675")); },
         {QStringLiteral("NIF de Ordenante Incorrecto: B12345675")}},
        {"blank ordering IBAN", [](TCSBNorma34SEPA& r) { r.IBANPresentador.clear(); },
         {QStringLiteral("Falta indicar el IBAN del Ordenante")}},
        {"wrong ordering IBAN", [](TCSBNorma34SEPA& r) { r.IBANPresentador = QStringLiteral("ES9121000418450200051333"); },
         {QStringLiteral("IBAN del Ordenante es Incorrecto: ES9121000418450200051333")}},
        {"blank name, address and town",
         [](TCSBNorma34SEPA& r) {
             r.NombrePresentador = QStringLiteral("  ");
             r.DomicilioPresentador.clear();
             r.PoblacionPresentador.clear();
         },
         {QStringLiteral("Falta indicar el Nombre del Ordenante"), QStringLiteral("Falta indicar el Domicilio del Ordenante"),
          QStringLiteral("Falta indicar la Población del Ordenante")}},
        {"no dates",
         [](TCSBNorma34SEPA& r) {
             r.FechaPresentacion = QDate();
             r.FechaPago = QDate();
         },
         {QStringLiteral("Falta Indicar la Fecha de Presentación"), QStringLiteral("Falta Indicar la Fecha de Pago")}},
        {"short suffix", [](TCSBNorma34SEPA& r) { r.Sufijo = QStringLiteral("01"); },
         {QStringLiteral("El Sufijo es Incorrecto: 01")}},
        {"line without IBAN", [](TCSBNorma34SEPA& r) { r.Items(0).IBAN.clear(); }, {QStringLiteral("Falta Indicar la IBAN") + del}},
        {"line with a wrong IBAN", [](TCSBNorma34SEPA& r) { r.Items(0).IBAN = QStringLiteral("ES4753062472490207388625"); },
         {QStringLiteral("IBAN Incorrecto: ES4753062472490207388625") + del}},
        {"line without name", [](TCSBNorma34SEPA& r) { r.Items(0).Nombre.clear(); }, {QStringLiteral("Falta Indicar el Nombre")}},
        {"line without address or town",
         [](TCSBNorma34SEPA& r) {
             r.Items(0).Domicilio.clear();
             r.Items(0).Poblacion.clear();
             r.Items(0).CPostal.clear();
         },
         {QStringLiteral("Falta Indicar el Domicilio") + del, QStringLiteral("Falta Indicar la Población") + del}},
        {"line without country", [](TCSBNorma34SEPA& r) { r.Items(0).Pais = QStringLiteral(" "); },
         {QStringLiteral("Falta Indicar el País") + del}},
        {"line with a three-letter country", [](TCSBNorma34SEPA& r) { r.Items(0).Pais = QStringLiteral("ESP"); },
         {QStringLiteral("El País solo puede contener dos digitos") + del}},
        {"address not required: none given",
         [](TCSBNorma34SEPA& r) {
             r.DireccionObligatoria = false;
             r.Items(0).Pais.clear();
             r.Items(0).Domicilio.clear();
             r.Items(0).Poblacion.clear();
         },
         {}},
        {"address not required: a wrong country still reported",
         [](TCSBNorma34SEPA& r) {
             r.DireccionObligatoria = false;
             r.Items(0).Pais = QStringLiteral("E");
         },
         {QStringLiteral("El País solo puede contener dos digitos") + del}},
        {"zero amount", [](TCSBNorma34SEPA& r) { r.Items(0).Importe = Money(); },
         {QStringLiteral("El importe no puede ser inferior o igual a cero") + del}},
        {"negative amount", [](TCSBNorma34SEPA& r) { r.Items(0).Importe = M("-1"); },
         {QStringLiteral("El importe no puede ser inferior o igual a cero") + del}},
    };
    for (const TCasoValidar& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TCSBNorma34SEPA r;
        Cabecera(r);
        Anadir(r, Lineas().at(0));
        caso.cambio(r);
        EXPECT_EQ(r.Validar(), caso.esperadas.join(QStringLiteral("\r\n")));
    }
}

// --------------------------------------------------------------- flat file

TEST_F(Norma34SEPA, FlatFileOfThreeTransfersReadsBackRecordByRecord)
{
    TCSBNorma34SEPA r;
    Cabecera(r);
    r.FormatoXML = false;
    for (int i : {0, 1, 4}) Anadir(r, Lineas().at(static_cast<size_t>(i)));
    r.Items(2).Proposito = QStringLiteral("SUPP");
    ASSERT_EQ(r.Validar(), QString());
    QString escrito;
    const QString archivo = Escribir(r, QStringLiteral("norma3414.txt"), &escrito);
    EXPECT_EQ(escrito, QStringLiteral("REMESA_PAGOS_2026-017.TXT"));

    const QJsonObject leido = Comprobar(KX_NORMA3414_CHECK, archivo);
    const QJsonArray registros = leido.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(registros.size(), 7);
    const QJsonObject cab = registros.at(0).toObject();
    EXPECT_EQ(cab.value(QStringLiteral("nif")).toString(), QStringLiteral("B12345674"));
    EXPECT_EQ(cab.value(QStringLiteral("sufijo")).toString(), QStringLiteral("001"));
    EXPECT_EQ(cab.value(QStringLiteral("fecha_creacion")).toString(), QStringLiteral("20260302"));
    EXPECT_EQ(cab.value(QStringLiteral("fecha_ejecucion")).toString(), QStringLiteral("20260305"));
    EXPECT_EQ(cab.value(QStringLiteral("cp_poblacion")).toString(), QStringLiteral("46001 Valencia"));
    // Texts go unchanged into the flat file.
    EXPECT_EQ(cab.value(QStringLiteral("nombre")).toString(), QStringLiteral("Comercial Añón & Hijos, S.L."));
    const QJsonObject t1 = registros.at(2).toObject();
    EXPECT_EQ(t1.value(QStringLiteral("referencia_ordenante")).toString(), QStringLiteral("2026-017"));
    EXPECT_EQ(t1.value(QStringLiteral("importe")).toInt(), 123450);
    EXPECT_EQ(t1.value(QStringLiteral("nombre")).toString(), QStringLiteral("Peña & Cía"));
    EXPECT_EQ(t1.value(QStringLiteral("referencia")).toString(), QStringLiteral("F-100"));
    const QJsonObject t2 = registros.at(3).toObject();
    EXPECT_EQ(t2.value(QStringLiteral("importe")).toInt(), 50);
    EXPECT_EQ(t2.value(QStringLiteral("nombre")).toString(), kNombre90.left(70).trimmed());
    EXPECT_EQ(t2.value(QStringLiteral("concepto")).toString(), kConcepto140);
    EXPECT_EQ(registros.at(4).toObject().value(QStringLiteral("proposito")).toString(), QStringLiteral("SUPP"));
    EXPECT_EQ(registros.at(4).toObject().value(QStringLiteral("pais")).toString(), QStringLiteral("PT"));
    const QJsonObject total = registros.at(5).toObject();
    EXPECT_EQ(total.value(QStringLiteral("record")).toString(), QStringLiteral("04"));
    EXPECT_EQ(total.value(QStringLiteral("total")).toInt(), 123450 + 50 + 250000);
    EXPECT_EQ(total.value(QStringLiteral("transferencias")).toInt(), 3);
    EXPECT_EQ(total.value(QStringLiteral("registros")).toInt(), 5);
    EXPECT_EQ(registros.at(6).toObject().value(QStringLiteral("registros")).toInt(), 7);

    // Windows-1252: "Ñ" and "ñ" are one byte each.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("Pe\xF1" "a & C\xED" "a"));
    EXPECT_EQ(bytes.size(), 7 * 602);
}

// ---------------------------------------------------------------------- XML

TEST_F(Norma34SEPA, XmlFileValidatesAgainstTheOfficialSchemaAndAddsUp)
{
    TCSBNorma34SEPA r;
    Cabecera(r);
    for (const TLineaPrueba& l : Lineas()) Anadir(r, l);
    ASSERT_EQ(r.Validar(), QStringLiteral("Falta Indicar el Domicilio del Benificiario: Sin Dirección\r\n"
                                          "Falta Indicar la Población del Benificiario: Sin Dirección"));
    QString escrito;
    const QString archivo = Escribir(r, QStringLiteral("pain001.xml"), &escrito);
    EXPECT_EQ(escrito, QStringLiteral("REMESA_PAGOS_2026-017.XML"));
    ValidarEsquema(archivo);
    const QJsonObject leido = Comprobar(KX_PAIN001_CHECK, archivo);

    EXPECT_EQ(leido.value(QStringLiteral("message")).toString(), QStringLiteral("PRE2026030210111234500001"));
    const QJsonArray bloques = leido.value(QStringLiteral("blocks")).toArray();
    ASSERT_EQ(bloques.size(), 1);
    EXPECT_EQ(bloques.at(0).toObject().value(QStringLiteral("transfers")).toInt(), 11);
    EXPECT_EQ(bloques.at(0).toObject().value(QStringLiteral("execution")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(bloques.at(0).toObject().value(QStringLiteral("debtor_bic")).toString(), QStringLiteral("CAIXESBBXXX"));
    EXPECT_EQ(bloques.at(0).toObject().value(QStringLiteral("debtor_address")).toString(),
              QStringLiteral("Calle Mayor 1 46001 Valencia"));

    const QJsonArray t = leido.value(QStringLiteral("transfers")).toArray();
    ASSERT_EQ(t.size(), 11);
    const auto campo = [&t](int i, const char* nombre) { return t.at(i).toObject().value(QLatin1String(nombre)); };
    // Accents plain, "&" kept as its entity (read back as "&"), case kept.
    EXPECT_EQ(campo(0, "name").toString(), QStringLiteral("Pena & Cia"));
    EXPECT_EQ(campo(0, "adrline").toString(), QStringLiteral("Avda. Nandu 3 44600 Alcaniz"));
    EXPECT_EQ(campo(0, "amount").toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(campo(0, "bic").toString(), QStringLiteral("BSCHESMM"));
    EXPECT_EQ(campo(0, "end_to_end").toString(), QStringLiteral("F-100"));
    // A beneficiary of 90 characters is cut to 70 as every other name.
    EXPECT_EQ(campo(1, "name").toString(), kNombre90.left(70).trimmed());
    // A concept of 140 characters stays 140 long.
    EXPECT_EQ(campo(1, "concept").toString(), kConcepto140);
    EXPECT_EQ(campo(1, "amount").toString(), QStringLiteral("0.50"));
    EXPECT_TRUE(campo(2, "bic").isNull());
    // No address: no PstlAdr.
    EXPECT_FALSE(campo(3, "address").toBool());
    EXPECT_TRUE(campo(3, "purpose").isNull());
    EXPECT_EQ(campo(4, "country").toString(), QStringLiteral("PT"));
    EXPECT_EQ(campo(4, "purpose").toString(), QStringLiteral("SUPP"));
    // No concept: no RmtInf.
    EXPECT_TRUE(campo(5, "concept").isNull());
    EXPECT_EQ(campo(5, "name").toString(), QStringLiteral("Muller GmbH"));
    // The cut at 70 falls inside "&amp;": it is made before the entity.
    EXPECT_EQ(campo(6, "name").toString(), kPrefijo68);
    EXPECT_EQ(campo(6, "concept").toString(), QStringLiteral("O'Brien <urgente>"));
    EXPECT_EQ(campo(7, "amount").toString(), QStringLiteral("100000000.00"));
    EXPECT_EQ(campo(8, "name").toString(), QStringLiteral("Celik Iberica"));
    EXPECT_EQ(campo(10, "name").toString(), QStringLiteral("Ursula Iniguez"));

    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("<Nm>Pena &amp; Cia</Nm>"));
    EXPECT_TRUE(bytes.contains("<Ustrd>O&apos;Brien &lt;urgente&gt;</Ustrd>"));
    EXPECT_TRUE(bytes.contains("\r\n       <PmtMtd>TRF</PmtMtd>\r\n       <ReqdExctnDt>2026-03-05</ReqdExctnDt>\r\n"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"));
}

TEST_F(Norma34SEPA, XmlWithoutTheBanksBicOrTheOrderingAddressStillValidates)
{
    TCSBNorma34SEPA r;
    Cabecera(r);
    r.BICPresentador = QStringLiteral(" ");
    r.DomicilioPresentador.clear();
    r.PoblacionPresentador.clear();
    r.CPostalPresentador.clear();
    Anadir(r, Lineas().at(3));
    // An address of nothing the SEPA set keeps: no empty AdrLine.
    Anadir(r, Lineas().at(2));
    r.Items(1).Domicilio = QStringLiteral("«*»");
    r.Items(1).CPostal.clear();
    r.Items(1).Poblacion = QStringLiteral("·");
    QTemporaryDir carpeta;
    const QString archivo = r.GenerarFichero(carpeta.path());
    ValidarEsquema(archivo);
    const QJsonObject leido = Comprobar(KX_PAIN001_CHECK, archivo);
    const QJsonObject bloque = leido.value(QStringLiteral("blocks")).toArray().at(0).toObject();
    EXPECT_TRUE(bloque.value(QStringLiteral("debtor_agent")).toBool());
    EXPECT_TRUE(bloque.value(QStringLiteral("debtor_bic")).isNull());
    EXPECT_TRUE(bloque.value(QStringLiteral("debtor_address")).isNull());
    const QJsonObject sinTexto = leido.value(QStringLiteral("transfers")).toArray().at(1).toObject();
    EXPECT_TRUE(sinTexto.value(QStringLiteral("address")).toBool());
    EXPECT_TRUE(sinTexto.value(QStringLiteral("adrline")).isNull());
}

// ------------------------------------------------------------ file and name

TEST_F(Norma34SEPA, FileNameComesFromTheRemittanceNumberAndStaysInTheFolder)
{
    struct TCaso {
        const char* numero;
        const char* archivo; // nullptr: refused
    };
    const TCaso casos[] = {
        {"2026-017", "REMESA_PAGOS_2026-017.XML"},
        {"R_17", "REMESA_PAGOS_R_17.XML"},
        {"A B*C:17", "REMESA_PAGOS_ABC17.XML"},
        {"../17", nullptr},
        {"..", nullptr},
        {"a/b", nullptr},
        {"a\\b", nullptr},
        {"***", nullptr},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.numero);
        QTemporaryDir carpeta;
        TCSBNorma34SEPA r;
        Cabecera(r);
        Anadir(r, Lineas().at(0));
        r.NumeroRemesa = QString::fromLatin1(caso.numero);
        if (caso.archivo) {
            const QString archivo = r.GenerarFichero(carpeta.path());
            EXPECT_EQ(archivo, QDir(carpeta.path()).filePath(QString::fromLatin1(caso.archivo)));
            EXPECT_TRUE(QFile::exists(archivo));
        } else {
            EXPECT_THROW(r.GenerarFichero(carpeta.path()), EStop);
            EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        }
    }
}

TEST_F(Norma34SEPA, NoLinesOrNoFolderStopWithTheirTexts)
{
    TCSBNorma34SEPA r;
    Cabecera(r);
    try {
        r.GenerarFichero(QStringLiteral("/tmp"));
        FAIL() << "no lines were written";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCSBNorma34SEPA: No Hay Lineas para Exportar"));
    }
    Anadir(r, Lineas().at(0));
    try {
        r.GenerarFichero(QStringLiteral(" "));
        FAIL() << "no folder";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCSBNorma34SEPA: No se ha indicado el la carpeta destino."));
    }
}

} // namespace
