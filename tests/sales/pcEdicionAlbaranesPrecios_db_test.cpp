// The pricing and the measures of a delivery-note line, once per backend,
// driven through the editing component as the lines grid drives it. The
// expected amounts are worked out by hand (chained discounts, each step to
// four decimals; VAT-inclusive prices rounded to the note's decimals; one
// piece of a measured line rounded before it is multiplied).
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/salesOptions.h"
#include "support/kxTestQuestions.h"

#include "albaranesDbTest.h"

using namespace sales;

namespace {

// Fixture for the amounts of a single line. The tests set fields on a line in insert state and
// read the fields that were recalculated from them. None of them posts the line, so each case can
// use the same note and line number.
class PreciosLinea : public AlbaranesDbTest {
protected:
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        AltaProducto("P999", "G21", "9.99", {});
        // Its measures are raised to multiples of 6: a width of 101 counts as 102 and a height of
        // 50 as 54.
        AltaProducto("PVID", "G21", "20", {{"MultiploAncho", 6.0}, {"MultiploAlto", 6.0}});
        AltaProducto("PENE", "G21", "5", {{"RecargoEnergetico", 1}});
        AltaProducto("PSIN", "G21", "0", {});
        // Customer 1 has an entry for this product with a discount and no price, so a price search
        // finds the 7 percent but nothing to put in PrecioVenta.
        Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 1}, {"Producto", "PSIN"}, {"Dto1", D("7")}});
        // Every product line takes an accounting group.
        masters::RegistroEmpresaActiva().GrupoContableProd = QStringLiteral("GP");
        // Lines leave a warehouse without stock and without a question.
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        // Reaches only the products that exist now. A product added later inside a test has to
        // bring its own GrupoContable.
        Exec(QStringLiteral("UPDATE Productos SET GrupoContable = 'GP'"));
    }

    // A note of customer 1 (2 for regime 1) with two decimals, and more
    // header columns.
    void Nota(const char* numero, int cliente, const TValores& mas = {})
    {
        TValores v = mas;
        // A default is added only if the caller did not name that column, so no column appears
        // twice and the caller's value wins: PreciosConIVAIncluido 1 replaces the 0. The names are
        // compared as text, not as pointers.
        for (const auto& d : TValores{{"MonedaDecimales", 2}, {"PermiteDtoCant", 1}, {"PreciosConIVAIncluido", 0}})
            if (std::none_of(mas.begin(), mas.end(), [&](const auto& m) { return qstrcmp(m.first, d.first) == 0; })) v << d;
        NuevoAlbaran(numero, cliente, v);
    }
    // The component on the note with a new line started.
    std::unique_ptr<TpcEdicionAlbaranesVentas> LineaNueva(const char* numero)
    {
        // Each call builds a separate component, owned by the caller.
        auto c = std::make_unique<TpcEdicionAlbaranesVentas>(nullptr, conn.get());
        // The header is loaded before the lines, because the line calculations depend on its
        // columns, such as the customer's discount or whether prices include VAT.
        c->Cab()->SelectByPK(Variant(QString::fromLatin1(numero)));
        c->Lin()->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(QString::fromLatin1(numero)),
                              Variant(QStringLiteral("=")));
        c->Lin()->Append();
        // The number is set by hand; it can be 10000 each time because earlier lines were not
        // stored.
        F(*c, "Linea")->SetAsInteger(10000);
        return c;
    }
    static TField* F(TpcEdicionAlbaranesVentas& c, const char* campo)
    {
        return c.Lin()->FieldByName(QString::fromLatin1(campo));
    }
    // A currency field with four decimals.
    static std::string V(TpcEdicionAlbaranesVentas& c, const char* campo)
    {
        // Amounts are compared as text with exactly four decimals, so 5.51 and 5.508 differ and a
        // failure prints readable values.
        return QString::number(F(c, campo)->AsCurrency().ToDouble(), 'f', 4).toStdString();
    }
    static void Set(TpcEdicionAlbaranesVentas& c, const char* campo, const char* valor)
    {
        F(c, campo)->SetAsCurrency(D(valor));
    }
};

