// The supplier list reports on both backends, as text files: the listing
// (PV020) a line per supplier with its category's, bank's and chosen
// payment account's columns beside it; the purchases of phytosanitary
// products (PV032) a line per delivery-note line with its supplier and
// the product's classes in order, each followed by ";"; the suppliers'
// purchase history (PV031) each line with "Importe (DL)" at its note's rate,
// and only the total lines with "Solo Totales".
#include "purchases/ui/qzPV020.h"
#include "purchases/ui/qzPV031.h"
#include "purchases/ui/qzPV032.h"


#include "purchasesWindowsFixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace purchases;

namespace {

// The supplier reports are run against a small set of stored rows and checked on the text they
// write. The set-up stores two suppliers, one with its category, bank and payment account filled
// in and one with all three null. Each test adds the rows it needs, replaces the report's columns
// with its own and compares what Lines brings back from the file.
class SupplierListings : public PurchasesWindows {
protected:
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO ProveedoresCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'PAP', 'Papeleria')"));
        Exec(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre) VALUES (1, 'B1', 'Banco Norte')"));
        // Supplier 2 keeps its three references null, so a join that demanded a match would drop
        // it from the listing.
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Categoria, Banco, CtaPago) VALUES "
                            "(1, 1, 'Uno', 'PAP', 'B1', 'C2'), (1, 2, 'Dos', NULL, NULL, NULL)"));
        // Two accounts for supplier 1, whose CtaPago names the second: a join by supplier alone
        // would list it twice, once with ES1111.
        Exec(QStringLiteral("INSERT INTO ProveedoresCtaPago (Empresa, Proveedor, Codigo, NumeroCuenta) VALUES "
                            "(1, 1, 'C1', 'ES1111'), (1, 1, 'C2', 'ES2222')"));
    }
    // The report's text output: its lines that name one of the words.
    QStringList Lines(TkxQueryLineReport& report, const QStringList& words)
    {
        const QString path = dir.filePath(QStringLiteral("listado.txt"));
        // A test may call this more than once on the same path, so the earlier file goes first and
        // an old result can't be read as the new one.
        QFile::remove(path);
        report.Output = TkxLineReportOutput::lroTextFile;
        report.ExportFileName = path;
        report.Execute();
        QFile f(path);
        // ASSERT_TRUE would not compile here, as it returns without a value. After a failed open
        // the list comes back empty and the test is already marked as failed.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            for (const QString& w : words)
                if (line.contains(w)) {
                    // Runs of blanks shrink to one space and the ends are trimmed, so column
                    // padding doesn't count and an empty column leaves no trace.
                    out << line.simplified();
                    // A line that holds several of the words is listed once.
                    break;
                }
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(SupplierListings, TheListingJoinsEachSuppliersCategoryBankAndChosenAccount)
{
    qzPV020::TqrProveedores report(nullptr, conn.get());
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Proveedores"));
    report.DesignColumns.Add(QStringLiteral("Descripcion"), QStringLiteral("ProveedoresCategorias"));
    // Nombre is added twice, and the table name tells the bank's from the supplier's.
    report.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Bancos"));
    report.DesignColumns.Add(QStringLiteral("NumeroCuenta"), QStringLiteral("ProveedoresCtaPago"));
    EXPECT_EQ(Lines(report, {QStringLiteral("Uno"), QStringLiteral("Dos")}), (QStringList{"Uno Papeleria Banco Norte ES2222", "Dos"}));
}

TEST_F(SupplierListings, PhytosanitaryPurchasesListEachNoteLineWithItsClasses)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Azufre'), (1, 'P2', 'Abono')"));
    // Stored out of order on purpose: the expected A1;B7;T2; can't come from the order of
    // insertion.
    for (const char* c : {"T2", "A1", "B7"})
        Exec(QStringLiteral("INSERT INTO ProductosClasificacionFitosanitarios (Empresa, Producto, ClasificacionFitosanitario) VALUES "
                            "(1, 'P1', '%1')")
                 .arg(QString::fromLatin1(c)));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor) VALUES (1, 'AC1', 1), (1, 'AC2', 2)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad) VALUES "
                        "(1, 'AC1', 10000, 'P1', 5), (1, 'AC2', 10000, 'P2', 3)"));
    qzPV032::TqrLineReport report(nullptr, conn.get());
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Numero"), QStringLiteral("AlbaranesComprasCab"));
    report.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Proveedores"));
    report.DesignColumns.Add(QStringLiteral("Producto"), QStringLiteral("AlbaranesComprasLin"));
    report.DesignColumns.Add(QStringLiteral("ClasificacionFitosanitario"));
    // P2 has no class, yet its line must still appear, with nothing after the product.
    EXPECT_EQ(Lines(report, {QStringLiteral("AC1"), QStringLiteral("AC2")}), (QStringList{"AC1 Uno P1 A1;B7;T2;", "AC2 Dos P2"}));
}

TEST_F(SupplierListings, TheHistoryShowsEachLinesAmountAtItsNotesRateAndOnlyTotalsWhenAsked)
{
    // Company 2 repeats product P1 and supplier 1, so a join or filter that forgot Empresa would
    // show up as extra lines or as AC9.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Azufre'), (2, 'P1', 'Azufre')"));
    Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (2, 1, 'Uno')"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, ComProveedor, Cotizacion) VALUES "
                        "(1, 'AC1', 1, 1.5), (1, 'AC2', 2, 1.2345), (2, 'AC9', 1, 1)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) VALUES "
                        "(1, 'AC1', 10000, 'P1', 5, 100), (1, 'AC2', 10000, 'P1', 3, 123.4567), (2, 'AC9', 10000, 'P1', 1, 7)"));
    qzPV031::TqrLineReport report(nullptr, conn.get());
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Numero"), QStringLiteral("AlbaranesComprasCab"));
    report.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Proveedores"));
    report.DesignColumns.Add(QStringLiteral("Producto"), QStringLiteral("AlbaranesComprasLin"));
    report.DesignColumns.Add(QStringLiteral("_ImporteDL"));
    // Only this column is totalled: 100 + 123.4567 = 223.4567. The 7 of company 2 would make it
    // 230.4567.
    report.DesignColumns.Add(QStringLiteral("Importe"), QStringLiteral("AlbaranesComprasLin"))->Total = true;
    // 100 x 1.5 = 150; 123.4567 x 1.2345 = 152.40729615, kept to four
    // decimals (the text file writes the amounts unformatted).
    EXPECT_EQ(Lines(report, {QStringLiteral("AC")}), (QStringList{"AC1 Uno P1 150 100", "AC2 Dos P1 152,4073 123,4567"}));
    // Searched with the decimal comma the file uses. Neither detail line contains this text, so
    // the single match is the total line.
    EXPECT_EQ(Lines(report, {QStringLiteral("223,4567")}).size(), 1);
    // Only the total of the amounts.
    report.Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(true));
    // With the option off these words would match three lines, the two notes and the total.
    EXPECT_EQ(Lines(report, {QStringLiteral("AC"), QStringLiteral("223,4567")}).size(), 1);
    // Shows that the one line left is not a note's.
    EXPECT_EQ(Lines(report, {QStringLiteral("AC")}), QStringList());
}

} // namespace
