// "Impresión Packing List" (VE303PL) on both backends: the address blocks
// of the note, the copies each note prints (the option, or the customer's
// extra copies plus the company's when it is 0; nothing, and no mark, when
// that comes to 0), the packages listed in the order of their codes with
// the lines they hold, the copy and page variables, the note marked
// "packing list printed", and a note number with a quote in it. A picture
// of the first printed page is saved.
#include "sales/ui/qzVE303PL.h"
#include "salesWindowsStage.h"
#include "support/ui/kxShippedReportDesign.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersContributions.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sales;
using namespace sales::qzVE303PL;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The address blocks, from the rules written out by hand.
TEST(PackingListDirecciones, BlocksFollowTheirRules)
{
    // Every part is filled in, and the postcode carries blanks on both sides that must be gone in
    // the expected "46001 Valencia (Valencia)".
    const TDireccion completa{QStringLiteral("Ferretería Sol"), QStringLiteral("Calle Mayor 1"), QStringLiteral("Local 2"),
                              QStringLiteral(" 46001 "), QStringLiteral("Valencia"), QStringLiteral("Valencia"), QStringLiteral("España")};
    // The optional parts are blank in both forms, as spaces and as an empty string, so the block
    // must shrink to name and town with no empty lines and no "()" for the state.
    const TDireccion corta{QStringLiteral("Ana"), QStringLiteral("  "), QString(), QStringLiteral("08001"), QStringLiteral("Barcelona"),
                           QStringLiteral(" "), QString()};
    // The functions under test run while this array is built, so each row already holds its result
    // next to the text expected of it.
    struct Caso {
        const char* nombre;
        QString obtenido, esperado;
    } casos[] = {
        {"full block, different fiscal name", BloqueDireccion(completa, QStringLiteral("Sol Suministros S.L.")),
         QStringLiteral("Ferretería Sol\r\nSol Suministros S.L.\r\nCalle Mayor 1\r\nLocal 2\r\n46001 Valencia (Valencia)\r\nEspaña")},
        {"fiscal name equal but for case and blanks", BloqueDireccion(completa, QStringLiteral("  FERRETERÍA SOL ")),
         QStringLiteral("Ferretería Sol\r\nCalle Mayor 1\r\nLocal 2\r\n46001 Valencia (Valencia)\r\nEspaña")},
        {"blank lines, state and country left out", BloqueDireccion(corta, QStringLiteral(" ")), QStringLiteral("Ana\r\n08001 Barcelona")},
        {"postal block from the customer's postal address", BloquePostal(completa, QStringLiteral("Sol S.L."), QStringLiteral("Apartado 77")),
         QStringLiteral("Ferretería Sol\r\nSol S.L.\r\nApartado 77")},
        {"blank postal address: the fiscal block", BloquePostal(corta, QString(), QStringLiteral("  ")), QStringLiteral("Ana\r\n08001 Barcelona")},
        {"country without description: its code", LineaPais(QStringLiteral("XX"), QString()), QStringLiteral("XX")},
        {"country with description", LineaPais(QStringLiteral("ES"), QStringLiteral("España")), QStringLiteral("España")},
        {"no country", LineaPais(QStringLiteral(" "), QString()), QString()},
    };
    // Compared as std::string so that a failure prints readable text. An empty and a null QString
    // count as equal here, which is what the "no country" row relies on.
    for (const Caso& c : casos) EXPECT_EQ(c.obtenido.toStdString(), c.esperado.toStdString()) << c.nombre;
}

