// The kit reports run to a text file, once per backend: the cost breakdown
// (PR120) with its line amounts, the margins by the company's margin kind,
// the kit columns and differences on the kit's total line, "Solo Totales",
// the special tax in the net cost; the kit allergen report (PR121) and the
// allergen listing (PR122) with "Solo con Alérgenos", a cycle written by
// hand, and restricted kits and components hidden from a user without the
// right. Expected figures by hand and by Python's decimal.
#include "productsWindowsFixture.h"

#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/productsOptions.h"
#include "products/ui/qrConjuntosAlergenos.h"
#include "products/ui/qrConjuntosEscandallo.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QTemporaryDir>

using namespace products;

namespace {

class KitReportsOutput : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        savedOptions = ProductsOptions();
        ProductsOptions().TipoCalculoMArgen = 2;
        ProductsOptions().TratarRAEEComoCoste = false;
        masters::RegistroEmpresaActiva().FmtMargen = QStringLiteral("0.0000;-0.0000; ");
        masters::RegistroEmpresaActiva().FmtPrecioCoste = QStringLiteral("0.00##;-0.00##; ");
        masters::RegistroEmpresaActiva().FmtPrecioVenta = QStringLiteral("0.00##;-0.00##; ");
        Session().UserRestrictedAreaAccess = true;
    }
    void TearDown() override
    {
        ProductsOptions() = savedOptions;
        ProductsWindowsTest::TearDown();
    }
    // code, standard cost, last cost, tariff, special tax, restricted
    void Prod(const QString& codigo, const char* coste, const char* ultimo, const char* tarifa, const char* ipv = "0", int restringido = 0)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TCCosteEstandard, UltimoCoste, TVTarifaVenta, IPV, TipoIVA, "
                            "GrupoContable, AccesoRestringido) VALUES (1, '%1', 'N%1', %2, %3, %4, %5, 'General', 'Mercaderias', %6)")
                 .arg(codigo, QString::fromLatin1(coste), QString::fromLatin1(ultimo), QString::fromLatin1(tarifa), QString::fromLatin1(ipv))
                 .arg(restringido));
    }
    void Linea(const QString& kit, int linea, const QString& elemento, const char* cantidad, int restringida = 0)
    {
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad, AccesoRestringido) "
                            "VALUES (1, '%1', %2, '%3', %4, %5)")
                 .arg(kit)
                 .arg(linea)
                 .arg(elemento, QString::fromLatin1(cantidad))
                 .arg(restringida));
    }
    void Alergeno(const QString& producto, const QString& alergeno)
    {
        Exec(QStringLiteral("INSERT INTO ProductosAlergenos (Empresa, Producto, Alergeno) VALUES (1, '%1', '%2')").arg(producto, alergeno));
    }
    // The report's text lines (blanks squeezed), empty ones left out.
    QStringList Lines(TkxQueryLineReport& report)
    {
        const QString path = dir.filePath(QStringLiteral("listado.txt"));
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
    // The lines that hold one of the texts.
    static QStringList With(const QStringList& lines, const QString& text)
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.contains(text)) out << l;
        return out;
    }
    QTemporaryDir dir;
    TProductsOptions savedOptions;
};

// Kit K (net 75, no last cost, tariff 100): A twice at net 20 (no last
// cost) and tariff 30; B once at net 35, last cost 40, tariff 45. Kit L
// (net 10, tariff 20): C three times at net 4, tariff 5.

