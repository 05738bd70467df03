// The VAT book listing on both backends, written as a text file: the
// issued book only; an invoice of two bases shows its header on its first
// line only and "Nº Orden" there alone, so that the header amounts count
// once in the total, which is the database's own sum of the headers; "Solo
// Totales" leaves the detail lines out; the month and quarter columns from
// the book date.
#include "accounting/accountingSchema.h"
#include "framework/data/kxDB.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "tax/ui/qzZEV563.h"
#include "tax/ui/taxUiLibrary.h"

#include <QFile>
#include <QTemporaryDir>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class LibroIVA : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override { return {&tax::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        const QString f1 = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
        const QString f2 = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 5, 12), QTime(0, 0)));
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000001', 'CLIENTE UNO'), "
                            "(1, '43000002', 'CLIENTE DOS'), (1, '40000001', 'PROVEEDOR UNO')"));
        // Issued 1 of two bases (21% and 10%), issued 2 of one; the received
        // invoice 1 is another book's.
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                            "Nombre, NIF, Documento, ImporteFactura) VALUES "
                            "(1, 2026, 1, 1, %1, %1, 0, '43000001', 'CLIENTE UNO', 'B95000001', 'V-1', 1320), "
                            "(1, 2026, 1, 2, %2, %2, 0, '43000002', 'CLIENTE DOS', 'A41000002', 'V-2', 605), "
                            "(1, 2026, 0, 1, %2, %2, 0, '40000001', 'PROVEEDOR UNO', 'B12345674', 'C-9', 99)")
                 .arg(f1, f2));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                            "PorcRE, CuotaRE, PorcDeducible, CuotaDeducible) VALUES "
                            "(1, 2026, 1, 1, 10000, 1000, 21, 210, 0, 0, 100, 0), "
                            "(1, 2026, 1, 1, 20000, 100, 10, 10, 0, 0, 100, 0), "
                            "(1, 2026, 1, 2, 10000, 500, 21, 105, 0, 0, 100, 0), "
                            "(1, 2026, 0, 1, 10000, 90, 10, 9, 0, 0, 100, 9)"));
    }
    void TearDown() override
    {
        masters::RegistroEmpresaActiva() = savedRegistro;
        TkxMainWindowTest::TearDown();
    }
    // The report's text lines, blanks squeezed, empty ones left out.
    QStringList Lineas(TkxQueryLineReport& report)
    {
        const QString path = dir.filePath(QStringLiteral("libro.txt"));
        QFile::remove(path);
        report.Output = TkxLineReportOutput::lroTextFile;
        report.ExportFileName = path;
        report.Execute();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList out;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (!line.simplified().isEmpty()) out << line.simplified();
        return out;
    }
    static QStringList Con(const QStringList& lineas, const QString& texto)
    {
        QStringList out;
        for (const QString& l : lineas)
            if (l.contains(texto)) out << l;
        return out;
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
    QTemporaryDir dir;
};

TEST_F(LibroIVA, TheIssuedBookShowsEachInvoicesHeaderOnceAndCountsItOnce)
{
    tax::qzZEV563::TqrListadoLibroIVA report(nullptr, conn.get(), true);
    const QStringList lineas = Lineas(report);
    // Nº Orden, Fecha, Documento, Cuenta, Nombre, NIF, ImporteFactura, Base,
    // PorcIVA, CuotaIVA, CuotaRE.
    EXPECT_EQ(Con(lineas, QStringLiteral("V-1")),
              QStringList{QStringLiteral("1 03-02-2026 V-1 43000001 CLIENTE UNO B95000001 1320 1000 21 210 0")});
    // The second base: no order number, no header values (its amount 0).
    EXPECT_EQ(Con(lineas, QStringLiteral(" 100 10 10 ")), QStringList{QStringLiteral("0 100 10 10 0")});
    EXPECT_EQ(Con(lineas, QStringLiteral("V-2")),
              QStringList{QStringLiteral("2 12-05-2026 V-2 43000002 CLIENTE DOS A41000002 605 500 21 105 0")});
    EXPECT_TRUE(Con(lineas, QStringLiteral("C-9")).isEmpty());
    // The total of the headers' amounts is the database's sum of the book's
    // headers, not of the joined rows.
    const QStringList sumas = KxQueryRows(*conn,
                                          QStringLiteral("SELECT SUM(ImporteFactura) FROM ZEVFacturasCab WHERE Libro = 1"), true);
    ASSERT_EQ(sumas, QStringList{QStringLiteral("1925")});
    const QStringList total = Con(lineas, QStringLiteral("1925"));
    ASSERT_EQ(total.size(), 1) << lineas.join(u'\n').toStdString();
    EXPECT_TRUE(total[0].endsWith(QStringLiteral("1925 1600 325 0"))) << total[0].toStdString();
}

TEST_F(LibroIVA, OnlyTotalsLeavesTheInvoicesOut)
{
    tax::qzZEV563::TqrListadoLibroIVA report(nullptr, conn.get(), true);
    report.Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(true));
    const QStringList lineas = Lineas(report);
    EXPECT_TRUE(Con(lineas, QStringLiteral("V-1")).isEmpty()) << lineas.join(u'\n').toStdString();
    EXPECT_EQ(Con(lineas, QStringLiteral("1925")).size(), 1) << lineas.join(u'\n').toStdString();
}

TEST_F(LibroIVA, TheMonthAndQuarterComeFromTheBookDate)
{
    tax::qzZEV563::TqrListadoLibroIVA report(nullptr, conn.get(), false);
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Documento"), QStringLiteral("ZEVFacturasCab"));
    report.DesignColumns.Add(QStringLiteral("MesFactura"));
    report.DesignColumns.Add(QStringLiteral("TrimestreFactura"));
    EXPECT_EQ(Con(Lineas(report), QStringLiteral("C-9")), QStringList{QStringLiteral("C-9 5 2")});
}

} // namespace
