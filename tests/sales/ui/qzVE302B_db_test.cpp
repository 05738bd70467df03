// "Imprimir Albarán" (VE302B) and the delivery-note report, on both
// backends, offscreen: the window opened on a note's number proposes the
// customer's format (else the series', else "Estandard"), address,
// language and the note's "Valorar Albaran"; a changed "Valorar Albaran"
// is stored before any output, even a cancelled one; the printer dialog
// proposes the company's copies plus the customer's; printing or writing
// the PDF marks a note in edition printed; the PDF is named "Albaran " +
// number + " - " + company without its full stop, with no separator from
// the number; the totals of the note worked out by hand; the shipped
// design. The window and the first page of the PDF are saved as pictures
// under the build folder.
#include "sales/ui/qzVE302B.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "salesWindowsStage.h"
#include "support/ui/kxShippedReportDesign.h"

#include "framework/data/kxUtilsCompany.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/ui/qrAlbaranesVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sales;

namespace {

class ImprimirAlbaran : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" ImprimirAlbaran"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedSales = SalesOptions();
        savedHooks = QueryPageReportHooks();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Nombre = QStringLiteral("Ventas S.L.");
        Session().CurrentCompanyName = QStringLiteral("Ventas S.L.");
        for (int serie = 1; serie <= 26; ++serie) SetSeriesDocumentFormatSetting(serie, QString());
        // Customer 1: no format, no address, two extra copies; customer 2:
        // a format, only a second address, a language.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FormatoDocumentos, Email1, Email2, Idioma, CopiasAlb) "
                            "VALUES (1, 1, 'Cliente 1', '', '', '', '', 2), "
                            "(1, 2, 'Cliente 2', 'CLIENTE', '', 'dos@cliente.es', 'EN', 0)"));
        // A valued note of customer 1 under the surcharge regime, in
        // series 1, its number with a path separator; a note not valued of
        // customer 2 in series 2.
        Nota("A/1", 1, 1, 1);
        Linea("A/1", 10000, "P21", "Tornillo", "4", "25", "100", "21", "5.2");
        Linea("A/1", 20000, "P10", "Tuerca", "10", "5", "50", "10", "1.4");
        Nota("B2", 2, 2, 0);
        Linea("B2", 10000, "P21", "Arandela", "1", "7.5", "7.5", "21", "0");
        QueryPageReportHooks().PrintPages = [this](const TkxPreparedPages& pages, const QString& impresora) {
            impresos << QStringLiteral("%1|%2").arg(impresora).arg(pages.PageCount());
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        SalesOptions() = savedSales;
        masters::RegistroEmpresaActiva() = savedRegistro;
        for (int serie = 1; serie <= 26; ++serie) SetSeriesDocumentFormatSetting(serie, QString());
        MastersWindows::TearDown();
    }

    void Nota(const char* numero, int serie, int cliente, int valorar)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Centro, Numero, Serie, Fecha, Estado, VenCliente, "
                                              "VenNombre, RegimenIVA, MonedaDecimales, Cotizacion, PreciosConIVAIncluido, "
                                              "ValorarAlbaran, FraCliente, FormaPago, GrupoContable, Almacen) VALUES (1, 'CEN', '%1', %2, "
                                              "'2026-12-16 00:00:00', 0, %3, 'Cliente %3', 1, 2, 1, 0, %4, %3, 'CON', 'NAC', 'ALM')")
                                   .arg(QString::fromLatin1(numero))
                                   .arg(serie)
                                   .arg(cliente)
                                   .arg(valorar));
    }
    void Linea(const char* numero, int linea, const char* producto, const char* descripcion, const char* cantidad,
               const char* precio, const char* importe, const char* iva, const char* re)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Cantidad, "
                            "PrecioVenta, Importe, ImporteDtos, ImporteConIVA, ImporteSuplidos, ImporteCoste, IVA, RE) "
                            "VALUES (1, '%1', %2, '%3', '%4', %5, %6, %7, 0, 0, 0, 0, %8, %9)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromLatin1(producto), QString::fromLatin1(descripcion), QString::fromLatin1(cantidad),
                      QString::fromLatin1(precio), QString::fromLatin1(importe), QString::fromLatin1(iva),
                      QString::fromLatin1(re)));
    }
    int Campo(const char* numero, const char* campo)
    {
        const QStringList filas = KxQueryRows(*conn, QStringLiteral("SELECT %1 FROM AlbaranesVentasCab WHERE Numero = '%2'")
                                                             .arg(QString::fromLatin1(campo), QString::fromLatin1(numero)));
        return filas.size() == 1 ? filas.first().toInt() : -1;
    }

    // The window as the note window opens it: created by class name with
    // the note's number as link value.
    TqzVE302B* Ventana(const char* numero)
    {
        auto* w = dynamic_cast<TqzVE302B*>(CreateModule(QStringLiteral("TqzVE302B"), main.get()));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(QString::fromLatin1(numero));
        w->BeforeShowModule();
        return w;
    }
    static void Ejecutar(TqzVE302B* w, TkxPageReportOutput salida)
    {
        w->RunKind = salida;
        w->Execute();
    }
    // The PDF options answered with the test's folder (or cancelled).
    void OpcionesPDF(TqzVE302B* w, bool acepta)
    {
        w->RunPDFOptionsDialog = [this, acepta](TkxModuleOptionsForm*, const QString& tipo, TkxPDFOptionsResult& r) {
            EXPECT_EQ(tipo, QStringLiteral("AlbaranV"));
            r.Folder = dir.path();
            return acepta;
        };
    }
    QString Texto(const QString& pdf)
    {
        return KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    }

    QStringList impresos;
    TSalesOptions savedSales;
    TkxQueryPageReportHooks savedHooks;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QTemporaryDir dir;
};