// Fixture that gives each test a note "A1" with two packed packages. A test opens the window on a
// note with Ventana, prints it with Imprimir, which catches the pages in a PDF and returns their
// text, and reads the note's mark back with Marcado. Tests of the data alone skip the window and
// build TqrPackingListBase on the test connection.
class PackingList : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, FrameworkReportsTables());
    }
    // The suffix sets this name apart from the base fixture's, because MoreTables adds the sales
    // and report tables to the base set.
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" PackingList"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // The print hooks and the company's copies are shared by the whole program. They are saved
        // before a test can change them, so that TearDown can put them back.
        savedHooks = QueryPageReportHooks();
        savedCopias = SalesOptions().CopiasAlbaranesVentas;
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        // The fiscal name differs from the trade name, so it must appear as a line of its own in
        // an address block. CopiasAlb is the customer's extra copies, which the copies test
        // changes for each case.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NombreFiscal, FacturarA, FormaPago, TipoNIF, CopiasAlb) VALUES "
                            "(1, 1, 'Ferretería Sol', 'Sol Suministros S.L.', 1, 'CON', 0, 1)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Tornillo'), (1, 'P2', 'Tuerca')"));
        // Only ES has a description. The note ships to country XX, so its delivery block has to
        // fall back to the code.
        Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')"));
        // The note goes in first, then its lines and packages, and last the contents, which refer
        // to both a line and a package.
        Nota("A1");
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Unidades) VALUES "
                            "(1, 'A1', 1, 'P1', 'Tornillo M6', 10), (1, 'A1', 2, 'P2', 'Tuerca M6', 20), (1, 'A1', 9, 'P2', 'Tuerca M8', 5)"));
        // Package 1 has the higher code: it lists second.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos, Nivel, TipoEmbalaje, TipoCodigoEAN, EAN) VALUES "
                            "(1, 'A1', 1, 0, 1, 0, '200000000000000017'), (1, 'A1', 2, 0, 1, 0, '100000000000000018')"));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                            "(1, 'A1', 1, 1, 10), (1, 'A1', 2, 2, 20), (1, 'A1', 2, 9, 5)"));
        // Line 9 is deleted after it was packed: its containers go with it.
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = 'A1' AND Linea = 9"));
    }
    void TearDown() override
    {
        // Put back even when a test fails, or later tests in the same run would print through this
        // test's hook and with its number of copies.
        QueryPageReportHooks() = savedHooks;
        SalesOptions().CopiasAlbaranesVentas = savedCopias;
        MastersWindows::TearDown();
    }
    // Adds an unprinted note of customer 1, sold to an address in ES and shipped to one in XX.
    // Quotes in the number are doubled for the SQL literal, so B' OR '1'='1 is stored exactly as
    // given.
    void Nota(const QString& numero)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, FraCliente, Almacen, Centro, GrupoContable, Cotizacion, VenNombre, VenDirec1, VenCPostal, "
                            "VenPoblacion, VenPais, EnvNombre, EnvDirec1, EnvCPostal, EnvPoblacion, EnvPais, FormaPago, ImpresoPackingList) "
                            "VALUES (1, '%1', 1, '2026-03-02', 0, 1, 1, 'ALM', 'CEN', 'NAC', 1, 'Ferretería Sol', 'Calle Mayor 1', '46001', 'Valencia', 'ES', 'Almacén Sol', "
                            "'Polígono 3', '46200', 'Paiporta', 'XX', 'CON', 0)")
                 .arg(QString(numero).replace(u'\'', QStringLiteral("''"))));
    }
    // Returns the note's mark. A number that is not in the table also gives 0, so a 0 alone does
    // not prove that the note exists.
    int Marcado(const char* numero)
    {
        const QStringList r = KxQueryRows(*conn, QStringLiteral("SELECT ImpresoPackingList FROM AlbaranesVentasCab WHERE Numero = '%1'")
                                                     .arg(QString::fromLatin1(numero)));
        return r.value(0).toInt();
    }
    // Opens the window on one note, with the filter set before it is shown. Returns null when the
    // module cannot be created or is of another class, so callers check it before use.
    TqzVE303PL* Ventana(const QString& numero)
    {
        auto* w = dynamic_cast<TqzVE303PL*>(CreateModule(QStringLiteral("TqzVE303PL")));
        if (!w) return nullptr;
        w->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("Numero"), numero);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The window's print into a PDF: its text, empty when nothing printed.
    QString Imprimir(TqzVE303PL* w, int copias)
    {
        const QString pdf = dir.filePath(QStringLiteral("packing.pdf"));
        // The existence of the file is what tells below whether anything printed. A PDF left by an
        // earlier print in the same test would pass for the output of a run that printed nothing.
        QFile::remove(pdf);
        w->report->Options.FindByName(QStringLiteral("Copias"))->SetValue(Variant(copias));
        // The prepared pages go to the PDF instead of a printer. When the report prepares nothing,
        // the file is not made.
        QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
        w->AskPrinter = false;
        w->StartRun(0);
        QApplication::processEvents();
        if (!QFileInfo::exists(pdf)) return QString();
        // The -layout option keeps text that shares a row of the page on one line, and "-" sends
        // it to standard output, where it is collected.
        return KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    }
    TkxQueryPageReportHooks savedHooks;
    int savedCopias = 1;
    // The test framework builds a new fixture for each test, so each has its own directory and
    // cannot read another's PDF.
    QTemporaryDir dir;
};

