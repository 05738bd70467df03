// The purchases' one price search on a real database, once per backend:
// the card's price for its usual supplier (or any, when it has none) in the
// unit of measure (1.5000 by 12 is 18.0000), a supplier's row in its place
// without conversion, the variant's price ending the search; after a line
// is saved, the product's last and usual supplier, the supplier's tariff
// row (only with ComprasActualizarTarifasProveedores, never over a row
// dated after the document, asked only when the values differ) and the
// sale price's review by the product's cost base and the company's kind of
// margin; the warning of the minimum margin; the product of a supplier's
// reference. Every expected figure is worked out by hand beside its case.
#include "purchases/pcComunDocumentosCompras.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "purchases/purchasesOptions.h"
#include "support/kxTestQuestions.h"

#include <QRegularExpression>

#include "comprasDbTest.h"

using namespace purchases;

namespace {

// Checks the search for a purchase price and what saving a purchase line does to the product, the
// supplier's tariff row and the sale price. The fixture supplies one product, P1, with two
// suppliers and a box of 12. The tests reshape its card with SQL, then call the search through
// Buscar or pass a line from Linea to ActualizarDatosCompra. Scripted questions answer the dialogs
// and record them, so a case can require that nothing was asked. Both sets of options are copied
// before the test and put back after it.
class TarifaCompra : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        // The options are copied whole, so a test may change whichever field it needs without
        // restoring it itself.
        savedProducts = products::ProductsOptions();
        savedPurchases = PurchasesOptions();
        products::ProductsOptions().TipoCalculoMArgen = 1;
        products::ProductsOptions().TratarRAEEComoCoste = true;
        PurchasesOptions().ComprasActualizarTarifasProveedores = true;
        // The margin warning is off by default so that it does not add a question to the tests
        // that compare what was asked. The test of the minimum margin turns it on.
        PurchasesOptions().AvisaMargenMinimo = false;
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sol')");
        // The VAT type and the accounting group come before the product, whose row names both.
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
        Exec("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'MER')");
        // P1: usual supplier 101, card cost 1.5 less 10 % and 5 %.
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, TCDto1, TCDto2, "
             "PreveedorHabitual, Referencia, CodBarras) VALUES (1, 'P1', 'Folio', 'GEN', 'MER', 1.5, 10, 5, 101, 'REF-P1', '8410000000011')");
        // Twelve units to the box: the search takes this quantity when a supplier's row names
        // CAJA12 as its unit.
        Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'P1', 'CAJA12', 12)");
        comun = std::make_unique<TComunDocumentosCompras>(nullptr, conn.get());
    }
    void TearDown() override
    {
        // Destroyed while the connection it was given is still there, before the base class tears
        // down.
        comun.reset();
        products::ProductsOptions() = savedProducts;
        PurchasesOptions() = savedPurchases;
        ComprasDbTest::TearDown();
    }
    // The second and third variant attributes stay empty, as the variants in these tests have one
    // dimension.
    TTarifaCompra Buscar(const char* producto, int proveedor, const char* cantPorUnidad, const char* cantidad,
                         const char* atributo1 = "")
    {
        return comun->BuscarTarifaCompra(QString::fromLatin1(producto), QString::fromLatin1(atributo1), QString(), QString(),
                                         M(cantPorUnidad), M(cantidad), proveedor);
    }
    // A saved line of 10 units of P1 from supplier 101 on 8 April 2026.
    static TLineaCompraGuardada Linea(const char* precio, const char* dto1 = "0", const char* dto2 = "0")
    {
        // The net price is filled with the price itself, whatever the discounts. The unit, its
        // quantity and the IPV are left as the record starts; a test that depends on them sets
        // them.
        TLineaCompraGuardada l;
        l.Producto = QStringLiteral("P1");
        l.Proveedor = 101;
        l.Precio = M(precio);
        l.Dto1 = M(dto1);
        l.Dto2 = M(dto2);
        l.PrecioNeto = M(precio);
        l.Cantidad = M("10");
        l.Fecha = QDate(2026, 4, 8);
        l.Referencia = QStringLiteral("PV-P1");
        return l;
    }
    static QStringList Captions(const TkxScriptedQuestions& q)
    {
        // Captions are enough where the kind of question matters. The tariff row test compares
        // messages instead.
        QStringList out;
        for (const auto& a : q.Asked) out << a.Caption;
        return out;
    }

    products::TProductsOptions savedProducts;
    TPurchasesOptions savedPurchases;
    std::unique_ptr<TComunDocumentosCompras> comun;
};

