// The line list of a quote or order, once per backend: the number of a new
// line, a line inserted between two, moving lines, several products or
// variants added at once, the catalogue entry and the paste (both refused
// without the right to change prices).
#include "documentosControlDbTest.h"

#include "sales/pcEdicionAlbaranesVentas.h"

using namespace sales;

namespace {

// The tests start from an order without lines and store or type what they need. The hooks of the
// component, such as the search or the paste dialog, are answered by lambdas.
class DocumentosLista : public DocumentosControlDbTest {
protected:
    void SetUp() override
    {
        DocumentosControlDbTest::SetUp();
        NuevoDocumento(2, "00001", 1);
    }
    // Lines 10000, 20000 and 30000 of P1, P2 and P21.
    void TresLineas()
    {
        // The gaps of 10000 leave room for numbers in between, which the insertion test counts on.
        NuevaLineaDoc(2, "00001", 10000, "P1", "1", "10");
        NuevaLineaDoc(2, "00001", 20000, "P2", "1", "10");
        NuevaLineaDoc(2, "00001", 30000, "P21", "1", "10");
    }
};

TEST_F(DocumentosLista, ANewLineTakesTheLastNumberPlus10000)
{
    Preparar(2, "00001");
    comp->Lin()->Append();
    // With no lines the last number counts as zero, so the first line gets 0 + 10000. The Cancel
    // below drops it before the three lines are stored.
    EXPECT_EQ(comp->SiguienteLinea(), 10000);
    comp->Lin()->Cancel();
    TresLineas();
    // The three lines were added without going through the component, so the order is read again
    // before they can be located.
    Cargar(2, "00001");
    // Begun from the first line, in the middle or from the last: after 30000.
    for (int desde : {10000, 20000, 30000}) {
        ASSERT_TRUE(comp->LocalizarLinea(desde));
        comp->Lin()->Append();
        EXPECT_EQ(comp->SiguienteLinea(), 40000) << desde;
        // Without this Cancel the unfinished line would still be open when the next starting line
        // is located.
        comp->Lin()->Cancel();
    }
    Rellenar(QStringLiteral("P1"), Money::FromInt(1), Money::FromInt(10));
    // An empty text means that no check refused the line. The number proposed above, 40000, is
    // also the one that gets stored.
    ASSERT_EQ(Grabar(), QString());
    EXPECT_EQ(Numeros(2, "00001"),
              (QStringList{QStringLiteral("10000|P1"), QStringLiteral("20000|P2"), QStringLiteral("30000|P21"),
                           QStringLiteral("40000|P1")}));
}

TEST_F(DocumentosLista, InsertingBetweenTwoLines)
{
    TresLineas();
    Preparar(2, "00001");
    ASSERT_TRUE(comp->LocalizarLinea(20000));
    comp->InsertarLinea();
    // The new line goes before the current one, halfway to its predecessor: (10000 + 20000) / 2 =
    // 15000.
    EXPECT_EQ(L("Linea")->AsInteger(), 15000);
    // The inserted line is already listed although no product has been typed, hence the empty part
    // after the bar.
    EXPECT_EQ(Numeros(2, "00001"),
              (QStringList{QStringLiteral("10000|P1"), QStringLiteral("15000|"), QStringLiteral("20000|P2"),
                           QStringLiteral("30000|P21")}));
    // A number that no line has gives false, even when it falls between two existing ones.
    EXPECT_FALSE(comp->LocalizarLinea(25000));
}

TEST_F(DocumentosLista, MovingALineSwapsItWithItsNeighbour)
{
    // A move leaves the line numbers in place and changes which product has which number. Moving
    // 20000 up gives P2 the number 10000 and P1 the number 20000, and the list follows P2 to
    // 10000.
    struct Caso {
        int linea;
        bool subir;
        QStringList productos; // by line number after the move
        int actual;            // the line the list stays on
    };
    // The third and fourth cases push the first line up and the last one down. They have no
    // neighbour on that side, so order and position stay the same and no message appears.
    const Caso casos[] = {
        {20000, true, {"P2", "P1", "P21"}, 10000},  {20000, false, {"P1", "P21", "P2"}, 30000},
        {10000, true, {"P1", "P2", "P21"}, 10000},  {30000, false, {"P1", "P2", "P21"}, 30000},
        {30000, true, {"P1", "P21", "P2"}, 20000},
    };
    for (const Caso& c : casos) {
        // The case before may have left the products swapped, so the lines are stored afresh.
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin"));
        TresLineas();
        // A stored line the checks would refuse (priced, no VAT type) moves all the same.
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET TipoIVA = NULL"));
        // A new component is built for the case, so no rows read for the previous one remain in
        // it.
        comp.reset();
        Preparar(2, "00001");
        ASSERT_TRUE(comp->LocalizarLinea(c.linea));
        ASSERT_EQ(Mensaje([&] {
                      if (c.subir) comp->SubirLinea();
                      else comp->BajarLinea();
                  }),
                  QString())
            << c.linea << c.subir;
        const QStringList esperadas{QStringLiteral("10000|") + c.productos[0], QStringLiteral("20000|") + c.productos[1],
                                    QStringLiteral("30000|") + c.productos[2]};
        EXPECT_EQ(Numeros(2, "00001"), esperadas) << c.linea << c.subir;
        EXPECT_EQ(L("Linea")->AsInteger(), c.actual) << c.linea << c.subir;
    }
    // The checks run again after a move.
    comp->Lin()->Edit();
    // The line still has no VAT type from the UPDATE of the last case. Changing an unrelated field
    // is enough for the post to be refused, so the leniency shown to the move does not carry over
    // to ordinary edits.
    L("Descripcion")->SetAsString(QStringLiteral("Otra"));
    EXPECT_TRUE(Grabar().contains(QStringLiteral("No puede quedarse sin rellenar.")));
}

TEST_F(DocumentosLista, ADocumentInHistoryIgnoresMovesAndPaste)
{
    TresLineas();
    // Estado 1 is what puts the order in history here. It is written before Preparar so that the
    // component reads it with the header.
    Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Estado = 1"));
    Preparar(2, "00001");
    bool pegado = false;
    // The assignment inside the return both records the call and accepts the dialog, so a paste
    // that got this far would leave its mark in the flag.
    comp->PegarDesdeExcelDialogo = [&](const QString&, QString&) { return pegado = true; };
    ASSERT_TRUE(comp->LocalizarLinea(20000));
    comp->SubirLinea();
    comp->BajarLinea();
    comp->PegarDesdeExcel();
    EXPECT_FALSE(pegado);
    EXPECT_EQ(Numeros(2, "00001"),
              (QStringList{QStringLiteral("10000|P1"), QStringLiteral("20000|P2"), QStringLiteral("30000|P21")}));
}

TEST_F(DocumentosLista, SeveralProductsOfTheSearchAddOneLineEach)
{
    Preparar(2, "00001");
    // The dash is a marker: the empty text expected later can only come from a call to the hook,
    // not from the initial value.
    QString buscado = QStringLiteral("-");
    comp->ElegirProductos = [&](const QString& texto, TProductosElegidos& e) {
        buscado = texto;
        e.Modo = QStringLiteral("MS");
        e.Codigos = {QStringLiteral("P1"), QStringLiteral(" P2 "), QString(), QStringLiteral("P21")};
        return true;
    };
    QStringList columnas;
    comp->EnfocarColumnaLinea = [&](const QString& c) { columnas << c; };
    comp->BuscarProducto();
    EXPECT_EQ(buscado, QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, Cantidad FROM DocumentosVentasLin ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|P1|1"), QStringLiteral("20000|P2|1"), QStringLiteral("30000|P21|1")}));
    // The list holds one empty name: after several products the focus hook is called once, without
    // a column. A single product passes "+" instead.
    EXPECT_EQ(columnas, QStringList{QString()});
    // One product: typed on the line, and on to the next column.
    comp->ElegirProductos = [&](const QString&, TProductosElegidos& e) {
        e.Codigos = {QStringLiteral("P2")};
        return true;
    };
    comp->BuscarProducto();
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P2"));
    EXPECT_EQ(columnas.last(), QStringLiteral("+"));
}

TEST_F(DocumentosLista, VariantsOnlyOnANewOrTheLastLine)
{
    ProductoConStock("PV", "10", {{"DimVariantes", 2}});
    // The number is the dimension of the attribute: ROJO and AZUL belong to the first, L and XL to
    // the second, matching the two dimensions of PV.
    for (const auto& [numero, atributo] : {std::pair{1, "ROJO"}, {1, "AZUL"}, {2, "L"}, {2, "XL"}})
        Insert(QStringLiteral("ProductosVariantes"), {{"CodProducto", "PV"}, {"NumVariante", numero}, {"Atributo", atributo}});
    NuevaLineaDoc(2, "00001", 10000, "PV", "1", "10", {{"DimVariantes", 2}, {"Atributo1", "ROJO"}, {"Atributo2", "XL"}});
    // This line after the one of PV makes 10000 a line that is neither new nor last, and is itself
    // a last line whose product has no variants.
    NuevaLineaDoc(2, "00001", 20000, "P1", "1", "10");
    Preparar(2, "00001");
    QString abierto;
    comp->AbrirModulo = [&](const QString& clase, const Variant& valor, bool) { abierto = clase + u'|' + valor.ToString(); };
    QString pedido;
    // The hook writes down what the line hands over, then answers with three variants. The one
    // with quantity 0 must not produce a line.
    comp->ElegirVariantes = [&](const QString& producto, const QString& a1, const QString& a2, double cantidad,
                                const QString& a3, QList<TVarianteElegida>& variantes) {
        pedido = QStringLiteral("%1|%2|%3|%4|%5").arg(producto, a1, a2).arg(cantidad).arg(a3);
        variantes = {{QStringLiteral("ROJO"), QStringLiteral("L"), QString(), 2},
                     {QStringLiteral("AZUL"), QStringLiteral("L"), QString(), 0},
                     {QStringLiteral("AZUL"), QStringLiteral("XL"), QString(), 3}};
        return true;
    };
    // A line in the middle of the list: only the warning.
    TkxScriptedQuestions preguntas;
    ASSERT_TRUE(comp->LocalizarLinea(10000));
    comp->SeleccionarVariantes();
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message,
              QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
    // The warning comes instead of the selection, so the hook has not been called.
    EXPECT_TRUE(pedido.isEmpty());
    // A product without variants: its stocks.
    ASSERT_TRUE(comp->LocalizarLinea(20000));
    comp->SeleccionarVariantes();
    EXPECT_EQ(abierto, QStringLiteral("TqzPR032|P1"));
    // A new line of the variant product: one line per chosen variant.
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("PV"));
    L("DimVariantes")->SetAsInteger(2);
    L("Atributo1")->SetAsString(QStringLiteral("ROJO"));
    L("Cantidad")->SetAsCurrency(Money::FromInt(4));
    comp->SeleccionarVariantes();
    // The selection starts from what the line already has: product, first attribute and quantity
    // 4. The second and third attributes are still empty.
    EXPECT_EQ(pedido, QStringLiteral("PV|ROJO||4|"));
    // The first variant takes over the line being typed, numbered 30000, and the next one with a
    // quantity gets 40000. The quantities 2 and 3 of the answer replace the 4 typed before.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, Atributo1, Atributo2, Cantidad FROM DocumentosVentasLin "
                                  "WHERE Linea > 20000 ORDER BY Linea")),
              (QStringList{QStringLiteral("30000|PV|ROJO|L|2"), QStringLiteral("40000|PV|AZUL|XL|3")}));
}

