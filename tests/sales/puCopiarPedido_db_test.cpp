// Copying quotes and orders, once per backend, and the point-of-sale
// figures each copied line records. The day of the figures is 2026-03-10:
// customer 1 bought 5 units of P1 and returned 2 on note A1 (ALM), bought
// 9 more on 2026-04-01 (the day of the copies); customer 2 took 1 unit of
// P1 from the point-of-sale warehouse "TPV" and returned 3 into it (A3);
// customer 1 has an "Especial" order E1 of 3 units of P1 for that day, a
// quote E1 of 10 units under the same number, an "Extra" order of 1 unit
// and an ordinary order of 6 for the next day. The process runs on a
// connection of its own, like the test's; rows are read back from the
// tables.
#include "sales/dmTPV.h"
#include "sales/puCopiarPedido.h"

#include "framework/data/kxRowTriggers.h"
#include "support/kxTestTrace.h"
#include "sales/salesOptions.h"

#include "documentosDbTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sales;

namespace {

const QDate kDiaTPV(2026, 3, 10);
const QDate kDiaCopia(2026, 4, 1);

class CopiarPedido : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        CreateRowTriggers(*conn);
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "TPV"}, {"Descripcion", "Tienda"}});

        NuevoAlbaran("A1", 1);
        NuevaLinea("A1", 10000, "P1", "5", "5", "25");
        NuevaLinea("A1", 20000, "P1", "-2", "5", "-10");
        NuevaLinea("A1", 30000, "P2", "7", "5", "35");
        NuevoAlbaran("A2", 1, {{"Fecha", Dia(2026, 4, 1)}});
        NuevaLinea("A2", 10000, "P1", "9", "5", "45");
        NuevoAlbaran("A3", 2);
        NuevaLinea("A3", 10000, "P1", "-3", "5", "-15", {{"Almacen", "TPV"}});
        NuevaLinea("A3", 20000, "P1", "1", "5", "5", {{"Almacen", "TPV"}});
        // An entry with negative units into the point-of-sale warehouse is
        // no return.
        Insert(QStringLiteral("Movimientos"), {{"Producto", "P1"}, {"Almacen", "TPV"}, {"Fecha", Dia(2026, 3, 10)}, {"Tipo", 0},
                                               {"Origen", 0}, {"Unidades", D("-50")}, {"Cantidad", D("-50")}});

        NuevoDocumento(2, "E1", 1, {{"Periodicidad", "Especial"}});
        NuevaLineaDoc(2, "E1", 10000, "P1", "3", "5");
        NuevoDocumento(1, "E1", 1, {{"Periodicidad", "Especial"}});
        NuevaLineaDoc(1, "E1", 10000, "P1", "10", "5");
        NuevoDocumento(2, "E2", 1, {{"Periodicidad", "Extra"}, {"FechaEntrega", Dia(2026, 3, 11)}});
        NuevaLineaDoc(2, "E2", 10000, "P1", "1", "5");
        NuevoDocumento(2, "E3", 1, {{"FechaEntrega", Dia(2026, 3, 11)}});
        NuevaLineaDoc(2, "E3", 10000, "P1", "6", "5");
    }

    // The source order PED1 of customer 1 ("Cliente Uno"), dated 2026-03-10:
    // line 10000 of 4 units of P1 at 5 with what a served, promoted and
    // point-of-sale line carries, line 20000 a free line of 1 at 8 with a
    // manual cost of 12.
    void Origen(const char* numero = "PED1", int tipo = 2, const TValores& mas = {})
    {
        NuevoDocumento(tipo, numero, 1, Mezclar({{"VenNombre", "Cliente Uno"}, {"Comentario", "Semanal"}}, mas));
        NuevaLineaDoc(tipo, numero, 10000, "P1", "4", "5",
                      {{"CantEnviada", D("2")}, {"UnidadesEnviadas", D("2")}, {"EnvasesEnviados", 2.0}, {"NumeroOP", "OP7"},
                       {"PedidoCompraNumero", "PC7"}, {"CodPromocion", "PROMO"}, {"TPVUniVendidas", D("99")},
                       {"TPVUniTraspasos", D("99")}, {"TPVUniDevueltas", D("99")}, {"TPVUniEncargosEsp", D("99")},
                       {"UnidadesAEnviar2Viaje", D("4")}, {"DtoLinea1", D("3")}, {"DtoCantidad", D("5")},
                       {"PrecioCosteDL", D("1")}, {"FechaEntrega", Dia(2026, 3, 10)}});
        NuevaLineaDoc(tipo, numero, 20000, "", "1", "8",
                      {{"Producto", Variant()}, {"Descripcion", "Portes"}, {"PrecioCosteManualDL", D("12")},
                       {"PrecioCosteDL", D("12")}});
    }

    struct TCopia {
        bool Ok = false;
        QStringList Incidencias; // "kind|text" of every incidence with a text
        QStringList Progreso;    // "TipoDoc|NumCreado|NombreCliente" of each step
    };
    // Copies the sources in one run dated 2026-04-01, the inputs set by
    // `preparar`.
    TCopia Copiar(const QStringList& origenes, const std::function<void(TpuCopiarPedido&)>& preparar = {})
    {
        TCopia r;
        TpuCopiarPedido proceso(nullptr, conn.get());
        proceso.ShowIncidencesAtEnd = false;
        proceso.Fecha = kDiaCopia;
        if (preparar) preparar(proceso);
        int siguiente = 0;
        proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= origenes.size();
            if (!done) proceso.NumOrigen = origenes.at(siguiente++);
        };
        proceso.OnProgress = [&](TkxProcessUnit*) {
            r.Progreso << QStringLiteral("%1|%2|%3").arg(proceso.TipoDoc).arg(proceso.NumCreado, proceso.NombreCliente);
        };
        r.Ok = proceso.Execute(false);
        for (int i = 0; i < proceso.Incidences().Count(); ++i) {
            const TkxIncidenceItem& item = proceso.Incidences().GetItem(i);
            if (!item.Text.isEmpty()) r.Incidencias << QStringLiteral("%1|%2").arg(item.Kind).arg(item.Text);
        }
        return r;
    }

    // The first row of a statement, dates as yyyy-MM-dd, nulls as <null>.
    QString Fila(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        if (q.IsEmpty()) return QStringLiteral("(ninguna)");
        QStringList columnas;
        for (TField* f : q.Fields()) {
            if (f->IsNull()) columnas << QStringLiteral("<null>");
            else if (f->DataType() == TFieldType::DateTime) columnas << f->AsDateTime().date().toString(Qt::ISODate);
            else columnas << f->AsString();
        }
        return columnas.join(u'|');
    }
    QString Linea(int tipo, const QString& numero, int linea, const char* columnas)
    {
        return Fila(QStringLiteral("SELECT %1 FROM DocumentosVentasLin WHERE Empresa = 1 AND TipoDoc = %2 AND Numero = '%3' AND "
                                   "Linea = %4")
                        .arg(QLatin1String(columnas))
                        .arg(tipo)
                        .arg(numero)
                        .arg(linea));
    }
    QString Cabecera(int tipo, const QString& numero, const char* columnas)
    {
        return Fila(QStringLiteral("SELECT %1 FROM DocumentosVentasCab WHERE Empresa = 1 AND TipoDoc = %2 AND Numero = '%3'")
                        .arg(QLatin1String(columnas))
                        .arg(tipo)
                        .arg(numero));
    }
    QString Contador(int codigo, int serie)
    {
        return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = %1 AND Serie = %2").arg(codigo).arg(serie)).value(0);
    }
    int64_t Documentos()
    {
        return Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab")).value(0).toLongLong();
    }
};

