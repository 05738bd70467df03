// The VAT book listing on both backends, written as a text file: the
// issued book only; an invoice of two bases shows its header on its first
// line only and "Nº Orden" there alone, so that the header amounts count
// once in the total, which is the database's own sum of the headers; "Solo
// Totales" leaves the detail lines out; the month and quarter columns from
// the book date. The paid listing lists the book's payments with their
// invoices; the cash-basis comparison sets each cash-basis invoice's VAT
// lines beside its payments, the sums kept to the company (another
// company's invoice of the same key counts nowhere).
#include "accounting/accountingSchema.h"
#include "framework/data/kxDB.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "tax/ui/qzZEV563.h"
#include "tax/ui/qzZEV572.h"
#include "tax/ui/qzZEV574.h"
#include "tax/ui/taxUiWindows.h"
#include "framework/windows/kxModulsFactory.h"

#include <QFile>
#include <QTemporaryDir>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class LibroIVA : public TkxTaxWindowsTest {
protected:
    void SetUp() override
    {
        TkxTaxWindowsTest::SetUp();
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

// Received cash-basis invoices 7 (1.210,00 = 1.000,00 + 210,00, paid
// 605,00 and 121,00) and 8 (2.420,00, nothing paid), the general invoice 9
// with a payment, an issued cash-basis invoice 7 collected, and company 2's
// received invoice 7 with its own lines and payment.
class LibroIVACaja : public LibroIVA {
protected:
    void SetUp() override
    {
        LibroIVA::SetUp();
        const QString f = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        const QString p1 = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 4, 15), QTime(0, 0)));
        const QString p2 = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 8, 1), QTime(0, 0)));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                            "Nombre, Documento, ImporteFactura) VALUES "
                            "(1, 2026, 0, 7, %1, %1, 7, '40000001', 'PROVEEDOR UNO', 'C-7', 1210), "
                            "(1, 2026, 0, 8, %1, %1, 7, '40000001', 'PROVEEDOR UNO', 'C-8', 2420), "
                            "(1, 2026, 0, 9, %1, %1, 0, '40000001', 'PROVEEDOR UNO', 'C-99', 121), "
                            "(1, 2026, 1, 7, %1, %1, 7, '43000001', 'CLIENTE UNO', 'V-7', 363), "
                            "(2, 2026, 0, 7, %1, %1, 7, '40000001', 'OTRA EMPRESA', 'X-7', 5000)")
                 .arg(f));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                            "PorcRE, CuotaRE, PorcDeducible, CuotaDeducible) VALUES "
                            "(1, 2026, 0, 7, 10000, 1000, 21, 210, 0, 0, 100, 210), "
                            "(1, 2026, 0, 8, 10000, 1000, 21, 210, 0, 0, 100, 210), "
                            "(1, 2026, 0, 8, 20000, 1000, 21, 210, 0, 0, 100, 210), "
                            "(1, 2026, 0, 9, 10000, 100, 21, 21, 0, 0, 100, 21), "
                            "(1, 2026, 1, 7, 10000, 300, 21, 63, 0, 0, 100, 0), "
                            "(2, 2026, 0, 7, 10000, 4000, 21, 840, 5.2, 160, 100, 0)"));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, Base, IVA, "
                            "Medio) VALUES "
                            "(1, 2026, 0, 7, 10000, %1, 605, 500, 105, 1), "
                            "(1, 2026, 0, 7, 20000, %2, 121, 100, 21, 1), "
                            "(1, 2026, 0, 9, 10000, %1, 121, 100, 21, 1), "
                            "(1, 2026, 1, 7, 10000, %1, 363, 300, 63, 1), "
                            "(2, 2026, 0, 7, 10000, %1, 5000, 4000, 1000, 1)")
                 .arg(p1, p2));
    }
};

