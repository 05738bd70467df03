// The document commands of quotes and orders, once per backend, driven
// through the editing component with its hooks answered: converting a
// quote, serving an order (the questions before the run), the state of an
// e-commerce order, printing, the production and purchase orders of a
// line, the linked documents and the buttons of the fields. Every window
// the component asks for is written down as "class|value|modal".
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "documentosDbTest.h"

using namespace sales;

namespace {

// An array becomes its elements between brackets, so a key of 2 and PC0007 reads "[2,PC0007]"; a
// single value is written without brackets. The expected window texts depend on this form.
QString ComoTexto(const Variant& v)
{
    if (!v.IsArray()) return v.ToString();
    QStringList partes;
    for (const Variant& e : v.ToArray()) partes << e.ToString();
    return u'[' + partes.join(u',') + u']';
}

// The hooks add what they are asked to the lists and counters below, and the tests compare those
// with the expected calls. What a real options window would do to the database is played by
// alAbrirOpciones.
class EdicionDocumentosOperaciones : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        // The company registry outlives a test, and some tests change its shop parameters. They
        // are kept here and put back in TearDown.
        savedVumo = masters::RegistroEmpresaActiva().VumoParams;
        // The quote and the order share the number "00001", so TipoDoc is what tells them apart in
        // the queries and in the keys handed to the windows.
        NuevoDocumento(1, "00001", 1);
        NuevaLineaDoc(1, "00001", 10000, "P1", "2", "100");
        NuevoDocumento(2, "00001", 1);
        NuevaLineaDoc(2, "00001", 10000, "P1", "2", "100");
        NuevaLineaDoc(2, "00001", 20000, "P2", "3", "30");
    }
    void TearDown() override
    {
        masters::RegistroEmpresaActiva().VumoParams = savedVumo;
        DocumentosDbTest::TearDown();
    }

    // The component of the kind on the stored document "00001", its hooks
    // writing down what they are asked; AbrirOpciones answers `opcionesOk`.
    TpcEdicionDocumentosVentas& Documento(int tipo)
    {
        TpcEdicionDocumentosVentas& c = Componente(tipo);
        // The document is read before the hooks are set, so what gets recorded comes from the
        // command under test and not from the loading.
        Cargar();
        c.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) {
            ventanas << clase + u'|' + ComoTexto(valor) + u'|' + (modal ? u'1' : u'0');
        };
        c.AbrirOpciones = [this](const QString& clase, const Variant& valor) {
            opciones << clase + u'|' + ComoTexto(valor);
            // The callback runs before the answer is returned, so its changes are in the database
            // by the time the component goes on. Both members are read at the moment of the call,
            // and a test may set them after Documento.
            if (alAbrirOpciones) alAbrirOpciones();
            return opcionesOk;
        };
        c.MostrarEstado = [this](const QString& texto) { estados << texto; };
        c.GuardarVentana = [this] { ++guardados; };
        c.RefrescarVentana = [this] { ++refrescos; };
        return c;
    }
    // The stored document "00001" read into the component.
    void Cargar()
    {
        // Kind and number make up the key, used for the header and again as the filter of its
        // lines, which come ordered by number.
        const Variant clave{VariantList{Variant(comp->TipoDoc()), Variant(QStringLiteral("00001"))}};
        comp->Cab()->SelectByPK(clave);
        comp->Lin()->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), clave,
                                 VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
    }
    // Each kind opens its print options with [series, customer, number];
    // the print writes Estado 1, which shows only when the document is read
    // again; the status text is cleared in the end.
    void ImprimirCasos(bool ok, const char* estadoTras)
    {
        for (const int tipo : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "kind " << tipo);
            // The recording lists belong to the fixture and not to the component, so they are
            // emptied along with it before the next kind.
            comp.reset();
            opciones.clear();
            estados.clear();
            Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Estado = 0"));
            TpcEdicionDocumentosVentas& c = Documento(tipo);
            opcionesOk = ok;
            // The state is written straight to the table, behind the component. The header still
            // shows 0 until it is read again, which is how the check below tells a reload from
            // none.
            alAbrirOpciones = [this] { Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Estado = 1")); };
            if (tipo == 1) c.ImprimirDocumento();
            else c.ImprimirPedido();
            EXPECT_EQ(opciones, QStringList{tipo == 1 ? QStringLiteral("TqzVE102B|[1,1,00001]") : QStringLiteral("TqzVE202B|[1,1,00001]")});
            EXPECT_EQ(C("Estado")->AsString(), QString::fromLatin1(estadoTras));
            EXPECT_EQ(estados, QStringList{QString()});
        }
    }
    void IrALinea(int linea) { ASSERT_TRUE(comp->Lin()->DataSet()->Locate(QStringLiteral("Linea"), Variant(linea))); }

    QStringList ventanas, opciones, estados;
    int guardados = 0, refrescos = 0;
    bool opcionesOk = true;
    std::function<void()> alAbrirOpciones;
    masters::TVumoParams savedVumo;
};

