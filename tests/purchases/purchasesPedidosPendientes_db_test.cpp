// Stock's question whether other open purchase orders still wait for a
// product, answered with the statement the purchases area gives, on a real
// database, once per backend: only lines of open orders (kind 2, state
// below 2) of products without variants that received less than they
// ordered count, and the order line given is left out.
#include "comprasDbTest.h"

#include "stock/qmStock.h"

#include <gtest/gtest.h>

namespace {

class PedidosPendientes : public ComprasDbTest {
protected:
    // An order header and one line of it.
    void Linea(int tipoDoc, const char* numero, int estado, int linea, const char* producto, const char* cantidad,
               const char* recibida, int dimVariantes = 0)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado) SELECT 1, %1, '%2', %3 "
                                           "WHERE NOT EXISTS (SELECT 1 FROM DocumentosComprasCab WHERE Empresa = 1 AND "
                                           "TipoDoc = %1 AND Numero = '%2')")
                                .arg(tipoDoc)
                                .arg(QLatin1String(numero))
                                .arg(estado));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Cantidad, "
                                           "TotCantRecibida, DimVariantes) VALUES (1, %1, '%2', %3, '%4', %5, %6, %7)")
                                .arg(tipoDoc)
                                .arg(QLatin1String(numero))
                                .arg(linea)
                                .arg(QLatin1String(producto), QLatin1String(cantidad), QLatin1String(recibida))
                                .arg(dimVariantes));
    }
};

TEST_F(PedidosPendientes, OnlyOtherOpenLinesStillToReceiveCount)
{
    Productos({"A", "B", "C", "D", "E", "F", "G", "H", "V"});
    Linea(2, "PC1", 0, 10000, "A", "5", "2");  // open, partly received
    Linea(2, "PC1", 0, 20000, "B", "5", "5");  // fully received
    Linea(2, "PC2", 2, 10000, "C", "5", "0");  // order closed
    Linea(2, "PC3", 1, 10000, "D", "5", "0", 1); // a product with variants
    Linea(1, "PR1", 0, 10000, "E", "5", "0");  // a quote
    Linea(2, "PC3", 1, 20000, "F", "5", "4.5"); // state 1 is still open
    stock::TqzTienePedidosPendientes pendientes(nullptr, conn.get());
    const struct {
        const char* Producto;
        const char* Pedido;
        int Linea;
        bool Pendiente;
    } casos[] = {
        {"A", "", 0, true},
        {"A", "PC1", 10000, false}, // its only line is the one given
        {"A", "PC1", 20000, true},
        {"B", "", 0, false},
        {"C", "", 0, false},
        {"D", "", 0, false},
        {"E", "", 0, false},
        {"F", "", 0, true},
        {"", "", 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(c.Producto), QLatin1String(c.Pedido)).arg(c.Linea).toStdString());
        EXPECT_EQ(pendientes.Execute(1, QString::fromLatin1(c.Producto), QString::fromLatin1(c.Pedido), c.Linea), c.Pendiente);
    }
}

} // namespace