// The four queries: each sums the units of one product and day for one
// customer or warehouse, of the sign, kind and periodicity it stands for.
TEST_F(CopiarPedido, ThePointOfSaleQueriesSumTheUnitsOfTheirDay)
{
    TTPVUnidadesVendidasCliente vendidas(&owner, conn.get());
    TTPVUnidadesDevueltasCliente devueltas(&owner, conn.get());
    TTPVUnidadesDevueltasAlmacen almacen(&owner, conn.get());
    TTPVEncargosCliente encargos(&owner, conn.get());
    const QDate otroDia(2026, 3, 11);
    const struct {
        const char* nombre;
        std::function<Money()> consulta;
        const char* esperado;
    } casos[] = {
        {"sold", [&] { return vendidas.Execute(1, "P1", kDiaTPV); }, "5"},
        {"returned: the negative lines", [&] { return devueltas.Execute(1, "P1", kDiaTPV); }, "-2"},
        {"sold of another product", [&] { return vendidas.Execute(1, "P2", kDiaTPV); }, "7"},
        {"nothing returned of it", [&] { return devueltas.Execute(1, "P2", kDiaTPV); }, "0"},
        {"sold another day", [&] { return vendidas.Execute(1, "P1", kDiaCopia); }, "9"},
        {"sold to another customer", [&] { return vendidas.Execute(2, "P1", kDiaTPV); }, "1"},
        {"returned by another customer", [&] { return devueltas.Execute(2, "P1", kDiaTPV); }, "-3"},
        {"a customer without notes buys nothing", [&] { return vendidas.Execute(5, "P1", kDiaTPV); }, "0"},
        {"and returns nothing", [&] { return devueltas.Execute(5, "P1", kDiaTPV); }, "0"},
        {"returns into the point-of-sale warehouse", [&] { return almacen.Execute("TPV", "P1", kDiaTPV); }, "-3"},
        {"returns into the main warehouse", [&] { return almacen.Execute("ALM", "P1", kDiaTPV); }, "-2"},
        {"no returns into it another day", [&] { return almacen.Execute("TPV", "P1", otroDia); }, "0"},
        {"special orders, not the quote of the same number", [&] { return encargos.Execute(1, "P1", kDiaTPV); }, "3"},
        {"extra orders, not the ordinary one", [&] { return encargos.Execute(1, "P1", otroDia); }, "1"},
        {"no special orders of another customer", [&] { return encargos.Execute(2, "P1", kDiaTPV); }, "0"},
    };
    // Twice: the prepared statements run again with new values.
    for (int pase = 0; pase < 2; ++pase)
        for (const auto& c : casos) EXPECT_EQ(c.consulta(), D(c.esperado)) << c.nombre << ", pass " << pase;

    // The same figures for every product of the day at once.
    using TPorProducto = QHash<QString, Money>;
    const struct {
        const char* nombre;
        std::function<TPorProducto()> consulta;
        TPorProducto esperado;
    } grupos[] = {
        {"sold", [&] { return vendidas.PorProducto(1, kDiaTPV); }, {{"P1", D("5")}, {"P2", D("7")}}},
        {"returned", [&] { return devueltas.PorProducto(1, kDiaTPV); }, {{"P1", D("-2")}}},
        {"sold another day", [&] { return vendidas.PorProducto(1, kDiaCopia); }, {{"P1", D("9")}}},
        {"returned by another customer", [&] { return devueltas.PorProducto(2, kDiaTPV); }, {{"P1", D("-3")}}},
        {"a customer without notes", [&] { return vendidas.PorProducto(5, kDiaTPV); }, {}},
        {"special orders", [&] { return encargos.PorProducto(1, kDiaTPV); }, {{"P1", D("3")}}},
        {"extra orders", [&] { return encargos.PorProducto(1, otroDia); }, {{"P1", D("1")}}},
        {"no special orders of another customer", [&] { return encargos.PorProducto(2, kDiaTPV); }, {}},
    };
    for (int pase = 0; pase < 2; ++pase)
        for (const auto& g : grupos) EXPECT_EQ(g.consulta(), g.esperado) << g.nombre << ", pass " << pase;
}