// The card's cost is offered when the product has no usual supplier or when the one asking is that
// supplier. References and barcode come back in all the cases, even in the one that gets no price.
TEST_F(TarifaCompra, TheCardsPriceGoesToItsUsualSupplierOrToAnyWhenItHasNone)
{
    struct Case {
        const char* name;
        int habitual;
        int proveedor;
        const char* cantPorUnidad;
        const char* precio;
        const char* dto1;
    };
    // A positive quantity multiplies the price: 1.5 by 12 is 18. With 0 or -3 the price stays 1.5.
    // The discount is a percentage, so it is 10 with or without the conversion.
    const Case cases[] = {
        {"usual supplier 0, by the box of 12: 1.5 x 12", 0, 102, "12", "18", "10"},
        {"the usual supplier, base units", 101, 101, "0", "1.5", "10"},
        {"a negative factor keeps the price", 101, 101, "-3", "1.5", "10"},
        {"another supplier gets nothing from the card", 101, 102, "12", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No condition is needed, as P1 is the one product in the table at this point.
        Exec(QStringLiteral("UPDATE Productos SET PreveedorHabitual = %1").arg(c.habitual));
        const TTarifaCompra t = Buscar("P1", c.proveedor, c.cantPorUnidad, "1");
        EXPECT_EQ(t.Precio, M(c.precio));
        EXPECT_EQ(t.Dto1, M(c.dto1));
        // The quantity comes back as it was passed, even the -3 that was not used to convert.
        EXPECT_EQ(t.CantPorUnidadMedida, M(c.cantPorUnidad));
        EXPECT_EQ(t.Referencia, QStringLiteral("REF-P1"));
        EXPECT_EQ(t.CodEAN, QStringLiteral("8410000000011"));
        // An empty key shows that the price did not come from a supplier's row.
        EXPECT_TRUE(t.Clave.IsEmpty());
        EXPECT_FALSE(t.PrecioVariante);
    }
    // An unknown or empty product gives the cleared record.
    for (const char* producto : {"NADA", " "}) {
        const TTarifaCompra t = Buscar(producto, 101, "12", "1");
        EXPECT_TRUE(t.Precio.IsZero());
        EXPECT_TRUE(t.Referencia.isEmpty());
        // The record is cleared except for the quantity the caller passed, which is kept.
        EXPECT_EQ(t.CantPorUnidadMedida, M("12"));
    }
}

// The supplier's row is taken although 5 units are below its minimum of 10. The minimum is
// returned beside the price, so the caller can see it.
TEST_F(TarifaCompra, TheSuppliersRowReplacesTheCardWithoutConversionEvenBelowItsMinimum)
{
    Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, CantMinima, Referencia, TCCosteEstandard, TCDto1, TCDto2, "
         "UnidadMedida) VALUES (1, 'P1', 101, 10, 'PV-1', 2, 3, 1, 'CAJA12')");
    const TTarifaCompra t = Buscar("P1", 101, "6", "5");
    // The cost stays at 2 and is not multiplied by the 6 passed in. The row's own unit also
    // decides the quantity returned: 12 for CAJA12, not 6.
    EXPECT_EQ(t.Precio, M("2"));
    EXPECT_EQ(t.Dto1, M("3"));
    EXPECT_EQ(t.Dto2, M("1"));
    EXPECT_EQ(t.CantMinima, M("10"));
    EXPECT_FALSE(t.VariosTramos);
    // The key of the supplier's row, which the searches answered by the card leave empty.
    EXPECT_EQ(t.Clave.Elements().size(), 2);
    EXPECT_EQ(t.Referencia, QStringLiteral("PV-1"));
    EXPECT_EQ(t.UnidadMedida, QStringLiteral("CAJA12"));
    EXPECT_EQ(t.CantPorUnidadMedida, M("12"));
    // A unit the product does not have gives no quantity.
    Exec("UPDATE ProductosProveedores SET UnidadMedida = 'PALET'");
    // The result is zero and not the 6 passed in: the quantity of the caller must not be paired
    // with a unit it does not belong to.
    EXPECT_TRUE(Buscar("P1", 101, "6", "5").CantPorUnidadMedida.IsZero());
}