// ------------------------------------------------------------ converting and serving

TEST_F(EdicionDocumentosOperaciones, ConvertAnsweredNoChangesNothing)
{
    TpcEdicionDocumentosVentas& c = Documento(1);
    int preguntas = 0;
    c.ConfirmarConversion = [&] {
        ++preguntas;
        return false;
    };
    // The snapshot covers the headers of both kinds with their state and link, so a new order, a
    // changed state or a link written on the quote would all show up.
    const QStringList antes = Rows(QStringLiteral("SELECT TipoDoc, Numero, Estado, PresupuestoOrigen FROM DocumentosVentasCab "
                                                  "ORDER BY TipoDoc, Numero"));
    EXPECT_NO_THROW(c.ConvertirAPedido());
    EXPECT_EQ(preguntas, 1);
    EXPECT_TRUE(ventanas.isEmpty()) << ventanas.join(u';').toStdString();
    EXPECT_TRUE(estados.isEmpty()) << estados.join(u';').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Numero, Estado, PresupuestoOrigen FROM DocumentosVentasCab "
                                  "ORDER BY TipoDoc, Numero")),
              antes);
}

// Without the window's answer the question is the options dialog's.
TEST_F(EdicionDocumentosOperaciones, ConvertAsksWithTheOptionsDialog)
{
    TpcEdicionDocumentosVentas& c = Documento(1);
    QStringList preguntas;
    // The presenter is shared beyond this test. The call returns the one in place, which is put
    // back once the question has been answered.
    const TkxOptionsPresenter anterior = SetOptionsPresenter([&](const TkxOptionsRequest& r) {
        preguntas << r.caption + u'|' + r.message + u'|' + r.options.join(u',') + u'|' + QString::number(r.optionIndex);
        // The answer is an index into the options, "&Si" being 0 and "&No" 1. The last part of the
        // recorded text shows that the question opens on option 0.
        return 1; // "&No"
    });
    c.ConvertirAPedido();
    SetOptionsPresenter(anterior);
    EXPECT_EQ(preguntas, QStringList{QString::fromUtf8("Convertir a Pedido|¿Confirma el Pedidos de este Presupuesto?|&Si,&No|0")});
    EXPECT_TRUE(ventanas.isEmpty());
    EXPECT_TRUE(estados.isEmpty());
}

// The new order opens by [2, its number].
TEST_F(EdicionDocumentosOperaciones, ConvertOpensTheNewOrder)
{
    // The stage's order "00001" is the counter's last.
    Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00001' WHERE Codigo = 8 AND Serie = 1"));
    TpcEdicionDocumentosVentas& c = Documento(1);
    c.ConfirmarConversion = [] { return true; };
    c.ConvertirAPedido();
    // The new number is not fixed in the test: the new order is the one that is not the stage's
    // "00001", and its number goes into the expected window.
    const QStringList pedidos =
        Rows(QStringLiteral("SELECT Numero FROM DocumentosVentasCab WHERE TipoDoc = 2 AND Numero <> '00001' ORDER BY Numero"));
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzVE202|[2,%1]|0").arg(pedidos.first())});
    // The first status text names the quote being converted, and the last one is empty so that no
    // message is left behind.
    EXPECT_EQ(estados.value(0), QStringLiteral("Convertiendo en Pedido: 00001"));
    EXPECT_EQ(estados.value(estados.size() - 1), QString());
}

TEST_F(EdicionDocumentosOperaciones, DeclinedDeliveryDateServesNothing)
{
    // The order is in series 1, so these parameters make it one of the shop's. Declining the date
    // has to stop such an order as well.
    masters::RegistroEmpresaActiva().VumoParams.ConnectDatabase = QStringLiteral("tienda");
    masters::RegistroEmpresaActiva().VumoParams.PedidosSerieVavaz = 1;
    TpcEdicionDocumentosVentas& c = Documento(2);
    QDate propuesta;
    // The hook keeps the date it is offered before declining, which shows that today is proposed.
    c.PedirFechaAlbaran = [&](QDate& fecha) {
        propuesta = fecha;
        return false;
    };
    EXPECT_FALSE(c.CrearAlbaran());
    EXPECT_EQ(propuesta, QDate::currentDate());
    EXPECT_TRUE(ventanas.isEmpty()) << ventanas.join(u';').toStdString();
    EXPECT_TRUE(estados.isEmpty()) << estados.join(u';').toStdString();
    // The lines keep the quantities and amounts they were stored with: 2 x 100 = 200 and 3 x 30 =
    // 90.
    EXPECT_EQ(LineasDoc(2, "00001"), QStringList({"10000|P1|2|2|100|200", "20000|P2|3|3|30|90"}));
}

