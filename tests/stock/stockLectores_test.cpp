// The rules of the warehouse's readers and codes, without a database: the
// SSCC of a package (200 cases worked out by python3-stdnum's ean and
// gs1_128 at test time, the long GS1 prefix that must still give 18
// digits, a serial that does not fit), the readings file of the barcode
// reader and its grouping, the pallet readings (the cancel after a
// duplicate takes back the duplicate), the product list for the reader
// (widths counted apart, "Ñ" as one byte read back by iconv) and the
// labels of a transfer's lines.
#include "stock/stockLectores.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "stock/pcEdicionDiariosMovProductos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace stock;

namespace {

// Checks the reader functions by feeding them literal inputs and comparing what comes back.
// GenerarSSCC is compared with codes built in Python first, and the pallet tests then use it
// through Sscc to make their own input. The parsers ask for products and pallets through
// callbacks, so Buscador and Palet stand in for the tables and decide which codes exist. The state
// shared between tests is the registered pallet lookup, which its test clears before and after
// use. D dereferences the parsed amount unchecked, so its literals must be valid SQL numbers.
Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

QString Python(const QString& script)
{
    // A failed start gives an empty string, and a script that stops on an import error prints
    // nothing to standard output. The caller therefore detects both by counting the rows it gets.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted()) return {};
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

// ------------------------------------------------------------ SSCC

TEST(SSCC, TwoHundredCodesAgreeWithPythonStdnum)
{
    // Each row: prefix, serial, the SSCC stdnum builds (ean's check digit
    // on the 17 digits) and whether gs1_128 takes it as "(00)" + SSCC.
    const QString salida = Python(QStringLiteral(
        "import random\n"
        "from stdnum import ean, gs1_128\n"
        "r = random.Random(11113)\n"
        "casos = [(12345, 17), (123456789, 17), (0, 0), (9999999, 999999999)]\n"
        "while len(casos) < 200:\n"
        "    p = r.randrange(0, 10 ** r.randint(1, 12))\n"
        "    largo = 16 - max(7, len(str(p)))\n"
        "    casos.append((p, r.randrange(0, 10 ** largo)))\n"
        "for p, c in casos:\n"
        "    ps = str(p).rjust(7, '0')\n"
        "    cuerpo = '1' + ps + str(c).rjust(16 - len(ps), '0')\n"
        "    s = cuerpo + ean.calc_check_digit(cuerpo)\n"
        "    print(p, c, s, int(gs1_128.is_valid('(00)' + s)))\n"));
    // The seed is fixed, so each run builds the same cases. The script also limits the serial to
    // the digits its prefix leaves: a 12-digit prefix gets at most 4. SkipEmptyParts drops the
    // empty piece after the last newline, which would otherwise make 201 rows.
    const QStringList filas = salida.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(filas.size(), 200) << "python3-stdnum is needed (Debian python3-stdnum)";
    for (const QString& fila : filas) {
        const QStringList c = fila.split(u' ');
        SCOPED_TRACE(fila.toStdString());
        // Python prints the prefix without its padding, so the zeros up to 7 digits must come from
        // GenerarSSCC itself.
        const QString sscc = GenerarSSCC(c[0], c[1].toLongLong());
        EXPECT_EQ(sscc, c[2]);
        EXPECT_EQ(sscc.size(), 18);
        // The flag was worked out on stdnum's own string; it speaks for this code too because sscc
        // is compared with that string above.
        EXPECT_EQ(c[3], QStringLiteral("1"));
        EXPECT_TRUE(DigitoControlCorrecto(sscc));
    }
    // The two cases of the layout, by hand: a short prefix padded to 7,
    // the serial to 9; a 9-digit prefix leaves 7 digits to the serial.
    EXPECT_EQ(GenerarSSCC(QStringLiteral("12345"), 17).left(17), QStringLiteral("10012345000000017"));
    // The 17 digits are "1", then 123456789, then the serial 17 padded to 0000017; the check digit
    // is left out by left(17).
    EXPECT_EQ(GenerarSSCC(QStringLiteral("123456789"), 17).left(17), QStringLiteral("11234567890000017"));
}

// The leading "1" and the check digit take two of the 18 places, so prefix and serial share 16. A
// number too long for its place must stop with EStop, while a prefix that cannot be read as a
// number gives EConvertError.
TEST(SSCC, ASerialThatDoesNotFitOrAPrefixThatIsNoNumberIsRefused)
{
    // 9 digits of serial after a 7-digit prefix; 7 after a 9-digit one.
    EXPECT_NO_THROW(GenerarSSCC(QStringLiteral("1234567"), 999999999));
    // 999999999 above is the largest serial of 9 digits; one more needs a tenth, which would push
    // the code past 18.
    EXPECT_THROW(GenerarSSCC(QStringLiteral("1234567"), 1000000000), EStop);
    // Eight digits of serial, one more than the 7 a 9-digit prefix leaves.
    EXPECT_THROW(GenerarSSCC(QStringLiteral("123456789"), 10000000), EStop);
    // A 16-digit prefix takes all the shared places, so even serial 1 has no room.
    EXPECT_THROW(GenerarSSCC(QStringLiteral("1234567890123456"), 1), EStop);
    EXPECT_THROW(GenerarSSCC(QString(), 1), EConvertError);
    EXPECT_THROW(GenerarSSCC(QStringLiteral("84A"), 1), EConvertError);
}

TEST(SSCC, OnlyTheRightLastDigitIsItsCheckDigit)
{
    // 100123450000000179 is the stdnum code of prefix 12345, serial 17.
    const QString bien = GenerarSSCC(QStringLiteral("12345"), 17);
    // The ten candidates differ only in the last digit and one of them equals bien, so the check
    // must accept once and refuse nine times.
    for (int d = 0; d < 10; ++d) {
        const QString codigo = bien.left(17) + QString::number(d);
        EXPECT_EQ(DigitoControlCorrecto(codigo), codigo == bien) << codigo.toStdString();
    }
    // The length is right here, 18 characters, so the refusal has to come from the letter in the
    // check digit's place.
    EXPECT_FALSE(DigitoControlCorrecto(QStringLiteral("10012345000000017X")));
}

// ------------------------------------------------------------ the readings file

TBuscadorLector Buscador()
{
    // The two lookups answer differently when they find nothing: PorEAN gives an empty code,
    // Nombre gives nullopt. P1 can be reached by its barcode or its code, P2 only by its code, and
    // P9 is unknown to both.
    TBuscadorLector b;
    b.PorEAN = [](const QString& codigo) { return codigo == QLatin1String("8412345000270") ? QStringLiteral("P1") : QString(); };
    b.Nombre = [](const QString& producto) -> std::optional<QString> {
        if (producto == QLatin1String("P1")) return QStringLiteral("Tornillos");
        if (producto == QLatin1String("P2")) return QStringLiteral("Tuercas");
        return std::nullopt;
    };
    return b;
}

TEST(LectorDatos, EachLineBecomesAReadingWithItsIncidences)
{
    // A line holds the reader's number, the code field, the quantity in and the quantity out. The
    // code field is split by spaces into code, batch and expiry as ddmmyy. In "1,P2,0,2,5" the
    // fifth field is ignored, so the exit is 2 and not 2.5, and a reader number that is not
    // numeric, "X", becomes 0.
    const struct {
        const char* Linea;
        const char* Producto;
        const char* Ean;
        const char* Lote;
        QDate Caducidad;
        const char* Entrada;
        const char* Salida;
        int Vendedor;
        const char* Incidencia;
    } casos[] = {
        {"3,8412345000270 L7 311224,2,0", "P1", "8412345000270", "L7", QDate(2024, 12, 31), "2", "0", 3, ""},
        {"1,P2,1.5,0", "P2", "", "", QDate(), "1.5", "0", 1, ""},
        {"1,P2,0,2,5", "P2", "", "", QDate(), "0", "2", 1, ""},
        {"X,P2 L1 010190,0,3", "P2", "", "L1", QDate(2090, 1, 1), "0", "3", 0, ""},
        {"1,P2 L1 010191,1,0", "P2", "", "L1", QDate(1991, 1, 1), "1", "0", 1, ""},
        {"1,P2 L1 000000,1,0", "P2", "", "L1", QDate(), "1", "0", 1, ""},
        {"1,P2 L1 321324,1,0", "P2", "", "L1", QDate(), "1", "0", 1, "Fecha Caducidad Incorrecta: 321324"},
        {"1,P9,4,0", "", "", "", QDate(), "4", "0", 1, "Producto Inexistente: P9"},
        {"1,,4,0", "", "", "", QDate(), "4", "0", 1, "Codigo en Blanco"},
        {"1,P2,0,0", "P2", "", "", QDate(), "0", "0", 1, "Cantidad = 0"},
        {"1,P9,0,0", "", "", "", QDate(), "0", "0", 1, "Producto Inexistente: P9 Cantidad = 0"},
        {"1,P2,1,1", "P2", "", "", QDate(), "1", "1", 1, "Hay dos cantidades."},
    };
    // Two-digit years turn at 90: 010190 is 2090 and 010191 is 1991. 000000 means no expiry and is
    // no incidence, while 321324, day 32 of month 13, is told and leaves the date empty. A line
    // with an incidence is still returned with its quantities, and several incidences are joined
    // by a space.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Linea);
        const QList<TLecturaDatosLector> filas = LeerDatosLector(QString::fromLatin1(k.Linea), QString(), Buscador());
        // An assertion and not an expectation, because the next line indexes the list.
        ASSERT_EQ(filas.size(), 1);
        const TLecturaDatosLector& r = filas[0];
        EXPECT_EQ(r.CodigoProducto, QLatin1String(k.Producto));
        EXPECT_EQ(r.CodigoEAN, QLatin1String(k.Ean));
        EXPECT_EQ(r.Lote, QLatin1String(k.Lote));
        // A missing expiry is compared as a null QDate, which is what the table holds for the
        // lines without one.
        EXPECT_EQ(r.FechaCaducidad.isValid() ? r.FechaCaducidad.date() : QDate(), k.Caducidad);
        EXPECT_EQ(r.CantidadEntrada, D(k.Entrada));
        EXPECT_EQ(r.CantidadSalida, D(k.Salida));
        EXPECT_EQ(r.Vendedor, k.Vendedor);
        EXPECT_EQ(r.Incidencia, QLatin1String(k.Incidencia));
        // The name is checked only where a product was found; the rows with an empty product have
        // none to look up.
        if (*k.Producto) EXPECT_FALSE(r.Nombre.isEmpty());
    }
}

TEST(LectorDatos, TheLocalDecimalSeparatorReadsLikeThePoint)
{
    // "1,5" cannot stand in a comma-separated field, but the separator of
    // this program's locale in a field read alone does.
    const QString local = QStringLiteral("1") + DecimalSeparator() + QStringLiteral("5");
    // Where the separator is a comma, "1,5" would be split into an entry of 1 and an exit of 5, so
    // the line is then written with the point.
    const QList<TLecturaDatosLector> filas =
        LeerDatosLector(QStringLiteral("1,P2,%1,0").arg(DecimalSeparator() == u',' ? QStringLiteral("1.5") : local), QString(), Buscador());
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas[0].CantidadEntrada, D("1.5"));
}

