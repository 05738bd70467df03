// The collection files written on their own, without a database: CSB 19
// and CSB 58, the SEPA flat files 19.14, 19.15 and 19.44 and the pain.008
// XML message. Each file is read back apart from the program: the flat
// files by bank_files.py with its own table of every record (lengths, CR LF,
// fields by kind, totals and counts worked out from the debits), the XML by
// xmllint against the official schema and by the same script's counts, sums
// and python3-stdnum checks of every IBAN, BIC and creditor identifier. The
// expected fields are worked by hand from the banks' layouts. The sample
// files are left in test-output/remittances of the build folder.
#include "portfolio/dmCSB.h"
#include "portfolio/dmCSB_SEPA.h"
#include "portfolio/ficherosBancarios.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "portfolio/bankFilesCheck.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace portfolio;

// Must stay outside the unnamed namespace: gtest finds PrintTo by argument-dependent lookup in the
// type's own namespace, which for QString is the global one. Without it a failed EXPECT_EQ falls
// back on gtest's generic printing instead of showing quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Brackets around each entry show where one ends and the next begins, so an empty string inside a
// list is visible as []. An empty list prints as [] as well.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// Takes a literal with a decimal point. The parsed result is dereferenced without a test, so the
// text must be a valid amount.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Reads without text mode, so CR LF pairs and bytes above 127 reach the checks exactly as they are
// on disk. A file that can't be opened gives an empty array.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Holds the program's clock at 2 March 2026, 10:11:12.345, because the SEPA identifiers are built
// from date, time and milliseconds: 20260302, 101112 and 345 reappear in
// PRE2026030210111234500000. TearDown puts a null QDateTime in its place after each test, so the
// fixed time does not carry over to the next one.
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentDateTime(QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12, 345))); }
    void TearDown() override { SetCurrentDateTime(QDateTime()); }
};

// ---------------------------------------------------------------------------
// CSB 19 and 58

void FillCsb(TCSBRemesa& r, bool norma58, bool opcionales)
{
    r.Norma58 = norma58;
    r.RegistrosOpcionales = opcionales;
    r.NumeroRemesa = QStringLiteral("R000123");
    r.FechaPresentacion = QDate(2026, 3, 2);
    r.FechaCargo = QDate(2026, 3, 5);
    // Given in lower case with a hyphen on purpose. The debit records are later expected to hold
    // B12345674, so the setter or the writer has to normalise it.
    r.SetNIFPresentador(QStringLiteral("b-12345674"));
    r.Sufijo = QStringLiteral("001");
    r.NombrePresentador = QStringLiteral("Empresa de Prueba SL");
    r.CuentaPresentador = QStringLiteral("21000418450200051332");
    r.CuentaRiesgo = QStringLiteral("12345678");
    r.IdentificadorCedente = QStringLiteral("CED00000001");
    r.PoblacionPresentador = QStringLiteral("Valencia");
    r.CodigoProvincia = QStringLiteral("46");
    struct L {
        const char* cuenta;
        const char* ccc;
        const char* nombre;
        const char* importe;
        const char* documento;
        int vto;
    };
    // The account check digits are real and cover the special cases. For 2080 5801 the weighted
    // sum is 155, remainder 1 modulo 11, and 11 - 1 = 10 is written as 1. For the account number
    // 1234567891 the sum is 286, remainder 0, and 11 is written as 0. Changing any digit makes
    // Validar report the line. The amounts come with two, no and one decimals to exercise the
    // conversion to cents.
    const L lines[] = {{"4300007", "20805801101234567891", "PEÑA & Cía", "1234.50", "F-100", 12},
                       {"43000010", "00491500051234567892", "Comercial Norte", "100", "F-101", 1},
                       {"43000011", "01820000900000000000", "Talleres Sur", "0.5", "F-102", 3}};
    for (const L& l : lines) {
        TCSBRemesaLin& x = r.Add();
        // The literals are UTF-8 because of "Ñ" and "í"; reading them as Latin-1 would turn each
        // into two characters and break the byte comparison made on the file.
        x.Cuenta = QString::fromUtf8(l.cuenta);
        x.CuentaBancaria = QString::fromUtf8(l.ccc);
        x.Nombre = QString::fromUtf8(l.nombre);
        x.Domicilio = QStringLiteral("Calle Mayor 1");
        x.CPostal = QStringLiteral("46001");
        x.Poblacion = QStringLiteral("Valencia");
        x.Importe = M(l.importe);
        x.Documento = QString::fromUtf8(l.documento);
        x.NumeroVto = l.vto;
        x.FechaFactura = QDate(2026, 2, 1);
        x.FechaVto = QDate(2026, 3, 5);
        x.Concepto = QStringLiteral("FACTURA ") + x.Documento + QStringLiteral(" - VTO 05-03-26");
    }
}

