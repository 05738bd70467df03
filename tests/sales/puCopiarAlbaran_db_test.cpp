// Copying another company's sales delivery notes as purchase delivery notes
// of the current company, once per backend. Company 2 ("Empresa Dos")
// sells to company 1: its notes V0001 (dated 2026-03-12, salesman "V1",
// the customer's reference "REF-7", comment "Urgente", discount 5, project
// "PRJ", centre "CEN", warehouse "ALM") with a line of 4 x Q1 at 2.50 less
// 10 % and a text line, and V0002 (2026-03-13) with a line of 3 x P1 at
// 20. Q1 is company 2's alone (with its tariff row), P1 both companies'
// under other names. Company 1 buys from supplier 1 "Mayorista Dos" and
// numbers its purchase notes from counter 5 ("AC0000" last). The process
// runs on a connection of its own; the rows are read back from the tables.
#include "sales/puCopiarAlbaran.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxRowTriggers.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestWorkers.h"

#include "documentosDbTest.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>
#include <functional>

using namespace sales;

namespace {

// Rows one a line, for readable comparisons.
std::string J(const QStringList& filas) { return filas.join(u'\n').toStdString(); }

class CopiarAlbaran : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        CreateRowTriggers(*conn);
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        for (int empresa : {1, 2}) {
            InsertEn(empresa, "GruposContablesNegocio", {{"Codigo", "NAC"}, {"Descripcion", "Nacional"}});
            InsertEn(empresa, "GruposContablesProductos", {{"Codigo", "GC"}, {"Descripcion", "General"}});
            InsertEn(empresa, "Proyectos", {{"Codigo", "PRJ"}, {"Descripcion", "Obra"}});
        }
        Insert("GruposContablesProductos", {{"Codigo", "MER"}, {"Descripcion", "Mercaderías"}});
        // Company 2: what its products and notes name.
        InsertEn(2, "TiposIVA", {{"Nombre", "G21"}, {"IVA", D("21")}, {"RE", D("5.2")}});
        InsertEn(2, "Almacenes", {{"Codigo", "ALM"}, {"Descripcion", "Almacén"}});
        InsertEn(2, "Centros", {{"Codigo", "CEN"}, {"Descripcion", "Central"}, {"Almacen", "ALM"}, {"Serie", 1}});
        InsertEn(2, "FormasPago", {{"Codigo", "CON"}, {"Descripcion", "Contado"}});
        InsertEn(2, "Productos", {{"Codigo", "Q1"}, {"Nombre", "Tuerca"}, {"TipoIVA", "G21"}, {"GrupoContable", "GC"}});
        InsertEn(2, "ProductosTarifas", {{"Producto", "Q1"}, {"Tarifa", "T1"}, {"PrecioVenta", D("3")}});
        InsertEn(2, "Productos", {{"Codigo", "P1"}, {"Nombre", "Arandela de Dos"}, {"TipoIVA", "G21"}, {"GrupoContable", "GC"}});
        NotaVenta("V0001", Dia(2026, 3, 12));
        LineaVenta("V0001", 10000, "Q1", "4", "2.5", {{"DtoLinea1", D("10")}, {"DtoCliente", D("5")}});
        LineaVenta("V0001", 20000, nullptr, "0", "0", {{"Descripcion", "Entregar por la tarde"}});
        NotaVenta("V0002", Dia(2026, 3, 13));
        LineaVenta("V0002", 10000, "P1", "3", "20");

