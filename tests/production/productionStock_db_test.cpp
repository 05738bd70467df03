// What production gives stock, on a real database once per backend, every
// figure worked out by hand from a few orders: what launched orders still
// consume and produce of a product in a warehouse (TqzGetStockProduccion and
// the stock tab's reader over the same views), the locations of a batch on
// the pallets of the output lines that made it, and a database of the
// version before the orders' lines upgraded with them.
#include "production/productionLibrary.h"
#include "production/qmProduccion.h"

#include "app/appLibrary.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "stock/qmStockAlmacenes.h"
#include "stock/stockPaletsProduccion.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace production;

namespace {

std::string J(const QStringList& l) { return l.join(u'|').toStdString(); }

class ProduccionStock : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &production::Library()});
        conn = KxConnectTestDatabase(db);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    void Crear()
    {
        CreateTables(*conn, DeclaredTables());
        CreateViews(*conn, DeclaredViews());
    }
    void Exec(const QString& sql) { KxExecWithDates(*conn, sql); }
    // Orders of company 1 (OP1 launched, OP2 planned, OP3 closed) and a
    // launched one of company 2, with their components and outputs.
    void Ordenes()
    {
        Exec(QStringLiteral("INSERT INTO OrdenesProduccionCab (Empresa, Numero, Estado, CodConjunto, AlmacenProduccion, Cantidad) VALUES "
                            "(1, 'OP1', 1, 'P5', 'A1', 10), (1, 'OP2', 0, 'P5', 'A1', 50), (1, 'OP3', 2, 'P5', 'A1', 9), "
                            "(2, 'OP1', 1, 'P5', 'A1', 10)"));
        Exec(QStringLiteral("INSERT INTO OrdenesProduccionCon (Empresa, Numero, Linea, Producto, Almacen, CantNecesaria, CantConsumida) "
                            "VALUES (1, 'OP1', 1, 'P1', 'A1', 8, 2), (1, 'OP1', 2, 'P1', 'A1', 3.5, 0), "
                            "(1, 'OP1', 3, 'P3', 'A2', 5, 7), (1, 'OP2', 1, 'P1', 'A1', 100, 0), (1, 'OP3', 1, 'P1', 'A1', 40, 0), "
                            "(2, 'OP1', 1, 'P1', 'A1', 50, 0)"));
        Exec(QStringLiteral("INSERT INTO OrdenesProduccionEnt (Empresa, Numero, Linea, Producto, Almacen, CantidadNecesaria, Cantidad, "
                            "CantidadRechazo) VALUES (1, 'OP1', 1, 'P5', 'A1', 10, 3, 1), (1, 'OP2', 1, 'P5', 'A1', 50, 0, 0), "
                            "(1, 'OP3', 1, 'P5', 'A1', 9, 9, 0)"));
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// Only launched orders count, per company, product and warehouse; the
// needed less consumed (or made and rejected), never below 0; a blank
// product or warehouse reads nothing.
TEST_F(ProduccionStock, WhatLaunchedOrdersStillConsumeAndProduce)
{
    Crear();
    Ordenes();
    TqzGetStockProduccion lector(nullptr, conn.get());
    const struct {
        int Empresa;
        const char* Producto;
        const char* Almacen;
        const char* Salida;
        const char* Entrada;
    } casos[] = {
        {1, "P1", "A1", "9.5", "0"}, // 8 - 2 + 3.5 - 0
        {1, "P3", "A2", "0", "0"},   // consumed more than needed
        {1, "P5", "A1", "0", "6"},   // 10 - (3 + 1)
        {1, "P1", "A2", "0", "0"},   {1, "P1", " ", "0", "0"}, {1, " ", "A1", "0", "0"}, {2, "P1", "A1", "50", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Producto) + "/" + c.Almacen + "/" + std::to_string(c.Empresa));
        lector.Execute(c.Empresa, QString::fromLatin1(c.Producto), QString::fromLatin1(c.Almacen));
        EXPECT_EQ(lector.PdteSalida(), *Money::FromSqlText(QString::fromLatin1(c.Salida)));
        EXPECT_EQ(lector.PdteEntrada(), *Money::FromSqlText(QString::fromLatin1(c.Entrada)));
    }

    // The stock tab reads the same figures over the same views.
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (1, 'A1', 'Central', 1), (1, 'A2', 'Norte', 1)"));
    stock::TqzGetStockAlmacenes almacenes(nullptr, conn.get());
    QStringList filas;
    for (const char* producto : {"P1", "P5"})
        for (const stock::TStockAlmacen& a : almacenes.Execute(1, QString::fromLatin1(producto)))
            filas << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(producto), a.Almacen, a.PdtesSalida.ToSqlText(), a.PdteEntrada.ToSqlText());
    EXPECT_EQ(J(filas), "P1 A1 9.5 0|P1 A2 0 0|P5 A1 0 6|P5 A2 0 0");
}

