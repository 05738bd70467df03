// The rebuilds of the stock views in the recalculation window's row
// "Stocks", once per backend: each shows its own text while it runs, the
// stock totals sum the movements again after they went wrong, and the
// production orders' rebuild makes both views of the launched orders.
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "app/pcRecalculos.h"
#include "framework/data/kxLibrary.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

class StockRebuilds : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        app::RecalculationStatusHook() = [this](const QString& text) { texts << text; };
    }
    void TearDown() override
    {
        app::RecalculationStatusHook() = nullptr;
        StockDatabase::TearDown();
    }
    QStringList texts;
};

TEST_F(StockRebuilds, EachStockRebuildShowsItsTextAndMakesItsViewsAgain)
{
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'Central')"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'A', 'P')"));
    for (const char* movimiento : {"0, 10", "0, 2", "1, 4"})
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen, Recalcular) "
                            "VALUES (1, 'A', 'Central', %1, 0, 0, 1)")
                 .arg(QString::fromLatin1(movimiento)));
    // The views lost, as after a failed upgrade, and the stock totals
    // wrong.
    for (const char* vista : {"VistaProductosOPLanzadasEntrada", "VistaProductosOPLanzadasConsumo"})
        Exec(QStringLiteral("DROP VIEW %1").arg(QString::fromLatin1(vista)));
    Exec(QStringLiteral("UPDATE VistaProductosStocks SET Unidades = 99, NumMovi = 7"));
    const struct {
        const char* Operation;
        const char* Status;
    } cases[] = {
        {"RebuildVistaProductosStocks", "Regenerar Vista Stocks"},
        {"RebuildVistaProductosPdtServir", "Regenerar Vista Stock Pendiente Servir"},
        {"RebuildVistaProductosPdtRecibir", "Regenerar Vista Stock Pendiente Recibir"},
        {"RebuildVistasOrdenesProduccion", "Regenerar Vista Ordenes Producción"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Operation);
        const QString operation = QString::fromLatin1(c.Operation);
        EXPECT_TRUE(app::IsRecalculationRegistered(operation));
        texts.clear();
        app::RunRecalculation(operation, *conn);
        EXPECT_EQ(texts, (QStringList{QString::fromUtf8(c.Status), QString()}));
    }
    // The movements written above: entries 10 + 2, exits 4.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Tipo, Unidades, NumMovi FROM VistaProductosStocks "
                                                "WHERE Empresa = 1 AND Producto = 'A' ORDER BY Tipo")),
              (QStringList{"0|12|2", "1|4|1"}));
    for (const char* vista : {"VistaProductosOPLanzadasEntrada", "VistaProductosOPLanzadasConsumo"})
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(vista))),
                  QStringList{"0"});
}

} // namespace
