// The purchase-order line adder on a real database, once per backend: 25
// units of a product bought in boxes of 12 make a new order (numbered from
// the purchase orders' counter, the supplier's data copied) with a line of
// 3 boxes, 36 units, at the product's standard cost per box and its VAT;
// lines added to an order follow its last line; a missing order or
// supplier is refused with nothing of that call written; series -1 takes
// the user's centre's series and warehouse unless the supplier has a
// series of its own; a supplier without a payment method gets no order; a line from a sales-order line carries its number and
// line.
#include "purchases/qzPV295.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

class AnadirLineaPedidoCompra : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Listas();
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, DirFiscal1, Poblacion, FormaPago) VALUES (1, 101, 'Papeles del Norte', "
             "'Calle Mayor 1', 'Burgos', 'CONT')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, UnidadMedidaCompra, TipoIVA, TCCosteEstandard, PreveedorHabitual) "
             "VALUES (1, 'P1', 'Folio', 'CAJA12', 'GEN', 2, 101)");
        Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'P1', 'CAJA12', 12)");
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 4, 1, '2026-01-01 00:00:00', 'PC0009')"));
    }
    QString Anadir(TqzPV295& pv, const QString& pedido, int proveedor, const char* unidades)
    {
        return pv.AddLineaPedido(pedido, proveedor, QStringLiteral("Urgente"), QStringLiteral("OP1"),
                                 *Money::FromSqlText(QString::fromLatin1(unidades)), nullptr, QStringLiteral("P1"), QString(),
                                 QStringLiteral("CEN"), QString(), QDateTime(QDate(2026, 4, 15), QTime(0, 0)), QDate(2026, 4, 8), 1);
    }
};

TEST_F(AnadirLineaPedidoCompra, TwentyFiveUnitsInBoxesOfTwelveMakeANewOrderOfThreeBoxes)
{
    TqzPV295 pv(nullptr, conn.get());
    EXPECT_EQ(Anadir(pv, QString(), 101, "25"), QStringLiteral("PC0010"));
    EXPECT_EQ(Rows("SELECT TipoDoc, Numero, Serie, Centro, ComProveedor, ComNombre, ComDirec1, ComPoblacion, EnvNombre, FrarProveedor, "
                   "GrupoContable, Comentario, Estado FROM DocumentosComprasCab"),
              QStringList{"2|PC0010|1|CEN|101|Papeles del Norte|Calle Mayor 1|Burgos|Papeles del Norte|101|NAC|Urgente|0"});
    // 2 a unit, 24 a box of 12: 3 boxes are 72.
    EXPECT_EQ(Filas("SELECT Linea, Producto, Descripcion, UnidadMedida, CantPorUnidadMedida, Cantidad, Unidades, CantRecibida, "
                    "UnidadesRecibidas, CantAFacturar, PrecioCompra, Importe, TipoIVA, IVA, NumeroOP FROM DocumentosComprasLin"),
              QStringList{"10000|P1|Folio|CAJA12|12|3|36|3|36|3|24|72|GEN|21|OP1"});
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 4"), QStringList{"PC0010"});
}

TEST_F(AnadirLineaPedidoCompra, LinesFollowTheLastLineOfTheOrder)
{
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Fecha, ComProveedor, "
                                          "FrarProveedor, Centro, FormaPago, GrupoContable, Almacen) VALUES "
                                          "(1, 2, 'PC0001', '2026-04-01 00:00:00', 101, 101, 'CEN', 'CONT', 'NAC', 'A1')"));
    TqzPV295 pv(nullptr, conn.get());
    EXPECT_EQ(Anadir(pv, QStringLiteral("PC0001"), 101, "12"), QStringLiteral("PC0001"));
    EXPECT_EQ(Anadir(pv, QStringLiteral("PC0001"), 101, "1"), QStringLiteral("PC0001"));
    EXPECT_EQ(Filas("SELECT Linea, Cantidad, Unidades FROM DocumentosComprasLin ORDER BY Linea"),
              (QStringList{"10000|1|12", "20000|1|12"}));
    // The order was saved again: stamped by the user.
    EXPECT_EQ(Rows("SELECT Operador FROM DocumentosComprasCab"), QStringList{"7"});
}