TEST_F(KitReportsOutput, TheCostBreakdownShowsAmountsMarginsAndKitDifferences)
{
    Prod(QStringLiteral("K"), "75", "0", "100");
    Prod(QStringLiteral("A"), "20", "0", "30");
    Prod(QStringLiteral("B"), "35", "40", "45");
    Prod(QStringLiteral("L"), "10", "0", "20");
    Prod(QStringLiteral("C"), "4", "0", "5");
    Linea(QStringLiteral("K"), 10000, QStringLiteral("A"), "2");
    Linea(QStringLiteral("K"), 20000, QStringLiteral("B"), "1");
    Linea(QStringLiteral("L"), 10000, QStringLiteral("C"), "3");
    TqrConjuntosEscandallo report(nullptr, conn.get());
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Elemento"), QStringLiteral("ProductosConjuntos"));
    for (const char* c : {"_ValorCosteNeto", "_ValorCosteUltimo", "_ValorVenta", "_MargenCosteNeto", "_MargenCosteNetoReal",
                          "DiferenciaCosteNeto", "DiferenciaUltimoCoste"})
        report.DesignColumns.Add(QString::fromLatin1(c))->Total = true;
    const QStringList lines = Lines(report);
    // Detail lines: element, net amount, reference amount, sale amount,
    // line margin on sale ((60-40)/60 = 33.3333; (45-35)/45 = 22.2222),
    // kit columns 0 (blank).
    EXPECT_EQ(With(lines, QStringLiteral("A ")).value(0), QStringLiteral("A 40 40 60 33,3333 0 0 0"));
    EXPECT_EQ(With(lines, QStringLiteral("B ")).value(0), QStringLiteral("B 35 40 45 22,2222 0 0 0"));
    // K's total: 75, 80, 105; (105-75)/105 = 28.5714; kit margin (100-75)/100
    // = 25; net difference 0 (blank); reference 80 - 75 = 5.
    // L's total: 12, 12, 15; (15-12)/15 = 20; kit (20-10)/20 = 50; 12 - 10 = 2
    // on both.
    // The text file writes plain numbers with a decimal comma.
    EXPECT_EQ(With(lines, QStringLiteral("K (2)")).value(0), QStringLiteral("K (2) .................... 75 80 105 28,5714 25 0 5"))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(With(lines, QStringLiteral("C ")).value(0), QStringLiteral("C 12 12 15 20 0 0 0"));
    EXPECT_EQ(With(lines, QStringLiteral("L (1)")).value(0), QStringLiteral("L (1) .................... 12 12 15 20 50 2 2"));

    // "Solo Totales": no detail line of A, B or C.
    report.Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(true);
    const QStringList only = Lines(report);
    EXPECT_TRUE(With(only, QStringLiteral("A 40")).isEmpty()) << only.join(u'\n').toStdString();
    EXPECT_TRUE(With(only, QStringLiteral("C 12")).isEmpty()) << only.join(u'\n').toStdString();
    EXPECT_EQ(With(only, QStringLiteral("K (2)")).value(0), QStringLiteral("K (2) .................... 75 80 105 28,5714 25 0 5"))
        << only.join(u'\n').toStdString();

    // Margin on cost: K's kit margin (100-75)/75 = 33.3333.
    ProductsOptions().TipoCalculoMArgen = 1;
    // and the level's (105-75)/75 = 40.
    EXPECT_EQ(With(Lines(report), QStringLiteral("K (2)")).value(0), QStringLiteral("K (2) .................... 75 80 105 40 33,3333 0 5"));
}

// With the special tax as a cost, C's tax 1 makes its net cost 5: L's
// components sum 15 against the kit's 10 + its own tax 0.5: 4.5.
TEST_F(KitReportsOutput, TheSpecialTaxCountsInTheNetCostWhenTheCompanySaysSo)
{
    ProductsOptions().TratarRAEEComoCoste = true;
    Prod(QStringLiteral("L"), "10", "0", "20", "0.5");
    Prod(QStringLiteral("C"), "4", "0", "5", "1");
    Linea(QStringLiteral("L"), 10000, QStringLiteral("C"), "3");
    TqrConjuntosEscandallo report(nullptr, conn.get());
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Elemento"), QStringLiteral("ProductosConjuntos"));
    for (const char* c : {"_ValorCosteNeto", "DiferenciaCosteNeto"}) report.DesignColumns.Add(QString::fromLatin1(c))->Total = true;
    const QStringList lines = Lines(report);
    EXPECT_EQ(With(lines, QStringLiteral("C ")).value(0), QStringLiteral("C 15 0")) << lines.join(u'\n').toStdString();
    EXPECT_EQ(With(lines, QStringLiteral("L (1)")).value(0), QStringLiteral("L (1) .................... 15 4,5")) << lines.join(u'\n').toStdString();
}

