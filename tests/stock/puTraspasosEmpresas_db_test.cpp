// The entry of a transfer into another company and the duplicate of a
// transfer, once per backend, each on its own connection in one
// transaction: the journal of counter 13 of the destination with its lines
// 10000 apart, the units of measure kept, the missing warehouse or product,
// a second entry, the copy's number, series and links (its Destino fields
// empty), the incidences that leave nothing written, the question before a
// second copy, the target's rule on negative stock, the rights on the
// target company and its protected period, and a failure half way. The
// expected rows are worked out by hand from the rows each test writes.
#include "stock/puTraspasosEmpresas.h"

#include "traspasosDatabase.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "masters/qzParametrosEmpresa.h"
#include "support/kxTestEmpresa.h"

#include "support/kxTestWorkers.h"

#include <QProcess>
#include <csignal>
#include <sys/types.h>
#include <gtest/gtest.h>

using namespace stock;

namespace {

class TraspasosEmpresas : public TraspasosDatabase {
protected:
    // Transfer T1 of series 3 (from ALM to NORTE on the 9th): P 5, E12 2
    // boxes of 12 (lot L7, expiry 31-12-2026), P 1 with the comment line.
    void SetUp() override
    {
        TraspasosDatabase::SetUp();
        Mover("P", "ALM", 0, "100", 1);
        Mover("E12", "ALM", 0, "100", 1);
        Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Serie, Fecha, Centro, AlmacenOrigen, AlmacenDestino, "
                            "Comentario, Estado, FechaCreado, Operador) VALUES (1, 'T1', 3, %1, 'CEN', 'ALM', 'NORTE', 'Camion 1', 0, %1, 7)")
                 .arg(Fecha(Dia(9))));
        Exec(QStringLiteral(
                 "INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, Descripcion, AlmacenOrigen, AlmacenDestino, "
                 "UnidadMedida, Unidades, Cantidad, Envases, CantPorEnvase, CantPorUnidadMedida, Precio, Importe, NumeroSerie, "
                 "FechaCaducidad, DimVariantes, Imprimir) VALUES "
                 "(1, 'T1', 10000, 'P', 'Producto P', 'ALM', 'NORTE', NULL, 5, 5, 5, 1, 0, 2.5, 12.5, NULL, NULL, 0, 1), "
                 "(1, 'T1', 20000, 'E12', 'Cajas de 12', 'ALM', 'NORTE', 'CAJA', 24, 2, 24, 1, 12, 12, 24, 'L7', %1, 0, 1), "
                 "(1, 'T1', 30000, 'P', 'Otra', 'ALM', 'NORTE', NULL, 1, 1, 1, 1, 0, 2.5, 2.5, NULL, NULL, 0, 1)")
                 .arg(Fecha(Dia(31, 12))));
    }
    std::string Texto(const QString& sql) { return Unidas(sql).toStdString(); }
    std::string Cabecera() { return Texto(QStringLiteral("SELECT DestinoEmpresa, DestinoTipoDoc, DestinoNumDoc FROM TraspasosProductosCab WHERE Numero = 'T1'")); }
};

// ------------------------------------------------------------ the entry

TEST_F(TraspasosEmpresas, TheEntryIntoAnotherCompanyIsAJournalOfItsCounter)
{
    TpuEntradaTraspaso entrada(nullptr, conn.get());
    entrada.SetNumero(QStringLiteral("T1"));
    entrada.EmpresaDestino = 2;
    EXPECT_EQ(entrada.Ejecutar().toStdString(), "ED0501");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Empresa, CodDiario, Serie, Numero, DocumentoExterno, Motivo, OrigenEmpresa, OrigenTipoDoc, "
                                   "OrigenNumDoc, Centro FROM DiarioMovProductosCab")),
              "2|0|3|ED0501|T1|Traspaso de Empresa 1|1|2|T1|CEN");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Linea, Tipo, Producto, Almacen, Cantidad, Unidades, CantPorUnidadMedida, UnidadMedida, "
                                   "NumeroSerie, LibreTexto1 FROM DiarioMovProductosLin WHERE Empresa = 2 ORDER BY Linea")),
              "10000|0|P|NORTE|5|5|0|||T1 20000|0|E12|NORTE|2|24|12|CAJA|L7|T1 30000|0|P|NORTE|1|1|0|||T1");
    EXPECT_EQ(Cabecera(), "2|0|ED0501");
    // The journal's entries are the destination company's stock.
    EXPECT_EQ(Texto(QStringLiteral("SELECT Producto, SUM(Unidades) FROM Movimientos WHERE Empresa = 2 AND Tipo = 0 GROUP BY Producto "
                                   "ORDER BY Producto")),
              "E12|24 P|6");
    // A second run: a second journal, the transfer naming it.
    EXPECT_EQ(entrada.Ejecutar().toStdString(), "ED0502");
    EXPECT_EQ(Cabecera(), "2|0|ED0502");
}

