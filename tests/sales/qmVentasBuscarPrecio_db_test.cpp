// The price and discount search of a sales line, once per backend: one table
// of cases, each on its own product, through the whole chain (promotion,
// project price, customer special price, tariff with its two cost keywords,
// group discounts, quantity discount). The computed amounts come from
// scripts/price-search-cases.py (Python's decimal).
#include "sales/qmVentasBuscarPrecio.h"

#include "framework/data/kxMessages.h"
#include "products/dmProductosVariantes.h"
#include "support/kxTestQuestions.h"

#include "salesDbTest.h"

#include <QDateTime>
#include <functional>
#include <optional>

using namespace sales;

namespace {

// The fixed "today" of the test: Linea() dates each sales line with it, so results don't depend on
// the day the test runs. A row whose FechaFin is kHoy is still valid, and one whose FechaFin is
// kAyer has expired.
const QDateTime kHoy(QDate(2026, 3, 10), QTime(0, 0));
const QDateTime kAyer(QDate(2026, 3, 9), QTime(0, 0));

// Builds an amount from SQL number text, which keeps four-decimal values such as 5.5555 exact. The
// result is dereferenced without a check, so pass only text that parses as a number.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// One row of the table: the input line, the options and answers it runs under, and the full
// expected result. The defaults are part of the expectation: the loop compares each result field,
// so an amount a case leaves out must come back as 0 and a text as empty. The cases use designated
// initializers, which must follow the order of declaration, so a new field belongs where the
// existing cases still list theirs in order.
struct TCase {
    const char* Name;
    TBuscarPrecioLinea Linea;
    bool IvaIncluido = false;
    // Given to the search only if it asks. A case that expects no question can leave it at
    // nullopt, because the recorded questions are compared as well.
    std::optional<QString> Unidades{}; // the answer to the units question (nullopt: cancel)
    // Expected.
    bool Aplicar = true;
    // Expected amounts are kept as text and go through M() when compared, so a failure to match is
    // never a matter of binary rounding.
    const char* Precio = "0";
    const char* Dto1 = "0";
    const char* Dto2 = "0";
    const char* DtoCantidad = "0";
    const char* ConIVA = "0";
    QString Referencia{};
    QString CodEAN{};
    QString CodPromocion{};
    const char* CantAFacturar = "0";
    const char* Cantidad = "0";
    // The trailing underscore sets the expected units of the result apart from Unidades, the
    // answer typed into the question.
    const char* Unidades_ = "0";
    QString Aviso{}; // a warning shown
    // Holds the promotion's code, which Promotion() also stores as its description, the text the
    // question shows. Null means that no question may be asked at all.
    const char* Preguntada = nullptr; // the promotion whose units are asked
};

// Makes a line with the settings the cases share: dated kHoy, 21 % VAT, promotions allowed and no
// variant, project or unit of measure. The factor is how many units one sold unit holds; with
// factor 3, a unit cost of 2.3333 gives a price of 6.9999. An empty tariff leaves the price to the
// product's own TVTarifaVenta.
TBuscarPrecioLinea Linea(int cliente, const char* producto, const char* tarifa, const char* cantidad, int permiteDtoCant = 1,
                         const char* factor = "1")
{
    TBuscarPrecioLinea l;
    l.Cliente = cliente;
    l.Producto = QString::fromLatin1(producto);
    l.Tarifa = QString::fromLatin1(tarifa);
    l.Fecha = kHoy;
    l.CantidadPorUnidad = M(factor);
    l.Cantidad = M(cantidad);
    l.PermiteDtoCant = permiteDtoCant;
    l.IVA = M("21");
    l.PermitePromociones = true;
    return l;
}

class PriceSearch : public SalesDbTest {
protected:
    // The base SetUp comes first because Fill() inserts through the database it prepares.
    // Promotions are switched on here since the cases of P10, P11, P12 and P14 depend on them.
    void SetUp() override
    {
        SalesDbTest::SetUp();
        sales::SalesOptions().PromocionesVentasActivas = true;
        Fill();
    }