// A restricted kit and a restricted component are hidden from a user
// without the right, in the breakdown and in both allergen reports.
TEST_F(KitReportsOutput, RestrictedKitsAndComponentsAreHiddenWithoutTheRight)
{
    Prod(QStringLiteral("K"), "1", "0", "1");
    Prod(QStringLiteral("R"), "1", "0", "1", "0", 1); // restricted kit
    Prod(QStringLiteral("A"), "1", "0", "1");
    Prod(QStringLiteral("Q"), "1", "0", "1", "0", 1); // restricted component
    Linea(QStringLiteral("K"), 10000, QStringLiteral("A"), "1");
    Linea(QStringLiteral("K"), 20000, QStringLiteral("Q"), "1");
    Linea(QStringLiteral("R"), 10000, QStringLiteral("A"), "1", 1);
    // A line of R not flagged: the listing hides R by the kit's own flag.
    Prod(QStringLiteral("F"), "1", "0", "1");
    Linea(QStringLiteral("R"), 20000, QStringLiteral("F"), "1");
    Alergeno(QStringLiteral("A"), QStringLiteral("Apio"));
    Alergeno(QStringLiteral("Q"), QStringLiteral("Soja"));
    for (bool derecho : {true, false}) {
        Session().UserRestrictedAreaAccess = derecho;
        TqrConjuntosEscandallo breakdown(nullptr, conn.get());
        breakdown.DesignColumns.Clear();
        breakdown.DesignColumns.Add(QStringLiteral("Conjunto"), QStringLiteral("ProductosConjuntos"));
        breakdown.DesignColumns.Add(QStringLiteral("Elemento"), QStringLiteral("ProductosConjuntos"));
        const QStringList b = Lines(breakdown);
        EXPECT_EQ(With(b, QStringLiteral("K Q")).size(), derecho ? 1 : 0) << derecho;
        EXPECT_EQ(With(b, QStringLiteral("R A")).size(), derecho ? 1 : 0) << derecho;
        EXPECT_EQ(With(b, QStringLiteral("K A")).size(), 1) << derecho;

        TqrConjuntosAlergenos lines(nullptr, conn.get());
        const QStringList l = Lines(lines);
        EXPECT_EQ(With(l, QStringLiteral("NQ")).size(), derecho ? 1 : 0) << derecho;

        qzPR122::TqrProductos listing(nullptr, conn.get());
        const QStringList p = Lines(listing);
        EXPECT_EQ(With(p, QStringLiteral("K NK")).value(0), derecho ? QStringLiteral("K NK Apio, Soja") : QStringLiteral("K NK Apio"))
            << p.join(u'\n').toStdString();
        EXPECT_EQ(With(p, QStringLiteral("R NR")).size(), derecho ? 1 : 0) << derecho;
    }
}

// PR121: each line with its component's allergens joined by ", ", empty
// for a component without any.
TEST_F(KitReportsOutput, TheKitAllergenReportJoinsEachComponentsAllergens)
{
    Prod(QStringLiteral("K"), "1", "0", "1");
    Prod(QStringLiteral("A"), "1", "0", "1");
    Prod(QStringLiteral("B"), "1", "0", "1");
    Linea(QStringLiteral("K"), 10000, QStringLiteral("A"), "1");
    Linea(QStringLiteral("K"), 20000, QStringLiteral("B"), "1");
    Alergeno(QStringLiteral("A"), QStringLiteral("Sulfitos"));
    Alergeno(QStringLiteral("A"), QStringLiteral("Apio"));
    TqrConjuntosAlergenos report(nullptr, conn.get());
    const QStringList lines = Lines(report);
    EXPECT_EQ(With(lines, QStringLiteral("K A")).value(0), QStringLiteral("K A NA Apio, Sulfitos"));
    EXPECT_EQ(With(lines, QStringLiteral("K B")).value(0), QStringLiteral("K B NB"));
}