TEST(LectorDatos, TheReaderFilterSkipsOtherReadersWhereverTheyStand)
{
    // Reader 2 stands before and after reader 3, so stopping at the first other reader would lose
    // the 4. Reader 12 is there to show that the number is compared whole and not by a part of it.
    const QString fichero = QStringLiteral("1,P1,1,0\r\n2,P2,2,0\r\n3,P1,3,0\r\n2,P1,4,0\r\n12,P1,5,0\r\n");
    // The filter is given with spaces around it and must still match "2".
    const QList<TLecturaDatosLector> filtradas = LeerDatosLector(fichero, QStringLiteral(" 2 "), Buscador());
    ASSERT_EQ(filtradas.size(), 2);
    EXPECT_EQ(filtradas[0].CantidadEntrada, D("2"));
    EXPECT_EQ(filtradas[1].CantidadEntrada, D("4"));
    // An empty filter takes every reader, and the CRLF line ends add no empty readings to the
    // five.
    EXPECT_EQ(LeerDatosLector(fichero, QString(), Buscador()).size(), 5);
}

TEST(LectorDatos, ReadingsAreGroupedByProductBatchAndExpiry)
{
    // P2 is read first and the batches of P1 are mixed with barcodes, so both the order and the
    // sums of the result come from the grouping. The line "1,P1 L8,1,1" has two quantities, an
    // incidence, and is still added.
    const QString fichero = QStringLiteral(
        "1,P2 L1 311224,2,0\n"
        "1,P1 L7 311224,2,0\n"
        "1,8412345000270 L7 311224,3,0\n"
        "1,P1 L7 010125,1,0\n"
        "1,P1 L8,0,4\n"
        "1,P1 L8,1,1\n"
        "1,P9,6,0\n");
    // Entries and exits are summed apart and not netted: L8 has 0 + 1 in and 4 + 1 out, which
    // gives 1/5.
    const QList<TFilaLector> grupos = AgruparLecturas(LeerDatosLector(fichero, QString(), Buscador()));
    QStringList texto;
    // A group without expiry leaves its place empty, which shows as the double slash in
    // P1/L8//1/5.
    for (const TFilaLector& g : grupos)
        texto << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(g.Producto, g.Lote, g.FechaCaducidad.isValid() ? g.FechaCaducidad.date().toString(Qt::ISODate) : QString())
                     .arg(g.CantidadEntrada.ToSqlText(), g.CantidadSalida.ToSqlText());
    // The unknown product first (its code empty), then P1 by batch and
    // date: L7 of 2024 read twice (2 and 3 by the barcode) is 5.
    EXPECT_EQ(texto.join(u' ').toStdString(),
              "///6/0 P1/L7/2024-12-31/5/0 P1/L7/2025-01-01/1/0 P1/L8//1/5 P2/L1/2024-12-31/2/0");
    // No readings give no groups, not one group of zeros.
    EXPECT_TRUE(AgruparLecturas({}).isEmpty());
}