// The texts in this order on one printed row.
QRegularExpression Fila(std::initializer_list<const char*> textos)
{
    QStringList partes;
    for (const char* t : textos) partes << QRegularExpression::escape(QString::fromUtf8(t));
    return QRegularExpression(partes.join(QStringLiteral(" +")));
}

TEST_F(ImprimirAlbaran, OpensOnTheNoteWithTheCustomersFormatAddressLanguageAndValuing)
{
    struct Caso {
        const char* numero;
        const char* formatoSerieA; // "SerieFmtDoc" of series A
        const char *formato, *email, *idioma;
        bool valorar;
    } casos[] = {
        {"A/1", "SERIE_A", "SERIE_A", "", "", true},              // no format of its own: the series'
        {"A/1", "", "Estandard", "", "", true},                  // neither: the standard one
        {"B2", "SERIE_A", "CLIENTE", "dos@cliente.es", "EN", false}, // its own; no first address: the second
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.numero);
        SetSeriesDocumentFormatSetting(1, QString::fromLatin1(k.formatoSerieA));
        TqzVE302B* w = Ventana(k.numero);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8("Imprimir Albarán"));
        EXPECT_EQ(w->Numero(), QString::fromLatin1(k.numero));
        EXPECT_EQ(w->Formato(), QString::fromLatin1(k.formato));
        EXPECT_EQ(w->EmailAddress, QString::fromLatin1(k.email));
        EXPECT_EQ(w->Language, QString::fromLatin1(k.idioma));
        EXPECT_EQ(w->Valorar(), k.valorar);
        FreeModule(w);
    }
}

