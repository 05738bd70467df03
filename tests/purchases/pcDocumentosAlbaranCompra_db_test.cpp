// What a purchase delivery note passes on, once per backend: the transfer
// of its lines out of their warehouse (a product line carrying the
// product's name, each at the line's PrecioNetoDL, a line in boxes kept in
// boxes) and the "Entrada Directa" journal in another company or the
// current one, each written with the note's link in one transaction: a
// line that fails half way leaves no document, no link and the counter as
// it was. A note already linked asks first and the new document takes the
// link over; a note without lines makes no journal; another company needs
// the user's right there, its warehouses and products, and a date outside
// its protected period. Expected rows are worked out by hand from the rows
// each test writes; the stock from a GROUP BY over the movements.
#include "purchases/pcDocumentosAlbaranCompra.h"

#include "servirComprasDbTest.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "stock/puTraspasosEmpresas.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestOutcome.h"
#include "support/kxTestQuestions.h"

#include <functional>
#include <ostream>

using namespace purchases;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class DocumentosAlbaranCompra : public ServirComprasDbTest {
protected:
    // Companies 1 and 2; company 2 with warehouse A1 and products P1 and P2.
    // Note AC1 of series 1 in A1, dated 6 April: 10 P1 at a net 4.5, two
    // boxes of 12 of P2 (batch L7) at a net 30 a box, one "Portes" text
    // line at 12.5; note AC2 without lines. Counters 15 (TA0041) and 13 of
    // both companies (EA0100, EB0500), series 1.
    void SetUp() override
    {
        ServirComprasDbTest::SetUp();
        Exec("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1'), (2, 'Empresa 2')");
        Exec("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (2, 'A1', 'Central 2')");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (2, 'P1', 'Folio'), (2, 'P2', 'Sobre'), (1, 'SOLO1', 'Solo 1')");
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 15, 1, '2026-01-01 00:00:00', 'TA0041'), (1, 13, 1, '2026-01-01 00:00:00', 'EA0100'), "
                                              "(2, 13, 1, '2026-01-01 00:00:00', 'EB0500')"));
        for (const char* numero : {"AC1", "AC2"})
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Centro, ComProveedor, FrarProveedor, "
                                "FormaPago, GrupoContable, Almacen, Moneda, Cotizacion, MonedaDecimales) VALUES (1, 1, '%1', %2, 0, 'CEN', "
                                "101, 101, 'CONT', 'NAC', 'A1', NULL, 1, 2)")
                     .arg(QLatin1String(numero), Dia(4, 6)));
        KxExecWithDates(*conn, QStringLiteral(
                                   "INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, UnidadMedida, "
                                   "CantPorUnidadMedida, Unidades, Cantidad, CantAFacturar, Envases, CantPorEnvase, NumeroSerie, "
                                   "FechaCaducidad, PrecioCompra, PrecioNetoDL, Importe, GrupoContable, TipoIVA) VALUES "
                                   "(1, 'AC1', 10000, 'P1', 'Folio recibido', 'A1', NULL, 0, 10, 10, 10, 10, 1, NULL, NULL, 5, 4.5, 45, "
                                   "'MER', 'GEN'), "
                                   "(1, 'AC1', 20000, 'P2', 'Sobres en caja', 'A1', 'CAJA', 12, 24, 2, 2, 2, 1, 'L7', "
                                   "'2026-12-31 00:00:00', 30, 30, 60, 'MER', 'GEN'), "
                                   "(1, 'AC1', 30000, NULL, 'Portes', 'A1', NULL, 0, 1, 1, 1, 0, 1, NULL, NULL, 12.5, 12.5, 12.5, NULL, NULL)"));
    }
    void TearDown() override
    {
        SetCompanyRightCheck({});
        ServirComprasDbTest::TearDown();
    }
    // The rows with numbers in one form and nulls empty.
    QStringList Filas(const char* sql)
    {
        QStringList filas = ServirComprasDbTest::Filas(sql);
        for (QString& f : filas) f.replace(QStringLiteral("<null>"), QString());
        return filas;
    }
    QString Vinculo(const char* numero = "AC1")
    {
        return Filas(QStringLiteral("SELECT DestinoEmpresa, DestinoTipoDoc, DestinoNumDoc FROM AlbaranesComprasCab WHERE Numero = '%1'")
                        .arg(QLatin1String(numero))
                        .toUtf8()
                        .constData())
            .value(0);
    }
    QString Traspaso(const QString& almacenDestino = QStringLiteral("A2"), std::function<void(int)> despues = {})
    {
        TTraspasoAlbaranCompra datos;
        datos.Albaran = QStringLiteral("AC1");
        datos.Serie = 1;
        datos.AlmacenDestino = almacenDestino;
        datos.Fecha = QDateTime(QDate(2026, 4, 8), QTime(0, 0));
        datos.DespuesDeLinea = std::move(despues);
        return CrearTraspasoAlbaranCompra(*conn, datos);
    }
    // The stock of company 1 by product and warehouse, from the movements.
    QStringList StockPorAlmacen()
    {
        return Filas(QStringLiteral("SELECT Producto, Almacen, %1 FROM Movimientos WHERE Empresa = 1 GROUP BY Producto, Almacen "
                                    "ORDER BY Producto, Almacen")
                         .arg(conn->Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END")))
                         .toUtf8()
                         .constData());
    }
};

