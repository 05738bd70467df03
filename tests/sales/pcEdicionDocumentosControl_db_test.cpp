// The checks of a quote or order line when it is stored or deleted, once per
// backend: the required fields by VAT regime, the zero cost and the minimum
// margin, a priced line without quantity, the variants, the sale-quantity
// limits on the quantity to send, the associated product offered after a
// new line, the production-order link and the kit components.
#include "documentosControlDbTest.h"

#include "framework/data/kxMessages.h"

using namespace sales;

namespace {

// The tests share document "00001" of type 2, which SetUp stores without lines. Each one opens it
// with Preparar before it edits through comp. Lines come either from Rellenar, which fills them
// through the component so that its checks run on Grabar, or from NuevaLineaDoc, which puts them
// there beforehand.
class DocumentosControl : public DocumentosControlDbTest {
protected:
    void SetUp() override
    {
        DocumentosControlDbTest::SetUp();
        NuevoDocumento(2, "00001", 1);
    }
};

// Each row fills a line that would be stored, empties one field and posts. Regimes 0, 1 and 3
// insist on the VAT type; 2, 4, 5 and 6 do not. The warehouse is asked only of a line with a
// product, and a price of 0 lifts the demand for VAT type and group even in regime 0.
TEST_F(DocumentosControl, RequiredFieldsByRegimeAndKindOfLine)
{
    const QString vacio = QStringLiteral("No puede quedarse sin rellenar.");
    struct Caso {
        int regimen;
        const char* producto; // "": a free line
        int precio;
        const char* vaciar; // the field emptied before the post
        const char* refusado; // the field of the refusal; nullptr: stored
    };
    // Most refusals have a twin that differs in one value. An empty Almacen is refused with P1 and
    // stored on a free line; an empty TipoIVA in regime 0 is refused at price 10 and stored at
    // price 0.
    const Caso casos[] = {
        {0, "", 10, "TipoIVA", "TipoIVA"},        {1, "", 10, "TipoIVA", "TipoIVA"},
        {3, "", 10, "TipoIVA", "TipoIVA"},        {2, "", 10, "TipoIVA", nullptr},
        {4, "", 10, "TipoIVA", nullptr},          {5, "", 10, "TipoIVA", nullptr},
        {6, "", 10, "TipoIVA", nullptr},          {0, "", 10, "GrupoContable", "GrupoContable"},
        {0, "P1", 10, "Almacen", "Almacen"},      {0, "", 10, "Almacen", nullptr},
        {0, "", 0, "TipoIVA", nullptr},           {0, "", 0, "GrupoContable", nullptr},
        {0, "P1", 0, "TipoIVA", nullptr},
    };
    Preparar(2, "00001");
    for (const Caso& c : casos) {
        // The regime belongs to the header, so it is posted there before the line is filled and
        // checked against it.
        comp->Cab()->Edit();
        C("RegimenIVA")->SetAsInteger(c.regimen);
        comp->Cab()->Post();
        Rellenar(QString::fromLatin1(c.producto), Money::FromInt(1), Money::FromInt(c.precio));
        // Emptied last, after Rellenar, so that nothing set while filling the line can put a value
        // back.
        L(c.vaciar)->SetAsString(QString());
        const QString mensaje = Grabar();
        if (c.refusado) {
            // Only the beginning is compared: the field's display name, a colon and the fixed
            // text. Whatever follows it is left open.
            EXPECT_TRUE(mensaje.startsWith(L(c.refusado)->DisplayName() + QStringLiteral(": ") + vacio))
                << c.regimen << c.producto << c.vaciar << " " << mensaje.toStdString();
        } else {
            EXPECT_EQ(mensaje, QString()) << c.regimen << c.producto << c.vaciar;
        }
    }
    // A text line needs neither price, VAT type, group nor warehouse.
    comp->Lin()->Append();
    L("Descripcion")->SetAsString(QStringLiteral("Texto"));
    L("Almacen")->SetAsString(QString());
    EXPECT_EQ(Grabar(), QString());
}

// Two checks meet here. A cost of 0 is refused when PermiteVentaACosteZero is off. A margin under
// MargenMinimo is refused outright when PermiteMargenMinimo is off, and becomes a question when it
// is on.
TEST_F(DocumentosControl, ZeroCostAndMinimumMargin)
{
    ProductoConStock("PZ", "0");
    // Kind 2 (over the sale price): 100 for what costs 95 is 5 %, for 80 20 %.
    products::ProductsOptions().TipoCalculoMArgen = 2;
    SalesOptions().MargenMinimo = Money::FromInt(10);
    const QString margen = QStringLiteral("El Margen de Venta es inferior al Permitido");
    struct Caso {
        bool costeCero, permiteMargen;
        const char* producto;
        // The cost is written to the line; the margin is what the line must then work out by
        // itself.
        int coste, margenLinea;
        int respuesta; // 0: nothing asked
        QString mensaje;
    };
    // With a minimum of 10, cost 95 leaves 5 and falls short: a refusal with the option off, a
    // question with it on, where mrNo ends in the silent abort and mrYes stores the line. Cost 80
    // leaves 20 and passes unasked even with the option off. A cost of 0 gives a margin of 100, so
    // only the zero-cost check can stop those rows.
    const Caso casos[] = {
        {true, true, "PZ", 0, 100, 0, QString()}, // zero cost allowed by default
        {false, true, "PZ", 0, 100, 0, QStringLiteral("PrecioCosteDL")},
        {false, true, "", 0, 100, 0, QStringLiteral("PrecioCosteManualDL")},
        {true, false, "", 95, 5, 0, margen},
        {true, true, "", 95, 5, mrNo, QStringLiteral("<abort>")},
        {true, true, "", 95, 5, mrYes, QString()},
        {true, false, "", 80, 20, 0, QString()},
    };
    Preparar(2, "00001");
    for (const Caso& c : casos) {
        SalesOptions().PermiteVentaACosteZero = c.costeCero;
        SalesOptions().PermiteMargenMinimo = c.permiteMargen;
        TkxScriptedQuestions preguntas;
        // An answer is queued only where a question is expected; the count of questions further
        // down proves that the other rows ask nothing.
        if (c.respuesta) preguntas.Answers = {c.respuesta};
        Rellenar(QString::fromLatin1(c.producto), Money::FromInt(1), Money::FromInt(100));
        // The cost sits in a different field by kind of line: PrecioCosteDL with a product,
        // PrecioCosteManualDL on a free line. The zero-cost refusal names the same field.
        L(*c.producto ? "PrecioCosteDL" : "PrecioCosteManualDL")->SetAsCurrency(Money::FromInt(c.coste));
        // The line works its margin out of its price and cost.
        EXPECT_EQ(L("Margen")->AsCurrency(), Money::FromInt(c.margenLinea)) << c.coste;
        const QString mensaje = Grabar();
        // A table message that begins with PrecioCoste is a field name, not the text itself: the
        // refusal is built from that field's display name. The other rows hold the exact result of
        // Grabar, the empty string meaning stored.
        if (c.mensaje.startsWith(QStringLiteral("PrecioCoste")))
            EXPECT_TRUE(mensaje.startsWith(L(c.mensaje.toLatin1().constData())->DisplayName() + QStringLiteral(": No puede ser 0")))
                << mensaje.toStdString();
        else
            EXPECT_EQ(mensaje, c.mensaje) << c.producto << c.coste << c.respuesta;
        // ASSERT rather than EXPECT, because the lines below read Asked[0] and the list must not
        // be empty then.
        ASSERT_EQ(preguntas.Asked.size(), c.respuesta ? 1 : 0) << c.coste << c.respuesta;
        if (c.respuesta) {
            EXPECT_EQ(preguntas.Asked[0].Message, margen + QStringLiteral("\r\n") + QString::fromUtf8("¿Confirma?"));
            EXPECT_EQ(preguntas.Asked[0].Kind, TMsgDlgType::mtWarning);
            EXPECT_EQ(preguntas.Asked[0].DefaultButton, 2);
        }
    }
    // Without the warning nothing of it is checked.
    SalesOptions().AvisaMargenMinimo = false;
    // Both permissions are set to their strict side, under which a margin of 5 was refused above.
    // The line can therefore be stored only because the warning option switches the checks off.
    SalesOptions().PermiteMargenMinimo = false;
    SalesOptions().PermiteVentaACosteZero = false;
    Rellenar(QString(), Money::FromInt(1), Money::FromInt(100));
    // The margin is written directly here instead of following from a cost, and stays under the
    // minimum of 10.
    L("Margen")->SetAsCurrency(Money::FromInt(5));
    EXPECT_EQ(Grabar(), QString());
}

// A price of 10 with quantity 0 is not refused but put to the user: mrCancel stops the post
// silently, mrOk stores the line as it is.
TEST_F(DocumentosControl, APricedLineWithoutQuantityAsks)
{
    Preparar(2, "00001");
    for (int respuesta : {mrCancel, mrOk}) {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {respuesta};
        Rellenar(QString(), Money(), Money::FromInt(10));
        EXPECT_EQ(Grabar(), respuesta == mrOk ? QString() : QStringLiteral("<abort>"));
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message, L("Cantidad")->DisplayName() + QStringLiteral(": es 0"));
    }
    // Only the accepted try is stored. Its product is empty, hence nothing after the bar; a second
    // row would mean that the cancelled one had been kept as well.
    EXPECT_EQ(Numeros(2, "00001"), QStringList{QStringLiteral("10000|")});
}

