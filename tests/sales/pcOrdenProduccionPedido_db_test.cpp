// A production order made from a line of a sales order, once per backend:
// a kit line with components gives the header (quantities crosswise, the
// kit's net cost as price, the planned cost) and the components as they
// stand on the line, numbered by the production-order counter of the
// order's series in the period of the production order's date, and the
// line keeps the number; a kit line without components gives the header
// only; a line without product, with a production order already, without
// units or whose product is no kit gives nothing.
#include "sales/pcOrdenProduccionPedido.h"

#include "pedidoDerivadoDbTest.h"

using namespace sales;

namespace {

// Runs TpcOrdenProduccionPedido on lines of one sales order, PV1, and reads the results back with
// SQL, so that they are checked as stored. SetUp writes the products, the order's header and two
// counter periods. A test then adds its line with Linea, any components with Componente, and calls
// Crear last, because the run gets little more than the order and line numbers and finds the rest
// in the database. Crear returns the new number, or empty text when nothing is made.
class OrdenProduccionPedido : public PedidoDerivadoDbTest {
protected:
    // The fixed moment keeps the run independent of the real clock. It is the same day as the
    // default date in Crear.
    OrdenProduccionPedido() : PedidoDerivadoDbTest(QDateTime(QDate(2026, 3, 5), QTime(9, 0))) {}
    void SetUp() override
    {
        PedidoDerivadoDbTest::SetUp();
        // The kit costs 10 less 10 %: a net cost of 9.
        Insert(QStringLiteral("Productos"), {{"Codigo", "KIT"}, {"Nombre", "Mesa"}, {"TCCosteEstandard", M("10")}, {"TCDto1", M("10")}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "KIT2"}, {"Nombre", "Silla"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "PATA"}, {"Nombre", "Pata"}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "TABLERO"}, {"Nombre", "Tablero"}});
        // This row is what makes KIT2 a kit. SetUp writes none for KIT, whose line qualifies by
        // the components placed on it, and none for SUELTO, which therefore makes nothing when its
        // line has no components.
        Insert(QStringLiteral("ProductosConjuntos"), {{"Conjunto", "KIT2"}, {"Linea", 10000}, {"Elemento", "PATA"}, {"Cantidad", 4.0}});
        Insert(QStringLiteral("Productos"), {{"Codigo", "SUELTO"}, {"Nombre", "Tornillo"}});
        // The order's warehouse ALM differs from the PROD that Crear passes, so the header shows
        // which of the two was taken. Centre, customer name and project are expected in the header
        // as written here.
        Insert(QStringLiteral("DocumentosVentasCab"), {{"TipoDoc", 2},
                                                        {"Numero", "PV1"},
                                                        {"Serie", 1},
                                                        {"Fecha", D(2026, 3, 1)},
                                                        {"Centro", "CEN"},
                                                        {"VenCliente", 10},
                                                        {"VenNombre", "Muebles Ruiz"},
                                                        {"Proyecto", "PRY"},
                                                        {"Almacen", "ALM"},
                                                        {"Estado", 0}});
        // The production orders' counter of series A: one period from the
        // new year, another from June.
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 20, 1, '2026-01-01 00:00:00', 'OP0041'), (1, 20, 1, '2026-06-01 00:00:00', 'OQ0100')"));
    }
    // A null product or production-order number is stored as database null. The helper does not
    // derive one amount from the other: callers keep them in step with the 4 per unit of measure,
    // as 3 / 4 = 0.75, except where a case needs them to disagree.
    void Linea(int linea, const char* producto, const char* unidades, const char* cantidad, const char* numeroOP = nullptr)
    {
        Insert(QStringLiteral("DocumentosVentasLin"), {{"TipoDoc", 2},
                                                        {"Numero", "PV1"},
                                                        {"Linea", linea},
                                                        {"Producto", producto ? Variant(QString::fromLatin1(producto)) : Variant()},
                                                        {"Descripcion", "Línea"},
                                                        {"UnidadMedida", "CAJA4"},
                                                        {"CantPorUnidadMedida", M("4")},
                                                        {"Unidades", M(unidades)},
                                                        {"Cantidad", M(cantidad)},
                                                        {"Atributo1", "ROBLE"},
                                                        {"NumeroOP", numeroOP ? Variant(QString::fromLatin1(numeroOP)) : Variant()}});
    }
    void Componente(int linea, int componente, const char* producto, double cantidad)
    {
        // Imprimir is 0 between two flags of 1, so a copy that took it from either neighbour would
        // show in the comparison.
        Insert(QStringLiteral("DocumentosVentasLinComponentes"), {{"TipoDoc", 2},
                                                                   {"Numero", "PV1"},
                                                                   {"Linea", linea},
                                                                   {"LineaComponente", componente},
                                                                   {"Producto", QString::fromLatin1(producto)},
                                                                   {"Descripcion", QStringLiteral("Pieza ") + QString::fromLatin1(producto)},
                                                                   {"UnidadMedida", "UD"},
                                                                   {"Cantidad", cantidad},
                                                                   {"AccesoRestringido", 1},
                                                                   {"Imprimir", 0},
                                                                   {"Explosionar", 1},
                                                                   {"Comentario", "ver plano"}});
    }
    QString Crear(int linea, QDate fechaOP = QDate(2026, 3, 5))
    {
        // A new object for each call, so nothing carries over between runs except what is in the
        // database. All the inputs must be set before Ejecutar.
        TpcOrdenProduccionPedido op(nullptr, conn.get());
        op.NumeroPedido = QStringLiteral("PV1");
        op.Linea = linea;
        op.FechaOP = fechaOP;
        op.Almacen = QStringLiteral("PROD");
        return op.Ejecutar();
    }
};