TEST(CsbFiles, Norma19WithAndWithoutTheOptionalRecords)
{
    struct Caso {
        bool norma58;
        bool opcionales;
        const char* format;
        // Record types in file order. A four-digit type is the optional record that follows its
        // debit: 5686 in the csb19 format, 5676 in csb58.
        QStringList order;
        // Record 58 counts from 53 up to and including itself: 1 + 6 + 1 = 8 with optional
        // records, 1 + 3 + 1 = 5 without.
        int registros58;
        // Record 59 counts the whole file, so it is two more than record 58: the opening 51 and
        // the 59 itself.
        int registros59;
    };
    const Caso casos[] = {
        {false, true, "csb19", {"51", "53", "56", "5686", "56", "5686", "56", "5686", "58", "59"}, 8, 10},
        {false, false, "csb19", {"51", "53", "56", "56", "56", "58", "59"}, 5, 7},
        {true, true, "csb58", {"51", "53", "56", "5676", "56", "5676", "56", "5676", "58", "59"}, 8, 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.format) + (c.opcionales ? " with optional records" : " without"));
        TCSBRemesa r;
        FillCsb(r, c.norma58, c.opcionales);
        // An empty text from Validar means no incidences.
        EXPECT_EQ(r.Validar(), QString());
        const QString folder = KxRemittanceOutput();
        // Here GenerarFichero takes a folder and builds the name from the collection number,
        // unlike the SEPA class, which is given the full path of the file.
        const QString name = r.GenerarFichero(folder, false);
        EXPECT_EQ(name, folder + QStringLiteral("/REMESA_R000123.TXT"));
        const QString sample = folder + QStringLiteral("/") + QString::fromLatin1(c.format) +
                               (c.opcionales ? QStringLiteral(".txt") : QStringLiteral("-short.txt"));
        // All the cases use the same number and so produce the same REMESA_R000123.TXT; moving it
        // to a name of its own keeps one sample per case. QFile::rename does not overwrite, so a
        // sample left by an earlier run has to go first.
        QFile::remove(sample);
        ASSERT_TRUE(QFile::rename(name, sample));
        const QJsonObject o = KxCheckBankFile({QStringLiteral("flat"), QString::fromLatin1(c.format), sample});
        EXPECT_EQ(KxErrors(o), QStringList());
        QStringList order;
        for (const QJsonValue& v : o[QStringLiteral("records")].toArray())
            order << v.toObject()[QStringLiteral("type")].toString();
        EXPECT_EQ(order, c.order);
        const auto debits = KxRecords(o, QStringLiteral("56"));
        // ASSERT and not EXPECT, because the lines below index into the list and would run past
        // its end if a debit were missing.
        ASSERT_EQ(debits.size(), 3);
        // 1,234.50 is 123450 cents in ten digits; the account code of seven
        // digits is the reference with five zeros in front; instalment 12.
        EXPECT_EQ(debits[0][QStringLiteral("importe")].toString(), QStringLiteral("0000123450"));
        EXPECT_EQ(debits[0][QStringLiteral("referencia")].toString(), QStringLiteral("000004300007"));
        // The document field is ten wide: number, hyphen and instalment in two digits, then
        // blanks. "F-100-12" has eight characters and gets two blanks; instalment 1 is written as
        // 01.
        EXPECT_EQ(debits[0][QStringLiteral("documento")].toString(), QStringLiteral("F-100-12  "));
        EXPECT_EQ(debits[1][QStringLiteral("documento")].toString(), QStringLiteral("F-101-01  "));
        EXPECT_EQ(debits[0][QStringLiteral("remesa")].toString(), QStringLiteral("000123"));
        EXPECT_EQ(debits[0][QStringLiteral("vencimiento")].toString(), QStringLiteral("050326"));
        EXPECT_EQ(debits[0][QStringLiteral("nif")].toString(), QStringLiteral("B12345674"));
        EXPECT_EQ(debits[0][QStringLiteral("nombre")].toString().trimmed(), QStringLiteral("PEÑA & Cía"));
        // 1234.50 + 100 + 0.50.
        const auto t58 = KxRecords(o, QStringLiteral("58"));
        const auto t59 = KxRecords(o, QStringLiteral("59"));
        ASSERT_EQ(t58.size(), 1);
        ASSERT_EQ(t59.size(), 1);
        EXPECT_EQ(t58[0][QStringLiteral("total")].toString(), QStringLiteral("0000133500"));
        EXPECT_EQ(t59[0][QStringLiteral("total")].toString(), QStringLiteral("0000133500"));
        EXPECT_EQ(t58[0][QStringLiteral("lineas")].toString(), QStringLiteral("0000000003"));
        EXPECT_EQ(t58[0][QStringLiteral("registros")].toString(), QString::number(c.registros58).rightJustified(10, u'0'));
        EXPECT_EQ(t59[0][QStringLiteral("registros")].toString(), QString::number(c.registros59).rightJustified(10, u'0'));
        // Texts are written unchanged in the 8-bit set: "Ñ" is byte 0xD1.
        EXPECT_TRUE(Bytes(sample).contains(QByteArray("PE\xD1" "A & C\xED" "a")));
        // A second reading with a separate tool: iconv decodes the file as CP1252, and exit code 0
        // means it found no byte it could not convert.
        const TkxToolRun iconv = KxRunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1252"),
                                                                     QStringLiteral("-t"), QStringLiteral("UTF-8"), sample});
        EXPECT_EQ(iconv.Code, 0);
        EXPECT_TRUE(iconv.Output.contains(QStringLiteral("PEÑA & Cía")));
    }
}