TEST(LectorDatos, TheFileReadMovesToOkBesideIt)
{
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("Lector.txt"));
    // The first pass finds no Ok folder, so the move has to create it; the second finds a file of
    // the same name already there and must replace it.
    for (int vez = 0; vez < 2; ++vez) {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(vez == 0 ? "1,P1,1,0\n" : "1,P1,2,0\n");
        // Closing writes the buffered bytes out before the file is moved.
        f.close();
        ASSERT_TRUE(MoverFicheroLeido(fichero));
        EXPECT_FALSE(QFileInfo::exists(fichero));
    }
    // The second replaced the first.
    QFile ok(dir.filePath(QStringLiteral("Ok/Lector.txt")));
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    EXPECT_EQ(ok.readAll(), QByteArray("1,P1,2,0\n"));
    // A file that is not there is reported by the result, false, and not by an exception.
    EXPECT_FALSE(MoverFicheroLeido(dir.filePath(QStringLiteral("no-existe.txt"))));
}

// ------------------------------------------------------------ pallets

QString Sscc(qint64 serie) { return GenerarSSCC(QStringLiteral("12345"), serie); }

std::optional<TPaletProduccion> Palet(const QString& sscc)
{
    // Plays production's table of pallets: serial 1 is P1 with an expiry, serial 2 is P2 without
    // one, and any other code gives nullopt. The spaces around " P1 " and after the description
    // are there for the trimming check at the end of the matching test.
    TPaletProduccion p;
    p.Descripcion = QStringLiteral("Palet de tornillos ");
    p.CantPorPalet = D("40");
    if (sscc == Sscc(1)) {
        p.Producto = QStringLiteral(" P1 ");
        p.Lote = QStringLiteral("L7");
        p.FechaCaducidad = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
        return p;
    }
    if (sscc == Sscc(2)) {
        p.Producto = QStringLiteral("P2");
        p.Lote = QStringLiteral("L1");
        return p;
    }
    return std::nullopt;
}