TEST_F(OrdenProduccionPedido, AKitLineOfThreeUnitsWithTwoComponentsMakesTheOrder)
{
    Linea(10000, "KIT", "3", "0.75");
    Componente(10000, 10000, "TABLERO", 1.0);
    Componente(10000, 20000, "PATA", 4.5);

    // 5 March falls in the period that began on 1 January, so OP0041 is counted up with its prefix
    // and zeros kept. The June period is not touched.
    EXPECT_EQ(Crear(10000), QStringLiteral("OP0042"));

    // Crosswise means that the line's 3 units become the header's Cantidad and its quantity 0.75
    // becomes Unidades. The price is 10 less 10 % = 9, and the amount is 3 x 9 = 27, reckoned on
    // the units and not on 0.75.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Serie, Centro, TipoDocumento, Documento, Cliente, Descripcion, Proyecto, CodConjunto, "
                                  "DescripcionConjunto, AlmacenProduccion, Cantidad, Unidades, UnidadMedida, Atributo1, Precio, "
                                  "Importe, Estado FROM OrdenesProduccionCab")),
              (QStringList{Normal(QStringLiteral("OP0042|1|CEN|1|PV1|10|Muebles Ruiz|PRY|KIT|Línea|PROD|3|0.75|CAJA4|ROBLE|9|27|0"))}));
    // Compares the two stored dates with each other, which avoids writing out a date format that
    // may differ by backend. The counter row is found by its new last number, so this also shows
    // that the counter was moved on.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha FROM OrdenesProduccionCab")), Rows(QStringLiteral("SELECT FechaUltUsado FROM Contadores WHERE "
                                                                                                   "UltimoUsado = 'OP0042'")));
    // The quantities 1 and 4.5 are those of the line's components, not multiplied by the 3 units
    // ordered.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, LineaComponente, Producto, Descripcion, UnidadMedida, Cantidad, AccesoRestringido, "
                                  "Imprimir, Explosionar, Comentario FROM OrdenesProduccionCabComponentes ORDER BY LineaComponente")),
              (QStringList{Normal(QStringLiteral("OP0042|10000|TABLERO|Pieza TABLERO|UD|1|1|0|1|ver plano")),
                           Normal(QStringLiteral("OP0042|20000|PATA|Pieza PATA|UD|4.5|1|0|1|ver plano"))}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumeroOP FROM DocumentosVentasLin WHERE Linea = 10000")), QStringList{"OP0042"});
}