// Validar gathers every incidence instead of stopping at the first one, header first and then line
// by line, with the total last. The test fixes both the order and the exact wording, including the
// double space in "Factura  en".
TEST(CsbFiles, IncidencesInTheirOrderAndWording)
{
    TCSBRemesa r;
    r.Norma58 = true;
    r.Sufijo = QStringLiteral("1");
    // The valid account ends in 2. With 3 the weighted sum of the last ten digits goes from 105 to
    // 111, which asks for check digit 1 where the account has 5.
    r.CuentaPresentador = QStringLiteral("21000418450200051333");
    // This line gets only a document and a negative amount, so it triggers each of the
    // missing-data messages in turn. The document is set because the messages quote it.
    TCSBRemesaLin& a = r.Add();
    a.Documento = QStringLiteral("F-1");
    a.Importe = M("-1");
    // Fills in everything Validar asks of a line, so that each call below brings only the
    // incidence its own account or amount provokes.
    const auto add = [&](const char* documento, const char* cuenta, const char* importe) {
        TCSBRemesaLin& l = r.Add();
        l.Documento = QString::fromLatin1(documento);
        l.CuentaBancaria = QString::fromLatin1(cuenta);
        l.Nombre = QStringLiteral("Cliente");
        l.Concepto = QStringLiteral("FACTURA ") + l.Documento;
        l.FechaVto = QDate(2026, 3, 5);
        l.FechaFactura = QDate(2026, 2, 1);
        l.Importe = M(importe);
    };
    // 100,000,000.00 needs eleven digits of cents: it would be cut.
    add("F-2", "20805801101234567891", "100000000");
    // 99999999.99 is 9999999999 cents, the largest amount ten digits can hold, so this line is
    // refused for its account alone. The three amounts add up to 199999998.99, eleven digits of
    // cents, which gives the closing message about the total.
    add("F-3", "20805801101234567890", "99999999.99");
    const QStringList expected = {
        QStringLiteral("Falta indicar el NIF de presentador"),
        QStringLiteral("Falta Indicar la Fecha de Presentación"),
        QStringLiteral("Falta Indicar la Fecha de Cobro"),
        QStringLiteral("Sufijo Incorrecto: 1. Revisar Sufijo en la Ficha del Banco"),
        QStringLiteral("Falta Indicar el Nombre del Presentador"),
        QStringLiteral("Cuenta Bancaria de Presentador Incorrecta: + 21000418450200051333"),
        QStringLiteral("Falta Indicar la Población del Presentador. (Verificar Datos Fiscales de la Empresa)"),
        QStringLiteral("Falta Indicar el Código de Provincia del Presentador. (Verificar Datos Fiscales de la Empresa)"),
        QStringLiteral("Falta Indicar la Cuenta Bancária en el Efecto: F-1"),
        QStringLiteral("Falta Indicar el Nombre del cliente en el Efecto: F-1"),
        QStringLiteral("Falta Indicar el Concepto en el Efecto: F-1"),
        QStringLiteral("El importe del efecto no puede ser inferior o igual a cero en el Efecto: F-1"),
        QStringLiteral("Falta Indicar la Fecha del Vencimiento en el Efecto: F-1"),
        QStringLiteral("Falta Indicar la Fecha de la Factura  en el Efecto: F-1"),
        QStringLiteral("Importe demasiado grande en el Efecto: F-2"),
        QStringLiteral("Cuenta Bancaria Incorrecta: + 20805801101234567890 en el Efecto: F-3"),
        QStringLiteral("Importe demasiado grande en el total de la Remesa"),
    };
    // The messages are joined by CR LF with none after the last one; a trailing pair would add an
    // empty entry to the split list and fail the comparison.
    EXPECT_EQ(r.Validar().split(QStringLiteral("\r\n")), expected);
    // Validar works from the current fields on each call, so one object serves both formats. An
    // empty presenter account is reported as missing, not as incorrect, and the missing due date
    // of F-1 is an incidence only while Norma58 is set.
    r.Norma58 = false;
    r.CuentaPresentador.clear();
    EXPECT_TRUE(r.Validar().contains(QStringLiteral("Falta Indicar la Cuenta Bancária del Presentador\r\n")));
    EXPECT_FALSE(r.Validar().contains(QStringLiteral("Fecha del Vencimiento")));
}