// ------------------------------------------------------------ the transfer

TEST_F(DocumentosAlbaranCompra, TheTransferCarriesTheNoteLinesAtTheirNetPriceAndLinksTheNote)
{
    EXPECT_EQ(Traspaso().toStdString(), "TA0042");
    EXPECT_EQ(Filas("SELECT Numero, Serie, Centro, AlmacenOrigen, AlmacenDestino, DocumentoExterno, OrigenEmpresa, OrigenTipoDoc, "
                    "OrigenNumDoc FROM TraspasosProductosCab"),
              QStringList{"TA0042|1|CEN|A1|A2|AC1|1|4|AC1"});
    // The product's name, not the note's text; the boxes stay boxes; the
    // amount is the quantity at the net price.
    EXPECT_EQ(Filas("SELECT Linea, Producto, Descripcion, AlmacenOrigen, AlmacenDestino, UnidadMedida, CantPorUnidadMedida, Unidades, "
                    "Cantidad, Precio, Importe FROM TraspasosProductosLin ORDER BY Linea"),
              (QStringList{"10000|P1|Folio|A1|A2||0|10|10|4.5|45", "20000|P2|Sobre|A1|A2|CAJA|12|24|2|30|60",
                           "30000||Portes|A1|A2||0|1|1|12.5|12.5"}));
    EXPECT_EQ(Vinculo().toStdString(), "1|2|TA0042");
    // The note's entries went on to A2.
    EXPECT_EQ(StockPorAlmacen(), (QStringList{"P1|A1|0", "P1|A2|10", "P2|A1|0", "P2|A2|24"}));
}

// A piece weighed in at 1.25 kg (the product's base unit, no factor and
// no package size: one unit of that weight) goes on as that one piece.
TEST_F(DocumentosAlbaranCompra, AWeighedPieceGoesOnAsOnePieceOfItsWeight)
{
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, UnidadMedidaBase, CantPorEnvase) VALUES (1, 'QUESO', 'Queso', 'KG', 0)");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, UnidadMedida, CantPorUnidadMedida, "
         "Unidades, Cantidad, CantAFacturar, Envases, CantPorEnvase, PrecioCompra, PrecioNetoDL, Importe, GrupoContable, TipoIVA) VALUES "
         "(1, 'AC2', 10000, 'QUESO', 'Queso', 'A1', 'KG', 0, 1, 1.25, 1.25, 0, 0, 8, 8, 10, 'MER', 'GEN')");
    TTraspasoAlbaranCompra datos;
    datos.Albaran = QStringLiteral("AC2");
    datos.Serie = 1;
    datos.AlmacenDestino = QStringLiteral("A2");
    datos.Fecha = QDateTime(QDate(2026, 4, 8), QTime(0, 0));
    EXPECT_EQ(KxOutcome([&] { CrearTraspasoAlbaranCompra(*conn, datos); }), QString());
    EXPECT_EQ(Filas("SELECT Producto, UnidadMedida, Unidades, Cantidad, CantPorEnvase, Precio, Importe FROM TraspasosProductosLin"),
              QStringList{"QUESO|KG|1|1.25|0|8|10"});
    EXPECT_EQ(Vinculo("AC2").toStdString(), "1|2|TA0042");
}

