// The line entry of quotes and orders, once per backend, driven as the
// lines grid drives it: a new line's defaults, the chain between what is
// ordered and what is to be sent in quantity, units and packages (with the
// company's auto-fill and on credit documents), units of measure, the
// invoiced quantity's ceiling, and products typed as barcodes.
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtilsCompany.h"
#include "sales/salesOptions.h"
#include "stock/dmMovimientos.h"

#include "documentosLineasDbTest.h"

using namespace sales;

namespace {

// LineaNueva gives each case its own document and line, and Resultado turns whatever a call raises
// into text that a table can hold. The auto-fill option and the barcode prefix outlive a test, so
// SetUp saves them and TearDown puts them back.
class EdicionDocumentoLin : public DocumentosLineasDbTest {
protected:
    void SetUp() override
    {
        DocumentosLineasDbTest::SetUp();
        // Saved before any test changes them, as LineaNueva overwrites the auto-fill option on
        // every call.
        autoRellenar = SalesOptions().PedidosVentasAutoRellenarCantEnviar;
        savedPrefijo = WeightBarcodePrefix();
        // The company's VAT type and product group, which a new line is expected to copy.
        masters::RegistroEmpresaActiva().TipoIVA = QStringLiteral("R10");
        masters::RegistroEmpresaActiva().GrupoContableProd = QStringLiteral("GP");
    }
    void TearDown() override
    {
        // Put back before the base fixture is taken down, in the reverse order of SetUp.
        SalesOptions().PedidosVentasAutoRellenarCantEnviar = autoRellenar;
        SetWeightBarcodePrefix(savedPrefijo);
        DocumentosLineasDbTest::TearDown();
    }