// Each reading as name of its SSCC (S1, S2, S3 the serials, M the wrong
// check digit), matched line, duplicate mark, count and incidence.
QString Resumen(const TResultadoPalets& r)
{
    // One is added to the right check digit, modulo 10 so that a 9 becomes 0 and the code keeps
    // its 18 digits.
    const QString malo = Sscc(1).left(17) + QString::number((Sscc(1).right(1).toInt() + 1) % 10);
    QStringList t;
    for (const TLecturaPalet& p : r.Lecturas) {
        QString nombre = p.SSCC;
        // A code that matches none of the known ones stays as it is, so a reading whose SSCC was
        // left empty shows nothing before the first bar.
        for (int i = 1; i <= 3; ++i)
            if (p.SSCC == Sscc(i)) nombre = QStringLiteral("S%1").arg(i);
        if (p.SSCC == malo) nombre = QStringLiteral("M");
        t << QStringLiteral("%1|%2|%3|%4|%5").arg(nombre).arg(p.LiniaDocumento).arg(int(p.Duplicado)).arg(p.CantPalets).arg(p.Incidencia);
    }
    return t.join(QStringLiteral(" ; "));
}

TEST(LectorPalets, ReadingsAreCheckedLookedUpAndMatchedToTheLines)
{
    // The order is the reverse of the SSCCs', so a result sorted by line would differ from one
    // sorted by SSCC. Each line agrees with the 40 units of a pallet: 2 pallets and 80, 1 pallet
    // and 40. The P2 line has no expiry, like the pallet of serial 2.
    const QList<TLineaDocumentoPalet> lineas = {
        {QStringLiteral("P2"), QStringLiteral("L1"), {}, D("2"), D("80"), 10000},
        {QStringLiteral("P1"), QStringLiteral("L7"), QDateTime(QDate(2025, 3, 31), QTime(0, 0)), D("1"), D("40"), 20000},
    };
    // It must be worked out as in Resumen, which writes M only for this very code.
    const QString malo = Sscc(1).left(17) + QString::number((Sscc(1).right(1).toInt() + 1) % 10);
    // These texts are compared letter by letter with the program's messages, spelling included, so
    // they change only together with them.
    const QString noExiste = QString::fromUtf8("No Existe nigún palet con este código");
    const QString incorrecto = QString::fromUtf8("Código SSCC Incorrecto");
    const struct {
        QString Fichero;
        QString Esperado;
        bool Incidencias;
    } casos[] = {
        // A pallet of line 20000, no incidence.
        {QStringLiteral("00") + Sscc(1) + QStringLiteral(",1"), QStringLiteral("S1|20000|0|1|"), false},
        // 19 digits after "00": cut to 18.
        {QStringLiteral("00") + Sscc(1) + QStringLiteral("5,1"), QStringLiteral("S1|20000|0|1|"), false},
        // Read twice: the second a duplicate.
        {QStringLiteral("00%1,1\n00%1,1").arg(Sscc(2)), QStringLiteral("S2|10000|0|1| ; S2|10000|1|1|Lectura Duplicada"), true},
        // A cancelling reading after a duplicate takes back the duplicate:
        // the good reading stays.
        {QStringLiteral("00%1,1\n00%1,1\n00%1,-1").arg(Sscc(2)), QStringLiteral("S2|10000|0|1|"), false},
        // A cancel of a single reading leaves none.
        {QStringLiteral("00%1,1\r\n00%1,-1\r\n").arg(Sscc(2)), QString(), false},
        // A wrong check digit is told and still looked up.
        {QStringLiteral("00") + malo + QStringLiteral(",1"), QStringLiteral("M|-1|0|1|") + incorrecto + QStringLiteral(", ") + noExiste, true},
        {QStringLiteral("01") + Sscc(1) + QStringLiteral(",1"),
         QStringLiteral("|-1|0|1|01") + Sscc(1) + QString::fromUtf8(": El Código de barras debe empezar por 00, ") + incorrecto +
             QStringLiteral(", ") + noExiste,
         true},
        {QStringLiteral("00123,1"),
         QStringLiteral("|-1|0|1|123: Longitud Incorrecta del Codigo, ") + incorrecto + QStringLiteral(", ") + noExiste, true},
        // A count other than 1 on a first reading.
        {QStringLiteral("00") + Sscc(1) + QStringLiteral(",2"), QStringLiteral("S1|-1|0|2|Valor en \"Cant. Palets Incorrecta\": 2"), true},
        // A pallet not found; an empty code is no reading.
        {QStringLiteral("00") + Sscc(3) + QStringLiteral(",1\n,1\n"), QStringLiteral("S3|-1|0|1|") + noExiste, true},
        // Sorted by SSCC.
        {QStringLiteral("00%1,1\n00%2,1").arg(Sscc(2), Sscc(1)), QStringLiteral("S1|20000|0|1| ; S2|10000|0|1|"), false},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Fichero.toStdString());
        // The matching takes the lines and the lookup as arguments, so each case starts from
        // nothing and no reading is carried to the next.
        const TResultadoPalets r = LeerPalets(k.Fichero, lineas, Palet);
        EXPECT_EQ(Resumen(r).toStdString(), k.Esperado.toStdString());
        // The flag follows the readings that are left: once the duplicate is taken back its
        // incidence no longer counts.
        EXPECT_EQ(r.HayIncidencias, k.Incidencias);
    }
    // Only the P2 line is given, so the pallet of P1 is found by the lookup and still belongs to
    // no line.
    const TResultadoPalets fuera = LeerPalets(QStringLiteral("00") + Sscc(1) + QStringLiteral(",1"), {lineas[0]}, Palet);
    EXPECT_EQ(Resumen(fuera).toStdString(),
              QString::fromUtf8("S1|-1|0|1|Este Producto no esta en el Documento a servir (Traspaso, Albarán, ...)").toStdString());
    // The pallet's texts come trimmed.
    const TResultadoPalets uno = LeerPalets(QStringLiteral("00") + Sscc(1) + QStringLiteral(",1"), lineas, Palet);
    ASSERT_EQ(uno.Lecturas.size(), 1);
    // Palet gives " P1 "; without the trimming this pallet would not equal the P1 of the
    // document's line.
    EXPECT_EQ(uno.Lecturas[0].Producto, QStringLiteral("P1"));
    EXPECT_EQ(uno.Lecturas[0].Descripcion, QStringLiteral("Palet de tornillos"));
    EXPECT_EQ(uno.Lecturas[0].CantPorPalet, D("40"));
}

