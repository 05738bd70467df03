// The purchase totals on both backends: the totals of each delivery note
// and of each quote and order by VAT and surcharge rate are kept by the
// writes of the lines, and after every operation on the lines and their
// headers they equal a GROUP BY over the lines computed here; a supplier's
// totals count a note in a foreign currency at Importe x Cotizacion, its
// own totals at its Importe; the recalculations' "Rebuild" of each view
// computes it again and creates one the database lacks, with its status
// text.
#include "purchases/pcVistasCompras.h"

#include "app/pcRecalculos.h"
#include "framework/data/kxDialect.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

class VistasCompras : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        CreateViews(c, PurchasesViews());
    }
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" VistasCompras"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        // The suppliers the documents name.
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles'), (1, 102, 'Sobres')");
    }
    // The rows of a kept view and the GROUP BY over its lines, every number
    // as Money text.
    QStringList Guardadas(const char* vista, const char* grupo)
    {
        return Filas(QStringLiteral("SELECT %1, Importe, %2, ImporteConIVA, NumMovi FROM %3 ORDER BY %1")
                         .arg(QLatin1String(grupo), QLatin1String(strcmp(vista, "VistaAlbaranesComprasTotales") ? "ImporteSuplidos" : "Suplidos"),
                              QLatin1String(vista))
                         .toUtf8()
                         .constData());
    }
    QStringList Agrupadas(const char* tabla, const char* grupo)
    {
        const TkxDialect& d = conn->Dialect();
        return Filas(QStringLiteral("SELECT %1, %2 AS I, %3 AS S, %4 AS C, COUNT(*) AS N FROM %5 GROUP BY %1 ORDER BY %1")
                         .arg(QLatin1String(grupo), d.SumMoney(QStringLiteral("Importe")), d.SumMoney(QStringLiteral("ImporteSuplidos")),
                              d.SumMoney(QStringLiteral("ImporteConIVA")), QLatin1String(tabla))
                         .toUtf8()
                         .constData());
    }
    void Comparar()
    {
        EXPECT_EQ(Guardadas("VistaAlbaranesComprasTotales", "Empresa, Numero, IVA, RE"),
                  Agrupadas("AlbaranesComprasLin", "Empresa, Numero, IVA, RE"));
        EXPECT_EQ(Guardadas("VistaDocumentosComprasTotales", "Empresa, TipoDoc, Numero, IVA, RE"),
                  Agrupadas("DocumentosComprasLin", "Empresa, TipoDoc, Numero, IVA, RE"));
    }
};