TEST_F(DocumentosControl, VariantsMustBeFilledAndExist)
{
    // The product has two dimensions. NumVariante says which attribute a value belongs to: ROJO is
    // valid for Atributo1 and XL for Atributo2.
    ProductoConStock("PV", "10", {{"DimVariantes", 2}});
    for (const auto& [numero, atributo] : {std::pair{1, "ROJO"}, {2, "XL"}})
        Insert(QStringLiteral("ProductosVariantes"), {{"CodProducto", "PV"}, {"NumVariante", numero}, {"Atributo", atributo}});
    const QString conVariantes = QString::fromUtf8(
        "PV es un producto con variantes. Debe rellenar algún atributo o haga clic en el botón del campo cantidad ");
    // The text names the attributes as filled, joined by a space: AZUL and XL give "AZUL XL",
    // while an empty first one gives just "XL".
    auto noExiste = [](const char* variante) {
        return QStringLiteral("PV no existe con la variante: %1. Asegurese que ha rellenado todos los atributos de este producto")
            .arg(QString::fromLatin1(variante));
    };
    struct Caso {
        const char *a1, *a2;
        QString mensaje; // empty: stored
    };
    const Caso casos[] = {
        {"", "", conVariantes},
        {"", "XL", noExiste("XL")}, // only the second filled: that variant is checked
        {"AZUL", "XL", noExiste("AZUL XL")},
        {"ROJO", "XL", QString()},
    };
    Preparar(2, "00001");
    for (const Caso& c : casos) {
        Rellenar(QStringLiteral("PV"), Money::FromInt(1), Money::FromInt(10));
        // The number of dimensions is set on the line itself, after the product, so the check does
        // not depend on what Rellenar copies from the product.
        L("DimVariantes")->SetAsInteger(2);
        L("Atributo1")->SetAsString(QString::fromLatin1(c.a1));
        L("Atributo2")->SetAsString(QString::fromLatin1(c.a2));
        const QString mensaje = Grabar();
        if (c.mensaje.isEmpty())
            EXPECT_EQ(mensaje, QString()) << c.a1 << c.a2;
        else
            EXPECT_TRUE(mensaje.startsWith(L("Producto")->DisplayName() + QStringLiteral(": ") + c.mensaje))
                << c.a1 << c.a2 << " " << mensaje.toStdString();
    }
}