TEST(LectorPalets, WithoutTheProductionLookupNoPalletIsFound)
{
    // The lookup is held for the whole process, so it is emptied first in case something
    // registered one before.
    RegistrarBuscarPaletSSCC({});
    // No connection is needed: with nothing registered there is no lookup to use it, and the one
    // registered below ignores it.
    TkxConnection* ninguna = nullptr;
    EXPECT_FALSE(BuscarPaletSSCC(ninguna, 1, Sscc(1)).has_value());
    // Only company 1 has pallets here, so the refusal for company 2 shows that the company reaches
    // the registered function.
    RegistrarBuscarPaletSSCC([](TkxConnection*, int empresa, const QString& sscc) {
        return empresa == 1 ? Palet(sscc) : std::nullopt;
    });
    EXPECT_TRUE(BuscarPaletSSCC(ninguna, 1, Sscc(1)).has_value());
    EXPECT_FALSE(BuscarPaletSSCC(ninguna, 2, Sscc(1)).has_value());
    // Leaves nothing registered for the tests that run later in this process.
    RegistrarBuscarPaletSSCC({});
}

// ------------------------------------------------------------ the product list and labels

TEST(ListaLector, ALineIsTheBarcodeInFifteenThenTheName)
{
    // A blank barcode gives its place to the product code. Whatever stands there is padded or cut
    // to 15: the 20 letters stop at O and the name X follows at once. The name is cut too, 51
    // characters to 48, which makes a line of 63.
    const struct {
        const char* CodBarras;
        const char* Codigo;
        const char* Nombre;
        const char* Linea;
    } casos[] = {
        {"8412345000270", "P1", "Tornillo 6m", "8412345000270  Tornillo 6m"},
        {"  ", "P2", "Tuerca", "P2             Tuerca"},
        {"", "ABCDEFGHIJKLMNOPQRST", "X", "ABCDEFGHIJKLMNOX"},
        {"1234567890123456789", "P3", "Nombre de cincuenta y dos caracteres para cortarlo!", "123456789012345Nombre de cincuenta y dos caracteres para cortar"},
    };
    for (const auto& k : casos) {
        const QString linea = LineaProductoLector(QString::fromLatin1(k.CodBarras), QString::fromLatin1(k.Codigo),
                                                  QString::fromLatin1(k.Nombre));
        EXPECT_EQ(linea.toStdString(), std::string(k.Linea));
    }
    // 13 digits and an 11-character name: 26 characters.
    EXPECT_EQ(LineaProductoLector(QStringLiteral("8412345000270"), QStringLiteral("P1"), QStringLiteral("Tornillo 6m")).size(), 26);
    // "Ñ" is one byte in the file, read back by iconv.
    const QByteArray bytes = ToWindows1252(LineaProductoLector(QString(), QStringLiteral("P"), QString::fromUtf8("AÑO")));
    // 15 for the code and 3 for the name; in UTF-8 the "Ñ" would take two bytes and the count
    // would be 19.
    EXPECT_EQ(bytes.size(), 18);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(bytes);
    // iconv reads until its input ends, so without closing the channel it would not finish and the
    // wait would run to its time-out.
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), QString::fromUtf8("P              AÑO"));
}

