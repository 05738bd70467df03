// The sales delivery note made from a purchase delivery note, once per
// backend: the header with the purchase note's centre and business group,
// the warehouse chosen and the mark "#AC#" with the purchase number; the
// product lines priced by the customer's tariff, a text line at its
// purchase price, each of the purchase line's accounting group; the
// purchase note linked (DestinoTipoDoc 5). A note whose third line fails,
// a cancelled customer warning and a blocked customer leave no sales note,
// no link and the counter as it was. The prices expected are the tariff rows the stage
// writes (P21 at 9.00, P10 at 4.50).
#include "sales/pcAlbaranVentaCompra.h"

#include "framework/data/kxExceptions.h"

#include "documentosDbTest.h"
#include "support/kxTestOutcome.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestRows.h"

#include <functional>
#include <ostream>

using namespace sales;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class AlbaranVentaCompra : public DocumentosDbTest {
protected:
    // Purchase note AC1 of supplier 101 from centre "NORTE" in ALM, group
    // "NAC": 3 of P21 and 2 of P10 bought at 7 and 3, a "Portes" text line
    // at 12.50, of the accounting group "COMPRAS".
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        Insert(QStringLiteral("Centros"), {{"Codigo", "NORTE"}, {"Almacen", "ALM"}, {"Serie", 1}});
        Insert(QStringLiteral("GruposContablesNegocio"), {{"Codigo", "NAC"}});
        Insert(QStringLiteral("GruposContablesProductos"), {{"Codigo", "COMPRAS"}});
        Insert(QStringLiteral("Proveedores"), {{"Codigo", 101}, {"Nombre", "Papeles"}, {"FormaPago", "CON"}});
        Insert(QStringLiteral("AlbaranesComprasCab"), {{"Serie", 1},
                                                       {"Numero", "AC1"},
                                                       {"Fecha", Dia(2026, 3, 9)},
                                                       {"Estado", 0},
                                                       {"Centro", "NORTE"},
                                                       {"ComProveedor", 101},
                                                       {"FrarProveedor", 101},
                                                       {"FormaPago", "CON"},
                                                       {"GrupoContable", "NAC"},
                                                       {"Almacen", "ALM"},
                                                       {"Cotizacion", 1.0},
                                                       {"MonedaDecimales", 2}});
        Linea(10000, "P21", "Compra P21", "3", "7");
        Linea(20000, "P10", "Compra P10", "2", "3");
        Linea(30000, "", "Portes", "1", "12.5");
    }
    void Linea(int linea, const char* producto, const char* descripcion, const char* cantidad, const char* precio)
    {
        Insert(QStringLiteral("AlbaranesComprasLin"), {{"Numero", "AC1"},
                                                       {"Linea", linea},
                                                       {"Producto", *producto ? Variant(QString::fromLatin1(producto)) : Variant()},
                                                       {"Descripcion", descripcion},
                                                       {"Almacen", "ALM"},
                                                       {"Unidades", D(cantidad)},
                                                       {"Cantidad", D(cantidad)},
                                                       {"CantAFacturar", D(cantidad)},
                                                       {"PrecioCompra", D(precio)},
                                                       {"GrupoContable", "COMPRAS"}});
    }
    QString Crear(int cliente = 1, std::function<void(int)> despues = {})
    {
        TAlbaranVentaCompra datos;
        datos.AlbaranCompra = QStringLiteral("AC1");
        datos.Cliente = cliente;
        datos.Fecha = QDate(2026, 3, 10);
        datos.Serie = 1;
        datos.Almacen = QStringLiteral("ALM");
        datos.DespuesDeLinea = std::move(despues);
        return CrearAlbaranVentaCompra(*conn, datos);
    }
    // The rows with every number in one form.
    QStringList Filas(const QString& sql) { return KxNumbersInOneForm(Rows(sql)); }
    QString Vinculo() { return Rows(QStringLiteral("SELECT DestinoEmpresa, DestinoTipoDoc, DestinoNumDoc FROM AlbaranesComprasCab")).value(0); }
    void NadaEscrito()
    {
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")), QStringList{"0"});
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin")), QStringList{"0"});
        EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 9 AND Serie = 1")), QStringList{"00000"});
        EXPECT_EQ(Vinculo(), QStringLiteral("<null>|<null>|<null>"));
    }
};