// The lines are tested before the folder. In the second half one blank line is enough to get past
// the first stop, and a folder made only of blanks counts as not given.
TEST(CsbFiles, StopsWithoutLinesOrFolder)
{
    TCSBRemesa r;
    r.NumeroRemesa = QStringLiteral("R1");
    try {
        r.GenerarFichero(KxRemittanceOutput(), false);
        ADD_FAILURE() << "no stop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCSBRemesa: No Hay Lineas para Exportar"));
    }
    r.Add();
    try {
        r.GenerarFichero(QStringLiteral("  "), false);
        ADD_FAILURE() << "no stop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCSBRemesa: No se ha indicado el la carpeta destino."));
    }
}

// ---------------------------------------------------------------------------
// SEPA

void FillSepaHeader(TCSBRemesaSEPA& r)
{
    r.FechaPresentacion = QDate(2026, 3, 2);
    r.FechaCobro = QDate(2026, 3, 5);
    r.SetNIFPresentador(QStringLiteral("B12345674"));
    r.Sufijo = QStringLiteral("000");
    r.NombrePresentador = QStringLiteral("Empresa de Prueba SL");
    r.DomicilioPresentador = QStringLiteral("Avenida del Puerto 3");
    r.CPostalPresentador = QStringLiteral("46023");
    r.PoblacionPresentador = QStringLiteral("Valencia");
    r.PaisPresentador = QStringLiteral("ES");
    r.IBANPresentador = QStringLiteral("ES9121000418450200051332");
    r.BICPresentador = QStringLiteral("CAIXESBBXXX");
}

// Adds a debit with complete data and returns a reference to it, so a caller can spoil or replace
// a single field in the same statement. The collection date belongs to each debit, apart from the
// one in the header. With the default instalment 1 the references end in "-01".
TCSBRemesaSEPALin& AddDebit(TCSBRemesaSEPA& r, const QString& tipo, const QDate& cobro, const char* importe,
                            const QString& documento, int vto = 1)
{
    TCSBRemesaSEPALin& l = r.Add();
    l.Nombre = QStringLiteral("Cliente ") + documento;
    l.Importe = M(importe);
    l.Documento = documento;
    l.NumeroVto = vto;
    l.Concepto = QStringLiteral("FACTURA ") + documento + QStringLiteral(" - VTO 05-03-26");
    l.Domicilio = QStringLiteral("Calle Mayor 1");
    l.CPostal = QStringLiteral("46001");
    l.Poblacion = QStringLiteral("Valencia");
    l.Pais = QStringLiteral("ES");
    l.IBAN = QStringLiteral("ES9420805801101234567891");
    l.BIC = QStringLiteral("CAHMESMMXXX");
    l.ReferenciaMandato = QStringLiteral("MANDATO-") + documento;
    l.FechaFirmaMandato = QDate(2009, 10, 31);
    l.TipoAdeudo = tipo;
    l.FechaCobro = cobro;
    return l;
}

// The expected message identifiers contain the time of writing, so these tests need the fixed
// clock.
class SepaFiles : public FixedClock {};