// ------------------------------------------------------------ e-commerce state

TEST_F(EdicionDocumentosOperaciones, WebStateOnlyForTheECommerceSeries)
{
    masters::RegistroEmpresaActiva().VumoParams.PedidosSerieVavaz = 9;
    TpcEdicionDocumentosVentas& c = Documento(2);
    try {
        // The series is checked against the argument and the shop's parameter: 1 is not 9, so the
        // call stops with a message before any window opens or anything is saved.
        c.CambiarEstadoWeb(1, QStringLiteral("00001"), 0);
        ADD_FAILURE() << "a series other than the shop's was taken";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Este pedido no pertenece a la serie de vumo"));
    }
    EXPECT_TRUE(ventanas.isEmpty());
    EXPECT_EQ(guardados, 0);

    // The series now matches. The window receives the state passed here and the number, opens
    // modal, and the calling window is saved once and refreshed once.
    c.CambiarEstadoWeb(9, QStringLiteral("I00004"), 1);
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzVE202Y|[1,I00004]|1")});
    EXPECT_EQ(guardados, 1);
    EXPECT_EQ(refrescos, 1);
}

// ------------------------------------------------------------ printing

TEST_F(EdicionDocumentosOperaciones, PrintOpensTheOptionsOfTheKindAndReadsNothingOnCancel)
{
    // The options are cancelled although the table already says 1: the header must go on showing
    // the 0 it was read with.
    ImprimirCasos(false, "0");
}

// Needs the reload of a document (AbrirDocumento) once merged.
TEST_F(EdicionDocumentosOperaciones, PrintReadsTheDocumentAgainOnOk)
{
    // Once the options are accepted the document is read again, and the 1 written meanwhile
    // appears.
    ImprimirCasos(true, "1");
}

// ------------------------------------------------------------ production and purchase orders

TEST_F(EdicionDocumentosOperaciones, PurchaseOrderRefusedForQuantityNotAboveZero)
{
    struct Caso {
        const char* cantidad;
        // The limit is strictly above zero: 0 and -1 are refused, while 0.0001 is already enough.
        bool rechazada;
    } casos[] = {{"0", true}, {"-1", true}, {"0.0001", false}, {"3", false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cantidad);
        // The quantity is changed in the table, so a new component has to read the line again.
        comp.reset();
        opciones.clear();
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Cantidad = %1 WHERE TipoDoc = 2 AND Linea = 20000").arg(QString::fromLatin1(k.cantidad)));
        TpcEdicionDocumentosVentas& c = Documento(2);
        IrALinea(20000);
        // The options are declined because reaching them is all that the accepted quantities have
        // to prove.
        opcionesOk = false;
        if (k.rechazada) {
            try {
                c.CrearPedidoCompra();
                ADD_FAILURE() << "not refused";
            } catch (const EStop& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("No es posible crear un Pedido de Compra si la cantidad es negativa o zero"));
            }
            // The refusal comes before the options window is asked for.
            EXPECT_TRUE(opciones.isEmpty());
        } else {
            c.CrearPedidoCompra();
            EXPECT_EQ(opciones, QStringList{QStringLiteral("TqzVE202OPC|[00001,20000,P2]")});
        }
    }
}

// Needs the reload of a document (AbrirDocumento) once merged.
TEST_F(EdicionDocumentosOperaciones, PurchaseOrderMadeByTheOptionsOpens)
{
    TpcEdicionDocumentosVentas& c = Documento(2);
    IrALinea(20000);
    // The options window makes the purchase order and writes it on the line.
    alAbrirOpciones = [this] {
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET PedidoCompraNumero = 'PC0007' WHERE TipoDoc = 2 AND Linea = 20000"));
    };
    c.VerPedidoCompra();
    EXPECT_EQ(opciones, QStringList{QStringLiteral("TqzVE202OPC|[00001,20000,P2]")});
    // The purchase order number is taken from the current line, so after the reload the list must
    // be back on 20000 and not on the first line.
    EXPECT_EQ(L("Linea")->AsInteger(), 20000);
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzPV202|[2,PC0007]|0")});
}