        // Company 1: the supplier and the counter.
        Insert("Proveedores", {{"Codigo", 1}, {"Nombre", "Mayorista Dos"}, {"NIF", "B22222222"}, {"DirFiscal1", "Calle Mayor 2"},
                               {"Poblacion", "Teruel"}, {"FormaPago", "CON"}, {"RegimenIVA", 0}});
        Insert("Contadores", {{"Codigo", 5}, {"Serie", 1}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "AC0000"}});
    }
    void TearDown() override
    {
        SetCompanyRightCheck(nullptr);
        DocumentosDbTest::TearDown();
    }

    void NotaVenta(const char* numero, const QDateTime& fecha, const TValores& mas = {})
    {
        InsertEn(2, "AlbaranesVentasCab",
                 Mezclar({{"Numero", numero}, {"Serie", 1}, {"Fecha", fecha}, {"Estado", 0}, {"VenCliente", 1}, {"Almacen", "ALM"},
                          {"Centro", "CEN"}, {"GrupoContable", "NAC"}, {"FormaPago", "CON"}, {"Vendedor", "V1"},
                          {"SuReferencia", "REF-7"}, {"Comentario", "Urgente"}, {"DtoCliente", D("5")}, {"Proyecto", "PRJ"},
                          {"RegimenIVA", 0}, {"Cotizacion", 1.0}},
                         mas));
    }
    void LineaVenta(const char* numero, int linea, const char* producto, const char* cantidad, const char* precio,
                    const TValores& mas = {})
    {
        InsertEn(2, "AlbaranesVentasLin",
                 Mezclar({{"Numero", numero}, {"Linea", linea}, {"Producto", producto ? Variant(producto) : Variant()},
                          {"Descripcion", producto ? producto : ""}, {"Almacen", "ALM"}, {"Unidades", D(cantidad)},
                          {"Cantidad", D(cantidad)}, {"CantAFacturar", D(cantidad)}, {"PrecioVenta", D(precio)},
                          {"TipoIVA", producto ? Variant("G21") : Variant()}, {"GrupoContable", producto ? Variant("GC") : Variant()},
                          {"IVA", D(producto ? "21" : "0")}, {"RE", D("0")}},
                         mas));
    }

    struct TCopia {
        bool Ok = false;
        QStringList Incidencias; // the texts of the error incidences
        QStringList Creados;     // NumAlbaranCompra of each progress event
    };
    // One run over the sales notes, company 2 and supplier 1 unless
    // `preparar` says otherwise.
    TCopia Copiar(const QStringList& ventas, const std::function<void(TpuCopiarAlbaran&)>& preparar = {})
    {
        TCopia r;
        TpuCopiarAlbaran proceso(nullptr, conn.get());
        proceso.ShowIncidencesAtEnd = false;
        proceso.EmpresaOrigen = 2;
        proceso.ProveedorDestino = 1;
        if (preparar) preparar(proceso);
        RecorrerAlbaranes(proceso, ventas);
        proceso.OnProgress = [&](TkxProcessUnit*) { r.Creados << proceso.NumAlbaranCompra; };
        r.Ok = proceso.Execute(false);
        for (int i = 0; i < proceso.Incidences().Count(); ++i) {
            const TkxIncidenceItem& item = proceso.Incidences().GetItem(i);
            if (item.Kind == kxIncidenceError) r.Incidencias << item.Text;
        }
        return r;
    }
    QStringList Cabeceras()
    {
        return Rows("SELECT Numero, Serie, ProvAlbaran, ComProveedor, ComNombre, NIF, Fecha, Centro, Almacen, GrupoContable, Comprador, "
                    "NReferencia, Comentario, DtoProveedor, FormaPago, FrarProveedor FROM AlbaranesComprasCab WHERE Empresa = 1 "
                    "ORDER BY Numero");
    }
    QStringList Lineas()
    {
        return Rows("SELECT Numero, Linea, Producto, Descripcion, Almacen, Cantidad, Unidades, CantAFacturar, PrecioCompra, DtoLinea1, "
                    "DtoProveedor, TipoIVA, IVA, Proyecto, Importe FROM AlbaranesComprasLin WHERE Empresa = 1 ORDER BY Numero, Linea");
    }
    QStringList Productos() { return Rows("SELECT Codigo, Nombre FROM Productos WHERE Empresa = 1 AND Codigo IN ('Q1', 'P1') ORDER BY Codigo"); }
    QString Contador() { return Rows("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 5").value(0); }
};