TEST(EtiquetasTraspaso, LabelsAreTheUnitsRoundedAndTheTextsTrimmed)
{
    // Units are rounded to the nearest whole, 12.6 to 13 and 12.4 to 12, and a negative count
    // gives 0 labels. A line without description or not marked for printing gives 0 whatever its
    // units.
    const struct {
        const char* Unidades;
        const char* Descripcion;
        bool Imprimir;
        int Etiquetas;
    } casos[] = {{"12.6", "Tornillos", true, 13}, {"12.4", "Tornillos", true, 12}, {"5", "", true, 0},
                 {"5", "Tornillos", false, 0},    {"0.4", "Tornillos", true, 0},  {"-3", "Tornillos", true, 0}};
    for (const auto& k : casos)
        EXPECT_EQ(EtiquetasLinea(D(k.Unidades), QString::fromLatin1(k.Descripcion), k.Imprimir), k.Etiquetas) << k.Unidades;
    // The expiry is written ddmmyy, as in the readings file: 31 March 2025 is 310325.
    EXPECT_EQ(ProductoLoteYFechaCaducidad(QStringLiteral("P1"), QStringLiteral("L7"), QDateTime(QDate(2025, 3, 31), QTime(0, 0))),
              QStringLiteral("P1 L7 310325"));
    // Without a batch there is no space left after the product.
    EXPECT_EQ(ProductoYLote(QStringLiteral("P1"), QString()), QStringLiteral("P1"));
    EXPECT_EQ(ProductoYLote(QStringLiteral("P1"), QStringLiteral("L7")), QStringLiteral("P1 L7"));
    // A number of copies out of range falls back to 1 and is not brought to the nearest limit: 150
    // gives 1, not 100.
    for (const auto& [copias, esperadas] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{100, 100}, std::pair{150, 1}})
        EXPECT_EQ(CopiasImpresion(copias), esperadas) << copias;
}

