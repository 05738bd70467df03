// A document line's prices and amounts against the same rules computed a
// second time with Python's decimal module (0.0001 ROUND_HALF_EVEN for every
// stored value, ROUND_HALF_UP for the decimals): the rows are the output of
// scripts/sales-line-cases.py pasted as it prints; its first rows are the
// examples of the rules.
#include "documents/kxLineasDocumentos.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

// The parse result is dereferenced without a check, so a literal in the tables has to be decimal
// text that FromSqlText accepts.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

std::string S(Money m) { return m.ToSqlText().toStdString(); }

// Expected values take the same parse and print as the results, so the zeros written at the end of
// a number in a table do not matter: 12.25 and 12.2500 give the same string.
std::string Norm(const char* text) { return S(M(text)); }

// With the VAT-inclusive flag the inclusive price is rounded first and the net price is worked
// back from it: 10.123 at 21 % is 12.2488, rounded to 12.25, and 12.25 / 1.21 gives 10.1240.
// Without the flag the net price stays as given and the inclusive one keeps four decimals,
// 12.2488, whatever the document's decimals.
TEST(LineasVentas, PricesFromANetPrice)
{
    const struct {
        int conIVA, decimales;
        // ipv is an amount per unit, not a percentage, and is taxed along with the price, while
        // iva and re add up into one factor: (100 + 1) × 1.262 = 127.462, rounded to 127.46. Going
        // back, 127.46 / 1.262 − 1 = 99.9984.
        const char *precio, *iva, *re, *ipv, *neto, *conIva;
    } cases[] = {
    {1, 2, "10.123", "21", "0", "0", "10.1240", "12.25"},
    {0, 2, "10.123", "21", "0", "0", "10.123", "12.2488"},
    {1, 2, "100", "21", "5.2", "1", "99.9984", "127.46"},
    {1, 0, "7.35", "10", "0", "0.5", "7.6818", "9"},
    {1, 3, "0.0005", "4", "0", "0", "0.0010", "0.001"},
    {0, 4, "139.5514", "0", "1.4", "2.24", "139.5514", "143.7765"},
    {0, 3, "125.9693", "10", "5.2", "2.16", "125.9693", "147.6050"},
    {1, 1, "167.8099", "0", "0", "2.11", "167.7900", "169.9"},
    {0, 4, "60.5209", "10", "5.2", "3", "60.5209", "73.1761"},
    {1, 4, "7.1422", "4", "5.2", "0.32", "7.1422", "8.1487"},
    {0, 0, "137.5274", "10", "0", "2.96", "137.5274", "154.5361"},
    {0, 0, "67.9274", "10", "0.5", "0.11", "67.9274", "75.1813"},
    {0, 1, "154.3182", "10", "0.5", "2.61", "154.3182", "173.4057"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conIVA << " " << c.decimales << " " << c.precio);
        // The middle member is the exchange rate, held at 1, so the rows vary just the decimals
        // and the VAT-inclusive flag.
        const TMonedaDocumento moneda{static_cast<uint8_t>(c.decimales), 1, c.conIVA != 0};
        const TPreciosLinea p = CalcPreciosLinea(moneda, M(c.precio), M(c.iva), M(c.re), M(c.ipv));
        EXPECT_EQ(S(p.Precio), Norm(c.neto));
        EXPECT_EQ(S(p.PrecioConIVA), Norm(c.conIva));
    }
}

