// The stock entries of purchase delivery-note lines, written by the
// database's triggers on both backends, the lines written by SQL as any
// writer of the tables would: one entry (Origen 4, Tipo 0) per product line
// with its supplier and net price, through every insert, change and delete
// of a line and every change of its note's number, date, warehouse or
// supplier. After each step the stock of each product and warehouse, worked
// out by hand from the steps, equals the sum over the movements and the
// stock reader's answer, and the stock kept in totals equals a GROUP BY over
// the movements.
#include "comprasDbTest.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxRowTriggers.h"
#include "stock/qmStock.h"
#include "stock/stockSchema.h"
#include "stock/stockTotalesCheck.h"
#include "stock/stockUpgradeDatabase.h"

namespace {

class MovimientosAlbaranesCompras : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        CreateTables(c, stock::StockTables());
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" MovimientosAlbaranesCompras"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        CreateRowTriggers(*conn);
        Exec("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM'), (1, 'NORTE')");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Folio'), (1, 'P2', 'Sobre')");
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sobres')");
    }
    QString Fecha(int dia) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, dia), QTime(0, 0))); }
    // The stock of a product in a warehouse: the stock reader's, and the
    // entries less the exits of the movements.
    QString Lector(const char* producto, const char* almacen)
    {
        stock::TqzGetStock reader(nullptr, conn.get());
        return reader.Execute(1, QLatin1String(producto), QLatin1String(almacen)).ToSqlText();
    }
    QString Suma(const char* producto, const char* almacen)
    {
        const QString sql = QStringLiteral("SELECT %1 FROM Movimientos WHERE Empresa = 1 AND Producto = '%2' AND Almacen = '%3'")
                                .arg(conn->Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END")),
                                     QLatin1String(producto), QLatin1String(almacen));
        const QString suma = Rows(sql.toUtf8().constData()).value(0);
        return Money::FromSqlText(suma).value_or(Money()).ToSqlText();
    }
};

TEST_F(MovimientosAlbaranesCompras, TheStockFollowsEveryChangeOfTheLinesAndTheirNote)
{
    const struct {
        const char* Paso;
        QString Sql;
        // The stock of P1 and P2 in ALM and NORTE, by hand.
        const char *P1Alm, *P2Alm, *P1Norte, *P2Norte;
    } pasos[] = {
        {"a note", QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, Almacen, ComProveedor, ComNombre) "
                                  "VALUES (1, 'C1', %1, 'ALM', 101, 'Papeles')").arg(Fecha(2)), "0", "0", "0", "0"},
        // A line in the note's warehouse, one in its own, a text line, a
        // line without units and a return.
        {"lines", QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Almacen, Unidades, Cantidad, "
                                 "PrecioNetoDL, ImporteDL) VALUES (1, 'C1', 10000, 'P1', NULL, 4, 4, 2.5, 10), "
                                 "(1, 'C1', 20000, 'P2', 'NORTE', 3, 3, 1, 3), (1, 'C1', 30000, NULL, NULL, 5, 5, 0, 0), "
                                 "(1, 'C1', 40000, 'P2', NULL, 0, 0, 0, 0), (1, 'C1', 50000, 'P1', NULL, -1, -1, 2.5, -2.5)"),
         "3", "0", "0", "3"},
        {"a line's units", QStringLiteral("UPDATE AlbaranesComprasLin SET Unidades = 6, Cantidad = 6 WHERE Linea = 10000"),
         "5", "0", "0", "3"},
        {"a line's warehouse", QStringLiteral("UPDATE AlbaranesComprasLin SET Almacen = 'NORTE' WHERE Linea = 10000"),
         "-1", "0", "6", "3"},
        {"a line's product", QStringLiteral("UPDATE AlbaranesComprasLin SET Producto = 'P1' WHERE Linea = 40000"),
         "-1", "0", "6", "3"},
        {"units on it", QStringLiteral("UPDATE AlbaranesComprasLin SET Unidades = 2, Cantidad = 2 WHERE Linea = 40000"),
         "1", "0", "6", "3"},
        {"the note's warehouse", QStringLiteral("UPDATE AlbaranesComprasCab SET Almacen = 'NORTE'"), "0", "0", "7", "3"},
        {"the note's date and supplier", QStringLiteral("UPDATE AlbaranesComprasCab SET Fecha = %1, ComProveedor = 102, "
                                                        "ComNombre = 'Sobres'").arg(Fecha(9)), "0", "0", "7", "3"},
        {"the note's number", QStringLiteral("UPDATE AlbaranesComprasCab SET Numero = 'C2'"), "0", "0", "7", "3"},
        {"a line deleted", QStringLiteral("DELETE FROM AlbaranesComprasLin WHERE Linea = 20000"), "0", "0", "7", "0"},
        {"the note deleted", QStringLiteral("DELETE FROM AlbaranesComprasCab"), "0", "0", "0", "0"},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.Paso);
        Exec(p.Sql);
        for (const auto& [producto, almacen, stock] : {std::tuple{"P1", "ALM", p.P1Alm}, {"P2", "ALM", p.P2Alm},
                                                       {"P1", "NORTE", p.P1Norte}, {"P2", "NORTE", p.P2Norte}}) {
            const QString esperado = M(stock).ToSqlText();
            EXPECT_EQ(Suma(producto, almacen), esperado) << producto << " " << almacen;
            EXPECT_EQ(Lector(producto, almacen), esperado) << producto << " " << almacen;
        }
        EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
        // Every movement is an entry of a purchase, under the note's number
        // and supplier.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos WHERE Origen <> 4 OR Tipo <> 0"), QStringList{"0"});
    }
}