TEST_F(TraspasosEmpresas, TheCurrentCompanyTakesTheEntryWithoutChecks)
{
    // SOLO1 exists in company 1 only: no product check here.
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET Producto = 'SOLO1' WHERE Linea = 30000"));
    for (int destino : {0, 1}) {
        TpuEntradaTraspaso entrada(nullptr, conn.get());
        entrada.SetNumero(QStringLiteral("T1"));
        entrada.EmpresaDestino = destino;
        EXPECT_EQ(entrada.Ejecutar().toStdString(), destino == 0 ? "EC0101" : "EC0102");
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT DISTINCT Empresa FROM DiarioMovProductosLin")), "1");
}

TEST_F(TraspasosEmpresas, AMissingWarehouseOrProductStopsEverything)
{
    const struct {
        const char* Cambio;
        const char* Mensaje;
    } casos[] = {
        {"UPDATE TraspasosProductosLin SET AlmacenDestino = 'SUR' WHERE Linea = 30000", "No Exiete el Almacen: SUR en la empresa 2"},
        {"UPDATE TraspasosProductosLin SET Producto = 'SOLO1' WHERE Linea = 30000", "No Exiete el Producto: SOLO1 en la empresa 2"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Cambio);
        Exec(QString::fromLatin1(k.Cambio));
        TpuEntradaTraspaso entrada(nullptr, conn.get());
        entrada.SetNumero(QStringLiteral("T1"));
        entrada.EmpresaDestino = 2;
        EXPECT_EQ(Intentar([&] { entrada.Ejecutar(); }).toStdString(), k.Mensaje);
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin")), "0");
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosCab")), "0");
        EXPECT_EQ(Texto(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 13")), "ED0500");
        EXPECT_EQ(Cabecera(), "||");
        Exec(QStringLiteral("UPDATE TraspasosProductosLin SET AlmacenDestino = 'NORTE', Producto = 'P' WHERE Linea = 30000"));
    }
}

// Neither process writes into a company the user's group may not work in,
// nor into a date its protected period closes.
TEST_F(TraspasosEmpresas, TheTargetCompanyMustBeAllowedAndOpenAtTheDate)
{
    Session().UserLoggedIn = true;
    SetCompanyRightCheck([](int empresa) { return empresa != 2; });
    TpuEntradaTraspaso entrada(nullptr, conn.get());
    entrada.SetNumero(QStringLiteral("T1"));
    entrada.EmpresaDestino = 2;
    EXPECT_EQ(Intentar([&] { entrada.Ejecutar(); }), kTraspasoEmpresaSinPermiso);
    TpuDuplicarTraspaso copia(nullptr, conn.get());
    copia.Numero = QStringLiteral("T1");
    copia.EmpresaDestino = 2;
    EXPECT_EQ(Intentar([&] { copia.Ejecutar(); }), kTraspasoEmpresaSinPermiso);
    SetCompanyRightCheck({});
    KxPeriodoProtegido(*conn, 2, QDate(2026, 3, 20));
    EXPECT_TRUE(Intentar([&] { entrada.Ejecutar(); }).startsWith(QStringLiteral("Periodo Bloqueado")));
    EXPECT_TRUE(Intentar([&] { copia.Ejecutar(); }).startsWith(QStringLiteral("Periodo Bloqueado")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosCab")), "0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), "1");
    EXPECT_EQ(Cabecera(), "||");
}

// ------------------------------------------------------------ the duplicate

TEST_F(TraspasosEmpresas, ACopyInTheCurrentCompanyKeepsItsLinesAndBothLinks)
{
    TpuDuplicarTraspaso copia(nullptr, conn.get());
    copia.Numero = QStringLiteral("T1");
    copia.Fecha = Dia(11);
    ASSERT_TRUE(copia.Ejecutar());
    EXPECT_EQ(copia.NuevoNumero.toStdString(), "TC0008");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Serie, Fecha, Comentario, AlmacenOrigen, OrigenEmpresa, OrigenTipoDoc, OrigenNumDoc, "
                                   "DestinoNumDoc, Operador FROM TraspasosProductosCab WHERE Numero = 'TC0008'"))
                  .substr(0, 2),
              "3|");
    EXPECT_EQ(Texto(QStringLiteral("SELECT OrigenEmpresa, OrigenTipoDoc, OrigenNumDoc, DestinoNumDoc FROM TraspasosProductosCab "
                                   "WHERE Numero = 'TC0008'")),
              "1|2|T1|");
    EXPECT_EQ(Cabecera(), "1|2|TC0008");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Linea, Producto, Unidades, Cantidad, Precio, NumeroSerie FROM TraspasosProductosLin "
                                   "WHERE Numero = 'TC0008' ORDER BY Linea")),
              "10000|P|5|5|2.5| 20000|E12|24|2|12|L7 30000|P|1|1|2.5|");
    // A second copy of T1 asks first, naming the first copy; No writes nothing.
    respuesta = mrNo;
    EXPECT_EQ(Intentar([&] { copia.Ejecutar(); }), QStringLiteral("abort"));
    EXPECT_EQ(preguntas.value(0).toStdString(),
              QString::fromUtf8("Este Traspaso ya se duplico en el documento TC0008 de la empresa: 1\n¿Desea volverlo a Duplicar?").toStdString());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), "2");
    // Yes: the second copy starts with empty Destino fields (not T1's, which
    // named the first copy), so a copy of it asks nothing and names it.
    respuesta = mrYes;
    ASSERT_TRUE(copia.Ejecutar());
    EXPECT_EQ(copia.NuevoNumero.toStdString(), "TC0009");
    EXPECT_EQ(Texto(QStringLiteral("SELECT DestinoEmpresa, DestinoTipoDoc, DestinoNumDoc FROM TraspasosProductosCab WHERE Numero = 'TC0009'")),
              "||");
    EXPECT_EQ(Cabecera(), "1|2|TC0009");
    preguntas.clear();
    TpuDuplicarTraspaso otra(nullptr, conn.get());
    otra.Numero = QStringLiteral("TC0009");
    otra.SerieDestino = 1;
    ASSERT_TRUE(otra.Ejecutar());
    EXPECT_TRUE(preguntas.isEmpty());
    EXPECT_EQ(otra.NuevoNumero.toStdString(), "TA0042");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Serie, OrigenNumDoc FROM TraspasosProductosCab WHERE Numero = 'TA0042'")), "1|TC0009");
}