// The copies of each note: the option, or with 0 the customer's extra
// copies plus the company's; the note is marked only when something prints.
TEST_F(PackingList, CopiesAndTheMarkOfThePrintedNote)
{
    // Option 2 wins over 1 and 1 and prints 2. With option 0 the sums count: 1 + 1 = 2, 0 + 1 = 1,
    // and 0 + 0 = 0, where no PDF is made, the text is empty and the mark stays 0.
    struct Caso {
        int opcion, cliente, empresa, copias;
    } casos[] = {{2, 1, 1, 2}, {0, 1, 1, 2}, {0, 0, 1, 1}, {0, 0, 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.opcion << "/" << c.cliente << "/" << c.empresa);
        Exec(QStringLiteral("UPDATE Clientes SET CopiasAlb = %1").arg(c.cliente));
        // The case before may have left the mark at 1, which would hide a run that fails to set it
        // and break the last case, which expects 0.
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET ImpresoPackingList = 0"));
        SalesOptions().CopiasAlbaranesVentas = c.empresa;
        TqzVE303PL* w = Ventana(QStringLiteral("A1"));
        ASSERT_NE(w, nullptr);
        const QString texto = Imprimir(w, c.opcion);
        // The note fits on one page, so the heading appears once per copy and its count is the
        // number of copies.
        EXPECT_EQ(texto.count(QStringLiteral("PACKING LIST")), c.copias) << texto.toStdString();
        // Page numbers start again with each copy: the second copy must show "Copia: 2" with
        // "Página: 1", not page 2. The word boundary keeps page 1 from matching 10 or 11.
        for (int copia = 1; copia <= c.copias; ++copia)
            EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Copia:\\s+%1\\s+Página:\\s+1\\b").arg(copia)))) << texto.toStdString();
        EXPECT_EQ(Marcado("A1"), c.copias > 0 ? 1 : 0);
        w->close();
        FlushDeletes();
    }
}