// Each line typed field by field in the order given; then its values.
TEST_F(PreciosLinea, LineAmountsPricesAndMeasures)
{
    Nota("00001", 1);
    // The fifth discount comes from the header. The gross amount is 3 x 19.99 = 59.97; taking off
    // 10, 5, 2, 3 and 1.5 percent one after another leaves 48.01, and the discounts are the
    // difference, 11.96.
    Nota("00002", 1, {{"DtoCliente", D("1.5")}});
    // The finder's 9.99 net becomes 12.0879 with 21 percent VAT, rounded to 12.09. The net price
    // is then taken back from the rounded figure: 12.09 / 1.21 = 9.9917, not 9.99.
    Nota("00003", 1, {{"PreciosConIVAIncluido", 1}});
    // The lines of this customer carry the surcharge of 5.2 percent besides VAT. The special tax
    // is added before both: (10 + 0.5) x 1.262 = 13.251.
    Nota("00004", 2);
    // The rate is multiplied by the gross weight, 12.5 x 0.08 = 1, and only for a product marked
    // as paying it.
    Nota("00005", 1, {{"RecargoEnergetico", 0.08}});
    using TCampos = QList<std::pair<const char*, const char*>>;
    // One row per calculation. Two discounts of 10 and 5 percent on 100 give 85.50, where adding
    // them would give 85. A typed price of 24.20 with VAT gives 24.20 / 1.21 = 20 net.
    const struct {
        const char* Nombre;
        const char* Numero;
        // Set before the other fields. Empty means that no product is set first; the last row uses
        // this to have a price of 8 in place before the product arrives.
        const char* Producto;
        // The order is part of the case, since a field may recalculate others and a later entry
        // works on the result.
        TCampos Tecleado;
        // Only the fields named here are compared, once everything has been entered.
        TCampos Esperado;
    } casos[] = {
        {"five chained discounts", "00002", "P21",
         {{"Cantidad", "3"}, {"PrecioVenta", "19.99"}, {"DtoLinea1", "10"}, {"DtoLinea2", "5"}, {"DtoLinea3", "2"},
          {"DtoCantidad", "3"}},
         {{"DtoCliente", "1.5000"}, {"CantAFacturar", "3.0000"}, {"Importe", "48.0100"}, {"ImporteDtos", "11.9600"},
          {"IntrastatImporteFacturado", "48.0100"}, {"IntrastatValorEstadistico", "48.0100"}}},
        {"two discounts chained, not added", "00001", "P21",
         {{"Cantidad", "1"}, {"PrecioVenta", "100"}, {"DtoLinea1", "10"}, {"DtoLinea2", "5"}},
         {{"Importe", "85.5000"}, {"ImporteDtos", "14.5000"}}},
        {"the finder's net price on a VAT-inclusive note", "00003", "P999", {},
         {{"IVA", "21.0000"}, {"PrecioVentaConIVA", "12.0900"}, {"PrecioVenta", "9.9917"}}},
        {"net price with VAT, surcharge and special tax", "00004", "P21", {{"IPV", "0.5"}, {"PrecioVenta", "10"}},
         {{"IVA", "21.0000"}, {"RE", "5.2000"}, {"PrecioVentaConIVA", "13.2510"}}},
        {"the VAT-inclusive price typed gives the net", "00001", "P21", {{"PrecioVentaConIVA", "24.20"}},
         {{"PrecioVenta", "20.0000"}}},
        {"square metres raised to the multiples", "00001", "PVID",
         {{"Unidades", "10"}, {"FacturacionPor", "1"}, {"MedidaAncho", "101"}, {"MedidaAlto", "50"}},
         {{"PrecioVenta", "20.0000"}, {"Cantidad", "5.5100"}, {"CantAFacturar", "5.5100"}, {"Importe", "110.2000"},
          {"Unidades", "10.0000"}}},
        {"square metres without price", "00001", "PVID",
         {{"PrecioVenta", "0"}, {"Unidades", "10"}, {"FacturacionPor", "1"}, {"MedidaAncho", "101"}, {"MedidaAlto", "50"}},
         {{"Cantidad", "5.5080"}}},
        {"linear metres of worked edges", "00001", "PVID",
         {{"PrecioVenta", "10"}, {"Unidades", "4"}, {"FacturacionPor", "2"}, {"MedidaAncho", "100"}, {"MedidaAlto", "50"},
          {"ManufacturaAncho", "2"}, {"ManufacturaAlto", "1"}},
         {{"Cantidad", "10.0000"}, {"Importe", "100.0000"}}},
        {"energy surcharge from the gross weight", "00005", "PENE", {{"FacturacionPor", "3"}, {"PesoBruto", "12.5"}},
         {{"IPV", "1.0000"}}},
        {"no surcharge for a product that does not pay it", "00005", "P21", {{"FacturacionPor", "3"}, {"PesoBruto", "12.5"}},
         {{"IPV", "0.0000"}}},
        {"a finder answer without price keeps the price", "00001", "",
         {{"PrecioVenta", "8"}, {"Producto", "PSIN"}}, {{"PrecioVenta", "8.0000"}, {"DtoLinea1", "7.0000"}}},
    };
    // The measured rows: one piece is 1.02 x 0.54 = 0.5508 square metres, so ten are 5.508 without
    // a price, while at 20 the result is 5.51 and 110.20. For worked edges, two widths of 1 m and
    // one height of 0.50 m make 2.5 m a piece, and four pieces 10 m.
    for (const auto& k : casos) {
        auto c = LineaNueva(k.Numero);
        if (*k.Producto) F(*c, "Producto")->SetText(QString::fromLatin1(k.Producto));
        for (const auto& [campo, valor] : k.Tecleado) {
            TField* f = F(*c, campo);
            if (f->DataType() == TFieldType::String) f->SetText(QString::fromLatin1(valor));
            else f->SetAsFloat(QString::fromLatin1(valor).toDouble());
        }
        for (const auto& [campo, valor] : k.Esperado) EXPECT_EQ(V(*c, campo), valor) << k.Nombre << ": " << campo;
        c->Lin()->Cancel();
    }
}