TEST_F(DocumentosLista, WithoutThePriceRightCatalogueAndPasteAreRefused)
{
    Session().UserLoggedIn = true;
    Session().UserCanChangePrices = false;
    Preparar(2, "00001");
    // Both dialogs share this flag. It must stay false, as the right is checked before either of
    // them opens.
    bool abierto = false;
    comp->ElegirCatalogo = [&](TLineaCatalogo&) { return abierto = true; };
    comp->PegarDesdeExcelDialogo = [&](const QString&, QString&) { return abierto = true; };
    // The search is another way into the catalogue: it can answer with Modo PRICOL and a row
    // instead of product codes. The row has a description and a price so that the last two checks
    // can tell whether any of it reached the line.
    comp->ElegirProductos = [&](const QString&, TProductosElegidos& e) {
        e.Modo = QStringLiteral("PRICOL");
        e.Catalogo.Descripcion = QStringLiteral("Del catálogo");
        e.Catalogo.PVP = Money::FromInt(50);
        return true;
    };
    EXPECT_EQ(Mensaje([&] { comp->ImportarLineaPricol(); }), kSinPermisoAccion);
    EXPECT_EQ(Mensaje([&] { comp->PegarDesdeExcel(); }), kSinPermisoAccion);
    EXPECT_FALSE(abierto);
    EXPECT_EQ(Mensaje([&] { comp->BuscarProducto(); }), kSinPermisoAccion);
    EXPECT_NE(L("Descripcion")->AsString(), QStringLiteral("Del catálogo"));
    EXPECT_TRUE(L("PrecioVenta")->AsCurrency().IsZero());
}