TEST_F(LibroIVACaja, ThePaidListingListsTheBooksPaymentsWithTheirInvoices)
{
    tax::qzZEV572::TqrListadoLibroIVA report(nullptr, conn.get(), false);
    const QStringList lineas = Lineas(report);
    // Nº Orden, Documento, Cuenta, Nombre, NIF, ImporteFactura, Fecha,
    // Importe, Base, IVA, Medio: the invoice's order number on its first
    // payment only.
    EXPECT_EQ(Con(lineas, QStringLiteral("C-7 ")),
              (QStringList{QStringLiteral("1 C-7 40000001 PROVEEDOR UNO 1210 15-04-2026 605 500 105 Cheque"),
                           QStringLiteral("C-7 40000001 PROVEEDOR UNO 1210 01-08-2026 121 100 21 Cheque")}))
        << lineas.join(u'\n').toStdString();
    EXPECT_EQ(Con(lineas, QStringLiteral("C-99")).size(), 1);
    // Not paid, another book's, another company's.
    for (const char* fuera : {"C-8", "V-7", "X-7", "C-9 "})
        EXPECT_TRUE(Con(lineas, QString::fromLatin1(fuera)).isEmpty()) << fuera;
    // The totals are the database's sums of the company's received book's payments.
    const QStringList sumas = KxQueryRows(*conn,
                                          QStringLiteral("SELECT SUM(Importe) AS i, SUM(Base) AS b, SUM(IVA) AS v FROM ZEVFacturasIVACaja "
                                                         "WHERE Empresa = 1 AND Libro = 0"),
                                          true);
    ASSERT_EQ(sumas, QStringList{QStringLiteral("847|700|147")});
    EXPECT_EQ(Con(lineas, QStringLiteral(" 847 700 147")).size(), 1) << lineas.join(u'\n').toStdString();

    // The month and quarter are the payment's.
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Documento"), QStringLiteral("ZEVFacturasCab"));
    report.DesignColumns.Add(QStringLiteral("MesFactura"));
    report.DesignColumns.Add(QStringLiteral("TrimestreFactura"));
    report.DesignColumns.Add(QStringLiteral("_BASECONIVA"));
    EXPECT_EQ(Con(Lineas(report), QStringLiteral("C-7")),
              (QStringList{QStringLiteral("C-7 4 2 605"), QStringLiteral("C-7 8 3 121")}));
}

TEST_F(LibroIVACaja, TheCashBasisComparisonSetsEachInvoicesLinesBesideItsPayments)
{
    tax::qzZEV574::TqrListadoLibroIVA report(nullptr, conn.get(), false);
    const QStringList lineas = Lineas(report);
    // Nº Orden, Fecha, Documento, Cuenta, Nombre, ImporteFactura, the book's
    // total, bases and quotas, the paid ones, the differences.
    EXPECT_EQ(Con(lineas, QStringLiteral("C-7")),
              QStringList{QStringLiteral("1 02-03-2026 C-7 40000001 PROVEEDOR UNO 1210 1210 1000 210 726 600 126 484 400 84")})
        << lineas.join(u'\n').toStdString();
    // Nothing paid: the paid columns and the differences empty (the text
    // file writes an empty amount as 0; a difference against nothing paid
    // would be 2420).
    EXPECT_EQ(Con(lineas, QStringLiteral("C-8")),
              QStringList{QStringLiteral("2 02-03-2026 C-8 40000001 PROVEEDOR UNO 2420 2420 2000 420 0 0 0 0 0 0")})
        << lineas.join(u'\n').toStdString();
    // Only the cash-basis kind of this book and company.
    for (const char* fuera : {"C-99", "V-7", "X-7", "C-9 "})
        EXPECT_TRUE(Con(lineas, QString::fromLatin1(fuera)).isEmpty()) << fuera;
    // The paid total is the database's own sum of those invoices' payments.
    const QStringList pagado = KxQueryRows(*conn,
                                           QStringLiteral("SELECT SUM(c.Importe) FROM ZEVFacturasIVACaja c JOIN ZEVFacturasCab f "
                                                          "ON f.Empresa = c.Empresa AND f.Ejercicio = c.Ejercicio AND "
                                                          "f.Libro = c.Libro AND f.Numero = c.Numero WHERE f.Empresa = 1 "
                                                          "AND f.Libro = 0 AND f.Tipo = 7"),
                                           true);
    ASSERT_EQ(pagado, QStringList{QStringLiteral("726")});
    EXPECT_EQ(Con(lineas, QStringLiteral(" 3630 3630 3000 630 726 600 126 484 400 84")).size(), 1)
        << lineas.join(u'\n').toStdString();
}

TEST_F(LibroIVACaja, TheCollectedComparisonIsTheIssuedBooksAndTitledSo)
{
    auto* window = dynamic_cast<tax::TqzZEV575*>(CreateModule(QStringLiteral("TqzZEV575")));
    ASSERT_NE(window, nullptr);
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{window};
    ASSERT_NE(window->report, nullptr);
    EXPECT_EQ(window->Title(), QStringLiteral("Listado Facturas Emitidas Criterio Caja"));
    QStringList titulos;
    for (int i = 0; i < window->report->ExpressionCols.Count(); ++i)
        if (window->report->ExpressionCols.Items(i)->FieldName.startsWith(QStringLiteral("SumasIVACaja")))
            titulos << window->report->ExpressionCols.Items(i)->DisplayLabel;
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Total Fra. Cobrado"), QStringLiteral("Total Bases Cobradas"),
                                    QStringLiteral("Total Cuota Cobrada")}));
    const QStringList lineas = Lineas(*window->report);
    EXPECT_EQ(Con(lineas, QStringLiteral("V-7")),
              QStringList{QStringLiteral("1 02-03-2026 V-7 43000001 CLIENTE UNO 363 363 300 63 363 300 63 0 0 0")})
        << lineas.join(u'\n').toStdString();
    EXPECT_TRUE(Con(lineas, QStringLiteral("C-7")).isEmpty());
}

} // namespace