TEST_F(DocumentosAlbaranCompra, ATransferThatFailsOnItsThirdLineLeavesNoTransferAndNoLink)
{
    // A failure after the second line was posted (the program stopped
    // there), and a third line the transfer rules refuse (a negative price).
    const QString parado = KxOutcome([&] {
        Traspaso(QStringLiteral("A2"), [](int linea) {
            if (linea == 20000) throw EkxException(QStringLiteral("parado"));
        });
    });
    EXPECT_EQ(parado, QStringLiteral("parado"));
    Exec("UPDATE AlbaranesComprasLin SET PrecioNetoDL = -1 WHERE Numero = 'AC1' AND Linea = 30000");
    EXPECT_FALSE(KxOutcome([&] { Traspaso(); }).isEmpty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TraspasosProductosCab"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TraspasosProductosLin"), QStringList{"0"});
    EXPECT_EQ(Vinculo().toStdString(), "||");
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 15"), QStringList{"TA0041"});
    EXPECT_EQ(StockPorAlmacen(), (QStringList{"P1|A1|10", "P2|A1|24"}));
}

TEST_F(DocumentosAlbaranCompra, ALinkedNoteAsksFirstAndTheNewDocumentTakesTheLinkOver)
{
    EXPECT_TRUE(ContinuarConAlbaranCompra(LeerAlbaranCompra(conn.get(), QStringLiteral("AC1")), kAlbaranVinculadoTraspaso));
    Traspaso();
    const TDatosAlbaranCompra ac1 = LeerAlbaranCompra(conn.get(), QStringLiteral("AC1"));
    EXPECT_EQ(ac1.Serie, 1);
    EXPECT_EQ(ac1.Almacen, QStringLiteral("A1"));
    for (const int respuesta : {mrNo, mrYes}) {
        TkxScriptedQuestions q;
        q.Answers = {respuesta};
        EXPECT_EQ(ContinuarConAlbaranCompra(ac1, kAlbaranVinculadoTraspaso), respuesta == mrYes);
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Message,
                  QString::fromUtf8("Este Albarán de Compra ya esta vinculado con el Documento: TA0042. ¿Desea continuar?"));
        EXPECT_EQ(q.Asked[0].DefaultButton, 1);
    }
    EXPECT_EQ(Traspaso().toStdString(), "TA0043");
    EXPECT_EQ(Vinculo().toStdString(), "1|2|TA0043");
    EXPECT_EQ(KxOutcome([&] { LeerAlbaranCompra(conn.get(), QStringLiteral("NO")); }).isEmpty(), false);
}

// ------------------------------------------------------------ the entry

TEST_F(DocumentosAlbaranCompra, TheEntryIntoAnotherCompanyIsAJournalOfItsCounter)
{
    TpuEntradaAlbaranCompra entrada(nullptr, conn.get());
    entrada.Albaran = QStringLiteral("AC1");
    entrada.EmpresaDestino = 2;
    EXPECT_EQ(entrada.Ejecutar().toStdString(), "EB0501");
    EXPECT_EQ(Filas("SELECT Empresa, CodDiario, Serie, Numero, Centro, DocumentoExterno, Motivo, OrigenEmpresa, OrigenTipoDoc, OrigenNumDoc "
                    "FROM DiarioMovProductosCab"),
              QStringList{"2|0|1|EB0501|CEN|AC1|Compra de Empresa 1|1|4|AC1"});
    EXPECT_EQ(Filas("SELECT Empresa, Linea, Tipo, Producto, Descripcion, Almacen, UnidadMedida, CantPorUnidadMedida, Unidades, Cantidad, "
                    "NumeroSerie, Precio, Importe, LibreTexto1 FROM DiarioMovProductosLin ORDER BY Linea"),
              (QStringList{"2|10000|0|P1|Folio recibido|A1||0|10|10||4.5|45|AC1", "2|20000|0|P2|Sobres en caja|A1|CAJA|12|24|2|L7|30|60|AC1",
                           "2|30000|0||Portes|A1||0|1|1||12.5|12.5|AC1"}));
    EXPECT_EQ(Vinculo().toStdString(), "2|0|EB0501");
    EXPECT_EQ(Filas("SELECT Producto, Almacen, SUM(Unidades) FROM Movimientos WHERE Empresa = 2 AND Tipo = 0 GROUP BY Producto, Almacen "
                    "ORDER BY Producto"),
              (QStringList{"P1|A1|10", "P2|A1|24"}));
}

