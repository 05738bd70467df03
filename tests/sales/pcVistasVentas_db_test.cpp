// The sales views, once per backend: the totals of each document by VAT and
// surcharge rate, kept by every write of the lines (insert, update, delete,
// a line moved to another document); the customers' totals by state at the
// document's exchange rate; a rebuild that computes them again from the
// lines, and a failing one that leaves the old view as it was.
#include "sales/pcVistasVentas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "stock/stockSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

class SalesViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        RegisterLibraries({&sales::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, SalesTables());
        });
        Session().CurrentCompany = 1;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    void Line(const char* numero, int linea, const char* iva, const char* importe, const char* conIva, int empresa = 1)
    {
        // The note first, when it is not there yet.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) SELECT %1, '%2' WHERE NOT EXISTS "
                                           "(SELECT 1 FROM AlbaranesVentasCab WHERE Empresa = %1 AND Numero = '%2')")
                                .arg(empresa)
                                .arg(QString::fromLatin1(numero)));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteConIVA, "
                                           "ImporteSuplidos, ImporteCoste) VALUES (%1, '%2', %3, %4, 0, %5, %6, 1, 2)")
                                .arg(empresa)
                                .arg(QString::fromLatin1(numero))
                                .arg(linea)
                                .arg(QString::fromLatin1(iva), QString::fromLatin1(importe), QString::fromLatin1(conIva)));
    }
    // The totals of the notes as the find window reads them (sum and lines).
    QStringList NoteTotals()
    {
        return Rows(QStringLiteral("SELECT Empresa, Numero, IVA, Sum(Importe) AS I, Sum(ImporteConIVA) AS C, Sum(Suplidos) AS S, Sum(Coste) AS K, "
                                   "Sum(NumMovi) AS N FROM VistaAlbaranesVentasTotales GROUP BY Empresa, Numero, IVA ORDER BY Empresa, Numero, IVA"));
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(SalesViewsTest, DocumentTotalsFollowEveryWriteOfTheLines)
{
    Line("A1", 1, "21", "10.50", "12.705");
    CreateViews(*conn, SalesViews());
    const QStringList first{"1|A1|21|10.5|12.705|1|2|1"};
    EXPECT_EQ(NoteTotals(), first);
    Line("A1", 2, "21", "4.50", "5.445");
    Line("A1", 3, "10", "1", "1.1");
    Line("A2", 1, "21", "7", "8.47");
    Line("A1", 1, "21", "99", "99", 2);
    EXPECT_EQ(NoteTotals(), (QStringList{"1|A1|10|1|1.1|1|2|1", "1|A1|21|15|18.15|2|4|2", "1|A2|21|7|8.47|1|2|1",
                                         "2|A1|21|99|99|1|2|1"}));
    // A line that changes its rate, one moved to another note, one deleted.
    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasLin SET IVA = 10 WHERE Empresa = 1 AND Numero = 'A1' AND Linea = 2"));
    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasLin SET Numero = 'A2', Linea = 9 WHERE Empresa = 1 AND Numero = 'A1' AND Linea = 3"));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 2"));
    EXPECT_EQ(NoteTotals(), (QStringList{"1|A1|10|4.5|5.445|1|2|1", "1|A1|21|10.5|12.705|1|2|1", "1|A2|10|1|1.1|1|2|1",
                                         "1|A2|21|7|8.47|1|2|1"}));
    // The last line of a note gone, the note has no totals.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Numero = 'A2'"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM VistaAlbaranesVentasTotales WHERE Numero = 'A2'")), QStringList{"0"});
}