    // Inserts a product whose code is also its name; further columns are appended to these two, so
    // a case states just the columns that matter to it.
    void Product(const char* code, std::initializer_list<std::pair<const char*, Variant>> more = {})
    {
        QList<std::pair<const char*, Variant>> values{{"Codigo", code}, {"Nombre", code}};
        for (const auto& v : more) values << v;
        Insert(QStringLiteral("Productos"), values);
    }
    // Inserts a promotion and ties it to one product. It runs from kAyer to kHoy, so each
    // promotion case also checks that the last day counts. The kind and the remaining columns
    // decide what it grants.
    void Promotion(const char* code, int tipo, const char* product, std::initializer_list<std::pair<const char*, Variant>> more)
    {
        // The description repeats the code so that the text of the units question tells which
        // promotion asked.
        QList<std::pair<const char*, Variant>> values{{"Codigo", code}, {"Descripcion", code},
                                                      {"FechaInicio", kAyer},  {"FechaFin", kHoy},
                                                      {"TipoPromocion", tipo}, {"Clientes", 0}, {"Estado", 0}};
        for (const auto& v : more) values << v;
        Insert(QStringLiteral("Promociones"), values);
        // The promotion reaches a product through this second table; without the row the search
        // would have nothing linking the two.
        Insert(QStringLiteral("PromocionesProductos"), {{"Codigo", code}, {"Producto", product}});
    }

    // Loads the rows of all cases at once. Each product carries the data of one situation, so a
    // row added for one case can't change another; keep to that by giving a new situation its own
    // product code.
    void Fill()
    {
        // Customer 10 has no category, so no group discount can come into its cases. Customers 11,
        // 12 and 13 have one each, which selects their rows of CategoriasDtos.
        Insert(QStringLiteral("Clientes"), {{"Codigo", 10}, {"Nombre", "Diez"}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", 11}, {"Nombre", "Once"}, {"Categoria", "CC"}, {"PermiteDtoCategoria", 1}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", 12}, {"Nombre", "Doce"}, {"Categoria", "CX"}, {"PermiteDtoCategoria", 1}});
        Insert(QStringLiteral("Clientes"), {{"Codigo", 13}, {"Nombre", "Trece"}, {"Categoria", "CY"}, {"PermiteDtoCategoria", 1}});

