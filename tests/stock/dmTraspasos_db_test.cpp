// Warehouse transfers on a real database, once per backend: the amount and
// the checks of a transfer line, the stamps of its header, and the stock
// movements the database keeps for its lines (an exit from the origin
// warehouse and an entry into the destination).
#include "stock/dmTraspasos.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSession.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// The parse result is dereferenced unchecked, so the text must be a number that FromSqlText
// accepts.
Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Each test starts with warehouses ALM and TPV, product P1 and two datasets, one for headers and
// one for lines, all rows under company 1. No transfer exists until a test calls Cabecera or
// Linea.
class Traspasos : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        for (const char* code : {"ALM", "TPV"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(code)));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Producto')"));
        cab = Make<TdcTraspasosProductosCab>();
        lin = Make<TdcTraspasosProductosLin>();
    }
    void TearDown() override
    {
        // Both datasets are released before the base fixture is torn down, in the reverse order of
        // their creation.
        lin.reset();
        cab.reset();
        StockDatabase::TearDown();
    }
    TField* L(const char* campo) { return lin->FieldByName(QString::fromLatin1(campo)); }
    // A new line in memory: quantity, units, price, unit of measure and its factor.
    void Linea(const char* cantidad, const char* unidades, const char* precio, const char* unidad = "",
               const char* factor = "0")
    {
        // The record is left pending: the caller must Post or Cancel it. The key values T1 and
        // 10000 are fixed, so a stored line has to be deleted before another one is posted.
        lin->AppendRecord();
        L("Numero")->SetAsString(QStringLiteral("T1"));
        L("Linea")->SetAsInteger(10000);
        L("Producto")->SetAsString(QStringLiteral("P1"));
        L("AlmacenOrigen")->SetAsString(QStringLiteral("ALM"));
        L("AlmacenDestino")->SetAsString(QStringLiteral("TPV"));
        L("Cantidad")->SetAsCurrency(D(cantidad));
        L("Unidades")->SetAsCurrency(D(unidades));
        L("Precio")->SetAsCurrency(D(precio));
        // With no unit given the field is not assigned at all, while the factor is always written,
        // 0 by default.
        if (*unidad) L("UnidadMedida")->SetAsString(QString::fromLatin1(unidad));
        L("CantPorUnidadMedida")->SetAsCurrency(D(factor));
    }
    // The header T1, stored.
    void Cabecera()
    {
        cab->AppendRecord();
        cab->FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("T1"));
        cab->FieldByName(QStringLiteral("Centro"))->SetAsString(QStringLiteral("CEN"));
        cab->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        cab->Post();
    }
    // "Almacen|Tipo|Origen|Documento|DocumentoLin|Unidades" of the movements.
    QStringList Movimientos()
    {
        // Sorting by Tipo first puts the entry (0) ahead of the exit (1), so the destination TPV
        // comes before ALM in the expected lists.
        return KxQueryRows(*conn, QStringLiteral("SELECT Almacen, Tipo, Origen, Documento, DocumentoLin, Unidades FROM Movimientos "
                                                 "ORDER BY Tipo, Almacen"));
    }

    std::unique_ptr<TdcTraspasosProductosCab> cab;
    std::unique_ptr<TdcTraspasosProductosLin> lin;
};

TEST_F(Traspasos, TheLineAmountIsQuantityByPriceAndTheNetPricePerStockUnit)
{
    struct Caso {
        const char* cantidad;
        const char* unidades;
        const char* precio;
        const char* unidad;
        const char* factor;
        const char* importe;
        const char* neto;
    };
    // Importe is Cantidad by Precio and keeps its sign: -2 × 5 = -10. PrecioNeto has no sign
    // (price -3 gives 3) and is per stock unit: 6 a box of 12 gives 0.5. With factor 0 the price
    // is taken as it is, so 2 boxes with 5 units still give 6, not 12 / 5.
    const Caso casos[] = {
        {"3", "3", "1.3333", "", "0", "3.9999", "1.3333"},
        {"-2", "-2", "5", "", "0", "-10", "5"},
        {"2", "2", "-3", "", "0", "-6", "3"},
        {"2", "24", "6", "CAJA", "12", "12", "0.5"},
        {"2", "5", "6", "CAJA", "0", "12", "6"},
        {"0", "0", "6", "", "0", "0", "7"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cantidad);
        Linea(c.cantidad, c.unidades, c.precio, c.unidad, c.factor);
        // A marker that no calculated case expects. Only the row with quantity 0 must still show
        // 7, which proves that PrecioNeto is left untouched there.
        L("PrecioNeto")->SetAsCurrency(D("7"));
        lin->CalcImporte();
        EXPECT_EQ(L("Importe")->AsCurrency(), D(c.importe));
        EXPECT_EQ(L("PrecioNeto")->AsCurrency(), D(c.neto));
        lin->Cancel();
    }
}