// A line copied into a special order for the source's day is one of that
// day's special orders: the next line copied, in the same order or the
// next one of the run, counts it.
TEST_F(CopiarPedido, ALineCopiedIntoASpecialOrderOfTheDayCountsForTheNextLines)
{
    NuevoDocumento(2, "ESP", 1, {{"VenNombre", "Cliente Uno"}, {"Periodicidad", "Especial"}});
    NuevaLineaDoc(2, "ESP", 10000, "P1", "4", "5");
    NuevaLineaDoc(2, "ESP", 20000, "P1", "2", "5");
    const TCopia r = Copiar({QStringLiteral("ESP"), QStringLiteral("ESP")}, [](TpuCopiarPedido& p) { p.Fecha = kDiaTPV; });
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    // E1's 3 units and the source's 6, then each line copied before.
    const struct {
        const char* numero;
        int linea;
        const char* encargos;
    } lineas[] = {{"00001", 10000, "9"}, {"00001", 20000, "13"}, {"00002", 10000, "15"}, {"00002", 20000, "19"}};
    for (const auto& l : lineas)
        EXPECT_EQ(Linea(2, QLatin1String(l.numero), l.linea, "TPVUniEncargosEsp"), QLatin1String(l.encargos)) << l.numero << ' ' << l.linea;
}