// A variant with its own cost wins over both the supplier's row and the card. When a line of such
// a variant is saved, the supplier's row must stay as it was, since that row holds a price for the
// product and not for the variant.
TEST_F(TarifaCompra, AVariantsCostEndsTheSearchAndNoTariffRowFollowsTheLine)
{
    Exec("UPDATE Productos SET DimVariantes = 1");
    // A rival price of 2, which tells a search that stopped at the variant from one that went on.
    Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard) VALUES (1, 'P1', 101, 2)");
    // The red variant has a cost, a reference and a barcode. The blue one has cost 0, which counts
    // as having none.
    Exec("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, PrecioCoste, Referencia, CodBarras) VALUES "
         "(1, 'P1', 'ROJO', 7.25, 'V-ROJO', '8410000000028'), (1, 'P1', 'AZUL', 0, NULL, '8410000000035')");
    const TTarifaCompra rojo = Buscar("P1", 101, "0", "10", "ROJO");
    EXPECT_EQ(rojo.Precio, M("7.25"));
    EXPECT_TRUE(rojo.PrecioVariante);
    EXPECT_TRUE(rojo.Clave.IsEmpty());
    EXPECT_EQ(rojo.Referencia, QStringLiteral("V-ROJO"));
    EXPECT_EQ(rojo.CodEAN, QStringLiteral("8410000000028"));
    // A variant with only its barcode is no price: the supplier's row applies.
    const TTarifaCompra azul = Buscar("P1", 101, "0", "10", "AZUL");
    EXPECT_FALSE(azul.PrecioVariante);
    EXPECT_EQ(azul.Precio, M("2"));
    // The two sources are combined: the price is the supplier's, while the barcode remains the
    // variant's own.
    EXPECT_EQ(azul.CodEAN, QStringLiteral("8410000000035"));
    // Saving a line of the red variant at another price writes no tariff row.
    TkxScriptedQuestions q;
    // 9 differs from the 2 in the supplier's row and the option to update tariffs is on, so an
    // ordinary line would have touched that row or asked about it.
    TLineaCompraGuardada l = Linea("9");
    l.Atributo1 = QStringLiteral("ROJO");
    comun->ActualizarDatosCompra(l);
    EXPECT_EQ(Filas("SELECT Producto, Proveedor, TCCosteEstandard FROM ProductosProveedores"), QStringList{"P1|101|2"});
    EXPECT_TRUE(q.Asked.isEmpty());
}

// The first line saved fills what the product lacks, namely the usual supplier and the reference,
// and sets the last supplier. A later line may change the last supplier but not what is already
// filled.
TEST_F(TarifaCompra, AProductWithoutUsualSupplierTakesTheLinesSupplierAsUsualAndLast)
{
    Exec("UPDATE Productos SET PreveedorHabitual = 0, Referencia = NULL");
    // Supplier 102 gets the card's price because the product has no usual supplier yet. Once the
    // line below is saved, 102 is that supplier.
    EXPECT_EQ(Buscar("P1", 102, "0", "1").Precio, M("1.5"));
    // The same cost and discounts as the card, so the line brings no change of cost that could
    // lead to a question.
    TLineaCompraGuardada l = Linea("1.5", "10", "5");
    l.Proveedor = 102;
    comun->ActualizarDatosCompra(l);
    EXPECT_EQ(Rows("SELECT PreveedorHabitual, ProveedorUltimo, Referencia FROM Productos"), QStringList{"102|102|PV-P1"});
    // Another supplier's line changes only the last one.
    l.Proveedor = 101;
    comun->ActualizarDatosCompra(l);
    EXPECT_EQ(Rows("SELECT PreveedorHabitual, ProveedorUltimo, Referencia FROM Productos"), QStringList{"102|101|PV-P1"});
}

