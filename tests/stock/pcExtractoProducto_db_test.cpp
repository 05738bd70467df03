// The product stock ledger on a real database, once per backend: pages of
// 2,500 movements with the marker line, the balance after each line
// against a running sum worked out forwards in the test, the exit of a date
// read before its entry, the selection by warehouse (empty: all), the
// totals of a product without movements, "Ir a Fecha" loading pages until
// the date, and the window each origin's document opens in.
#include "stock/pcExtractoProducto.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMemData.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

QDateTime D(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// A movement of product P in a warehouse.
struct TMovLedger {
    QDate Fecha;
    int Tipo;
    int Unidades;
    const char* Almacen = "ALM";
    int Origen = 0;
    const char* Documento = "D";
};

class ExtractoProducto : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'TPV', 1)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P', 'Tornillo'), (1, 'Q', 'Tuerca')"));
    }
    // The movements in the order given (the database numbers them so), in
    // statements of 500 rows.
    void Insert(const std::vector<TMovLedger>& movs)
    {
        for (size_t i = 0; i < movs.size(); i += 500) {
            QStringList filas;
            for (size_t k = i; k < std::min(movs.size(), i + 500); ++k) {
                const TMovLedger& m = movs[k];
                filas << QStringLiteral("(1, 'P', '%1', %2, %3, %4, %3, %5, '%6')")
                             .arg(QLatin1String(m.Almacen), conn->Dialect().DateTimeLiteral(D(m.Fecha)))
                             .arg(m.Tipo)
                             .arg(m.Unidades)
                             .arg(m.Origen)
                             .arg(QLatin1String(m.Documento));
            }
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Cantidad, Origen, "
                                "Documento) VALUES ") +
                 filas.join(u','));
        }
    }
    // The view's lines top to bottom as "date|kind|units|balance" (the
    // marker as "MARCA").
    static QStringList Filas(TkxMemoryDataSet* v)
    {
        QStringList out;
        for (v->First(); !v->Eof(); v->Next()) {
            if (v->FieldByName(QStringLiteral("Fecha"))->IsNull()) {
                out << (v->FieldByName(QStringLiteral("NombreOrigen"))->AsString().startsWith(kExtractoProductoMarca)
                            ? QStringLiteral("MARCA")
                            : QStringLiteral("?"));
                continue;
            }
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(v->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(QStringLiteral("dd/MM")))
                       .arg(v->FieldByName(QStringLiteral("Tipo"))->AsInteger())
                       .arg(v->FieldByName(QStringLiteral("Unidades"))->AsCurrency().ToSqlText())
                       .arg(v->FieldByName(QStringLiteral("Saldo"))->AsCurrency().ToSqlText());
        }
        return out;
    }
    static QString Cab(TpcExtractoProducto& e, const char* campo)
    {
        return e.Cabecera()->FieldByName(QString::fromLatin1(campo))->AsCurrency().ToSqlText();
    }
};

TEST_F(ExtractoProducto, PagesOf2500WithTheMarkerAndTheBalanceAfterEachMovement)
{
    // 6,000 movements, three a day, every fourth an exit, 1 to 7 units.
    std::vector<TMovLedger> movs;
    for (int i = 0; i < 6000; ++i) movs.push_back({QDate(2020, 1, 1).addDays(i / 3), i % 4 == 3 ? 1 : 0, i % 7 + 1});
    Insert(movs);
    // The balance after each movement, summed forwards in date order,
    // entries before exits on one date, then by number (the order given).
    std::vector<size_t> orden(movs.size());
    for (size_t i = 0; i < orden.size(); ++i) orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
        return movs[a].Fecha != movs[b].Fecha ? movs[a].Fecha < movs[b].Fecha : movs[a].Tipo < movs[b].Tipo;
    });
    QStringList esperadas;
    long long saldo = 0;
    for (size_t i : orden) {
        saldo += movs[i].Tipo == 0 ? movs[i].Unidades : -movs[i].Unidades;
        esperadas << QStringLiteral("%1|%2|%3|%4")
                         .arg(movs[i].Fecha.toString(QStringLiteral("dd/MM")))
                         .arg(movs[i].Tipo)
                         .arg(movs[i].Unidades)
                         .arg(saldo);
    }

    TpcExtractoProducto e(nullptr, conn.get());
    e.SetSeleccion(QStringLiteral("P"), QString(), QString(), QDate());
    e.Cargar();
    EXPECT_EQ(Cab(e, "Money3"), QString::number(saldo));
    EXPECT_EQ(e.Cabecera()->FieldByName(QStringLiteral("Texto2"))->AsString(), QStringLiteral("Tornillo"));
    // Each page: the newest lines, the marker above them while more remain.
    const struct {
        int Lineas;
        bool Marca;
    } paginas[] = {{2500, true}, {5000, true}, {6000, false}};
    for (const auto& p : paginas) {
        SCOPED_TRACE(p.Lineas);
        const QStringList filas = Filas(e.Vista());
        ASSERT_EQ(filas.size(), p.Lineas + (p.Marca ? 1 : 0));
        EXPECT_EQ(filas.first() == QLatin1String("MARCA"), p.Marca);
        EXPECT_EQ(e.MasLineasPendientes(), p.Marca);
        EXPECT_EQ(filas.mid(p.Marca ? 1 : 0).join(u' ').toStdString(), esperadas.mid(6000 - p.Lineas).join(u' ').toStdString());
        // The grid stands on the newest line, whose balance is the header's.
        EXPECT_EQ(e.Vista()->RecNo(), e.Vista()->RecordCount());
        e.CargarMas();
    }
}