TEST_F(TraspasosEmpresas, ACopyIntoAnotherCompanyWithItsWarehousesAndStock)
{
    Mover("P", "NORTE", 0, "100", 1, 2);
    Mover("E12", "NORTE", 0, "100", 1, 2);
    TpuDuplicarTraspaso copia(nullptr, conn.get());
    copia.Numero = QStringLiteral("T1");
    copia.Fecha = Dia(11);
    copia.EmpresaDestino = 2;
    copia.AlmacenOrigen = QStringLiteral(" NORTE ");
    // The destination, left as each line's (NORTE), would be the origin.
    copia.AlmacenDestino = QStringLiteral("NORTE2");
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (2, 'NORTE2', 1)"));
    ASSERT_TRUE(copia.Ejecutar()) << copia.Incidencias().Count();
    EXPECT_EQ(copia.NuevoNumero.toStdString(), "TD0901");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Empresa, Linea, AlmacenOrigen, AlmacenDestino FROM TraspasosProductosLin WHERE Empresa = 2 "
                                   "ORDER BY Linea")),
              "2|10000|NORTE|NORTE2 2|20000|NORTE|NORTE2 2|30000|NORTE|NORTE2");
    EXPECT_EQ(Cabecera(), "2|2|TD0901");
}

TEST_F(TraspasosEmpresas, IncidencesInTheTargetLeaveNothingWritten)
{
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (2, 'ALM', 1)"));
    Mover("P", "NORTE", 0, "100", 1, 2);
    Mover("E12", "NORTE", 0, "100", 1, 2);
    Mover("P", "ALM", 0, "3", 1, 2);
    Mover("E12", "ALM", 0, "100", 1, 2);
    const struct {
        const char* Cambio;
        const char* Origen;
        const char* Destino;
        const char* Incidencia;
    } casos[] = {
        // A product the target lacks: the not-found message naming the company.
        {"UPDATE TraspasosProductosLin SET Producto = 'SOLO1' WHERE Linea = 30000", "NORTE", "ALM", "(De la Empresa: 2"},
        // 5 out of the 3 in ALM, where company 2 refuses negative stock.
        {"UPDATE TraspasosProductosLin SET Producto = 'P' WHERE Linea = 30000", "ALM", "NORTE", "Stock Insuficiente"},
        // 5 in ALM: the first line of P takes them all, the third finds none.
        {"UPDATE Movimientos SET Unidades = 5, Cantidad = 5 WHERE Empresa = 2 AND Producto = 'P' AND Almacen = 'ALM'", "ALM", "NORTE",
         "Stock Insuficiente (Stock Actual:  0)"},
    };
    // Company 2 refuses negative stock whatever company 1 allows.
    masters::RegistroEmpresaActiva().PermiteSalidaStockNegativo = true;
    masters::SetParametroEmpresa(conn.get(), 2, QStringLiteral("PermiteSalidaStockNegativo"), QStringLiteral("False"));
    masters::SetParametroEmpresa(conn.get(), 2, QStringLiteral("AvisaStockNegativo"), QStringLiteral("True"));
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Cambio);
        Exec(QString::fromLatin1(k.Cambio));
        TpuDuplicarTraspaso copia(nullptr, conn.get());
        copia.Numero = QStringLiteral("T1");
        copia.EmpresaDestino = 2;
        copia.AlmacenOrigen = QString::fromLatin1(k.Origen);
        copia.AlmacenDestino = QString::fromLatin1(k.Destino);
        EXPECT_FALSE(copia.Ejecutar());
        QStringList textos;
        for (int i = 0; i < copia.Incidencias().Count(); ++i) textos << copia.Incidencias().GetItem(i).Text;
        EXPECT_TRUE(textos.join(u'\n').contains(QString::fromLatin1(k.Incidencia))) << textos.join(u'\n').toStdString();
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), "1");
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin WHERE Empresa = 2")), "0");
        EXPECT_EQ(Texto(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 2 AND Codigo = 15")), "TD0900");
        EXPECT_EQ(Cabecera(), "||");
    }
}

