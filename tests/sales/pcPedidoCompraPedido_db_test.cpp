// The purchase order of a sales order's lines, once per backend: the
// suppliers a product offers (usual and last, the last as default), the
// open purchase order of a supplier proposed while younger than eight days
// by the program's date, and the runs: every pending line of the order on
// one new purchase order (lines with a purchase order or without quantity
// skipped, a second run adding nothing), the current line after the last
// line of a chosen order at the supplier's price, and a failed run that
// leaves nothing.
#include "sales/pcPedidoCompraPedido.h"

#include "framework/data/kxDialect.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "pedidoDerivadoDbTest.h"

using namespace sales;

namespace {

class PedidoCompraPedido : public PedidoDerivadoDbTest {
protected:
    PedidoCompraPedido() : PedidoDerivadoDbTest(QDateTime(QDate(2026, 3, 20), QTime(18, 45))) {}
    void SetUp() override
    {
        PedidoDerivadoDbTest::SetUp();
        masters::RegistroEmpresaActiva().Decimales = 2;
        // The business group a new purchase order takes.
        masters::RegistroEmpresaActiva().GrupoContableNego = QStringLiteral("NAC");
        // The lists a purchase order names.
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "ALM"}});
        Insert(QStringLiteral("Centros"), {{"Codigo", "CEN"}, {"Almacen", "ALM"}, {"Serie", 1}});
        Insert(QStringLiteral("FormasPago"), {{"Codigo", "CON"}});
        Insert(QStringLiteral("GruposContablesNegocio"), {{"Codigo", "NAC"}});
        Insert(QStringLiteral("Proyectos"), {{"Codigo", "PRY"}});
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 101}, {"Nombre", "Papeles del Norte"}, {"FormaPago", "CON"}});
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 102}, {"Nombre", "Tintas Sur"}, {"FormaPago", "CON"}});
        Insert(QStringLiteral("TiposIVA"), {{"Nombre", "GEN"}, {"IVA", M("21")}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "P1"},
                                             {"Nombre", "Folio"},
                                             {"PreveedorHabitual", 101},
                                             {"ProveedorUltimo", 102},
                                             {"TipoIVA", "GEN"},
                                             {"TCCosteEstandard", M("3")}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "P2"}, {"Nombre", "Sobre"}, {"PreveedorHabitual", 101}, {"TipoIVA", "GEN"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "P3"}, {"Nombre", "Clip"}});
        // Supplier 102's price of P1: 2.2 less 5 %, under his reference.
        Insert(QStringLiteral("ProductosProveedores"), {{"Producto", "P1"},
                                                        {"Proveedor", 102},
                                                        {"CantMinima", 10.0},
                                                        {"TCCosteEstandard", M("2.2")},
                                                        {"TCDto1", M("5")},
                                                        {"Referencia", "T-1"}});
        Insert(QStringLiteral("DocumentosVentasCab"), {{"TipoDoc", 2},
                                                        {"Numero", "PV1"},
                                                        {"Serie", 1},
                                                        {"Fecha", D(2026, 3, 1)},
                                                        {"FechaEntrega", D(2026, 4, 2)},
                                                        {"Centro", "CEN"},
                                                        {"VenCliente", 10},
                                                        {"Proyecto", "PRY"},
                                                        {"Almacen", "ALM"},
                                                        {"Estado", 0}});
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 4, 1, '2026-01-01 00:00:00', 'PC0009')"));
    }
    void Linea(int linea, const char* producto, const char* cantidad, const char* pedidoCompra = nullptr)
    {
        Insert(QStringLiteral("DocumentosVentasLin"), {{"TipoDoc", 2},
                                                        {"Numero", "PV1"},
                                                        {"Linea", linea},
                                                        {"Producto", QString::fromLatin1(producto)},
                                                        {"Descripcion", QStringLiteral("Venta ") + QString::fromLatin1(producto)},
                                                        {"Unidades", M(cantidad)},
                                                        {"Cantidad", M(cantidad)},
                                                        {"CantPorEnvase", 1.0},
                                                        {"PedidoCompraNumero", pedidoCompra ? Variant(QString::fromLatin1(pedidoCompra)) : Variant()}});
    }
    void PedidoAbierto(const char* numero, int proveedor, QDateTime fecha, int estado = 0)
    {
        Insert(QStringLiteral("DocumentosComprasCab"),
               {{"TipoDoc", 2}, {"Numero", numero}, {"Serie", 1}, {"Fecha", fecha}, {"ComProveedor", proveedor}, {"FrarProveedor", proveedor},
                {"Estado", estado}, {"Centro", "CEN"}, {"FormaPago", "CON"}, {"GrupoContable", "NAC"}, {"Almacen", "ALM"}});
    }
    std::unique_ptr<TpcPedidoCompraPedido> Reglas(int linea = 10000)
    {
        auto r = std::make_unique<TpcPedidoCompraPedido>(nullptr, conn.get());
        r->NumeroPedido = QStringLiteral("PV1");
        r->Linea = linea;
        return r;
    }
};

