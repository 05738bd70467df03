// The stock procedures called by name, once per backend: the sale cost's
// two figures of a product in a warehouse as stored, the stock units of a
// unit of measure, and the two stock and cost recalculations, which refuse
// with a clear text and change nothing until the cost recalculation exists.
#include "stock/spStock.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"

#include <gtest/gtest.h>

namespace {

class StockProcedures : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        for (const char* almacen : {"ALM", "TPV"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, UltimoCoste) VALUES (1, 'P1', 'P', 4.5), "
                            "(1, 'P2', 'P', -6), (2, 'P1', 'P', 8)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (2, 'ALM')"));
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES (1, 'P1', 'ALM', 3.25), "
                            "(1, 'P2', 'ALM', -2), (2, 'P1', 'ALM', 9)"));
        Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES "
                            "(1, 'P1', 'CAJA', 12), (1, 'P1', 'MEDIA', 0.5), (2, 'P1', 'CAJA', 6)"));
    }
    // Runs the procedure with the inputs given, in order, and the outputs
    // named; gives the outputs' values as texts.
    QStringList Run(const char* name, const QList<std::pair<const char*, Variant>>& inputs, const QStringList& outputs)
    {
        TkxDBStoredProc proc;
        proc.SetConnection(conn.get());
        proc.SetProcedureName(QString::fromLatin1(name));
        for (const auto& [param, value] : inputs) proc.AddParameter(QString::fromLatin1(param), value);
        for (const QString& out : outputs) proc.AddParameter(out);
        proc.ExecProc();
        QStringList values;
        for (const QString& out : outputs) values << proc.Parameters().ParamByName(out).Value().ToString();
        return values;
    }
};

TEST_F(StockProcedures, GetCosteVentaGivesTheAverageCostInTheWarehouseAndTheLastCostAsStored)
{
    const struct {
        int Empresa;
        const char* Producto;
        const char* Almacen;
        QStringList Costes; // CosteMedio, UltimoCoste
    } casos[] = {
        {1, "P1", "ALM", {"3.25", "4.5"}},
        {1, "P1", "TPV", {"0", "4.5"}},  // no row in the warehouse
        {1, "P2", "ALM", {"-2", "-6"}},  // negative costs as they are
        {2, "P1", "ALM", {"9", "8"}},    // the company's own
        {1, "PX", "ALM", {"0", "0"}},    // no such product
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Empresa).arg(QLatin1String(c.Producto), QLatin1String(c.Almacen)).toStdString());
        EXPECT_EQ(Run("GetCosteVenta",
                      {{"@Empresa", c.Empresa}, {"@Producto", QString::fromLatin1(c.Producto)},
                       {"@Almacen", QString::fromLatin1(c.Almacen)}},
                      {QStringLiteral("@CosteMedio"), QStringLiteral("@UltimoCoste")}),
                  c.Costes);
    }
}

TEST_F(StockProcedures, GetProductoUnidadesPorMedidaGivesTheStockUnitsOfTheUnit)
{
    const struct {
        int Empresa;
        const char* Unidad;
        const char* Cantidad;
    } casos[] = {{1, "CAJA", "12"}, {1, "MEDIA", "0.5"}, {2, "CAJA", "6"}, {1, "PALE", "0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Unidad);
        EXPECT_EQ(Run("GetProductoUnidadesPorMedida",
                      {{"@Empresa", c.Empresa}, {"@Producto", QStringLiteral("P1")}, {"@UnidadMedida", QString::fromLatin1(c.Unidad)}},
                      {QStringLiteral("@Cantidad")}),
                  QStringList{QString::fromLatin1(c.Cantidad)});
    }
}

// Each procedure recalculates the company's movements: the pending one
// gets its running stock and average cost and is no longer pending.
TEST_F(StockProcedures, TheStockAndCostRecalculationsRecalculateTheMovements)
{
    for (const char* name : {"RecalcularGrupoStocksYCostesPdtes", "RecalcularGrupoStocksYCostes"}) {
        SCOPED_TRACE(name);
        Exec(QStringLiteral("DELETE FROM Movimientos"));
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen, Recalcular, "
                            "PrecioNeto) VALUES (1, 'P1', 'ALM', 0, 10, 10, 4, 1, 3)"));
        Run(name, {{"@Empresa", 1}}, {});
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Recalcular, CosteMedio, Stock FROM Movimientos")),
                  QStringList{"0|3|10"});
    }
}

} // namespace