// The limits are compared with what is sent, not with what is ordered. P1 with 10 ordered and 3 to
// send is under its minimum of 5 and is refused; P2 with 9 ordered and 8 to send respects its
// maximum of 8 and is stored.
TEST_F(DocumentosControl, SaleQuantityLimitsApplyToTheQuantityToSend)
{
    // A limit of 0 means none: P1 has only a minimum and P2 only a maximum, so each row can break
    // just one rule.
    Exec(QStringLiteral("UPDATE Productos SET CantVentaMin = 5, CantVentaMax = 0 WHERE Codigo = 'P1'"));
    Exec(QStringLiteral("UPDATE Productos SET CantVentaMin = 0, CantVentaMax = 8 WHERE Codigo = 'P2'"));
    const QString minimo = QString::fromUtf8("El valor mínimo permitido para el campo \"CantAEnviar\" es 5,00");
    const QString maximo = QString::fromUtf8("El valor máximo permitido para el campo \"CantAEnviar\" es 8,00");
    struct Caso {
        const char* producto;
        int cantidad, aEnviar;
        QString mensaje;
    };
    const Caso casos[] = {
        {"P1", 10, 3, minimo}, {"P1", 3, 0, QString()}, // nothing to send: no limits
        {"P1", 50, 50, QString()},                      // no maximum
        {"P2", 9, 9, maximo},  {"P2", 9, 8, QString()},
    };
    Preparar(2, "00001");
    for (const Caso& c : casos) {
        Rellenar(QString::fromLatin1(c.producto), Money::FromInt(c.cantidad), Money::FromInt(10));
        // Written after the quantity, since filling the quantity can carry over to the quantity to
        // send and would replace this value.
        L("CantAEnviar")->SetAsCurrency(Money::FromInt(c.aEnviar));
        EXPECT_EQ(Grabar(), c.mensaje) << c.producto << c.cantidad << c.aEnviar;
    }
}

