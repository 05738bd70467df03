// The EAN-13 codes made for products from the company's manufacturer
// number and an item number: the codes are checked by python-stdnum, and
// what cannot make a 13-digit code is refused with its reason.
#include "products/kxEAN.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

using namespace products;

namespace {

// Each code was built by hand from its parts (manufacturer number with
// leading zeros, item number with leading zeros) and completed and checked
// with Debian's python3-stdnum: stdnum.ean.calc_check_digit gave the last
// digit and stdnum.ean.is_valid accepts the whole code.
TEST(CodigoEAN13, ManufacturerItemAndCheckDigit)
{
    struct Case {
        const char* manufacturer;
        qint64 item;
        int digits;
        const char* code;
    };
    const Case cases[] = {
        {"8412345", 1, 7, "8412345000010"},      // the first number of a new counter
        {"12345", 34, 7, "0012345000348"},       // five digits are padded to seven
        {" 0012345 ", 0, 7, "0012345000003"},    // leading zeros and blanks around
        {"2000000", 99999, 7, "2000000999999"},  // the last item of five digits
        {"841234567", 123, 9, "8412345671234"},  // three item digits left
        {"84", 7, 2, "8400000000079"},           // ten item digits left
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodigoEAN13(QString::fromLatin1(c.manufacturer), c.item, c.digits), QString::fromLatin1(c.code))
            << c.manufacturer << " " << c.item;
}

TEST(CodigoEAN13, RefusesWhatMakesNoThirteenDigitCode)
{
    struct Case {
        const char* manufacturer;
        qint64 item;
        const char* reason;
    };
    const Case cases[] = {
        {"8412345", 100000, "El número de artículo 100000 no cabe en los 5 dígitos"},
        {"8412345", -1, "El número de artículo -1 no cabe"},
        {"84123456", 1, "El \"Código de Fabricante\" debe contener 7 dígitos."},
        {"84A2345", 1, "El \"Código de Fabricante\" (\"84A2345\") no es un número"},
        {"", 1, "El \"Código de Fabricante\" (\"\") no es un número"},
        {"-841234", 1, "no es un número"},
    };
    for (const Case& c : cases) {
        try {
            const QString code = CodigoEAN13(QString::fromLatin1(c.manufacturer), c.item);
            ADD_FAILURE() << c.manufacturer << " " << c.item << " gave " << code.toStdString();
        } catch (const EStop& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.Message().toStdString();
        }
    }
}

} // namespace