// One purchase note per sales note, numbered from counter 5 of the series,
// its header from the supplier and the sales header, its lines from the
// sales lines with their amounts worked out anew; the missing product Q1
// and its tariff row are copied, P1 found; the lines enter the stock.
TEST_F(CopiarAlbaran, CopiesEachSalesNoteAsAPurchaseNoteOfTheSupplier)
{
    const TCopia r = Copiar({"V0001", "V0002"});
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(r.Creados), J({"AC0001", "AC0002"}));
    const QString cab = QStringLiteral("|1|%1|1|Mayorista Dos|B22222222|%2|CEN|ALM|NAC|V1|REF-7|Urgente|5|CON|1");
    EXPECT_EQ(J(Cabeceras()), J((QStringList{QStringLiteral("AC0001") + cab.arg("V0001", "12-03-2026"),
                                        QStringLiteral("AC0002") + cab.arg("V0002", "13-03-2026")})));
    // 4 x 2.50 = 10.00, less 10 % = 9.00, less the customer's (now the
    // supplier's) 5 % of the line = 8.55; 3 x 20 = 60.00.
    EXPECT_EQ(J(Lineas()), J((QStringList{"AC0001|10000|Q1|Q1|ALM|4|4|4|2.5|10|5|G21|21|PRJ|8.55",
                                     "AC0001|20000|<null>|Entregar por la tarde|ALM|0|0|0|0|0|0|<null>|0|PRJ|0",
                                     "AC0002|10000|P1|P1|ALM|3|3|3|20|0|0|G21|21|PRJ|60"})));
    EXPECT_EQ(J(Productos()), J((QStringList{"P1|Producto P1", "Q1|Tuerca"})));
    EXPECT_EQ(J(Rows("SELECT Producto, Tarifa, PrecioVenta FROM ProductosTarifas WHERE Empresa = 1 AND Producto = 'Q1'")), J(QStringList{"Q1|T1|3"}));
    EXPECT_EQ(Contador(), QStringLiteral("AC0002"));
    EXPECT_EQ(J(Rows("SELECT Producto, Tipo, Origen, SUM(Unidades) FROM Movimientos WHERE Empresa = 1 GROUP BY Producto, Tipo, Origen "
                   "ORDER BY Producto")), J((QStringList{"P1|0|4|3", "Q1|0|4|4"})));

    // A sales note copied again gives another purchase note of that number.
    const TCopia otra = Copiar({"V0002"});
    ASSERT_TRUE(otra.Ok) << otra.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Rows("SELECT Numero FROM AlbaranesComprasCab WHERE Empresa = 1 AND ProvAlbaran = 'V0002' ORDER BY Numero")), J({"AC0002", "AC0003"}));
}

// The series chosen draws from its own counter; "Sincronizar Productos"
// writes the origin's product over the destination's.
TEST_F(CopiarAlbaran, TheSeriesAndTheProductSynchronisationFollowTheOptions)
{
    Insert("Contadores", {{"Codigo", 5}, {"Serie", 2}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "BC0040"}});
    const TCopia r = Copiar({"V0002"}, [](TpuCopiarAlbaran& p) {
        p.SerieDestino = 2;
        p.SincronizarProductos = true;
    });
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Rows("SELECT Numero, Serie FROM AlbaranesComprasCab WHERE Empresa = 1")), J(QStringList{"BC0041|2"}));
    EXPECT_EQ(J(Productos()), J(QStringList{"P1|Arandela de Dos"}));
    EXPECT_EQ(Contador(), QStringLiteral("AC0000"));
}

// The current company's own notes are copied, every product found there.
TEST_F(CopiarAlbaran, TheCurrentCompanysOwnNotesFindTheirProducts)
{
    NuevoAlbaran("S0001", 1);
    NuevaLinea("S0001", 10000, "P2", "2", "5", "10", {{"CantAFacturar", D("2")}, {"GrupoContable", "GC"}});
    Session().UserLoggedIn = true;
    Session().UserProductsRight = 1; // may not change products: a copy would be refused
    const TCopia r = Copiar({"S0001"}, [](TpuCopiarAlbaran& p) { p.EmpresaOrigen = 0; });
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Rows("SELECT l.Numero, c.ProvAlbaran, l.Producto, l.Importe FROM AlbaranesComprasLin l JOIN AlbaranesComprasCab c ON "
                   "c.Empresa = l.Empresa AND c.Numero = l.Numero")), J(QStringList{"AC0001|S0001|P2|10"}));
}

// A note whose lines have no product copies no product: a user who may not
// change products copies it, and is refused the note with a product.
TEST_F(CopiarAlbaran, LinesWithoutProductCopyNoProduct)
{
    NotaVenta("V0003", Dia(2026, 3, 11));
    LineaVenta("V0003", 10000, nullptr, "1", "12", {{"Descripcion", "Portes"}, {"Importe", D("12")}});
    Session().UserLoggedIn = true;
    Session().UserProductsRight = 1;
    const TCopia r = Copiar({"V0003"});
    ASSERT_TRUE(r.Ok) << r.Incidencias.join(u'\n').toStdString();
    EXPECT_EQ(J(Rows("SELECT Numero, Producto, Descripcion, Importe FROM AlbaranesComprasLin WHERE Empresa = 1")), J(QStringList{"AC0001|<null>|Portes|12"}));
    const TCopia negado = Copiar({"V0001"});
    EXPECT_FALSE(negado.Ok);
    EXPECT_EQ(J(negado.Incidencias), J({"V0001: No tiene permiso para modificar Productos", "Proceso Abortado!"}));
}