TEST_F(SepaFiles, FlatFileRecordsAndCountsInTheThreeVersions)
{
    struct Caso {
        int esquema;
        const char* format;
        const char* sample;
    };
    // Esquema chooses the flat layout: 0 gives 19.14, 1 gives 19.44 and 2 gives 19.15. The XML
    // test uses the same three values for CORE, B2B and COR1.
    const Caso casos[] = {{0, "sepa19143", "sepa19143.txt"}, {1, "sepa19445", "sepa19445.txt"},
                          {2, "sepa19154", "sepa19154.txt"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.format);
        TCSBRemesaSEPA r;
        FillSepaHeader(r);
        r.Esquema = c.esquema;
        // Selects the flat file. The tests that write XML leave this field at its default.
        r.FormatoXML = false;
        AddDebit(r, QStringLiteral("FRST"), QDate(2026, 3, 5), "0.5", QStringLiteral("A-7"), 3).Nombre =
            QStringLiteral("Peña & Cía");
        AddDebit(r, QStringLiteral("RCUR"), QDate(2026, 3, 5), "1234.50", QStringLiteral("F-100"), 12);
        // A debit without BIC is still accepted by Validar. Its date of 7 March differs from the
        // others, yet the flat file is expected to have a single 02 record, dated 5 March.
        AddDebit(r, QStringLiteral("RCUR"), QDate(2026, 3, 7), "100", QStringLiteral("F-101")).BIC.clear();
        EXPECT_EQ(r.Validar(), QString());
        const QString path = KxRemittanceOutput() + QStringLiteral("/") + QString::fromLatin1(c.sample);
        r.GenerarFichero(path, false);
        const QJsonObject o = KxCheckBankFile({QStringLiteral("flat"), QString::fromLatin1(c.format), path});
        EXPECT_EQ(KxErrors(o), QStringList());
        const auto debits = KxRecords(o, QStringLiteral("03"));
        ASSERT_EQ(debits.size(), 3);
        EXPECT_EQ(debits[0][QStringLiteral("importe")].toString(), QStringLiteral("00000000050"));
        EXPECT_EQ(debits[0][QStringLiteral("referencia")].toString().trimmed(), QStringLiteral("A-7-03"));
        // Capitals without accents, the ampersand a blank.
        EXPECT_EQ(debits[0][QStringLiteral("nombre")].toString().trimmed(), QStringLiteral("PENA   CIA"));
        EXPECT_EQ(debits[0][QStringLiteral("fecha_firma")].toString(), QStringLiteral("20091031"));
        EXPECT_EQ(debits[0][QStringLiteral("secuencia")].toString(), QStringLiteral("FRST"));
        EXPECT_EQ(KxRecords(o, QStringLiteral("02")).size(), 1);
        EXPECT_EQ(KxRecords(o, QStringLiteral("02"))[0][QStringLiteral("fecha_cobro")].toString(), QStringLiteral("20260305"));
        // The check digits 11 come from the mod 97 rule: B12345674 followed by ES00, with B = 11,
        // E = 14 and S = 28, reads 1112345674142800, which leaves 87, and 98 - 87 = 11. The suffix
        // 000 is written after them but takes no part in the sum.
        EXPECT_EQ(KxRecords(o, QStringLiteral("01"))[0][QStringLiteral("acreedor")].toString().trimmed(),
                  QStringLiteral("ES11000B12345674"));
        EXPECT_EQ(KxRecords(o, QStringLiteral("01"))[0][QStringLiteral("identificador")].toString().trimmed(),
                  QStringLiteral("PRE2026030210111234500000"));
        // The file holds 01, 02, three 03, 04, 05 and 99. Record 04 counts from 02 to itself, 1 +
        // 3 + 1 = 5; record 05 adds itself, 6; record 99 counts the whole file, 8.
        EXPECT_EQ(KxRecords(o, QStringLiteral("04"))[0][QStringLiteral("registros")].toString(), QStringLiteral("0000000005"));
        EXPECT_EQ(KxRecords(o, QStringLiteral("05"))[0][QStringLiteral("registros")].toString(), QStringLiteral("0000000006"));
        EXPECT_EQ(KxRecords(o, QStringLiteral("99"))[0][QStringLiteral("registros")].toString(), QStringLiteral("0000000008"));
        // 0.50 + 1234.50 + 100.00 in cents, seventeen digits.
        EXPECT_EQ(KxRecords(o, QStringLiteral("99"))[0][QStringLiteral("total")].toString(), QStringLiteral("00000000000133500"));
    }
}

// The sample message: ten debits of CORE in five groups, with the texts
// and data the banks most often refuse.
QString WriteSample(TCSBRemesaSEPA& r, const QString& file)
{
    // Sequence and date together decide the groups: FRST has F-2 and F-5 on the 5th; OOFF has F-7
    // and F-10 on the 5th, F-8 and F-9 on the 7th; RCUR has F-1, F-4 and F-6 on the 5th and F-3 on
    // the 7th. Moving or adding a debit changes the counts and the sum expected in the XML test.
    const QDate d5(2026, 3, 5), d7(2026, 3, 7);
    AddDebit(r, QStringLiteral("RCUR"), d5, "10.10", QStringLiteral("F-1"));
    AddDebit(r, QStringLiteral("FRST"), d5, "20.20", QStringLiteral("F-2")).Nombre = QStringLiteral("Peña & Cía");
    AddDebit(r, QStringLiteral("RCUR"), d7, "30.30", QStringLiteral("F-3")).BIC.clear();
    // With no address data at all, the message must not contain an empty AdrLine element.
    TCSBRemesaSEPALin& sinDireccion = AddDebit(r, QStringLiteral("RCUR"), d5, "0.50", QStringLiteral("F-4"));
    sinDireccion.Domicilio.clear();
    sinDireccion.CPostal.clear();
    sinDireccion.Poblacion.clear();
    // Exactly 140 characters, the longest concept written whole. F-10 below has 150 and must lose
    // its last ten; the name of 90 in F-6 is cut to 70.
    AddDebit(r, QStringLiteral("FRST"), d5, "1234.56", QStringLiteral("F-5")).Concepto = QString(140, u'C');
    AddDebit(r, QStringLiteral("RCUR"), d5, "5", QStringLiteral("F-6")).Nombre = QString(90, u'N');
    TCSBRemesaSEPALin& extranjero = AddDebit(r, QStringLiteral("OOFF"), d5, "7.77", QStringLiteral("F-7"));
    extranjero.IBAN = QStringLiteral("DE89370400440532013000");
    extranjero.BIC = QStringLiteral("COBADEFFXXX");
    extranjero.Pais = QStringLiteral("DE");
    // Validar would report a missing mandate reference, and a missing signature date in F-9. It is
    // not called here, and GenerarFichero still has to write a message that passes the schema.
    AddDebit(r, QStringLiteral("OOFF"), d7, "8.88", QStringLiteral("F-8")).ReferenciaMandato.clear();
    AddDebit(r, QStringLiteral("OOFF"), d7, "9.99", QStringLiteral("F-9")).FechaFirmaMandato = QDate();
    AddDebit(r, QStringLiteral("OOFF"), d5, "100000.01", QStringLiteral("F-10")).Concepto = QString(150, u'x');
    const QString path = KxRemittanceOutput() + QStringLiteral("/") + file;
    r.GenerarFichero(path, false);
    return path;
}

