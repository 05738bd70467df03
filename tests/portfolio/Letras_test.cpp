// Amounts in words: the rows of the receipts' table, and a sweep of whole
// amounts from 1 to 10^12 compared with python3-num2words (Debian's
// package, lang='es'): every value below 2.000 and a seeded random sample
// above. num2words writes "uno" where an amount reads "un" ("veintiuno" ->
// "veintiun") and "dieciseis" without its accent; those words are mended
// on its side before the texts are compared.
#include "portfolio/Letras.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

using portfolio::TLetras;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString Texto(long double valor, bool masculino = true, const char* moneda = "", const char* centavos = "")
{
    TLetras letras;
    letras.Numero = valor;
    letras.Masculino = masculino;
    letras.Moneda = QString::fromUtf8(moneda);
    letras.Centavos = QString::fromUtf8(centavos);
    return letras.Texto();
}

TEST(Letras, TheReceiptsTable)
{
    struct TCaso {
        long double valor;
        bool masculino;
        const char* moneda;
        const char* centavos;
        const char* texto;
    };
    const TCaso casos[] = {
        {0, true, "", "", ""},
        {0.50L, true, "", "céntimos", "cincuenta céntimos"},
        {0.50L, true, "", "", "cincuenta "},
        {1, true, "euro", "", "un euro"},
        {21, true, "", "", "veintiun "},
        {21, false, "", "", "veintiuna "},
        {100, true, "", "", "cien "},
        {101, true, "", "", "ciento un "},
        {200, true, "", "", "doscientos "},
        {201, false, "", "", "doscientas una "},
        {1000, true, "", "", "mil "},
        {2000, true, "", "", "dos mil "},
        {21000, true, "", "", "veintiun mil "},
        {201000, false, "", "", "doscientas una mil "},
        {1000000, true, "", "", "un millón "},
        {201000000, false, "", "", "doscientos un millones "},
        {1234.56L, true, "euros", "céntimos", "mil doscientos treinta y cuatro euros con cincuenta y seis céntimos"},
        {-7, true, "", "", "siete "},
        {1.999L, true, "", "", "dos "},
        {125.50L, true, "", "", "ciento veinticinco con cincuenta "},
        {1e19L, true, "euros", "", "# # # # # # # # # euros"},
        // The other hundreds of their own and the feminine of them.
        {516, true, "", "", "quinientos dieciséis "},
        {700, false, "", "", "setecientas "},
        {926, true, "", "", "novecientos veintiséis "},
        {31, false, "", "", "treinta y una "},
        // Cents of a value that rounds up to the next whole.
        {9.995L, true, "", "", "diez "},
        {3.005L, true, "", "", "tres con un "},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Texto(c.valor, c.masculino, c.moneda, c.centavos), QString::fromUtf8(c.texto));
    }
    // The absolute value is stored back.
    TLetras letras;
    letras.Numero = -12.5L;
    letras.Texto();
    EXPECT_EQ(letras.Numero, 12.5L);
}

// A receipt's or a cheque's amount of money: rounded to cents on the amount
// itself, so that half a cent, which a binary number holds a little below,
// still rounds up.
TEST(Letras, TheAmountOfMoneyOfAReceiptOrCheque)
{
    const std::pair<const char*, const char*> casos[] = {
        {"121", "ciento veintiun "},
        {"60.5", "sesenta con cincuenta "},
        {"1.005", "un con un "},
        {"2.675", "dos con sesenta y ocho "},
        {"0.0049", ""},
    };
    for (const auto& [importe, texto] : casos)
        EXPECT_EQ(portfolio::ImporteEnLetras(*Money::FromSqlText(QString::fromLatin1(importe))), QString::fromUtf8(texto)) << importe;
}

TEST(Letras, WholeAmountsAgreeWithNum2words)
{
    // num2words' texts of the sweep, one "value|text" a line.
    const QString script = QStringLiteral(
        "import random\n"
        "from num2words import num2words\n"
        "rnd = random.Random(20261219)\n"
        "valores = list(range(1, 2000))\n"
        "valores += [rnd.randrange(2000, 10**6) for _ in range(1500)]\n"
        "valores += [rnd.randrange(10**6, 10**9) for _ in range(1500)]\n"
        "valores += [rnd.randrange(10**9, 10**12 + 1) for _ in range(1500)]\n"
        "valores += [10**6, 2 * 10**6, 21 * 10**6, 10**9, 10**12, 1001000, 1000001, 999999999999]\n"
        "for v in valores:\n"
        "    print('%d|%s' % (v, num2words(v, lang='es')))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lineas = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lineas.size(), 5000);
    int fallos = 0;
    for (const QString& linea : lineas) {
        const qsizetype bar = linea.indexOf(u'|');
        const qint64 valor = linea.left(bar).toLongLong();
        QStringList palabras = linea.mid(bar + 1).split(u' ');
        for (QString& p : palabras) {
            if (p == QLatin1String("uno")) p = QStringLiteral("un");
            else if (p == QLatin1String("veintiuno")) p = QStringLiteral("veintiun");
            else if (p == QLatin1String("dieciseis")) p = QStringLiteral("dieciséis");
        }
        const QString esperado = palabras.join(u' ');
        QString nuestro = Texto(static_cast<long double>(valor));
        ASSERT_TRUE(nuestro.endsWith(u' ')) << valor;
        nuestro.chop(1);
        if (nuestro != esperado && ++fallos <= 10)
            ADD_FAILURE() << valor << ": " << nuestro.toStdString() << " / " << esperado.toStdString();
    }
    EXPECT_EQ(fallos, 0);
}

} // namespace
