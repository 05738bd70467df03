// Purchase invoices on a real database, once per backend: a new invoice's
// defaults; its total (net 100, VAT 21, withholding 15, financing 2,
// outlays 5 make 109, whatever the special levy holds; at a rate of 0.333
// a total of 100.01 is 33.30 in the company's currency at two decimals);
// navigation by the number as text; the VAT rows and note links go with
// their invoice; an invoice's lines are one row per invoiced note and line,
// a note without lines included, and cannot be changed.
#include "purchases/dmFacturasCompras.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

using FacturasCompras = ComprasDbTest;

TEST_F(FacturasCompras, ANewInvoiceAndItsTotals)
{
    auto fra = Make<TdcFacturasCompras>();
    fra->SelectAll();
    fra->Append();
    EXPECT_EQ(F(*fra, "Estado")->AsInteger(), 0);
    EXPECT_EQ(F(*fra, "Cotizacion")->AsFloat(), 1.0);
    EXPECT_EQ(F(*fra, "FechaCreado")->AsDateTime(), QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
    EXPECT_EQ(F(*fra, "FechaActualizado")->AsDateTime(), QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
    const struct {
        const char *neto, *iva, *irpf, *finan, *suplidos, *ipv;
        double cotizacion;
        const char *total, *totalDL;
    } casos[] = {
        {"100", "21", "15", "2", "5", "0", 1, "109", "109"},
        {"100", "21", "15", "2", "5", "7.5", 1, "109", "109"},
        {"100.01", "0", "0", "0", "0", "0", 0.333, "100.01", "33.3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ipv);
        F(*fra, "ImporteNeto")->SetAsCurrency(M(c.neto));
        F(*fra, "ImporteIVA")->SetAsCurrency(M(c.iva));
        F(*fra, "ImporteIRPF")->SetAsCurrency(M(c.irpf));
        F(*fra, "ImporteFinan")->SetAsCurrency(M(c.finan));
        F(*fra, "ImporteSuplidos")->SetAsCurrency(M(c.suplidos));
        F(*fra, "ImporteIPV")->SetAsCurrency(M(c.ipv));
        F(*fra, "Cotizacion")->SetAsFloat(c.cotizacion);
        EXPECT_EQ(F(*fra, "CALImporteTotal")->AsCurrency(), M(c.total));
        EXPECT_EQ(F(*fra, "CALImporteTotalDL")->AsCurrency(), M(c.totalDL));
    }
}

// From 99 no next invoice when the others are 100 to 200: 99 sorts after
// them as text.
TEST_F(FacturasCompras, NavigationComparesTheNumbersAsText)
{
    Exec("INSERT INTO FacturasCompras (Empresa, Numero) VALUES (1, '100'), (1, '200'), (1, '99')");
    auto fra = Make<TdcFacturasCompras>();
    ASSERT_TRUE(fra->Navigate(3));
    EXPECT_EQ(F(*fra, "Numero")->AsString(), QStringLiteral("99"));
    EXPECT_FALSE(fra->Navigate(2));
    ASSERT_TRUE(fra->Navigate(1));
    EXPECT_EQ(F(*fra, "Numero")->AsString(), QStringLiteral("200"));
}

TEST_F(FacturasCompras, TheLinesOfAnInvoiceAreEveryNoteWithItsLinesReadOnly)
{
    Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
    Productos({"P1", "P2", "P3"});
    Exec("INSERT INTO FacturasCompras (Empresa, Numero) VALUES (1, 'F1'), (1, 'F2')");
    Exec("INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA) VALUES (1, 'F1', 'GEN', 100, 21, 21)");
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero) VALUES (1, 'C1'), (1, 'C2'), (1, 'C3')");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto) VALUES (1, 'C1', 10000, 'P1'), (1, 'C1', 20000, 'P2'), "
         "(1, 'C3', 10000, 'P3')");
    Exec("INSERT INTO FacturasComprasAlba (Empresa, Numero, NumAlbaran) VALUES (1, 'F1', 'C1'), (1, 'F1', 'C2'), (1, 'F2', 'C3')");
    TqcFacturasComprasLineas lineas(nullptr, conn.get());
    lineas.Open(QStringLiteral("F1"));
    TkxQuery* q = lineas.GetQuery();
    QStringList filas;
    for (q->First(); !q->Eof(); q->Next())
        filas << q->FieldByName(QStringLiteral("NumAlbaran"))->AsString() + u'|' + q->FieldByName(QStringLiteral("Producto"))->AsString();
    filas.sort();
    EXPECT_EQ(filas, (QStringList{"C1|P1", "C1|P2", "C2|"}));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NumAlbaran"))->DisplayLabel(), QString::fromUtf8("Albarán"));
    q->First();
    EXPECT_THROW(q->Edit(), EAbort);
    EXPECT_THROW(q->Delete(), EAbort);
    // The VAT rows and note links go with their invoice.
    Exec("DELETE FROM FacturasCompras WHERE Numero = 'F1'");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FacturasComprasIVA"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT Numero, NumAlbaran FROM FacturasComprasAlba"), QStringList{"F2|C3"});
}

} // namespace
