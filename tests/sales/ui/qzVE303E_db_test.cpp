// "Etiquetas Embalajes" (VE303E) on both backends: the copies a "Copias"
// value prints, the ship-to block, one label per package of the note the
// window is filtered on ("Bulto n de N", each copy the same), the SSCC as a
// GS1-128 barcode of application identifier 00 and an EAN-13 as an EAN-13
// (read back with pdftoppm and zbarimg), a code that fails its check
// printed as its error, the containers of each package, the note marked as
// its packing list printed, the data sets the design sees, a package gone,
// the shipped design (data/designs/VE303E.xml, written with
// KX_WRITE_DESIGNS=1), and a picture of the first label.
#include "sales/ui/qzVE303E.h"
#include "salesWindowsStage.h"
#include "support/ui/kxShippedReportDesign.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxModulesXML.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sales;
using sales::qzVE303E::CopiasEtiquetasEmbalajes;
using sales::qzVE303E::DireccionEnvio;
using sales::qzVE303E::TDireccionEnvio;

namespace {

// 112345670000000425: check digit 5 by hand, 3*(1+2+4+6+0+0+0+0+4) +
// (1+3+5+7+0+0+0+0+2) = 75. 8412345678905: 3*(0+8+6+4+2+4) +
// (9+7+5+3+1+8) = 105, check digit 5.
const char* const kSSCC = "112345670000000425";
const char* const kEAN13 = "8412345678905";

TEST(EtiquetasEmbalajesCopias, OutsideOneToAHundredPrintsOne)
{
    const struct {
        int copias, impresas;
    } cases[] = {{0, 1}, {101, 1}, {-3, 1}, {1, 1}, {2, 2}, {100, 100}};
    for (const auto& c : cases) EXPECT_EQ(CopiasEtiquetasEmbalajes(c.copias), c.impresas) << c.copias;
}

TEST(EtiquetasEmbalajesDireccion, NameLinesTownWithStateAndCountryCode)
{
    const struct {
        TDireccionEnvio d;
        const char* bloque;
    } cases[] = {
        {{"Ferretería Sol", "C/ Mayor 1", "Local 2", " 28001 ", "Madrid", "Madrid", "ES"},
         "Ferretería Sol\r\nC/ Mayor 1\r\nLocal 2\r\n28001 Madrid (Madrid)\r\nES"},
        {{"Ferretería Sol", "  ", "", "4000-001", "Porto", " ", "PT"}, "Ferretería Sol\r\n4000-001 Porto\r\nPT"},
        {{"Ferretería Sol", "", "C/ Baja 3", "", "Lugo", "", "  "}, "Ferretería Sol\r\nC/ Baja 3\r\n Lugo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DireccionEnvio(c.d), QString::fromUtf8(c.bloque));
    }
}

class EtiquetasEmbalajes : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" EtiquetasEmbalajes"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the report's own connection
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedHooks = QueryPageReportHooks();
        Exec(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES (1, 'T1', 'Rápidos Norte')"));
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        MastersWindows::TearDown();
    }
    void Nota(const char* numero)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, Almacen, Centro, Cotizacion, FraCliente, MonedaDecimales, FormaPago, GrupoContable, Serie, Estado, VenCliente, VenNombre, Transportista, "
                            "ImpresoPackingList, EnvNombre, EnvDirec1, EnvDirec2, EnvCPostal, EnvPoblacion, EnvEstado, EnvPais) "
                            "VALUES (1, '%1', '2026-03-02', 'ALM', 'CEN', 1, 1, 2, 'CON', 'NAC', 1, 0, 1, 'Ferretería Sol', 'T1', 0, 'Almacenes Lusos', 'Rua Nova 7', '', "
                            "'4000-001', 'Porto', 'Douro', 'PT')")
                 .arg(QString::fromLatin1(numero)));
    }
    void Bulto(const char* numero, int pos, int tipo, const char* codigo)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos, Nivel, TipoEmbalaje, TipoCodigoEAN, EAN) "
                            "VALUES (1, '%1', %2, 0, 0, %3, '%4')")
                 .arg(QString::fromLatin1(numero))
                 .arg(pos)
                 .arg(tipo)
                 .arg(QString::fromLatin1(codigo)));
    }
    // The containers of a line of the note in a package (the line is made
    // when the note has none of that number).
    void Envases(const char* numero, int pos, int linea, const char* cantidad)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto) SELECT 1, '%1', %2, 'P1' "
                            "WHERE NOT EXISTS (SELECT 1 FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1' AND Linea = %2)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                            "(1, '%1', %2, %3, %4)")
                 .arg(QString::fromLatin1(numero))
                 .arg(pos)
                 .arg(linea)
                 .arg(QString::fromLatin1(cantidad)));
    }
    // The window as the packages window opens it: the packages filtered by
    // the note's number.
    TqzVE303E* Ventana(const char* numero)
    {
        auto* w = dynamic_cast<TqzVE303E*>(CreateModule(QStringLiteral("TqzVE303E")));
        if (!w) return nullptr;
        w->GetFieldFilters().Add(QStringLiteral("AlbaranesVentasEmbalajes"), QStringLiteral("Numero"), QString::fromLatin1(numero));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    void Copias(TqzVE303E* w, int copias)
    {
        TkxDataSheetNode* n = w->OptionSheet->FindNode(QStringLiteral("Copias"));
        ASSERT_NE(n, nullptr);
        n->SetValue(Variant(copias));
    }
    // The labels printed into a PDF; its text.
    QString Imprimir(TqzVE303E* w)
    {
        QFile::remove(Pdf());
        QueryPageReportHooks().PrintPages = [&](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(Pdf(), &pages); };
        w->StartRun(3); // what "Imprimir" runs
        QApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(Pdf())) << asked.join(u'|').toStdString();
        return KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(), QStringLiteral("-")}).Output;
    }
    int Paginas()
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(KxRunTool(QStringLiteral("pdfinfo"), {Pdf()}).Output);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QString Pdf() const { return dir.filePath(QStringLiteral("embalajes.pdf")); }
    // One page of the PDF as a picture (its path) and what zbarimg reads in it.
    QString Pagina(int page, QString* leido = nullptr)
    {
        const QString base = dir.filePath(QStringLiteral("pagina%1").arg(page));
        EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                         QString::number(page), QStringLiteral("-singlefile"), Pdf(), base})
                      .Code,
                  0);
        const QString png = base + QStringLiteral(".png");
        if (leido) *leido = KxRunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--xml"), png}).Output;
        return png;
    }
    QString Calculado(qzVE303E::TqrEmbalajesEtiquetas* r, const char* campo)
    {
        return r->dcCalculados->DataSet()->FieldByName(QString::fromLatin1(campo))->AsString();
    }
    TkxQueryPageReportHooks savedHooks;
    QTemporaryDir dir;
};