// PR122: K (own Gluten) with A (Lacteos) and sub-kit S with B (Gluten):
// "Gluten, Lacteos"; a plain product never; E without allergens only while
// "Solo con Alérgenos" is off; a cycle X -> Y -> X written by hand ends.
TEST_F(KitReportsOutput, TheAllergenListingGathersEveryLevelOfEachKit)
{
    for (const char* p : {"K", "A", "S", "B", "P", "E", "X", "Y"}) Prod(QString::fromLatin1(p), "1", "0", "1");
    Linea(QStringLiteral("K"), 10000, QStringLiteral("A"), "1");
    Linea(QStringLiteral("K"), 20000, QStringLiteral("S"), "1");
    Linea(QStringLiteral("S"), 10000, QStringLiteral("B"), "1");
    Linea(QStringLiteral("E"), 10000, QStringLiteral("P"), "1");
    Linea(QStringLiteral("X"), 10000, QStringLiteral("Y"), "1");
    Linea(QStringLiteral("Y"), 10000, QStringLiteral("X"), "1");
    Alergeno(QStringLiteral("K"), QStringLiteral("Gluten"));
    Alergeno(QStringLiteral("A"), QStringLiteral("Lacteos"));
    Alergeno(QStringLiteral("B"), QStringLiteral("Gluten"));
    Alergeno(QStringLiteral("X"), QStringLiteral("Huevo"));
    Alergeno(QStringLiteral("A"), QStringLiteral("Altramuz"));
    qzPR122::TqrProductos report(nullptr, conn.get());
    QStringList lines = Lines(report);
    QStringList filas;
    for (const QString& l : lines)
        if (l.contains(QStringLiteral(" N"))) filas << l;
    EXPECT_EQ(filas, (QStringList{"E NE", "K NK Altramuz, Gluten, Lacteos", "S NS Gluten", "X NX Huevo", "Y NY Huevo"}))
        << lines.join(u'\n').toStdString();
    report.Options.FindByName(QStringLiteral("SoloConAlergenos"))->SetValue(true);
    lines = Lines(report);
    EXPECT_TRUE(With(lines, QStringLiteral("E NE")).isEmpty());
    EXPECT_EQ(With(lines, QStringLiteral("K NK")).size(), 1);
}

} // namespace

namespace {

// The menu's "Escandallo" (PR120) and "Listado con Alérgenos" (PR122) and
// the kit window's PR101I and PR121 are found by class name, each with its
// title and report; PR101I filters on the kit it is given. The allergen
// listing on screen is saved as a picture.
TEST_F(KitReportsOutput, TheWindowsAreFoundByClassNameAndTheListingShows)
{
    const struct {
        const char* clase;
        const char* titulo;
    } windows[] = {{"TqzPR120", "Escandallos"}, {"TqzPR101I", "Imprimir Conjunto"}, {"TqzPR121", "Alérgenos Conjunto"},
                   {"TqzPR122", "Listado Alérgenos"}};
    for (const auto& c : windows) {
        auto* w = qobject_cast<TkxModuleLinesReport*>(CreateModule(QString::fromLatin1(c.clase)));
        ASSERT_NE(w, nullptr) << c.clase;
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.titulo));
        EXPECT_NE(w->Report(), nullptr);
        FreeModule(w);
    }
    for (const char* p : {"K", "A", "S", "B"}) Prod(QString::fromLatin1(p), "1", "0", "1");
    Linea(QStringLiteral("K"), 10000, QStringLiteral("A"), "1");
    Linea(QStringLiteral("K"), 20000, QStringLiteral("S"), "1");
    Linea(QStringLiteral("S"), 10000, QStringLiteral("B"), "1");
    Alergeno(QStringLiteral("A"), QStringLiteral("Lacteos"));
    Alergeno(QStringLiteral("B"), QStringLiteral("Gluten"));
    auto* w = qobject_cast<TkxModuleLinesReport*>(CreateModule(QStringLiteral("TqzPR122")));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    TkxQueryLineReport* report = w->Report();
    report->Output = TkxLineReportOutput::lroScreen;
    report->Execute();
    QApplication::processEvents();
    auto* preview = qobject_cast<QWidget*>(report->Preview());
    ASSERT_NE(preview, nullptr);
    preview->resize(1500, 300);
    preview->show();
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("qzPR122_alergenos.png"))));
    delete report->Preview();
    FreeModule(w);
}

} // namespace
