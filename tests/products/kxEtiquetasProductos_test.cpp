// The values the product labels print: the copies accepted, the supplier
// named, and the product-and-lot texts of a stock label, with and without
// an expiry date.
#include "products/kxEtiquetasProductos.h"

#include <gtest/gtest.h>

using namespace products;

// Both ends of the range count as valid. Anything outside it falls back to one label instead of
// the nearest limit, so 1001 gives 1, not 1000.
TEST(EtiquetasProductos, CopiesFrom1To1000ElseOne)
{
    const struct {
        int asked, printed;
    } cases[] = {{1, 1}, {7, 7}, {1000, 1000}, {1001, 1}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) EXPECT_EQ(CopiasEtiquetaProducto(c.asked), c.printed) << c.asked;
}

// A 0 stands for no supplier, so with both at 0 the answer stays 0.
TEST(EtiquetasProductos, TheLastSupplierElseTheUsualOne)
{
    EXPECT_EQ(ProveedorEtiquetaProducto(12, 40), 12);
    EXPECT_EQ(ProveedorEtiquetaProducto(0, 40), 40);
    EXPECT_EQ(ProveedorEtiquetaProducto(0, 0), 0);
}

// The expiry is written as day, month and two-digit year: 5 March 2026 gives 050326. It follows a
// lot directly but a bare code after a space, and a null QDate adds nothing.
TEST(EtiquetasProductos, ProductLotAndExpiry)
{
    const struct {
        const char *codigo, *lote;
        QDate caducidad;
        const char *productoYLote, *conCaducidad;
    } cases[] = {
        {"P01", "L1", QDate(2026, 3, 5), "P01 L1", "P01 L1050326"},
        {"P01", "L1", QDate(), "P01 L1", "P01 L1"},
        {"P01", "", QDate(), "P01", "P01"},
        {"P01", "", QDate(2026, 12, 31), "P01", "P01 311226"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lote);
        EXPECT_EQ(ProductoYLote(QString::fromLatin1(c.codigo), QString::fromLatin1(c.lote)), QString::fromLatin1(c.productoYLote));
        EXPECT_EQ(ProductoLoteYFechaCaducidad(QString::fromLatin1(c.codigo), QString::fromLatin1(c.lote), c.caducidad),
                  QString::fromLatin1(c.conCaducidad));
    }
}