// Three packages, "Copias" 2: labels 1, 2 and 3 of 3, each twice, with the
// codes, containers, ship-to block (the country's code) and carrier; only
// that note's packages; the note is marked as its packing list printed.
TEST_F(EtiquetasEmbalajes, EachPackagePrintsItsLabelAsManyTimesAsCopias)
{
    Nota("A1");
    Bulto("A1", 1, 0, kSSCC);
    Bulto("A1", 2, 1, kEAN13);
    Bulto("A1", 3, 0, "112345670000000426");
    Envases("A1", 1, 1, "4");
    Envases("A1", 1, 2, "2.5");
    Envases("A1", 2, 3, "3");
    Nota("A2");
    Bulto("A2", 1, 0, "112345670000000432");
    TqzVE303E* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Etiquetas Embalajes"));
    Copias(w, 2);
    const QString texto = Imprimir(w);
    const std::string t = texto.toStdString();
    EXPECT_EQ(Paginas(), 6);
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 6) << t;
    const struct {
        const char* bulto;
        const char* codigo;
        const char* envases;
    } esperadas[] = {{"Bulto 1 de 3", "(00)112345670000000425", "6,5"},
                     {"Bulto 2 de 3", kEAN13, "3"},
                     {"Bulto 3 de 3", "Valor Incorrecto", "0"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& e = esperadas[i / 2];
        const QString p = paginas[i].simplified();
        EXPECT_TRUE(p.contains(QString::fromLatin1(e.bulto))) << p.toStdString();
        EXPECT_TRUE(p.contains(QString::fromLatin1(e.codigo))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("Envases: ") + QString::fromLatin1(e.envases))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("Almacenes Lusos Rua Nova 7 4000-001 Porto (Douro) PT"))) << p.toStdString();
        EXPECT_TRUE(p.contains(QString::fromUtf8("Transportista: Rápidos Norte"))) << p.toStdString();
    }
    EXPECT_EQ(texto.count(QStringLiteral("112345670000000432")), 0) << t;
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT ImpresoPackingList FROM AlbaranesVentasCab ORDER BY Numero")),
              (QStringList{"1", "0"}));

    // The barcodes read back: the SSCC as a GS1-128 of AI 00, the EAN-13 as
    // that EAN-13, none for the code that fails its check.
    QString leido;
    Pagina(1, &leido);
    EXPECT_TRUE(leido.contains(QStringLiteral("type='CODE-128'"))) << leido.toStdString();
    EXPECT_TRUE(leido.contains(QStringLiteral("modifiers='GS1'"))) << leido.toStdString();
    EXPECT_TRUE(leido.contains(QStringLiteral("<![CDATA[00112345670000000425]]>"))) << leido.toStdString();
    Pagina(3, &leido);
    EXPECT_TRUE(leido.contains(QStringLiteral("type='EAN-13'"))) << leido.toStdString();
    EXPECT_TRUE(leido.contains(QStringLiteral("<![CDATA[8412345678905]]>"))) << leido.toStdString();
    EXPECT_FALSE(leido.contains(QStringLiteral("CODE-128"))) << leido.toStdString();
    Pagina(5, &leido);
    EXPECT_FALSE(leido.contains(QStringLiteral("CDATA"))) << leido.toStdString();
    FlushDeletes();
}

