// The codes of the packages of a delivery note: the SSCC built from a
// company prefix and a serial, the check of a typed code and what a label
// prints for a stored code (the GS1 check digit itself is tested with
// AppendEANCheckDigit). Expected codes come from
// python3-stdnum (see the tables).
#include "sales/salesSSCC.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Company prefixes of 4 to 10 digits and serials, with their SSCC: "1", the
// prefix (padded with zeros to 7 digits when shorter; a longer one whole),
// the serial padded with zeros to the 16 - 7 = 9 digits left (16 less the
// prefix's length when longer), then the check digit. Generated once with
//   /usr/bin/python3 -c 'from stdnum import ean
//   w = 16 - len(p) if len(p) > 7 else 9; b = "1" + p.rjust(7, "0") + str(s).rjust(w, "0")
//   print(b + ean.calc_check_digit(b))'
// for each prefix p and serial s.
const struct {
    const char* prefix;
    int64_t serial;
    const char* sscc;
} kSSCCs[] = {
    {"1234", 7, "100012340000000078"},
    {"84123", 123456789, "100841231234567892"},
    {"841234", 1, "108412340000000018"},
    {"1234567", 42, "112345670000000425"},
    {"8412345", 999999999, "184123459999999999"},
    {"8410000", 0, "184100000000000006"},
    {"12345678", 42, "112345678000000421"},
    {"123456789", 42, "112345678900000422"},
    {"1234567890", 12345, "112345678900123459"},
    {"1234567890", 999999, "112345678909999994"},
};

TEST(ComposeSSCCTest, BuildsEighteenDigitsFromPrefixAndSerial)
{
    for (const auto& c : kSSCCs) {
        const QString sscc = ComposeSSCC(QString::fromLatin1(c.prefix), c.serial);
        EXPECT_EQ(sscc, QString::fromLatin1(c.sscc)) << c.prefix << " " << c.serial;
        EXPECT_EQ(sscc.size(), 18);
    }
}

TEST(ComposeSSCCTest, APrefixIsReadAsAWholeNumber)
{
    // Blanks around and leading zeros do not count as digits of the prefix.
    EXPECT_EQ(ComposeSSCC(QStringLiteral(" 1234567 "), 42), QStringLiteral("112345670000000425"));
    EXPECT_EQ(ComposeSSCC(QStringLiteral("0001234567"), 42), QStringLiteral("112345670000000425"));
    for (const char* prefix : {"", "  ", "12a", "-1234567", "1234 567"})
        EXPECT_THROW(ComposeSSCC(QString::fromLatin1(prefix), 42), EConvertError) << prefix;
}

TEST(ComposeSSCCTest, ASerialThatDoesNotFitIsRefusedNamingThePrefixAndTheCounter)
{
    const struct {
        const char* prefix;
        int64_t serial;
        int digits;
    } cases[] = {
        {"1234567", 1000000000, 9},      // a 10-digit serial once gave 19 digits
        {"12345678", 100000000, 8},
        {"1234567890", 1000000, 6},
        {"1234567890123456", 0, 0},
        {"1234567", -1, 9},
    };
    for (const auto& c : cases) {
        try {
            ComposeSSCC(QString::fromLatin1(c.prefix), c.serial);
            ADD_FAILURE() << c.prefix << " " << c.serial << " was not refused";
        } catch (const EStop& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.prefix))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("[EDI - SSCC]"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral(" %1 dígitos").arg(c.digits))) << e.Message().toStdString();
        }
    }
}

TEST(ValidateCodigoEmbalajeTest, AcceptsCodesWhoseCheckDigitHoldsAndEmptyOnes)
{
    EXPECT_NO_THROW(ValidateCodigoEmbalaje(QStringLiteral("112345670000000425"), kTipoCodigoSSCC));
    EXPECT_NO_THROW(ValidateCodigoEmbalaje(QStringLiteral("8412345678905"), kTipoCodigoEAN13));
    for (int tipo : {kTipoCodigoSSCC, kTipoCodigoEAN13}) {
        EXPECT_NO_THROW(ValidateCodigoEmbalaje(QString(), tipo));
        EXPECT_NO_THROW(ValidateCodigoEmbalaje(QStringLiteral("   "), tipo));
    }
}

TEST(ValidateCodigoEmbalajeTest, RefusesAWrongCheckDigitOrLengthWithValorIncorrecto)
{
    const struct {
        const char* code;
        int tipo;
    } cases[] = {
        {"112345670000000426", kTipoCodigoSSCC},   // the SSCC above ending in 6
        {"8412345678906", kTipoCodigoEAN13},       // the EAN-13 above ending in 6
        {"8412345678905", kTipoCodigoSSCC},        // an EAN-13 is no SSCC
        {"112345670000000425", kTipoCodigoEAN13},  // nor an SSCC an EAN-13
        {"11234567000000042", kTipoCodigoSSCC},    // 17 digits
    };
    for (const auto& c : cases) {
        try {
            ValidateCodigoEmbalaje(QString::fromLatin1(c.code), c.tipo);
            ADD_FAILURE() << c.code << " was accepted";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("SSCC: Valor Incorrecto")) << c.code;
        }
    }
    EXPECT_THROW(ValidateCodigoEmbalaje(QStringLiteral("11234567000000042X"), kTipoCodigoSSCC), EConvertError);
}

TEST(EtiquetaCodigoEmbalajeTest, PrintsAValidCodeAsItsOwnSymbologyAndNeverRewritesOne)
{
    const struct {
        const char* code;
        int tipo;
        TEtiquetaCodigo::TSimbologia simbologia;
        const char* datos;
        const char* texto;
    } cases[] = {
        {"112345670000000425", kTipoCodigoSSCC, TEtiquetaCodigo::GS1_128, "00112345670000000425", "(00)112345670000000425"},
        {"8412345678905", kTipoCodigoEAN13, TEtiquetaCodigo::EAN13, "8412345678905", "8412345678905"},
        // A check digit that fails prints its error and no barcode.
        {"112345670000000426", kTipoCodigoSSCC, TEtiquetaCodigo::Ninguna, "", "SSCC: Valor Incorrecto"},
        {"8412345678906", kTipoCodigoEAN13, TEtiquetaCodigo::Ninguna, "", "SSCC: Valor Incorrecto"},
        {"8412345678905", kTipoCodigoSSCC, TEtiquetaCodigo::Ninguna, "", "SSCC: Valor Incorrecto"},
        {"1123456700000004X5", kTipoCodigoSSCC, TEtiquetaCodigo::Ninguna, "",
         "'1123456700000004X5' no es un valor entero válido"},
        {"", kTipoCodigoSSCC, TEtiquetaCodigo::Ninguna, "", ""},
    };
    for (const auto& c : cases) {
        const TEtiquetaCodigo label = EtiquetaCodigoEmbalaje(QString::fromLatin1(c.code), c.tipo);
        EXPECT_EQ(label.Simbologia, c.simbologia) << c.code;
        EXPECT_EQ(label.Datos, QString::fromLatin1(c.datos)) << c.code;
        EXPECT_EQ(label.Texto, QString::fromUtf8(c.texto)) << c.code;
    }
    const TEtiquetaCodigo sscc = EtiquetaCodigoEmbalaje(QStringLiteral("112345670000000425"), kTipoCodigoSSCC);
    EXPECT_EQ(sscc.Datos.size(), 20);
    EXPECT_EQ(sscc.Texto.size(), 22);
}

} // namespace