TEST_F(SalesViewsTest, CustomerTotalsAreAtTheDocumentsRate)
{
    // Amounts exact in binary: the rate is a floating column.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Estado, Cotizacion) "
                                       "VALUES (1, 'A1', 7, 0, 1.5), (1, 'A2', 7, 0, 1), (1, 'A3', 7, 2, 1)"));
    Line("A1", 1, "21", "10", "12.5");
    Line("A2", 1, "21", "5", "6.25");
    Line("A3", 1, "21", "1", "1.25");
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, VenCliente, Estado, Cotizacion) "
                                       "VALUES (1, 1, 'P1', 7, 0, 1), (1, 2, 'P1', 7, 0, 2)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, "
                                       "ImporteConIVA, ImporteSuplidos, ImporteCoste) VALUES (1, 1, 'P1', 1, 21, 0, 3, 3.75, 0, 1), "
                                       "(1, 2, 'P1', 1, 21, 0, 4, 4.75, 0.5, 1), (1, 2, 'P1', 2, 21, 5.2, 1, 1.25, 0, 1)"));
    CreateViews(*conn, SalesViews());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, VenCliente, Estado, Importe, ImporteSuplidos, ImporteConIVA, Coste, NumMovi "
                                  "FROM VistaAlbaranesVentasClientes ORDER BY Estado")),
              (QStringList{"1|7|0|20|2.5|25|4|2", "1|7|2|1|1|1.25|2|1"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Estado, Importe, ImporteSuplidos, ImporteConIVA, Coste, NumMovi "
                                  "FROM VistaDocumentosVentasClientes ORDER BY TipoDoc")),
              (QStringList{"1|0|3|0|3.75|1|1", "2|0|10|1|12|2|2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Numero, IVA, RE, Importe, NumMovi FROM VistaDocumentosVentasTotales "
                                  "ORDER BY TipoDoc, RE")),
              (QStringList{"1|P1|21|0|3|1", "2|P1|21|0|4|1", "2|P1|21|5.2|1|1"}));
}

TEST_F(SalesViewsTest, ARebuildComputesAgainAndAFailedOneKeepsTheOldView)
{
    Line("A1", 1, "21", "10", "12.1");
    CreateViews(*conn, SalesViews());
    for (const TkxViewDecl& view : SalesViews()) {
        SCOPED_TRACE(view.Name.toStdString());
        // A view whose SELECT cannot run is not created, and the old one stays.
        TkxViewDecl broken = view;
        broken.Select.replace(ViewSumMoney(QStringLiteral("Importe")), ViewSumMoney(QStringLiteral("NoSuchColumn")));
        broken.Select.replace(ViewSumMoney(QStringLiteral("L.Importe*C.Cotizacion")), ViewSumMoney(QStringLiteral("L.NoSuchColumn")));
        ASSERT_NE(broken.Select, view.Select);
        const QString count = QStringLiteral("SELECT count(*) FROM ") + view.Name;
        const QStringList before = Rows(count);
        EXPECT_THROW(RebuildView(*conn, broken), EkxBase);
        EXPECT_EQ(Rows(count), before);
        EXPECT_NO_THROW(RebuildView(*conn, view));
        EXPECT_EQ(Rows(count), before);
    }
    // A rebuild computes the totals from the lines as they are.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM VistaAlbaranesVentasTotales"));
    for (const TkxViewDecl& view : SalesViews()) RebuildView(*conn, view);
    EXPECT_EQ(NoteTotals(), QStringList{"1|A1|21|10|12.1|1|2|1"});
    Line("A1", 2, "21", "1", "1.21");
    EXPECT_EQ(NoteTotals(), QStringList{"1|A1|21|11|13.31|2|4|2"});
}

} // namespace

// The units still to serve that sales gives stock's view: the lines of open
// orders (kind 2, state 0) per company, warehouse, product and variant, with
// their count; quotes, served orders and lines without a product never.
TEST_F(SalesViewsTest, PendingToServeSumsTheOpenOrdersLines)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Estado) VALUES "
                                       "(1, 2, 'P1', 0), (1, 2, 'P2', 1), (1, 1, 'Q1', 0), (2, 2, 'P1', 0)"));
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen, Atributo1, Unidades) VALUES "
        "(1, 2, 'P1', 1, 'X', 'A1', NULL, 5), (1, 2, 'P1', 2, 'X', 'A1', NULL, 3), (1, 2, 'P1', 3, 'X', 'A1', 'ROJO', 2), "
        "(1, 2, 'P1', 4, 'X', 'A2', NULL, 1), (1, 2, 'P1', 5, NULL, 'A1', NULL, 9), (1, 2, 'P2', 1, 'X', 'A1', NULL, 7), "
        "(1, 1, 'Q1', 1, 'X', 'A1', NULL, 11), (2, 2, 'P1', 1, 'X', 'A1', NULL, 13)"));
    CreateViews(*conn, {stock::View(QStringLiteral("VistaProductosPdtServir"))});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Almacen, Producto, COALESCE(Atributo1, '-') AS A, Unidades, Lineas FROM "
                                  "VistaProductosPdtServir ORDER BY Empresa, Almacen, Producto, A")),
              (QStringList{"1|A1|X|-|8|2", "1|A1|X|ROJO|2|1", "1|A2|X|-|1|1", "2|A1|X|-|13|1"}));
}