// "Copias" 0 or 101 prints one label per package.
TEST_F(EtiquetasEmbalajes, CopiasOutOfRangePrintsOne)
{
    Nota("A1");
    Bulto("A1", 1, 0, kSSCC);
    for (int copias : {0, 101}) {
        SCOPED_TRACE(copias);
        TqzVE303E* w = Ventana("A1");
        ASSERT_NE(w, nullptr);
        Copias(w, copias);
        const QString texto = Imprimir(w);
        EXPECT_EQ(Paginas(), 1);
        EXPECT_TRUE(texto.contains(QStringLiteral("(00)112345670000000425"))) << texto.toStdString();
        FreeModule(w);
        FlushDeletes();
    }
}

// The design sees the package, its note, "Calculados" and the carrier, in
// that order after the working values; later copies keep the first copy's
// values; a package gone is skipped, a package whose note is gone raises.
TEST_F(EtiquetasEmbalajes, TheDesignSeesThePackageItsNoteAndItsValues)
{
    Nota("A1");
    Bulto("A1", 1, 0, kSSCC);
    Bulto("A1", 2, 0, "");
    Envases("A1", 2, 1, "1.25");
    TqzVE303E* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    qzVE303E::TqrEmbalajesEtiquetas* r = w->report;
    QStringList nombres;
    for (int i = 0; i < r->DataSets.Count(); ++i) nombres << ComponentName(r->DataSets.GetItem(i)->Component());
    EXPECT_EQ(nombres, (QStringList{"VarsDataSet", "dcAlbaranesVentasEmbalajes", "dcAlbaranesVentasCab", "Calculados", "dcTransportistas"}));
    const QStringList rotulos{"Total Bultos", "Número Bulto", "Total Envases", "SSCC", "SSCC Texto", "Dirección Envio"};
    for (int i = 0; i < rotulos.size(); ++i)
        EXPECT_EQ(r->dcCalculados->DataSet()->Fields().value(i)->DisplayLabel(), rotulos[i]);

    const auto clave = [](int pos) {
        return VarArrayOf({Variant(QStringLiteral("A1")), Variant(pos), Variant(0), Variant(0), Variant(0), Variant(QString())});
    };
    r->AfterOpenQuery(r->QueryMaker());
    int copias = 1;
    bool saltar = true;
    r->AcceptRecord(clave(2), 1, copias, saltar);
    EXPECT_FALSE(saltar);
    EXPECT_EQ(Calculado(r, "NumeroBulto"), QStringLiteral("1"));
    EXPECT_EQ(Calculado(r, "SSCC"), QString());
    EXPECT_EQ(Calculado(r, "SSCCTexto"), QString());
    EXPECT_EQ(Calculado(r, "TotalEnvases"), QStringLiteral("1.25"));
    EXPECT_EQ(r->DataSets.FindDataSet(QStringLiteral("dcTransportistas"))->FieldByName(QStringLiteral("Descripcion"))->AsString(),
              QString::fromUtf8("Rápidos Norte"));
    r->AcceptRecord(clave(1), 2, copias, saltar);
    EXPECT_FALSE(saltar);
    EXPECT_EQ(Calculado(r, "NumeroBulto"), QStringLiteral("1"));
    EXPECT_EQ(Calculado(r, "TotalEnvases"), QStringLiteral("1.25"));
    r->AcceptRecord(clave(1), 1, copias, saltar);
    EXPECT_EQ(Calculado(r, "NumeroBulto"), QStringLiteral("2"));
    EXPECT_EQ(Calculado(r, "SSCC"), QStringLiteral("00112345670000000425"));
    EXPECT_EQ(Calculado(r, "SSCCTexto"), QStringLiteral("(00)112345670000000425"));
    EXPECT_EQ(Calculado(r, "TotalEnvases"), QStringLiteral("0"));

    Exec(QStringLiteral("DELETE FROM AlbaranesVentasEmbalajes WHERE Pos = 2"));
    r->AcceptRecord(clave(2), 1, copias, saltar);
    EXPECT_TRUE(saltar);
    EXPECT_EQ(Calculado(r, "NumeroBulto"), QStringLiteral("2"));
    // The packages go with their note.
    Exec(QStringLiteral("DELETE FROM AlbaranesVentasCab"));
    saltar = false;
    r->AcceptRecord(clave(1), 1, copias, saltar);
    EXPECT_TRUE(saltar);
    FlushDeletes();
}