TEST_F(EdicionDocumentosOperaciones, PurchaseOrderButtonOpensTheLinesOrder)
{
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET PedidoCompraNumero = 'PC0007' WHERE TipoDoc = 2 AND Linea = 20000"));
    Documento(2);
    IrALinea(20000);
    GetFieldAnnex(L("PedidoCompraNumero"))->DoEditButton();
    // The line already has its purchase order, so the button goes straight to it and skips the
    // options that would make a new one.
    EXPECT_TRUE(opciones.isEmpty());
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzPV202|[2,PC0007]|0")});
    EXPECT_EQ(guardados, 1);
}

// Needs the reload of a document (AbrirDocumento) once merged.
TEST_F(EdicionDocumentosOperaciones, ProductionOrderMadeComesBackToTheLine)
{
    Documento(2);
    IrALinea(20000);
    // The line has no production order yet, so its button asks for the options. They are accepted
    // without writing a number, and what counts is that the list returns to 20000 after the
    // reload.
    GetFieldAnnex(L("NumeroOP"))->DoEditButton();
    EXPECT_EQ(opciones, QStringList{QStringLiteral("TqzVE202OP|[00001,20000,ALM]")});
    EXPECT_EQ(L("Linea")->AsInteger(), 20000);
    EXPECT_EQ(guardados, 1);
}

TEST_F(EdicionDocumentosOperaciones, ProductionOrderButtonOpensTheLinesOrder)
{
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET NumeroOP = 'OP0003' WHERE TipoDoc = 2 AND Linea = 10000"));
    TpcEdicionDocumentosVentas& c = Documento(2);
    IrALinea(10000);
    c.CrearOrdenProduccion();
    EXPECT_TRUE(opciones.isEmpty());
    // The production order opens modal and by its number alone, whereas a purchase order opens
    // non-modal with a two-part key.
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzPR550|OP0003|1")});
}

TEST_F(EdicionDocumentosOperaciones, QuotesHaveNoProductionOrPurchaseOrders)
{
    // On an order a quantity of 0 makes CrearPedidoCompra throw. On a quote the command has to end
    // before that check, so no message appears either.
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Cantidad = 0 WHERE TipoDoc = 1"));
    TpcEdicionDocumentosVentas& c = Documento(1);
    EXPECT_NO_THROW(c.CrearPedidoCompra());
    c.CrearOrdenProduccion();
    c.VerPedidoCompra();
    EXPECT_TRUE(opciones.isEmpty());
    EXPECT_TRUE(ventanas.isEmpty());
}

// ------------------------------------------------------------ linked documents

TEST_F(EdicionDocumentosOperaciones, LinkedDocumentOpensTheOtherKind)
{
    // Both kinds use PresupuestoOrigen for the number of the other document: on a quote it leads
    // to the order, on an order to the quote. An empty number opens nothing.
    struct Caso {
        int tipo;
        const char* origen;
        const char* ventana; // empty: nothing opens
    } casos[] = {
        {1, "", ""},
        {1, "00007", "TqzVE202|[2,00007]|0"},
        {2, "", ""},
        {2, "00003", "TqzVE102|[1,00003]|0"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << k.tipo << " " << k.origen);
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET PresupuestoOrigen = '%1'").arg(QString::fromLatin1(k.origen)));
        const QStringList esperada = *k.ventana ? QStringList{QString::fromLatin1(k.ventana)} : QStringList{};
        // The field's button, the quote's "Ver Pedido Destino" and the order's "Ver Presupuesto Origen".
        for (int via = 0; via < 3; ++via) {
            comp.reset();
            ventanas.clear();
            TpcEdicionDocumentosVentas& c = Documento(k.tipo);
            if (via == 0) GetFieldAnnex(C("PresupuestoOrigen"))->DoEditButton();
            else if (via == 1) c.VerPedidoDestino();
            else c.VerPresupuestoOrigen();
            EXPECT_EQ(ventanas, esperada) << "way " << via;
        }
    }
}

// ------------------------------------------------------------ line fields

TEST_F(EdicionDocumentosOperaciones, MemoShowsOnOneLine)
{
    Documento(2);
    struct Caso {
        const char* memo;
        // A line break of any form shows as " | ", and "\r\n" counts as one. Two breaks in a row
        // leave an empty part between two bars.
        const char* mostrado;
    } casos[] = {
        {"", ""},
        {"una línea", "una línea"},
        {"primera\r\nsegunda", "primera | segunda"},
        {"a\nb\rc\r\n\r\nd", "a | b | c |  | d"},
    };
    comp->Lin()->Edit();
    for (const Caso& k : casos) {
        const QString memo = QString::fromUtf8(k.memo);
        L("Memo")->SetAsString(memo);
        EXPECT_EQ(L("Memo")->DisplayText(), QString::fromUtf8(k.mostrado)) << k.memo;
        // Edited as it is.
        EXPECT_EQ(L("Memo")->Text(), memo);
    }
    // The memos were put on the line just to be displayed, so the edit is dropped and not stored.
    comp->Lin()->Cancel();
}