// Answer 0 adds P2 with the quantities of the line just stored, 3 and 2; answer 1 adds it with 1
// and 1; answer 2 adds nothing and keeps the offer for the next new line.
TEST_F(DocumentosControl, TheAssociatedProductIsOfferedAfterANewLine)
{
    Exec(QStringLiteral("UPDATE Productos SET EnlazarCon = 'P2' WHERE Codigo = 'P1'"));
    struct Caso {
        int respuesta;
        QStringList lineas; // Linea|Producto|Cantidad|CantAEnviar
        bool pendiente;     // still offered at the next new line
    };
    const Caso casos[] = {
        {0, {"10000|P1|3|2", "20000|P2|3|2"}, false},
        {1, {"10000|P1|3|2", "20000|P2|1|1"}, false},
        {2, {"10000|P1|3|2"}, true},
    };
    for (const Caso& c : casos) {
        // Each case needs an empty document and a new component: the expected numbers start at
        // 10000, and an offer left pending by the previous case must not reach this one.
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin"));
        comp.reset();
        Preparar(2, "00001");
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {c.respuesta};
        Rellenar(QStringLiteral("P1"), Money::FromInt(3), Money::FromInt(10));
        L("CantAEnviar")->SetAsCurrency(Money::FromInt(2));
        ASSERT_EQ(Grabar(), QString());
        // Beginning the next line brings the question, and with answers 0 and 1 the associated
        // line is already stored when Append returns.
        comp->Lin()->Append();
        ASSERT_EQ(preguntas.Asked.size(), 1) << c.respuesta;
        EXPECT_TRUE(preguntas.Asked[0].Options);
        EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("¿Desea añadir el producto asociado Producto P2?"));
        QStringList lineas;
        for (const QString& fila : Rows(QStringLiteral("SELECT Linea, Producto, Cantidad, CantAEnviar FROM DocumentosVentasLin "
                                                       "ORDER BY Linea")))
            lineas << fila;
        EXPECT_EQ(lineas, c.lineas) << c.respuesta;
        // Added: another line is begun.
        EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
        comp->Lin()->Cancel();
        // Asked keeps the first question, so the total is 2 when the offer comes back and stays at
        // 1 when it was settled.
        preguntas.Answers = {2};
        comp->Lin()->Append();
        EXPECT_EQ(preguntas.Asked.size(), c.pendiente ? 2 : 1) << c.respuesta;
        comp->Lin()->Cancel();
    }
    // Editing a stored line forgets the offer.
    TkxScriptedQuestions preguntas;
    // This part leans on the last row of the table: answer 2 left the offer pending and comp open
    // on the single line P1. Were another row last, there would be no offer to forget.
    comp->Lin()->First();
    comp->Lin()->Edit();
    L("Descripcion")->SetAsString(QStringLiteral("Otra"));
    ASSERT_EQ(Grabar(), QString());
    comp->Lin()->Append();
    EXPECT_TRUE(preguntas.Asked.isEmpty());
}

TEST_F(DocumentosControl, ALineOfAProductionOrderCannotBeChangedOrDeleted)
{
    // The line is linked through its NumeroOP, which both refusals quote.
    NuevaLineaDoc(2, "00001", 10000, "P1", "2", "10", {{"NumeroOP", "OP7"}});
    Preparar(2, "00001");
    EXPECT_EQ(Mensaje([&] { comp->ComprobarVinculoOP(false); }),
              QString::fromUtf8("No es posible modificar este campo porque esta línea esta vinculada con la OP: OP7"));
    EXPECT_EQ(Mensaje([&] { comp->Lin()->Delete(); }),
              QString::fromUtf8("No es posible borrar la línea: P1 porque esta vinculada con la OP: OP7"));
    // The line must still be there after the refused delete.
    EXPECT_EQ(Numeros(2, "00001"), QStringList{QStringLiteral("10000|P1")});

    // Changing the order number warns that the link is lost; a first number does not.
    const QString aviso = QStringLiteral("ATENCION: Al modificar el campo \"") + L("NumeroOP")->DisplayLabel() +
                          QStringLiteral("\" se pierde el vinculo con la OP, por lo que debera borrar manualmente los "
                                         "vinculos de la OP con este pedido");
    // One question list serves both edits, so the count of 1 after the second edit is still the
    // warning of the first.
    TkxScriptedQuestions preguntas;
    comp->Lin()->Edit();
    // The warning comes on assigning the field, before any post; the edit is then cancelled and
    // OP7 stays stored.
    L("NumeroOP")->SetAsString(QStringLiteral("OP8"));
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, aviso);
    comp->Lin()->Cancel();
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET NumeroOP = NULL"));
    // The number was cleared by SQL behind the component, which has to load the document again to
    // see it.
    Cargar(2, "00001");
    comp->Lin()->Edit();
    L("NumeroOP")->SetAsString(QStringLiteral("OP9"));
    EXPECT_EQ(preguntas.Asked.size(), 1);
    comp->Lin()->Cancel();
    // The edit with OP9 was cancelled, so the line has no order number and the check raises
    // nothing.
    EXPECT_EQ(Mensaje([&] { comp->ComprobarVinculoOP(true); }), QString());
}

