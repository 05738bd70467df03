// A database of the version before the movements' index by product and
// warehouse held the stock's figures: upgraded, the index by product and
// warehouse alone is gone, the one with the date, kind and units is there
// with its columns in that order, and the movements are kept.
#include "stockUpgradeDatabase.h"

#include "support/kxTestConnection.h"

namespace stock {
namespace {

class MovimientosIndiceUpgrade : public StockUpgradeDatabase {
protected:
    // The movements' indexes, each as its name and columns in order.
    QStringList Indices()
    {
        const bool sqlite = conn->Backend() == TkxBackend::SQLite;
        QStringList out;
        const QStringList nombres =
            Rows(sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND lower(tbl_name) = 'movimientos' "
                                         "AND name LIKE 'IX%'")
                        : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = "
                                         "'movimientos' AND indexname LIKE 'ix%'"));
        for (const QString& n : nombres) {
            const QStringList columnas =
                Rows(sqlite ? QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(n)
                            : QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN "
                                             "pg_namespace s ON s.oid = c.relnamespace CROSS JOIN LATERAL unnest(i.indkey) WITH "
                                             "ORDINALITY AS k(attnum, n) JOIN pg_attribute a ON a.attrelid = i.indrelid AND "
                                             "a.attnum = k.attnum WHERE s.nspname = current_schema() AND c.relname = '%1' "
                                             "ORDER BY k.n")
                                  .arg(n));
            out << (n + u':' + columnas.join(u',')).toLower();
        }
        out.sort();
        return out;
    }
};

TEST_F(MovimientosIndiceUpgrade, TheStockIndexHoldsTheDateKindAndUnits)
{
    constexpr int anterior = 81;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    // The index as version 81 had it.
    Exec(QStringLiteral("DROP INDEX IX_Movimientos_Stock"));
    Exec(QStringLiteral("CREATE INDEX IX_Movimientos_Empresa_Producto_Almacen ON Movimientos (Empresa, Producto, Almacen)"));
    ASSERT_TRUE(Indices().contains(QStringLiteral("ix_movimientos_empresa_producto_almacen:empresa,producto,almacen")));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Uno')"));
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Central')"));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades) VALUES "
                        "(1, 'P1', 'A1', '2026-03-01 10:00:00', 0, 5), (1, 'P1', 'A1', '2026-03-02 10:00:00', 1, 2)"));

    KxUpgradeTestDatabase(db);

    const QStringList indices = Indices();
    EXPECT_TRUE(indices.contains(QStringLiteral("ix_movimientos_stock:empresa,producto,almacen,fecha,tipo,unidades"))) << indices.join(u' ').toStdString();
    for (const QString& i : indices) EXPECT_FALSE(i.startsWith(QLatin1String("ix_movimientos_empresa_producto_almacen:"))) << i.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tipo, Unidades FROM Movimientos ORDER BY Fecha")), (QStringList{"0|5", "1|2"}));
}

} // namespace
} // namespace stock