// The first row, step by step: 3 × 10 = 30, less 10 % is 27, less 5 % is 25.65, plus the surcharge
// of 0.50 is 26.15. The discounts amount to 30 − 25.65 = 4.35, and the net price is 26.15 / 3 =
// 8.7167. The net price comes from the final amount, so it carries the surcharge too.
TEST(LineasVentas, AmountsOfALine)
{
    struct Case {
        int decimales;
        double cotizacion;
        const char *precio, *precioConIVA, *cantAFacturar;
        // Percentages applied one after the other to what the previous one left: 2.5 and 3 on 24 ×
        // 1.35 = 32.40 leave 31.59 and then 30.6423, stored as 30.64. A zero between them changes
        // nothing.
        const char* dtos[5];
        // Added to the net amount after the discounts but not to the VAT-inclusive one: the first
        // row has 0.50 here and still expects 0 as ImporteConIVA.
        const char* recargo;
        // Picks units or quantity as the divisor of the net price and the multiplier of the cost.
        // With 1, units count: 30.64 / 24 = 1.2767 and 24 × 0.8 = 19.2000, although the quantity
        // is 2.
        int conUnidadMedida;
        const char *unidadesNeto, *cantidadNeto;
        // Decides only when the net price has no quantity to divide by: 1 takes the price at the
        // exchange rate, 10 × 1.2 = 12.0000, and 0 leaves the previous net price, 7.7777.
        int netoDesdePrecio;
        const char *netoPrevio, *unidades, *cantidad;
        // Switches the unit cost to the manual one: 4 × 2 + 1 of carriage = 9.0000, against 4 × 3
        // + 1 = 13.0000 for the same line with a product. Carriage is added once, not per unit.
        int sinProducto;
        const char *coste, *costeManual, *portes;
        // ImporteConIVA, Importe, ImporteDtos, PrecioNetoDL, ImporteCoste, ImporteDL
        const char* expected[6];
    };
    const Case cases[] = {
    {2, 1, "10", "0", "3", {"10", "5", "0", "0", "0"}, "0.50", 0, "0", "3", 0, "0", "3", "3", 0, "0", "0", "0", {"0", "26.15", "4.35", "8.7167", "0.0000", "26.15"}},
    {2, 0, "10.01", "0", "1", {"0", "0", "0", "0", "0"}, "0", 0, "0", "1", 0, "0", "1", "1", 0, "0", "0", "0", {"0", "10.01", "0", "10.0100", "0.0000", "10.01"}},
    {0, 1.5, "10.01", "0", "1", {"0", "0", "0", "0", "0"}, "0", 0, "0", "1", 0, "0", "1", "1", 0, "0", "0", "0", {"0", "10", "0", "15.0000", "0.0000", "15.00"}},
    {3, 1.5, "10.01", "0", "1", {"0", "0", "0", "0", "0"}, "0", 0, "0", "1", 0, "0", "1", "1", 0, "0", "0", "0", {"0", "10.010", "0", "15.0150", "0.0000", "15.02"}},
    {2, 1, "0", "0", "0", {"0", "0", "0", "0", "0"}, "0", 0, "0", "4", 0, "0", "4", "4", 1, "3", "2", "1", {"0", "0", "0", "0.0000", "9.0000", "0"}},
    {2, 1, "0", "0", "0", {"0", "0", "0", "0", "0"}, "0", 0, "0", "4", 0, "0", "4", "4", 0, "3", "2", "1", {"0", "0", "0", "0.0000", "13.0000", "0"}},
    {2, 1.2, "10", "0", "3", {"0", "0", "0", "0", "0"}, "0", 0, "0", "0", 1, "0", "3", "3", 0, "0", "0", "0", {"0", "30.00", "0", "12.0000", "0.0000", "36.00"}},
    {2, 1, "10", "0", "3", {"0", "0", "0", "0", "0"}, "0", 0, "0", "0", 0, "7.7777", "0", "0", 0, "0", "0", "0", {"0", "30.00", "0", "7.7777", "0.0000", "30.00"}},
    {2, 1, "1.35", "1.6335", "24", {"2.5", "0", "0", "0", "3"}, "0", 1, "24", "2", 0, "0", "24", "2", 0, "0.8", "0", "0", {"37.08", "30.64", "1.76", "1.2767", "19.2000", "30.64"}},
    {2, 1, "1.35", "1.6335", "-24", {"0", "0", "0", "0", "0"}, "0", 1, "-24", "-2", 0, "0", "-24", "-2", 0, "0.8", "0", "0", {"-39.20", "-32.40", "0", "1.3500", "-19.2000", "-32.40"}},
    {2, 1, "35.2904", "42.7014", "98.6183", {"5", "12.25", "0", "7.5", "0"}, "1.09", 1, "404.88", "415.94", 1, "1.1111", "404.88", "415.94", 1, "1.3758", "7.2976", "0.01", {"3247.22", "2684.74", "796.63", "6.6310", "2954.6623", "2684.74"}},
    {2, 166.386, "200.6052", "242.7323", "16.9923", {"7.5", "12.25", "0", "5", "5"}, "0.15", 0, "97.86", "42.05", 0, "1.1111", "97.86", "42.05", 0, "6.9524", "3.7819", "2.42", {"3021.45", "2497.22", "911.67", "9881.1521", "294.7684", "415502.45"}},
    {0, 166.386, "483.6302", "585.1925", "55.4178", {"10", "5", "0", "0", "0"}, "3.55", 0, "281.13", "379.92", 0, "1.1111", "281.13", "379.92", 1, "3.6351", "0.8919", "2.88", {"27728", "22919", "3887", "10037.3782", "341.7306", "3813400.73"}},
    {0, 0, "188.0919", "227.5912", "51.9972", {"7.5", "7.5", "5", "0", "0"}, "0.46", 1, "30.51", "142.4", 1, "1.1111", "30.51", "142.4", 1, "4.5474", "9.8985", "2.81", {"9619", "7950", "1830", "260.5703", "304.8132", "7950"}},
    {2, 1, "34.3016", "41.5049", "62.5592", {"12.25", "33", "5", "12.25", "0"}, "4.87", 1, "379.84", "337.61", 1, "1.1111", "379.84", "337.61", 1, "2.8804", "4.3613", "1.82", {"1272.57", "1056.59", "1094.16", "2.7817", "1658.4162", "1056.59"}},
    {1, 1, "303.1674", "366.8326", "27.5943", {"33", "5", "7.5", "0", "7.5"}, "3.08", 0, "428.56", "376.35", 1, "1.1111", "428.56", "376.35", 1, "0.485", "6.4374", "0.73", {"5512.8", "4559.1", "3809.7", "12.1140", "2423.4455", "4559.1"}},
    {0, 1.5, "263.4908", "318.8239", "171.192", {"10", "10", "0", "7.5", "12.25"}, "4.8", 0, "94.89", "464.92", 0, "1.1111", "94.89", "464.92", 0, "2.0738", "3.0568", "1.63", {"35885", "29661", "15451", "95.6971", "965.7811", "44491.50"}},
    {0, 1, "142.2587", "172.1330", "24.5622", {"5", "7.5", "0", "0", "0"}, "4.93", 0, "235.63", "359.88", 0, "1.1111", "235.63", "359.88", 1, "8.5137", "6.2601", "2.76", {"3715", "3075", "423", "8.5445", "2255.6448", "3075"}},
    {0, 1.5, "458.3454", "554.5979", "9.4637", {"5", "0", "7.5", "0", "10"}, "3.45", 0, "273.81", "325.5", 0, "1.1111", "273.81", "325.5", 0, "6.0308", "7.0262", "1.04", {"4151", "3434", "907", "15.8249", "1964.0654", "5151.00"}},
    {0, 166.386, "127.8316", "154.6762", "84.3149", {"7.5", "7.5", "7.5", "5", "0"}, "4.04", 0, "74.11", "101.33", 0, "1.1111", "74.11", "101.33", 1, "9.13", "6.2859", "1.71", {"9806", "8108", "2674", "13313.5072", "638.6602", "1349057.69"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precio << " x " << c.cantAFacturar << " at " << c.cotizacion);
        TLineaImportes l;
        l.Precio = M(c.precio);
        l.PrecioConIVA = M(c.precioConIVA);
        l.CantAFacturar = M(c.cantAFacturar);
        for (const char* d : c.dtos) l.Dtos << M(d);
        l.ImporteRecargo = M(c.recargo);
        l.ConUnidadMedida = c.conUnidadMedida != 0;
        l.UnidadesNeto = M(c.unidadesNeto);
        l.CantidadNeto = M(c.cantidadNeto);
        l.NetoDesdePrecio = c.netoDesdePrecio != 0;
        // An input here as well as a result: it is the value the line falls back on when its net
        // quantity is zero.
        l.PrecioNetoDL = M(c.netoPrevio);
        l.Unidades = M(c.unidades);
        l.Cantidad = M(c.cantidad);
        l.SinProducto = c.sinProducto != 0;
        l.PrecioCosteDL = M(c.coste);
        l.PrecioCosteManualDL = M(c.costeManual);
        l.CostePortes = M(c.portes);
        // The VAT-inclusive flag is false in all the rows, yet ImporteConIVA is still worked out,
        // from PrecioConIVA and the same discounts.
        const TImportesLinea r = CalcImportesLinea({static_cast<uint8_t>(c.decimales), c.cotizacion, false}, l);
        // Same order as the expected array, which is compared by position; a change in one needs
        // the same change in the other.
        const Money got[] = {r.ImporteConIVA, r.Importe, r.ImporteDtos, r.PrecioNetoDL, r.ImporteCoste, r.ImporteDL};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(S(got[i]), Norm(c.expected[i])) << "result " << i;
    }
}

// Quantity times tax per unit, rounded to the document's decimals with halves away from zero: 3 ×
// 0.125 = 0.375 gives 0.38, and 2.5 × 1 at no decimals gives 3. A negative quantity keeps its
// sign: −9.0058 × 0.1289 gives −1.161.
TEST(LineasVentas, SpecialTaxOfALine)
{
    const struct {
        int decimales;
        const char *cantidad, *ipv, *importe;
    } cases[] = {
    {2, "4", "0.5", "2.00"},
    {2, "3", "0.125", "0.38"},
    {0, "2.5", "1", "3"},
    {3, "1.2345", "0.0005", "0.001"},
    {1, "9.5461", "0.2488", "2.4"},
    {1, "7.009", "0.936", "6.6"},
    {3, "-9.0058", "0.1289", "-1.161"},
    {0, "3.586", "0.2286", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(CalcImporteRecargoLinea(static_cast<uint8_t>(c.decimales), M(c.cantidad), M(c.ipv))), Norm(c.importe))
            << c.cantidad << " x " << c.ipv;
}

// The amount in the company currency has two decimals whatever the
// document's: 10.01 at rate 1.5 is 15.02 with 0 or 3 decimals; rate 0 or 1
// leaves the amount.
TEST(LineasVentas, AmountInTheCompanyCurrencyAlwaysHasTwoDecimals)
{
    for (uint8_t decimales : {0, 2, 3}) {
        EXPECT_EQ(S(CalcImporteDL(M("10.01"), {decimales, 1.5, false})), Norm("15.02"));
        EXPECT_EQ(S(CalcImporteDL(M("10.01"), {decimales, 0, false})), Norm("10.01"));
        // At rate 1 the amount is returned as it came, with its four decimals; the rounding to two
        // belongs to the conversion.
        EXPECT_EQ(S(CalcImporteDL(M("10.0149"), {decimales, 1, false})), Norm("10.0149"));
    }
}

// The total of the first row is the rules' example (net 100, VAT 21,
// withholding 15, financing 2, outlays 5 at rate 1.5): 109 and 163.50.
TEST(LineasVentas, InvoiceTotalInTheCompanyCurrency)
{
    const struct {
        // These show how the total of the row arises, net + VAT − withholding − financing +
        // outlays, and are not passed to the function; only neto is used, to label a failure.
        const char *neto, *iva, *irpf, *finan, *suplidos;
        double cotizacion;
        int decimales;
        const char *total, *totalDL;
    } cases[] = {
    {"100", "21", "15", "2", "5", 1.5, 2, "109.0000", "163.50"},
    {"1000.005", "210.0011", "0", "0", "0", 1, 2, "1210.0061", "1210.01"},
    {"99.99", "20.9979", "1.5", "0", "0", 0.8367, 0, "119.4879", "100"},
    {"7691.81", "11005.38", "829.72", "40.77", "96.4", 1.5, 2, "17923.1000", "26884.65"},
    {"92017.37", "16915.06", "318.79", "37.57", "80.31", 1.5, 2, "108656.3800", "162984.57"},
    {"66703.46", "10259.53", "779.21", "80.56", "65.39", 166.386, 0, "76168.6100", "12673390"},
    {"94486.34", "16575.01", "942", "82.28", "36.69", 1.5, 3, "110073.7600", "165110.640"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.neto);
        // Unlike CalcImporteDL, this one rounds to the decimals it is given, and does so at rate 1
        // as well: 1210.0061 becomes 1210.01, and 119.4879 × 0.8367 = 99.9755 becomes 100 at no
        // decimals.
        EXPECT_EQ(S(CalcImporteTotalDL(M(c.total), c.cotizacion, static_cast<uint8_t>(c.decimales))), Norm(c.totalDL));
    }
}

// A kit component's amount: 3 × 12.3456 less 10 % and 5 %, at 2 decimals.
TEST(LineasVentas, KitComponentAmount)
{
    EXPECT_EQ(S(CalcImporteComponente(2, M("12.3456"), 3, {M("10"), M("5"), M("0")})), Norm("31.67"));
    // An empty discount list and a fractional quantity are both valid: 0.5 × 12.3456 = 6.1728,
    // which is 6 without decimals.
    EXPECT_EQ(S(CalcImporteComponente(0, M("12.3456"), 0.5, {})), Norm("6"));
}

} // namespace