TEST_F(SepaFiles, XmlMessagePassesTheSchemaAndItsCountsInEveryScheme)
{
    struct Caso {
        int esquema;
        const char* instrumento;
        const char* file;
    };
    const Caso casos[] = {{0, "CORE", "pain008.xml"}, {1, "B2B", "pain008-b2b.xml"}, {2, "COR1", "pain008-cor1.xml"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.file);
        TCSBRemesaSEPA r;
        FillSepaHeader(r);
        r.Esquema = c.esquema;
        const QString path = WriteSample(r, QString::fromLatin1(c.file));
        KxExpectValidSepa(QStringLiteral("pain.008.001.02.xsd"), path);
        const QJsonObject o = KxCheckBankFile({QStringLiteral("xml"), path});
        EXPECT_EQ(KxErrors(o), QStringList());
        QStringList groups;
        for (const QJsonValue& v : o[QStringLiteral("groups")].toArray()) {
            const QJsonObject g = v.toObject();
            // Each group is reduced to sequence, date and count, for example "RCUR-2026-03-05-3",
            // so one list comparison covers both the grouping and the order of the groups.
            groups << g[QStringLiteral("seq")].toString() + u'-' + g[QStringLiteral("date")].toString() + u'-' +
                          QString::number(g[QStringLiteral("count")].toInt());
            EXPECT_EQ(g[QStringLiteral("instrument")].toString(), QString::fromLatin1(c.instrumento));
        }
        EXPECT_EQ(groups, QStringList({"FRST-2026-03-05-2", "OOFF-2026-03-05-2", "OOFF-2026-03-07-2",
                                       "RCUR-2026-03-05-3", "RCUR-2026-03-07-1"}));
        // Latin-1 gives one character for each byte, so the searches below can't fail on decoding.
        const QString text = QString::fromLatin1(Bytes(path));
        // The XML drops accents but keeps lower case and escapes the ampersand, where the flat
        // file has capitals and a blank.
        EXPECT_TRUE(text.contains(QStringLiteral("<Nm>Pena &amp; Cia</Nm>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<Ustrd>") + QString(140, u'C') + QStringLiteral("</Ustrd>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<Ustrd>") + QString(140, u'x') + QStringLiteral("</Ustrd>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<Nm>") + QString(70, u'N') + QStringLiteral("</Nm>")));
        EXPECT_FALSE(text.contains(QStringLiteral("<AdrLine></AdrLine>")));
        // Finds a text with a blank left just before its closing tag, as a cut or padded field
        // would have. The indentation before closing tags does not match, since it follows a line
        // break and not a visible character.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\S </"))));
        // One for each of the ten debits, including F-3, which has no BIC.
        EXPECT_EQ(text.count(QStringLiteral("<DbtrAgt>")), 10);
        EXPECT_TRUE(text.contains(QStringLiteral("<MsgId>PRE2026030210111234500000</MsgId>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<CreDtTm>2026-03-02T10:11:12</CreDtTm>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<Id>ES11000B12345674</Id>")));
        // 10.10 + 20.20 + 30.30 + 0.50 + 1234.56 + 5 + 7.77 + 8.88 + 9.99 + 100000.01 = 101327.31,
        // with a point for the decimals and no thousands separator.
        EXPECT_TRUE(text.contains(QStringLiteral("<CtrlSum>101327.31</CtrlSum>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<InstdAmt Ccy=\"EUR\">0.50</InstdAmt>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<EndToEndId>F-10-01</EndToEndId>")));
        EXPECT_TRUE(text.contains(QStringLiteral("        <Id>\r\n          <IBAN>ES9420805801101234567891</IBAN>")));
    }
}

