// Serving purchase documents, once per backend: a quote becomes an order
// of the units it accepted; an order is received into a delivery note
// whose lines carry what each order line received and still lacks, the
// order lines keep the pending quantities and totals, and a fully received
// order is kept in history or deleted by the company's option; every
// received line is an entry of stock; an expired line fails the whole
// receipt and takes no note number. The runs work on connections of their
// own, like the test's; the rows are read back from the tables.
#include "purchases/puServirDocumentosCompras.h"

#include "servirComprasDbTest.h"

using namespace purchases;

namespace {

using ServirCompras = ServirComprasDbTest;

// One order line of 100 units goes through RecibirPedido in each case, and then all it touches is
// read back: order line, order, note line, note header and stock. The option to keep history
// matters only when nothing is left pending; the two cases of 60 units expect the same rows with
// it and without it.
TEST_F(ServirCompras, ReceivingAnOrderLineWritesTheNoteAndWhatIsStillPending)
{
    // Receiving 60 of 100 leaves 40 pending, which also becomes the quantity proposed for the next
    // receipt, while the total received goes to 60; the note line says 60 received and 40 lacking.
    // Once 100 or more are received nothing is pending: with history the line stays at zero and
    // the order goes to state 2, without it both are deleted.
    const struct {
        const char* Caso;
        const char* Recibir;
        bool Historico;
        // The order line "Cantidad|Unidades|Envases|TotCantRecibida|CantRecibida|UnidadesRecibidas|CantAFacturar"
        // (empty: deleted), the order "Estado|NumAlbaran" (empty: deleted),
        // the note line "Cantidad|CantPdte|UnidadesPdtes" (more received
        // than pending leaves them empty: the columns' default 0, never
        // the negative rest), the stock of P1.
        const char *LineaPedido, *Pedido, *LineaAlbaran, *Stock;
    } casos[] = {
        {"60 of 100", "60", false, "40|40|40|60|40|40|40", "0|AC0010", "60|40|40", "60"},
        {"60 of 100, history kept", "60", true, "40|40|40|60|40|40|40", "0|AC0010", "60|40|40", "60"},
        {"120 of 100", "120", false, "", "", "120|0|0", "120"},
        {"120 of 100, history kept", "120", true, "0|0|0|120|0|0|0", "2|AC0010", "120|0|0", "120"},
        {"100 of 100, history kept", "100", true, "0|0|0|100|0|0|0", "2|AC0010", "100|0|0", "100"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        for (const char* tabla : {"AlbaranesComprasLin", "AlbaranesComprasCab", "DocumentosComprasLin", "DocumentosComprasCab"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
        // The counter goes back before each case, so that every receipt takes the same number,
        // AC0010.
        Exec("UPDATE Contadores SET UltimoUsado = 'AC0009' WHERE Codigo = 5");
        // The option has to be set before the receipt runs, as it decides what becomes of a
        // completed order.
        PurchasesOptions().PedidosComprasGuardarHistorico = c.Historico;
        Documento(2, QStringLiteral("PC0001"));
        Linea(2, QStringLiteral("PC0001"), 10000, QStringLiteral("P1"), QStringLiteral("100"), QLatin1String(c.Recibir));
        const TResultadoServir r = RecibirPedido(QStringLiteral("PC0001"), QStringLiteral("PROV-7"), QDate(2026, 4, 8), conn.get(), false);
        // A failed receipt ends the test here and shows its incidences, since the checks below
        // would only report missing rows.
        ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_EQ(r.Numero, QStringLiteral("AC0010"));
        EXPECT_EQ(r.NombreProveedor, QStringLiteral("Papeles"));
        // An empty expected text turns into an empty list, which means no row at all; a list with
        // one empty text would mean a blank row.
        EXPECT_EQ(Filas("SELECT Cantidad, Unidades, Envases, TotCantRecibida, CantRecibida, UnidadesRecibidas, CantAFacturar "
                        "FROM DocumentosComprasLin"),
                  QString::fromLatin1(c.LineaPedido).isEmpty() ? QStringList() : QStringList{QLatin1String(c.LineaPedido)});
        EXPECT_EQ(Rows("SELECT Estado, NumAlbaran FROM DocumentosComprasCab"),
                  QString::fromLatin1(c.Pedido).isEmpty() ? QStringList() : QStringList{QLatin1String(c.Pedido)});
        EXPECT_EQ(Filas("SELECT Cantidad, CantPdte, UnidadesPdtes FROM AlbaranesComprasLin"), QStringList{QLatin1String(c.LineaAlbaran)});
        EXPECT_EQ(Rows("SELECT Numero, ProvAlbaran, NumPedido, ComProveedor, Almacen, Centro FROM AlbaranesComprasCab"),
                  QStringList{"AC0010|PROV-7|PC0001|101|A1|CEN"});
        // The note line keeps the number of the order line and points back to its order and line,
        // which is how a receipt can be traced to what was ordered.
        EXPECT_EQ(Rows("SELECT Linea, Producto, PedidoCompraNumero, PedidoCompraLinea FROM AlbaranesComprasLin"),
                  QStringList{"10000|P1|PC0001|10000"});
        // The expected figure is turned into SQL text through M, so that both sides are compared
        // in the same form and not as 60 against a text with decimals.
        EXPECT_EQ(Stock("P1"), M(c.Stock).ToSqlText());
    }
}

// What is received of each line is copied, lines with nothing received are
// not; a text line keeps its order after the other lines were received;
// the product remembers its last supplier; two receipts add up in stock.
TEST_F(ServirCompras, AnOrderReceivedInTwoPartsKeepsItsTextLineAndAddsUpInStock)
{
    Documento(2, QStringLiteral("PC0001"), 102);
    Linea(2, QStringLiteral("PC0001"), 10000, QStringLiteral("P1"), QStringLiteral("100"), QStringLiteral("60"));
    // With no product and zero quantities this line has nothing to receive, so it is neither
    // copied to a note nor ever completed.
    Linea(2, QStringLiteral("PC0001"), 20000, QString(), QStringLiteral("0"), QStringLiteral("0"));
    Linea(2, QStringLiteral("PC0001"), 30000, QStringLiteral("P2"), QStringLiteral("10"), QStringLiteral("0"));
    TResultadoServir r = RecibirPedido(QStringLiteral("PC0001"), QStringLiteral("A-1"), QDate(2026, 4, 8), conn.get(), false);
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows("SELECT Linea, Producto FROM AlbaranesComprasLin"), QStringList{"10000|P1"});
    // P2 was on the order but nothing of it was received, so its last supplier stays empty:
    // receiving sets it, ordering does not.
    EXPECT_EQ(Rows("SELECT ProveedorUltimo FROM Productos ORDER BY Codigo"), (QStringList{"102", "<null>"}));
    EXPECT_EQ(Stock("P1"), M("60").ToSqlText());

    // The second receipt takes the rest of P1 and all of P2.
    Exec("UPDATE DocumentosComprasLin SET CantRecibida = 10, UnidadesRecibidas = 10, EnvasesRecibidos = 10 WHERE Linea = 30000");
    // P1 needs no update before this call. The first receipt left its pending 40 as the quantity
    // to receive, so 60 and 40 make up the 100 in stock checked below.
    r = RecibirPedido(QStringLiteral("PC0001"), QStringLiteral("A-2"), QDate(2026, 4, 8), conn.get(), false);
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(r.Numero, QStringLiteral("AC0011"));
    EXPECT_EQ(Rows("SELECT Numero, Linea, Producto FROM AlbaranesComprasLin ORDER BY Numero, Linea"),
              (QStringList{"AC0010|10000|P1", "AC0011|10000|P1", "AC0011|20000|P2"}));
    EXPECT_EQ(Stock("P1"), M("100").ToSqlText());
    EXPECT_EQ(Stock("P2"), M("10").ToSqlText());
    // Only the text line is left, and it keeps the order.
    EXPECT_EQ(Rows("SELECT Linea FROM DocumentosComprasLin"), QStringList{"20000"});
    // The order carries the number of its latest note: AC0011 has taken the place of AC0010. It
    // stays in state 0 because a line remains.
    EXPECT_EQ(Rows("SELECT Estado, NumAlbaran FROM DocumentosComprasCab"), QStringList{"0|AC0011"});
}

// A receipt that cannot be made leaves everything as it was and takes no
// note number.
TEST_F(ServirCompras, AReceiptThatFailsLeavesTheOrderAndTheCounterAsTheyWere)
{
    // The expiry date must be later than the date of the note, 8 April 2026: the 8th itself is
    // refused and the 9th goes through. Where no incidence is given, a refusal is recognised by
    // the product it names.
    const struct {
        const char* Caso;
        const char* Recibir;  // of P1's second line
        const char* Caducidad; // of P1's second line; empty: none
        bool Ok;
        const char* Incidencia;
    } casos[] = {
        {"nothing received", "0", "", false, "2|PC0001 No hay lineas Pendientes con Cantidad Recibida"},
        {"expiry on the note's date", "5", "2026-04-08", false, ""},
        {"expiry before the note's date", "5", "2026-04-07", false, ""},
        {"expiry after the note's date", "5", "2026-04-09", true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        for (const char* tabla : {"AlbaranesComprasLin", "AlbaranesComprasCab", "DocumentosComprasLin", "DocumentosComprasCab"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
        Documento(2, QStringLiteral("PC0001"));
        const bool nada = QLatin1String(c.Recibir) == QLatin1String("0");
        // For the case of nothing received this line must be at 0 too, or its 4 units would make a
        // receipt possible. In the expiry cases it could be received by itself, which shows that
        // one expired line stops the good one as well.
        Linea(2, QStringLiteral("PC0001"), 10000, QStringLiteral("P1"), QStringLiteral("10"), nada ? QStringLiteral("0") : QStringLiteral("4"));
        const QString caducidad = QString::fromLatin1(c.Caducidad);
        // The last two arguments add a column and its value to the insert, each beginning with its
        // own comma. They must be both empty or both filled, or the columns and values would not
        // match. The dialect writes the date as the backend in use expects it.
        Linea(2, QStringLiteral("PC0001"), 20000, QStringLiteral("P1"), QStringLiteral("10"), QLatin1String(c.Recibir),
              caducidad.isEmpty() ? QString() : QStringLiteral(", FechaCaducidad"),
              caducidad.isEmpty() ? QString() : QStringLiteral(", ") + conn->Dialect().DateTimeLiteral(QDateTime(QDate::fromString(caducidad, Qt::ISODate), QTime(0, 0))));
        // The process is used directly here, without RecibirPedido, and its order number and date
        // must be set before Execute.
        TpuServirPedido proceso(nullptr, conn.get());
        proceso.ShowIncidencesAtEnd = false;
        proceso.NumPedido = QStringLiteral("PC0001");
        proceso.Fecha = QDate(2026, 4, 8);
        // A receipt counts as made only when Execute says so and there is a note number as well.
        const bool ok = proceso.Execute(true) && !proceso.NumAlbaran.isEmpty();
        EXPECT_EQ(ok, c.Ok) << Incidencias(proceso).join(u'\n').toStdString();
        if (*c.Incidencia) EXPECT_TRUE(Incidencias(proceso).contains(QLatin1String(c.Incidencia))) << Incidencias(proceso).join(u'\n').toStdString();
        if (!c.Ok && !nada)
            EXPECT_TRUE(Incidencias(proceso).join(u'\n').contains(QStringLiteral("Producto : P1 - "))) << Incidencias(proceso).join(u'\n').toStdString();
        if (c.Ok) {
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"2"});
            // The successful case took a number. Putting the counter back keeps the check of
            // AC0009 valid for a failing case that comes after it.
            Exec("UPDATE Contadores SET UltimoUsado = 'AC0009' WHERE Codigo = 5");
            continue;
        }
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasCab"), QStringList{"0"});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"0"});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos"), QStringList{"0"});
        // Both lines are unchanged, including the first, whose 4 units had no expiry against them:
        // nothing of the good line is booked when the other fails.
        EXPECT_EQ(Filas("SELECT Cantidad, TotCantRecibida FROM DocumentosComprasLin ORDER BY Linea"), (QStringList{"10|0", "10|0"}));
        EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 5"), QStringList{"AC0009"});
    }
}

// The new order takes its quantities from what was accepted, not from the 10 units quoted, and the
// quote is then kept or deleted as the caller asks.
TEST_F(ServirCompras, AQuoteBecomesAnOrderOfTheUnitsItAccepted)
{
    // Each amount follows the accepted units at 5 each: 3 give 15 and 4 give 20. A quote that is
    // kept goes to state 2 and carries the number of the order made from it.
    const struct {
        const char* Caso;
        bool Conservar;
        const char* Aceptadas; // accepted units of line 20000
        QStringList LineasPedido;  // "Linea|Cantidad|Unidades|CantRecibida|CantAFacturar|Importe"
        QStringList Presupuesto;   // "Estado|NumAlbaran"
    } casos[] = {
        {"kept", true, "4", {"10000|3|3|3|3|15", "20000|4|4|4|4|20"}, {"2|PC0010"}},
        {"deleted", false, "4", {"10000|3|3|3|3|15", "20000|4|4|4|4|20"}, {}},
        {"nothing accepted", false, "0", {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        for (const char* tabla : {"DocumentosComprasLin", "DocumentosComprasCab"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
        Exec("UPDATE Contadores SET UltimoUsado = 'PC0009' WHERE Codigo = 4");
        Documento(1, QStringLiteral("PR0001"));
        const bool nada = QLatin1String(c.Aceptadas) == QLatin1String("0");
        // Units 10 quoted of each, 3 and 4 accepted; a text line; a line
        // with nothing accepted.
        Linea(1, QStringLiteral("PR0001"), 10000, QStringLiteral("P1"), QStringLiteral("10"), nada ? QStringLiteral("0") : QStringLiteral("3"));
        Linea(1, QStringLiteral("PR0001"), 15000, QString(), QStringLiteral("0"), QStringLiteral("0"));
        // Neither this line nor the text line before it reaches the order. The copied lines keep
        // their numbers, so the order has 10000 and 20000 with a gap between them.
        Linea(1, QStringLiteral("PR0001"), 17000, QStringLiteral("P2"), QStringLiteral("10"), QStringLiteral("0"));
        Linea(1, QStringLiteral("PR0001"), 20000, QStringLiteral("P2"), QStringLiteral("10"), QLatin1String(c.Aceptadas));
        const TResultadoServir r = CrearPedidoDePresupuesto(QStringLiteral("PR0001"), c.Conservar, QDate(2026, 4, 8), conn.get(), false);
        // Unlike a receipt with nothing received, a quote with nothing accepted still succeeds: it
        // makes an order with a header and no lines, and takes a number.
        ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_EQ(r.Numero, QStringLiteral("PC0010"));
        EXPECT_EQ(Rows("SELECT Serie, Estado, NReferencia, ComProveedor, Almacen FROM DocumentosComprasCab WHERE TipoDoc = 2"),
                  QStringList{"1|0|De Presup.: PR0001|101|A1"});
        // The order line proposes its whole quantity as the next receipt, so an order just made
        // from a quote can be received without filling in quantities.
        EXPECT_EQ(Filas("SELECT Linea, Cantidad, Unidades, CantRecibida, CantAFacturar, Importe FROM DocumentosComprasLin "
                        "WHERE TipoDoc = 2 ORDER BY Linea"),
                  c.LineasPedido);
        EXPECT_EQ(Rows("SELECT Estado, NumAlbaran FROM DocumentosComprasCab WHERE TipoDoc = 1"), c.Presupuesto);
        // A kept quote keeps all four lines, those not accepted included; a deleted one leaves
        // none behind.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin WHERE TipoDoc = 1"), QStringList{c.Conservar ? "4" : "0"});
    }
}

TEST_F(ServirCompras, AQuoteOrOrderThatCannotBeServedSaysWhy)
{
    Documento(1, QStringLiteral("PR0001"));
    // The update has no condition, so it must run while PR0001 is the only document. Moved below
    // the next insert, it would mark PR0002 too, and that quote would no longer be refused for its
    // lack of lines.
    Exec("UPDATE DocumentosComprasCab SET Conforme = 0");
    Documento(1, QStringLiteral("PR0002"));
    Documento(2, QStringLiteral("PC0001"));
    // PR0009 and PC0009 are never inserted. PR0001 has no lines either, but the reason looked for
    // is that it is not approved.
    const struct {
        bool Presupuesto;
        const char* Numero;
        const char* Incidencia;
    } casos[] = {
        {true, "PR0009", "1|PR0009: Número de Presupuesto Inexistente"},
        {true, "PR0001", "2|PR0001: Presupuesto no Conforme"},
        {true, "PR0002", "2|PR0002 Presupuesto sin Líneas"},
        {false, "PC0009", "1|PC0009: Número de Pedido Inexistente"},
        {false, "PC0001", "2|PC0001 Pedido sin Lineas"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Numero);
        const TResultadoServir r = c.Presupuesto
                                       ? CrearPedidoDePresupuesto(QLatin1String(c.Numero), true, QDate(2026, 4, 8), conn.get(), false)
                                       : RecibirPedido(QLatin1String(c.Numero), QStringLiteral("X"), QDate(2026, 4, 8), conn.get(), false);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Numero.isEmpty());
        EXPECT_TRUE(r.Incidencias.contains(QString::fromUtf8(c.Incidencia))) << r.Incidencias.join(u'\n').toStdString();
    }
    // Both counters are read once after all five refusals, so a number taken by any of them would
    // show here.
    EXPECT_EQ(Rows("SELECT Codigo, UltimoUsado FROM Contadores ORDER BY Codigo"), (QStringList{"4|PC0009", "5|AC0009"}));
}

TEST_F(ServirCompras, APendingReceiptIsFoundForItsSupplierProductAndWarehouse)
{
    Documento(2, QStringLiteral("PC0001"));
    Linea(2, QStringLiteral("PC0001"), 10000, QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("0"));
    Linea(2, QStringLiteral("PC0001"), 20000, QStringLiteral("P2"), QStringLiteral("0"), QStringLiteral("0"));
    Documento(2, QStringLiteral("PC0002"), 102, 2);
    Linea(2, QStringLiteral("PC0002"), 10000, QStringLiteral("P2"), QStringLiteral("10"), QStringLiteral("0"));
    // One object answers all the questions, and the first answer is yes, so the later ones also
    // show that a result does not carry over.
    TqzHayStockPdtRecibirProveedor hay(nullptr, conn.get());
    // The first case matches and the next four change one thing each: another warehouse, no
    // warehouse, no product, another supplier. An empty product or warehouse matches nothing; it
    // does not stand for all of them.
    const struct {
        const char *Producto, *Almacen;
        int Proveedor;
        bool Hay;
    } casos[] = {
        {"P1", "A1", 101, true},  {"P1", "A2", 101, false}, {"P1", "", 101, false}, {"", "A1", 101, false},
        {"P1", "A1", 102, false}, {"P2", "A1", 101, false}, // nothing pending on the line
        {"P2", "A1", 102, false},                           // the order is in history
    };
    for (const auto& c : casos)
        EXPECT_EQ(hay.Execute(1, QLatin1String(c.Producto), c.Proveedor, QLatin1String(c.Almacen)), c.Hay)
            << c.Producto << " " << c.Almacen << " " << c.Proveedor;
}

} // namespace