// A copy into a new order: the customer's data filled in anew, the source's
// own data, the new date and number; the lines as they were but for what
// was served, the point-of-sale figures of the source's day (not of the
// new date), the taxes and the sale cost (a line without product keeps its
// manual cost and gets no figures). Prices are kept without repricing.
TEST_F(CopiarPedido, ACopyIsANewOrderWithTheFiguresOfTheSourcesDay)
{
    Insert(QStringLiteral("ClientesDirEnvio"), {{"Cliente", 1}, {"Codigo", "NORTE"}, {"Nombre", "Nave Norte"}});
    Origen("PED1", 2, {{"EnvCodigo", "NORTE"}, {"Serie", 2}, {"SuReferencia", "REF-9"}});
    const TCopia r = Copiar({QStringLiteral("PED1")});
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(r.Incidencias, QStringList());
    EXPECT_EQ(r.Progreso, QStringList{QStringLiteral("2|B00001|Cliente Uno")});
    EXPECT_EQ(Contador(8, 2), "B00001");
    EXPECT_EQ(Cabecera(2, "B00001", "Serie, Fecha, FechaEntrega, VenCliente, VenNombre, Tarifa, EnvCodigo, EnvNombre, SuReferencia, "
                                     "Comentario, Centro, Almacen, COALESCE(EsAbono, 0)"),
              "2|2026-04-01|2026-04-01|1|Cliente Uno|T1|NORTE|Nave Norte|REF-9|Semanal|CEN|ALM|0");

    const char* columnas = "Producto, Cantidad, Unidades, CantAEnviar, UnidadesAEnviar, CantAFacturar, CantEnviada, "
                           "UnidadesEnviadas, EnvasesEnviados, NumeroOP, PedidoCompraNumero, CodPromocion, FechaEntrega";
    EXPECT_EQ(Linea(2, "B00001", 10000, columnas), "P1|4|4|4|4|4|0|0|0|<null>|<null>|<null>|2026-04-01");
    EXPECT_EQ(Linea(2, "B00001", 20000, columnas), "<null>|1|1|1|1|1|0|0|0|<null>|<null>|<null>|2026-04-01");
    const char* cifras = "TPVUniVendidas, TPVUniDevueltas, TPVUniEncargosEsp, TPVUniTraspasos, IVA, RE, PrecioVenta, "
                         "COALESCE(DtoLinea1, 0) AS Dto1, COALESCE(DtoCantidad, 0) AS DtoCant, PrecioCosteManualDL, PrecioCosteDL";
    EXPECT_EQ(Linea(2, "B00001", 10000, cifras), "5|-2|3|0|21|0|5|3|5|0|60");
    EXPECT_EQ(Linea(2, "B00001", 20000, cifras), "0|0|0|0|21|0|8|0|0|12|12");
    // The source stays as it was.
    EXPECT_EQ(Linea(2, "PED1", 10000, "CantEnviada, NumeroOP, TPVUniVendidas"), "2|OP7|99");
}

// The returns a line records: into the target's point-of-sale destination
// warehouse when the customer has a point-of-sale warehouse (its exit
// movements), else the customer's negative note lines.
TEST_F(CopiarPedido, ReturnsComeFromThePointOfSaleWarehouseWhenTheCustomerHasOne)
{
    const struct {
        const char* almacenTPV;
        const char* devueltas;
    } casos[] = {{"", "-2"}, {"TPV", "-3"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.almacenTPV);
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Numero LIKE '0%' OR Numero = 'PED1'"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasCab WHERE Numero LIKE '0%' OR Numero = 'PED1'"));
        Exec(QStringLiteral("UPDATE Clientes SET AlmacenTPV = '%1' WHERE Codigo = 1").arg(QLatin1String(c.almacenTPV)));
        Origen();
        const TCopia r = Copiar({QStringLiteral("PED1")});
        ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
        const QString numero = r.Progreso.value(0).section(u'|', 1, 1);
        EXPECT_EQ(Linea(2, numero, 10000, "TPVUniVendidas, TPVUniDevueltas"), QStringLiteral("5|") + QLatin1String(c.devueltas));
    }
}