TEST_F(PreciosLinea, MeasuresAKindDoesNotUseAreRefused)
{
    Nota("00001", 1);
    auto c = LineaNueva("00001");
    F(*c, "Producto")->SetText(QStringLiteral("PVID"));
    F(*c, "FacturacionPor")->SetAsInteger(2);
    F(*c, "MedidaAncho")->SetAsFloat(100);
    // A worked edge has a meaning for kind 2, linear metres, but not for kinds 0 and 1, so the
    // kind can no longer change while this is filled in.
    F(*c, "ManufacturaAlto")->SetAsInteger(1);
    const struct {
        const char* Campo;
        int Valor;
    } casos[] = {{"FacturacionPor", 0}, {"FacturacionPor", 1}};
    for (const auto& k : casos) {
        try {
            F(*c, k.Campo)->SetAsInteger(k.Valor);
            ADD_FAILURE() << "accepted " << k.Valor;
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Valor Incorrecto"))) << e.Message().toStdString();
        }
        // The refused value does not stick: the field is back at 2, which also gives the second
        // case the same starting point.
        EXPECT_EQ(F(*c, "FacturacionPor")->AsInteger(), 2);
    }
}

TEST_F(PreciosLinea, APromotionSetsTheQuantitiesWithoutTheChain)
{
    SalesOptions().PromocionesVentasActivas = true;
    // Created after SetUp gave the products their accounting group, so it names the group itself.
    AltaProducto("PPRO", "G21", "3", {{"GrupoContable", "GP"}});
    // One free unit for each ten, for the products listed under the same code in
    // PromocionesProductos.
    Insert(QStringLiteral("Promociones"),
           {{"Codigo", "000001"}, {"Descripcion", "Diez mas uno"}, {"FechaInicio", Dia(2026, 3, 9)},
            {"FechaFin", Dia(2026, 3, 10)}, {"TipoPromocion", 1}, {"Clientes", 0}, {"Estado", 0},
            {"UnidadesCalculoSinCargo", 10.0}, {"UnidadesSinCargo", 1.0}, {"MostrarMensajeAviso", 0}});
    Insert(QStringLiteral("PromocionesProductos"), {{"Codigo", "000001"}, {"Producto", "PPRO"}});
    // Answers the question about the units with 25 in place of a dialog. The previous presenter is
    // kept so that it can be put back.
    const TPreguntaUnidadesPresenter antes =
        SetPreguntaUnidadesPresenter([](const TPreguntaUnidadesPromocion&) -> std::optional<QString> {
            return QStringLiteral("25");
        });
    Nota("00001", 1);
    auto c = LineaNueva("00001");
    F(*c, "Producto")->SetText(QStringLiteral("PPRO"));
    // The question is asked while the product is being set, so the presenter can be restored
    // straight after it.
    SetPreguntaUnidadesPresenter(antes);
    // 25 units, two of them free: 23 to invoice.
    EXPECT_EQ(F(*c, "CodPromocion")->AsString(), QStringLiteral("000001"));
    EXPECT_EQ(V(*c, "Cantidad"), "25.0000");
    EXPECT_EQ(V(*c, "Unidades"), "25.0000");
    // 25 holds two full tens, hence two free units. On an ordinary line CantAFacturar equals
    // Cantidad; if the quantity were passed on in the usual way, the 23 would be lost.
    EXPECT_EQ(V(*c, "CantAFacturar"), "23.0000");
    // Only the invoiced units are charged: 23 x 3 = 69.
    EXPECT_EQ(V(*c, "Importe"), "69.0000");
}

