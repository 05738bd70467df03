// The stock kept in totals beside the movements, on a real database, once
// per backend: after every write of movements (inserted; changed in
// quantity, product, warehouse, batch, variant, kind or expiry date;
// deleted; written by transfer lines and their header) the rows of
// VistaProductosStocks are those of a GROUP BY over Movimientos, a group
// left without movements goes and nulls form one group each; a changed
// movement waits for the cost recalculation; the rebuild makes wrong rows
// right; a database of the version before gets the table and its rows from
// its movements when it is upgraded. On PostgreSQL a transaction queues for
// the products it moves, up to a bound of products.
#include "stock/stockLibrary.h"
#include "stock/stockTotales.h"
#include "stockDatabase.h"
#include "stockTotalesCheck.h"
#include "stockUpgradeDatabase.h"

#include "app/appLibrary.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"

#include <gtest/gtest.h>

namespace {

std::string Guardadas(TkxConnection& c) { return StockTotalesGuardadas(c); }
std::string Agrupadas(TkxConnection& c) { return StockTotalesAgrupadas(c); }
QStringList Normalizadas(const QStringList& rows) { return StockTotalesNormalizadas(rows); }

class StockTotales : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        CreateRowTriggers(*conn);
        for (const char* almacen : {"ALM", "TPV"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
        for (const char* producto : {"P1", "P2"})
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Producto')")
                     .arg(QLatin1String(producto)));
    }
    QString Fecha(int y, int m, int d) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }
    // A movement: product, warehouse, kind, units (also its quantity),
    // batch, first attribute and expiry date (SQL, "NULL" for none).
    QString Movimiento(const char* producto, const char* almacen, int tipo, const char* unidades, const QString& lote,
                       const QString& atributo, const QString& caducidad) const
    {
        return QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, NumeroSerie, "
                              "Atributo1, FechaCaducidad, Origen) VALUES (1, '%1', '%2', %3, %4, %4, %5, %6, %7, 0)")
            .arg(QLatin1String(producto), QLatin1String(almacen))
            .arg(tipo)
            .arg(QLatin1String(unidades), lote, atributo, caducidad);
    }
    int Filas() { return KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM VistaProductosStocks")).value(0).toInt(); }
};

// Each step writes movements; the kept rows then equal the GROUP BY, and
// there are as many as the groups counted by hand.
TEST_F(StockTotales, TheKeptRowsFollowEveryWriteOfTheMovements)
{
    const QString no = QStringLiteral("NULL");
    const QString caduca = Fecha(2027, 1, 31);
    const struct {
        const char* Paso;
        QString Sql;
        int Filas;
    } pasos[] = {
        {"a first entry, every attribute null", Movimiento("P1", "ALM", 0, "10", no, no, no), 1},
        {"the same group again: nulls meet nulls", Movimiento("P1", "ALM", 0, "2.5", no, no, no), 1},
        {"an exit is a group of its own", Movimiento("P1", "ALM", 1, "4", no, no, no), 2},
        {"a batch with its expiry date", Movimiento("P1", "ALM", 0, "3", QStringLiteral("'L1'"), no, caduca), 3},
        {"a variant", Movimiento("P1", "ALM", 0, "1", no, QStringLiteral("'ROJO'"), no), 4},
        {"quantity changed", QStringLiteral("UPDATE Movimientos SET Unidades = 7, Cantidad = 7.5 WHERE Tipo = 1"), 4},
        {"product changed: the group left empty goes",
         QStringLiteral("UPDATE Movimientos SET Producto = 'P2' WHERE Atributo1 = 'ROJO'"), 4},
        {"warehouse changed", QStringLiteral("UPDATE Movimientos SET Almacen = 'TPV' WHERE NumeroSerie = 'L1'"), 4},
        {"a batch where there was none", QStringLiteral("UPDATE Movimientos SET NumeroSerie = 'L2' WHERE Tipo = 1"), 4},
        {"a variant back to null joins the null group",
         QStringLiteral("UPDATE Movimientos SET Atributo1 = NULL, Producto = 'P1' WHERE Atributo1 = 'ROJO'"), 3},
        {"kind changed", QStringLiteral("UPDATE Movimientos SET Tipo = 1 WHERE Unidades = 2.5"), 4},
        {"expiry date changed", QStringLiteral("UPDATE Movimientos SET FechaCaducidad = %1 WHERE NumeroSerie = 'L1'").arg(Fecha(2027, 2, 28)), 4},
        {"expiry date to null", QStringLiteral("UPDATE Movimientos SET FechaCaducidad = NULL WHERE NumeroSerie = 'L1'"), 4},
        {"a column outside the group", QStringLiteral("UPDATE Movimientos SET NombreOrigen = 'X'"), 4},
        {"deleted, not the last of its group", QStringLiteral("DELETE FROM Movimientos WHERE Unidades = 1"), 4},
        {"deleted, the last of its group", QStringLiteral("DELETE FROM Movimientos WHERE NumeroSerie = 'L1'"), 3},
        {"two groups at once", QStringLiteral("UPDATE Movimientos SET Almacen = 'TPV'"), 3},
        {"every movement deleted", QStringLiteral("DELETE FROM Movimientos"), 0},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.Paso);
        Exec(p.Sql);
        EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
        EXPECT_EQ(Filas(), p.Filas);
    }
}

