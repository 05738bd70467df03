// The database of the tests that write stock-moving lines at random or from
// several programs: the stock tables with the stock library's row triggers,
// and the warehouses ALM, TPV and CEN of company 1.
#pragma once

#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"

class StockTotalesDatabase : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        CreateRowTriggers(*conn);
        for (const char* almacen : {"ALM", "TPV", "CEN"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
    }
    void AltaProducto(const QString& codigo)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Producto')").arg(codigo));
    }
};