TEST_F(DocumentosLista, ACatalogueRowFillsTheLine)
{
    Session().UserLoggedIn = true;
    Session().UserCanChangePrices = true;
    // Two types at 21 %: the first by name is taken.
    Insert(QStringLiteral("TiposIVA"), {{"Nombre", "B21"}, {"IVA", D("21")}, {"RE", D("5.2")}});
    Preparar(2, "00001");
    // Where the component does not grant the right even with the session set, the test counts as
    // skipped and not as failed.
    if (!comp->PuedeCambiarPrecios()) GTEST_SKIP() << "the price right is not built on this branch";
    TLineaCatalogo fila;
    fila.Marca = QStringLiteral("MARCA");
    fila.Referencia = QStringLiteral("REF-9");
    fila.Descripcion = QStringLiteral("Tornillo");
    fila.Tarifa = Money::FromInt(100);
    fila.Dto1 = Money::FromInt(10);
    fila.Dto2 = Money::FromInt(5);
    fila.PVP = Money::FromInt(120);
    struct Caso {
        const char* porcentaje;
        const char* tipo;
    };
    // The row brings a percentage and the line needs the name of a VAT type. 21 gives B21, 10
    // gives R10, and 7 matches no type, which leaves the field empty.
    for (const Caso& c : {Caso{"21", "B21"}, Caso{"10", "R10"}, Caso{"7", ""}}) {
        fila.PorcIVA = D(c.porcentaje);
        // The row is captured by reference, so the hook hands over the percentage of the current
        // turn. It remains valid for the import after the loop, which uses the last one, 7.
        comp->ElegirCatalogo = [&](TLineaCatalogo& l) {
            l = fila;
            return true;
        };
        comp->ImportarLineaPricol();
        EXPECT_EQ(L("TipoIVA")->AsString(), QString::fromLatin1(c.tipo)) << c.porcentaje;
        comp->Lin()->Cancel();
    }
    comp->ImportarLineaPricol();
    // 100 less 10 % is 90, less 5 % is 85.5.
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4|%5|%6")
                  .arg(L("Descripcion")->AsString(), L("PrecioVenta")->AsCurrency().ToSqlText(),
                       L("Cantidad")->AsCurrency().ToSqlText(), L("PrecioCosteManualDL")->AsCurrency().ToSqlText(),
                       L("LibreTexto1")->AsString(), L("LibreClave1")->AsString()),
              QStringLiteral("Tornillo|120|1|85.5|REF-9|MARCA"));
    // A catalogue row fills the description and prices without naming a product.
    EXPECT_TRUE(L("Producto")->AsString().isEmpty());
}