// What an entry carries: the line's net price as its cost, its amount, the
// note's supplier and date.
TEST_F(MovimientosAlbaranesCompras, AnEntryCarriesThePriceSupplierAndDate)
{
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, Almacen, ComProveedor, ComNombre) "
                        "VALUES (1, 'C1', %1, 'ALM', 101, 'Papeles')")
             .arg(Fecha(2)));
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, PrecioNetoDL, ImporteDL) "
         "VALUES (1, 'C1', 10000, 'P1', 4, 4, 2.5, 10)");
    EXPECT_EQ(Filas("SELECT Documento, DocumentoLin, Producto, Almacen, Tipo, Origen, Unidades, CodigoOrigen, NombreOrigen, "
                    "PrecioNeto, CosteMedio, Importe FROM Movimientos"),
              QStringList{"C1|10000|P1|ALM|0|4|4|101|Papeles|2.5|2.5|10"});
    EXPECT_EQ(Rows("SELECT Fecha FROM Movimientos").value(0).left(10), QStringLiteral("02-03-2026"));
}

// A change of a line's net price and amount alone, or of its note's
// supplier alone, is written into the entries as they stand: they keep
// their numbers (their places among the product's movements) and the kept
// totals, a re-priced entry waiting for the cost recalculation again. The
// same changes with another one (units, date) write the entries again.
TEST_F(MovimientosAlbaranesCompras, APriceOrSupplierChangeAloneIsWrittenIntoTheEntriesAsTheyStand)
{
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, Almacen, ComProveedor, ComNombre) "
                        "VALUES (1, 'C1', %1, 'ALM', 101, 'Papeles')")
             .arg(Fecha(2)));
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, PrecioNetoDL, ImporteDL) "
         "VALUES (1, 'C1', 10000, 'P1', 4, 4, 2.5, 10), (1, 'C1', 20000, 'P2', 3, 3, 1, 3)");
    const auto numeros = [&] {
        return Rows("SELECT DocumentoLin, Numero FROM Movimientos ORDER BY DocumentoLin");
    };
    const struct {
        const char* Paso;
        QString Sql;
        // The entries' "line|supplier|name|units|price|cost|amount|recalculate",
        // and the lines whose entries keep their numbers.
        QStringList Entradas;
        QStringList Conservan;
    } pasos[] = {
        {"a line re-priced", QStringLiteral("UPDATE AlbaranesComprasLin SET PrecioNetoDL = 2, ImporteDL = 8 WHERE Linea = 10000"),
         {"10000|101|Papeles|4|2|2|8|1", "20000|101|Papeles|3|1|1|3|0"}, {"10000", "20000"}},
        {"a line's amount alone", QStringLiteral("UPDATE AlbaranesComprasLin SET ImporteDL = 2.7 WHERE Linea = 20000"),
         {"10000|101|Papeles|4|2|2|8|0", "20000|101|Papeles|3|1|1|2.7|1"}, {"10000", "20000"}},
        {"the note's supplier", QStringLiteral("UPDATE AlbaranesComprasCab SET ComProveedor = 102, ComNombre = 'Sobres'"),
         {"10000|102|Sobres|4|2|2|8|0", "20000|102|Sobres|3|1|1|2.7|0"}, {"10000", "20000"}},
        {"a line's price with its units",
         QStringLiteral("UPDATE AlbaranesComprasLin SET Unidades = 5, Cantidad = 5, PrecioNetoDL = 3, ImporteDL = 15 WHERE Linea = 10000"),
         {"10000|102|Sobres|5|3|3|15|1", "20000|102|Sobres|3|1|1|2.7|0"}, {"20000"}},
        {"the note's supplier with its date",
         QStringLiteral("UPDATE AlbaranesComprasCab SET ComProveedor = 101, ComNombre = 'Papeles', Fecha = %1").arg(Fecha(9)),
         {"10000|101|Papeles|5|3|3|15|1", "20000|101|Papeles|3|1|1|2.7|1"}, {}},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.Paso);
        Exec("UPDATE Movimientos SET Recalcular = 0");
        const QStringList antes = numeros();
        Exec(p.Sql);
        EXPECT_EQ(Filas("SELECT DocumentoLin, CodigoOrigen, NombreOrigen, Unidades, PrecioNeto, CosteMedio, Importe, Recalcular "
                        "FROM Movimientos ORDER BY DocumentoLin"),
                  p.Entradas);
        const QStringList despues = numeros();
        ASSERT_EQ(despues.size(), antes.size());
        for (int i = 0; i < despues.size(); ++i) {
            const QString linea = despues[i].section(u'|', 0, 0);
            EXPECT_EQ(despues[i] == antes[i], p.Conservan.contains(linea)) << linea.toStdString();
        }
        EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
    }
    EXPECT_EQ(Rows("SELECT Fecha FROM Movimientos").value(0).left(10), QStringLiteral("09-03-2026"));
}

