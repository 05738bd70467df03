// The pricing of a quote or order line, once per backend, driven through
// the editing component as the lines grid drives it: fields typed one by
// one on a new line of a stored quote. The expected values are worked out
// by hand (prices with VAT and surcharge, chained discounts, the price a
// margin asks for, the first discount that brings a price down to it).
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "products/productsOptions.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/salesOptions.h"
#include "support/kxTestQuestions.h"

#include "documentosDbTest.h"

#include <deque>

using namespace sales;

namespace {

using TCampos = QList<std::pair<const char*, const char*>>;

// Fixture over the shared documents database. Its helpers act on the current line of `comp`, the
// component the base fixture holds, so LineaNueva must run before Teclear or Valor can mean
// anything. The two session flags are kept here because the tests change them.
class PreciosDocumento : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        // The session outlives one test, so its flags are read before a body can change them;
        // otherwise a test that withdraws the price right would pass that state on to the next.
        savedLoggedIn = Session().UserLoggedIn;
        savedPrices = Session().UserCanChangePrices;
    }
    void TearDown() override
    {
        Session().UserLoggedIn = savedLoggedIn;
        Session().UserCanChangePrices = savedPrices;
        DocumentosDbTest::TearDown();
    }

    // A new line on the stored quote, numbered 10000 (the quote and its
    // lines selected here, so that nothing but the pricing rules runs).
    void LineaNueva(const char* numero)
    {
        // One key serves twice: as the primary key of the header and as the two values bound to
        // the line filter, TipoDoc and Numero. The type is fixed at 1, so this helper only reaches
        // documents created with NuevoDocumento(1, ...).
        const Variant clave = VariantList{Variant(1), Variant(QString::fromLatin1(numero))};
        // This call has to come first: after a comp.reset() it is what fills `comp` again for the
        // statements below.
        Componente(1).Cab()->SelectByPK(clave);
        comp->Lin()->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), clave,
                                 VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
        comp->Lin()->Append();
        // The number can be the same each time because the line is never posted: callers that open
        // several lines cancel one before asking for the next.
        L("Linea")->SetAsInteger(10000);
    }
    // Fields typed in the order given: text into text fields, numbers
    // into the others.
    void Teclear(const TCampos& campos)
    {
        // Order is part of the test, since each assignment runs the field's rules on what was
        // typed before. The list may name a field twice, as in TipoIVA G21, a price, then TipoIVA
        // R10, which a map could not express.
        for (const auto& [campo, valor] : campos) {
            TField* f = L(campo);
            if (f->DataType() == TFieldType::String) f->SetText(QString::fromLatin1(valor));
            else f->SetAsFloat(QString::fromLatin1(valor).toDouble());
        }
    }
    // A line field with four decimals.
    std::string Valor(const char* campo) { return QString::number(L(campo)->AsCurrency().ToDouble(), 'f', 4).toStdString(); }
    // The message of what `accion` raised ("abort" for a silent abort;
    // empty when it ran through).
    template <typename F>
    static QString Resultado(F&& accion)
    {
        // Only these two kinds of exception turn into text; another one leaves the helper and
        // fails the test. A raised error with an empty message would read the same as success.
        try {
            accion();
        } catch (const EAbort&) {
            return QStringLiteral("abort");
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    bool savedLoggedIn = false;
    bool savedPrices = false;
};

// Each line typed field by field; then its values.
TEST_F(PreciosDocumento, PricesTaxesAndDiscounts)
{
    // The three headers differ in what the cases need: 00002 belongs to customer 2, whose lines
    // are expected to carry the 5.2 surcharge, and 00003 holds prices with VAT included. 00001 is
    // the plain net document.
    NuevoDocumento(1, "00001", 1);
    NuevoDocumento(1, "00002", 2);
    NuevoDocumento(1, "00003", 1, {{"PreciosConIVAIncluido", 1}});
    // The special tax joins the net price before the percentages: (10 + 0.5) x (1 + 0.21 + 0.052)
    // = 13.251, and without surcharge (10 + 1) x 1.21 = 13.31. Discounts each apply to what the
    // previous one left: 100 x 0.90 x 0.95 = 85.50, not 85. The five on 3 x 19.99 = 59.97 leave
    // 48.0103, rounded to 48.01, and the discount amount is the difference, 11.96.
    const struct {
        const char* Nombre;
        const char* Numero;
        TCampos Tecleado;
        TCampos Esperado;
    } casos[] = {
        {"net price with VAT, surcharge and special tax, unrounded", "00002",
         {{"TipoIVA", "G21"}, {"IPV", "0.5"}, {"PrecioVenta", "10"}},
         {{"IVA", "21.0000"}, {"RE", "5.2000"}, {"PrecioVentaConIVA", "13.2510"}}},
        {"the VAT-inclusive price typed gives the net back", "00002",
         {{"TipoIVA", "G21"}, {"IPV", "0.5"}, {"PrecioVentaConIVA", "13.251"}}, {{"PrecioVenta", "10.0000"}}},
        {"special tax after the price", "00001",
         {{"TipoIVA", "G21"}, {"CantAEnviar", "2"}, {"PrecioVenta", "10"}, {"IPV", "1"}},
         {{"PrecioVentaConIVA", "13.3100"}, {"ImporteRecargo", "2.0000"}}},
        {"a net header keeps the net price when the VAT type changes", "00001",
         {{"TipoIVA", "G21"}, {"PrecioVenta", "20"}, {"TipoIVA", "R10"}},
         {{"PrecioVenta", "20.0000"}, {"PrecioVentaConIVA", "22.0000"}}},
        {"a VAT-inclusive header keeps the VAT-inclusive price", "00003",
         {{"TipoIVA", "G21"}, {"PrecioVentaConIVA", "24.20"}, {"TipoIVA", "R10"}},
         {{"PrecioVentaConIVA", "24.2000"}, {"PrecioVenta", "22.0000"}}},
        {"no VAT type, no VAT", "00002", {{"TipoIVA", "G21"}, {"TipoIVA", ""}, {"PrecioVenta", "10"}},
         {{"IVA", "0.0000"}, {"RE", "0.0000"}, {"PrecioVentaConIVA", "10.0000"}}},
        {"two discounts chained, not added", "00001",
         {{"CantAEnviar", "1"}, {"PrecioVenta", "100"}, {"DtoLinea1", "10"}, {"DtoLinea2", "5"}},
         {{"Importe", "85.5000"}, {"ImporteDtos", "14.5000"}}},
        {"five chained discounts", "00001",
         {{"CantAEnviar", "3"}, {"PrecioVenta", "19.99"}, {"DtoLinea1", "10"}, {"DtoLinea2", "5"}, {"DtoLinea3", "2"},
          {"DtoCantidad", "3"}, {"DtoCliente", "1.5"}},
         {{"Importe", "48.0100"}, {"ImporteDtos", "11.9600"}}},
    };
    for (const auto& k : casos) {
        LineaNueva(k.Numero);
        Teclear(k.Tecleado);
        for (const auto& [campo, valor] : k.Esperado) EXPECT_EQ(Valor(campo), valor) << k.Nombre << ": " << campo;
        // Cancelling drops the unposted line, so the next case starts from a stored document that
        // still has none.
        comp->Lin()->Cancel();
    }
}

// The surcharge follows the VAT type only under regime 1 ("Con Recargo");
// a VAT type that does not exist is refused.
TEST_F(PreciosDocumento, TheSurchargeOnlyUnderItsRegime)
{
    for (int regimen = 0; regimen <= 8; ++regimen) {
        // Regime 0 gets number 00001 and regime 8 gets 00009. The bytes stay in a named variable
        // because constData() points into them and is used by both calls below.
        const QByteArray numero = QStringLiteral("%1").arg(regimen + 1, 5, 10, QLatin1Char('0')).toLatin1();
        // The customer stays the same in all nine documents, so a difference in the surcharge can
        // only come from the regime.
        NuevoDocumento(1, numero.constData(), 1, {{"RegimenIVA", regimen}});
        LineaNueva(numero.constData());
        Teclear({{"TipoIVA", "R10"}});
        EXPECT_EQ(Valor("IVA"), "10.0000") << regimen;
        EXPECT_EQ(Valor("RE"), regimen == 1 ? "1.4000" : "0.0000") << regimen;
        comp->Lin()->Cancel();
    }
    // 00002 is the document of regime 1 from the loop. A valid type is typed first so that the
    // refusal of X99 can be seen to leave R10 in place.
    LineaNueva("00002");
    Teclear({{"TipoIVA", "R10"}});
    EXPECT_FALSE(Resultado([&] { L("TipoIVA")->SetText(QStringLiteral("X99")); }).isEmpty());
    EXPECT_EQ(L("TipoIVA")->AsString(), QStringLiteral("R10"));
}

// A typed margin sets the price it asks for, or keeps a higher price and
// brings it down with a first discount; the margin kind decides the price.
TEST_F(PreciosDocumento, ATypedMarginSetsThePriceOrAFirstDiscount)
{
    // PRED differs from a free line in its rounding. 80 with a margin of 12.34 on cost is 89.872:
    // the line without product ends at 89.90 and the PRED line at 90.
    AltaProducto("PRED", "G21", "0", {{"TVRedondeo", 1}, {"GrupoContable", "GC"}});
    Insert(QStringLiteral("ProductosStocks"), {{"Producto", "PRED"}, {"Almacen", "ALM"}, {"CosteMedio", 80.0}});
    NuevoDocumento(1, "00001", 1);
    // Costs are in the company's currency and prices in the document's: 80 x 1.25 = 100, divided
    // by the rate of 2, gives the 50 expected in that case.
    NuevoDocumento(1, "00002", 1, {{"Cotizacion", 2.0}});
    const QString limite = QStringLiteral("% Margen: El margen sobre venta no puede ser superior al 100 %");
    // Kind 1 adds the margin to the cost, 80 x 1.25 = 100; kind 2 takes it from the sale, 80 / (1
    // - 0.20) = 100. A margin of 100 on sale would divide by zero, while 99.9999 still divides by
    // 0.000001 and gives 80,000,000. A price of 120 that should be 100 is kept and gets 1 - 100 /
    // 120 = 16.67 % as first discount.
    const struct {
        const char* Nombre;
        const char* Numero;
        int Tipo;
        const char* Producto;
        const char* Coste;
        const char* Precio;
        const char* Margen;
        const char* Error;
        const char* PrecioDespues;
        const char* Dto1Despues;
    } casos[] = {
        {"on cost, a lower price rises", "00001", 1, "", "80", "90", "25", "", "100.0000", "0.0000"},
        {"on cost, a higher price stays", "00001", 1, "", "80", "120", "25", "", "120.0000", "16.6700"},
        {"on cost, the same price stays", "00001", 1, "", "80", "100", "25", "", "100.0000", "0.0000"},
        {"on sale", "00001", 2, "", "80", "90", "20", "", "100.0000", "0.0000"},
        {"on sale, the limit itself", "00001", 2, "", "80", "90", "100", "limit", "90.0000", "5.0000"},
        {"on sale, just below the limit", "00001", 2, "", "80", "90", "99.9999", "", "80000000.0000", "0.0000"},
        {"no margin kind", "00001", 0, "", "80", "90", "25", "Valor Incorrecto", "90.0000", "5.0000"},
        {"no margin kind, a margin of 0", "00001", 0, "", "80", "90", "0", "", "90.0000", "5.0000"},
        {"at the document's rate", "00002", 1, "", "80", "40", "25", "", "50.0000", "0.0000"},
        {"a line without product rounds to the company decimals", "00001", 1, "", "80", "50", "12.34", "", "89.9000",
         "0.0000"},
        {"a product line rounds as its product", "00001", 1, "PRED", "80", "50", "12.34", "", "90.0000", "0.0000"},
    };
    for (const auto& k : casos) {
        products::ProductsOptions().TipoCalculoMArgen = static_cast<uint8_t>(k.Tipo);
        LineaNueva(k.Numero);
        // The product goes first because typing it searches a price; the cost, price and discounts
        // typed afterwards are then the ones the margin starts from.
        if (*k.Producto) Teclear({{"Producto", k.Producto}});
        // The discounts of 5 and 3 are there to be seen: an accepted margin must replace the first
        // and clear the second, a refused one must leave both.
        Teclear({{"PrecioCosteDL", k.Coste}, {"PrecioVenta", k.Precio}, {"DtoLinea1", "5"}, {"DtoLinea2", "3"}});
        const std::string margenAntes = Valor("Margen");
        const QString resultado = Resultado([&] { Teclear({{"Margen", k.Margen}}); });
        // "limit" is shorthand in the table for the long message; other entries are compared as
        // written.
        const QString esperado = QString::fromLatin1(k.Error) == QStringLiteral("limit") ? limite : QString::fromLatin1(k.Error);
        // Emptiness is compared apart from the text because contains() of an empty string is true
        // for whatever message came back, and would let an unexpected error pass.
        EXPECT_EQ(resultado.isEmpty(), esperado.isEmpty()) << k.Nombre << ": " << resultado.toStdString();
        EXPECT_TRUE(resultado.contains(esperado)) << k.Nombre << ": " << resultado.toStdString();
        EXPECT_EQ(Valor("PrecioVenta"), k.PrecioDespues) << k.Nombre;
        EXPECT_EQ(Valor("DtoLinea1"), k.Dto1Despues) << k.Nombre;
        // Kind 0 with a margin of 0 raises nothing but changes nothing either, so it belongs with
        // the refusals: the margin, the price and the discounts stay as they were.
        if (resultado.isEmpty() && k.Tipo != 0) {
            for (const char* dto : {"DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente"})
                EXPECT_EQ(Valor(dto), "0.0000") << k.Nombre << ": " << dto;
        } else {
            EXPECT_EQ(Valor("Margen"), margenAntes) << k.Nombre;
            EXPECT_EQ(Valor("DtoLinea2"), "3.0000") << k.Nombre;
        }
        comp->Lin()->Cancel();
    }
}

// Without the price-change right the component itself refuses a price
// picked from the history and a typed margin, whatever the screen locks.
TEST_F(PreciosDocumento, PriceChangesNeedThePriceChangeRight)
{
    // Kind 1 makes the typed 25 over the cost of 80 ask for 100, the price checked at the end of
    // each permitted case.
    products::ProductsOptions().TipoCalculoMArgen = 1;
    NuevoDocumento(1, "00001", 1);
    const QString sinPermiso = QStringLiteral("No tiene permiso para realizar esta acción");
    const struct {
        bool Conectado;
        bool Permiso;
        bool Refusado;
    } casos[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    // The last case has no user logged in and no right, yet is allowed: the right only restricts a
    // session with a user.
    for (const auto& k : casos) {
        Session().UserLoggedIn = k.Conectado;
        Session().UserCanChangePrices = k.Permiso;
        // Each case gets a component created under its own session flags, without the price picker
        // assigned in the case before.
        comp.reset();
        LineaNueva("00001");
        EXPECT_EQ(comp->PuedeCambiarPrecios(), !k.Refusado);
        Teclear({{"Producto", "P1"}});
        Teclear({{"TipoIVA", "G21"}, {"PrecioCosteDL", "80"}, {"PrecioVenta", "10"}});
        // Stands in for the price history window and also checks what it is asked for: customer,
        // product and document date. Returning true means a price was chosen.
        comp->ElegirPrecio = [](int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& p) {
            EXPECT_EQ(cliente, 1);
            EXPECT_EQ(producto, QStringLiteral("P1"));
            EXPECT_EQ(fecha, QDate(2026, 3, 10));
            p.Precio = D("7.5");
            p.Dto1 = D("4");
            return true;
        };
        EXPECT_EQ(Resultado([&] { comp->VerPreciosProducto(); }), k.Refusado ? sinPermiso : QString())
            << k.Conectado << k.Permiso;
        // The picked 7.5 is a net price, so the price with VAT follows it: 7.5 x 1.21 = 9.075.
        // When refused, the typed 10 and its 12.10 remain and the picked discount of 4 does not
        // arrive.
        EXPECT_EQ(Valor("PrecioVenta"), k.Refusado ? "10.0000" : "7.5000") << k.Conectado << k.Permiso;
        EXPECT_EQ(Valor("PrecioVentaConIVA"), k.Refusado ? "12.1000" : "9.0750") << k.Conectado << k.Permiso;
        EXPECT_EQ(Valor("DtoLinea1"), k.Refusado ? "0.0000" : "4.0000") << k.Conectado << k.Permiso;

        EXPECT_EQ(Resultado([&] { Teclear({{"Margen", "25"}}); }), k.Refusado ? sinPermiso : QString())
            << k.Conectado << k.Permiso;
        EXPECT_EQ(Valor("PrecioVenta"), k.Refusado ? "10.0000" : "100.0000") << k.Conectado << k.Permiso;
        comp->Lin()->Cancel();
    }
}

// The cost from stock, the manual cost of a free line, the customer's
// discount and the commission by the header's modality.
TEST_F(PreciosDocumento, CostDiscountAndCommission)
{
    NuevoDocumento(1, "00001", 1, {{"DtoCliente", D("2.5")}});
    LineaNueva("00001");
    // A manual cost of 0 is accepted even on a product line; only the 3 typed next is refused, and
    // the field must then still hold the 0.
    Teclear({{"Producto", "P1"}, {"Almacen", "ALM"}, {"PrecioCosteManualDL", "0"}});
    EXPECT_TRUE(Resultado([&] { Teclear({{"PrecioCosteManualDL", "3"}}); })
                    .contains(QStringLiteral("Solo es posible rellenar este campo en lineas manuales (lineas sin codigo)")));
    EXPECT_EQ(Valor("PrecioCosteManualDL"), "0.0000");
    // No cost was typed on this line, so the 60 can only come from this call, which needs the
    // product and warehouse typed above.
    comp->AsignarCoste();
    EXPECT_EQ(Valor("PrecioCosteDL"), "60.0000");
    comp->AsignarDtoCliente();
    EXPECT_EQ(Valor("DtoCliente"), "2.5000");
    comp->Lin()->Cancel();

    LineaNueva("00001");
    // With no product code the manual cost is allowed and becomes the line's cost: 2 units at 3
    // make 6.
    Teclear({{"Descripcion", "Portes"}, {"Cantidad", "2"}, {"CantAEnviar", "2"}, {"PrecioCosteManualDL", "3"}});
    EXPECT_EQ(Valor("PrecioCosteDL"), "3.0000");
    EXPECT_EQ(Valor("ImporteCoste"), "6.0000");
    comp->Lin()->Cancel();

    AltaProducto("PCOM", "G21", "10", {{"GrupoContable", "GC"}, {"Categoria", "CAT"}, {"PermiteComision", 1}});
    Insert(QStringLiteral("Comisiones"), {{"GrupoComision", "G1"}, {"CategoriaProducto", "CAT"}, {"Comision", D("5")},
                                         {"FactorDirecto", D("1")}, {"FactorIndirecto", D("0.5")}});
    // The modality picks the factor applied to the 5 % of group G1 and category CAT: 0 takes the
    // direct one, 5 x 1 = 5; 1 the indirect one, 5 x 0.5 = 2.5; 2 gives none. Commission
    // calculation switched off, or a line without product, also gives 0.
    const struct {
        const char* Numero;
        bool Calcula;
        int Modalidad;
        const char* Producto;
        const char* Comision;
    } casos[] = {{"00011", true, 0, "PCOM", "5.0000"}, {"00012", true, 1, "PCOM", "2.5000"},
                 {"00013", true, 2, "PCOM", "0.0000"}, {"00014", false, 0, "PCOM", "0.0000"},
                 {"00015", true, 0, "", "0.0000"}};
    for (const auto& k : casos) {
        SalesOptions().CalculoComisiones = k.Calcula;
        NuevoDocumento(1, k.Numero, 1, {{"GrupoComision", "G1"}, {"ModalidadComision", k.Modalidad}});
        LineaNueva(k.Numero);
        if (*k.Producto) Teclear({{"Producto", k.Producto}});
        // A 9 typed beforehand proves that the zeros are written by AsignarComision and are not
        // just the value of an untouched field.
        Teclear({{"Comision", "9"}});
        comp->AsignarComision();
        EXPECT_EQ(Valor("Comision"), k.Comision) << k.Numero;
        comp->Lin()->Cancel();
    }
}

// The price search: the customer's price and discounts, a found answer
// without price that keeps the typed one, a promotion's quantities.
TEST_F(PreciosDocumento, ThePriceSearch)
{
    AltaProducto("P999", "G21", "9.99", {{"GrupoContable", "GC"}});
    AltaProducto("PSIN", "G21", "0", {{"GrupoContable", "GC"}});
    // This row gives a discount and no price, which makes the search succeed without a price to
    // offer.
    Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 1}, {"Producto", "PSIN"}, {"Dto1", D("7")}});
    NuevoDocumento(1, "00001", 1);
    NuevoDocumento(1, "00002", 1, {{"PreciosConIVAIncluido", 1}});
    // On the net header 9.99 x 1.21 stays 12.0879. On the VAT-inclusive one that figure is rounded
    // to 12.09 first and the net price is worked back from it: 12.09 / 1.21 = 9.9917, no longer
    // the tariff's 9.99.
    const struct {
        const char* Nombre;
        const char* Numero;
        TCampos Tecleado;
        TCampos Esperado;
    } casos[] = {
        {"the tariff's price", "00001", {{"Producto", "P999"}, {"TipoIVA", "G21"}, {"DtoLinea2", "3"}},
         {{"PrecioVenta", "9.9900"}, {"PrecioVentaConIVA", "12.0879"}, {"DtoLinea2", "0.0000"}}},
        {"the tariff's net price on a VAT-inclusive header", "00002", {{"Producto", "P999"}, {"TipoIVA", "G21"}},
         {{"PrecioVentaConIVA", "12.0900"}, {"PrecioVenta", "9.9917"}}},
        {"an answer without price keeps the price", "00001",
         {{"Producto", "PSIN"}, {"TipoIVA", "G21"}, {"PrecioVenta", "8"}}, {{"PrecioVenta", "8.0000"}, {"DtoLinea1", "7.0000"}}},
    };
    for (const auto& k : casos) {
        LineaNueva(k.Numero);
        Teclear(k.Tecleado);
        // Called after everything is typed, so the search meets the typed discount of 3 and price
        // of 8: the discount is cleared, while the price survives an answer that has none.
        comp->BuscarPrecioYDtos();
        for (const auto& [campo, valor] : k.Esperado) EXPECT_EQ(Valor(campo), valor) << k.Nombre << ": " << campo;
        EXPECT_EQ(L("CodPromocion")->AsString(), QString()) << k.Nombre;
        comp->Lin()->Cancel();
    }
}