// data/designs/VE303E.xml is the window's standard design; a database
// takes it from the program's file and the labels print with it.
TEST_F(EtiquetasEmbalajes, TheShippedDesignIsTheWindowsAndANewDatabaseTakesIt)
{
    qzVE303E::TqrEmbalajesEtiquetas informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqzVE303E"), QStringLiteral("Etiquetas Embalajes"), QStringLiteral("VE303E.xml"), dir, estandard);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(estandard.Object.contains(QStringLiteral("BarType = bcGS1128")));

    // The stored design is the one that prints: the carrier's name
    // replaced by the note's number.
    const QString propio = KxDisenoConOtroCampo(estandard.Object, QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"),
                                                QStringLiteral("dcAlbaranesVentasCab"), QStringLiteral("VenNombre"));
    ASSERT_NE(propio, estandard.Object);
    TkxDCFormStore disenos(conn.get());
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqzVE303E"), QStringLiteral("Estandard"), propio, kPageReportViewType));
    Nota("A1");
    Bulto("A1", 1, 0, kSSCC);
    TqzVE303E* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    const QString texto = Imprimir(w);
    EXPECT_EQ(texto.count(QString::fromUtf8("Ferretería Sol")), 1) << texto.toStdString();
    EXPECT_EQ(texto.count(QString::fromUtf8("Rápidos Norte")), 0) << texto.toStdString();
    FlushDeletes();
}

TEST_F(EtiquetasEmbalajes, ThePictureOfTheFirstLabel)
{
    Nota("A1");
    Bulto("A1", 1, 0, kSSCC);
    Bulto("A1", 2, 1, kEAN13);
    Envases("A1", 1, 1, "12");
    TqzVE303E* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    Imprimir(w);
    const QString png = Pagina(1);
    ASSERT_TRUE(QFileInfo::exists(png));
    QFile::remove(KxScreenshotPath(QStringLiteral("package_labels_page1.png")));
    EXPECT_TRUE(QFile::copy(png, KxScreenshotPath(QStringLiteral("package_labels_page1.png"))));
    FlushDeletes();
}

} // namespace