    // A fresh component on order "00001" (stored with `cab`), on a new line.
    void LineaNueva(bool autoRellenarCantEnviar, const TValores& cab = {})
    {
        // The option is set before the component exists, so it holds from the first default the
        // new line takes.
        SalesOptions().PedidosVentasAutoRellenarCantEnviar = autoRellenarCantEnviar;
        // The old component is let go before its document is deleted. Only the header is deleted
        // here: a test that stores lines has to clear them itself.
        comp.reset();
        Exec(QStringLiteral("DELETE FROM DocumentosVentasCab"));
        NuevoDocumento(2, "00001", 1, cab);
        LineaNuevaEn(2, "00001");
    }
    // What a call raised: its message, "abort" for the silent stop, empty
    // for nothing.
    template <class F>
    static QString Resultado(F&& f)
    {
        // The silent stop has its own handler, ahead of the general one, so it is told apart from
        // an error with a message. Any other kind of exception leaves this function and fails the
        // test.
        try {
            f();
            return QString();
        } catch (const EAbort&) {
            return QStringLiteral("abort");
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }

    bool autoRellenar = true;
    QString savedPrefijo;
};

// Regimes 0 and 1 take the company's R10, while 2, 4, 5 and 6 leave the VAT type empty. What is to
// be sent starts at 1 with auto-fill and at 0 without it, although the ordered quantity starts at
// 0 in both cases.
TEST_F(EdicionDocumentoLin, ANewLineTakesTheDocumentsDefaults)
{
    const struct {
        int Regimen;
        bool Auto;
        const char* TipoIVA;
        const char* AEnviar;
    } casos[] = {
        {0, true, "R10", "1"},
        {1, false, "R10", "0"},
        {2, true, "", "1"},
        {4, true, "", "1"},
        {5, false, "", "0"},
        {6, true, "", "1"},
    };
    for (const auto& k : casos) {
        // Regime and delivery date are stored in the header beforehand, because the line takes
        // them from there when it is begun.
        LineaNueva(k.Auto, {{"RegimenIVA", k.Regimen}, {"FechaEntrega", Dia(2026, 4, 2)}});
        EXPECT_EQ(L("TipoIVA")->AsString(), QString::fromLatin1(k.TipoIVA)) << k.Regimen;
        EXPECT_EQ(L("Almacen")->AsString(), QStringLiteral("ALM")) << k.Regimen;
        EXPECT_EQ(L("GrupoContable")->AsString(), QStringLiteral("GP")) << k.Regimen;
        EXPECT_EQ(L("FechaEntrega")->AsDateTime().date(), QDate(2026, 4, 2)) << k.Regimen;
        EXPECT_EQ(Texto4("CantAEnviar"), QString::fromLatin1(k.AEnviar)) << k.Regimen;
        EXPECT_EQ(Texto4("UnidadesAEnviar"), QString::fromLatin1(k.AEnviar)) << k.Regimen;
        EXPECT_EQ(Texto4("Cantidad"), QStringLiteral("0")) << k.Regimen;
    }
}

// Free lines (no product): what each typed field leaves in the others.
TEST_F(EdicionDocumentoLin, TheQuantitiesFollowEachOther)
{
    using TPasos = QList<std::pair<const char*, const char*>>;
    // The links run one way. Typing what is ordered moves what is sent only with auto-fill, and
    // typing what is sent never changes what is ordered: 36 ordered with 2 packages of 12 to send
    // gives 24 to send and leaves 36. Without auto-fill a typed quantity of 12 still sets the
    // invoiced quantity to 12, whereas 7 typed units leave it at 0.
    const struct {
        const char* Nombre;
        bool Auto;
        // Stored in the header as EsAbono. With 1, a typed 5 becomes -5 in the field itself and in
        // those that follow it.
        int Abono;
        // Typed in this order, which matters: the packages factor must be there before units or
        // packages are converted, as in 30 / 12 = 2.5 or 3 x 12 = 36.
        TPasos Tecleado;
        // Only the fields that matter to the case are listed; the others are not checked.
        TPasos Esperado;
    } casos[] = {
        {"auto-fill sends what is ordered", true, 0, {{"Cantidad", "12"}},
         {{"Unidades", "12"}, {"CantAEnviar", "12"}, {"UnidadesAEnviar", "12"}, {"CantAFacturar", "12"},
          {"IntrastatMasaNeta", "12"}, {"IntrastatUnidadSuplementaria", "0"}}},
        {"without auto-fill only the invoiced quantity follows", false, 0, {{"Cantidad", "12"}},
         {{"Unidades", "12"}, {"CantAEnviar", "0"}, {"UnidadesAEnviar", "0"}, {"CantAFacturar", "12"}}},
        {"units typed", true, 0, {{"Unidades", "7"}},
         {{"Cantidad", "7"}, {"CantAEnviar", "7"}, {"UnidadesAEnviar", "7"}, {"CantAFacturar", "7"}}},
        {"units typed without auto-fill", false, 0, {{"Unidades", "7"}},
         {{"Cantidad", "7"}, {"CantAEnviar", "0"}, {"CantAFacturar", "0"}}},
        {"a credit document negates the quantity", true, 1, {{"Cantidad", "5"}},
         {{"Cantidad", "-5"}, {"Unidades", "-5"}, {"CantAEnviar", "-5"}, {"CantAFacturar", "-5"}}},
        {"a credit document negates the units", true, 1, {{"Unidades", "5"}},
         {{"Unidades", "-5"}, {"Cantidad", "-5"}, {"CantAEnviar", "-5"}}},
        {"a credit document negates what is sent", false, 1, {{"CantAEnviar", "5"}},
         {{"CantAEnviar", "-5"}, {"UnidadesAEnviar", "-5"}, {"CantAFacturar", "-5"}, {"Cantidad", "0"}}},
        {"less sent than ordered", true, 0, {{"Cantidad", "10"}, {"UnidadesAEnviar", "4"}},
         {{"Cantidad", "10"}, {"CantAEnviar", "4"}, {"CantAFacturar", "4"}, {"IntrastatMasaNeta", "4"}}},
        {"units in packages", true, 0, {{"CantPorEnvase", "12"}, {"Unidades", "30"}},
         {{"Envases", "2.5"}, {"Cantidad", "30"}, {"EnvasesAEnviar", "2.5"}}},
        {"packages typed", true, 0, {{"CantPorEnvase", "12"}, {"Envases", "3"}},
         {{"Unidades", "36"}, {"Cantidad", "36"}, {"CantAEnviar", "36"}, {"CantAFacturar", "36"}}},
        {"packages to send", true, 0, {{"CantPorEnvase", "12"}, {"Cantidad", "36"}, {"EnvasesAEnviar", "2"}},
         {{"UnidadesAEnviar", "24"}, {"CantAEnviar", "24"}, {"CantAFacturar", "24"}, {"Cantidad", "36"}}},
    };
    for (const auto& k : casos) {
        LineaNueva(k.Auto, {{"EsAbono", k.Abono}});
        // Each value goes in as typed text, so the field's own rules run before the next one is
        // entered.
        for (const auto& [campo, valor] : k.Tecleado) Teclear(campo, valor);
        for (const auto& [campo, valor] : k.Esperado) EXPECT_EQ(Texto4(campo), QString::fromLatin1(valor)) << k.Nombre << ": " << campo;
    }
}

// A product sold in boxes of 6 (loose, or in packages of 12), in packs
// whose packages hold 4 and in dozens; its own packages hold 12.
class UnidadesMedida : public EdicionDocumentoLin {
protected:
    void SetUp() override
    {
        EdicionDocumentoLin::SetUp();
        // The product's own packages factor, which applies until a unit with another one is
        // chosen.
        ProductoConStock("PCJ", "2", {{"CantPorEnvase", 12.0}});
        // In these rows Cantidad is how many units make one of that unit of measure, and
        // CantPorEnvase how many units go in a package. A 0 means that there is no such factor.
        Insert(QStringLiteral("ProductosUnidadesMed"),
               {{"Producto", "PCJ"}, {"UnidadMedida", "CAJA"}, {"Cantidad", D("6")}, {"CantPorEnvase", 0.0}});
        Insert(QStringLiteral("ProductosUnidadesMed"),
               {{"Producto", "PCJ"}, {"UnidadMedida", "PAQ"}, {"Cantidad", D("0")}, {"CantPorEnvase", 4.0}});
        Insert(QStringLiteral("ProductosUnidadesMed"),
               {{"Producto", "PCJ"}, {"UnidadMedida", "DOC"}, {"Cantidad", D("0")}, {"CantPorEnvase", 12.0}});
        // Has both factors, so a change to DOC, with the same 12 per package, alters the unit
        // factor alone.
        Insert(QStringLiteral("ProductosUnidadesMed"),
               {{"Producto", "PCJ"}, {"UnidadMedida", "C12"}, {"Cantidad", D("6")}, {"CantPorEnvase", 12.0}});
    }
    // The product goes first, because a unit is accepted only if it is one of the product's. An
    // empty unit leaves the one that the product brings.
    void LineaDe(const char* unidad)
    {
        LineaNueva(true);
        L("Producto")->SetText(QStringLiteral("PCJ"));
        if (*unidad) L("UnidadMedida")->SetAsString(QString::fromLatin1(unidad));
    }
};

TEST_F(UnidadesMedida, TheQuantityCountsInTheLinesUnit)
{
    using TPasos = QList<std::pair<const char*, const char*>>;
    // In boxes of 6, 2 boxes are 12 units and 18 units are 3 boxes; typing 0 units leaves the
    // quantity at 2 instead of clearing it. In C12, 24 units are 2 packages and, by its factor of
    // 6, 4 of that unit; the change to DOC, without a unit factor, turns the quantity into 24.
    // With PAQ the same 24 units need 24 / 4 = 6 packages.
    const struct {
        const char* Unidad;
        TPasos Tecleado;
        TPasos Esperado;
    } casos[] = {
        {"CAJA", {{"Cantidad", "2"}}, {{"Unidades", "12"}, {"CantPorUnidadMedida", "6"}, {"UnidadesAEnviar", "12"}}},
        {"CAJA", {{"Unidades", "18"}}, {{"Cantidad", "3"}, {"CantAEnviar", "3"}}},
        {"CAJA", {{"Cantidad", "2"}, {"Unidades", "0"}}, {{"Cantidad", "2"}}},
        {"CAJA", {{"CantAEnviar", "2"}}, {{"UnidadesAEnviar", "12"}, {"IntrastatUnidadSuplementaria", "12"}}},
        // Boxes of 6 in packages of 12, then a unit with the same packages
        // factor and no unit factor: the packages stay, the quantity is the units.
        {"C12", {{"Unidades", "24"}, {"UnidadMedida", "DOC"}},
         {{"Envases", "2"}, {"Cantidad", "24"}, {"CantPorEnvase", "12"}, {"CantPorUnidadMedida", "0"}}},
        // A packages factor of 4 in place of 12: the packages follow.
        {"", {{"Unidades", "24"}, {"UnidadMedida", "PAQ"}}, {{"Envases", "6"}, {"CantPorEnvase", "4"}}},
    };
    for (const auto& k : casos) {
        LineaDe(k.Unidad);
        for (const auto& [campo, valor] : k.Tecleado) {
            // The steps mix the unit, a text field that is assigned, with numbers that are typed.
            if (L(campo)->DataType() == TFieldType::String) L(campo)->SetAsString(QString::fromLatin1(valor));
            else Teclear(campo, valor);
        }
        for (const auto& [campo, valor] : k.Esperado)
            EXPECT_EQ(Texto4(campo), QString::fromLatin1(valor)) << k.Unidad << ": " << campo;
    }
}

TEST_F(UnidadesMedida, AUnitTheProductDoesNotHaveIsRefused)
{
    LineaDe("CAJA");
    // Only the fact of a refusal is checked, not its wording; the unit accepted earlier must
    // remain.
    EXPECT_FALSE(Resultado([&] { L("UnidadMedida")->SetAsString(QStringLiteral("PALET")); }).isEmpty());
    EXPECT_EQ(L("UnidadMedida")->AsString(), QStringLiteral("CAJA"));
}

// A new product brings its sales unit (its base unit without one): a unit
// other than the base must be one of the product's.
TEST_F(UnidadesMedida, ANewProductsSalesUnitMustBeItsOwn)
{
    // PBOLSA sells in a unit that is neither its base nor listed for it, so it is refused. PBASE
    // has no sales unit and falls back on its base, which needs no row of its own.
    ProductoConStock("PBOLSA", "1", {{"UnidadMedidaBase", "UD"}, {"UnidadMedidaVenta", "BOLSA"}});
    ProductoConStock("PBASE", "1", {{"UnidadMedidaBase", "UD"}, {"UnidadMedidaVenta", ""}});
    ProductoConStock("PVENTA", "1", {{"UnidadMedidaBase", "UD"}, {"UnidadMedidaVenta", "CAJA"}});
    // This row is what makes CAJA acceptable for PVENTA; without it the product would be in the
    // position of PBOLSA.
    Insert(QStringLiteral("ProductosUnidadesMed"), {{"Producto", "PVENTA"}, {"UnidadMedida", "CAJA"}, {"Cantidad", D("6")}});
    const struct {
        const char* Producto;
        bool Aceptado;
    } casos[] = {{"PBOLSA", false}, {"PBASE", true}, {"PVENTA", true}, {"PCJ", true}};
    for (const auto& k : casos) {
        LineaNueva(true);
        const QString error = Resultado([&] { L("Producto")->SetText(QString::fromLatin1(k.Producto)); });
        EXPECT_EQ(error.isEmpty(), k.Aceptado) << k.Producto << ": " << error.toStdString();
        // A refused product leaves the field empty, not holding the typed code.
        EXPECT_EQ(L("Producto")->AsString(), k.Aceptado ? QString::fromLatin1(k.Producto) : QString()) << k.Producto;
    }
}

// With auto-fill, 5 ordered are 5 to send, and that is the ceiling: 5 and 4 are accepted, 6 is
// refused. The packages factor is held to its own rule: 0 is valid, meaning no packages, and a
// negative one is not.
TEST_F(EdicionDocumentoLin, WhatIsInvoicedNeverExceedsWhatIsSent)
{
    const struct {
        const char* Campo;
        const char* Valor;
        QString Error;
    } casos[] = {
        {"CantAFacturar", "5", QString()},
        {"CantAFacturar", "4", QString()},
        {"CantAFacturar", "6", QStringLiteral("La Cant. a Facturar no puede ser superior a Cant. a Enviar: 5.")},
        {"CantPorEnvase", "-1", QStringLiteral("Valor Incorrecto")},
        {"CantPorEnvase", "0", QString()},
    };
    for (const auto& k : casos) {
        LineaNueva(true);
        Teclear("Cantidad", "5");
        const QString error = Resultado([&] { Teclear(k.Campo, k.Valor); });
        // The expected text is searched inside the message, which may carry more around it.
        if (k.Error.isEmpty()) EXPECT_EQ(error, QString()) << k.Campo << " " << k.Valor;
        else EXPECT_TRUE(error.contains(k.Error)) << k.Campo << " " << k.Valor << ": " << error.toStdString();
    }
}

TEST_F(EdicionDocumentoLin, ThePickedBatchAndItsExpiryFillTheLine)
{
    // The cases share one line and depend on their order. L2 comes without expiry and must clear
    // the date of L1; the third pick is not confirmed, so L3 is ignored and the line still shows
    // L2.
    const struct {
        const char* Lote;
        QDate Caducidad;
        bool Elegido;
        const char* NumeroSerie;
        QDate Fecha;
    } casos[] = {
        {"L1", QDate(2027, 5, 31), true, "L1", QDate(2027, 5, 31)},
        {"L2", QDate(), true, "L2", QDate()},
        {"L3", QDate(2027, 1, 1), false, "L2", QDate()},
    };
    LineaNueva(true);
    L("Producto")->SetText(QStringLiteral("P1"));
    QString pedido;
    for (const auto& k : casos) {
        // The callback receives the line's product and warehouse, returns batch and expiry through
        // its references and says by its result whether to use them. It captures the current case
        // by reference, so it is replaced on every round.
        comp->ElegirLote = [&](const QString& producto, const QString& almacen, QString& lote, QDate& caducidad) {
            pedido = producto + u'/' + almacen;
            lote = QString::fromLatin1(k.Lote);
            caducidad = k.Caducidad;
            return k.Elegido;
        };
        comp->SeleccionarLote();
        EXPECT_EQ(pedido, QStringLiteral("P1/ALM")) << k.Lote;
        EXPECT_EQ(L("NumeroSerie")->AsString(), QString::fromLatin1(k.NumeroSerie)) << k.Lote;
        // An empty date field is compared as a null QDate, so that no date at all is told apart
        // from a wrong one.
        EXPECT_EQ(L("FechaCaducidad")->IsNull() ? QDate() : L("FechaCaducidad")->AsDateTime().date(), k.Fecha) << k.Lote;
    }
}

// The stock row the line's rules read is the product's in the line's
// warehouse, and is let go when the line is left.
TEST_F(EdicionDocumentoLin, TheStockRowFollowsTheLinesWarehouse)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Segundo"}});
    // A second stock row for P1, so that the product alone does not decide which row is the right
    // one.
    Insert(QStringLiteral("ProductosStocks"), {{"Producto", "P1"}, {"Almacen", "AL2"}, {"CosteMedio", 99.0}});
    // Gives "product/warehouse" of the current stock row, or an empty text when the dataset is
    // closed or has no row.
    auto fila = [&] {
        stock::TdcProductosStocks* s = comp->ProductosStocks();
        if (!s->GetActive() || s->IsEmpty()) return QString();
        return s->FieldByName(QStringLiteral("Producto"))->AsString() + u'/' +
               s->FieldByName(QStringLiteral("Almacen"))->AsString();
    };
    LineaNueva(true);
    L("Producto")->SetText(QStringLiteral("P1"));
    EXPECT_EQ(fila(), QStringLiteral("P1/ALM"));
    // Changing only the warehouse must move the stock row, without the product being entered
    // again.
    L("Almacen")->SetAsString(QStringLiteral("AL2"));
    EXPECT_EQ(fila(), QStringLiteral("P1/AL2"));
    comp->Lin()->Cancel();
    EXPECT_EQ(fila(), QString());
}

// A variant product is applied again when an attribute changes: its
// packages factor comes back; a plain product keeps what was typed.
TEST_F(EdicionDocumentoLin, AnAttributeReappliesAVariantProduct)
{
    // Both products bring a packages factor of 12; only PVAR has variants.
    ProductoConStock("PVAR", "5", {{"DimVariantes", 2}, {"CantPorEnvase", 12.0}});
    ProductoConStock("PLANO", "5", {{"CantPorEnvase", 12.0}});
    const struct {
        const char* Producto;
        const char* CantPorEnvase;
    } casos[] = {{"PVAR", "12"}, {"PLANO", "5"}};
    for (const auto& k : casos) {
        LineaNueva(true);
        L("Producto")->SetText(QString::fromLatin1(k.Producto));
        // The product's dimensions, as the product's copy onto the line gives them.
        L("DimVariantes")->SetAsInteger(k.Producto == QByteArray("PVAR") ? 2 : 0);
        // Typed over the product's 12 and before the attribute, so the final value gives the
        // answer: 12 means that the product was applied again, 5 that it was not.
        Teclear("CantPorEnvase", "5");
        L("Atributo1")->SetAsString(QStringLiteral("ROJO"));
        EXPECT_EQ(Texto4("CantPorEnvase"), QString::fromLatin1(k.CantPorEnvase)) << k.Producto;
    }
}

// Both Intrastat amounts take the line's amount as soon as it is typed, with its decimals.
TEST_F(EdicionDocumentoLin, TheAmountIsCopiedForIntrastat)
{
    LineaNueva(true);
    Teclear("Importe", "123.45");
    EXPECT_EQ(Texto4("IntrastatImporteFacturado"), QStringLiteral("123.45"));
    EXPECT_EQ(Texto4("IntrastatValorEstadistico"), QStringLiteral("123.45"));
}

// ------------------------------------------------------------ barcodes

class CodigosBarrasDoc : public EdicionDocumentoLin {
protected:
    void SetUp() override
    {
        EdicionDocumentoLin::SetUp();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // The layout of a weight barcode: a prefix of one digit, 5 of product code and 5 of
        // weight. In 2123450012305 that reads 2, 12345 and 00123, and the weight is taken as
        // 00.123, so 0.123 kg.
        r.EANPesoDigitosPrefijo = QStringLiteral("2");
        r.EANPesoCodigoLong = 5;
        r.EANPesoPesoLong = 5;
        r.EANPesoPesoPosDecimales = 3;
        // The mark that a reader puts before a code. It is left out of the search, as the error
        // message shows, but CodEAN keeps the text with it.
        r.TPVCharLectorOptico = QStringLiteral("*");
        // The prefix is also held apart from the company's data; this is the value that the parent
        // fixture saves and restores.
        SetWeightBarcodePrefix(QStringLiteral("2"));
        // Sold by weight: the quantity is the weight, the units the pieces.
        ProductoConStock("12345", "8", {{"UnidadMedidaBase", "KG"}, {"UnidadMedidaVenta", "KG"}, {"CantPorEnvase", 0.0}});
        // Its code and its barcode differ, so the tests can tell by which of the two it was found.
        ProductoConStock("PEAN", "4", {{"CodBarras", "8412345678905"}});
    }
    // The stored lines: "Linea|Producto|CodEAN|Unidades|Cantidad".
    QString Guardadas()
    {
        // Reads the table and not the component, so a line that is still being inserted does not
        // appear; with no stored lines the text is empty.
        return Rows(QStringLiteral("SELECT Linea, Producto, CodEAN, Unidades, Cantidad FROM DocumentosVentasLin "
                                   "ORDER BY Linea"))
            .join(u'\n');
    }
};

TEST_F(CodigosBarrasDoc, AScannedCodeStoresItsLineAndStartsTheNext)
{
    // A result of "abort" is the good outcome here: the line has been stored, the next one begun,
    // and the silent stop ends the entry. A code not found gives a message and stores nothing.
    // CodEAN also accepts a product's own code, as the PEAN row shows.
    const struct {
        const char* Campo;
        const char* Texto;
        QString Resultado;
        const char* Guardada;
    } casos[] = {
        {"Producto", "*8412345678905", "abort", "10000|PEAN|*8412345678905|1|1"},
        {"Producto", "8412345678905", "abort", "10000|PEAN|8412345678905|1|1"},
        {"CodEAN", "8412345678905", "abort", "10000|PEAN|8412345678905|1|1"},
        {"CodEAN", "PEAN", "abort", "10000|PEAN|PEAN|1|1"},
        // Prefix 2, product 12345, weight 00123 with the decimals from the third.
        {"Producto", "2123450012305", "abort", "10000|12345|2123450012305|1|0.123"},
        {"Producto", "*4006381333931",
         QString::fromUtf8("No existe ningun Producto con el Código de Barras: 4006381333931"), ""},
        {"CodEAN", "NADA", QString::fromUtf8("No existe ningun Producto con el Código de Barras: NADA"), ""},
    };
    for (const auto& k : casos) {
        // LineaNueva deletes only the header, so the lines of the previous case are removed here.
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin"));
        LineaNueva(true);
        // Fixes the line number, so that the expected rows can begin with 10000.
        L("Linea")->SetAsInteger(10000);
        // The weighed product counts its pieces apart from its kilograms.
        if (QByteArray(k.Texto).startsWith("212345")) L("UnidadMedida")->SetAsString(QStringLiteral("KG"));
        // Entered as text typed in the field, which is where a barcode is recognised.
        const QString r = Resultado([&] { L(k.Campo)->SetText(QString::fromLatin1(k.Texto)); });
        EXPECT_EQ(r, k.Resultado) << k.Texto;
        EXPECT_EQ(Guardadas(), QString::fromLatin1(k.Guardada)) << k.Texto;
        // A stored code leaves a fresh line being inserted.
        if (*k.Guardada) {
            // The state alone could also be that of the original line; the empty product shows
            // that it is a new one.
            EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert) << k.Texto;
            EXPECT_EQ(L("Producto")->AsString(), QString()) << k.Texto;
        }
    }
}

// The same text PEAN that stores a line at once in CodEAN only fills in the product here. The line
// stays open for the user to complete, and nothing is in the table yet.
TEST_F(CodigosBarrasDoc, ATypedCodeThatIsNoBarcodeIsTheProduct)
{
    LineaNueva(true);
    EXPECT_EQ(Resultado([&] { L("Producto")->SetText(QStringLiteral("PEAN")); }), QString());
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("PEAN"));
    EXPECT_EQ(Guardadas(), QString());
}

} // namespace