TEST_F(VistasCompras, TheKeptTotalsFollowEveryOperationOnTheLines)
{
    const char* pasos[] = {
        "INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Cotizacion) VALUES (1, 'C1', 101, 1), (1, 'C2', 101, 1)",
        "INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, ComProveedor) VALUES (1, 1, 'P1', 101), (1, 2, 'P1', 101)",
        "INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteSuplidos, ImporteConIVA) VALUES "
        "(1, 'C1', 10000, 21, 0, 100, 0, 121), (1, 'C1', 20000, 21, 0, 0.0001, 5, 0.0001), (1, 'C1', 30000, 10, 1.4, 50, 0, 55.7), "
        "(1, 'C2', 10000, 21, 0, 12345678901234.5678, 0, 12345678901234.5678)",
        "INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, ImporteConIVA) VALUES "
        "(1, 1, 'P1', 10000, 21, 0, 10, 12.1), (1, 2, 'P1', 10000, 21, 0, 20, 24.2), (1, 2, 'P1', 20000, 4, 0, 3.33, 3.46)",
        "UPDATE AlbaranesComprasLin SET Importe = 90, ImporteConIVA = 108.9 WHERE Numero = 'C1' AND Linea = 10000",
        "UPDATE AlbaranesComprasLin SET IVA = 10, RE = 1.4 WHERE Numero = 'C1' AND Linea = 20000",
        "UPDATE DocumentosComprasLin SET IVA = 21 WHERE TipoDoc = 2 AND Linea = 20000",
        // Each column the totals read changed alone, and a line moved to
        // another document of its kind and back.
        "UPDATE AlbaranesComprasLin SET ImporteSuplidos = 7 WHERE Numero = 'C1' AND Linea = 10000",
        "UPDATE AlbaranesComprasLin SET ImporteConIVA = 60 WHERE Numero = 'C1' AND Linea = 30000",
        "UPDATE AlbaranesComprasLin SET RE = 0.5 WHERE Numero = 'C1' AND Linea = 30000",
        "UPDATE DocumentosComprasLin SET Importe = 21 WHERE TipoDoc = 2 AND Linea = 10000",
        "UPDATE DocumentosComprasLin SET ImporteSuplidos = 2 WHERE TipoDoc = 2 AND Linea = 10000",
        "UPDATE DocumentosComprasLin SET ImporteConIVA = 25.41 WHERE TipoDoc = 2 AND Linea = 10000",
        "UPDATE DocumentosComprasLin SET RE = 0.5 WHERE TipoDoc = 2 AND Linea = 20000",
        "UPDATE DocumentosComprasLin SET TipoDoc = 1 WHERE TipoDoc = 2 AND Linea = 20000",
        "UPDATE DocumentosComprasLin SET TipoDoc = 2, RE = 0 WHERE TipoDoc = 1 AND Linea = 20000",
        "UPDATE AlbaranesComprasLin SET Numero = 'C2' WHERE Numero = 'C1' AND Linea = 30000",
        "UPDATE AlbaranesComprasLin SET Numero = 'C1', Importe = 50 WHERE Numero = 'C2' AND Linea = 30000",
        "UPDATE DocumentosComprasLin SET Cantidad = 4, CantRecibida = 1, TotCantRecibida = 3 WHERE TipoDoc = 2",
        "UPDATE AlbaranesComprasCab SET Numero = 'C3' WHERE Numero = 'C2'",
        "DELETE FROM AlbaranesComprasLin WHERE Numero = 'C1' AND Linea = 30000",
        "DELETE FROM DocumentosComprasCab WHERE TipoDoc = 1",
        "DELETE FROM AlbaranesComprasCab WHERE Numero = 'C1'",
    };
    for (const char* paso : pasos) {
        SCOPED_TRACE(paso);
        Exec(paso);
        Comparar();
    }
    // What is left: the note renumbered, the order.
    EXPECT_EQ(Rows("SELECT Numero FROM VistaAlbaranesComprasTotales"), QStringList{"C3"});
    EXPECT_EQ(Filas("SELECT TipoDoc, Numero, IVA, Importe, NumMovi FROM VistaDocumentosComprasTotales"), QStringList{"2|P1|21|24.33|2"});
}

// A change of a line's quantities alone (what a receipt writes on the
// order's lines) leaves the kept totals as they are: a row of them put
// wrong on purpose stays wrong until a column they read changes.
TEST_F(VistasCompras, AChangeOfColumnsTheTotalsDoNotReadLeavesThemAlone)
{
    Exec("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, ComProveedor) VALUES (1, 2, 'P1', 101)");
    Exec("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, ImporteConIVA) VALUES "
         "(1, 2, 'P1', 10000, 21, 0, 10, 12.1)");
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Cotizacion) VALUES (1, 'C1', 101, 1)");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteConIVA) VALUES (1, 'C1', 10000, 21, 0, 7, 8.47)");
    Exec("UPDATE VistaDocumentosComprasTotales SET Importe = 999");
    Exec("UPDATE VistaAlbaranesComprasTotales SET Importe = 999");
    Exec("UPDATE DocumentosComprasLin SET Cantidad = 4, CantRecibida = 1, TotCantRecibida = 3, Descripcion = 'x'");
    Exec("UPDATE AlbaranesComprasLin SET Cantidad = 4, CantPdte = 1, Descripcion = 'x'");
    EXPECT_EQ(Rows("SELECT Importe FROM VistaDocumentosComprasTotales"), QStringList{"999"});
    EXPECT_EQ(Rows("SELECT Importe FROM VistaAlbaranesComprasTotales"), QStringList{"999"});
    Exec("UPDATE DocumentosComprasLin SET Importe = 11");
    Exec("UPDATE AlbaranesComprasLin SET Importe = 8");
    Comparar();
}

