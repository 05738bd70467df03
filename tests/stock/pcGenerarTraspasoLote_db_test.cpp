// The transfer of a batch that the batch inventory generates, on a real
// database, once per backend: the header of the user's centre numbered by
// the transfers' counter of its series (3: TC0007 → TC0008), one line of
// the product with its name, batch and expiry date, whose movements the
// database writes (out of ALM, into NORTE). A quantity of 0, an unknown
// product and an exit beyond the stock each stop with their message and
// leave no header, no line and the counter as it was.
#include "traspasosDatabase.h"

#include "stock/pcGenerarTraspasoLote.h"

using namespace stock;

namespace {

class GenerarTraspasoLote : public TraspasosDatabase {
protected:
    TTraspasoLote Datos(const char* producto, const char* cantidad)
    {
        TTraspasoLote d;
        d.Fecha = QDate(2026, 3, 10);
        d.Producto = QString::fromLatin1(producto);
        d.Cantidad = D(cantidad);
        d.Lote = QStringLiteral("L1");
        d.FechaCaducidad = QDateTime(QDate(2027, 6, 30), QTime(0, 0));
        d.AlmacenOrigen = QStringLiteral("ALM");
        d.AlmacenDestino = QStringLiteral("NORTE");
        return d;
    }
    QString Contador() { return Unidas(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 15 AND Serie = 3")); }
};

TEST_F(GenerarTraspasoLote, WritesTheHeaderAndTheLineOfTheBatch)
{
    Mover("P", "ALM", 0, "10", 1);
    QString numero;
    EXPECT_EQ(Intentar([&] { numero = stock::GenerarTraspasoLote(*conn, Datos("P", "4")); }), QString());
    EXPECT_EQ(numero, QStringLiteral("TC0008"));
    EXPECT_EQ(Contador(), QStringLiteral("TC0008"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Serie, Centro, AlmacenOrigen, AlmacenDestino FROM TraspasosProductosCab WHERE Empresa = 1")),
              QStringList{"TC0008|3|CEN|ALM|NORTE"});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Descripcion, Unidades, Cantidad, NumeroSerie, AlmacenOrigen, AlmacenDestino "
                                   "FROM TraspasosProductosLin WHERE Empresa = 1")),
              QStringList{"10000|P|Producto P|4|4|L1|ALM|NORTE"});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Almacen, Tipo, Unidades FROM Movimientos WHERE Empresa = 1 AND Origen = 2 ORDER BY Tipo")),
              (QStringList{"NORTE|0|4", "ALM|1|4"}));
}

TEST_F(GenerarTraspasoLote, ARefusalLeavesNoTransfer)
{
    Mover("P", "ALM", 0, "10", 1);
    const struct {
        const char* Caso;
        const char* Producto;
        const char* Cantidad;
        const char* Mensaje;
    } casos[] = {{"no quantity", "P", "0", "Debe rellenar el campo Cantidad"},
                 {"an exit beyond the stock", "P", "50", "Stock Insuficiente"},
                 {"an unknown product", "NOEXISTE", "1", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        const QString mensaje = Intentar([&] { stock::GenerarTraspasoLote(*conn, Datos(c.Producto, c.Cantidad)); });
        EXPECT_FALSE(mensaje.isEmpty());
        EXPECT_TRUE(mensaje.contains(QString::fromLatin1(c.Mensaje))) << mensaje.toStdString();
        EXPECT_EQ(Unidas(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")), QStringLiteral("0"));
        EXPECT_EQ(Unidas(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin")), QStringLiteral("0"));
        EXPECT_EQ(Contador(), QStringLiteral("TC0007"));
        EXPECT_FALSE(conn->InTransaction());
    }
}

} // namespace