TEST_F(AnadirLineaPedidoCompra, AMissingOrderOrSupplierIsRefused)
{
    TqzPV295 pv(nullptr, conn.get());
    EXPECT_ANY_THROW(Anadir(pv, QStringLiteral("PC9999"), 101, "1"));
    EXPECT_ANY_THROW(Anadir(pv, QString(), 999, "1"));
    // An order needs a payment method: a supplier without one gets no
    // order, with the message of the field.
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 103, 'Sin Forma de Pago')");
    try {
        Anadir(pv, QString(), 103, "1");
        ADD_FAILURE() << "an order without a payment method was saved";
    } catch (const std::exception& e) {
        EXPECT_EQ(KxExceptionMessage(e), QStringLiteral("El campo Forma Pago debe tener un valor."));
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasCab"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"0"});
}

TEST_F(AnadirLineaPedidoCompra, SeriesMinusOneTakesTheCentresSeriesAndWarehouseUnlessTheSupplierHasItsOwn)
{
    Exec("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN2', 'Norte', 'A2', 2)");
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                          "(1, 4, 2, '2026-01-01 00:00:00', 'PB0001')"));
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                          "(1, 4, 3, '2026-01-01 00:00:00', 'PD0007')"));
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Serie, FormaPago) VALUES (1, 102, 'Serie Propia', 3, 'CONT')");
    Exec("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'A9')");
    Session().CurrentCentre = QStringLiteral("CEN2");
    struct Case {
        int proveedor;
        const char* almacen;
        int serie;
        const char* pedido; // the order made, its series and warehouse
    };
    const Case cases[] = {
        {101, "", -1, "PB0002|2|A2"},   // the centre's series and warehouse
        {101, "A9", -1, "PB0003|2|A9"}, // a warehouse given is kept
        {101, "", 1, "PC0010|1|A2"},    // a series given is kept, the warehouse the centre's
        {102, "", -1, "PD0008|3|A2"},   // the supplier's own series wins
    };
    TqzPV295 pv(nullptr, conn.get());
    for (const Case& c : cases) {
        const QString numero = pv.AddLineaPedido(QString(), c.proveedor, QString(), QString(), M("1"), nullptr, QStringLiteral("P1"),
                                                 QString::fromLatin1(c.almacen), QStringLiteral("CEN2"), QString(), QDateTime(),
                                                 QDate(2026, 4, 8), c.serie);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Serie, Almacen FROM DocumentosComprasCab WHERE Numero = '") +
                                         numero + u'\'', true),
                  QStringList{QString::fromLatin1(c.pedido)})
            << c.proveedor << " " << c.almacen << " " << c.serie;
    }
}

TEST_F(AnadirLineaPedidoCompra, ALineFromASalesOrderLineCarriesItsNumberAndLine)
{
    TLineaVentaCompra venta;
    venta.Numero = QStringLiteral("PV0005");
    venta.Linea = 20000;
    venta.Descripcion = QStringLiteral("Folio para el pedido");
    venta.UnidadMedida = QStringLiteral("CAJA12");
    venta.Unidades = M("24");
    venta.Cantidad = M("2");
    venta.CantPorUnidadMedida = M("12");
    TqzPV295 pv(nullptr, conn.get());
    pv.AddLineaPedido(QString(), 101, QString(), QString(), M("24"), &venta, QStringLiteral("P1"), QStringLiteral("A1"),
                      QStringLiteral("CEN"), QString(), QDateTime(), QDate(2026, 4, 8), 1);
    EXPECT_EQ(Filas("SELECT Linea, Descripcion, PedidoVentaNumero, PedidoVentaLinea, Cantidad, Unidades, Almacen FROM "
                    "DocumentosComprasLin"),
              QStringList{"10000|Folio para el pedido|PV0005|20000|2|24|A1"});
}

} // namespace