// ------------------------------------------------------------ the find text

TEST(BuscarTexto, WordsInTheirOrderAnywhereWithTheWildcardsEscaped)
{
    // Spaces and "*" both part the words, and runs of them count once. A "%", "_" or backslash
    // typed by the user is escaped with a backslash so that it matches itself: 50% gives 50\%
    // between two wildcards. Blank text gives an empty pattern and not a lone "%".
    const struct {
        const char* Texto;
        const char* Patron;
    } casos[] = {{"", ""},           {"   ", ""},          {"T1", "%T1%"},         {"camion  rojo", "%camion%rojo%"},
                 {"a*b", "%a%b%"},   {"50%", "%50\\%%"},   {"A_1", "%A\\_1%"},     {"c:\\x", "%c:\\\\x%"}};
    for (const auto& k : casos) EXPECT_EQ(PatronBuscarTexto(QString::fromLatin1(k.Texto)).toStdString(), std::string(k.Patron)) << k.Texto;
}

// ------------------------------------------------------------ the reader's program

TEST(ProgramaLector, AProgramPastItsTimeIsEndedAndTold)
{
    QTemporaryDir dir;
    const QString programa = dir.filePath(QStringLiteral("lector.sh"));
    QFile f(programa);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Thirty seconds is far beyond the 300 ms allowed below, so the script cannot end by itself
    // before the time-out.
    f.write("#!/bin/sh\nsleep 30\n");
    f.close();
    // Without the owner's execute permission the script would be refused as no program, and the
    // time-out would not be reached.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QElapsedTimer reloj;
    reloj.start();
    try {
        EjecutarProgramaLector(programa, {}, 300);
        // Reached only when the call returns normally, which would mean that the time-out was not
        // raised.
        ADD_FAILURE() << "no time-out";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("El programa no ha terminado a tiempo"))) << e.Message().toStdString();
    }
    // The wide margin allows for a slow machine and is still well under 30 seconds, so it proves
    // that the call did not wait for the script.
    EXPECT_LT(reloj.elapsed(), 10000);
    // A cancel from the wait window ends it too.
    EXPECT_THROW(EjecutarProgramaLector(programa, {}, 20000, [] { return false; }), EStop);
    // A path that is not an executable file starts nothing.
    EXPECT_THROW(EjecutarProgramaLector(QStringLiteral("sleep"), {}, 1000), EStop);
    // A missing file stops with the same exception class as a program that ran too long, so
    // callers have one kind to catch.
    EXPECT_THROW(EjecutarProgramaLector(dir.filePath(QStringLiteral("no-existe")), {}, 1000), EStop);
    // The bare name is refused though the script exists in the temporary folder; its full path,
    // below, is accepted.
    EXPECT_FALSE(ProgramaEjecutable(QStringLiteral("lector.sh")));
    EXPECT_TRUE(ProgramaEjecutable(programa));
}

} // namespace