TEST_F(PedidoCompraPedido, TheUsualAndTheLastSupplierAreOfferedTheLastFirst)
{
    struct Caso {
        const char* producto;
        QStringList lista;
        QString porDefecto;
    } casos[] = {
        {"P1", {QStringLiteral("101 Papeles del Norte (Habitual)"), QString::fromUtf8("102 Tintas Sur (Último)")},
         QString::fromUtf8("102 Tintas Sur (Último)")},
        {"P2", {QStringLiteral("101 Papeles del Norte (Habitual)")}, QStringLiteral("101 Papeles del Norte (Habitual)")},
        {"P3", {}, QString()},
        {"NOEXISTE", {}, QString()},
    };
    auto r = Reglas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.producto);
        QString porDefecto = QStringLiteral("x");
        EXPECT_EQ(r->ProveedoresProducto(QString::fromLatin1(c.producto), porDefecto), c.lista);
        EXPECT_EQ(porDefecto, c.porDefecto);
    }
}

// The program's date is 20 March: an open order of 13 March (7 days) is
// proposed, one of 12 March (8 days) is not.
TEST_F(PedidoCompraPedido, AnOpenOrderYoungerThanEightDaysIsProposed)
{
    struct Caso {
        const char* nombre;
        QDateTime fecha;
        int estado;
        const char* proveedor;
        QString propuesta;
    } casos[] = {
        {"7 days ago", D(2026, 3, 13), 0, "101 Papeles del Norte (Habitual)", QStringLiteral("PC0100")},
        {"8 days ago", D(2026, 3, 12), 0, "101 Papeles del Norte (Habitual)", QStringLiteral("NUEVO")},
        {"today", D(2026, 3, 20), 0, "101", QStringLiteral("PC0100")},
        {"printed, not open", D(2026, 3, 19), 1, "101 Papeles del Norte (Habitual)", QStringLiteral("NUEVO")},
        {"another supplier's", D(2026, 3, 19), 0, "102 Tintas Sur", QStringLiteral("NUEVO")},
        {"no supplier code", D(2026, 3, 19), 0, "Papeles", QStringLiteral("NUEVO")},
        {"no supplier", D(2026, 3, 19), 0, "", QStringLiteral("NUEVO")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("DELETE FROM DocumentosComprasCab"));
        PedidoAbierto("PC0100", 101, c.fecha, c.estado);
        EXPECT_EQ(Reglas()->ProponerPedidoCompra(QString::fromUtf8(c.proveedor)), c.propuesta);
    }
    // Of two open orders the newest is proposed.
    Exec(QStringLiteral("DELETE FROM DocumentosComprasCab"));
    PedidoAbierto("PC0100", 101, D(2026, 3, 15));
    PedidoAbierto("PC0090", 101, D(2026, 3, 18));
    EXPECT_EQ(Reglas()->ProponerPedidoCompra(QStringLiteral("101")), QStringLiteral("PC0090"));
}