// A figure the test knows: entries 10 + 2.5, an exit of 4, a batch apart.
TEST_F(StockTotales, AGroupHoldsItsUnitsQuantityAndCount)
{
    const QString no = QStringLiteral("NULL");
    Exec(Movimiento("P1", "ALM", 0, "10", no, no, no));
    Exec(Movimiento("P1", "ALM", 0, "2.5", no, no, no));
    Exec(Movimiento("P1", "ALM", 1, "4", no, no, no));
    Exec(Movimiento("P1", "ALM", 0, "3", QStringLiteral("'L1'"), no, no));
    EXPECT_EQ(Normalizadas(KxQueryRows(*conn, QStringLiteral("SELECT NumeroSerie, Tipo, Unidades, Cantidad, NumMovi "
                                                             "FROM VistaProductosStocks ORDER BY Tipo, COALESCE(NumeroSerie, '')"))),
              (QStringList{"|0|12.5|12.5|2", "L1|0|3|3|1", "|1|4|4|1"}));
}

// New movements are pending for the cost recalculation; a change of what
// the stock or the cost stands on marks a movement again, a change of
// anything else does not.
TEST_F(StockTotales, ANewOrChangedMovementWaitsForTheCostRecalculation)
{
    const QString no = QStringLiteral("NULL");
    Exec(Movimiento("P1", "ALM", 0, "10", no, no, no));
    Exec(Movimiento("P2", "ALM", 0, "5", no, no, no));
    const QString pendientes = QStringLiteral("SELECT Producto FROM Movimientos WHERE Recalcular = 1 ORDER BY Producto");
    EXPECT_EQ(KxQueryRows(*conn, pendientes), (QStringList{"P1", "P2"}));
    const struct {
        const char* Cambio;
        const char* Sql;
        QStringList Pendientes;
    } casos[] = {
        {"units", "UPDATE Movimientos SET Unidades = 11 WHERE Producto = 'P1'", {"P1"}},
        {"warehouse", "UPDATE Movimientos SET Almacen = 'TPV' WHERE Producto = 'P2'", {"P2"}},
        {"date", "UPDATE Movimientos SET Fecha = '2026-05-01' WHERE Producto = 'P1'", {"P1"}},
        {"net price", "UPDATE Movimientos SET PrecioNeto = 3 WHERE Producto = 'P2'", {"P2"}},
        {"the origin's name only", "UPDATE Movimientos SET NombreOrigen = 'X'", {}},
        {"the recalculation's own columns", "UPDATE Movimientos SET CosteMedio = 2, Stock = 10", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Cambio);
        Exec(QStringLiteral("UPDATE Movimientos SET Recalcular = 0"));
        Exec(QString::fromLatin1(c.Sql));
        EXPECT_EQ(KxQueryRows(*conn, pendientes), c.Pendientes);
    }
}