TEST_F(SepaFiles, GroupsBySequenceThenDateAndNamesTheMessageWithoutCollectionDate)
{
    TCSBRemesaSEPA r;
    FillSepaHeader(r);
    // Changes the start of the message identifier from PRE to FSDD; the rest, made from the clock,
    // stays the same.
    r.SinFechaCobro = true;
    const QDate d5(2026, 3, 5), d7(2026, 3, 7);
    // Added out of order on purpose: A has the latest date but comes first, and the FRST debits
    // are mixed in with the RCUR ones.
    AddDebit(r, QStringLiteral("RCUR"), d7, "1", QStringLiteral("A"));
    AddDebit(r, QStringLiteral("RCUR"), d5, "1", QStringLiteral("B"));
    AddDebit(r, QStringLiteral("FRST"), d5, "1", QStringLiteral("C"));
    AddDebit(r, QStringLiteral("rcur"), d5, "1", QStringLiteral("D"));
    AddDebit(r, QStringLiteral("FRST"), d5, "1", QStringLiteral("E"));
    AddDebit(r, QStringLiteral("RCUR"), d5, "1", QStringLiteral("F"));
    const QString path = KxRemittanceOutput() + QStringLiteral("/pain008-groups.xml");
    r.GenerarFichero(path, false);
    const QJsonObject o = KxCheckBankFile({QStringLiteral("xml"), path});
    QStringList groups;
    for (const QJsonValue& v : o[QStringLiteral("groups")].toArray())
        groups << v.toObject()[QStringLiteral("seq")].toString() + u'-' + v.toObject()[QStringLiteral("date")].toString() +
                      u'-' + QString::number(v.toObject()[QStringLiteral("count")].toInt());
    // The lower-case "rcur" sorts among the RCUR of its date but, not
    // being the same text, opens a run of its own.
    EXPECT_EQ(groups, QStringList({"FRST-2026-03-05-2", "RCUR-2026-03-05-1", "rcur-2026-03-05-1",
                                   "RCUR-2026-03-05-1", "RCUR-2026-03-07-1"}));
    const QString text = QString::fromLatin1(Bytes(path));
    EXPECT_TRUE(text.contains(QStringLiteral("<MsgId>FSDD2026030210111234500000</MsgId>")));
    // B, D and F have equal sort keys once case is ignored, so they must keep the order in which
    // they were added; an unstable sort could change it.
    const qsizetype b = text.indexOf(QStringLiteral(">B-01<")), d = text.indexOf(QStringLiteral(">D-01<")),
                    f = text.indexOf(QStringLiteral(">F-01<"));
    EXPECT_TRUE(b < d && d < f);
}

TEST_F(SepaFiles, IncidencesInTheirOrderAndWording)
{
    TCSBRemesaSEPA r;
    // The control digit is wrong. For 1234567 the doubled digits give 2 + 6 + 1 + 5 = 14 and the
    // others 2 + 4 + 6 = 12; 26 needs 4 to reach 30, so B12345674 is valid and B12345670 is not.
    r.SetNIFPresentador(QStringLiteral("B12345670"));
    r.Sufijo = QStringLiteral("01");
    r.IBANPresentador = QStringLiteral("ES9121000418450200051333");
    TCSBRemesaSEPALin& l = r.Add();
    l.Documento = QStringLiteral("F-1");
    // Three letters where two are allowed. The amount is never set and is reported as zero or
    // less.
    l.Pais = QStringLiteral("ESP");
    TCSBRemesaSEPALin& m = AddDebit(r, QStringLiteral("RCUR"), QDate(2026, 3, 5), "1", QStringLiteral("F-2"));
    m.IBAN = QStringLiteral("ES9420805801101234567890");
    // With no document to quote, the incidences of this debit appear without the "en el Efecto"
    // ending, and the missing number is reported as one of its own.
    m.Documento.clear();
    const QStringList expected = {
        QStringLiteral("NIF de Presentador Incorrecto: + B12345670"),
        QStringLiteral("Falta Indicar la Fecha de Presentación"),
        QStringLiteral("Sufijo Incorrecto: 01. Revisar Sufijo en la Ficha del Banco"),
        QStringLiteral("Falta Indicar el Nombre del Presentador"),
        QStringLiteral("IBAN del Presentador Incorrecto: ES9121000418450200051333"),
        QStringLiteral("Falta Indicar la Dirección del Presentador"),
        QStringLiteral("Falta Indicar el Cód. Postal del Presentador"),
        QStringLiteral("Falta Indicar la Población del Presentador"),
        QStringLiteral("Falta Indicar el País del Presentador"),
        QStringLiteral("Falta Indicar el IBAN en el Efecto: F-1"),
        QStringLiteral("Falta Indicar la Referencia del Mandato SEPA en el Efecto: F-1"),
        QStringLiteral("Falta Indicar la Fecha de la Firma del Mandato en el Efecto: F-1"),
        QStringLiteral("Falta Indicar el tipo de Adeudo en el Efecto: F-1"),
        QStringLiteral("Falta Indicar el Nombre del cliente en el Efecto: F-1"),
        QStringLiteral("Falta Indicar el Concepto en el Efecto: F-1"),
        QStringLiteral("El País solo puede contener dos digitos en el Efecto: F-1"),
        QStringLiteral("El importe del efecto no puede ser inferior o igual a cero en el Efecto: F-1"),
        QStringLiteral("IBAN Incorrecto: ES9420805801101234567890"),
        QStringLiteral("Falta Indicar el Número de Factura"),
    };
    EXPECT_EQ(r.Validar().split(QStringLiteral("\r\n")), expected);
    r.NIFPresentador.clear();
    EXPECT_TRUE(r.Validar().startsWith(QStringLiteral("Falta indicar el NIF de presentador\r\n")));
    // Clear removes the lines, so the stop for a collection without lines comes before x.xml could
    // be written.
    r.Clear();
    try {
        r.GenerarFichero(QStringLiteral("x.xml"), false);
        ADD_FAILURE() << "no stop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCSBRemesaSEPA: No Hay Lineas para Exportar"));
    }
    r.Add();
    try {
        r.GenerarFichero(QString(), false);
        ADD_FAILURE() << "no stop";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCSBRemesaSEPA: No se ha indicado el fichero de destino."));
    }
}