TEST_F(DocumentosControl, DeletingALineWithComponentsAsks)
{
    NuevaLineaDoc(2, "00001", 10000, "P1", "1", "10");
    NuevaLineaDoc(2, "00001", 20000, "P2", "1", "10");
    Insert(QStringLiteral("DocumentosVentasLinComponentes"),
           {{"TipoDoc", 2}, {"Numero", "00001"}, {"Linea", 10000}, {"LineaComponente", 10000}, {"Producto", "P2"}});
    Preparar(2, "00001");
    struct Caso {
        int linea, respuesta;
        int preguntas;
        QStringList quedan;
    };
    const Caso casos[] = {
        {20000, 0, 0, {"10000|P1"}},
        {10000, mrNo, 1, {"10000|P1"}},
        {10000, mrYes, 1, {}},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(comp->LocalizarLinea(c.linea));
        TkxScriptedQuestions preguntas;
        if (c.respuesta) preguntas.Answers = {c.respuesta};
        // The result of Mensaje is dropped on purpose: the questions asked and the lines left tell
        // whether the delete went through.
        Mensaje([&] { comp->Lin()->Delete(); });
        ASSERT_EQ(preguntas.Asked.size(), c.preguntas) << c.linea;
        if (c.preguntas) {
            EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("Esta Línea tiene Componentes. ¿Confirma el borrado?"));
            EXPECT_EQ(preguntas.Asked[0].DefaultButton, 2);
        }
        EXPECT_EQ(Numeros(2, "00001"), c.quedan) << c.linea << c.respuesta;
    }
}

// The component hands VerComponentes a totals structure to fill when the line may be updated, and
// a null pointer when the components are only to be looked at.
TEST_F(DocumentosControl, TheKitTotalsUpdateTheLine)
{
    NuevaLineaDoc(2, "00001", 10000, "P1", "1", "10", {{"PrecioCosteDL", D("6")}});
    Preparar(2, "00001");
    TTotalesConjunto dados;
    dados.Componentes = 2;
    dados.PrecioVenta = D("10");
    // The line starts with a cost of 6, so reading 7.5 afterwards shows that the kit's cost
    // replaced it.
    dados.Coste = D("7.5");
    dados.PesoNeto = 1.5;
    dados.PesoBruto = 2;
    dados.Volumen = 0.25;
    bool pedido = false;
    comp->VerComponentes = [&](TTotalesConjunto* t) {
        // Remembers whether totals were wanted on the latest call.
        pedido = t != nullptr;
        if (t) *t = dados;
    };
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {mrYes};
    comp->VerComponentesConjunto();
    EXPECT_TRUE(pedido);
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("¿Actualizar Precios en la Línea?"));
    // Read from the table, with no Grabar in between: confirming the question stores the line as
    // well.
    EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioCosteDL, PesoNeto, PesoBruto, Volumen FROM DocumentosVentasLin")),
              QStringList{QStringLiteral("7.5|1.5|2|0.25")});
    // A document in history only shows the components.
    Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Estado = 1"));
    Cargar(2, "00001");
    comp->VerComponentesConjunto();
    // The flag was true after the first call, so false proves that the callback ran again and was
    // given a null pointer.
    EXPECT_FALSE(pedido);
    // A line without product: only the warning.
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Producto = NULL"));
    Cargar(2, "00001");
    comp->VerComponentesConjunto();
    // The list still holds the price question; the history case added none, which makes this
    // warning the second.
    ASSERT_EQ(preguntas.Asked.size(), 2);
    EXPECT_EQ(preguntas.Asked[1].Message, QString::fromUtf8("Esta opción solo es posible en líneas con código de Producto"));
}

} // namespace