        // An expired special price: its reference still comes back.
        Product("P1", {{"TVTarifaVenta", M("12")}});
        Insert(QStringLiteral("ClientesPrecios"),
               {{"Cliente", 10}, {"Producto", "P1"}, {"Precio", M("9")}, {"ReferenciaCliente", "REF1"}, {"FechaFin", kAyer}});
        // The line of 10 units passes this minimum of 5 and gets the 3 %: an expired special price
        // doesn't hold back the quantity discount, whereas the valid one of P2 does.
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P1"}, {"CantMinima", M("5")}, {"Dto", M("3")}});
        // A valid special price with a second discount only.
        Product("P2", {{"TVTarifaVenta", M("50")}});
        // The tariff's 20 must win over the product's own 50. The case asks for it as "t1", which
        // checks that the tariff code is matched without regard to case.
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P2"}, {"Tarifa", "T1"}, {"PrecioVenta", M("20")}, {"Dto", M("4")}});
        // With no price of its own, this row adds its Dto2 of 5 to what the tariff gives, so the
        // result mixes both sources: price 20 and Dto1 4 from the tariff, Dto2 5 from here.
        Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 10}, {"Producto", "P2"}, {"Dto2", M("5")}});
        // Would give 7 % from one unit on. The case expects 0, which shows that a valid special
        // price shuts out the quantity discount.
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P2"}, {"CantMinima", M("1")}, {"Dto", M("7")}});
        // A special price of its own: times the factor.
        Product("P2B", {{"TVTarifaVenta", M("50")}});
        // Starts and ends on the line's own date, so both limits must count as inside. The price
        // is per unit: 5.5555 x 2 = 11.1110.
        Insert(QStringLiteral("ClientesPrecios"),
               {{"Cliente", 10}, {"Producto", "P2B"}, {"Precio", M("5.5555")}, {"Dto1", M("0")}, {"FechaInicio", kHoy}, {"FechaFin", kHoy}});
        // Standard cost, group and quantity discounts.
        Product("P3", {{"TCCosteEstandard", M("2.3333")}, {"Categoria", "PC"}, {"PermiteDtoClieProd", 1}});
        // Found by the pair of categories, CC of customer 11 and PC of the product. Both sides
        // also have their permission column set to 1.
        Insert(QStringLiteral("CategoriasDtos"), {{"CategoriaCliente", "CC"}, {"CategoriaProducto", "PC"}, {"Dto1", M("6")}});
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P3"}, {"CantMinima", M("1")}, {"Dto", M("2")}});
        // Net cost.
        Product("P4", {{"TCCosteEstandard", M("4.1")}, {"TCDto1", M("10")}, {"TCRecargo1", M("0.05")}, {"Categoria", "PC"},
                       {"PermiteDtoClieProd", 1}});
        // Bait: neither this 2 % nor the 6 % of CC and PC may show up in the net cost case. The
        // cost is 4.1 less 10 % = 3.69, plus the surcharge of 0.05 = 3.74, times the factor 2 =
        // 7.48.
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P4"}, {"CantMinima", M("1")}, {"Dto", M("2")}});
        // Two rows of one tariff: for the unit of measure and for none; the
        // last read by Contador wins.
        Product("P5");
        // The order of these two inserts is what the case tests. The row without unit comes second
        // and wins over the one for CAJA, and its price is per unit: 4.1111 x 6 = 24.6666.
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P5"}, {"Tarifa", "T2"}, {"Unidad", "CAJA"}, {"PrecioVenta", M("30")}});
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P5"}, {"Tarifa", "T2"}, {"PrecioVenta", M("4.1111")}});
        Product("P5B");
        // The same two prices in the opposite order. Now the CAJA row is last and its 30 is
        // already the price of the whole unit of measure, so the factor 6 isn't applied. Its
        // tariff is stored as "t2" and must still match "T2".
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P5B"}, {"Tarifa", "T2"}, {"PrecioVenta", M("4.1111")}});
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P5B"}, {"Tarifa", "t2"}, {"Unidad", "CAJA"}, {"PrecioVenta", M("30")}});
        // Variants.
        Product("P6", {{"TVTarifaVenta", M("15")}, {"DimVariantes", 2}});
        // The key has to be built with the same function the product code uses, with an empty
        // third attribute because P6 has two dimensions. This row supplies both the price of 18
        // and the barcode expected in CodEAN.
        Insert(QStringLiteral("ProductosVariantesPrecios"),
               {{"CodProducto", "P6"}, {"ClaveVariante", products::JoinAtributosVariante("ROJO", "XL", QString())},
                {"PrecioVenta", M("18")}, {"CodBarras", "8400000000017"}});
        // A price of 0 means "none of its own" and leaves the 15 of the product. The row has no
        // barcode, so CodEAN stays empty.
        Insert(QStringLiteral("ProductosVariantesPrecios"),
               {{"CodProducto", "P6"}, {"ClaveVariante", products::JoinAtributosVariante("AZUL", "XL", QString())}, {"PrecioVenta", M("0")}});
        // Quantity discounts at 10 and 50.
        Product("P7", {{"TVTarifaVenta", M("10")}});
        // The row with the highest minimum not above the quantity applies, the sign being ignored:
        // 9.9999 finds none, 49 finds this one, and 50 or -60 finds the next.
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P7"}, {"CantMinima", M("10")}, {"Dto", M("5")}});
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P7"}, {"CantMinima", M("50")}, {"Dto", M("8")}});
        // Categories climbed.
        Product("P8", {{"TVTarifaVenta", M("10")}, {"Categoria", "A:B:C"}, {"PermiteDtoClieProd", 1}});
        // Customer 12 has a row for the top category alone. The search tries A:B:C, then A:B, then
        // A, and takes the 4 % there.
        Insert(QStringLiteral("CategoriasDtos"), {{"CategoriaCliente", "CX"}, {"CategoriaProducto", "A"}, {"Dto1", M("4")}});
        Insert(QStringLiteral("CategoriasDtos"), {{"CategoriaCliente", "CY"}, {"CategoriaProducto", "A"}, {"Dto1", M("4")}});
        // Customer 13 has the same row at A, but this expired one is met first on the way up. It
        // gives no discount and also stops the climb, so the case expects 0 rather than 9 or 4.
        Insert(QStringLiteral("CategoriasDtos"),
               {{"CategoriaCliente", "CY"}, {"CategoriaProducto", "A:B"}, {"Dto1", M("9")}, {"FechaFin", kAyer}});
        // Free-unit promotions (kind 1), subtracted and added.
        Product("P10", {{"TVTarifaVenta", M("3")}});
        // One free unit for each full ten. For 25 units that is 2, taken off what is invoiced: 23
        // of 25. With factor 2 the amounts are in whole sold units: 25 units make 12 of them, or
        // 24 units, and 11 are invoiced at 3 x 2 = 6.
        Promotion("000001", 1, "P10", {{"UnidadesCalculoSinCargo", 10.0}, {"UnidadesSinCargo", 1.0}, {"MostrarMensajeAviso", 0}});
        Product("P11", {{"TVTarifaVenta", M("3")}});
        // The same offer, but with MostrarMensajeAviso at 1 the free units are added to the
        // delivery: 25 are invoiced and 27 delivered.
        Promotion("000002", 1, "P11", {{"UnidadesCalculoSinCargo", 10.0}, {"UnidadesSinCargo", 1.0}, {"MostrarMensajeAviso", 1}});
        // A price promotion without price, VAT-inclusive.
        Product("P12", {{"TVTarifaVenta", M("121")}});
        // Grants a 10 % discount but no price, so the tariff's 121 is used. With VAT included it
        // becomes 121 / 1.21 = 100; a second conversion would give 82.6446.
        Promotion("000003", 0, "P12", {{"Dto1", M("10")}});
        // A quantity price in a VAT-inclusive company.
        Product("P13", {{"TVTarifaVenta", M("200")}});
        // A quantity row can carry a price instead of a discount. It replaces the 200 of the
        // product and is converted too: 99.99 / 1.21 = 82.6364, with 99.99 kept as the price with
        // VAT.
        Insert(QStringLiteral("ProductosDtosVenta"), {{"Producto", "P13"}, {"CantMinima", M("1")}, {"PrecioVenta", M("99.99")}});
        // A promotion with a minimum.
        Product("P14", {{"TVTarifaVenta", M("9")}});
        // The minimum makes the search ask for the units although the promotion has no free ones.
        // An answer of 5 gives the warning and the tariff's 9; an answer of 12 gives the 7 and
        // fills in the quantities.
        Promotion("000004", 0, "P14", {{"Precio", M("7")}, {"UnidadesPedidoMinimo", 10.0}});
        // A project price.
        Product("P15", {{"TVTarifaVenta", M("9")}});
        // Taken as a price without VAT even when the option says sale prices include it: 3.3333 x
        // 3 = 9.9999, and the price with VAT stays 0.
        Insert(QStringLiteral("ProyectosProductos"), {{"Codigo", "PRJ"}, {"Producto", "P15"}, {"Precio", M("3.3333")}, {"Dto2", M("1")}});
    }
};