// A note in dollars at 0.9: its own totals in dollars, the supplier's in
// the company's currency.
TEST_F(VistasCompras, ASupplierCountsANoteInAForeignCurrencyAtItsRate)
{
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Estado, Cotizacion) VALUES (1, 'C1', 101, 0, 0.9), "
         "(1, 'C2', 101, 0, 1)");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteSuplidos, ImporteConIVA) VALUES "
         "(1, 'C1', 10000, 21, 0, 100, 10, 121), (1, 'C2', 10000, 21, 0, 50, 0, 60.5)");
    Exec("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, ComProveedor, Estado, Cotizacion) VALUES (1, 2, 'P1', 101, 1, 2)");
    Exec("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, ImporteConIVA) VALUES "
         "(1, 2, 'P1', 10000, 21, 0, 10, 12.1)");
    EXPECT_EQ(Filas("SELECT Numero, Importe, Suplidos, ImporteConIVA FROM VistaAlbaranesComprasTotales ORDER BY Numero"),
              (QStringList{"C1|100|10|121", "C2|50|0|60.5"}));
    // 100 x 0.9 + 50; 10 x 0.9; 121 x 0.9 + 60.5.
    EXPECT_EQ(Filas("SELECT ComProveedor, Estado, Importe, ImporteSuplidos, ImporteConIVA, NumMovi FROM VistaAlbaranesComprasProveedores"),
              QStringList{"101|0|140|9|169.4|2"});
    EXPECT_EQ(Filas("SELECT ComProveedor, TipoDoc, Estado, Importe, ImporteConIVA, NumMovi FROM VistaDocumentosComprasProveedores"),
              QStringList{"101|2|1|20|24.2|1"});
}

// Each of the four "Rebuild" of the purchases' row computes its view again
// and creates it where the database has none, saying what it does.
TEST_F(VistasCompras, TheRebuildsMakeEachViewAgainAndCreateAMissingOne)
{
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Cotizacion) VALUES (1, 'C1', 101, 1)");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteConIVA) VALUES (1, 'C1', 10000, 21, 0, 7, 8.47)");
    // The kept totals and the supplier's view are gone, as in a database
    // whose views were dropped.
    Exec("DROP TABLE VistaAlbaranesComprasTotales");
    Exec("DROP VIEW VistaAlbaranesComprasProveedores");
    QStringList textos;
    app::RecalculationStatusHook() = [&](const QString& texto) {
        if (!texto.isEmpty()) textos << texto;
    };
    for (const char* vista : {"VistaAlbaranesComprasTotales", "VistaAlbaranesComprasProveedores", "VistaDocumentosComprasTotales",
                              "VistaDocumentosComprasProveedores"})
        app::RunRecalculation(QStringLiteral("Rebuild") + QLatin1String(vista), *conn);
    app::RecalculationStatusHook() = nullptr;
    EXPECT_EQ(textos, (QStringList{"Regenerar VistaAlbaranesComprasTotales", "Regenerar VistaAlbaranesComprasProveedores",
                                   "Regenerar VistaDocumentosComprasTotales", "Regenerar VistaDocumentosComprasProveedores"}));
    EXPECT_EQ(Filas("SELECT Numero, Importe, NumMovi FROM VistaAlbaranesComprasTotales"), QStringList{"C1|7|1"});
    EXPECT_EQ(Filas("SELECT ComProveedor, Importe FROM VistaAlbaranesComprasProveedores"), QStringList{"101|7"});
    // Kept again: a new line counts.
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteConIVA) VALUES (1, 'C1', 20000, 21, 0, 3, 3.63)");
    Comparar();
}

} // namespace