TEST_F(AlbaranVentaCompra, TheSalesNoteTakesTheLinesPricedBySalesAndLinksThePurchaseNote)
{
    EXPECT_EQ(Crear(), QStringLiteral("00001"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero, VenCliente, Centro, GrupoContable, Almacen, LibreClave2, LibreTexto2 FROM "
                                        "AlbaranesVentasCab"))),
              "00001|1|NORTE|NAC|ALM|#AC#|AC1");
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, CantAFacturar, PrecioVenta, Importe, "
                                   "GrupoContable FROM AlbaranesVentasLin ORDER BY Linea")).join(u' ').toStdString(),
              "10000|P21|P21|ALM|3|3|3|9|27|COMPRAS 20000|P10|P10|ALM|2|2|2|4.5|9|COMPRAS 30000|<null>|Portes|ALM|1|1|1|12.5|12.5|COMPRAS");
    EXPECT_EQ(Vinculo(), QStringLiteral("1|5|00001"));
    // A second one takes the link over.
    EXPECT_EQ(Crear(), QStringLiteral("00002"));
    EXPECT_EQ(Vinculo(), QStringLiteral("1|5|00002"));
}

// Two boxes of six of P10 bought (12 units, 2 to invoice): the sales line,
// in the product's own unit, sells the 12 units at its sales price.
TEST_F(AlbaranVentaCompra, ALineBoughtInBoxesIsSoldAsItsUnits)
{
    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesComprasLin SET UnidadMedida = 'CAJA6', CantPorUnidadMedida = 6, Unidades = 12 WHERE Linea = 20000"));
    EXPECT_EQ(KxOutcome([&] { Crear(); }), QString());
    EXPECT_EQ(Filas(QStringLiteral("SELECT Producto, Unidades, Cantidad, CantAFacturar, PrecioVenta, Importe FROM AlbaranesVentasLin WHERE "
                                   "Linea = 20000")),
              QStringList{"P10|12|12|12|4.5|54"});
}

TEST_F(AlbaranVentaCompra, ASalesNoteThatFailsOnItsThirdLineLeavesNoSalesNoteAndNoLink)
{
    // The program stopped after the second line; then a third line the
    // sales rules refuse (a price without quantity).
    EXPECT_EQ(KxOutcome([&] {
                  Crear(1, [](int linea) {
                      if (linea == 20000) throw EkxException(QStringLiteral("parado"));
                  });
              }),
              QStringLiteral("parado"));
    NadaEscrito();
    Exec(QStringLiteral("UPDATE AlbaranesComprasLin SET Cantidad = 0, Unidades = 0, CantAFacturar = 0 WHERE Linea = 30000"));
    EXPECT_EQ(KxOutcome([&] { Crear(); }).isEmpty(), false);
    NadaEscrito();
    // The customer's warning is asked: cancelled, nothing is written.
    Exec(QStringLiteral("UPDATE AlbaranesComprasLin SET Cantidad = 1, Unidades = 1, CantAFacturar = 1 WHERE Linea = 30000"));
    Exec(QStringLiteral("UPDATE Clientes SET MensajeAviso = 'Paga tarde' WHERE Codigo = 1"));
    {
        TkxScriptedQuestions q;
        q.Answers = {0};
        EXPECT_EQ(KxOutcome([&] { Crear(); }), QStringLiteral("abort"));
        EXPECT_EQ(q.Asked.size(), 1);
    }
    NadaEscrito();
    // A blocked customer is refused before anything is written.
    AltaCliente(5, "Bloqueado", 0, {{"Bloqueado", 1}});
    EXPECT_EQ(KxOutcome([&] { Crear(5); }), QStringLiteral("Cliente Bloqueado: 5"));
    NadaEscrito();
}

} // namespace