// "Como Abono": a credit order with every quantity 0, in the series of
// "SerieAbonos" when it is set, else in the source's.
TEST_F(CopiarPedido, ACreditCopyHasNoQuantitiesAndTheCreditSeries)
{
    const struct {
        int serieAbonos;
        const char* numero;
        const char* serie;
    } casos[] = {{2, "B00001", "2"}, {0, "00001", "1"}};
    Origen();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.serieAbonos);
        SalesOptions().SerieAbonos = c.serieAbonos;
        const TCopia r = Copiar({QStringLiteral("PED1")}, [](TpuCopiarPedido& p) { p.ComoAbono = true; });
        ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_EQ(r.Progreso, QStringList{QStringLiteral("2|%1|Cliente Uno").arg(QLatin1String(c.numero))});
        EXPECT_EQ(Cabecera(2, QLatin1String(c.numero), "EsAbono, Serie"), QStringLiteral("1|") + QLatin1String(c.serie));
        for (int linea : {10000, 20000})
            EXPECT_EQ(Linea(2, QLatin1String(c.numero), linea,
                            "Cantidad, Unidades, Envases, CantAEnviar, UnidadesAEnviar, UnidadesAEnviar2Viaje, EnvasesAEnviar, "
                            "CantAFacturar"),
                      "0|0|0|0|0|0|0|0")
                << linea;
    }
}

// Onto an existing order: the lines follow its highest line, dated with its
// date; its header and the counters stay as they were; the step reports
// that order and its name.
TEST_F(CopiarPedido, ACopyOntoAnExistingOrderAppendsAfterItsLastLine)
{
    Origen();
    NuevoDocumento(2, "DEST", 2, {{"VenNombre", "Cliente Dos"}, {"Fecha", Dia(2026, 3, 20)}, {"Comentario", "Destino"}});
    NuevaLineaDoc(2, "DEST", 10000, "P2", "1", "2");
    NuevaLineaDoc(2, "DEST", 30000, "P2", "1", "2");
    const char* todo = "*";
    const QString antes = Cabecera(2, "DEST", todo);
    const TCopia r = Copiar({QStringLiteral("PED1")}, [](TpuCopiarPedido& p) { p.NumDestino = QStringLiteral("DEST"); });
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(r.Progreso, QStringList{QStringLiteral("2|DEST|Cliente Dos")});
    EXPECT_EQ(Cabecera(2, "DEST", todo), antes);
    EXPECT_EQ(Contador(8, 1), "00000");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto FROM DocumentosVentasLin WHERE Numero = 'DEST' ORDER BY Linea")),
              (QStringList{"10000|P2", "30000|P2", "40000|P1", "50000|<null>"}));
    // The figures are the target's customer's.
    EXPECT_EQ(Linea(2, "DEST", 40000, "FechaEntrega, IVA, RE, TPVUniVendidas, TPVUniDevueltas"), "2026-03-20|21|5.2|1|-3");
    EXPECT_EQ(Linea(2, "DEST", 50000, "Descripcion, PrecioCosteManualDL"), "Portes|12");
}

// "Actualizar Tarifas": the tariff's price, its discounts, no quantity
// discount and the commission found again; without it the source's prices
// and discounts stay. Taxes follow the target's regime either way.
TEST_F(CopiarPedido, RepricingTakesTheTariffAndTheCommissionAgain)
{
    SalesOptions().CalculoComisiones = true;
    AltaProducto("PCOM", "G21", "10", {{"GrupoContable", "GC"}, {"Categoria", "CAT"}, {"PermiteComision", 1}});
    Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "PCOM"}, {"Tarifa", "T1"}, {"PrecioVenta", D("9.5")}});
    Insert(QStringLiteral("Comisiones"), {{"GrupoComision", "G1"}, {"CategoriaProducto", "CAT"}, {"Comision", D("5")},
                                         {"FactorDirecto", D("1")}, {"FactorIndirecto", D("0.5")}});
    NuevoDocumento(2, "PED2", 2, {{"VenNombre", "Cliente Dos"}, {"GrupoComision", "G1"}, {"ModalidadComision", 0}, {"Tarifa", "T1"}});
    NuevaLineaDoc(2, "PED2", 10000, "PCOM", "2", "20",
                  {{"DtoLinea1", D("10")}, {"DtoLinea2", D("4")}, {"DtoCantidad", D("5")}, {"Comision", D("9")}, {"RE", D("0")}});
    const struct {
        bool actualizar;
        const char* numero;
        const char* linea; // PrecioVenta|DtoLinea1|DtoLinea2|DtoCantidad|Comision|IVA|RE
    } casos[] = {{false, "00001", "20|10|4|5|9|21|5.2"}, {true, "00002", "9.5|0|0|0|5|21|5.2"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.actualizar);
        const TCopia r = Copiar({QStringLiteral("PED2")}, [&](TpuCopiarPedido& p) { p.ActualizarTarifas = c.actualizar; });
        ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Linea(2, QLatin1String(c.numero), 10000, "PrecioVenta, DtoLinea1, DtoLinea2, DtoCantidad, Comision, IVA, RE"),
                  QLatin1String(c.linea));
    }
}