TEST_F(ExtractoProducto, OneDateReadsTheExitFirstAndAWarehouseNarrowsTheSelection)
{
    Insert({{QDate(2026, 1, 5), 1, 4, "ALM"}, {QDate(2026, 1, 5), 0, 10, "ALM"}, {QDate(2026, 1, 7), 0, 3, "TPV"},
            {QDate(2026, 1, 8), 1, 2, "ALM"}});
    const struct {
        const char* Almacen;
        QStringList Filas;
        const char* Entradas;
        const char* Salidas;
    } casos[] = {
        {"", {"05/01|0|10|10", "05/01|1|4|6", "07/01|0|3|9", "08/01|1|2|7"}, "13", "6"},
        {"ALM", {"05/01|0|10|10", "05/01|1|4|6", "08/01|1|2|4"}, "10", "6"},
        {"TPV", {"07/01|0|3|3"}, "3", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Almacen);
        TpcExtractoProducto e(nullptr, conn.get());
        e.SetSeleccion(QStringLiteral("P"), QString::fromLatin1(c.Almacen), QString(), QDate());
        e.Cargar();
        EXPECT_EQ(Filas(e.Vista()).join(u' ').toStdString(), c.Filas.join(u' ').toStdString());
        EXPECT_EQ(Cab(e, "Money1"), QLatin1String(c.Entradas));
        EXPECT_EQ(Cab(e, "Money2"), QLatin1String(c.Salidas));
        EXPECT_FALSE(e.MasLineasPendientes());
    }
    // A product without movements: totals 0, no lines.
    TpcExtractoProducto vacio(nullptr, conn.get());
    vacio.SetSeleccion(QStringLiteral("Q"), QString(), QString(), QDate());
    vacio.Cargar();
    EXPECT_TRUE(vacio.Vista()->IsEmpty());
    EXPECT_EQ(Cab(vacio, "Money3"), QStringLiteral("0"));
}

TEST_F(ExtractoProducto, GoingToAnOlderDateLoadsPagesUntilItIsReached)
{
    std::vector<TMovLedger> movs;
    for (int i = 0; i < 6000; ++i) movs.push_back({QDate(2010, 1, 1).addDays(i), 0, 1});
    Insert(movs);
    TpcExtractoProducto e(nullptr, conn.get());
    e.SetSeleccion(QStringLiteral("P"), QString(), QString(), QDate());
    e.Cargar();
    // The 1,000th day lies in the third page: every page is loaded and the
    // view stands on that day, whose balance is 1,000.
    ASSERT_TRUE(e.IrAFecha(QDate(2010, 1, 1).addDays(999)));
    EXPECT_FALSE(e.MasLineasPendientes());
    EXPECT_EQ(e.Vista()->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date(), QDate(2010, 1, 1).addDays(999));
    EXPECT_EQ(e.Vista()->FieldByName(QStringLiteral("Saldo"))->AsCurrency().ToSqlText(), QStringLiteral("1000"));
    EXPECT_FALSE(e.IrAFecha(QDate()));
}

TEST_F(ExtractoProducto, TheDocumentOfEachOriginOpensItsWindow)
{
    const struct {
        int Origen;
        const char* Clase;
        const char* Valor;
    } casos[] = {{0, "TqzPR310", "0;E1"}, {1, "TqzPR320", "1;E1"}, {2, "TqzPR335", "E1"}, {3, "TqzPR550", "E1"},
                 {4, "TqzPV302", "E1"},   {5, "TqzVE302", "E1"},   {6, "", ""},            {7, "", ""},
                 {8, "TqzOT002", "2;E1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Origen);
        Exec(QStringLiteral("DELETE FROM Movimientos"));
        Insert({{QDate(2026, 2, 1), 0, 1, "ALM", c.Origen, "E1"}});
        TpcExtractoProducto e(nullptr, conn.get());
        QString abierta, valor;
        e.AbrirModulo = [&](const QString& clase, const Variant& v) {
            abierta = clase;
            QStringList partes;
            for (const Variant& x : v.IsArray() ? v.Elements() : VariantList{v}) partes << x.ToString();
            valor = partes.join(u';');
        };
        e.SetSeleccion(QStringLiteral("P"), QString(), QString(), QDate());
        e.Cargar();
        EXPECT_EQ(e.MostrarDocumento(), *c.Clase != 0);
        EXPECT_EQ(abierta, QLatin1String(c.Clase));
        EXPECT_EQ(valor, QLatin1String(c.Valor));
    }
}

} // namespace