// Packages in the order of their codes with the lines they hold (a content
// row whose line is gone is left out), and the three address blocks.
TEST_F(PackingList, PackagesByCodeWithTheirLinesAndTheAddresses)
{
    TqzVE303PL* w = Ventana(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w, 1);
    // Positions in the text stand for the printed order. The two codes also cut it into sections:
    // from the first code to the second is package 2, and the rest is package 1.
    const qsizetype primero = texto.indexOf(QStringLiteral("100000000000000018"));
    const qsizetype segundo = texto.indexOf(QStringLiteral("200000000000000017"));
    ASSERT_GE(primero, 0) << texto.toStdString();
    EXPECT_GT(segundo, primero) << texto.toStdString();
    EXPECT_TRUE(texto.mid(primero, segundo - primero).contains(QStringLiteral("Tuerca M6"))) << texto.toStdString();
    EXPECT_TRUE(texto.mid(segundo).contains(QStringLiteral("Tornillo M6"))) << texto.toStdString();
    // With a single copy, the package's code must be printed once.
    EXPECT_EQ(texto.count(QStringLiteral("100000000000000018")), 1) << texto.toStdString();
    // These cover the customer's fiscal name, the sold-to town, a country shown by its
    // description, the delivery name and town, and a country shown by its code.
    for (const char* esperado : {"Sol Suministros S.L.", "46001 Valencia", "España", "Almacén Sol", "46200 Paiporta", "XX"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    FlushDeletes();
}

// The classification descriptions of the note (CL01, CL02) and of each
// line (PR01) are printed; a code without a row prints nothing.
TEST_F(PackingList, ClassificationDescriptions)
{
    // The same code "A" exists in four tables with different descriptions, so a lookup that
    // ignored the table could print the wrong one.
    Exec(QStringLiteral("INSERT INTO TablasClasificacion (Empresa, Tabla, Codigo, Descripcion) VALUES "
                        "(1, 'CL01', 'A', 'Zona Norte'), (1, 'CL02', 'A', 'Mayorista'), (1, 'PR01', 'A', 'Metal'), (1, 'PR02', 'A', 'Acero')"));
    // "Z" has no row in CL02, so the second description must stay empty. "Mayorista" belongs to
    // code "A" and would only show if the lookup used the wrong code.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET LibreClave1 = 'A', LibreClave2 = 'Z'"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET LibreClave1 = 'A'"));
    TqzVE303PL* w = Ventana(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w, 1);
    for (const char* esperado : {"Zona Norte", "Metal"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Mayorista"))) << texto.toStdString();
    FlushDeletes();
}

// The operator's name comes from the users' reader with the note's
// Operador; a line with a batch and an expiry date gets the date of that
// batch's entry from production (not of another batch, expiry date or
// origin, and the earliest of two).
TEST_F(PackingList, TheOperatorsNameAndTheBatchsProductionDate)
{
    QList<int> leidos;
    // Registration takes a factory: it receives an owner and a connection and returns the function
    // that turns a user number into a name. This one records each number asked for and knows only
    // user 7.
    masters::RegisterUserNameReader([&](QObject*, TkxConnection*) -> masters::TLectorNombreUsuario {
        return [&](int usuario) {
            leidos << usuario;
            return usuario == 7 ? QStringLiteral("Marta Gil") : QString();
        };
    });
    // Printed before: the mark does not post the note again.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Operador = 7, ImpresoPackingList = 1"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET NumeroSerie = 'L1', FechaCaducidad = '2027-01-31 00:00:00.000' WHERE Linea = 1"));
    // Company 2 gets the same warehouse and product codes, so that its movement below differs from
    // the expected one by company but not by product or warehouse.
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'ALM'), (2, 'ALM')"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (2, 'P1', 'Tornillo')"));
    // The first row, 2026-02-20, is the expected one, and 02-25 is a later entry of the same
    // batch. The others each differ in one thing: origin 4, another expiry date, batch L2, or
    // company 2. All four are earlier than 02-20, so a query that dropped one of those conditions
    // would return an earlier date and fail.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Origen, NumeroSerie, FechaCaducidad, Unidades) VALUES "
                        "(1, 'P1', 'ALM', '2026-02-20', 0, 3, 'L1', '2027-01-31 00:00:00.000', 10), "
                        "(1, 'P1', 'ALM', '2026-02-25', 0, 3, 'L1', '2027-01-31 00:00:00.000', 5), "
                        "(1, 'P1', 'ALM', '2026-02-10', 0, 4, 'L1', '2027-01-31 00:00:00.000', 10), "
                        "(1, 'P1', 'ALM', '2026-02-05', 0, 3, 'L1', '2027-06-30 00:00:00.000', 10), "
                        "(1, 'P1', 'ALM', '2026-02-01', 0, 3, 'L2', '2027-01-31 00:00:00.000', 10), "
                        "(2, 'P1', 'ALM', '2026-01-15', 0, 3, 'L1', '2027-01-31 00:00:00.000', 10)"));
    qzVE303PL::TqrPackingListBase informe(nullptr, conn.get());
    // No window runs the report here, so the test makes the calls itself: the preparation first,
    // then the record of note A1 as its first copy.
    informe.BeforeExecute();
    int copias = 1;
    bool saltar = false;
    informe.AcceptRecord(Variant(QStringLiteral("A1")), 1, copias, saltar);
    // Unregistered before the first assertion that can leave the test, because the reader refers
    // to the local list above.
    masters::RegisterUserNameReader(nullptr);
    ASSERT_FALSE(saltar);
    // The whole list is compared, so the reader must have been asked exactly once, with the note's
    // Operador.
    EXPECT_EQ(leidos, QList<int>{7});
    EXPECT_EQ(informe.CabeceraVars->DataSet()->FieldByName(QStringLiteral("NombreUsuario"))->AsString(), QStringLiteral("Marta Gil"));
    // The field is fetched once and read again after each move: its value follows the current row
    // of dcLineas.
    TField* produccion = informe.LineasVars->DataSet()->FieldByName(QStringLiteral("FechaProduccion"));
    informe.dcLineas->First();
    EXPECT_EQ(produccion->AsDateTime().date(), QDate(2026, 2, 20));
    // Line 2 has no batch.
    informe.dcLineas->Next();
    EXPECT_TRUE(produccion->IsNull());
}