// ---------------------------------------------------------------------------
// Shared rules

TEST(BankFileRules, RemittanceFileNamesKeepToTheirFolder)
{
    struct Caso {
        const char* numero;
        const char* parte; // nullptr: refused
    };
    // Blanks, signs and letters such as "Ñ" are dropped from the number, so "R 12*?:" becomes R12.
    // Slashes, backslashes and ".." are refused outright instead of being dropped, and so is a
    // number with nothing left to use.
    const Caso casos[] = {
        {"R000123", "R000123"}, {"A-1_b", "A-1_b"}, {"R 12*?:", "R12"}, {"Ñ1", "1"},
        {"../etc", nullptr},    {"a/b", nullptr},   {"a\\b", nullptr},  {"x..y", nullptr},
        {"  ", nullptr},        {"", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        if (c.parte) {
            EXPECT_EQ(ParteNombreRemesa(QString::fromUtf8(c.numero)), QString::fromUtf8(c.parte));
        } else {
            EXPECT_THROW(ParteNombreRemesa(QString::fromUtf8(c.numero)), EStop);
        }
    }
    EXPECT_EQ(NombreFicheroRemesa(QStringLiteral("/tmp/out"), QStringLiteral("REMESA_"), QStringLiteral("R 1"),
                                  QStringLiteral(".xml")),
              QStringLiteral("/tmp/out/REMESA_R1.xml"));
    try {
        ParteNombreRemesa(QStringLiteral("../x"));
    } catch (const EStop& e) {
        // The message quotes the number as it was given, before any character is dropped.
        EXPECT_EQ(e.Message(), QStringLiteral("Numero de Remesa no valido para el nombre del archivo: ../x"));
    }
}

TEST(BankFileRules, FieldsAndTheAccountInsideAnIban)
{
    EXPECT_EQ(CampoR(QStringLiteral("4300007"), 12), QStringLiteral("000004300007"));
    // A text that is too long keeps its first twelve characters and loses the end.
    EXPECT_EQ(CampoR(QStringLiteral("1234567890123"), 12), QStringLiteral("123456789012"));
    // The sign is not written, and half a cent rounds away from zero: 123450.5 becomes 123451.
    EXPECT_EQ(CampoImporte(M("-1234.505"), 10), QStringLiteral("0000123451"));
    // 12345678901 cents don't fit in ten digits and the last one is lost, leaving an amount ten
    // times smaller that still looks valid. CabeEnCampo exists to detect this beforehand.
    EXPECT_EQ(CampoImporte(M("123456789.01"), 10), QStringLiteral("1234567890"));
    EXPECT_FALSE(CabeEnCampo(M("100000000"), 10));
    EXPECT_TRUE(CabeEnCampo(M("99999999.99"), 10));
    EXPECT_EQ(ImporteXML(M("1234567.005")), QStringLiteral("1234567.01"));
    EXPECT_EQ(ImporteXML(M("0.5")), QStringLiteral("0.50"));
    // An IBAN loses its first four characters, the country and check digits; a plain account of
    // twenty digits comes back unchanged.
    EXPECT_EQ(CuentaCSB(QStringLiteral("ES9121000418450200051332")), QStringLiteral("21000418450200051332"));
    EXPECT_EQ(CuentaCSB(QStringLiteral("21000418450200051332")), QStringLiteral("21000418450200051332"));
    // The limit applies to the escaped text. "&" becomes the five characters of &amp;, which don't
    // fit after "ab" within four, so it is left out whole; cutting it in the middle would break
    // the XML.
    EXPECT_EQ(TextoXMLSEPA(QStringLiteral("ab&c"), 4), QStringLiteral("ab"));
    // The usual written form has 36 characters; 32 means hexadecimal digits without hyphens or
    // braces.
    EXPECT_EQ(NuevoGUID().size(), 32);
}

} // namespace
