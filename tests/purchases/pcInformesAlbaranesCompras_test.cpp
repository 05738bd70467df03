// What the prints and the listing of purchase delivery notes compute: the
// labels of a line (units rounded to a whole number, halves to even as
// Python's round gives them; none without description or for 0 or fewer
// units), the label texts of "Calculados", and the listing's average net
// prices on a line and on the total lines of its levels (the cases as the
// delivery-note listing states them, sums worked out with Python's
// decimal module).
#include "purchases/pcInformesAlbaranesCompras.h"

#include <gtest/gtest.h>

using namespace purchases;

namespace {

Money M(const char* texto) { return *Money::FromSqlText(QString::fromLatin1(texto)); }

TEST(EtiquetasAlbaranCompra, UnitsRoundedToWholeLabelsNoneWithoutDescriptionOrUnits)
{
    const struct {
        const char* descripcion;
        const char* unidades;
        int etiquetas;
    } casos[] = {{"Saco", "3.6", 4}, {"Saco", "2.5", 2}, {"Saco", "3.5", 4},  {"Saco", "0.4", 0}, {"Saco", "1", 1},
                 {"Saco", "0", 0},   {"Saco", "-2", 0},  {"Saco", "-0.6", 0}, {"", "3.6", 0},     {"", "5", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(EtiquetasLineaAlbaranCompra(QString::fromLatin1(c.descripcion), M(c.unidades)), c.etiquetas)
            << c.descripcion << " " << c.unidades;
}

TEST(EtiquetasAlbaranCompra, ProductBatchAndExpiryDateApartByBlanks)
{
    const struct {
        const char *producto, *lote;
        QDate caducidad;
        const char *productoYLote, *conFecha;
    } casos[] = {{"P1", "L7", QDate(2025, 3, 31), "P1 L7", "P1 L7 310325"},
                 {"P1", "", QDate(), "P1", "P1"},
                 {"P1", "L7", QDate(), "P1 L7", "P1 L7"},
                 {"P01", "L1", QDate(2026, 3, 5), "P01 L1", "P01 L1 050326"}};
    for (const auto& c : casos) {
        const TCalculadosEtiquetaCompra r =
            CalculadosEtiquetaCompra(QString::fromLatin1(c.producto), QString::fromLatin1(c.lote), c.caducidad, QStringLiteral("A1, A7"));
        EXPECT_EQ(r.ProductoYLote, QString::fromLatin1(c.productoYLote));
        EXPECT_EQ(r.ProductoLoteYFechaCaducidad, QString::fromLatin1(c.conFecha));
        EXPECT_EQ(r.Alergenos, QStringLiteral("A1, A7"));
    }
    // A product without allergens: an empty text.
    EXPECT_TRUE(CalculadosEtiquetaCompra(QStringLiteral("P1"), QString(), QDate(), QString()).Alergenos.isEmpty());
}

// A line of 100 at a rate of 1.2 with 8 to invoice: 12.5 on the line (its
// own currency), 15 on a total of that line alone (120 over 8). A second
// line of 50 at rate 1, 2 to invoice and 5 of quantity: 170 over 10 is 17,
// over 15 is 11.3333. A level whose quantities add up to 0 shows 0.
TEST(ListadoAlbaranesCompras, AveragePricesOnTheLineAndOnEachLevel)
{
    EXPECT_EQ(PrecioNetoMedio(M("100"), M("8")), M("12.5"));
    EXPECT_EQ(PrecioNetoMedio(M("100"), M("0")), Money());

    TSumasListadoAlbaranesCompras s;
    s.Sumar(M("120"), M("8"), M("10"));
    for (int nivel = 0; nivel < 6; ++nivel) {
        EXPECT_EQ(s.PrecioSobreCantAFacturar(nivel), M("15")) << nivel;
        EXPECT_EQ(s.PrecioSobreCantidad(nivel), M("12")) << nivel;
    }
    // The group of level 2 starts again; the report's sums go on.
    s.Reiniciar(2);
    s.Sumar(M("50"), M("2"), M("5"));
    EXPECT_EQ(s.PrecioSobreCantAFacturar(0), M("17"));
    EXPECT_EQ(s.PrecioSobreCantidad(0), M("11.3333"));
    EXPECT_EQ(s.ImporteDL(0), M("170"));
    EXPECT_EQ(s.PrecioSobreCantAFacturar(2), M("25"));
    EXPECT_EQ(s.ImporteDL(2), M("50"));
    // Nothing to invoice in a level: 0, not an error; outside the levels: 0.
    s.Reiniciar(3);
    s.Sumar(M("30"), M("0"), M("0"));
    EXPECT_EQ(s.PrecioSobreCantAFacturar(3), Money());
    EXPECT_EQ(s.PrecioSobreCantidad(3), Money());
    EXPECT_EQ(s.PrecioSobreCantAFacturar(6), Money());
    EXPECT_EQ(s.PrecioSobreCantAFacturar(-1), Money());
    s.ReiniciarTodos();
    EXPECT_EQ(s.ImporteDL(0), Money());
}

} // namespace
