// Serving quotes and orders, once per backend: a quote becomes an order with
// its lines and kit components; orders become delivery notes (two of them
// when the point of sale distributes orders) or a stock transfer to a
// point-of-sale warehouse, and their lines are brought up to date. The
// process runs on a connection of its own, like the test's; the rows are
// read back from the tables.
#include "sales/puServirDocumentosVentas.h"

#include "framework/data/kxMemData.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/salesOptions.h"

#include "documentosDbTest.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

class ServirDocumentos : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        // The second note of a distribution, and the transfers.
        Insert(QStringLiteral("Contadores"),
               {{"Codigo", 9}, {"Serie", 12}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "L00000"}});
        Insert(QStringLiteral("Contadores"),
               {{"Codigo", 15}, {"Serie", 1}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "00000"}});
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "TPV"}, {"Descripcion", "Tienda"}});
    }

    // No notes and no orders, for the next case of a table.
    void BorrarDocumentos()
    {
        for (const char* tabla : {"AlbaranesVentasLin", "AlbaranesVentasCab", "DocumentosVentasLin", "DocumentosVentasCab"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
    }
    // An order of customer 1 ("Cliente Uno").
    void Pedido(const char* numero, const TValores& mas = {})
    {
        NuevoDocumento(2, numero, 1, Mezclar({{"VenNombre", "Cliente Uno"}}, mas));
    }
    // An order line of product P1 at 5: `pendiente` units ordered and still
    // to serve, `enviar` to send now (units, packages and quantity to
    // invoice the same).
    void LineaPedido(const char* numero, int linea, const char* pendiente, const char* enviar, const TValores& mas = {})
    {
        NuevaLineaDoc(2, numero, linea, "P1", pendiente, "5",
                      Mezclar({{"CantAEnviar", D(enviar)}, {"UnidadesAEnviar", D(enviar)}, {"EnvasesAEnviar", D(enviar)},
                               {"CantAFacturar", D(enviar)}},
                              mas));
    }

    // Serves the orders in one run on 2026-03-15; true when committed.
    bool Servir(const QStringList& pedidos, TpuServirPedido* proceso = nullptr)
    {
        std::unique_ptr<TpuServirPedido> propio;
        if (!proceso) {
            propio = std::make_unique<TpuServirPedido>(nullptr, conn.get());
            proceso = propio.get();
        }
        proceso->ShowIncidencesAtEnd = false;
        proceso->Fecha = QDate(2026, 3, 15);
        int siguiente = 0;
        proceso->OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= pedidos.size();
            if (!done) proceso->NumPedido = pedidos.at(siguiente++);
        };
        const bool ok = proceso->Execute(false);
        incidencias.clear();
        for (int i = 0; i < proceso->Incidences().Count(); ++i) {
            const TkxIncidenceItem& item = proceso->Incidences().GetItem(i);
            if (!item.Text.isEmpty()) incidencias << QStringLiteral("%1|%2").arg(item.Kind).arg(item.Text);
        }
        return ok;
    }

    // "Cantidad|Unidades|Envases|CantAEnviar|UnidadesAEnviar|CantAFacturar|CantEnviada|UnidadesEnviadas" of an order line.
    QString LineaDePedido(const char* numero, int linea)
    {
        const QStringList r = Rows(QStringLiteral("SELECT Cantidad, Unidades, Envases, CantAEnviar, UnidadesAEnviar, CantAFacturar, "
                                                  "COALESCE(CantEnviada, 0), COALESCE(UnidadesEnviadas, 0) FROM DocumentosVentasLin WHERE Empresa = 1 AND "
                                                  "TipoDoc = 2 AND Numero = '%1' AND Linea = %2")
                                       .arg(QString::fromLatin1(numero))
                                       .arg(linea));
        return r.isEmpty() ? QStringLiteral("(ninguna)") : r.first();
    }
    // "Numero|Serie|Linea|Producto|Unidades|Cantidad|CantAFacturar" of every note line.
    QStringList LineasDeAlbaranes()
    {
        return Rows(QStringLiteral("SELECT C.Numero, C.Serie, L.Linea, L.Producto, L.Unidades, L.Cantidad, L.CantAFacturar "
                                   "FROM AlbaranesVentasLin L JOIN AlbaranesVentasCab C ON (C.Empresa = L.Empresa AND "
                                   "C.Numero = L.Numero) ORDER BY C.Numero, L.Linea"));
    }
    QString Contador(int codigo, int serie)
    {
        return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = %1 AND Serie = %2").arg(codigo).arg(serie)).value(0);
    }
    static QStringList Filas(TkxMemoryDataSet* ds)
    {
        QStringList filas;
        for (ds->First(); !ds->Eof(); ds->Next())
            filas << ds->FieldByName(QStringLiteral("Tipo"))->AsString() + u'|' +
                         ds->FieldByName(QStringLiteral("NumAlbaran"))->AsString() + u'|' +
                         ds->FieldByName(QStringLiteral("NombreCliente"))->AsString();
        return filas;
    }

    QStringList incidencias;
};