TEST_F(PreciosLinea, AManualCostOnlyOnFreeLines)
{
    Nota("00001", 1);
    auto c = LineaNueva("00001");
    F(*c, "Producto")->SetText(QStringLiteral("P21"));
    try {
        F(*c, "PrecioCosteManualDL")->SetAsCurrency(D("3"));
        ADD_FAILURE() << "accepted";
    } catch (const EkxBase& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Solo es posible rellenar este campo en lineas manuales (lineas sin codigo)")))
            << e.Message().toStdString();
    }
    // The refused cost leaves the field at zero.
    EXPECT_EQ(V(*c, "PrecioCosteManualDL"), "0.0000");
    c->Lin()->Cancel();

    c = LineaNueva("00001");
    // A line with a description and no product code is a manual one, and there the cost may be
    // typed.
    F(*c, "Descripcion")->SetText(QStringLiteral("Portes"));
    F(*c, "Cantidad")->SetAsFloat(2);
    F(*c, "PrecioCosteManualDL")->SetAsCurrency(D("3"));
    // The manual cost becomes the line's cost price and is multiplied by the quantity: 3 x 2 = 6.
    EXPECT_EQ(V(*c, "PrecioCosteDL"), "3.0000");
    EXPECT_EQ(V(*c, "ImporteCoste"), "6.0000");
}

TEST_F(PreciosLinea, TheCommissionFollowsTheModality)
{
    SalesOptions().CalculoComisiones = true;
    AltaProducto("PCOM", "G21", "10", {{"GrupoContable", "GP"}, {"Categoria", "CAT"}, {"PermiteComision", 1}});
    // The rate is found by the note's commission group and the product's category. Modality 0 uses
    // the direct factor, 5 x 1 = 5; modality 1 the indirect one, 5 x 0.5 = 2.5; modality 2 gives
    // no commission.
    Insert(QStringLiteral("Comisiones"), {{"GrupoComision", "G1"}, {"CategoriaProducto", "CAT"}, {"Comision", D("5")},
                                         {"FactorDirecto", D("1")}, {"FactorIndirecto", D("0.5")}});
    const struct {
        const char* Numero;
        int Modalidad;
        const char* Comision;
    } casos[] = {{"00001", 0, "5.0000"}, {"00002", 1, "2.5000"}, {"00003", 2, "0.0000"}};
    for (const auto& k : casos) {
        // The modality belongs to the header, so each case needs a note of its own.
        Nota(k.Numero, 1, {{"GrupoComision", "G1"}, {"ModalidadComision", k.Modalidad}});
        auto c = LineaNueva(k.Numero);
        F(*c, "Producto")->SetText(QStringLiteral("PCOM"));
        EXPECT_EQ(V(*c, "Comision"), k.Comision) << k.Modalidad;
    }
}