// Lines that make nothing, and a kit line without components that makes a
// header only, numbered in the counter period of the production order's
// date whatever the sales order's.
TEST_F(OrdenProduccionPedido, WhatEachLineMakes)
{
    // The order of the cases matters, as they share one counter. The first number made is OP0042,
    // the one right after OP0041, which shows that the four refused lines before it drew none. The
    // June case goes from OQ0100 to OQ0101, although the sales order is dated in March.
    struct Caso {
        const char* nombre;
        const char* producto;
        const char *unidades, *cantidad;
        const char* numeroOP;
        QDate fechaOP;
        const char* numero; // the production order made; nullptr: none
    } casos[] = {
        {"no product", nullptr, "3", "0.75", nullptr, QDate(2026, 3, 5), nullptr},
        {"a production order already", "KIT2", "3", "0.75", "OP0007", QDate(2026, 3, 5), nullptr},
        {"no units, though a quantity", "KIT2", "0", "5", nullptr, QDate(2026, 3, 5), nullptr},
        {"no kit and no components", "SUELTO", "3", "0.75", nullptr, QDate(2026, 3, 5), nullptr},
        {"a kit without components", "KIT2", "2", "0.5", nullptr, QDate(2026, 3, 5), "OP0042"},
        {"dated in the June period", "KIT2", "2", "0.5", nullptr, QDate(2026, 6, 15), "OQ0101"},
    };
    int linea = 10000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        linea += 10000;
        Linea(linea, c.producto, c.unidades, c.cantidad, c.numeroOP);
        // Taken anew in each turn, since headers made by earlier cases remain; a refused line must
        // leave the count as it found it.
        const QString antes = Rows(QStringLiteral("SELECT COUNT(*) FROM OrdenesProduccionCab")).value(0);
        const QString numero = Crear(linea, c.fechaOP);
        const QString lineaOP = Rows(QStringLiteral("SELECT NumeroOP FROM DocumentosVentasLin WHERE Linea = %1").arg(linea)).value(0);
        if (!c.numero) {
            EXPECT_EQ(numero, QString());
            EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM OrdenesProduccionCab")).value(0), antes);
            // A refused line keeps what it had: OP0007 stays, and an empty number still reads as
            // "<null>", the text Rows gives for a database null.
            EXPECT_EQ(lineaOP, c.numeroOP ? QString::fromLatin1(c.numeroOP) : QStringLiteral("<null>"));
            continue;
        }
        EXPECT_EQ(numero, QString::fromLatin1(c.numero));
        EXPECT_EQ(lineaOP, numero);
        // Both cases that make an order use 2 units and quantity 0.5, so one expected row serves
        // them; a case with other amounts would need its own.
        EXPECT_EQ(Filas(QStringLiteral("SELECT CodConjunto, Cantidad, Unidades FROM OrdenesProduccionCab WHERE Numero = '%1'").arg(numero)),
                  QStringList{Normal(QStringLiteral("KIT2|2|0.5"))});
        // The composition of KIT2, four PATA, is not brought in: only components on the sales line
        // itself are copied, and this line has none.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM OrdenesProduccionCabComponentes WHERE Numero = '%1'").arg(numero)),
                  QStringList{"0"});
        // The expected finishing date starts equal to the order's date. The comparison is made in
        // SQL, so the result is a plain 1 on both backends.
        EXPECT_EQ(Rows(QStringLiteral("SELECT CASE WHEN Fecha = FechaFinalizacionPrevista THEN 1 ELSE 0 END FROM OrdenesProduccionCab "
                                      "WHERE Numero = '%1'").arg(numero)),
                  QStringList{"1"});
    }
}

} // namespace
