// "Detalle Stock Pdt. Servir" on a real database, once per backend, written
// to a PDF and read back with pdftotext: the lines of the product's sales
// orders whose header is in state 0 only, of every warehouse or the one
// given; quotes and other products never.
#include "salesWindowsStage.h"

#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "framework/data/kxSchema.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/qzPR002P.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestConnection.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Opens the window through the module factory with a product and a warehouse as its input, runs
// its report to a PDF and looks for the order numbers in the text. SetUp points the shared
// connection settings at the test database, since the report does not use the fixture's
// connection, and TearDown puts them back. Each case goes through the whole path with a window and
// a file of its own.
class DetallePdtServir : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, sales::SalesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" DetallePdtServir"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // The report reads through a connection of its own.
        savedSettings = DBSettings();
        // This comes after the copy above is taken; the other way round, TearDown would restore
        // the test's own settings.
        KxPointSettingsAtTestDatabase(db);
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Mesa'), (1, 'P2', 'Silla')"));
    }
    void TearDown() override
    {
        // DBSettings is shared state that outlives the fixture, so without this a later test would
        // inherit this database.
        DBSettings() = savedSettings;
        MastersWindows::TearDown();
    }
    TkxConnectionSettings savedSettings;
};

TEST_F(DetallePdtServir, OnlyTheOrdersInState0OfTheProduct)
{
    // Orders (TipoDoc 2) in states 0, 1 and 0, and a quote (TipoDoc 1).
    Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, Estado) VALUES "
                        "(1, 2, 'SO1', 1, 0), (1, 2, 'SO2', 1, 1), (1, 2, 'SO3', 1, 0), (1, 1, 'SQ1', 1, 0)"));
    // SO1 also has a line of P2, so choosing the right orders is not enough: the lines must be
    // filtered by product too. SO3 is the only one in warehouse A2, which is why asking for A1
    // leaves just SO1.
    Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Almacen) VALUES "
                        "(1, 2, 'SO1', 1, 'P1', 'A1'), (1, 2, 'SO1', 2, 'P2', 'A1'), (1, 2, 'SO2', 1, 'P1', 'A1'), "
                        "(1, 2, 'SO3', 1, 'P1', 'A2'), (1, 1, 'SQ1', 1, 'P1', 'A1')"));
    const struct {
        const char* Almacen;
        QStringList Pedidos;
    } casos[] = {{"", {"SO1", "SO3"}}, {"A1", {"SO1"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Almacen);
        auto* w = dynamic_cast<sales::TqzPR002P*>(CreateModule(QStringLiteral("TqzPR002P")));
        ASSERT_NE(w, nullptr);
        // Product first, then warehouse; the input is set before ShowModule, so the window has it
        // when it opens.
        w->Link().InputValue = VarArrayOf({Variant(QStringLiteral("P1")), Variant(QString::fromLatin1(c.Almacen))});
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), QStringLiteral("Detalle Stock Pdt. Servir"));
        // The columns are fixed here because the checks search the printed text for order numbers
        // and product codes.
        w->report->DesignColumns.Clear();
        for (const char* campo : {"Numero", "Producto", "Almacen"})
            w->report->DesignColumns.Add(QString::fromLatin1(campo), QStringLiteral("DocumentosVentasLin"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("servir.pdf"));
        // This stands in for the file dialog, giving the name and accepting. It holds pdf by
        // reference, so the run has to happen within this turn of the loop.
        w->RunFileDialog = [&](TkxReportFileDialog& dlg) {
            dlg.FileName = pdf;
            return true;
        };
        w->StartRun(int(TkxLineReportOutput::lroPDF));
        ASSERT_TRUE(QFile::exists(pdf));
        // The final dash sends the text to standard output, where Output picks it up.
        const QString text = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
        QStringList vistos;
        // The numbers are gathered in the order of this list, so the order of the printed lines is
        // not checked.
        for (const char* numero : {"SO1", "SO2", "SO3", "SQ1"})
            if (text.contains(QString::fromLatin1(numero))) vistos << QString::fromLatin1(numero);
        EXPECT_EQ(vistos, c.Pedidos) << text.toStdString();
        // P2 could only come from the second line of SO1, an order that is itself listed.
        EXPECT_FALSE(text.contains(QStringLiteral("P2"))) << text.toStdString();
        FreeModule(w);
        QApplication::processEvents();
    }
}

} // namespace