// Repricing an order of many lines: each line gets its product's tariff
// price, its customer's special discount and its sale cost (the average
// cost in "ALM"), read for all the order's products at once, and the lines
// are written together, so that the statements of a copy do not grow with
// its lines.
TEST_F(CopiarPedido, AnOrdersLinesArePricedFromOneReadAndWrittenTogether)
{
    Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P1"}, {"Tarifa", "T1"}, {"PrecioVenta", D("7.25")}});
    Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P2"}, {"Tarifa", "T1"}, {"PrecioVenta", D("3.5")}});
    Insert(QStringLiteral("ClientesPrecios"), {{"Cliente", 1}, {"Producto", "P2"}, {"Dto1", D("4")}});
    NuevoDocumento(2, "PED4", 1, {{"VenNombre", "Cliente Uno"}});
    QStringList esperadas;
    for (int n = 1; n <= 9; ++n) {
        const bool p2 = n % 3 == 0;
        NuevaLineaDoc(2, "PED4", n * 10000, p2 ? "P2" : "P1", "2", "1");
        esperadas << QStringLiteral("%1|%2").arg(n * 10000).arg(QLatin1String(p2 ? "P2|3.5|4|20" : "P1|7.25|0|60"));
    }
    QStringList sentencias;
    TCopia r;
    {
        TkxTraceCapture trace;
        r = Copiar({QStringLiteral("PED4")}, [](TpuCopiarPedido& p) { p.ActualizarTarifas = true; });
        for (const QString& l : trace.Lines)
            if (!l.endsWith(QLatin1String(" ms")) && !l.startsWith(QLatin1String("----"))) sentencias << l.simplified();
    }
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto, PrecioVenta, COALESCE(DtoLinea1, 0), PrecioCosteDL FROM DocumentosVentasLin "
                                  "WHERE TipoDoc = 2 AND Numero = '00001' ORDER BY Linea")),
              esperadas);
    const auto veces = [&](const char* texto) {
        return sentencias.filter(QLatin1String(texto), Qt::CaseInsensitive).size();
    };
    EXPECT_LE(veces("INSERT INTO DocumentosVentasLin"), 1) << sentencias.join(u'\n').toStdString();
    EXPECT_EQ(veces("FROM ProductosTarifas"), 1) << sentencias.join(u'\n').toStdString();
    EXPECT_EQ(veces("FROM ClientesPrecios"), 1) << sentencias.join(u'\n').toStdString();
    EXPECT_EQ(veces("LEFT JOIN ProductosStocks"), 1) << sentencias.join(u'\n').toStdString();
}

// A quote is copied into a quote, numbered by the quotes' counter.
TEST_F(CopiarPedido, AQuoteIsCopiedIntoAQuote)
{
    Origen("PRE1", 1);
    const TCopia r = Copiar({QStringLiteral("PRE1")}, [](TpuCopiarPedido& p) { p.TipoDoc = 1; });
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(r.Progreso, QStringList{QStringLiteral("1|00001|Cliente Uno")});
    EXPECT_EQ(Contador(7, 1), "00001");
    EXPECT_EQ(Contador(8, 1), "00000");
    EXPECT_EQ(Linea(1, "00001", 10000, "Producto, Cantidad"), "P1|4");
}

