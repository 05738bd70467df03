// The stock of a product per warehouse on a real database, once per
// backend: every active warehouse once, an inactive one never, the row of
// the product in the warehouse where it has one and empty figures where it
// has none, the stock of the kept totals, the last movement, a negative
// production still to come shown as 0; and the planning columns written at
// once, the row made when missing, refused to a user who may not change
// products.
#include "stock/qmStockAlmacenes.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace stock;

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(", ")).toStdString(); }

namespace {

class StockAlmacenes : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Poblacion, Activo) VALUES "
                            "(1, 'A1', 'Central', 'Lugo', 1), (1, 'A2', 'Norte', 'Gijón', 1), (1, 'OFF', 'Cerrado', NULL, 0)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P', 'Tornillo')"));
    }
    QStringList Leer()
    {
        TqzGetStockAlmacenes lector(nullptr, conn.get());
        QStringList out;
        for (const TStockAlmacen& a : lector.Execute(1, QStringLiteral("P")))
            out << QStringList{a.Almacen,
                               a.Descripcion,
                               a.Ubicacion,
                               a.StockMinimo.ToSqlText(),
                               a.StockActual.ToSqlText(),
                               a.UltimoMovimiento.toString(Qt::ISODate),
                               a.PdteEntrada.ToSqlText(),
                               a.PdtesSalida.ToSqlText()}
                       .join(u'|');
        return out;
    }
};

TEST_F(StockAlmacenes, EveryActiveWarehouseOnceWithItsStockAndPlanning)
{
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion, StockMinimo) VALUES (1, 'P', 'A1', 'R1', 5)"));
    const struct {
        const char* Almacen;
        QDate Fecha;
        int Tipo, Unidades;
    } movs[] = {{"A1", QDate(2026, 1, 20), 0, 10}, {"A1", QDate(2026, 2, 3), 1, 3}, {"OFF", QDate(2026, 2, 9), 0, 9}};
    for (const auto& m : movs)
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades) VALUES (1, 'P', '%1', %2, %3, %4)")
                 .arg(QLatin1String(m.Almacen), conn->Dialect().DateTimeLiteral(QDateTime(m.Fecha, QTime(0, 0))))
                 .arg(m.Tipo)
                 .arg(m.Unidades));
    // What launched orders still produce (2 needed, 5 made: -3) and consume
    // (8 needed, 3 consumed), given from a table of the test's own.
    CreateTables(*conn, {DeclareTable("ProduccionPrueba",
                                      {SchemaColumn("Vista", TFieldType::Smallint), SchemaColumn("Almacen", TFieldType::String, 30),
                                       SchemaColumn("A", TFieldType::BCD), SchemaColumn("B", TFieldType::BCD)},
                                      {QStringLiteral("Vista")}, true)});
    struct TRestore {
        QList<TkxViewDecl> Saved;
        ~TRestore()
        {
            for (const TkxViewDecl& v : Saved) ContributeViewSource(v.Name, v.Select);
        }
    } restore;
    const std::pair<const char*, const char*> fuentes[] = {
        {"VistaProductosOPLanzadasEntrada", "SELECT Empresa, 'P', Almacen, A, B, 0, 1 FROM ProduccionPrueba WHERE Vista = 0"},
        {"VistaProductosOPLanzadasConsumo", "SELECT Empresa, 'P', Almacen, A, B, 1 FROM ProduccionPrueba WHERE Vista = 1"}};
    for (const auto& [vista, select] : fuentes) {
        restore.Saved << View(QString::fromLatin1(vista));
        ContributeViewSource(QString::fromLatin1(vista), QString::fromLatin1(select));
        RebuildView(*conn, View(QString::fromLatin1(vista)));
    }
    Exec(QStringLiteral("INSERT INTO ProduccionPrueba (Empresa, Vista, Almacen, A, B) VALUES (1, 0, 'A1', 2, 5), (1, 1, 'A1', 8, 3)"));
    EXPECT_EQ(Leer(), (QStringList{"A1|Central|R1|5|7|2026-02-03|0|5", "A2|Norte||0|0||0|0"}));
    TqzGetStockAlmacenes lector(nullptr, conn.get());
    EXPECT_TRUE(lector.Execute(1, QStringLiteral("  ")).isEmpty());
}

TEST_F(StockAlmacenes, ThePlanningColumnsAreWrittenAtOnceOnlyWithTheProductsRight)
{
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion) VALUES (1, 'P', 'A1', 'R1')"));
    // A warehouse without the product's row gets one.
    GuardarPlanificacionStock(*conn, 1, QStringLiteral("P"), QStringLiteral("A2"), QStringLiteral("StockMinimo"), Variant(12));
    GuardarPlanificacionStock(*conn, 1, QStringLiteral("P"), QStringLiteral("A1"), QStringLiteral("Ubicacion2"), Variant(QStringLiteral("B7")));
    const auto filas = [&] {
        return KxQueryRows(*conn, QStringLiteral("SELECT Almacen, Ubicacion, Ubicacion2, StockMinimo FROM ProductosStocks "
                                                 "WHERE Empresa = 1 AND Producto = 'P' ORDER BY Almacen"));
    };
    EXPECT_EQ(filas(), (QStringList{"A1|R1|B7|0", "A2|||12"}));
    // A logged-in user with a products right other than 0, and another
    // column: refused, nothing written.
    Session().UserLoggedIn = true;
    Session().UserProductsRight = 1;
    try {
        GuardarPlanificacionStock(*conn, 1, QStringLiteral("P"), QStringLiteral("A1"), QStringLiteral("Ubicacion"), Variant(QStringLiteral("X")));
        ADD_FAILURE() << "written without the right";
    } catch (const EStop& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), kSinPermisoProductos);
    }
    Session().UserProductsRight = 0;
    EXPECT_THROW(GuardarPlanificacionStock(*conn, 1, QStringLiteral("P"), QStringLiteral("A1"), QStringLiteral("CosteMedio"), Variant(3)),
                 EStop);
    EXPECT_EQ(filas(), (QStringList{"A1|R1|B7|0", "A2|||12"}));
}

} // namespace