// A transfer line of 5 units changed to 3 leaves one exit of 3 from its
// origin and one entry of 3 into its destination; the header's new date
// moves the movements; deleting the header takes them, and the kept rows
// with them.
TEST_F(StockTotales, TransferLinesAndTheirHeaderMoveTheKeptRows)
{
    Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, 'T1', %1, %1)")
             .arg(Fecha(2026, 3, 2)));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, AlmacenOrigen, AlmacenDestino, "
                        "Unidades, Cantidad) VALUES (1, 'T1', 10000, 'P1', 'ALM', 'TPV', 5, 5)"));
    const QString kept = QStringLiteral("SELECT Almacen, Tipo, Unidades, NumMovi FROM VistaProductosStocks ORDER BY Tipo");
    EXPECT_EQ(Normalizadas(KxQueryRows(*conn, kept)), (QStringList{"TPV|0|5|1", "ALM|1|5|1"}));
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET Unidades = 3, Cantidad = 3"));
    EXPECT_EQ(Normalizadas(KxQueryRows(*conn, kept)), (QStringList{"TPV|0|3|1", "ALM|1|3|1"}));
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
    Exec(QStringLiteral("UPDATE TraspasosProductosCab SET Fecha = %1").arg(Fecha(2026, 3, 9)));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Fecha = %1").arg(Fecha(2026, 3, 9))),
              QStringList{"2"});
    EXPECT_EQ(Normalizadas(KxQueryRows(*conn, kept)), (QStringList{"TPV|0|3|1", "ALM|1|3|1"}));
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
    Exec(QStringLiteral("DELETE FROM TraspasosProductosCab"));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos")), QStringList{"0"});
    EXPECT_EQ(Filas(), 0);
}

// Rows gone wrong (lost, figures changed, a group of no movement) are made
// again from the movements; the rebuild writes rows only.
TEST_F(StockTotales, TheRebuildMakesTheRowsOfTheMovements)
{
    const QString no = QStringLiteral("NULL");
    Exec(Movimiento("P1", "ALM", 0, "10", no, no, no));
    Exec(Movimiento("P1", "ALM", 0, "2", QStringLiteral("'L1'"), QStringLiteral("'ROJO'"), Fecha(2027, 1, 31)));
    Exec(Movimiento("P2", "TPV", 1, "4", no, no, no));
    const std::string antes = Agrupadas(*conn);
    Exec(QStringLiteral("DELETE FROM VistaProductosStocks WHERE Producto = 'P2'"));
    Exec(QStringLiteral("UPDATE VistaProductosStocks SET Unidades = 99, NumMovi = 5"));
    Exec(QStringLiteral("INSERT INTO VistaProductosStocks (Empresa, Almacen, Producto, Tipo, Unidades, Cantidad, NumMovi) "
                        "VALUES (1, 'TPV', 'P1', 1, 7, 7, 1)"));
    stock::RebuildVistaProductosStocks(*conn);
    EXPECT_EQ(Guardadas(*conn), antes);
    // And the triggers go on keeping them.
    Exec(Movimiento("P2", "TPV", 1, "1", no, no, no));
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
}

// A database whose writer of the kept rows is an older one (on PostgreSQL
// one function for the three events) gets the program's own when it is
// prepared again: the writers' wait for each other comes with it, and its
// bound.
TEST_F(StockTotales, ThePreparationWritesTheFunctionOfTheKeptRowsAgain)
{
    if (conn->Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "one function for the three events on PostgreSQL only";
    Exec(QStringLiteral("CREATE OR REPLACE FUNCTION VistaProductosStocks_Mover() RETURNS trigger LANGUAGE plpgsql "
                        "AS $f$ BEGIN RETURN NULL; END $f$"));
    const QString no = QStringLiteral("NULL");
    Exec(Movimiento("P1", "ALM", 0, "10", no, no, no));
    ASSERT_NE(Guardadas(*conn), Agrupadas(*conn)) << "the stand-in writer kept the rows";
    for (const QString& sql : stock::VistaProductosStocksStatements(conn->Dialect())) Exec(sql);
    stock::RebuildVistaProductosStocks(*conn);
    Exec(Movimiento("P1", "ALM", 1, "4", no, no, no));
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE proname = 'vistaproductosstocks_mover' "
                                                "AND pronamespace = to_regnamespace(current_schema()) AND prosrc LIKE '%pg_advisory_xact_lock%' "
                                                "AND prosrc LIKE '%pg_locks%'")),
              QStringList{QStringLiteral("1")});
}