// What a serving leaves on the order line and sends on the note, by the
// company's options and the kind of order. Lines stay as history so that
// the served ones can be read back.
TEST_F(ServirDocumentos, TheOrderLineKeepsWhatIsStillPendingAndWhatGoesNext)
{
    struct Caso {
        const char* nombre;
        const char* pendiente;
        const char* enviar;
        bool autoRellenar;
        bool periodico;
        const char* nota;   // units on the note line
        const char* pedido; // the order line afterwards
    };
    const Caso casos[] = {
        {"auto-fill", "10", "4", true, false, "4", "6|6|6|6|6|6|4|4"},
        {"no auto-fill", "10", "4", false, false, "4", "6|6|6|0|0|0|4|4"},
        {"more than pending", "10", "12", true, false, "12", "0|0|0|0|0|0|12|12"},
        {"periodic", "10", "4", true, true, "4", "10|10|10|10|10|10|4|4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarDocumentos();
        SalesOptions().PedidosGuardarHistorico = true;
        SalesOptions().PedidosVentasAutoRellenarCantEnviar = c.autoRellenar;
        Pedido("PED1", {{"Periodicidad", c.periodico ? "MENSUAL" : ""}});
        LineaPedido("PED1", 10000, c.pendiente, c.enviar);
        ASSERT_TRUE(Servir({QStringLiteral("PED1")})) << incidencias.join(u'\n').toStdString();
        const QStringList notas = LineasDeAlbaranes();
        ASSERT_EQ(notas.size(), 1);
        EXPECT_EQ(notas.first().section(u'|', 4, 4), D(c.nota).ToSqlText());
        EXPECT_EQ(LineaDePedido("PED1", 10000), QString::fromLatin1(c.pedido));
    }
}

TEST_F(ServirDocumentos, TheNoteAndTheOrderNameEachOther)
{
    Pedido("PED1", {{"PresupuestoOrigen", "PRE9"}, {"Fecha", Dia(2026, 3, 2)}, {"FechaEntrega", Dia(2026, 3, 20)}});
    LineaPedido("PED1", 10000, "10", "4");
    LineaPedido("PED1", 20000, "3", "0");
    TpuServirPedido proceso(nullptr, conn.get());
    ASSERT_TRUE(Servir({QStringLiteral("PED1")}, &proceso)) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Serie, NumPedido, NumPresupuesto, VenCliente FROM AlbaranesVentasCab")),
              QStringList{QStringLiteral("00001|1|PED1|PRE9|1")});
    // Dated on the serving; the order's date and delivery date kept.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab A JOIN DocumentosVentasCab P ON (P.Empresa = A.Empresa "
                                  "AND P.Fecha = A.FechaPedido AND P.FechaEntrega = A.FechaEntregaSolicitada) WHERE A.Fecha = %1")
                       .arg(conn->Dialect().DateTimeLiteral(Dia(2026, 3, 15)))),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, NumPedido, NumPresupuesto FROM AlbaranesVentasLin")),
              QStringList{QStringLiteral("10000|P1|PED1|PRE9")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumAlbaran FROM DocumentosVentasCab WHERE Numero = 'PED1'")),
              QStringList{QStringLiteral("00001")});
    EXPECT_EQ(Filas(proceso.Resultado()), QStringList{QStringLiteral("A|00001|Cliente Uno")});
    EXPECT_EQ(Contador(9, 1), QStringLiteral("00001"));
}