// Whether the row is written depends on the option, on its date against the document's and on
// whether its values differ. Each case varies these and compares both the question and the row
// left behind.
TEST_F(TarifaCompra, TheSuppliersTariffRowFollowsThePricePaid)
{
    // No sale-price review: the product has no cost base, no card cost and no tariff.
    Exec("UPDATE Productos SET TCCosteEstandard = 0, TCDto1 = 0, TCDto2 = 0");
    const QString pregunta = QStringLiteral("¿Desea actualizar la Tarifa de Compra del Proveedor 101?");
    // "fila" holds the cost, two discounts and date as SQL values, to be placed inside the insert.
    // A null pointer means the supplier has no row yet.
    struct Case {
        const char* name;
        bool opcion;
        const char* fila; // the row before, or none
        std::deque<int> answers;
        QStringList asked;
        QStringList after;
    };
    const Case cases[] = {
        {"the option off writes nothing", false, nullptr, {}, {}, {}},
        // 24 a box of 12 is 2 a unit.
        {"no row: one is made", true, nullptr, {}, {}, {"2|4|1|08-04-2026|PV-P1|CAJA12"}},
        {"a row dated after the document is never overwritten", true, "3, 0, 0, '2026-05-01 00:00:00'", {}, {},
         {"3|0|0|01-05-2026|<null>|<null>"}},
        {"the same values ask nothing", true, "2, 4, 1, '2026-01-01 00:00:00'", {}, {}, {"2|4|1|01-01-2026|<null>|<null>"}},
        {"an older row that differs, yes", true, "3, 4, 1, '2026-01-01 00:00:00'", {mrYes}, {pregunta},
         {"2|4|1|08-04-2026|PV-P1|CAJA12"}},
        {"an older row that differs, no", true, "3, 4, 1, '2026-01-01 00:00:00'", {mrNo}, {pregunta}, {"3|4|1|01-01-2026|<null>|<null>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with its own row or with none, whatever the case before it wrote.
        Exec("DELETE FROM ProductosProveedores");
        if (c.fila)
            KxExecWithDates(*conn, QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, "
                                                  "TCDto1, TCDto2, FechaActualizacion) VALUES (1, 'P1', 101, %1)")
                                       .arg(QString::fromLatin1(c.fila)));
        PurchasesOptions().ComprasActualizarTarifasProveedores = c.opcion;
        TkxScriptedQuestions q;
        q.Answers = c.answers;
        // The price is for a box: 24 divided by 12 gives the cost of 2 stored in the row. The
        // discounts 4 and 1 are copied as they are. This is why a row with 2, 4 and 1 counts as
        // equal, asks nothing and keeps its old date.
        TLineaCompraGuardada l = Linea("24", "4", "1");
        l.CantPorUnidadMedida = M("12");
        l.UnidadMedida = QStringLiteral("CAJA12");
        comun->ActualizarDatosCompra(l);
        QStringList asked;
        for (const auto& a : q.Asked) asked << a.Message;
        EXPECT_EQ(asked, c.asked);
        QStringList after;
        // The row is taken apart to shorten its fourth part, the date, to ten characters. That
        // drops the time, and the reference and unit are then joined on again.
        for (const QString& fila : Filas("SELECT TCCosteEstandard, TCDto1, TCDto2, FechaActualizacion, Referencia, UnidadMedida "
                                         "FROM ProductosProveedores"))
            after << fila.section(u'|', 0, 2) + u'|' + fila.section(u'|', 3, 3).left(10) + u'|' + fila.section(u'|', 4);
        EXPECT_EQ(after, c.after);
    }
}

// The base chosen on the product decides which change of cost counts, and a kind of margin of 0
// silences the review. A product with a base is offered an update of its card; one without a base
// is only told to review its tariffs.
TEST_F(TarifaCompra, TheSalePriceIsReviewedByTheProductsCostBase)
{
    const QString actualizar = QStringLiteral("Actualizar Ficha Producto: P1");
    const QString revisar = QStringLiteral("Revisar Tarifas: P1");
    struct Case {
        const char* name;
        int base;         // TVBaseCalculo
        int tipoMargen;   // TipoCalculoMArgen
        bool omitir;      // OmitirBaseUltimoCoste
        const char* coste, *dto1, *dto2, *ipv, *tarifa, *ultimoCoste; // the card before
        const char* precio; // the line's price, discounts 10 and 5, IPV 0.5
        QStringList asked;
    };
    // The line brings 10 with discounts 10 and 5. On the standard cost a card at 10 is unchanged
    // even though its discounts are 0, while on the net cost a second discount of 0 against 5 is a
    // change. On the last cost, 10 plus 20 % is 12, so a tariff of 11 asks and one of 12 does not.
    // A product with no tariff has nothing to review.
    const Case cases[] = {
        {"standard cost changed", 1, 1, false, "9", "10", "5", "0", "12", "0", "10", {actualizar}},
        {"standard cost the same", 1, 1, false, "10", "0", "0", "0", "12", "0", "10", {}},
        {"no kind of margin shows nothing", 1, 0, false, "9", "10", "5", "0", "12", "0", "10", {}},
        {"net cost: a discount changed", 2, 2, false, "10", "10", "0", "0.5", "12", "0", "10", {actualizar}},
        {"net cost: only the special tax changed", 2, 1, false, "10", "10", "5", "0", "12", "0", "10", {actualizar}},
        {"net cost: nothing changed", 2, 1, false, "10", "10", "5", "0.5", "12", "0", "10", {}},
        // Last cost 10 plus 20 % is 12: the tariff it already has.
        {"last cost giving the same price", 3, 1, false, "0", "0", "0", "0", "12", "10", "10", {}},
        {"last cost giving another price", 3, 1, false, "0", "0", "0", "0", "11", "10", "10", {actualizar}},
        {"last cost in quotes and orders", 3, 1, true, "0", "0", "0", "0", "11", "10", "10", {}},
        {"no base, a card cost that differs", 0, 1, false, "9", "10", "5", "0", "12", "0", "10", {revisar}},
        {"no base, no card cost, a new net price", 0, 1, false, "0", "0", "0", "0", "12", "0", "10", {revisar}},
        {"no base, no card cost, no tariff", 0, 1, false, "0", "0", "0", "0", "0", "0", "10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("UPDATE Productos SET TVBaseCalculo = %1, TVMargen = 20, TCCosteEstandard = %2, TCDto1 = %3, TCDto2 = %4, "
                            "IPV = %5, TVTarifaVenta = %6, UltimoCoste = %7")
                 .arg(c.base)
                 .arg(QString::fromLatin1(c.coste), QString::fromLatin1(c.dto1), QString::fromLatin1(c.dto2), QString::fromLatin1(c.ipv),
                      QString::fromLatin1(c.tarifa), QString::fromLatin1(c.ultimoCoste)));
        products::ProductsOptions().TipoCalculoMArgen = static_cast<uint8_t>(c.tipoMargen);
        // Set for each case because the object is shared by the loop: a true left behind would
        // silence the cases on the last cost that follow.
        comun->OmitirBaseUltimoCoste = c.omitir;
        // With the tariff rows off, the questions recorded come from the review of the sale price
        // alone.
        PurchasesOptions().ComprasActualizarTarifasProveedores = false;
        TkxScriptedQuestions q;
        q.Answers = {-1}; // closed: "No"
        TLineaCompraGuardada l = Linea(c.precio, "10", "5");
        l.IPV = M("0.5");
        // The last cost before this line, 9 against the line's net price of 10. It gives the
        // products without a base or a card cost a difference to notice.
        l.UltimoCosteAnterior = M("9");
        comun->ActualizarDatosCompra(l);
        EXPECT_EQ(Captions(q), c.asked);
    }
}

