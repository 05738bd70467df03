// The purchase orders that the replenishment makes from its lines, on a real
// database, once per backend: every line from the first, one order per
// supplier (the usual one, else the last one) with a line per product in
// the lines' order, a product without supplier left with its quantity, a
// line of 0 skipped; and one line whose supplier does not exist leaves no
// order at all, the lines before it included, nor a number taken.
#include "stock/pcStockAReponer.h"

#include "framework/data/kxDialect.h"

#include "comprasDbTest.h"

using namespace stock;

namespace {

class PedidosStockAReponer : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Session().CurrentCentre = QStringLiteral("CEN");
        Listas();
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 101, 'Papeles del Norte', 'CONT'), "
             "(1, 102, 'Tintas del Sur', 'CONT')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TCCosteEstandard, PreveedorHabitual, ProveedorUltimo) VALUES "
             "(1, 'P1', 'Folio', 'GEN', 2, 101, 102), (1, 'P2', 'Tinta', 'GEN', 3, 0, 102), (1, 'P3', 'Sobre', 'GEN', 1, 101, 0), "
             "(1, 'P4', 'Sin proveedor', 'GEN', 1, 0, 0), (1, 'P5', 'Proveedor perdido', 'GEN', 1, 999, 0)");
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 4, 1, '2026-01-01 00:00:00', 'PC0009')"));
    }
    static TLineaPedidoReposicion L(int indice, const char* producto, const char* cantidad)
    {
        return {indice, QString::fromLatin1(producto), M(cantidad)};
    }
};

TEST_F(PedidosStockAReponer, EveryLineGoesOnTheOrderOfItsSupplier)
{
    TpcPedidosStockAReponer pedidos(nullptr, conn.get());
    const TPedidosReposicion r =
        pedidos.Ejecutar({L(0, "P1", "5"), L(1, "P2", "3"), L(2, "P4", "7"), L(3, "P3", "2"), L(4, "P1", "0"), L(5, "", "4")});
    ASSERT_EQ(r.Pedidos.size(), 2);
    EXPECT_EQ(r.Pedidos.at(0), (QPair<int, QString>{101, QStringLiteral("PC0010")}));
    EXPECT_EQ(r.Pedidos.at(1), (QPair<int, QString>{102, QStringLiteral("PC0011")}));
    EXPECT_EQ(r.Pedidas, (QList<int>{0, 1, 3}));
    EXPECT_EQ(r.SinProveedor, QStringList{QStringLiteral("P4")});
    EXPECT_EQ(Rows("SELECT Numero, ComProveedor, Almacen, Estado FROM DocumentosComprasCab ORDER BY Numero"),
              (QStringList{"PC0010|101|A1|0", "PC0011|102|A1|0"}));
    EXPECT_EQ(Filas("SELECT Numero, Linea, Producto, Unidades FROM DocumentosComprasLin ORDER BY Numero, Linea"),
              (QStringList{"PC0010|10000|P1|5", "PC0010|20000|P3|2", "PC0011|10000|P2|3"}));
}

TEST_F(PedidosStockAReponer, ALineThatFailsLeavesNoOrder)
{
    TpcPedidosStockAReponer pedidos(nullptr, conn.get());
    EXPECT_ANY_THROW(pedidos.Ejecutar({L(0, "P1", "5"), L(1, "P2", "3"), L(2, "P5", "1")}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasCab"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 4"), QStringList{"PC0009"});
}

} // namespace