// A database whose change trigger of the movements is of an earlier version
// (here a stand-in that fires on a new price only) gets the program's when
// it is prepared again, so that a change of units moves the kept rows; a
// preparation after that leaves the trigger as it is.
TEST_F(StockTotales, ThePreparationMakesAChangeTriggerOfAnEarlierVersionAgain)
{
    if (conn->Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "SQLite makes its change triggers again at every preparation";
    const QString no = QStringLiteral("NULL");
    Exec(Movimiento("P1", "ALM", 0, "10", no, no, no));
    Exec(QStringLiteral("DROP TRIGGER VistaProductosStocks_U ON Movimientos"));
    Exec(QStringLiteral("CREATE TRIGGER VistaProductosStocks_U AFTER UPDATE ON Movimientos FOR EACH ROW WHEN "
                        "(OLD.PrecioNeto IS DISTINCT FROM NEW.PrecioNeto) EXECUTE FUNCTION VistaProductosStocks_Mover()"));
    Exec(QStringLiteral("UPDATE Movimientos SET Unidades = 12"));
    ASSERT_NE(Guardadas(*conn), Agrupadas(*conn)) << "the stand-in trigger moved the kept rows";
    const auto preparar = [&] {
        for (const QString& sql : stock::VistaProductosStocksStatements(conn->Dialect())) Exec(sql);
    };
    const QString trigger = QStringLiteral("SELECT oid FROM pg_trigger WHERE tgrelid = to_regclass('movimientos') AND "
                                           "tgname = 'vistaproductosstocks_u'");
    preparar();
    stock::RebuildVistaProductosStocks(*conn);
    Exec(QStringLiteral("UPDATE Movimientos SET Unidades = 7"));
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
    const QStringList hecho = KxQueryRows(*conn, trigger);
    preparar();
    EXPECT_EQ(KxQueryRows(*conn, trigger), hecho);
}

// On PostgreSQL the writers of one product's movements queue for it by a
// transaction lock of class 49 per product, up to a bound of products per
// transaction, so that one moving the whole catalogue does not fill the
// server's lock table.
class StockTotalesBloqueos : public StockTotales {
protected:
    void SetUp() override
    {
        StockTotales::SetUp();
        if (conn->Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "the writers' locks are PostgreSQL's";
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P3', 'Producto')"));
    }
    // The products of codes `prefijo` 1 to n.
    void AltaProductos(const char* prefijo, int n)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) SELECT 1, '%1' || g, 'Producto' "
                            "FROM generate_series(1, %2) g")
                 .arg(QLatin1String(prefijo), QString::number(n)));
    }
    // The product locks this session holds.
    int Bloqueos()
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = pg_backend_pid() AND "
                                                 "locktype = 'advisory' AND classid = 49 AND objsubid = 2 AND granted"))
            .value(0)
            .toInt();
    }
    // Entries of one unit into ALM, n of them, of the products `producto`
    // gives for 1 to n (an SQL expression of g).
    void Entradas(int n, const QString& producto)
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen) "
                            "SELECT 1, %1, 'ALM', 0, 1, 1, 0 FROM generate_series(1, %2) g")
                 .arg(producto, QString::number(n)));
    }
};