TEST_F(PriceSearch, ChainOfSources)
{
    // These helpers take the line by value and return the changed copy, so they can wrap a call of
    // Linea() inside the table.
    auto withPromo = [](TBuscarPrecioLinea l, const char* promo) {
        l.PromocionLinea = QString::fromLatin1(promo);
        return l;
    };
    auto variant = [](TBuscarPrecioLinea l, const char* a1, const char* a2) {
        // Must agree with the DimVariantes of product P6, since the number of dimensions tells how
        // many attributes form the variant's key.
        l.DimVariantes = 2;
        l.Atributo1 = QString::fromLatin1(a1);
        l.Atributo2 = QString::fromLatin1(a2);
        return l;
    };
    auto unit = [](TBuscarPrecioLinea l, const char* u) {
        l.UnidadMedida = QString::fromLatin1(u);
        return l;
    };
    auto project = [](TBuscarPrecioLinea l, const char* p) {
        l.Proyecto = QString::fromLatin1(p);
        return l;
    };
    const TCase cases[] = {
        {.Name = "expired special price: reference kept, tariff and quantity discount",
         .Linea = Linea(10, "P1", "", "10"), .Precio = "12", .DtoCantidad = "3", .Referencia = QStringLiteral("REF1")},
        {.Name = "special price with a second discount only: tariff, no quantity discount",
         .Linea = Linea(10, "P2", "t1", "10"), .Precio = "20", .Dto1 = "4", .Dto2 = "5"},
        {.Name = "special price of its own, times the factor, valid on its last day",
         .Linea = Linea(10, "P2B", "", "1", 1, "2"), .Precio = "11.1110"},
        {.Name = "purchase tariff in lower case: standard cost x factor, then group and quantity",
         .Linea = Linea(11, "P3", "tarifacompra", "4", 1, "3"), .Precio = "6.9999", .Dto1 = "6", .DtoCantidad = "2"},
        {.Name = "net cost: x factor, nothing more",
         .Linea = Linea(11, "P4", "CosteNeto", "4", 1, "2"), .Precio = "7.4800"},
        {.Name = "two rows of a tariff: the last by Contador, without unit times the factor",
         .Linea = unit(Linea(10, "P5", "T2", "1", 1, "6"), "CAJA"), .Precio = "24.6666"},
        {.Name = "two rows of a tariff: the last by Contador, for the unit as stored",
         .Linea = unit(Linea(10, "P5B", "T2", "1", 1, "6"), "CAJA"), .Precio = "30"},
        {.Name = "variant price above 0 replaces the tariff",
         .Linea = variant(Linea(10, "P6", "", "1"), "ROJO", "XL"), .Precio = "18", .CodEAN = QStringLiteral("8400000000017")},
        {.Name = "variant price 0 keeps the tariff",
         .Linea = variant(Linea(10, "P6", "", "1"), "AZUL", "XL"), .Precio = "15"},
        {.Name = "quantity 9.9999 reaches no row", .Linea = Linea(10, "P7", "", "9.9999"), .Precio = "10", .DtoCantidad = "0"},
        {.Name = "quantity 10 reaches the 10 row", .Linea = Linea(10, "P7", "", "10"), .Precio = "10", .DtoCantidad = "5"},
        {.Name = "quantity 11 reaches the 10 row", .Linea = Linea(10, "P7", "", "11"), .Precio = "10", .DtoCantidad = "5"},
        {.Name = "quantity 49 reaches the 10 row", .Linea = Linea(10, "P7", "", "49"), .Precio = "10", .DtoCantidad = "5"},
        {.Name = "quantity 50 reaches the 50 row", .Linea = Linea(10, "P7", "", "50"), .Precio = "10", .DtoCantidad = "8"},
        {.Name = "quantity -50 reaches the 50 row", .Linea = Linea(10, "P7", "", "-50"), .Precio = "10", .DtoCantidad = "8"},
        {.Name = "quantity 51 reaches the 50 row", .Linea = Linea(10, "P7", "", "51"), .Precio = "10", .DtoCantidad = "8"},
        {.Name = "quantity -60 reaches the 50 row", .Linea = Linea(10, "P7", "", "-60"), .Precio = "10", .DtoCantidad = "8"},
        {.Name = "quantity 0 skips the quantity step", .Linea = Linea(10, "P7", "", "0"), .Precio = "10"},
        {.Name = "quantity discounts not allowed", .Linea = Linea(10, "P7", "", "60", 0), .Precio = "10"},
        {.Name = "category A:B:C found at A after two climbs", .Linea = Linea(12, "P8", "", "1"), .Precio = "10", .Dto1 = "4"},
        {.Name = "expired row at A:B ends the climb", .Linea = Linea(13, "P8", "", "1"), .Precio = "10"},
        {.Name = "free units subtracted: 25 gives 23 to invoice", .Linea = Linea(10, "P10", "", "0"),
         .Unidades = QStringLiteral("25"), .Precio = "3", .CodPromocion = QStringLiteral("000001"), .CantAFacturar = "23",
         .Cantidad = "25", .Unidades_ = "25", .Preguntada = "000001"},
        {.Name = "free units subtracted, factor 2", .Linea = Linea(10, "P10", "", "0", 1, "2"),
         .Unidades = QStringLiteral("25"), .Precio = "6", .CodPromocion = QStringLiteral("000001"), .CantAFacturar = "11",
         .Cantidad = "12", .Unidades_ = "24", .Preguntada = "000001"},
        {.Name = "free units added: 25 gives 27", .Linea = Linea(10, "P11", "", "25"), .Unidades = QStringLiteral("25"),
         .Precio = "3", .CodPromocion = QStringLiteral("000002"), .CantAFacturar = "25", .Cantidad = "27", .Unidades_ = "27",
         .Preguntada = "000002"},
        {.Name = "units question cancelled: no promotion", .Linea = Linea(10, "P11", "", "25"), .Unidades = std::nullopt,
         .Precio = "3", .Preguntada = "000002"},
        {.Name = "line already with its promotion: nothing to change", .Linea = withPromo(Linea(10, "P11", "", "25"), "000002"),
         .Aplicar = false},
        {.Name = "price promotion without price, VAT-inclusive: the tariff converted once",
         .Linea = Linea(10, "P12", "", "5"), .IvaIncluido = true, .Precio = "100", .Dto1 = "10", .ConIVA = "121",
         .CodPromocion = QStringLiteral("000003"), .CantAFacturar = "5", .Cantidad = "5", .Unidades_ = "5"},
        {.Name = "quantity price, VAT-inclusive: converted like the tariff",
         .Linea = Linea(10, "P13", "", "3"), .IvaIncluido = true, .Precio = "82.6364", .ConIVA = "99.99"},
        {.Name = "too few units for the promotion's minimum: warning, tariff",
         .Linea = Linea(10, "P14", "", "0"), .Unidades = QStringLiteral("5"), .Precio = "9",
         .Aviso = QStringLiteral("Esta cantidad no es suficiente para aplicar la promoción"), .Preguntada = "000004"},
        {.Name = "enough units for the minimum: the promotion's price",
         .Linea = Linea(10, "P14", "", "0"), .Unidades = QStringLiteral("12"), .Precio = "7",
         .CodPromocion = QStringLiteral("000004"), .CantAFacturar = "12", .Cantidad = "12", .Unidades_ = "12",
         .Preguntada = "000004"},
        {.Name = "project price times the factor, no conversion", .Linea = project(Linea(10, "P15", "", "1", 1, "3"), "PRJ"),
         .IvaIncluido = true, .Precio = "9.9999", .Dto2 = "1"},
    };
    // Each case is searched line by line, and again after the rows of its
    // customer and of every product of the table were read at once, as a
    // copy of orders reads them (the read also holds products of other
    // cases and 40 that do not exist, first, so that the table's products
    // come in a later statement of the read than the first).
    TqzVentasBuscarPrecioYDtos search(nullptr, conn.get());
    QStringList products;
    for (int n = 0; n < 40; ++n) products << QStringLiteral("NOEXISTE%1").arg(n);
    for (const TCase& c : cases) products << c.Linea.Producto;
    // The line-by-line pass has to come first: both passes share one search object, and after
    // LeerDeUnaVez it may answer from the rows it holds. Expected results are the same for both,
    // so a difference between the two ways of reading shows up as a failure.
    for (const bool atOnce : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(atOnce ? "read at once" : "line by line");
            // Repeated for each case because the customer changes from one to the next while the
            // list of products stays the same.
            if (atOnce) search.LeerDeUnaVez(c.Linea.Cliente, products);
            // A program-wide option, so it is set for each case, true or false; otherwise a
            // VAT-inclusive case would carry over into the ones after it.
            products::ProductsOptions().PrecioVentaIVAIncluido = c.IvaIncluido;
            QStringList asked;
            const std::optional<QString> answer = c.Unidades;
            // Stands in for the units dialog: it records what was asked and returns the case's
            // answer. The lambda holds references to locals of this turn of the loop, so it may
            // not stay installed beyond it.
            const TPreguntaUnidadesPresenter previous =
                SetPreguntaUnidadesPresenter([&](const TPreguntaUnidadesPromocion& p) -> std::optional<QString> {
                    asked << p.Caption + u'|' + p.Prompt;
                    return answer;
                });
            // Catches the messages shown while it is in scope, so that the warning of a case can
            // be compared below.
            TkxScriptedQuestions questions;
            const TqzPrecioYDtos r = search.Execute(c.Linea);
            // Put back before the checks, because the ASSERT further down leaves the test at once
            // and would otherwise leave a presenter pointing at dead locals.
            SetPreguntaUnidadesPresenter(previous);
            // The comparisons run even when Aplicar is false. The line that already has its
            // promotion must therefore come back with zero amounts and empty codes, not with
            // leftovers of a search.
            EXPECT_EQ(r.Aplicar, c.Aplicar);
            EXPECT_EQ(r.PrecioVenta, M(c.Precio));
            EXPECT_EQ(r.Dto1, M(c.Dto1));
            EXPECT_EQ(r.Dto2, M(c.Dto2));
            // Compared with a constant because no row of Fill() sets a third discount.
            EXPECT_EQ(r.Dto3, Money());
            EXPECT_EQ(r.DtoCantidad, M(c.DtoCantidad));
            EXPECT_EQ(r.PrecioVentaConIVA, M(c.ConIVA));
            EXPECT_EQ(r.ReferenciaCliente, c.Referencia);
            EXPECT_EQ(r.CodEAN, c.CodEAN);
            EXPECT_EQ(r.CodPromocion, c.CodPromocion);
            EXPECT_EQ(r.CantAFacturar, M(c.CantAFacturar));
            EXPECT_EQ(r.Cantidad, M(c.Cantidad));
            EXPECT_EQ(r.Unidades, M(c.Unidades_));
            if (c.Aviso.isEmpty()) {
                EXPECT_TRUE(questions.Asked.isEmpty());
            } else {
                // An ASSERT rather than an EXPECT, since the next line reads the first element and
                // needs it to exist.
                ASSERT_EQ(questions.Asked.size(), 1);
                EXPECT_EQ(questions.Asked[0].Message, c.Aviso);
            }
            // The units are asked for free units and for a minimum, under the
            // promotion's description.
            const QStringList expected = c.Preguntada ? QStringList{QStringLiteral("Promoción|") + QString::fromLatin1(c.Preguntada) +
                                                                    QStringLiteral("\r\nUnidades:")}
                                                      : QStringList();
            // Compares the whole list, so a question too many, a repeated one or one from the
            // wrong promotion fails as well as a missing one.
            EXPECT_EQ(asked, expected);
        }
    }
}