// The second option recalculates the price without opening the card. The test follows one set of
// figures through the text shown to the user and into the stored product.
TEST_F(TarifaCompra, AutomaticallyTheCardTakesTheNewCostAndItsSalePrice)
{
    // Net cost base, 30 % on cost, VAT 21 %: 10.00 less 10 % is 9.0000, less
    // 5 % is 8.5500; plus 30 % is 11.1150; with VAT 11.115 x 1.21 =
    // 13.44915, 13.4492 at four decimals.
    Exec("UPDATE Productos SET TVBaseCalculo = 2, TVMargen = 30, TVTarifaVenta = 2, TCCosteEstandard = 1.5, TCDto1 = 0, TCDto2 = 0");
    // Makes the description add the price with VAT in brackets after the new one.
    products::ProductsOptions().VentasConIVAIncluido = true;
    PurchasesOptions().ComprasActualizarTarifasProveedores = false;
    TkxScriptedQuestions q;
    // The index of "Automaticamente" among the three options; 0 would be "Manualmente", the one
    // preselected.
    q.Answers = {1};
    comun->ActualizarDatosCompra(Linea("10", "10", "5"));
    // Ends the test when the count is wrong, since the next line takes the first question.
    ASSERT_EQ(q.Asked.size(), 1);
    const auto& a = q.Asked.first();
    EXPECT_EQ(a.Caption, QStringLiteral("Actualizar Ficha Producto: P1"));
    EXPECT_EQ(a.Message, QStringLiteral("El Coste del Producto ha Cambiado.\r\n¿Desea Actualizar el Precio de Venta en la Ficha del Producto?"));
    EXPECT_EQ(a.OptionTexts, (QStringList{"Manualmente", "Automaticamente", "No"}));
    EXPECT_EQ(a.OptionIndex, 0);
    ASSERT_EQ(a.Descriptions.size(), 3);
    EXPECT_TRUE(a.Descriptions[1].startsWith(QStringLiteral("Actual: "))) << a.Descriptions[1].toStdString();
    EXPECT_TRUE(a.Descriptions[1].contains(QStringLiteral("\r\nNueva: "))) << a.Descriptions[1].toStdString();
    // The new price and its price with VAT, in whichever decimal separator the display format writes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\nNueva: 11[.,]1150? \\(con IVA: 13[.,]4492\\)$")).match(a.Descriptions[1]).hasMatch())
        << a.Descriptions[1].toStdString();
    // The card keeps the price of 10 and its two discounts apart, not the net 8.55. The sale price
    // is stored without VAT, as 11.115.
    EXPECT_EQ(Filas("SELECT TCCosteEstandard, TCDto1, TCDto2, TVTarifaVenta FROM Productos"), QStringList{"10|10|5|11.115"});
}

