// The form 340's records without a database: the checks of a line, the
// encodings of its fields (rates, signed cents, dates, letters) and the
// period code in the identification number.
#include "tax/dm340.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <functional>

// Lets GoogleTest print a QString as readable text when a comparison fails. It must stay outside
// the unnamed namespace, because argument-dependent lookup searches the namespace of QString, the
// global one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(Modelo340Lineas, ChecksOfALine)
{
    // A line that passes the checks; each case alters its own copy, so a message can come only
    // from that change.
    tax::TM340FacturasLin base;
    base.ClaveIdentificacion = 1;
    base.CodigoPais = QStringLiteral("ES");
    base.NIFDeclarado = QStringLiteral("A58818501");
    base.Nombre = QStringLiteral("X");
    base.IdentificacionFactura = QStringLiteral("F-1");
    struct TCaso {
        const char* nombre;
        std::function<void(tax::TM340FacturasLin&)> cambio;
        const char* esperado;
    };
    // An empty expected text means the line is accepted. A NIF of one blank counts as missing, and
    // operation key 12 asks for the means of payment only once FechaCobro is set.
    const TCaso casos[] = {
        {"good", [](tax::TM340FacturasLin&) {}, ""},
        {"no NIF under key 2", [](tax::TM340FacturasLin& l) { l.ClaveIdentificacion = 2; l.NIFPaisResidencia = QStringLiteral(" "); }, "Falta NIF"},
        {"tickets skip all but the cash means",
         [](tax::TM340FacturasLin& l) { l.ClaveOperacion = 9; l.Nombre.clear(); l.NIFDeclarado = QStringLiteral("1"); }, ""},
        {"cash criterion without means",
         [](tax::TM340FacturasLin& l) { l.ClaveOperacion = 12; l.FechaCobro = QDate(2026, 5, 1); },
         "Falta Indicar la cuenta bancaria o el medio utilizado para el cobro/pago de la factura"},
        {"cash criterion without a collection", [](tax::TM340FacturasLin& l) { l.ClaveOperacion = 12; }, ""},
        {"key 6 unchecked", [](tax::TM340FacturasLin& l) { l.ClaveIdentificacion = 6; l.CodigoPais = QStringLiteral("US"); }, ""},
    };
    for (const TCaso& c : casos) {
        tax::TM340FacturasLin l = base;
        c.cambio(l);
        EXPECT_EQ(tax::ValidarLinea340(l), QString::fromUtf8(c.esperado)) << c.nombre;
    }
}

TEST(Modelo340Lineas, EncodingsOfTheFields)
{
    struct TCaso {
        QString obtenido;
        const char* esperado;
    };
    // The parsed result is dereferenced unchecked, so each text given here must be a valid amount.
    const auto m = [](const char* t) { return *Money::FromSqlText(QString::fromLatin1(t)); };
    // Signed fields spend their first position on the sign, N or blank, and the rest on cents:
    // -150.5 in 14 gives N and 0000000015050. Halves round away from zero, so 12.345 and -12.345
    // both give 1235 cents, while -0.004 becomes zero and loses its N. Unsigned fields take a
    // width and a number of decimals and drop the sign: 21 with 5 and 2 gives 02100, and -7.5 with
    // 3 and 0 gives 008. A null date fills with zeros, and key 13 yields a blank.
    const TCaso casos[] = {
        {tax::ImporteSinSigno340(m("21"), 5, 2), "02100"},
        {tax::ImporteConSigno340(m("-150.5"), 14), "N0000000015050"},
        {tax::ImporteConSigno340(m("0"), 14), " 0000000000000"},
        {tax::ImporteConSigno340(m("-0.004"), 14), " 0000000000000"},
        {tax::ImporteConSigno340(m("12.345"), 14), " 0000000001235"},
        {tax::ImporteConSigno340(m("-12.345"), 14), "N0000000001235"},
        {tax::ImporteConSigno340(m("0.005"), 14), " 0000000000001"},
        {tax::ImporteConSigno340(m("-0.005"), 14), "N0000000000001"},
        {tax::ImporteSinSigno340(m("-7.5"), 3, 0), "008"},
        {tax::ImporteSinSigno340(m("2026"), 4, 0), "2026"},
        {tax::ImporteSinSigno340(m("1.2345"), 6, 4), "012345"},
        {tax::ImporteSinSigno340(m("5"), 0, 2), ""},
        {tax::Fecha340(QDate()), "00000000"},
        {tax::Fecha340(QDate(2026, 4, 1)), "20260401"},
        {tax::LetraClaveOperacion340(5) + tax::LetraClaveOperacion340(12) + tax::LetraClaveOperacion340(13), "FZ "},
    };
    for (const TCaso& c : casos) EXPECT_EQ(c.obtenido, QString::fromLatin1(c.esperado));
    QString error;
    // Five decimals in five positions are refused, whereas the zero width above just gives an
    // empty text. Without an exception, error stays empty and the comparison below fails.
    try {
        tax::ImporteSinSigno340(m("1"), 5, 5);
    } catch (const EkxBase& e) {
        error = e.Message();
    }
    EXPECT_EQ(error, QStringLiteral("Demasiados Decimales"));
    // An amount wider than its field would shift every field after it.
    EXPECT_THROW(tax::ImporteConSigno340(m("1000000000000"), 14), EStop);
}

TEST(Modelo340Lineas, PeriodAndIdentificationNumber)
{
    tax::TEstructuraModelo340 e;
    e.Ejercicio = 2024;
    e.NumeroSecuencia = 12;
    // A quarter becomes its last month, in either letter case, and a month stays as it is.
    const char* const casos[][2] = {{"1T", "03"}, {"2t", "06"}, {"3T", "09"}, {"4T", "12"}, {"05", "05"}};
    for (const auto& c : casos) {
        e.SetPeriodo(QString::fromLatin1(c[0]));
        EXPECT_EQ(e.Periodo, QString::fromLatin1(c[1]));
        // The number joins 340, the year, the period and the sequence padded to four digits: 1T
        // gives 3402024030012.
        EXPECT_EQ(e.Justificante(), QStringLiteral("3402024") + QString::fromLatin1(c[1]) + QStringLiteral("0012"));
    }
    // A line number left-aligned in 18 positions.
    tax::TM340FacturasLin l;
    l.NumeroRegistro = 7;
    // mid counts from zero, so 217 is the record's position 218 and the field ends at 235.
    EXPECT_EQ(e.RegistroLinea(l).mid(217, 18), QStringLiteral("7") + QString(17, u' '));
}

} // namespace