TEST_F(DocumentosAlbaranCompra, CompanyZeroIsTheCurrentOneWithoutChecksAndANoteWithoutLinesMakesNothing)
{
    // SOLO1 and A2 exist in company 1 only: no check in the current company.
    Exec("UPDATE AlbaranesComprasLin SET Producto = 'SOLO1', Almacen = 'A2' WHERE Numero = 'AC1' AND Linea = 10000");
    TpuEntradaAlbaranCompra entrada(nullptr, conn.get());
    entrada.Albaran = QStringLiteral("AC1");
    EXPECT_EQ(entrada.Ejecutar().toStdString(), "EA0101");
    EXPECT_EQ(Rows("SELECT DISTINCT Empresa FROM DiarioMovProductosLin"), QStringList{"1"});
    EXPECT_EQ(Vinculo().toStdString(), "1|0|EA0101");
    TpuEntradaAlbaranCompra vacia(nullptr, conn.get());
    vacia.Albaran = QStringLiteral("AC2");
    vacia.EmpresaDestino = 2;
    EXPECT_EQ(vacia.Ejecutar().toStdString(), "");
    EXPECT_EQ(Vinculo("AC2").toStdString(), "||");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DiarioMovProductosCab"), QStringList{"1"});
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 13"), QStringList{"EB0500"});
}

// A missing warehouse or product, a company the user's group may not work
// in and the target's protected period: nothing written.
TEST_F(DocumentosAlbaranCompra, AnEntryIntoAnotherCompanyThatIsRefusedWritesNothing)
{
    const struct {
        const char* Cambio;
        std::function<void()> Preparar;
        const char* Mensaje;
    } casos[] = {
        {"UPDATE AlbaranesComprasLin SET Almacen = 'A2' WHERE Linea = 30000", {}, "No Exiete el Almacen: A2 en la empresa 2"},
        {"UPDATE AlbaranesComprasLin SET Producto = 'SOLO1' WHERE Linea = 20000", {}, "No Exiete el Producto: SOLO1 en la empresa 2"},
        {nullptr,
         [] {
             Session().UserLoggedIn = true;
             SetCompanyRightCheck([](int empresa) { return empresa != 2; });
         },
         "No Tiene permisos para acceder a esta empresa"},
        {nullptr, [this] { KxPeriodoProtegido(*conn, 2, QDate(2026, 4, 7)); }, "Periodo Bloqueado"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Mensaje);
        if (k.Cambio) Exec(k.Cambio);
        if (k.Preparar) k.Preparar();
        TpuEntradaAlbaranCompra entrada(nullptr, conn.get());
        entrada.Albaran = QStringLiteral("AC1");
        entrada.EmpresaDestino = 2;
        EXPECT_TRUE(KxOutcome([&] { entrada.Ejecutar(); }).startsWith(QString::fromLatin1(k.Mensaje)));
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DiarioMovProductosCab"), QStringList{"0"});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DiarioMovProductosLin"), QStringList{"0"});
        EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 13"), QStringList{"EB0500"});
        EXPECT_EQ(Vinculo().toStdString(), "||");
        Exec("UPDATE AlbaranesComprasLin SET Almacen = 'A1', Producto = CASE Linea WHEN 10000 THEN 'P1' WHEN 20000 THEN 'P2' END "
             "WHERE Numero = 'AC1'");
        SetCompanyRightCheck({});
    }
    // A failure after the second journal line leaves nothing either.
    TpuEntradaAlbaranCompra entrada(nullptr, conn.get());
    entrada.Albaran = QStringLiteral("AC1");
    entrada.EmpresaDestino = 2;
    KxPeriodoProtegido(*conn, 2, QDate());
    entrada.DespuesDeLinea = [](int linea) {
        if (linea == 20000) throw EkxException(QStringLiteral("parado"));
    };
    EXPECT_EQ(KxOutcome([&] { entrada.Ejecutar(); }), QStringLiteral("parado"));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DiarioMovProductosLin"), QStringList{"0"});
    EXPECT_EQ(Vinculo().toStdString(), "||");
}

} // namespace