// The customer's own reference: stored on the special-price row (made when
// missing), found back both ways.
TEST_F(PriceSearch, ReferenciaCliente)
{
    TqzVentasBuscarPrecioYDtos search(nullptr, conn.get());
    // P1 already has a special-price row with REF1, expired by date. The reference is replaced in
    // that row and no second one is made.
    search.SetReferenciaCliente(10, QStringLiteral("P1"), QStringLiteral("R-A"));
    // Customer 10 has no special price for P7, so this call has to create the row.
    search.SetReferenciaCliente(10, QStringLiteral("P7"), QStringLiteral("R-B"));
    // Without a product nothing may be stored; the query below would show R-C in an extra row.
    search.SetReferenciaCliente(10, QString(), QStringLiteral("R-C"));
    // P2 and P2B come from Fill() and keep their null references, which shows that the calls touch
    // just the row of the product named.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, ReferenciaCliente FROM ClientesPrecios WHERE Cliente = 10 ORDER BY Producto")),
              (QStringList{QStringLiteral("P1|R-A"), QStringLiteral("P2|<null>"), QStringLiteral("P2B|<null>"), QStringLiteral("P7|R-B")}));
    EXPECT_EQ(search.GetProductoDeReferencia(10, QStringLiteral("R-B")), QStringLiteral("P7"));
    // A reference belongs to one customer: the same text asked for customer 11 finds nothing and
    // returns an empty code.
    EXPECT_EQ(search.GetProductoDeReferencia(11, QStringLiteral("R-B")), QString());
    EXPECT_EQ(search.GetReferenciaCliente(10, QStringLiteral("P1")), QStringLiteral("R-A"));
    // P7 has quantity rows at 10 and 50. P5 has two tariff rows but none by quantity, so several
    // prices alone don't count.
    EXPECT_TRUE(search.TieneTarifasEscalares(QStringLiteral("P7")));
    EXPECT_FALSE(search.TieneTarifasEscalares(QStringLiteral("P5")));
}

} // namespace