// The distinct locations of the pallets of the output lines that made the
// batch (of the product, in the warehouse, with that expiry date or none),
// not those of the order's other lines.
TEST_F(ProduccionStock, TheLocationsOfABatchOnItsPallets)
{
    Crear();
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionCab (Empresa, Numero, Estado, CodConjunto, AlmacenProduccion) VALUES "
                        "(1, 'OP1', 2, 'P5', 'A1'), (1, 'OP6', 1, 'P5', 'A1'), (1, 'OP7', 1, 'P6', 'A1'), (2, 'OP1', 1, 'P5', 'A1')"));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionEnt (Empresa, Numero, Linea, Producto, Almacen, NumeroSerie, FechaCaducidad) VALUES "
                        "(1, 'OP1', 1, 'P5', 'A1', 'L1', '2027-01-31 00:00:00'), (1, 'OP1', 2, 'P5', 'A1', 'L2', '2027-02-28 00:00:00'), "
                        "(1, 'OP6', 1, 'P5', 'A1', 'L1', '2027-01-31 00:00:00'), (1, 'OP6', 2, 'P5', 'A1', 'LN', NULL), "
                        "(1, 'OP6', 3, 'P5', 'A2', 'L1', '2027-01-31 00:00:00'), (1, 'OP7', 1, 'P6', 'A1', 'L1', '2027-01-31 00:00:00'), "
                        "(2, 'OP1', 1, 'P5', 'A1', 'L1', '2027-01-31 00:00:00')"));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionPalets (Empresa, Numero, Linea, NumeroOrden, SSCC, Ubicacion) VALUES "
                        "(1, 'OP1', 1, 1, '1', 'R1-02'), (1, 'OP1', 1, 2, '2', 'R1-01'), (1, 'OP1', 1, 3, '3', 'R1-02'), "
                        "(1, 'OP1', 2, 1, '4', 'R9-09'), (1, 'OP6', 1, 1, '5', 'R2-05'), (1, 'OP6', 2, 1, '6', 'R3-03'), "
                        "(1, 'OP6', 3, 1, '7', 'Y'), (1, 'OP7', 1, 1, '8', 'X'), (2, 'OP1', 1, 1, '9', 'Z')"));
    const struct {
        const char* Almacen;
        const char* Lote;
        QDate Caducidad;
        const char* Ubicaciones;
    } casos[] = {
        {"A1", "L1", QDate(2027, 1, 31), "R1-01|R1-02|R2-05"},
        {"A1", "L2", QDate(2027, 2, 28), "R9-09"},
        {"A1", "LN", QDate(), "R3-03"},
        {"A1", "L1", QDate(2027, 3, 31), ""},
        {"A2", "L1", QDate(2027, 1, 31), "Y"},
    };
    TkxQuery query(nullptr);
    query.SetConnection(conn.get());
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Almacen) + "/" + c.Lote);
        stock::PrepararUbicacionesLote(query, {QString::fromLatin1(c.Almacen), QStringLiteral("P5"), QString::fromLatin1(c.Lote), c.Caducidad});
        RerunQuery(query);
        QStringList ubicaciones;
        for (query.First(); !query.Eof(); query.Next()) ubicaciones << query.FieldByName(QStringLiteral("Ubicacion"))->AsString();
        EXPECT_EQ(J(ubicaciones), c.Ubicaciones);
        query.Close();
    }
}

// A database of the version before the orders' lines: its orders stay and
// the upgrade brings the lines, the pallets, the supply orders and the
// views over them.
TEST_F(ProduccionStock, AnOlderDatabaseUpgradedGetsTheOrdersLines)
{
    constexpr int anterior = 62;
    ASSERT_GT(app::kDatabaseVersion, anterior);
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([&](const TkxTableDecl& t) { return t.Version > anterior; });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, anterior);
    CreateTables(*conn, tables);
    KxCreateRowTriggersUpTo(*conn, anterior);
    app::WriteVersion(*conn, anterior, 0);
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionCab (Empresa, Numero, Estado, CodConjunto, AlmacenProduccion, Cantidad) VALUES "
                        "(1, 'OP1', 1, 'P5', 'A1', 10)"));

    KxUpgradeTestDatabase(db);

    Exec(QStringLiteral("INSERT INTO OrdenesProduccionCon (Empresa, Numero, Linea, Producto, Almacen, CantNecesaria, CantConsumida) "
                        "VALUES (1, 'OP1', 1, 'P1', 'A1', 8, 2)"));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionEnt (Empresa, Numero, Linea, Producto, Almacen, CantidadNecesaria, Cantidad) "
                        "VALUES (1, 'OP1', 1, 'P5', 'A1', 10, 4)"));
    Exec(QStringLiteral("INSERT INTO OrdenesProduccionPalets (Empresa, Numero, Linea, NumeroOrden, Ubicacion) VALUES (1, 'OP1', 1, 1, 'R1')"));
    Exec(QStringLiteral("INSERT INTO OrdenesAprovisionamiento (Empresa, Numero, CodProducto, Cantidad) VALUES (1, 'A1', 'P1', 3)"));
    TqzGetStockProduccion lector(nullptr, conn.get());
    lector.Execute(1, QStringLiteral("P1"), QStringLiteral("A1"));
    EXPECT_EQ(lector.PdteSalida(), Money::FromInt(6));
    lector.Execute(1, QStringLiteral("P5"), QStringLiteral("A1"));
    EXPECT_EQ(lector.PdteEntrada(), Money::FromInt(6));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Almacen, CantProducida FROM VistaOrdenesProduccionEnt")),
              QStringList{"OP1|A1|4"});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Estado FROM OrdenesAprovisionamiento")), QStringList{"0"});
}

} // namespace