// Checks that a promotion found by the search fills all the quantity fields consistently, with the
// free units taken off only the quantity to invoice.
TEST_F(PreciosDocumento, APromotionSetsTheQuantitiesWithoutTheChain)
{
    SalesOptions().PromocionesVentasActivas = true;
    AltaProducto("PPRO", "G21", "3", {{"GrupoContable", "GC"}});
    // The document's date, 10 March, is also the promotion's last day, so the case depends on the
    // end date being included.
    Insert(QStringLiteral("Promociones"),
           {{"Codigo", "000001"}, {"Descripcion", "Diez mas uno"}, {"FechaInicio", Dia(2026, 3, 9)},
            {"FechaFin", Dia(2026, 3, 10)}, {"TipoPromocion", 1}, {"Clientes", 0}, {"Estado", 0},
            {"UnidadesCalculoSinCargo", 10.0}, {"UnidadesSinCargo", 1.0}, {"MostrarMensajeAviso", 0}});
    Insert(QStringLiteral("PromocionesProductos"), {{"Codigo", "000001"}, {"Producto", "PPRO"}});
    NuevoDocumento(1, "00001", 1);
    LineaNueva("00001");
    // The product typed searches its price, which finds the promotion.
    const TPreguntaUnidadesPresenter antes =
        SetPreguntaUnidadesPresenter([](const TPreguntaUnidadesPromocion&) -> std::optional<QString> {
            return QStringLiteral("25");
        });
    Teclear({{"Producto", "PPRO"}, {"TipoIVA", "G21"}});
    // The earlier presenter is put back before the checks, so that no later test has its units
    // question answered with 25.
    SetPreguntaUnidadesPresenter(antes);
    // 25 units, two of them free: 23 to invoice.
    EXPECT_EQ(L("CodPromocion")->AsString(), QStringLiteral("000001"));
    const TCampos esperado = {{"PrecioVenta", "3.0000"}, {"Cantidad", "25.0000"},     {"Unidades", "25.0000"},
                              {"CantAEnviar", "25.0000"}, {"UnidadesAEnviar", "25.0000"}, {"CantAFacturar", "23.0000"}};
    for (const auto& [campo, valor] : esperado) EXPECT_EQ(Valor(campo), valor) << campo;
}