// The point of sale distributes orders between two notes: the customer's
// percentage goes to series 12. Both notes together serve the whole line:
// its served totals grow and its pending quantities fall by all of it, and
// each note carries its share of the surcharge. Lines in "KG" wait.
TEST_F(ServirDocumentos, ADistributedServingCountsWhatBothNotesSent)
{
    masters::RegistroEmpresaActiva().TPV_RepartoPedidosActivado = true;
    SalesOptions().PedidosGuardarHistorico = true;
    Exec(QStringLiteral("UPDATE Clientes SET LibreNumerico1 = 30 WHERE Codigo = 1"));
    Pedido("PED1");
    LineaPedido("PED1", 10000, "10", "10", {{"ImporteRecargo", D("2.5")}});
    LineaPedido("PED1", 20000, "5", "5", {{"UnidadMedida", "kg"}});
    TpuServirPedido proceso(nullptr, conn.get());
    ASSERT_TRUE(Servir({QStringLiteral("PED1")}, &proceso)) << incidencias.join(u'\n').toStdString();

    EXPECT_EQ(LineasDeAlbaranes(), (QStringList{QStringLiteral("00001|1|10000|P1|7|7|7"), QStringLiteral("L00001|12|10000|P1|3|3|3")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, ImporteRecargo FROM AlbaranesVentasLin ORDER BY Numero")),
              (QStringList{QStringLiteral("00001|%1").arg(D("1.75").ToSqlText()), QStringLiteral("L00001|%1").arg(D("0.75").ToSqlText())}));
    EXPECT_EQ(LineaDePedido("PED1", 10000), QStringLiteral("0|0|0|0|0|0|10|10"));
    EXPECT_EQ(LineaDePedido("PED1", 20000), QStringLiteral("5|5|5|5|5|5|0|0"));
    EXPECT_EQ(Filas(proceso.Resultado()),
              (QStringList{QStringLiteral("A|00001|Cliente Uno"), QStringLiteral("A|L00001|Cliente Uno")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumAlbaran, Estado FROM DocumentosVentasCab")), QStringList{QStringLiteral("L00001|1")});

    // Served again, nothing of the first line goes out a second time.
    Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Linea = 20000"));
    ASSERT_TRUE(Servir({QStringLiteral("PED1")}));
    EXPECT_EQ(incidencias, QStringList{QStringLiteral("2|PED1 No hay lineas Pendientes de Servir")});
    EXPECT_EQ(LineasDeAlbaranes().size(), 2);
}

TEST_F(ServirDocumentos, TheCustomersPercentageDecidesHowManyNotes)
{
    masters::RegistroEmpresaActiva().TPV_RepartoPedidosActivado = true;
    SalesOptions().PedidosGuardarHistorico = true;
    struct Caso {
        const char* porcentaje;
        const char* enviar;
        QStringList notas; // "Serie|Unidades"
    };
    const Caso casos[] = {
        {"100", "10", {QStringLiteral("12|10")}},
        {"0", "10", {QStringLiteral("1|10")}},
        {"150", "10", {QStringLiteral("1|10")}},
        {"60", "1", {QStringLiteral("1|1")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porcentaje);
        BorrarDocumentos();
        Exec(QStringLiteral("UPDATE Clientes SET LibreNumerico1 = %1 WHERE Codigo = 1").arg(QLatin1String(c.porcentaje)));
        Pedido("PED1");
        LineaPedido("PED1", 10000, c.enviar, c.enviar);
        ASSERT_TRUE(Servir({QStringLiteral("PED1")})) << incidencias.join(u'\n').toStdString();
        QStringList notas;
        for (const QString& fila : LineasDeAlbaranes()) notas << fila.section(u'|', 1, 1) + u'|' + fila.section(u'|', 4, 4);
        EXPECT_EQ(notas, c.notas);
        EXPECT_EQ(LineaDePedido("PED1", 10000).section(u'|', 6, 6), D(c.enviar).ToSqlText());
    }
}

TEST_F(ServirDocumentos, ANoteOfTheVatExemptSeriesHasNoVatTypes)
{
    SalesOptions().SerieIVAExento = 1;
    Pedido("PED1");
    LineaPedido("PED1", 10000, "2", "2");
    ASSERT_TRUE(Servir({QStringLiteral("PED1")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RegimenIVA FROM AlbaranesVentasCab")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoIVA, IVA FROM AlbaranesVentasLin")),
              QStringList{QStringLiteral("<null>|%1").arg(D("21").ToSqlText())});
}

// An order for a point-of-sale warehouse becomes a transfer to it, at the
// products' reference cost, never a note.
TEST_F(ServirDocumentos, AnOrderForAPointOfSaleBecomesATransfer)
{
    Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 55 WHERE Codigo = 'P1'"));
    Pedido("PED1", {{"AlmacenDestinoTPV", "TPV"}});
    LineaPedido("PED1", 10000, "10", "4");
    LineaPedido("PED1", 20000, "3", "0");
    TpuServirPedido proceso(nullptr, conn.get());
    ASSERT_TRUE(Servir({QStringLiteral("PED1")}, &proceso)) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Serie, DocumentoExterno, Centro FROM TraspasosProductosCab")),
              QStringList{QStringLiteral("00001|1|PED1|CEN")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, AlmacenOrigen, AlmacenDestino, Unidades, Cantidad, Precio, Importe "
                                  "FROM TraspasosProductosLin")),
              QStringList{QStringLiteral("10000|P1|ALM|TPV|4|4|55|220")});
    EXPECT_EQ(Filas(proceso.Resultado()), QStringList{QStringLiteral("T|00001|TPV")});
    EXPECT_EQ(LineaDePedido("PED1", 10000), QStringLiteral("6|6|6|6|6|6|4|4"));
    EXPECT_EQ(LineaDePedido("PED1", 20000), QStringLiteral("3|3|3|0|0|0|0|0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumAlbaran FROM DocumentosVentasCab")), QStringList{QStringLiteral("00001")});
}

// What is left of an order after its serving: fully served lines go unless
// orders are kept as history or the order is of a project; an order with
// no lines goes; a credit order goes whole.
TEST_F(ServirDocumentos, ServedLinesAndEmptyOrdersAreCleanedUp)
{
    struct Caso {
        const char* nombre;
        bool historico;
        const char* proyecto;
        int abono;
        const char* enviar2; // to send on the second line (of 6)
        QStringList lineas;  // the order's lines left
        QStringList cabecera; // "Estado" of the header, none when deleted
    };
    const Caso casos[] = {
        {"partly served", false, "", 0, "2", {QStringLiteral("20000")}, {QStringLiteral("0")}},
        {"all served", false, "", 0, "6", {}, {}},
        {"project", false, "PRJ", 0, "6", {QStringLiteral("10000"), QStringLiteral("20000")}, {QStringLiteral("0")}},
        {"history, all served", true, "", 0, "6", {QStringLiteral("10000"), QStringLiteral("20000")}, {QStringLiteral("1")}},
        {"history, partly", true, "", 0, "2", {QStringLiteral("10000"), QStringLiteral("20000")}, {QStringLiteral("0")}},
        {"credit", true, "", 1, "2", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        BorrarDocumentos();
        SalesOptions().PedidosGuardarHistorico = c.historico;
        Pedido("PED1", {{"Proyecto", c.proyecto}, {"EsAbono", c.abono}});
        LineaPedido("PED1", 10000, "4", "4");
        LineaPedido("PED1", 20000, "6", c.enviar2);
        ASSERT_TRUE(Servir({QStringLiteral("PED1")})) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Linea FROM DocumentosVentasLin ORDER BY Linea")), c.lineas);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DocumentosVentasCab")), c.cabecera);
    }
}

TEST_F(ServirDocumentos, ACreditOrderGivesANoteDatedAtItsDelivery)
{
    Pedido("PED1", {{"EsAbono", 1}, {"FechaEntrega", Dia(2026, 4, 1)}});
    LineaPedido("PED1", 10000, "-2", "-2");
    ASSERT_TRUE(Servir({QStringLiteral("PED1")})) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM AlbaranesVentasCab WHERE Fecha = %1")
                       .arg(conn->Dialect().DateTimeLiteral(Dia(2026, 4, 1)))),
              QStringList{QStringLiteral("00001")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Unidades FROM AlbaranesVentasLin")), QStringList{QStringLiteral("-2")});
}

// The refusals of one order: a warning leaves it and the run goes on; an
// order that is not there is an error.
TEST_F(ServirDocumentos, OrdersThatCannotBeServedAreReported)
{
    Pedido("NOCONF", {{"Conforme", 0}});
    LineaPedido("NOCONF", 10000, "2", "2");
    Pedido("SINLIN");
    Pedido("NADA");
    LineaPedido("NADA", 10000, "2", "0");
    Pedido("BUENO");
    LineaPedido("BUENO", 10000, "2", "2");
    ASSERT_TRUE(Servir({QStringLiteral("NOCONF"), QStringLiteral("SINLIN"), QStringLiteral("NADA"), QStringLiteral("BUENO")}));
    EXPECT_EQ(incidencias, (QStringList{QStringLiteral("2|NOCONF: Pedido no Conforme"), QStringLiteral("2|SINLIN Pedido sin Lineas"),
                                        QStringLiteral("2|NADA No hay lineas Pendientes de Servir")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumPedido FROM AlbaranesVentasCab")), QStringList{QStringLiteral("BUENO")});
    EXPECT_EQ(LineaDePedido("NADA", 10000), QStringLiteral("2|2|2|0|0|0|0|0"));

    EXPECT_FALSE(Servir({QStringLiteral("OTRO")}));
    EXPECT_TRUE(incidencias.contains(QStringLiteral("1|OTRO: Número de Pedido Inexistente")));
}

// A stock check that lets the goods leave with a remark warns and serves.
TEST_F(ServirDocumentos, AStockRemarkWarnsAndTheOrderIsServed)
{
    masters::RegistroEmpresaActiva().AvisaStockNegativo = true;
    masters::RegistroEmpresaActiva().PermiteSalidaStockNegativo = true;
    Pedido("PED1");
    LineaPedido("PED1", 10000, "2", "2");
    ASSERT_TRUE(Servir({QStringLiteral("PED1")})) << incidencias.join(u'\n').toStdString();
    ASSERT_EQ(incidencias.size(), 1);
    EXPECT_TRUE(incidencias.first().startsWith(QStringLiteral("2|Stock Insuficiente"))) << incidencias.first().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Unidades FROM AlbaranesVentasLin")), QStringList{QStringLiteral("2")});
}

// A run over 1,000 orders in which the 900th order's stock check refuses its
// line leaves every order, note and counter as it was, the 899 orders
// served before it included.
TEST_F(ServirDocumentos, AStockRefusalOnOneOrderRollsTheWholeRunBack)
{
    Exec(QStringLiteral("UPDATE Productos SET Bloqueado = 1 WHERE Codigo = 'P2'"));
    QStringList pedidos;
    for (int i = 1; i <= 1000; ++i) {
        const QByteArray numero = QStringLiteral("PED%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
        Pedido(numero.constData());
        LineaPedido(numero.constData(), 10000, "3", "2");
        if (i == 900) NuevaLineaDoc(2, numero.constData(), 20000, "P2", "1", "5");
        pedidos << QString::fromLatin1(numero);
    }
    const QString antes = Rows(QStringLiteral("SELECT Numero, Linea, Cantidad, CantAEnviar, CantEnviada FROM DocumentosVentasLin "
                                              "ORDER BY Numero, Linea")).join(u'\n');
    EXPECT_FALSE(Servir(pedidos));
    EXPECT_TRUE(std::any_of(incidencias.begin(), incidencias.end(), [](const QString& i) {
        return i.startsWith(QStringLiteral("1|Producto Bloqueado"));
    })) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea, Cantidad, CantAEnviar, CantEnviada FROM DocumentosVentasLin "
                                  "ORDER BY Numero, Linea")).join(u'\n'),
              antes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab WHERE TipoDoc = 2 AND NumAlbaran IS NULL")),
              QStringList{QStringLiteral("1000")});
    EXPECT_EQ(Contador(9, 1), QStringLiteral("00000"));
}

// ------------------------------------------------------------ quote to order

class ServirPresupuesto : public ServirDocumentos {
protected:
    // Quote PRE1 with a line of P1 (3 of 5 to send, a kit of two
    // components, cost 12) and a line of P2 (2 of 2).
    void SetUp() override
    {
        ServirDocumentos::SetUp();
        NuevoDocumento(1, "PRE1", 1, {{"Fecha", Dia(2026, 3, 1)}});
        NuevaLineaDoc(1, "PRE1", 10000, "P1", "5", "5",
                      {{"CantAEnviar", D("3")}, {"UnidadesAEnviar", D("3")}, {"EnvasesAEnviar", D("3")},
                       {"CantAFacturar", D("3")}, {"PrecioCosteDL", D("12")}});
        NuevaLineaDoc(1, "PRE1", 20000, "P2", "2", "8");
        for (int c : {1, 2})
            Insert(QStringLiteral("DocumentosVentasLinComponentes"),
                   {{"TipoDoc", 1}, {"Numero", "PRE1"}, {"Linea", 10000}, {"LineaComponente", c * 10000},
                    {"Producto", c == 1 ? "P21" : "P10"}, {"Cantidad", 1.0 * c}, {"PrecioCoste", D("4")},
                    {"PrecioVenta", D("6")}, {"Importe", c == 1 ? D("6") : D("12")}});
    }
    bool Convertir(bool mantener, QString& pedido)
    {
        TpuServirPresupuesto proceso(nullptr, conn.get());
        proceso.ShowIncidencesAtEnd = false;
        proceso.NumPresupuesto = QStringLiteral("PRE1");
        proceso.MantenerPresupuesto = mantener;
        proceso.Fecha = QDate(2026, 3, 15);
        const bool ok = proceso.Execute(true);
        pedido = proceso.NumPedido;
        for (int i = 0; i < proceso.Incidences().Count(); ++i)
            if (!proceso.Incidences().GetItem(i).Text.isEmpty()) incidencias << proceso.Incidences().GetItem(i).Text;
        return ok;
    }
};

TEST_F(ServirPresupuesto, AQuoteBecomesAnOrderWithItsLinesAndKits)
{
    QString pedido;
    ASSERT_TRUE(Convertir(true, pedido)) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(pedido, QStringLiteral("00001"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Numero, Estado, PresupuestoOrigen, VenCliente FROM DocumentosVentasCab "
                                  "ORDER BY TipoDoc")),
              (QStringList{QStringLiteral("1|PRE1|1|00001|1"), QStringLiteral("2|00001|0|PRE1|1")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab WHERE TipoDoc = 2 AND Fecha = %1")
                       .arg(conn->Dialect().DateTimeLiteral(Dia(2026, 3, 15)))),
              QStringList{QStringLiteral("1")});
    // The pending quantities of the order are what the quote sent; the
    // product's cost is its sale cost, a kit's the quote's.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, Cantidad, Unidades, CantAFacturar, PrecioCosteDL FROM DocumentosVentasLin "
                                  "WHERE TipoDoc = 2 ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|P1|3|3|3|12"), QStringLiteral("20000|P2|2|2|2|20")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea, LineaComponente, Producto FROM DocumentosVentasLinComponentes "
                                  "WHERE TipoDoc = 2 ORDER BY LineaComponente")),
              (QStringList{QStringLiteral("00001|10000|10000|P21"), QStringLiteral("00001|10000|20000|P10")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, CantEnviada, UnidadesEnviadas FROM DocumentosVentasLin WHERE TipoDoc = 1 "
                                  "ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|3|3"), QStringLiteral("20000|2|2")}));
    EXPECT_EQ(Contador(8, 1), QStringLiteral("00001"));
}

TEST_F(ServirPresupuesto, AQuoteNotKeptIsDeleted)
{
    QString pedido;
    ASSERT_TRUE(Convertir(false, pedido)) << incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Numero FROM DocumentosVentasCab")), QStringList{QStringLiteral("2|00001")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT TipoDoc FROM DocumentosVentasLin")), QStringList{QStringLiteral("2")});
}

TEST_F(ServirPresupuesto, AQuoteNotApprovedOrMissingMakesNoOrder)
{
    Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Conforme = 0"));
    QString pedido;
    EXPECT_TRUE(Convertir(true, pedido));
    EXPECT_TRUE(pedido.isEmpty());
    EXPECT_EQ(incidencias, QStringList{QStringLiteral("PRE1: Presupuesto no Conforme")});
    Exec(QStringLiteral("DELETE FROM DocumentosVentasLin"));
    Exec(QStringLiteral("DELETE FROM DocumentosVentasCab"));
    incidencias.clear();
    EXPECT_FALSE(Convertir(true, pedido));
    EXPECT_TRUE(incidencias.contains(QStringLiteral("PRE1: Número de Presupuesto Inexistente")));
    EXPECT_EQ(Contador(8, 1), QStringLiteral("00000"));
}

} // namespace