// 6,000 products in one transaction, entered and then moved to other
// products (two locks a movement): the transaction ends holding the bound
// and at most one check's step of writes past it, and the kept rows equal
// the movements. The next transaction queues again from its first product.
TEST_F(StockTotalesBloqueos, ATransactionOfManyProductsTakesNoMoreThanTheBoundOfLocks)
{
    constexpr int kProductos = 6000;
    const int techo = stock::kProductLocksBound + 2 * stock::kProductLocksCheckStep;
    AltaProductos("E", kProductos);
    AltaProductos("FE", kProductos);
    RunInTransaction(*conn, [&] {
        Entradas(kProductos, QStringLiteral("'E' || g"));
        const int entradas = Bloqueos();
        EXPECT_GE(entradas, stock::kProductLocksBound);
        EXPECT_LE(entradas, techo);
        Exec(QStringLiteral("UPDATE Movimientos SET Producto = 'F' || Producto"));
        EXPECT_LE(Bloqueos(), techo);
    });
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*), SUM(NumMovi) FROM VistaProductosStocks")),
              QStringList{QStringLiteral("%1|%1").arg(kProductos)});
    RunInTransaction(*conn, [&] {
        Exec(Movimiento("P1", "ALM", 0, "1", QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL")));
        EXPECT_EQ(Bloqueos(), 1);
    });
}

// A transaction repeating two products for many more writes than the bound,
// then writing a third: it holds the lock of each of the three to its
// commit, and another program's movement of the third (in another
// warehouse, a row of its own) waits for it.
TEST_F(StockTotalesBloqueos, ATransactionRepeatingAFewProductsKeepsTheirLocks)
{
    std::unique_ptr<TkxConnection> otra = KxConnectTestDatabase(db);
    otra->ExecuteDirect(QStringLiteral("SET lock_timeout = '300ms'"));
    const QString entrada = QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen) "
                                           "VALUES (1, 'P3', 'TPV', 0, 1, 1, 0)");
    RunInTransaction(*conn, [&] {
        Entradas(2 * stock::kProductLocksBound, QStringLiteral("CASE WHEN g % 2 = 0 THEN 'P1' ELSE 'P2' END"));
        Exec(Movimiento("P3", "ALM", 0, "1", QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL")));
        EXPECT_EQ(Bloqueos(), 3);
        try {
            otra->ExecuteDirect(entrada);
            ADD_FAILURE() << "the other program's movement of P3 did not wait";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("lock timeout"))) << e.what();
        }
    });
    otra->ExecuteDirect(entrada);
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
}

// A database of the version before, whose stock was a view summing the
// movements, gets the table with the rows of its movements.
class StockTotalesUpgrade : public StockUpgradeDatabase {};

TEST_F(StockTotalesUpgrade, TheViewOfTheVersionBeforeBecomesTheKeptRowsOfItsMovements)
{
    constexpr int anterior = 48;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    conn->ExecuteDirect(QStringLiteral(
        "CREATE VIEW VistaProductosStocks (Empresa, Almacen, Producto, Atributo1, Atributo2, Atributo3, UnidadMedida, "
        "NumeroSerie, FechaCaducidad, Tipo, Unidades, Cantidad, NumMovi) AS SELECT %1, SUM(Unidades), SUM(Cantidad), "
        "COUNT(*) FROM Movimientos GROUP BY %1").arg(kStockTotalesGrupo));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'P')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, "
                                       "NumeroSerie, Origen) VALUES (1, 'P1', 'ALM', 0, 10, 10, NULL, 0), "
                                       "(1, 'P1', 'ALM', 0, 2, 2, NULL, 0), (1, 'P1', 'ALM', 1, 3, 3, 'L1', 0)"));

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(Normalizadas(KxQueryRows(*conn, QStringLiteral("SELECT NumeroSerie, Tipo, Unidades, Cantidad, NumMovi "
                                                             "FROM VistaProductosStocks ORDER BY Tipo"))),
              (QStringList{"|0|12|12|2", "L1|1|3|3|1"}));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen) "
                                       "VALUES (1, 'P1', 'ALM', 0, 1, 1, 0)"));
    EXPECT_EQ(Guardadas(*conn), Agrupadas(*conn));
}

} // namespace