// A database of the version before those changes were written in place
// gets that from its upgrade: after it a re-priced line and a note given
// another supplier keep their entry's number.
class MovimientosAlbaranesComprasUpgrade : public StockUpgradeDatabase {
protected:
    void SetUp() override
    {
        StockUpgradeDatabase::SetUp();
        RegisterLibraries({&app::Library(), &purchases::Library()});
    }
};

TEST_F(MovimientosAlbaranesComprasUpgrade, APriceAndASupplierAreWrittenIntoTheEntryInPlaceAfterTheUpgrade)
{
    constexpr int anterior = 74;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    const auto exec = [&](const QString& sql) { conn->ExecuteDirect(sql); };
    exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM')"));
    exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Folio')"));
    exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sobres')"));
    exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, Almacen, ComProveedor, ComNombre) VALUES "
                        "(1, 'C1', %1, 'ALM', 101, 'Papeles')")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 2), QTime(0, 0)))));
    exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, PrecioNetoDL, ImporteDL) "
                        "VALUES (1, 'C1', 10000, 'P1', 4, 4, 2.5, 10)"));
    const QStringList numero = KxQueryRows(*conn, QStringLiteral("SELECT Numero FROM Movimientos"));
    ASSERT_EQ(numero.size(), 1);

    KxUpgradeTestDatabase(db);

    exec(QStringLiteral("UPDATE AlbaranesComprasLin SET PrecioNetoDL = 3, ImporteDL = 12"));
    exec(QStringLiteral("UPDATE AlbaranesComprasCab SET ComProveedor = 102, ComNombre = 'Sobres'"));
    EXPECT_EQ(KxNumbersInOneForm(KxQueryRows(*conn, QStringLiteral("SELECT Numero, CodigoOrigen, NombreOrigen, PrecioNeto, Importe "
                                                                   "FROM Movimientos"))),
              QStringList{numero[0] + QStringLiteral("|102|Sobres|3|12")});
    EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
}

} // namespace
