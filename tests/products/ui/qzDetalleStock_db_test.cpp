// The detail lists of a stock figure on a real database, once per backend,
// written to a PDF and read back with pdftotext. "Detalle Stock Pdt.
// Recibir": the lines of the product's purchase orders whose header is not
// in state 2, of every warehouse when none is given and of the one given
// otherwise; quotes and other products never. "Detalle Stock Producto" with
// a date filter that ends at a date: the movements up to that date, of
// every batch.
#include "productsWindowsFixture.h"

#include "framework/data/kxDialect.h"
#include "framework/reports/kxQueryLineReport.h"
#include "products/ui/qzDetalleStock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace products;

namespace {

class DetalleStock : public ProductsWindowsTest {
protected:
    // The report of the window written to a PDF: its text.
    QString Pdf(TkxModuleLinesReport* w, TkxQueryLineReport* report, const QString& tabla, const QStringList& campos)
    {
        report->DesignColumns.Clear();
        for (const QString& campo : campos) report->DesignColumns.Add(campo, tabla);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("detalle.pdf"));
        w->RunFileDialog = [&](TkxReportFileDialog& dlg) {
            dlg.FileName = pdf;
            return true;
        };
        w->StartRun(int(TkxLineReportOutput::lroPDF));
        EXPECT_TRUE(QFile::exists(pdf));
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }
};

TEST_F(DetalleStock, ThePendingReceiptsListTheOpenPurchaseOrdersOfTheProduct)
{
    Producto(QStringLiteral("P1"), QStringLiteral("Mesa"));
    Producto(QStringLiteral("P2"), QStringLiteral("Silla"));
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Central'), (1, 'A2', 'Norte')"));
    // Orders (TipoDoc 2) in states 0, 2 and 1, and a quote (TipoDoc 1).
    Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado) VALUES "
                        "(1, 2, 'PO1', 0), (1, 2, 'PO2', 2), (1, 2, 'PO3', 1), (1, 1, 'PQ1', 0)"));
    Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen) VALUES "
                        "(1, 2, 'PO1', 1, 'P1', 'A1'), (1, 2, 'PO1', 2, 'P2', 'A1'), (1, 2, 'PO2', 1, 'P1', 'A1'), "
                        "(1, 2, 'PO3', 1, 'P1', 'A2'), (1, 1, 'PQ1', 1, 'P1', 'A1')"));
    const struct {
        const char* Almacen;
        QStringList Pedidos;
    } casos[] = {{"", {"PO1", "PO3"}}, {"A1", {"PO1"}}, {"A2", {"PO3"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Almacen);
        auto* w = dynamic_cast<TqzPR002R*>(CreateModule(QStringLiteral("TqzPR002R")));
        ASSERT_NE(w, nullptr);
        w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("P1")), Variant(QString::fromLatin1(c.Almacen))});
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), QStringLiteral("Detalle Stock Pdt. Recibir"));
        const QString text = Pdf(w, w->report, QStringLiteral("DocumentosComprasLin"),
                                 {QStringLiteral("Numero"), QStringLiteral("Producto"), QStringLiteral("Almacen")});
        QStringList vistos;
        for (const char* numero : {"PO1", "PO2", "PO3", "PQ1"})
            if (text.contains(QString::fromLatin1(numero))) vistos << QString::fromLatin1(numero);
        EXPECT_EQ(vistos, c.Pedidos) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("P2"))) << text.toStdString();
        FreeModule(w);
        QApplication::processEvents();
    }
}

TEST_F(DetalleStock, TheProductsMovementsUpToADateOfEveryBatch)
{
    Producto(QStringLiteral("P1"), QStringLiteral("Mesa"));
    Producto(QStringLiteral("P2"), QStringLiteral("Silla"));
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Central')"));
    const struct {
        const char* Producto;
        const char* Documento;
        QDate Fecha;
        const char* Lote;
    } movs[] = {{"P1", "D-MAR", QDate(2026, 3, 31), "L1"}, {"P1", "D-FEB", QDate(2026, 2, 10), "L2"},
                {"P1", "D-ABR", QDate(2026, 4, 1), "L1"},  {"P2", "D-OTRO", QDate(2026, 3, 1), "L1"}};
    for (const auto& m : movs)
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Unidades, Documento, NumeroSerie) "
                            "VALUES (1, '%1', 'A1', %2, 0, 1, '%3', '%4')")
                 .arg(QLatin1String(m.Producto), conn->Dialect().DateTimeLiteral(QDateTime(m.Fecha, QTime(0, 0))),
                      QLatin1String(m.Documento), QLatin1String(m.Lote)));
    auto* w = dynamic_cast<TqzPR002S*>(CreateModule(QStringLiteral("TqzPR002S")));
    ASSERT_NE(w, nullptr);
    w->Producto = QStringLiteral("P1");
    w->Fecha = QStringLiteral("..31/03/2026");
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Detalle Stock Producto"));
    const QString text = Pdf(w, w->report, QStringLiteral("Movimientos"), {QStringLiteral("Documento"), QStringLiteral("NumeroSerie")});
    QStringList vistos;
    for (const char* doc : {"D-FEB", "D-MAR", "D-ABR", "D-OTRO"})
        if (text.contains(QString::fromLatin1(doc))) vistos << QString::fromLatin1(doc);
    EXPECT_EQ(vistos, (QStringList{"D-FEB", "D-MAR"})) << text.toStdString();
    FreeModule(w);
}

} // namespace