// The margin is the profit over the net price: 10 less 9 is 1, and 1 over 9 is 11.11 %. That is
// below a minimum of 20 but above one of 11.
TEST_F(TarifaCompra, TheMinimumMarginWarnsWhenTheNewCostLeavesLess)
{
    // A tariff of 10 over a net price of 9 is 11.1111 % on cost.
    Exec("UPDATE Productos SET TVBaseCalculo = 0, TCCosteEstandard = 0, TVTarifaVenta = 10");
    PurchasesOptions().ComprasActualizarTarifasProveedores = false;
    struct Case {
        bool avisa;
        const char* minimo;
        bool warns;
    };
    // The last case repeats the first with the warning off, so the option alone accounts for the
    // difference.
    for (const Case& c : {Case{true, "20", true}, Case{true, "11", false}, Case{false, "20", false}}) {
        SCOPED_TRACE(c.minimo);
        PurchasesOptions().AvisaMargenMinimo = c.avisa;
        PurchasesOptions().MargenMinimo = M(c.minimo);
        TkxScriptedQuestions q;
        q.Answers = {1}; // "&No" to the review
        TLineaCompraGuardada l = Linea("9");
        comun->ActualizarDatosCompra(l);
        QStringList asked;
        for (const auto& a : q.Asked) asked << (a.Options ? a.Caption : a.Message);
        QStringList expected{QStringLiteral("Revisar Tarifas: P1")};
        // The warning comes after the review and does not depend on its answer, which is "&No"
        // here.
        if (c.warns) expected << QStringLiteral("El Margen de Venta es inferior al Permitido");
        EXPECT_EQ(asked, expected);
    }
}

// A supplier's own rows are searched first, then the references on the cards of products that have
// him as usual supplier. An empty text means that neither gave a product.
TEST_F(TarifaCompra, AReferenceIsLookedForInTheSuppliersRowsThenInHisProducts)
{
    // P2 carries X-9 on its card and has 101 as usual supplier, so it competes with the row
    // inserted below for P1. P3 belongs to 102.
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, Referencia, PreveedorHabitual) VALUES "
         "(1, 'P2', 'Sobre', 'GEN', 'MER', 'X-9', 101), (1, 'P3', 'Carpeta', 'GEN', 'MER', 'X-7', 102)");
    Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, Referencia) VALUES (1, 'P1', 101, 'X-9')");
    struct Case {
        int proveedor;
        const char* referencia;
        const char* producto;
    };
    // For 102, X-9 finds nothing: the row with that reference is 101's, and so is P2, the product
    // that has it on its card.
    const Case cases[] = {
        {101, "X-9", "P1"}, // the supplier's row before the product's own reference
        {101, "X-7", ""},   // P3's reference, but another supplier's product
        {102, "X-7", "P3"},
        {102, "X-9", ""},
        {101, "REF-P1", "P1"}, // P1's own reference, 101 its usual supplier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.referencia);
        EXPECT_EQ(comun->BuscarProductoPorReferencia(c.proveedor, QString::fromLatin1(c.referencia)), QString::fromLatin1(c.producto));
    }
}

} // namespace