// One company copy and two of the customer: three proposed. A cancelled
// dialog prints nothing and leaves the note in edition; the print marks it
// printed. A preview leaves a note in edition as it is.
TEST_F(ImprimirAlbaran, PrintProposesCompanyAndCustomerCopiesAndMarksTheNotePrinted)
{
    SalesOptions().CopiasAlbaranesVentas = 1;
    TqzVE302B* w = Ventana("A/1");
    ASSERT_NE(w, nullptr);
    int propuestas = -1;
    bool acepta = false;
    w->RunPrintDialog = [&](QPrinter& printer) {
        propuestas = printer.copyCount();
        return acepta;
    };
    Ejecutar(w, TkxPageReportOutput::proPrinter);
    EXPECT_EQ(propuestas, 3);
    EXPECT_TRUE(impresos.isEmpty());
    EXPECT_EQ(w->ModalResult(), 0);
    EXPECT_EQ(Campo("A/1", "Estado"), 0);

    acepta = true;
    Ejecutar(w, TkxPageReportOutput::proPrinter);
    EXPECT_EQ(impresos, QStringList{QStringLiteral("%1|3").arg(w->PrinterName)});
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(Campo("A/1", "Estado"), 1);
    FreeModule(w);

    TqzVE302B* vista = Ventana("B2");
    ASSERT_NE(vista, nullptr);
    Ejecutar(vista, TkxPageReportOutput::proScreen);
    EXPECT_EQ(vista->ModalResult(), mrOk);
    EXPECT_EQ(Campo("B2", "Estado"), 0);
    FreeModule(vista);
}

// "Valorar Albaran" goes into the note before anything is output, also
// when the printer dialog or the PDF options are then cancelled.
TEST_F(ImprimirAlbaran, ValuingIsStoredBeforeAnyOutputEvenWhenCancelled)
{
    const struct {
        const char* numero;
        bool valorar;
        TkxPageReportOutput salida;
    } casos[] = {{"A/1", false, TkxPageReportOutput::proPrinter}, {"B2", true, TkxPageReportOutput::proPDF}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.numero);
        TqzVE302B* w = Ventana(k.numero);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->Valorar(), k.valorar);
        w->RunPrintDialog = [](QPrinter&) { return false; };
        OpcionesPDF(w, false);
        w->OptionSheet->NodeByName(QStringLiteral("Valorar"))->SetValue(Variant(k.valorar));
        Ejecutar(w, k.salida);
        EXPECT_EQ(w->ModalResult(), 0);
        EXPECT_EQ(Campo(k.numero, "ValorarAlbaran"), k.valorar ? 1 : 0);
        EXPECT_EQ(Campo(k.numero, "Estado"), 0);
        FreeModule(w);
    }
}

// By hand, regime 1, two decimals:
//   21 %: 100,00; VAT 21,00; surcharge 5,2 % 5,20
//   10 %:  50,00; VAT  5,00; surcharge 1,4 % 0,70
//   Suma Importes 150,00; Importe IVA 21,00 + 5,20 + 5,00 + 0,70 = 31,90;
//   Total 181,90.
// The number "A/1" and the company "Ventas S.L." name the file
// "Albaran A 1 - Ventas S.L.pdf": no separator, no final full stop.
TEST_F(ImprimirAlbaran, PdfOfTheValuedNoteIsNamedByNumberAndCompanyAndShowsItsTotals)
{
    TqzVE302B* w = Ventana("A/1");
    ASSERT_NE(w, nullptr);
    OpcionesPDF(w, true);
    Ejecutar(w, TkxPageReportOutput::proPDF);
    EXPECT_EQ(w->ModalResult(), mrOk);
    const QString nombre = QStringLiteral("Albaran A 1 - Ventas S.L.pdf");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{nombre});
    EXPECT_EQ(w->Informe()->DocumentName, QDir(dir.path()).filePath(nombre));
    EXPECT_EQ(Campo("A/1", "Estado"), 1);
    const QString texto = Texto(dir.filePath(nombre));
    for (const QRegularExpression& e :
         {Fila({"Tornillo", "4,00", "25,00", "100,00"}), Fila({"Tuerca", "10,00", "5,00", "50,00"}),
          Fila({"Suma Importes:", "150,00"}), Fila({"100,00", "21,00", "21,00", "5,20", "5,20"}),
          Fila({"50,00", "10,00", "5,00", "1,40", "0,70"}), Fila({"Importe IVA:", "31,90"}), Fila({"Total Con IVA:", "181,90"})})
        EXPECT_TRUE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();
    // No discounts or outlays on the note: neither row.
    EXPECT_FALSE(texto.contains(QStringLiteral("Importe Dtos"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Suma Suplidos"))) << texto.toStdString();

    const QString base = dir.filePath(QStringLiteral("pagina"));
    ASSERT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("1"), dir.filePath(nombre), base})
                  .Code,
              0);
    EXPECT_TRUE(QImage(base + QStringLiteral("-1.png")).save(KxTestFilePath(QStringLiteral("albaran_pdf_page1.png")), "PNG"));
    FreeModule(w);
}