// A failure after the second line (the program stopped there) leaves
// neither journal nor copy nor link, and the counters as they were.
TEST_F(TraspasosEmpresas, AFailureHalfWayLeavesNothing)
{
    TpuEntradaTraspaso entrada(nullptr, conn.get());
    entrada.SetNumero(QStringLiteral("T1"));
    entrada.EmpresaDestino = 2;
    entrada.DespuesDeLinea = [](int linea) {
        if (linea == 20000) throw EkxException(QStringLiteral("corte"));
    };
    EXPECT_EQ(Intentar([&] { entrada.Ejecutar(); }), QStringLiteral("corte"));
    TpuDuplicarTraspaso copia(nullptr, conn.get());
    copia.Numero = QStringLiteral("T1");
    copia.DespuesDeLinea = entrada.DespuesDeLinea;
    EXPECT_EQ(Intentar([&] { copia.Ejecutar(); }), QStringLiteral("corte"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin")), "0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), "1");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin")), "3");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Empresa, UltimoUsado FROM Contadores WHERE Codigo IN (13, 15) ORDER BY Empresa, Codigo, Serie")),
              "1|EC0100 1|TA0041 1|TC0007 2|ED0500 2|TD0900");
    EXPECT_EQ(Cabecera(), "||");
}

// The entry and the duplicate killed (SIGKILL) by another program half way,
// once the second line is written in their transaction: neither journal
// nor copy nor link remains, the counters and the source as they were.
TEST_F(TraspasosEmpresas, TheEntryAndTheDuplicateKilledHalfWayLeaveNothing)
{
    const QString lineas = QStringLiteral("SELECT Numero, Linea, Producto, Unidades FROM TraspasosProductosLin ORDER BY Numero, Linea");
    const QString antes = Unidas(lineas);
    const QString movimientos = Unidas(QStringLiteral("SELECT COUNT(*) FROM Movimientos"));
    for (const char* modo : {"entrada", "duplicar"}) {
        SCOPED_TRACE(modo);
        std::unique_ptr<QProcess> p =
            KxStartWorkerProgram(db, QStringLiteral(KX_STOCK_WORKER), {QString::fromLatin1(modo), QStringLiteral("20000")});
        ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), "posted 20000\n") << p->readAllStandardError().constData();
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosCab")), "0");
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin")), "0");
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), "1");
        EXPECT_EQ(Unidas(lineas), antes);
        EXPECT_EQ(Unidas(QStringLiteral("SELECT COUNT(*) FROM Movimientos")), movimientos);
        EXPECT_EQ(Texto(QStringLiteral("SELECT Empresa, UltimoUsado FROM Contadores WHERE Codigo IN (13, 15) ORDER BY Empresa, Codigo, Serie")),
                  "1|EC0100 1|TA0041 1|TC0007 2|ED0500 2|TD0900");
        EXPECT_EQ(Cabecera(), "||");
    }
}

} // namespace
