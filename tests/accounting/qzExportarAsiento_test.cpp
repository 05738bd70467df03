// The entry export files. The golden files in data/ were assembled by hand,
// field by field, from the record layouts of both formats (not by the
// writer): an invoice of two VAT rates (one with surcharge), two bills (one
// with a bank account), a withholding, a negative line and two accounts.
#include "accounting/qzExportarAsiento.h"

#include "accounting/qzAsiento.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestQuestions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace accounting;
using namespace Qt::StringLiterals;

namespace {

// The result is dereferenced at once, so the text must be a number that FromSqlText accepts,
// written with a decimal point.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

QDateTime Dia(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A file that is missing and one that is empty both give an empty array. The golden tests
// therefore check that the golden file is not empty before comparing, or two missing files would
// count as equal.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The file is opened without text mode, so the \r\n of the records is
// written as given, and it is closed on return, before an export reads it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString Golden(const char* name)
{
    // From the source folder the build gives: a compiler cache may hand the
    // object a relative __FILE__, which holds only from one folder.
    return QStringLiteral(KX_SOURCE_FOLDER "/tests/accounting/data/") + QString::fromLatin1(name);
}

// The file read back by iconv from the given code page.
QString Iconv(const QString& path, const char* codePage)
{
    // The decoding is left to an outside program, so an error in the writer's own character tables
    // cannot cancel itself out when reading back. The iconv command has to be installed; a failure
    // to finish within ten seconds or a non-zero exit code fails the test.
    QProcess p;
    p.start(u"iconv"_s, {u"-f"_s, QString::fromLatin1(codePage), u"-t"_s, u"UTF-8"_s, path});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Cuts a file into records and checks that each ends in \r\n. The empty piece after the last line
// feed is dropped, so an empty file gives no records. The \r is removed too: lengths such as 254
// do not count the line end, and offsets start at 0, so position 39 of a layout is mid(38).
QList<QByteArray> Records(const QByteArray& file)
{
    QList<QByteArray> out = file.split('\n');
    if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
    for (QByteArray& r : out) {
        EXPECT_TRUE(r.endsWith('\r'));
        r.chop(1);
    }
    return out;
}

// Fixture for both export formats: the text file Asientos.txt and the A3 file SUENLACE.DAT. Each
// test writes to its own temporary folder, which is removed afterwards, and builds an entry either
// line by line with Linea or as the full invoice with Factura. The exporters read the active
// company's record, which is shared by the whole process, so it is saved before a test and put
// back after it.
class ExportarAsiento : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = masters::RegistroEmpresaActiva();
        // Eight digits is the current account length, against which the digits asked for the
        // destination are checked: 6 is refused, 8 and 10 are accepted.
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { masters::RegistroEmpresaActiva() = saved; }

    // Adds a line to the entry. The document is the same for all lines; tests that need other data
    // change the line through GetLinea afterwards.
    static void Linea(TAsiento& a, const char* cuenta, const char* cc, const QString& concepto, QChar signo,
                      const char* importe, const char* centro = "")
    {
        TLineaAsiento* l = a.AddLinea();
        l->Cuenta = QString::fromLatin1(cuenta);
        l->CodigoConcepto = QString::fromLatin1(cc);
        l->Concepto = concepto;
        l->Documento = u"A-125"_s;
        l->Signo = signo;
        l->Importe = M(importe);
        l->Centro = QString::fromLatin1(centro);
    }

    // The entry of the golden files.
    static void Factura(TAsiento& a)
    {
        // The name mixes ñ, Ñ, á, Á, ª and º, which have different bytes in the two code pages. It
        // is 26 characters long, so the four blanks that pad it to 30 can be seen in the files.
        const QString nombre = u"Muñoz Ñáñez, Mª Ángeles 1º"_s;
        a.SetFecha(QDateTime(QDate(2025, 3, 14), QTime(9, 45)));
        a.SetClase(u'a');
        a.Codigo = 3;
        // The entry balances at 1476: 1326 + 150 in debit against 1250 + 210 + 25 + 3.50 - 12.50
        // in credit. The discount is a negative credit, which brings the sign of the amount into
        // the golden files.
        Linea(a, "43000001", "01", u"Fra. A-125 de Muñoz Ñáñez, Mª Ángeles 1º izq."_s, u'D', "1326.00");
        Linea(a, "47300001", "02", u"Retención 15%"_s, u'D', "150.00");
        Linea(a, "70000001", "03", u"Ventas"_s, u'H', "1250.00", "C1");
        Linea(a, "47700021", "04", u"IVA 21%"_s, u'H', "210.00");
        Linea(a, "47700010", "04", u"IVA 10%"_s, u'H', "25.00");
        Linea(a, "47710014", "05", u"Recargo 1,4%"_s, u'H', "3.50");
        Linea(a, "70900001", "06", u"Descuento pronto pago"_s, u'H', "-12.50");

        TLineaAsiento* cliente = a.GetLinea(0);
        // The invoice hangs from the customer's line, the first one. Its figures agree with the
        // entry: 15 % of 1000 is 150, 21 % of 1000 is 210, 10 % of 250 is 25 and the surcharge of
        // 1.4 % on 250 is 3.50.
        TAsientoIVA* iva = cliente->GetAsientoIVA();
        iva->Libro = u'R';
        iva->RegimenIVA = 1;
        iva->Cuenta = u"43000001"_s;
        iva->Nombre = nombre;
        iva->NIF = u"12345678Z"_s;
        iva->Documento = u"A-125"_s;
        iva->Fecha = Dia(2025, 3, 14);
        iva->IRPFBase = M("1000");
        iva->IRPFPorc = M("15");
        iva->IRPFImporte = M("150");
        iva->ImporteFactura = M("1326");
        iva->AddLinea(u"47700021"_s, M("1000"), M("21"), M("210"), Money(), Money());
        iva->AddLinea(u"47700010"_s, M("250"), M("10"), M("25"), M("1.4"), M("3.5"));

        // The two bills add up to the invoice, 663.005 + 662.995 = 1326, but they are rounded one
        // by one, so the written amounts add up to 1326.01.
        TAsientoEfectos* efectos = cliente->GetEfectos();
        efectos->Cartera = u'C';
        efectos->Documento = u"A-125"_s;
        efectos->Clase = u'A';
        efectos->Cuenta = u"43000001"_s;
        efectos->FechaFactura = Dia(2025, 3, 14);
        TAsientoEfecto* e1 = efectos->Add();
        e1->FechaVto = Dia(2025, 4, 13);
        e1->Importe = M("663.005"); // halves away from zero: 663.01
        e1->TipoEfecto = 2;
        e1->Comentario = u"Vencimiento 1 de 2"_s;
        e1->Domiciliado = 1;
        e1->CCC = u"21000418450200051332"_s;
        TAsientoEfecto* e2 = efectos->Add();
        e2->FechaVto = Dia(2025, 5, 13);
        e2->Importe = M("662.995"); // 663.00
        e2->Cancelado = true;
        e2->Comentario = u"Pagaré nº 7"_s;

        TAsientoCuenta* c1 = a.GetCuentas()->Add();
        c1->SetCuenta(u"43000001"_s);
        c1->Titulo = nombre;
        c1->NombreComercial = u"Comercial Muñoz"_s;
        c1->Responsable = u"Administración y Contabilidad General"_s;
        c1->DirFiscal1 = u"C/ Mayor, 1º 2ª"_s;
        c1->Poblacion = u"La Coruña"_s;
        c1->CPostal = u"15001"_s;
        c1->Telefono1 = u"981000000"_s;
        c1->Fax = u"981000001"_s;
        c1->NIF = u"12345678Z"_s;
        a.GetCuentas()->Add(); // an item without account is ignored
        TAsientoCuenta* c2 = a.GetCuentas()->Add();
        c2->SetCuenta(u"70000001"_s);
        c2->Titulo = u"Ventas de mercaderías"_s;
    }

    // The golden text file with the writing date of its header.
    static QByteArray GoldenTexto()
    {
        QByteArray golden = ReadBytes(Golden("Asientos.txt"));
        // The golden file holds a mark in place of the date, in characters 23 to 28 of the header.
        // Checking the mark first makes sure that the replacement hits the date and nothing else;
        // the date has the same six characters, so nothing after it moves.
        EXPECT_EQ(golden.mid(22, 6), "ddmmyy");
        golden.replace(22, 6, QDate::currentDate().toString(u"ddMMyy").toLatin1());
        return golden;
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    masters::TqzRegistroEmpresaActiva saved;
};

TEST_F(ExportarAsiento, TheTextFileMatchesItsGoldenFileByteForByte)
{
    TAsiento a;
    Factura(a);
    QString fichero;
    ExportarAsientoTexto(&a, dir.path(), fichero);
    EXPECT_EQ(fichero, dir.path() + QDir::separator() + u"Asientos.txt"_s);
    const QByteArray golden = GoldenTexto();
    // Without this check a golden file that cannot be read would match an export that wrote
    // nothing.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(ReadBytes(fichero), golden);

    // The names read back from code page 850 with iconv; the bytes of ñ, Ñ,
    // á and º are those of the code page.
    const QString back = Iconv(fichero, "CP850");
    EXPECT_TRUE(back.contains(u"CRR43000001Muñoz Ñáñez, Mª Ángeles 1º    "_s)) << back.toStdString();
    EXPECT_TRUE(back.contains(u"IC43000001  Muñoz Ñáñez, Mª Ángeles 1º    Comercial Muñoz"_s));
    const QByteArray bytes = ReadBytes(fichero);
    // The literal is split before "ez" because e is a hexadecimal digit and would otherwise be
    // taken as part of the escape \xA4.
    EXPECT_TRUE(bytes.contains("Mu\xA4oz \xA5\xA0\xA4" "ez, M\xA6 \xB5ngeles 1\xA7"));
}

TEST_F(ExportarAsiento, TheSuenlaceFileMatchesItsGoldenFileByteForByte)
{
    TAsiento a;
    Factura(a);
    // The folder is new, so no question is asked here and the export starts from an empty file.
    ResetSUENLACEFile(dir.path());
    QString fichero;
    ExportarAsientoSuenlace(&a, dir.path(), u"7"_s, fichero, 10);
    EXPECT_EQ(fichero, dir.path() + QDir::separator() + u"SUENLACE.DAT"_s);
    const QByteArray golden = ReadBytes(Golden("SUENLACE.DAT"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(ReadBytes(fichero), golden);

    const QString back = Iconv(fichero, "WINDOWS-1252");
    // Shows the widening to ten digits: 43000001 is written as 4300000001 and two blanks fill the
    // account to twelve characters. The name follows in 30 characters, then 1 for book R and the
    // document number.
    EXPECT_TRUE(back.contains(u"14300000001  Muñoz Ñáñez, Mª Ángeles 1º    1A-125"_s)) << back.toStdString();
    EXPECT_TRUE(ReadBytes(fichero).contains("Mu\xF1oz \xD1\xE1\xF1" "ez, M\xAA \xC1ngeles 1\xBA"));
}

TEST_F(ExportarAsiento, ASecondTextExportAppendsUnlessTheHeaderIsNoLongerPending)
{
    TAsiento a;
    Factura(a);
    QString fichero;
    ExportarAsientoTexto(&a, dir.path(), fichero);
    const QByteArray once = ReadBytes(fichero);
    // The header is the first record with its line end. What follows is the entry, which is all
    // that a second export should add.
    const QByteArray header = once.left(once.indexOf('\n') + 1);
    const QByteArray entry = once.mid(header.size());
    ExportarAsientoTexto(&a, dir.path(), fichero);
    EXPECT_EQ(ReadBytes(fichero), header + entry + entry);

    // A header marked otherwise, or "PENDIENTE" out of characters 29 to 37,
    // starts a new file with a new header.
    for (const QByteArray& other : {QByteArray("IPVAVAZ SQL           010125PROCESADO  2\r\n"),
                                    QByteArray("IPVAVAZ SQL           010125 PENDIENTE 2\r\n"), QByteArray()}) {
        WriteBytes(fichero, other + entry);
        ExportarAsientoTexto(&a, dir.path(), fichero);
        EXPECT_EQ(ReadBytes(fichero), GoldenTexto()) << other.toStdString();
    }
    // The name in the header plays no part. PENDIENTE in its place is enough to append, and the
    // old header keeps its name and date.
    WriteBytes(fichero, "IPotro programa       010125PENDIENTE  2\r\n");
    ExportarAsientoTexto(&a, dir.path(), fichero);
    EXPECT_EQ(ReadBytes(fichero), "IPotro programa       010125PENDIENTE  2\r\n" + entry);
}

TEST_F(ExportarAsiento, SuenlaceAppendsEveryEntry)
{
    TAsiento a;
    Factura(a);
    QString fichero;
    // No reset comes first: the export creates the file when it is missing and appends when it
    // exists. This format has no header, so two exports are exactly the golden file twice.
    ExportarAsientoSuenlace(&a, dir.path(), u"7"_s, fichero, 10);
    ExportarAsientoSuenlace(&a, dir.path(), u"7"_s, fichero, 10);
    const QByteArray golden = ReadBytes(Golden("SUENLACE.DAT"));
    EXPECT_EQ(ReadBytes(fichero), golden + golden);
}

// One line with the amount: the text record "LA" (amount at 39, 10
// characters) and the A3 record "0" (at 100, 14 characters).
TEST_F(ExportarAsiento, AmountsAreRoundedToTwoDecimalsHalvesAwayFromZero)
{
    masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
    // The text format writes the amount in cents, nine digits with the sign behind: -12.505
    // becomes 1251 cents, 000001251-. The A3 format puts the sign first, then ten integer digits,
    // a point and two decimals. An amount that rounds to zero gets a plus. 9999999.99 fills the
    // nine digits and is the largest the text format can take.
    const struct {
        const char* importe;
        const char* texto;
        const char* a3;
    } cases[] = {
        {"-12.50", "000001250-", "-0000000012.50"},  {"1234.56", "000123456+", "+0000001234.56"},
        {"-12.505", "000001251-", "-0000000012.51"}, {"0.004", "000000000+", "+0000000000.00"},
        {"0", "000000000+", "+0000000000.00"},       {"9999999.99", "999999999+", "+0009999999.99"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, or the exports would append to one file and the record
        // counts below would grow.
        QTemporaryDir out;
        TAsiento a;
        a.SetFecha(QDate(2025, 1, 31));
        Linea(a, "57000001", "", u"Caja"_s, u'D', c.importe);
        QString fichero;
        ExportarAsientoTexto(&a, out.path(), fichero);
        const QList<QByteArray> texto = Records(ReadBytes(fichero));
        // Header, entry and its single line.
        ASSERT_EQ(texto.size(), 3) << c.importe;
        EXPECT_EQ(texto[1], "CA310125A00");
        EXPECT_EQ(texto[2].mid(38, 10), c.texto) << c.importe;

        ExportarAsientoSuenlace(&a, out.path(), u"12"_s, fichero, 0);
        const QList<QByteArray> a3 = Records(ReadBytes(fichero));
        ASSERT_EQ(a3.size(), 1) << c.importe;
        EXPECT_EQ(a3[0].size(), 254);
        // Record 4, company 12 filled to five digits, the date as year, month and day, type 0 and
        // the account in twelve characters. With 0 as the number of digits the account is not
        // widened.
        EXPECT_EQ(a3[0].left(27), "40001220250131057000001    ");
        EXPECT_EQ(a3[0].at(68), 'I') << "a single line is the first";
        EXPECT_EQ(a3[0].mid(99, 14), c.a3) << c.importe;
    }
}

TEST_F(ExportarAsiento, AnAmountTooWideStopsTheExportNamingTheEntry)
{
    TAsiento a;
    a.SetFecha(QDate(2025, 6, 30));
    // 10000000.00 is 1000000000 cents, ten digits where the text format has nine.
    Linea(a, "57000001", "", u"Caja"_s, u'D', "10000000.00");
    QString fichero;
    const QByteArray before = "IPVAVAZ SQL           010125PENDIENTE  2\r\n";
    WriteBytes(Path("Asientos.txt"), before);
    try {
        ExportarAsientoTexto(&a, dir.path(), fichero);
        FAIL() << "exported";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(u"ExportarAsientoZEV: "_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"30/06/2025"_s)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(u"57000001"_s));
    }
    // The pending header would have let the export append, yet the file is unchanged: a refused
    // entry leaves no part of itself behind.
    EXPECT_EQ(ReadBytes(Path("Asientos.txt")), before);

    // Ten integer digits fit the A3 amount; eleven do not.
    a.GetLinea(0)->Importe = M("9999999999.99");
    ExportarAsientoSuenlace(&a, dir.path(), u"1"_s, fichero, 0);
    const QByteArray written = ReadBytes(fichero);
    EXPECT_EQ(Records(written).value(0).mid(99, 14), "+9999999999.99");
    a.GetLinea(0)->Importe = M("-10000000000");
    EXPECT_THROW(ExportarAsientoSuenlace(&a, dir.path(), u"1"_s, fichero, 0), EStop);
    // The record written before the refusal is still there and nothing was added to it.
    EXPECT_EQ(ReadBytes(fichero), written);

    // A rate of 100 % does not fit the four characters of the text format.
    TAsiento b;
    Linea(b, "43000001", "", u"Cliente"_s, u'D', "200");
    b.GetLinea(0)->GetAsientoIVA()->AddLinea(u"47700000"_s, M("100"), M("100"), M("100"), Money(), Money());
    EXPECT_THROW(ExportarAsientoTexto(&b, dir.path(), fichero), EStop);
}

TEST_F(ExportarAsiento, LinePositionsAndZeroVatLines)
{
    TAsiento a;
    a.SetFecha(QDate(2025, 2, 1));
    Linea(a, "43000001", "", u"Cliente"_s, u'D', "121");
    Linea(a, "70000001", "", u"Ventas"_s, u'H', "100");
    Linea(a, "47700021", "", u"IVA"_s, u'H', "21");
    TAsientoIVA* iva = a.GetLinea(0)->GetAsientoIVA();
    iva->Libro = u'S';
    // Regime 4 is the one that the text record marks with C further down.
    iva->RegimenIVA = 4;
    iva->Cuenta = u"43000001"_s;
    iva->Fecha = Dia(2025, 2, 1);
    iva->AddLinea(u"47700021"_s, M("100"), M("21"), M("21"), Money(), Money());
    // A VAT line of zeros, to show that the two formats treat it differently: A3 leaves it out,
    // the text file writes it.
    iva->AddLinea(u"47700000"_s, Money(), Money(), Money(), Money(), Money());
    QString fichero;
    ExportarAsientoSuenlace(&a, dir.path(), u"1"_s, fichero, 0);
    const QList<QByteArray> a3 = Records(ReadBytes(fichero));
    ASSERT_EQ(a3.size(), 5);
    QByteArray positions;
    for (const QByteArray& r : a3) positions += r.mid(14, 1) + r.mid(68, 1);
    // 0 I, 0 M, 0 U; the invoice of another book ("2"); one "9", the last.
    EXPECT_EQ(positions, "0I0M0U1I9U");
    // Book S is written as 2, where book R of the golden invoice gives 1.
    EXPECT_EQ(a3[3].at(57), '2');
    EXPECT_EQ(a3[3].mid(15, 12), "43000001    ");
    // ImporteFactura is not set in this test; 121 is the amount of the customer's line and also
    // base plus VAT, 100 + 21.
    EXPECT_EQ(a3[3].mid(99, 14), "+0000000121.00");

    ExportarAsientoTexto(&a, dir.path(), fichero);
    const QList<QByteArray> texto = Records(ReadBytes(fichero));
    // The invoice records come straight after the line they belong to, before the remaining lines
    // of the entry.
    ASSERT_EQ(texto.size(), 8); // IP CA LA CR LR LR LA LA
    EXPECT_EQ(texto[3].left(3), "CRS");
    EXPECT_EQ(texto[3].at(68), 'C'); // intra-community
    EXPECT_EQ(texto[5], "LR000000000+0000000000000+");
}

TEST_F(ExportarAsiento, DestinationAccountsAreWidenedAfterTheFourthCharacter)
{
    // Zeros go in after the fourth character until the width is reached: 5700 + 00 + 0001 for ten
    // digits. A point is dropped before filling. Too long an account is cut on the right:
    // 123456789012 keeps ten digits, and the one of 19 digits loses its last three to make room
    // for four zeros. An empty account stays empty.
    const struct {
        const char* cuenta;
        int digitos;
        const char* escrita;
    } cases[] = {
        {"57000001", 10, "5700000001"},
        {"57000001", 8, "57000001"},
        {"5700.0001", 12, "570000000001"},
        {"1234567890123456789", 20, "12340000567890123456"},
        {"123456789012", 10, "1234567890"},
        {"", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdaptarCuentaA3(QString::fromLatin1(c.cuenta), c.digitos, 8), QString::fromLatin1(c.escrita))
            << c.cuenta << " " << c.digitos;

    TAsiento a;
    Linea(a, "57000001", "", u"Caja"_s, u'D', "1");
    QString fichero;
    try {
        // 6 is below the 8 digits of the company's accounts. The check comes before the file is
        // opened, so SUENLACE.DAT is not even created. A value of 0, used in other tests, passes
        // because it asks for no widening.
        ExportarAsientoSuenlace(&a, dir.path(), u"1"_s, fichero, 6);
        FAIL() << "exported";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), u"ExportarAsientoA3: Los dígitos de la cuenta de destino no pueden ser inferiores a "
                               u"los dígitos actuales de la cuenta de VAVAZ"_s);
    }
    EXPECT_FALSE(QFileInfo::exists(Path("SUENLACE.DAT")));
}

TEST_F(ExportarAsiento, ResetAsksBeforeReplacingTheSuenlaceFile)
{
    const QString path = Path("SUENLACE.DAT");
    WriteBytes(path, "old\r\n");
    {
        // Each block has its own scripted answers, so the count of questions asked starts again
        // from zero.
        TkxScriptedQuestions questions;
        questions.Answers = {mrNo};
        // Answering no raises EAbort instead of returning, so the caller stops before it exports
        // anything, and the old file keeps its content.
        EXPECT_THROW(ResetSUENLACEFile(dir.path()), EAbort);
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_EQ(questions.Asked[0].Message, path + u" ya existe. ¿Desea reemplazarlo?"_s);
        EXPECT_EQ(questions.Asked[0].Buttons, mbYesNo);
    }
    EXPECT_EQ(ReadBytes(path), "old\r\n");
    {
        TkxScriptedQuestions questions;
        questions.Answers = {mrYes};
        ResetSUENLACEFile(dir.path());
        EXPECT_EQ(questions.Asked.size(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    // After a yes the file is emptied, not removed, so that the next export appends to a file that
    // already exists.
    EXPECT_EQ(QFileInfo(path).size(), 0);
    {
        TkxScriptedQuestions questions; // no file: nothing asked
        // Removed after the script is in place, so that a question asked by mistake would be
        // recorded in Asked.
        QFile::remove(path);
        ResetSUENLACEFile(dir.path());
        EXPECT_TRUE(questions.Asked.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

TEST_F(ExportarAsiento, ANullEntryOrNoFolderStops)
{
    TAsiento a;
    QString fichero;
    // The message begins with the name of the exporter concerned, which differs between the two
    // formats. A null entry is refused even though the folder is good, and a folder made of a
    // single blank counts as none.
    const struct {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[&] { ExportarAsientoTexto(nullptr, dir.path(), fichero); }, "ExportarAsientoZEV: Asiento es nulo"},
        {[&] { ExportarAsientoSuenlace(nullptr, dir.path(), QString(), fichero, 0); },
         "ExportarAsientoA3: Asiento es nulo"},
        {[&] { ExportarAsientoTexto(&a, QString(), fichero); },
         "ExportarAsientoZEV: No se ha indicado el nombre del fichero destino."},
        {[&] { ExportarAsientoSuenlace(&a, u" "_s, QString(), fichero, 0); },
         "ExportarAsientoA3: No se ha indicado el nombre del fichero destino."},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // ADD_FAILURE notes the missing error and lets the loop go on, where FAIL would leave
            // the test and skip the remaining cases.
            ADD_FAILURE() << c.message;
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

} // namespace