// A note not valued prints its lines without prices and no totals.
TEST_F(ImprimirAlbaran, NoteNotValuedPrintsNoPricesNorTotals)
{
    TqzVE302B* w = Ventana("B2");
    ASSERT_NE(w, nullptr);
    OpcionesPDF(w, true);
    Ejecutar(w, TkxPageReportOutput::proPDF);
    const QString texto = Texto(dir.filePath(QStringLiteral("Albaran B2 - Ventas S.L.pdf")));
    EXPECT_TRUE(Fila({"Arandela", "1,00"}).match(texto).hasMatch()) << texto.toStdString();
    for (const char* oculto : {"7,50", "Suma Importes", "Base Imponible", "Total Con IVA"})
        EXPECT_FALSE(texto.contains(QString::fromLatin1(oculto))) << oculto << "\n" << texto.toStdString();
    FreeModule(w);
}

// data/designs/VE302B.xml is the report's standard design and a new
// database takes it; a stored design named as the customer's format is
// the one that prints.
TEST_F(ImprimirAlbaran, ShippedDesignIsTheReportsAndTheFormatChoosesTheStoredOne)
{
    TqrAlbaranesVentas informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqrAlbaranesVentas"), QString::fromUtf8("Albarán"),
                          QStringLiteral("VE302B.xml"), dir, estandard);
    if (HasFatalFailure()) return;
    QString propio = estandard.Object;
    propio.replace(QStringLiteral("Su Referencia:"), QStringLiteral("NOTA DE ENTREGA PROPIA"));
    ASSERT_NE(propio, estandard.Object);
    TkxDCFormStore disenos(conn.get());
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqrAlbaranesVentas"), QStringLiteral("CLIENTE"), propio, kPageReportViewType));
    for (const char* numero : {"A/1", "B2"}) {
        SCOPED_TRACE(numero);
        TqzVE302B* w = Ventana(numero);
        ASSERT_NE(w, nullptr);
        OpcionesPDF(w, true);
        Ejecutar(w, TkxPageReportOutput::proPDF);
        const QString texto = Texto(w->Informe()->DocumentName);
        EXPECT_EQ(texto.contains(QStringLiteral("NOTA DE ENTREGA PROPIA")), qstrcmp(numero, "B2") == 0) << texto.toStdString();
        FreeModule(w);
    }
}

// "Imprimir Albarán" as the user sees it: the two options and the four
// buttons of a print window; its picture is saved under the build folder.
TEST_F(ImprimirAlbaran, WindowShowsTheOptionsAndThePrintButtons)
{
    auto* w = dynamic_cast<TqzVE302B*>(CreateModule(QStringLiteral("TqzVE302B"), main.get()));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = Variant(QStringLiteral("B2"));
    w->ShowModule();
    QApplication::processEvents();
    ASSERT_NE(w->SubWindow(), nullptr);
    EXPECT_EQ(w->Formato(), QStringLiteral("CLIENTE"));
    EXPECT_FALSE(w->Valorar());
    QStringList botones;
    for (QPushButton* b : {w->btnPrint, w->btnView, w->btnPDF, w->btnCancel, w->btnOk, w->btnStart})
        if (b && b->isVisible()) botones << b->text();
    EXPECT_EQ(botones, QStringList({QStringLiteral("&Imprimir"), QStringLiteral("&Visualizar"), QStringLiteral("&PDF"),
                                    QStringLiteral("Cancelar")}));
    EXPECT_TRUE(w->SubWindow()->grab().save(KxScreenshotPath(QStringLiteral("imprimir_albaran.png")), "PNG"));
}

} // namespace