// The note's number is a value of the statement, never part of its text.
TEST_F(PackingList, ANumberWithAQuoteIsOnlyAValue)
{
    // Pasted into a statement between quotes, this number would turn the condition into one that
    // is true for every row, and the packages of A1 would come back.
    const QString numero = QStringLiteral("B' OR '1'='1");
    Nota(numero);
    qzVE303PL::TqrPackingListBase informe(nullptr, conn.get());
    informe.AbrirPickingList(numero);
    // This note exists but has no packages, so any row here would belong to another note.
    EXPECT_TRUE(informe.dcPickingList->IsEmpty());
    informe.AbrirPickingList(QStringLiteral("A1"));
    int filas = 0;
    for (informe.dcPickingList->First(); !informe.dcPickingList->Eof(); informe.dcPickingList->Next()) ++filas;
    EXPECT_EQ(filas, 2);
}

// data/designs/VE303PL.xml is the window's standard design (written with
// KX_WRITE_DESIGNS=1); a database takes it from the program's file and the
// packing list prints with it.
TEST_F(PackingList, TheShippedDesignIsTheWindowsAndPrints)
{
    qzVE303PL::TqrPackingListBase informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqzVE303PL"), QStringLiteral("Impresión Packing List"), QStringLiteral("VE303PL.xml"), dir, estandard);
    // A fatal assertion inside the helper only ends the helper, so the test has to check for it
    // and stop before using a design that may not be filled in.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(estandard.Object.contains(QStringLiteral("dcPickingList")));
    TqzVE303PL* w = Ventana(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Imprimir(w, 1).contains(QStringLiteral("200000000000000017")));
    FlushDeletes();
}

TEST_F(PackingList, ThePictureOfTheFirstPage)
{
    TqzVE303PL* w = Ventana(QStringLiteral("A1"));
    ASSERT_NE(w, nullptr);
    // This print also leaves packing.pdf in the directory, which the conversion below reads.
    ASSERT_FALSE(Imprimir(w, 1).isEmpty());
    const QString base = dir.filePath(QStringLiteral("pagina"));
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                     dir.filePath(QStringLiteral("packing.pdf")), base})
                  .Code,
              0);
    // Without -singlefile, pdftoppm adds the page number to the base name, which gives
    // "pagina-1.png" for a document of fewer than ten pages.
    const QImage pagina(base + QStringLiteral("-1.png"));
    ASSERT_FALSE(pagina.isNull());
    EXPECT_TRUE(pagina.save(KxScreenshotPath(QStringLiteral("packing_list_page1.png")), "PNG"));
    FlushDeletes();
}

} // namespace