// The lines follow the field named, else their own order.
TEST_F(CopiarPedido, TheLinesFollowTheFieldNamed)
{
    NuevoDocumento(2, "PED3", 1, {{"VenNombre", "Cliente Uno"}});
    NuevaLineaDoc(2, "PED3", 10000, "P2", "1", "5", {{"Descripcion", "Zeta"}});
    NuevaLineaDoc(2, "PED3", 20000, "P1", "1", "5", {{"Descripcion", "Alfa"}});
    const struct {
        const char* orden;
        const char* numero;
        QStringList lineas;
    } casos[] = {{"", "00001", {"10000|Zeta", "20000|Alfa"}}, {" Descripcion ", "00002", {"10000|Alfa", "20000|Zeta"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.orden);
        const TCopia r = Copiar({QStringLiteral("PED3")}, [&](TpuCopiarPedido& p) { p.OrdenarLineas = QLatin1String(c.orden); });
        ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Descripcion FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Numero = '%1' "
                                      "ORDER BY Linea")
                           .arg(QLatin1String(c.numero))),
                  c.lineas);
    }
}

// What stops a copy or only warns, in a run of two sources: errors roll the
// whole run back, warnings skip the document or let the copy go on.
TEST_F(CopiarPedido, FailuresStopTheRunAndWarningsDoNot)
{
    Origen();
    NuevoDocumento(2, "NOCONF", 1, {{"Conforme", 0}});
    NuevaLineaDoc(2, "NOCONF", 10000, "P1", "1", "5");
    NuevoDocumento(2, "VACIO", 1);
    NuevoDocumento(2, "SINCLI", 99);
    NuevaLineaDoc(2, "SINCLI", 10000, "P1", "1", "5");
    const QString abortado = QStringLiteral("1|Proceso Abortado!");
    const struct {
        const char* nombre;
        const char* origen;
        const char* cliente; // a change of customer 1
        const char* destino;
        bool ok;
        QStringList incidencias;
        int copias; // documents made
    } casos[] = {
        {"missing source", "NOEXISTE", "", "", false,
         {QString::fromUtf8("1|NOEXISTE: Número de Documento Inexistente"), abortado}, 0},
        {"not approved", "NOCONF", "", "", true, {QStringLiteral("2|NOCONF: Documento no Conforme")}, 1},
        {"no lines", "VACIO", "", "", true, {QStringLiteral("2|VACIO Documento sin Lineas")}, 1},
        {"missing customer", "SINCLI", "", "", false, {QStringLiteral("1|99: Cliente Inexistente."), abortado}, 0},
        {"blocked customer", "PED1", "Bloqueado = 1", "", true, {QStringLiteral("2|Cliente BLOQUEADO: 1 - Cliente Uno")}, 2},
        {"inactive customer", "PED1", "Estatus = 1", "", true, {QStringLiteral("2|Cliente NO ACTIVO: 1 - Cliente Uno")}, 2},
        {"missing target", "PED1", "", "NOPE", false, {QStringLiteral("1|NOPE: Documento Destino Inexistente."), abortado}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("UPDATE Clientes SET Bloqueado = 0, Estatus = 0"));
        if (*c.cliente) Exec(QStringLiteral("UPDATE Clientes SET %1 WHERE Codigo = 1").arg(QLatin1String(c.cliente)));
        const int64_t antes = Documentos();
        const QString contador = Contador(8, 1);
        // PED1 first, then the case's source.
        const TCopia r = Copiar({QStringLiteral("PED1"), QLatin1String(c.origen)},
                                [&](TpuCopiarPedido& p) { p.NumDestino = QLatin1String(c.destino); });
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(r.Incidencias.mid(r.Incidencias.size() - c.incidencias.size()), c.incidencias) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_EQ(Documentos() - antes, c.copias);
        if (!c.ok) EXPECT_EQ(Contador(8, 1), contador);
    }
}

// A field that is not one of the lines stops the copy with the sorting
// message, and the run is rolled back.
TEST_F(CopiarPedido, SortingByAnUnknownFieldStopsAndRollsBack)
{
    Origen();
    const int64_t antes = Documentos();
    const TCopia r = Copiar({QStringLiteral("PED1")}, [](TpuCopiarPedido& p) { p.OrdenarLineas = QStringLiteral("NoExiste"); });
    EXPECT_FALSE(r.Ok);
    const QString mensaje = QString::fromUtf8("1|Error Ordenando las Líneas por \"NoExiste\". \r\n");
    ASSERT_FALSE(r.Incidencias.filter(mensaje).isEmpty()) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_GT(r.Incidencias.filter(mensaje).first().size(), mensaje.size()); // the error text follows
    EXPECT_EQ(Documentos(), antes);
    EXPECT_EQ(Contador(8, 1), "00000");
}

} // namespace
