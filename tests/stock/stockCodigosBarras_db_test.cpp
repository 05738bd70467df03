// The barcode look-ups of products, of their units of measure and of their
// variants read by an index of their own in a database upgraded from the
// version before, as in a new one.
#include "stockUpgradeDatabase.h"

#include "stock/qmStock.h"

#include "support/kxTestConnection.h"

namespace stock {
namespace {

// Each look-up's statement, with the index it must read by.
struct TBusqueda {
    const char* tabla;
    const char* indice;
    const char* sql;
};
const TBusqueda kBusquedas[] = {
    {"Productos", "ix_productos_empresa_codbarras_codigo",
     "SELECT Codigo FROM Productos WHERE Empresa = 1 AND CodBarras = '1' ORDER BY 1"},
    {"ProductosUnidadesMed", "ix_productosunidadesmed_empresa_ean_producto",
     "SELECT Producto, UnidadMedida FROM ProductosUnidadesMed WHERE Empresa = 1 AND EAN = '1' ORDER BY 1"},
    {"ProductosVariantesPrecios", "ix_productosvariantesprecios_empresa_codbarras_codproducto",
     "SELECT CodProducto, ClaveVariante FROM ProductosVariantesPrecios WHERE Empresa = 1 AND CodBarras = '1' ORDER BY 1"},
};

class CodigosBarrasUpgrade : public StockUpgradeDatabase {
protected:
    bool Sqlite() const { return conn->Backend() == TkxBackend::SQLite; }
    QStringList Indices()
    {
        return KxQueryRows(*conn, Sqlite() ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'index' ORDER BY 1")
                                           : QStringLiteral("SELECT lower(indexname) FROM pg_indexes WHERE schemaname = "
                                                            "current_schema() ORDER BY 1"));
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
};

TEST_F(CodigosBarrasUpgrade, TheLookupsReadByTheirIndexesAfterTheUpgrade)
{
    constexpr int anterior = 59;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    AtVersion(anterior);
    // The version before had the products' barcode index alone.
    for (const TBusqueda& b : kBusquedas) Exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(b.indice)));
    Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Productos_Empresa_CodBarras ON Productos (Empresa, CodBarras)"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CodBarras) VALUES (1, 'P1', 'Uno', '8400000000011'), "
                        "(1, 'P2', 'Dos', NULL), (1, 'P3', 'Tres', NULL)"));
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, EAN) VALUES (1, 'P2', 'CAJA', '8400000000028')"));
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, CodBarras) VALUES "
                        "(1, 'P3', 'ROJO', '8400000000035')"));

    KxUpgradeTestDatabase(db);

    const QStringList indices = Indices();
    for (const TBusqueda& b : kBusquedas) EXPECT_TRUE(indices.contains(QLatin1String(b.indice))) << b.indice;
    EXPECT_FALSE(indices.contains(QStringLiteral("ix_productos_empresa_codbarras")));
    // SQLite keeps no statistics of the tables: the index must give the
    // look-up's order too, or the key's index is read whole for it.
    if (Sqlite())
        for (const TBusqueda& b : kBusquedas) {
            const QString plan = KxQueryRows(*conn, QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(b.sql)).join(u'\n');
            EXPECT_TRUE(plan.contains(QLatin1String(b.indice), Qt::CaseInsensitive)) << b.tabla << ": " << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << b.tabla << ": " << plan.toStdString();
        }
    TqzBuscarPorEAN ean(nullptr, conn.get());
    const struct {
        const char* codigo;
        const char* producto;
        const char* unidad;
        const char* variante;
    } casos[] = {{"8400000000011", "P1", "", ""}, {"8400000000028", "P2", "CAJA", ""}, {"8400000000035", "P3", "", "ROJO"}};
    for (const auto& c : casos) {
        ASSERT_TRUE(ean.Buscar(QLatin1String(c.codigo))) << c.codigo;
        EXPECT_EQ(ean.Producto(), QLatin1String(c.producto));
        EXPECT_EQ(ean.UnidadMedida(), QLatin1String(c.unidad));
        EXPECT_EQ(ean.ClaveVariante(), QLatin1String(c.variante));
    }
    EXPECT_FALSE(ean.Buscar(QStringLiteral("8400000000042")));
}

} // namespace
} // namespace stock
