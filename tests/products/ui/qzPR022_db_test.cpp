// The price list window on both backends, printed to a PDF and read back
// with pdftotext: the tariff's row and the prices worked out from it, a
// product with rows only for another tariff listed once with its own
// price, a unit quantity of 0 skipped for the next one, and a restricted
// product left out for a user without the right. Expected figures were
// worked out with Python's decimal module.
#include "productsWindowsFixture.h"

#include "framework/data/kxProcess.h"
#include "products/ui/qzPR022.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using products::TqzPR022;

class ListadoTarifasWindow : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Producto(QStringLiteral("P2"), QStringLiteral("Dos"), QString(), QStringLiteral("10"));
        Producto(QStringLiteral("P3"), QStringLiteral("Tres"), QString(), QStringLiteral("3"));
        Producto(QStringLiteral("P4"), QStringLiteral("Cuatro"), QString(), QStringLiteral("7"));
        Producto(QStringLiteral("PR"), QStringLiteral("Reservado"), QString(), QStringLiteral("5"), 1);
        Exec(QStringLiteral("UPDATE Productos SET TipoIVA = 'Reducido', UnidadMedidaVenta = 'PACK', UnidadMedidaBase = 'UD' "
                            "WHERE Codigo = 'P4'"));
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 5, TCDto1 = 10, TCDto2 = 5, TCRecargo1 = 0.3, TCRecargo2 = 0.2, "
                            "IPV = 0.1 WHERE Codigo = 'P2'"));
        Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES "
                            "(1, 'P2', 'CAJA', 12), (1, 'P4', 'PACK', 0), (1, 'P4', 'UD', 3)"));
        Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Unidad, PrecioVenta, Dto) VALUES "
                            "(1, 'P2', 'T1', 'CAJA', 10, 15), (1, 'P3', 'T2', NULL, 99, 0)"));
    }
    QTemporaryDir dir;
};

TEST_F(ListadoTarifasWindow, ThePdfShowsEveryProductOnceWithTheTariffsPrices)
{
    auto* w = Open<TqzPR022>(QStringLiteral("TqzPR022"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Listado de Tarifas"));
    products::qzPR022::TqrListadoTarifas* r = w->report;
    r->DesignColumns.Clear();
    for (const char* c : {"_TarifaCodigo", "_TarifaUnidad", "_PrecioVenta", "_Dto", "_PrecioVentaNeto", "_PrecioVentaNetoUnidad",
                          "_PrecioVentaConIVA", "_PrecioVentaNetoConIVA", "_CosteNeto"})
        r->DesignColumns.Add(QString::fromLatin1(c));
    r->DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"));
    r->Options.FindByName(QStringLiteral("Tarifa"))->SetValue(Variant(QStringLiteral("T1")));
    const QString pdf = dir.filePath(QStringLiteral("tarifas.pdf"));
    w->RunFileDialog = [&](TkxReportFileDialog& dlg) {
        dlg.FileName = pdf;
        return true;
    };
    w->StartRun(int(TkxLineReportOutput::lroPDF));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const auto line = [&](const char* code) {
        const QRegularExpression re(QStringLiteral("^.*\\b%1\\s*$").arg(QString::fromLatin1(code)), QRegularExpression::MultilineOption);
        return re.match(text).captured(0).simplified();
    };
    // Tariff, unit, price, discount, net, net a unit, with VAT, net with VAT, net cost (with the levy), code.
    EXPECT_EQ(line("P2"), QStringLiteral("T1 CAJA 10,00 15,00 8,50 0,7083 12,10 10,29 4,875 P2")) << text.toStdString();
    // Only a row of T2: its own price (a discount and a cost of 0 print blank).
    EXPECT_EQ(line("P3"), QStringLiteral("3,00 3,00 3,00 3,63 3,63 P3")) << text.toStdString();
    // Packs of 0 units: the base unit's 3 divides.
    EXPECT_EQ(line("P4"), QStringLiteral("PACK 7,00 7,00 2,3333 7,70 7,70 P4")) << text.toStdString();
    EXPECT_EQ(line("PR"), QString()) << text.toStdString();
}

} // namespace