// Any refusal of a step rolls the whole run back: no purchase note, line,
// movement or product copy of the run stays and the counter is as it was.
TEST_F(CopiarAlbaran, ARefusedStepLeavesNothingOfTheRun)
{
    struct Caso {
        const char* nombre;
        QStringList ventas;
        std::function<void(TpuCopiarAlbaran&)> preparar;
        const char* incidencia; // its start
    };
    const Caso casos[] = {
        {"the origin company does not exist", {"V0001"}, [](TpuCopiarAlbaran& p) { p.EmpresaOrigen = 9; }, "V0001: "},
        {"the sales note does not exist", {"V0001", "V0009"}, {}, "V0009: "},
        {"the supplier does not exist (the next note is not tried)", {"V0001", "V0002"},
         [](TpuCopiarAlbaran& p) { p.ProveedorDestino = 99; }, "V0001: "},
        {"the user's group may not work in the origin company", {"V0001"},
         [](TpuCopiarAlbaran&) {
             Session().UserLoggedIn = true;
             SetCompanyRightCheck([](int empresa) { return empresa != 2; });
         },
         "V0001: No Tiene permisos para acceder a esta empresa"},
        {"the second note's date is in the protected stock period", {"V0002", "V0001"},
         [this](TpuCopiarAlbaran&) { KxPeriodoProtegido(*conn, 1, QDate(2026, 3, 13)); }, "V0001: "},
        {"the counter gave a number on a later date", {"V0001"},
         [this](TpuCopiarAlbaran&) {
             Exec(QStringLiteral("UPDATE Contadores SET FechaUltUsado = %1 WHERE Empresa = 1 AND Codigo = 5")
                      .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 4, 1), QTime(0, 0)))));
         },
         "V0001: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        SetCompanyRightCheck(nullptr);
        Session().UserLoggedIn = false;
        KxPeriodoProtegido(*conn, 1, QDate());
        Exec(QStringLiteral("UPDATE Contadores SET FechaUltUsado = NULL WHERE Empresa = 1 AND Codigo = 5"));
        const TCopia r = Copiar(c.ventas, [&](TpuCopiarAlbaran& p) {
            if (c.preparar) c.preparar(p);
        });
        EXPECT_FALSE(r.Ok);
        ASSERT_EQ(r.Incidencias.size(), 2) << r.Incidencias.join(u'\n').toStdString();
        EXPECT_TRUE(r.Incidencias.first().startsWith(QString::fromUtf8(c.incidencia))) << r.Incidencias.first().toStdString();
        EXPECT_EQ(r.Incidencias.last(), QStringLiteral("Proceso Abortado!"));
        EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM AlbaranesComprasCab")), J(QStringList{"0"}));
        EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin")), J(QStringList{"0"}));
        EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM Movimientos WHERE Empresa = 1")), J(QStringList{"0"}));
        EXPECT_EQ(J(Productos()), J(QStringList{"P1|Producto P1"}));
        EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM ProductosTarifas WHERE Empresa = 1 AND Producto = 'Q1'")), J(QStringList{"0"}));
        EXPECT_EQ(Contador(), QStringLiteral("AC0000"));
    }
}

// With nothing to copy the run commits nothing.
TEST_F(CopiarAlbaran, ARunWithoutNotesCreatesNothing)
{
    const TCopia r = Copiar({});
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Creados.isEmpty());
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM AlbaranesComprasCab")), J(QStringList{"0"}));
}

// A run killed half way, with ten of its twenty notes and their product
// copies written inside its transaction, leaves no purchase note, line,
// movement, product copy or number.
TEST_F(CopiarAlbaran, ARunKilledHalfWayLeavesNothingOfIt)
{
    QStringList notas;
    for (int i = 1; i <= 20; ++i) {
        const QString numero = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString producto = QStringLiteral("QK%1").arg(i, 2, 10, QLatin1Char('0'));
        InsertEn(2, "Productos", {{"Codigo", producto}, {"Nombre", "Pieza"}, {"TipoIVA", "G21"}, {"GrupoContable", "GC"}});
        NotaVenta(numero.toLatin1().constData(), Dia(2026, 3, 12));
        for (int linea = 1; linea <= 5; ++linea)
            LineaVenta(numero.toLatin1().constData(), linea * 10000, producto.toLatin1().constData(), "2", "3");
        notas << numero;
    }
    std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_COPIAR_ALBARAN_WORKER), QStringList{"10"} + notas);
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "start\n") << p->readAllStandardError().constData();
    ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "held 10\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM AlbaranesComprasCab")), J(QStringList{"0"}));
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin")), J(QStringList{"0"}));
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM Movimientos WHERE Empresa = 1")), J(QStringList{"0"}));
    EXPECT_EQ(J(Rows("SELECT COUNT(*) FROM Productos WHERE Empresa = 1 AND Codigo LIKE 'QK%'")), J(QStringList{"0"}));
    EXPECT_EQ(Contador(), QStringLiteral("AC0000"));
}

} // namespace