TEST_F(PreciosLinea, TheCustomersReferenceFindsAndKeepsTheProduct)
{
    Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 1}, {"Producto", "P21"}, {"ReferenciaCliente", "SU-21"}});
    Nota("00001", 1);
    // The rows share the table, and the reference kept for P10 in the second one is still there in
    // the fourth. The last row takes P4, which has none yet.
    const struct {
        const char* Nombre;
        const char* Producto;
        const char* Referencia;
        std::deque<int> Respuestas;
        const char* Resultado;
        const char* ProductoDespues;
    } casos[] = {
        {"reference of a product", "", "SU-21", {}, "", "P21"},
        {"a new reference is kept", "P10", "NUEVA", {}, "", "P10"},
        {"the product already has another", "P21", "OTRA", {}, "Este producto tiene asignada la referencia de cliente: SU-21",
         "P21"},
        {"change of product declined", "P10", "SU-21", {mrNo}, "abort", "P10"},
        {"change of product accepted", "P4", "SU-21", {mrYes}, "", "P21"},
    };
    for (const auto& k : casos) {
        auto c = LineaNueva("00001");
        if (*k.Producto) F(*c, "Producto")->SetText(QString::fromLatin1(k.Producto));
        // Created after the product is set, so Asked holds only what the reference itself asks.
        TkxScriptedQuestions preguntas;
        preguntas.Answers = k.Respuestas;
        QString resultado;
        try {
            // One field does three things: with no product it finds one, with a product lacking a
            // reference it stores the new one, and with a reference of another product it asks
            // before changing.
            F(*c, "CodigoClienteProducto")->SetText(QString::fromLatin1(k.Referencia));
        } catch (const EAbort&) {
            // A declined question ends in an EAbort, noted as a fixed word to tell it from the
            // errors that are compared by message.
            resultado = QStringLiteral("abort");
        } catch (const EkxBase& e) {
            resultado = e.Message();
        }
        EXPECT_EQ(resultado, QString::fromUtf8(k.Resultado)) << k.Nombre;
        EXPECT_EQ(F(*c, "Producto")->AsString(), QString::fromLatin1(k.ProductoDespues)) << k.Nombre;
        if (!k.Respuestas.empty()) {
            // The ASSERT ends the test here, which keeps first() from being called on an empty
            // list.
            ASSERT_EQ(preguntas.Asked.size(), 1) << k.Nombre;
            EXPECT_EQ(preguntas.Asked.first().Message, QStringLiteral("¿Confirma el cambio de Producto para esta línea?"));
        }
        c->Lin()->Cancel();
    }
    // The new reference was stored at once and outlives the cancelled line, while the refused OTRA
    // left no trace. The filter leaves out the discount entry made in SetUp, which has no
    // reference.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Cliente, Producto, ReferenciaCliente FROM ClientesPrecios "
                                        "WHERE ReferenciaCliente IS NOT NULL ORDER BY Producto"))),
              "1|P10|NUEVA\n1|P21|SU-21");
}

// Without the price-change right the price picked from the history is
// refused by the component itself, whatever the screen locks.
TEST_F(PreciosLinea, APickedPriceNeedsThePriceChangeRight)
{
    Nota("00001", 1);
    // The third row has no right either, but nobody is logged in, and then the price may be
    // changed.
    const struct {
        bool Conectado;
        bool Permiso;
        const char* Resultado;
        const char* Precio;
        const char* Dto1;
    } casos[] = {
        {true, false, "No tiene permiso para realizar esta acción", "10.0000", "0.0000"},
        {true, true, "", "7.5000", "4.0000"},
        {false, false, "", "7.5000", "4.0000"},
    };
    for (const auto& k : casos) {
        Session().UserLoggedIn = k.Conectado;
        Session().UserCanChangePrices = k.Permiso;
        auto c = LineaNueva("00001");
        F(*c, "Producto")->SetText(QStringLiteral("P21"));
        // Stands in for the history screen: it fills in a price and a first discount, and
        // returning true means that one was picked.
        c->ElegirPrecio = [](int, const QString&, const QDate&, TPrecioElegido& p) {
            p.Precio = D("7.5");
            p.Dto1 = D("4");
            return true;
        };
        EXPECT_EQ(c->PuedeCambiarPrecios(), !k.Conectado || k.Permiso);
        QString resultado;
        try {
            c->VerPreciosProducto();
        } catch (const EkxBase& e) {
            resultado = e.Message();
        }
        EXPECT_EQ(resultado, QString::fromUtf8(k.Resultado)) << k.Conectado << k.Permiso;
        // After a refusal the line keeps the product's own price of 10 and no discount; otherwise
        // the price and the discount picked are both taken over.
        EXPECT_EQ(V(*c, "PrecioVenta"), k.Precio) << k.Conectado << k.Permiso;
        EXPECT_EQ(V(*c, "DtoLinea1"), k.Dto1) << k.Conectado << k.Permiso;
        c->Lin()->Cancel();
    }
}

} // namespace