// Typing a customer reference works both ways: a known one brings its product to the line, an
// unknown one is recorded for the product already there. A product that has a different reference
// refuses the new one.
TEST_F(PreciosDocumento, TheCustomersReferenceFindsAndKeepsTheProduct)
{
    Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 1}, {"Producto", "P2"}, {"ReferenciaCliente", "SU-2"}});
    NuevoDocumento(1, "00001", 1);
    const struct {
        const char* Nombre;
        const char* Producto;
        const char* Referencia;
        std::deque<int> Respuestas;
        const char* Resultado;
        const char* ProductoDespues;
    } casos[] = {
        {"reference of a product", "", "SU-2", {}, "", "P2"},
        {"a new reference is kept", "P10", "NUEVA", {}, "", "P10"},
        {"the product already has another", "P2", "OTRA", {}, "Este producto tiene asignada la referencia de cliente: SU-2",
         "P2"},
        {"change of product declined", "P10", "SU-2", {mrNo}, "abort", "P10"},
        {"change of product accepted", "P1", "SU-2", {mrYes}, "", "P2"},
    };
    for (const auto& k : casos) {
        LineaNueva("00001");
        if (*k.Producto) Teclear({{"Producto", k.Producto}});
        // Created after the product is typed, so what it records comes from typing the reference.
        // The script is new for each case and no answer is left over for the next.
        TkxScriptedQuestions preguntas;
        preguntas.Answers = k.Respuestas;
        EXPECT_EQ(Resultado([&] { Teclear({{"CodigoClienteProducto", k.Referencia}}); }), QString::fromUtf8(k.Resultado))
            << k.Nombre;
        EXPECT_EQ(L("Producto")->AsString(), QString::fromLatin1(k.ProductoDespues)) << k.Nombre;
        if (!k.Respuestas.empty()) {
            // An ASSERT rather than an EXPECT, because first() on an empty list is not allowed:
            // the test has to stop here if nothing was asked.
            ASSERT_EQ(preguntas.Asked.size(), 1) << k.Nombre;
            EXPECT_EQ(preguntas.Asked.first().Message, QStringLiteral("¿Confirma el cambio de Producto para esta línea?"));
        }
        comp->Lin()->Cancel();
    }
    // The lines were all cancelled, yet NUEVA is in the table: typing the reference stores it at
    // once, apart from the line. The refused OTRA left no trace, and P1 gained no row from the
    // accepted change to P2.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Cliente, Producto, ReferenciaCliente FROM ClientesPrecios "
                                        "WHERE ReferenciaCliente IS NOT NULL ORDER BY Producto"))),
              "1|P10|NUEVA\n1|P2|SU-2");
}

} // namespace