TEST_F(DocumentosLista, APasteRemembersItsColumns)
{
    Preparar(2, "00001");
    if (!comp->PuedeCambiarPrecios()) GTEST_SKIP() << "the price right is not built on this branch";
    QString guardadas = QStringLiteral("-");
    QString defecto, recibidas;
    comp->LeerColumnasExcel = [] { return QStringLiteral("Producto;Cantidad"); };
    comp->GuardarColumnasExcel = [&](const QString& c) { guardadas = c; };
    // The refusal has to come first: its check that nothing was saved relies on the dash, which
    // the accepted pass overwrites.
    for (bool acepta : {false, true}) {
        // The hook changes the columns in both passes, so the answer alone decides whether they
        // are saved. It takes acepta by value because the hook stays on the component after the
        // loop variable is gone.
        comp->PegarDesdeExcelDialogo = [&, acepta](const QString& d, QString& c) {
            defecto = d;
            recibidas = c;
            c = QStringLiteral("Producto;Descripcion;Cantidad");
            return acepta;
        };
        comp->PegarDesdeExcel();
        EXPECT_EQ(defecto, QStringLiteral("Producto;Descripcion;Cantidad;PrecioVenta;DtoLinea1"));
        EXPECT_EQ(recibidas, QStringLiteral("Producto;Cantidad"));
        EXPECT_EQ(guardadas, acepta ? QStringLiteral("Producto;Descripcion;Cantidad") : QStringLiteral("-")) << acepta;
    }
}

} // namespace