TEST_F(Traspasos, ALineIsCheckedBeforeItIsStored)
{
    Cabecera();
    struct Caso {
        const char* nombre;
        const char* cantidad;
        const char* unidades;
        const char* precio;
        const char* unidad;
        const char* factor;
        const char* destino;
        const char* error; // empty: stored
    };
    // Quantity and units must both be 0 or both be filled, and with a factor they must agree: 2
    // boxes of 12 are 24 units, so 20 is refused and 24 is stored.
    const Caso casos[] = {
        {"negative price", "1", "1", "-1", "", "0", "TPV", "Precio: No puede ser Negativo"},
        {"units without quantity", "0", "5", "1", "", "0", "TPV", "Unidades: Valor Incorrecto"},
        {"quantity without units", "5", "0", "1", "", "0", "TPV", "Unidades: Valor Incorrecto"},
        {"units not those of the quantity", "2", "20", "1", "CAJA", "12", "TPV", "Unidades: Valor Incorrecto"},
        {"no destination", "1", "1", "1", "", "0", "", "No puede quedarse sin rellenar."},
        {"both quantities 0", "0", "0", "1", "", "0", "TPV", ""},
        {"units of the quantity", "2", "24", "1", "CAJA", "12", "TPV", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A case that was stored leaves T1/10000 behind. This SQL goes past the dataset, which is
        // therefore selected again with a null key.
        Exec(QStringLiteral("DELETE FROM TraspasosProductosLin"));
        lin->SelectByPK(Variant());
        Linea(c.cantidad, c.unidades, c.precio, c.unidad, c.factor);
        // Linea always fills in TPV, so an empty destination has to be cleared afterwards.
        if (!*c.destino) L("AlmacenDestino")->Clear();
        QString error;
        try {
            lin->Post();
        } catch (const EkxBase& e) {
            error = e.Message();
            // A refused Post leaves the line pending, and it is dropped before the next case
            // appends its own.
            lin->Cancel();
        }
        if (*c.error) EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        else EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Without the checks the same line is stored.
    Exec(QStringLiteral("DELETE FROM TraspasosProductosLin"));
    // The flag lasts only for this test, because SetUp makes a new dataset each time.
    lin->NoValidar = true;
    Linea("1", "1", "-1");
    EXPECT_NO_THROW(lin->Post());
}

TEST_F(Traspasos, TheHeaderIsStampedWhenStored)
{
    // Set before the header is posted, since Operador is expected to take this number. Cabecera
    // fills in neither Serie nor Estado, yet 1 and 0 are expected.
    Session().CurrentUserNumber = 7;
    Cabecera();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Serie, Operador, Estado FROM TraspasosProductosCab")),
              QStringList{QStringLiteral("T1|1|7|0")});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab WHERE FechaCreado IS NOT NULL AND "
                                                "FechaActualizado IS NOT NULL")),
              QStringList{QStringLiteral("1")});
}

// A line stands in the stock as an exit from its origin and an entry into
// its destination, through its changes and until it or its transfer goes.
TEST_F(Traspasos, TheDatabaseKeepsTheMovementsOfTheLines)
{
    // Triggers act only on later writes, so they are created before the header and the line.
    CreateRowTriggers(*conn);
    Cabecera();
    Linea("5", "5", "2");
    lin->CalcImporte();
    lin->Post();
    // Both movements carry a positive 5; the direction is in Tipo, not in the sign.
    EXPECT_EQ(Movimientos(), (QStringList{QStringLiteral("TPV|0|2|T1|10000|5"), QStringLiteral("ALM|1|2|T1|10000|5")}));

    lin->Edit();
    L("Cantidad")->SetAsCurrency(D("3"));
    L("Unidades")->SetAsCurrency(D("3"));
    lin->Post();
    // Still two rows, now with 3: a change to the line replaces its figures and adds no correcting
    // movement.
    EXPECT_EQ(Movimientos(), (QStringList{QStringLiteral("TPV|0|2|T1|10000|3"), QStringLiteral("ALM|1|2|T1|10000|3")}));

    // Only the header is written, by SQL and past the datasets, so the new date can reach the two
    // movements only through the database.
    Exec(QStringLiteral("UPDATE TraspasosProductosCab SET Fecha = %1")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 9), QTime(0, 0)))));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Fecha = %1")
                                     .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 9), QTime(0, 0))))),
              QStringList{QStringLiteral("2")});

    lin->Delete();
    EXPECT_TRUE(Movimientos().isEmpty());

    Linea("1", "1", "2");
    lin->Post();
    EXPECT_EQ(Movimientos().size(), 2);
    // This time the rows go by SQL, lines before header, without the line dataset's Delete.
    Exec(QStringLiteral("DELETE FROM TraspasosProductosLin"));
    Exec(QStringLiteral("DELETE FROM TraspasosProductosCab"));
    EXPECT_TRUE(Movimientos().isEmpty());
}

} // namespace