TEST_F(EdicionDocumentosOperaciones, MemoButtonPostsTheLineFirst)
{
    TpcEdicionDocumentosVentas& c = Documento(2);
    IrALinea(20000);
    // The memo is left unposted on purpose. The window receives nothing but the key of the line,
    // so it would miss the new text unless the button stored the line first.
    c.Lin()->Edit();
    L("Memo")->SetAsString(QStringLiteral("nota"));
    GetFieldAnnex(L("Memo"))->DoEditButton();
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzVE202M|[2,00001,20000]|1")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Memo FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Linea = 20000")),
              QStringList{QStringLiteral("nota")});
}

TEST_F(EdicionDocumentosOperaciones, DescriptionAndPromotionButtons)
{
    TpcEdicionDocumentosVentas& c = Documento(2);
    IrALinea(10000);
    QString titulo;
    // The text goes in and comes back through the same reference. It starts as "P1", the stored
    // description, and the title is the label of the field.
    c.EditarTexto = [&](const QString& t, QString& texto) {
        titulo = t;
        EXPECT_EQ(texto, QStringLiteral("P1"));
        texto = QStringLiteral("Línea\r\ncon dos renglones");
        return true;
    };
    GetFieldAnnex(L("Descripcion"))->DoEditButton();
    EXPECT_EQ(titulo, L("Descripcion")->DisplayLabel());
    EXPECT_EQ(L("Descripcion")->AsString(), QStringLiteral("Línea\r\ncon dos renglones"));
    // The accepted text is still an unposted edit. Dropping it brings back "P1" for the next case.
    c.Lin()->Cancel();

    // Cancelled: the line stays as it was.
    c.EditarTexto = [](const QString&, QString& texto) {
        // The hook changes the text and then declines, so the answer has to decide and not the
        // changed text.
        texto = QStringLiteral("otro");
        return false;
    };
    GetFieldAnnex(L("Descripcion"))->DoEditButton();
    EXPECT_EQ(L("Descripcion")->AsString(), QStringLiteral("P1"));

    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET CodPromocion = 'VERANO' WHERE TipoDoc = 2 AND Linea = 10000"));
    // The promotion is written to the table behind the component, so the document is read again.
    // The same component is kept, together with its hooks.
    Cargar();
    IrALinea(10000);
    GetFieldAnnex(L("CodPromocion"))->DoEditButton();
    EXPECT_EQ(ventanas, QStringList{QStringLiteral("TqzVE081|VERANO|0")});
}

TEST_F(EdicionDocumentosOperaciones, CustomerConsumptionGoesOnANewLastLine)
{
    TpcEdicionDocumentosVentas& c = Documento(2);
    // The list starts on the first line, so a new line that ends up last cannot owe its place to
    // the current one.
    IrALinea(10000);
    QStringList pedidos, columnas;
    TProductosElegidos respuesta;
    bool acepta = false;
    // The answer and the acceptance are read when the hook is called, so the same hook serves the
    // declined call and the accepted one.
    c.ElegirConsumo = [&](int cliente, const QString& productos, TProductosElegidos& elegidos) {
        pedidos << QString::number(cliente) + u'#' + productos;
        elegidos = respuesta;
        return acepta;
    };
    c.EnfocarColumnaLinea = [&](const QString& campo) { columnas << campo; };

    c.AnadirConsumoCliente();
    // The hook receives the customer and the products already on the document, with a bar after
    // each of them.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("1#P1|P2|")});
    // Declined, the command leaves no line begun: the list is still browsing its two stored lines.
    EXPECT_EQ(c.Lin()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(c.Lin()->DataSet()->RecordCount(), 2);

    acepta = true;
    respuesta.Modo = QStringLiteral("PK");
    respuesta.Codigos = {QStringLiteral("P2")};
    c.AnadirConsumoCliente();
    // Accepted, the product is typed on a new line that stays open for the user, with the focus
    // sent to the next column. The declined call had not moved the focus.
    EXPECT_EQ(c.Lin()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P2"));
    EXPECT_EQ(columnas, QStringList{QStringLiteral("+")});
    c.Lin()->Cancel();
    c.Lin()->Last();
    // With the new line cancelled, 20000 is the last one again, so nothing had been stored.
    EXPECT_EQ(L("Linea")->AsInteger(), 20000);
}

} // namespace