TEST_F(PedidoCompraPedido, TheSupplierCodeAndAPickedPurchaseOrderAreReadFromTheirTexts)
{
    EXPECT_EQ(CodigoProveedorDe(QString::fromUtf8(" 102 Tintas Sur (Último)")), QStringLiteral("102"));
    EXPECT_EQ(CodigoProveedorDe(QStringLiteral("101")), QStringLiteral("101"));
    struct Caso {
        const char* texto;
        const char* valor;
        bool vaciar;
    } casos[] = {{"2;PC0007 Papeles del Norte", "PC0007", true}, {"2;PC0008", "PC0008", true}, {"PC0007", "PC0007", false},
                 {"NUEVO", "NUEVO", false}, {"1;PR0001", "1;PR0001", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        bool vaciar = !c.vaciar;
        EXPECT_EQ(PedidoCompraDeTexto(QString::fromLatin1(c.texto), vaciar), QString::fromLatin1(c.valor));
        EXPECT_EQ(vaciar, c.vaciar);
    }
}

// "Todas las Líneas" with "NUEVO": the first pending line makes the
// purchase order (counter kind 4 of the sales order's series), the next
// one goes on it; a line with a purchase order or without quantity is
// skipped; a second run finds nothing pending.
TEST_F(PedidoCompraPedido, AllPendingLinesGoOnOneNewPurchaseOrder)
{
    Linea(10000, "P1", "12");
    Linea(20000, "P2", "3", "PC0001");
    Linea(30000, "P2", "0");
    Linea(40000, "P2", "4");

    EXPECT_EQ(Reglas()->Ejecutar(102, QStringLiteral("NUEVO"), true), QStringLiteral("PC0010"));

    EXPECT_EQ(Filas(QStringLiteral("SELECT TipoDoc, Numero, Serie, ComProveedor, ComNombre, FrarProveedor, Centro, Almacen, Estado "
                                   "FROM DocumentosComprasCab")),
              QStringList{Normal(QStringLiteral("2|PC0010|1|102|Tintas Sur|102|CEN|ALM|0"))});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CASE WHEN Fecha = %1 THEN 1 ELSE 0 END FROM DocumentosComprasCab")
                       .arg(conn->Dialect().DateTimeLiteral(D(2026, 3, 20)))),
              QStringList{"1"});
    // P1 at supplier 102's price: 12 x 2.2 = 26.4, less 5 % = 25.08; P2 is
    // no product of 102, who is not its usual supplier: no price.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Referencia, Descripcion, Unidades, Cantidad, CantRecibida, CantAFacturar, PrecioCompra, "
                                   "DtoLinea1, Importe, TipoIVA, IVA, Almacen, Proyecto, PedidoVentaNumero, PedidoVentaLinea "
                                   "FROM DocumentosComprasLin ORDER BY Linea")),
              (QStringList{Normal(QStringLiteral("10000|P1|T-1|Venta P1|12|12|12|12|2.2|5|25.08|GEN|21|ALM|PRY|PV1|10000")),
                           Normal(QStringLiteral("20000|P2|<null>|Venta P2|4|4|4|4|0|0|0|GEN|21|ALM|PRY|PV1|40000"))}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, PedidoCompraNumero FROM DocumentosVentasLin ORDER BY Linea")),
              (QStringList{"10000|PC0010", "20000|PC0001", "30000|<null>", "40000|PC0010"}));

    EXPECT_EQ(Reglas()->Ejecutar(102, QStringLiteral("NUEVO"), true), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosComprasLin")), QStringList{"2"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 4")), QStringList{"PC0010"});
}

// "Línea Seleccionada" on a chosen order: the line goes after its last
// line; a supplier that does not exist rolls the run back whole.
TEST_F(PedidoCompraPedido, TheCurrentLineGoesAfterTheLastLineOfTheChosenOrder)
{
    Linea(10000, "P1", "2");
    Linea(20000, "P2", "1");
    PedidoAbierto("PC0100", 102, D(2026, 3, 18));
    Insert(QStringLiteral("DocumentosComprasLin"), {{"TipoDoc", 2}, {"Numero", "PC0100"}, {"Linea", 30000}, {"Producto", "P3"}});

    EXPECT_EQ(Reglas(20000)->Ejecutar(102, QStringLiteral(" PC0100 "), false), QStringLiteral("PC0100"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto FROM DocumentosComprasLin ORDER BY Linea")),
              (QStringList{"30000|P3", "40000|P2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, PedidoCompraNumero FROM DocumentosVentasLin ORDER BY Linea")),
              (QStringList{"10000|<null>", "20000|PC0100"}));

    EXPECT_ANY_THROW(Reglas(10000)->Ejecutar(999, QStringLiteral("NUEVO"), true));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosComprasCab")), QStringList{"1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, PedidoCompraNumero FROM DocumentosVentasLin ORDER BY Linea")),
              (QStringList{"10000|<null>", "20000|PC0100"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 4")), QStringList{"PC0009"});
}

} // namespace
