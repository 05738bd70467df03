// The price formulas: each row is a call written as the formula's name and
// its arguments (a discount list in brackets, ";" between discounts), the
// company's "sale prices include VAT" option, and the expected result.
#include "products/kxPrecios.h"

#include "products/productsOptions.h"

#include <QHash>
#include <functional>
#include <gtest/gtest.h>

using namespace products;

namespace {

// The call is plain text taken apart at run time, so the compiler checks neither the formula's
// name nor the number and order of its arguments. A mistake in a row shows up when the test runs.
struct Case {
    bool ivaIncluido;
    const char* call;
    const char* expected;
};

// An unreadable number marks the test as failed and the run goes on with a default Money. The
// check is EXPECT_TRUE because the fatal ASSERT macros cannot be used in a function that returns a
// value.
Money M(const QString& text)
{
    const auto m = Money::FromSqlText(text);
    EXPECT_TRUE(m.has_value()) << text.toStdString();
    return m.value_or(Money());
}

// "[10;5]" becomes the discounts 10 and 5, in that order. The first and last characters are
// dropped without a look at what they are, so the brackets must be there.
QList<Money> List(QString text)
{
    text = text.mid(1, text.size() - 2);
    QList<Money> out;
    // Splitting an empty text gives one empty piece, not none. Without this test "[]" would hand
    // an empty number to M and fail, instead of meaning no discounts.
    if (!text.isEmpty())
        for (const QString& d : text.split(u';')) out << M(d);
    return out;
}

// Unreadable text gives 0 without a failure, and the cast wraps, so -1 would become 255.
// ClampRedondeo is therefore given the int itself below. The small number read here differs by
// formula: a rounding mode or margin type for the sale price formulas, but a count of decimals for
// CalcImporteLinea and CalcCuotasImpuestos.
uint8_t B(const QString& text) { return static_cast<uint8_t>(text.toInt()); }

QString Text(Money m) { return m.ToSqlText(); }

// Runs a call written "Name(a, b, [c;d])" and gives its result as text.
QString Call(const QString& call)
{
    using A = QStringList;
    // The table is built on the first call and kept for the later ones. Its lambdas pick the
    // arguments by position, so a row must give as many as its formula reads; an index past the
    // end of the list is not checked in a release build. A new formula needs an entry here before
    // a row can name it.
    static const QHash<QString, std::function<QString(const A&)>> formulas{
        {"CalcPrecioVentaMargenVenta", [](const A& a) { return Text(CalcPrecioVentaMargenVenta(B(a[0]), M(a[1]), M(a[2]), M(a[3]))); }},
        {"CalcPrecioVentaMargenCoste", [](const A& a) { return Text(CalcPrecioVentaMargenCoste(B(a[0]), M(a[1]), M(a[2]), M(a[3]))); }},
        {"CalcPrecioVentaFromCoste",
         [](const A& a) { return Text(CalcPrecioVentaFromCoste(B(a[0]), B(a[1]), M(a[2]), M(a[3]), M(a[4]))); }},
        {"CalcMargenSobreVenta", [](const A& a) { return Text(CalcMargenSobreVenta(M(a[0]), M(a[1]))); }},
        {"CalcMargenSobreCoste", [](const A& a) { return Text(CalcMargenSobreCoste(M(a[0]), M(a[1]))); }},
        {"CalcMargenPct", [](const A& a) { return Text(CalcMargenPct(B(a[0]), M(a[1]), M(a[2]))); }},
        {"ApplyDescuentos", [](const A& a) { return Text(ApplyDescuentos(List(a[0]), M(a[1]))); }},
        {"ApplyDescuentosRounded",
         [](const A& a) { return Text(ApplyDescuentosRounded(B(a[0]), List(a[1]), M(a[2]), M(a[3]))); }},
        {"CalcImporteLinea",
         [](const A& a) {
             // The fifth argument is added after the discounts and after the sixth divided by the
             // seventh, where a seventh of 0 leaves the amount undivided. For "3, [5;21;0],
             // -23.6558, -44.596, -1.9778, 7, 3" the product is about 1054.95, 791.74 after
             // discounts and 1847.40 after 7/3; adding -1.9778 gives 1845.423. If the third
             // argument is 0 the result is 0, even with 3.456 to add.
             return Text(CalcImporteLinea(B(a[0]), List(a[1]), M(a[2]), M(a[3]), M(a[4]), M(a[5]), M(a[6])));
         }},
        {"CalcImporteDescuentos", [](const A& a) { return Text(CalcImporteDescuentos(B(a[0]), List(a[1]), M(a[2]))); }},
        {"CalcCuotasImpuestos", [](const A& a) { return Text(CalcCuotasImpuestos(B(a[0]), M(a[1]), M(a[2]), M(a[3]))); }},
        {"CalcTotalFactura", [](const A& a) { return Text(CalcTotalFactura(M(a[0]), M(a[1]), M(a[2]), M(a[3]), M(a[4]))); }},
        {"CalcCreditoDisponible",
         [](const A& a) {
             // The six middle amounts are subtracted from the first and the last one is added
             // back: 1000 - 100 - 50 - 25 - 10 - 5 - 1 = 809, and 809 + 30 = 839.
             return Text(CalcCreditoDisponible(M(a[0]), M(a[1]), M(a[2]), M(a[3]), M(a[4]), M(a[5]), M(a[6]), M(a[7])));
         }},
        {"CalcVariacionPct", [](const A& a) { return Text(CalcVariacionPct(M(a[0]), M(a[1]))); }},
        {"CalcBaseFromPrecioConIVA",
         [](const A& a) { return Text(CalcBaseFromPrecioConIVA(M(a[0]), M(a[1]), M(a[2]), M(a[3]))); }},
        {"CalcPrecioConIVA", [](const A& a) { return Text(CalcPrecioConIVA(M(a[0]), M(a[1]), M(a[2]), M(a[3]))); }},
        {"CalcPrecioConIVARounded",
         [](const A& a) { return Text(CalcPrecioConIVARounded(B(a[0]), M(a[1]), M(a[2]), M(a[3]), M(a[4]))); }},
        {"SameImporte", [](const A& a) { return QString::fromLatin1(SameImporte(a[0].toDouble(), a[1].toDouble()) ? "true" : "false"); }},
        {"ClampRedondeo", [](const A& a) { return QString::number(ClampRedondeo(a[0].toInt())); }},
    };
    // The 2 taken off the length is for the two parentheses, so nothing may follow the closing
    // one. Arguments are split at a comma plus a space: "1,2" would stay one argument. Discounts
    // use ";" so that a whole list arrives as a single argument.
    const qsizetype open = call.indexOf(u'(');
    const QString name = call.left(open);
    const QStringList args = call.mid(open + 1, call.size() - open - 2).split(QStringLiteral(", "));
    const auto formula = formulas.constFind(name);
    // An unknown name has to stop here, since the end iterator must not be dereferenced. The empty
    // text returned then also fails the comparison in Check, so such a row reports two failures.
    if (formula == formulas.constEnd()) {
        ADD_FAILURE() << "no formula " << name.toStdString();
        return {};
    }
    return (*formula)(args);
}

// The expected text as the results are written ("15.1250" as "15.125").
QString Expected(const char* text)
{
    const QString t = QString::fromLatin1(text);
    // Both sides are written by ToSqlText, so "20.0000" and "20" are the same expectation and a
    // row cannot test how many zeros a result carries. Text that is not an amount, such as "true"
    // for SameImporte, is compared as it stands.
    const auto m = Money::FromSqlText(t);
    return m ? m->ToSqlText() : t;
}

// The VAT option lives in options shared by the whole process. They are saved before a test and
// put back after it, even when a row has failed, so that tests run later do not inherit the last
// row's setting.
class PriceFormulas : public ::testing::Test {
protected:
    void SetUp() override { saved = ProductsOptions(); }
    void TearDown() override { ProductsOptions() = saved; }
    void Check(const Case& c)
    {
        // The option must be set before Call runs the formula, and it is set for false as well as
        // true, so the rows can be reordered freely. With false the sale price formulas ignore
        // their VAT argument: cost 10, margin 20 and VAT 21 give 12.5.
        ProductsOptions().PrecioVentaIVAIncluido = c.ivaIncluido;
        EXPECT_EQ(Call(QString::fromLatin1(c.call)).toStdString(), Expected(c.expected).toStdString())
            << c.call << (c.ivaIncluido ? " with VAT included" : "");
    }
    // This must be a copy: a reference would follow the changes and restore nothing.
    TProductsOptions saved;
};

// The cases the formulas' own statement gives.
TEST_F(PriceFormulas, StatedCases)
{
    // A margin on sale divides by what is left, 10 / (1 - 0.20) = 12.5, so 100 or more has no
    // price and gives 0, as does a negative margin. A margin on cost multiplies, 10 × 1.25 = 12.5.
    // For negative amounts the margins divide by the absolute value, -2 / 10 = -20 %, while
    // CalcVariacionPct keeps the sign of its base: 180 / -100 = -180 %. The last percentage of
    // CalcPrecioConIVA applies to the price with both taxes: 126.2 × 1.01 = 127.462.
    const Case cases[] = {
        // 12.5000 with 21 % VAT is 15.1250, then the rounding mode.
        {true, "CalcPrecioVentaMargenVenta(0, 10, 20, 21)", "15.1250"},
        {true, "CalcPrecioVentaMargenVenta(4, 10, 20, 21)", "15.125"},
        {true, "CalcPrecioVentaMargenVenta(3, 10, 20, 21)", "15.13"},
        {true, "CalcPrecioVentaMargenVenta(5, 10, 20, 21)", "15.10"}, // 302.5 steps of 0.05 go to 302
        {false, "CalcPrecioVentaMargenVenta(0, 10, 20, 21)", "12.5000"},
        {false, "CalcPrecioVentaMargenVenta(0, 10, 99.9999, 0)", "10000000"},
        {false, "CalcPrecioVentaMargenVenta(0, 10, 100, 0)", "0"},
        {false, "CalcPrecioVentaMargenVenta(0, 10, 150, 0)", "0"},
        {false, "CalcPrecioVentaMargenVenta(0, 10, -1, 0)", "0"},
        {true, "CalcPrecioVentaMargenVenta(3, 10, -1, 21)", "0"},
        {false, "CalcPrecioVentaMargenCoste(0, 10, -100, 0)", "0"},
        {false, "CalcPrecioVentaFromCoste(1, 0, 10, 25, 0)", "12.5"},
        {false, "CalcPrecioVentaFromCoste(2, 0, 10, 20, 0)", "12.5"},
        {false, "CalcPrecioVentaFromCoste(0, 0, 10, 20, 0)", "0"},
        {false, "CalcPrecioVentaFromCoste(3, 0, 10, 20, 0)", "0"},
        {false, "CalcMargenSobreVenta(8, 10)", "20.0000"},
        {false, "CalcMargenSobreCoste(8, 10)", "25.0000"},
        {false, "CalcMargenSobreVenta(-8, -10)", "-20.0000"},
        {false, "CalcMargenSobreCoste(-8, -10)", "-25.0000"},
        {false, "CalcMargenSobreVenta(8, 0)", "0"},
        {false, "CalcMargenSobreCoste(0, 10)", "0"},
        {false, "CalcMargenPct(1, 8, 10)", "25"},
        {false, "CalcMargenPct(2, 8, 10)", "20"},
        {false, "CalcMargenPct(0, 8, 10)", "0"},
        {false, "ApplyDescuentos([10;5], 100)", "85.5000"},
        {false, "ApplyDescuentos([], 100)", "100"},
        {false, "ApplyDescuentos([100;5], 100)", "0"},
        {false, "ApplyDescuentos([10;100;5], 100)", "0"},
        {false, "CalcImporteDescuentos(2, [10;5], 100)", "14.50"},
        {false, "CalcImporteDescuentos(2, [0;0], 100)", "0"},
        {false, "CalcImporteDescuentos(2, [], 100)", "0"},
        {false, "CalcImporteDescuentos(2, [10], 0)", "0"},
        {false, "CalcImporteLinea(2, [], 0, 10, 3.456, 1, 0)", "0"},
        {false, "ApplyDescuentosRounded(2, [], 0, 3.456)", "3.46"},
        {false, "ApplyDescuentosRounded(2, [10], 0, 0)", "0"},
        {false, "CalcVariacionPct(5, 0)", "100.0000"},
        {false, "CalcVariacionPct(0, 0)", "0"},
        {false, "CalcVariacionPct(120, 100)", "20.0000"},
        {false, "CalcVariacionPct(80, -100)", "-180.0000"},
        {false, "CalcPrecioConIVA(100, 21, 5.2, 0)", "126.2000"},
        {false, "CalcBaseFromPrecioConIVA(126.2, 21, 5.2, 0)", "100.0000"},
        {false, "CalcPrecioConIVA(100, 21, 5.2, 1)", "127.4620"},
        {false, "CalcBaseFromPrecioConIVA(127.462, 21, 5.2, 1)", "100.0000"},
        // 0.0126 + 0.00312 = 0.0157 before the one rounding (0.01 + 0.00 one by one).
        {false, "CalcCuotasImpuestos(2, 0.06, 21, 5.2)", "0.02"},
        {false, "CalcCuotasImpuestos(2, 0, 21, 5.2)", "0"},
        {false, "CalcTotalFactura(100, 21, 15, 2, 5)", "109"},
        {false, "CalcCreditoDisponible(1000, 100, 50, 25, 10, 5, 1, 30)", "839"},
        {false, "SameImporte(1.00005, 1)", "true"},
        {false, "SameImporte(1, 1.0002)", "false"},
        {false, "ClampRedondeo(5)", "5"},
        {false, "ClampRedondeo(6)", "0"},
        {false, "ClampRedondeo(-1)", "0"},
    };
    // Check uses a non-fatal expectation, so one wrong row does not hide the rows after it.
    for (const Case& c : cases) Check(c);
}

// Further cases computed a second time, from the formulas' written rules,
// with Python's decimal module (0.0001 ROUND_HALF_EVEN for every stored
// intermediate, ROUND_HALF_UP for the decimals, the 0.05 step half to
// even): the output of scripts/price-formula-cases.py pasted as it prints.
TEST_F(PriceFormulas, CasesOfAnIndependentDecimalComputation)
{
    // Many rows sit on or near a tie, where the two rounding rules differ. 10.0002 / 0.8 =
    // 12.50025 is stored as 12.5002, half to even, while a tax of 0.025 becomes 0.03, half away
    // from zero. In mode 5, 15.1252 is 302.504 steps of 0.05 and goes up to 15.15, although the
    // exact half 15.125 goes down to 15.10. Mode 6 is outside the list and acts as mode 0. Unlike
    // a margin on sale, a negative margin on cost is accepted: -246.797 gives -370.
    const Case cases[] = {
        {false, "CalcPrecioVentaMargenVenta(0, 10.0002, 20, 21)", "12.5002"},
        {false, "CalcPrecioVentaMargenVenta(1, 10.0002, 20, 21)", "13"},
        {false, "CalcPrecioVentaMargenVenta(2, 10.0002, 20, 21)", "12.5"},
        {false, "CalcPrecioVentaMargenVenta(3, 10.0002, 20, 21)", "12.5"},
        {false, "CalcPrecioVentaMargenVenta(4, 10.0002, 20, 21)", "12.5"},
        {false, "CalcPrecioVentaMargenVenta(5, 10.0002, 20, 21)", "12.5"},
        {false, "CalcPrecioVentaMargenVenta(6, 10.0002, 20, 21)", "12.5002"},
        {true, "CalcPrecioVentaMargenVenta(0, 10.0002, 20, 21)", "15.1252"},
        {true, "CalcPrecioVentaMargenVenta(1, 10.0002, 20, 21)", "15"},
        {true, "CalcPrecioVentaMargenVenta(2, 10.0002, 20, 21)", "15.1"},
        {true, "CalcPrecioVentaMargenVenta(3, 10.0002, 20, 21)", "15.13"},
        {true, "CalcPrecioVentaMargenVenta(4, 10.0002, 20, 21)", "15.125"},
        {true, "CalcPrecioVentaMargenVenta(5, 10.0002, 20, 21)", "15.15"},
        {true, "CalcPrecioVentaMargenVenta(6, 10.0002, 20, 21)", "15.1252"},
        {false, "CalcPrecioVentaMargenVenta(0, 0.0002, 20, 0)", "0.0002"},
        {true, "CalcPrecioVentaMargenCoste(5, 0.0002, 50, 10)", "0"},
        {false, "CalcPrecioVentaMargenVenta(0, 10.0006, 20, 0)", "12.5008"},
        {true, "CalcPrecioVentaMargenCoste(5, 10.0006, 50, 10)", "16.5"},
        {false, "CalcPrecioVentaMargenVenta(0, -0.0002, 20, 0)", "-0.0002"},
        {true, "CalcPrecioVentaMargenCoste(5, -0.0002, 50, 10)", "0"},
        {false, "CalcPrecioVentaMargenVenta(0, 12.3458, 20, 0)", "15.4322"},
        {true, "CalcPrecioVentaMargenCoste(5, 12.3458, 50, 10)", "20.35"},
        {false, "CalcPrecioVentaMargenVenta(0, 19.99, 20, 0)", "24.9875"},
        {true, "CalcPrecioVentaMargenCoste(5, 19.99, 50, 10)", "33"},
        {true, "CalcPrecioVentaMargenVenta(3, -50.7832, 53.7969, 10)", "-120.9"},
        {true, "CalcPrecioVentaMargenCoste(3, -50.7832, 147.103, 10)", "-138.04"},
        {false, "CalcPrecioVentaMargenVenta(1, -112.5301, 88.3648, 0)", "-967"},
        {false, "CalcPrecioVentaMargenCoste(1, -112.5301, 160.4426, 0)", "-293"},
        {true, "CalcPrecioVentaMargenVenta(4, -26.3185, 4.7468, 4)", "-28.735"},
        {true, "CalcPrecioVentaMargenCoste(4, -26.3185, 298.3387, 4)", "-109.03"},
        {false, "CalcPrecioVentaMargenVenta(0, 387.0568, 61.1885, 21)", "997.2735"},
        {false, "CalcPrecioVentaMargenCoste(0, 387.0568, 103.9325, 21)", "789.3346"},
        {false, "CalcPrecioVentaMargenVenta(1, 252.2831, 34.5051, 10)", "385"},
        {false, "CalcPrecioVentaMargenCoste(1, 252.2831, -246.797, 10)", "-370"},
        {false, "CalcPrecioVentaMargenVenta(5, 462.9602, 20.1157, 10)", "579.55"},
        {false, "CalcPrecioVentaMargenCoste(5, 462.9602, 294.6368, 10)", "1827"},
        {true, "CalcPrecioVentaMargenVenta(5, -257.2391, 60.4055, 21)", "-786.1"},
        {true, "CalcPrecioVentaMargenCoste(5, -257.2391, 4.944, 21)", "-326.65"},
        {false, "CalcPrecioVentaMargenVenta(3, 432.2099, 99.6962, 4)", "142267.91"},
        {false, "CalcPrecioVentaMargenCoste(3, 432.2099, 150.1018, 4)", "1080.96"},
        {false, "CalcMargenSobreVenta(-106.7655, 69.8115)", "252.934"},
        {false, "CalcMargenSobreCoste(-106.7655, 69.8115)", "-165.3877"},
        {false, "CalcMargenSobreVenta(-100.4581, -121.3685)", "-17.2289"},
        {false, "CalcMargenSobreCoste(-100.4581, -121.3685)", "-20.815"},
        {false, "CalcMargenSobreVenta(-68.8843, -167.142)", "-58.787"},
        {false, "CalcMargenSobreCoste(-68.8843, -167.142)", "-142.6416"},
        {false, "CalcMargenSobreVenta(-17.3681, 7.0836)", "345.1875"},
        {false, "CalcMargenSobreCoste(-17.3681, 7.0836)", "-140.7851"},
        {false, "CalcMargenSobreVenta(7.0773, -152.6767)", "-104.6355"},
        {false, "CalcMargenSobreCoste(7.0773, -152.6767)", "2257.2733"},
        {false, "CalcMargenSobreVenta(75.6739, 2.283)", "-3214.6693"},
        {false, "CalcMargenSobreCoste(75.6739, 2.283)", "-96.9831"},
        {false, "ApplyDescuentos([], -490.4333)", "-490.4333"},
        {false, "ApplyDescuentosRounded(2, [], -490.4333, 3.7983)", "-486.64"},
        {false, "CalcImporteDescuentos(2, [], -490.4333)", "0"},
        {false, "ApplyDescuentos([0;12.5], -708.3738)", "-619.8271"},
        {false, "ApplyDescuentosRounded(2, [0;12.5], -708.3738, 1.4279)", "-618.4"},
        {false, "CalcImporteDescuentos(2, [0;12.5], -708.3738)", "-88.54"},
        {false, "ApplyDescuentos([0;33.3333;5], -801.2383)", "-507.4511"},
        {false, "ApplyDescuentosRounded(4, [0;33.3333;5], -801.2383, 0.3462)", "-507.1049"},
        {false, "CalcImporteDescuentos(4, [0;33.3333;5], -801.2383)", "-293.7872"},
        {false, "ApplyDescuentos([12.5;5], 477.3458)", "396.7937"},
        {false, "ApplyDescuentosRounded(2, [12.5;5], 477.3458, -1.3002)", "395.49"},
        {false, "CalcImporteDescuentos(2, [12.5;5], 477.3458)", "80.56"},
        {false, "ApplyDescuentos([12.5], -687.1478)", "-601.2543"},
        {false, "ApplyDescuentosRounded(3, [12.5], -687.1478, 3.1067)", "-598.148"},
        {false, "CalcImporteDescuentos(3, [12.5], -687.1478)", "-85.894"},
        {false, "ApplyDescuentos([], -31.0134)", "-31.0134"},
        {false, "ApplyDescuentosRounded(4, [], -31.0134, -3.1669)", "-34.1803"},
        {false, "CalcImporteDescuentos(4, [], -31.0134)", "0"},
        {false, "CalcImporteLinea(0, [33.3333;21;7.25], -39.1898, -63.1793, 0, 7, 3)", "2822"},
        {false, "CalcImporteLinea(4, [10], 47.0588, 47.8523, 0, 7, 3)", "4728.9308"},
        {false, "CalcImporteLinea(0, [33.3333], -14.0178, 68.8728, 1.8506, 1, 0)", "-642"},
        {false, "CalcImporteLinea(3, [5;21;0], -23.6558, -44.596, -1.9778, 7, 3)", "1845.423"},
        {false, "CalcImporteLinea(0, [10;21], -2.6187, -97.5773, 0, 1, 0)", "182"},
        {false, "CalcImporteLinea(1, [], -21.8066, 81.3409, 2.4497, 7, 3)", "-4136.3"},
        {false, "CalcImporteLinea(2, [0;50;7.25], 19.9832, 91.8791, -0.7455, 1, 0)", "850.72"},
        {false, "CalcImporteLinea(2, [7.25], 47.0199, -30.8745, 0, 3, 2)", "-2019.7"},
        {false, "CalcCuotasImpuestos(2, 0.05, 21, 5.2)", "0.01"},
        {false, "CalcCuotasImpuestos(2, 0.05, 10, 0)", "0.01"},
        {false, "CalcCuotasImpuestos(2, 0.25, 21, 5.2)", "0.07"},
        {false, "CalcCuotasImpuestos(2, 0.25, 10, 0)", "0.03"},
        {false, "CalcCuotasImpuestos(2, 2.5, 21, 5.2)", "0.66"},
        {false, "CalcCuotasImpuestos(2, 2.5, 10, 0)", "0.25"},
        {false, "CalcCuotasImpuestos(2, 0.595, 21, 5.2)", "0.16"},
        {false, "CalcCuotasImpuestos(2, 0.595, 10, 0)", "0.06"},
        {false, "CalcCuotasImpuestos(2, -0.125, 21, 5.2)", "-0.03"},
        {false, "CalcCuotasImpuestos(2, -0.125, 10, 0)", "-0.01"},
        {false, "CalcCuotasImpuestos(2, -1211.392, 10, 0)", "-121.14"},
        {false, "CalcCuotasImpuestos(2, 402.8095, 21, 1.4)", "90.23"},
        {false, "CalcCuotasImpuestos(1, 587.506, 0, 5.2)", "30.6"},
        {false, "CalcCuotasImpuestos(1, -703.6637, 0, 1.4)", "-9.9"},
        {false, "CalcCuotasImpuestos(1, -1817.1157, 0, 0.5)", "-9.1"},
        {false, "CalcCuotasImpuestos(2, -1556.6744, 0, 0.5)", "-7.78"},
        {false, "CalcVariacionPct(455.9889, 253.8366)", "79.6388"},
        {false, "CalcVariacionPct(50.3011, -101.6634)", "-149.4781"},
        {false, "CalcVariacionPct(-13.9288, 260.7018)", "-105.3428"},
        {false, "CalcVariacionPct(122.5255, -328.2237)", "-137.3299"},
        {false, "CalcVariacionPct(385.7231, -371.1141)", "-203.9365"},
        {false, "CalcVariacionPct(-212.5893, 120.6108)", "-276.2606"},
        {false, "CalcPrecioConIVA(120.8714, 4, 1.4, -1.916)", "125.379"},
        {false, "CalcPrecioConIVARounded(3, 120.8714, 4, 1.4, -1.916)", "125.379"},
        {false, "CalcBaseFromPrecioConIVA(120.8714, 4, 1.4, -1.916)", "116.5947"},
        {false, "CalcPrecioConIVA(162.8414, 4, 0, 0.8122)", "170.1997"},
        {false, "CalcPrecioConIVARounded(3, 162.8414, 4, 0, 0.8122)", "170.2"},
        {false, "CalcBaseFromPrecioConIVA(162.8414, 4, 0, 0.8122)", "155.7661"},
        {false, "CalcPrecioConIVA(143.4282, 21, 0.5, 0)", "174.2653"},
        {false, "CalcPrecioConIVARounded(3, 143.4282, 21, 0.5, 0)", "174.265"},
        {false, "CalcBaseFromPrecioConIVA(143.4282, 21, 0.5, 0)", "118.0479"},
        {false, "CalcPrecioConIVA(-216.5886, 4, 1.4, -0.3009)", "-228.6015"},
        {false, "CalcPrecioConIVARounded(1, -216.5886, 4, 1.4, -0.3009)", "-228.6"},
        {false, "CalcBaseFromPrecioConIVA(-216.5886, 4, 1.4, -0.3009)", "-205.1911"},
        {false, "CalcPrecioConIVA(-113.3068, 0, 5.2, 0.9593)", "-118.1896"},
        {false, "CalcPrecioConIVARounded(3, -113.3068, 0, 5.2, 0.9593)", "-118.19"},
        {false, "CalcBaseFromPrecioConIVA(-113.3068, 0, 5.2, 0.9593)", "-108.6654"},
        {false, "CalcPrecioConIVA(-185.9488, 0, 1.4, 0)", "-188.5521"},
        {false, "CalcPrecioConIVARounded(4, -185.9488, 0, 1.4, 0)", "-188.5521"},
        {false, "CalcBaseFromPrecioConIVA(-185.9488, 0, 1.4, 0)", "-183.3815"},
    };
    // The discount rows also fix an order of rounding: CalcImporteDescuentos subtracts two amounts
    // that are already rounded. For [12.5;5] on 477.3458 the discounted amount is 396.7937, and
    // 477.35 - 396.79 = 80.56; rounding the difference 80.5521 afterwards would give 80.55.
    for (const Case& c : cases) Check(c);
}

TEST(PriceOptionTexts, AsTheRecordsShowThem)
{
    // The position of a text is the number the formulas take, so the order matters as much as the
    // wording. "2 Decim." is at 3, the mode that turns 15.1252 into 15.13, and the last text is at
    // 5, the highest value ClampRedondeo is shown to keep.
    EXPECT_EQ(OpcionesRedondeo(), (QStringList{"No", "0 Decim.", "1 Decim.", "2 Decim.", "3 Decim.", "5 Centimos"}));
    // The same holds here: type 1 is the margin on cost and type 2 the margin on sale in
    // CalcPrecioVentaFromCoste and CalcMargenPct, and the empty text at 0 gives a result of 0.
    EXPECT_EQ(OpcionesTipoMargen(), (QStringList{"", "Sobre Coste", "Sobre Venta"}));
    EXPECT_EQ(OpcionesBaseCalculo(), (QStringList{"", "Coste Estandard", "Coste Neto", "Ultimo Coste"}));
    // Four decimals is also the precision of the unrounded prices in the tables above, such as
    // 12.5002.
    EXPECT_EQ(DecimalesPrecioCoste, 4);
    EXPECT_EQ(DecimalesPrecioVenta, 4);
}

} // namespace
