// The print options of orders ("Imprimir Pedido") and quotes ("Imprimir
// Presupuesto") and the delivery-note date ("Crear Albarán"), once per
// backend, offscreen: the format, e-mail address and language proposed
// from the customer or the series; the company's copies put in the printer
// dialog and printed of the one document asked for; the preview before the
// PDF options and the PDF's name made of the document word, number and
// company; the designs of both reports as the program ships them in
// data/designs; the totals of the printed document (the sum of the
// amounts, the VAT breakdown, the VAT and the total) worked out by hand.
// The window and the first page of an order are saved as pictures under
// the build folder.
#include "sales/ui/qzVE102B.h"
#include "sales/ui/qzVE202B.h"
#include "sales/ui/qzVE202c.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "sales/ui/qrDocumentosVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sales;

namespace {

QString Leer(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The first page of a PDF rendered by pdftoppm (at `dpi`, its files named
// from `base`), saved as a PNG at `destino`.
void GuardarPrimeraPagina(const QString& pdf, const QString& base, int dpi, const QString& destino)
{
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("1"), pdf, base})
                  .Code,
              0);
    const QImage pagina(base + QStringLiteral("-1.png"));
    ASSERT_FALSE(pagina.isNull());
    EXPECT_TRUE(pagina.save(destino, "PNG"));
}

class ImprimirDocumentosVentas : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, SalesTables());
        CreateTables(c, FrameworkReportsTables());
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" ImprimirDocumentosVentas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedSales = SalesOptions();
        savedHooks = QueryPageReportHooks();
        masters::RegistroEmpresaActiva().Nombre = QStringLiteral("Ejemplo S.A.");
        for (int serie = 1; serie <= 26; ++serie) SetSeriesDocumentFormatSetting(serie, QString());
        SetSeriesDocumentFormatSetting(1, QStringLiteral("SERIE_A"));
        SetSeriesDocumentFormatSetting(2, QStringLiteral("SERIE_B"));
        Cliente(1, "", "", "", "");
        Cliente(2, "CLIENTE", "uno@cliente.es", "dos@cliente.es", "EN");
        Cliente(3, "", "", "tres@cliente.es", "");
        // An order and a quote of the same number, and another order.
        Documento(2, "A000123", 1, "Pedido uno");
        Documento(1, "A000123", 1, "Presupuesto uno");
        Documento(2, "A000124", 1, "Pedido dos");
        QueryPageReportHooks().PrintPages = [this](const TkxPreparedPages& pages, const QString& impresora) {
            impresos << QStringLiteral("%1|%2").arg(impresora).arg(pages.PageCount());
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        SalesOptions() = savedSales;
        for (int serie = 1; serie <= 26; ++serie) SetSeriesDocumentFormatSetting(serie, QString());
        MastersWindows::TearDown();
    }

    void Cliente(int codigo, const char* formato, const char* email1, const char* email2, const char* idioma)
    {
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FormatoDocumentos, Email1, Email2, Idioma) "
                            "VALUES (1, %1, 'Cliente %1', '%2', '%3', '%4', '%5')")
                 .arg(codigo)
                 .arg(QString::fromLatin1(formato), QString::fromLatin1(email1), QString::fromLatin1(email2),
                      QString::fromLatin1(idioma)));
    }
    void Documento(int tipo, const char* numero, int cliente, const char* descripcion)
    {
        Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, Estado, VenCliente, VenNombre) "
                            "VALUES (1, %1, '%2', 1, 0, %3, 'Cliente %3')")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero))
                 .arg(cliente));
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Cantidad, "
                            "PrecioVenta, Importe) VALUES (1, %1, '%2', 10000, 'P1', '%3', 2, 10, 20)")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero), QString::fromLatin1(descripcion)));
    }

    // The print window of the kind (1 quote, 2 order), made as its caller
    // makes it; freed with the main window.
    TqzImprimirDocumentoVenta* Ventana(int tipo)
    {
        auto* w = dynamic_cast<TqzImprimirDocumentoVenta*>(
            CreateModule(tipo == 1 ? QStringLiteral("TqzVE102B") : QStringLiteral("TqzVE202B"), main.get()));
        if (w) ventanas << w;
        return w;
    }
    // Runs the window's button of the output.
    static void Ejecutar(TqzImprimirDocumentoVenta* w, TkxPageReportOutput salida)
    {
        w->RunKind = salida;
        w->Execute();
    }

    QStringList impresos;
    QList<TkxModuleForm*> ventanas;
    TSalesOptions savedSales;
    TkxQueryPageReportHooks savedHooks;
    QTemporaryDir dir;
};

TEST_F(ImprimirDocumentosVentas, ProposesTheFormatAddressAndLanguageOfTheCustomerOrTheSeries)
{
    struct Caso {
        int serie, cliente;
        const char *formato, *email, *idioma;
    } casos[] = {
        {1, 1, "SERIE_A", "", ""},                      // no format of its own: the series'
        {2, 1, "SERIE_B", "", ""},
        {2, 2, "CLIENTE", "uno@cliente.es", "EN"},     // its own format and first address
        {1, 3, "SERIE_A", "tres@cliente.es", ""},       // no first address: the second
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << k.serie << " " << k.cliente);
        TqzImprimirDocumentoVenta* w = Ventana(2);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Formato(), QStringLiteral("Estandard"));
        // As the order window opens it: the link value [series, customer, number].
        w->Link().InputValue = VariantList{Variant(k.serie), Variant(k.cliente), Variant(QStringLiteral("A000123"))};
        w->BeforeShowModule();
        EXPECT_EQ(w->Formato(), QString::fromLatin1(k.formato));
        EXPECT_EQ(w->EmailAddress, QString::fromLatin1(k.email));
        EXPECT_EQ(w->Language, QString::fromLatin1(k.idioma));
        EXPECT_EQ(w->AddressLookupKey.ToInt(), k.cliente);
        EXPECT_EQ(w->Numero(), QStringLiteral("A000123"));
    }
}

TEST_F(ImprimirDocumentosVentas, PrintsTheCompanysCopiesOfTheOneDocumentOnTheChosenPrinter)
{
    SalesOptions().CopiasPresupuestosVentas = 2;
    SalesOptions().CopiasPedidosVentas = 3;
    struct Caso {
        int tipo;
        const char* titulo;
        int copias;
    } casos[] = {{1, "Imprimir Presupuesto", 2}, {2, "Imprimir Pedido", 3}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.titulo);
        impresos.clear();
        TqzImprimirDocumentoVenta* w = Ventana(k.tipo);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(k.titulo));
        w->SetDocumento(1, 1, QStringLiteral("A000123"));
        int propuestas = -1;
        bool acepta = false;
        w->RunPrintDialog = [&](QPrinter& printer) {
            propuestas = printer.copyCount();
            return acepta;
        };
        // Cancelled: nothing prints and the window stays open.
        Ejecutar(w, TkxPageReportOutput::proPrinter);
        EXPECT_EQ(propuestas, k.copias);
        EXPECT_TRUE(impresos.isEmpty());
        EXPECT_EQ(w->ModalResult(), 0);

        acepta = true;
        Ejecutar(w, TkxPageReportOutput::proPrinter);
        // One page a copy: the one document of its kind, whatever else is stored.
        EXPECT_EQ(impresos, QStringList{QStringLiteral("%1|%2").arg(w->PrinterName).arg(k.copias)});
        EXPECT_EQ(w->ModalResult(), mrOk);
    }
}

TEST_F(ImprimirDocumentosVentas, PdfShowsThePreviewFirstAndIsNamedByNumberAndCompany)
{
    TqzImprimirDocumentoVenta* w = Ventana(2);
    ASSERT_NE(w, nullptr);
    w->SetDocumento(2, 2, QStringLiteral("A000123"));
    bool vistaPrevia = false;
    bool acepta = false;
    w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString& tipo, TkxPDFOptionsResult& r) {
        EXPECT_EQ(tipo, QStringLiteral("PedidoV"));
        EXPECT_EQ(r.EmailAddress, QStringLiteral("uno@cliente.es"));
        vistaPrevia = w->Informe() && w->Informe()->Preview();
        r.Folder = dir.path();
        return acepta;
    };
    // Cancelled: the preview was shown, no file, the window stays open.
    Ejecutar(w, TkxPageReportOutput::proPDF);
    EXPECT_TRUE(vistaPrevia);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(w->ModalResult(), 0);

    acepta = true;
    Ejecutar(w, TkxPageReportOutput::proPDF);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Pedido A000123 - Ejemplo S.A.pdf")});
    EXPECT_EQ(w->ModalResult(), mrOk);
    const QString pdf = dir.filePath(QStringLiteral("Pedido A000123 - Ejemplo S.A.pdf"));
    const TkxToolRun texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.Output.contains(QStringLiteral("Pedido uno"))) << texto.Output.toStdString();
    EXPECT_FALSE(texto.Output.contains(QStringLiteral("Presupuesto uno"))) << texto.Output.toStdString();
    EXPECT_FALSE(texto.Output.contains(QStringLiteral("Pedido dos"))) << texto.Output.toStdString();

    // The first page, as a picture under the build folder.
    GuardarPrimeraPagina(pdf, dir.filePath(QStringLiteral("pagina")), 80, KxTestFilePath(QStringLiteral("qzVE202B_pedido.png")));
}

TEST_F(ImprimirDocumentosVentas, PdfNameStaysInTheChosenFolder)
{
    masters::RegistroEmpresaActiva().Nombre = QStringLiteral("../../Fuera/Empresa");
    TqzImprimirDocumentoVenta* w = Ventana(1);
    ASSERT_NE(w, nullptr);
    w->SetDocumento(1, 1, QStringLiteral("A000123"));
    w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString& tipo, TkxPDFOptionsResult& r) {
        EXPECT_EQ(tipo, QStringLiteral("PresupuestoV"));
        r.Folder = dir.path();
        return true;
    };
    Ejecutar(w, TkxPageReportOutput::proPDF);
    const QStringList archivos = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(archivos.size(), 1);
    EXPECT_TRUE(archivos.first().startsWith(QStringLiteral("Presupuesto A000123 - "))) << archivos.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../../Fuera"))));
}

TEST_F(ImprimirDocumentosVentas, DeliveryDateProposesToday)
{
    for (int vez = 0; vez < 2; ++vez) {
        auto* w = dynamic_cast<TqzVE202c*>(CreateModule(QStringLiteral("TqzVE202c"), main.get()));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8("Crear Albarán"));
        EXPECT_EQ(w->GetFechaAlbaran(), QDate::currentDate());
        w->OptionSheet->NodeByName(QStringLiteral("FechaAlb"))->SetValue(Variant(QDateTime(QDate(2026, 1, 2), QTime())));
        EXPECT_EQ(w->GetFechaAlbaran(), QDate(2026, 1, 2));
        w->Execute();
        EXPECT_EQ(w->ModalResult(), mrOk);
        FreeModule(w);
    }
}

// The shipped designs are the program's, and a database without designs
// takes them from the file; a stored design named as the format is the
// one that prints.
TEST_F(ImprimirDocumentosVentas, ShippedDesignsAreTheProgramsAndTheFormatChoosesTheStoredOne)
{
    QStringList modulos;
    const struct {
        const char* clase;
        int tipo;
        const char* titulo;
    } informes[] = {{"TqrPresupuestosVentas", 1, "Presupuesto"}, {"TqrPedidosVentas", 2, "Pedido"}};
    for (const auto& i : informes) {
        TqrPedidosVentas informe(nullptr, conn.get());
        informe.Layout = DisenoDocumentoVenta(i.tipo);
        TkxQueryPageReportStore store;
        store.Bind(&informe, false);
        TkxDCFormStore disenos(conn.get());
        ASSERT_TRUE(disenos.WriteDesign(QString::fromLatin1(i.clase), QStringLiteral("Estandard"), store.DesignText(),
                                        kPageReportViewType));
        const QString file = dir.filePath(QString::fromLatin1(i.clase) + QStringLiteral(".xml"));
        TkxModulesXML().ExportModule(file, kPageReportViewType, conn.get(), QString::fromLatin1(i.titulo), QStringLiteral("Estandard"),
                                     QString::fromLatin1(i.clase));
        QStringList lines = Leer(file).split(QStringLiteral("\r\n"));
        const qsizetype open = lines.indexOf(QStringLiteral("<VavazModules Version=\"1.0\">"));
        const qsizetype close = lines.indexOf(QStringLiteral("</VavazModules>"));
        ASSERT_TRUE(open >= 0 && close > open) << Leer(file).toStdString();
        modulos << lines.mid(open + 1, close - open - 1);
    }
    const QString made =
        QStringList({QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>"), QStringLiteral("<VavazModules Version=\"1.0\">")})
            .join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n") + modulos.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n</VavazModules>\r\n");
    const QString shipped = QStringLiteral(KX_SOURCE_FOLDER "/data/designs/VE202B.xml");
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(made.toLatin1());
    }
    EXPECT_EQ(Leer(shipped), made) << "data/designs/VE202B.xml is not the program's: run this test with KX_WRITE_DESIGNS=1";

    Exec(QStringLiteral("DELETE FROM _Modules"));
    for (const auto& i : informes)
        EXPECT_TRUE(TkxModulesXML().ImportModule(shipped, kPageReportViewType, conn.get(), QString(), QString::fromLatin1(i.clase)))
            << i.clase;
    TkxDCFormStore disenos(conn.get());
    TkxDCFormStore::Design pedido;
    ASSERT_TRUE(disenos.ReadDesign(QStringLiteral("TqrPedidosVentas"), QStringLiteral("Estandard"), kPageReportViewType, pedido));

    // A design of the customer's format, with a text of its own.
    QString propio = pedido.Object;
    propio.replace(QStringLiteral("PEDIDO"), QStringLiteral("HOJA DE PEDIDO PROPIA"));
    ASSERT_NE(propio, pedido.Object);
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqrPedidosVentas"), QStringLiteral("CLIENTE"), propio, kPageReportViewType));
    TqzImprimirDocumentoVenta* w = Ventana(2);
    ASSERT_NE(w, nullptr);
    w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString&, TkxPDFOptionsResult& r) {
        r.Folder = dir.path();
        return true;
    };
    for (const int cliente : {1, 2}) {
        w->SetDocumento(1, cliente, QStringLiteral("A000123"));
        Ejecutar(w, TkxPageReportOutput::proPDF);
        const QString pdf = dir.filePath(QStringLiteral("Pedido A000123 - Ejemplo S.A.pdf"));
        const QString texto = KxRunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Output;
        EXPECT_EQ(texto.contains(QStringLiteral("HOJA DE PEDIDO PROPIA")), cliente == 2) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Pedido uno"))) << texto.toStdString();
        // The shipped design ends with the totals.
        EXPECT_TRUE(texto.contains(QStringLiteral("Total Con IVA:"))) << texto.toStdString();
    }
}

// An order and a quote of a customer under the surcharge regime, in euros
// (two decimals), with lines at 21 % (surcharge 5,2 %) and at 10 %
// (surcharge 1,4 %), one of them with a 10 % discount. By hand:
//   21 %: 3 x 12,50 = 37,50 and 2 x 40,00 less 10 % = 72,00 (discount 8,00)
//         base 109,50; VAT 109,50 x 21 % = 22,995 -> 23,00;
//         surcharge 109,50 x 5,2 % = 5,694 -> 5,69
//   10 %: 5 x 3,15 = 15,75; VAT 1,575 -> 1,58; surcharge 0,2205 -> 0,22
//   Suma Importes 109,50 + 15,75 = 125,25
//   Importe IVA 23,00 + 5,69 + 1,58 + 0,22 = 30,49
//   Total 125,25 + 30,49 = 155,74
// A document without discounts or surcharge prints neither; its outlays
// print and go into the total: 2 x 10,00 at 21 % with 5,00 of outlays:
// VAT 4,20, total 20,00 + 4,20 + 5,00 = 29,20.
TEST_F(ImprimirDocumentosVentas, PdfEndsWithTheVatBreakdownAndTheTotals)
{
    Exec(QStringLiteral("UPDATE Clientes SET RegimenIVA = 1 WHERE Codigo = 1"));
    const auto linea = [&](int tipo, const char* numero, int linea, const char* producto, const char* cantidad,
                           const char* precio, const char* dto, const char* importe, const char* importeDtos,
                           const char* iva, const char* re) {
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, "
                            "Cantidad, PrecioVenta, DtoLinea1, Importe, ImporteDtos, ImporteConIVA, ImporteSuplidos, "
                            "ImporteCoste, IVA, RE) VALUES (1, %1, '%2', %3, '%4', 'Producto %4', %5, %6, %7, %8, %9, "
                            "0, 0, 0, %10, %11)")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromLatin1(producto), QString::fromLatin1(cantidad), QString::fromLatin1(precio),
                      QString::fromLatin1(dto), QString::fromLatin1(importe), QString::fromLatin1(importeDtos),
                      QString::fromLatin1(iva), QString::fromLatin1(re)));
    };
    for (const int tipo : {1, 2}) {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, Fecha, Estado, "
                                              "VenCliente, VenNombre, RegimenIVA, MonedaDecimales, Cotizacion, "
                                              "PreciosConIVAIncluido) VALUES (1, %1, 'A000200', 1, '2026-12-16 00:00:00', 0, "
                                              "1, 'Cliente 1', 1, 2, 1, 0)")
                                   .arg(tipo));
        linea(tipo, "A000200", 10000, "P21A", "3", "12.5", "0", "37.5", "0", "21", "5.2");
        linea(tipo, "A000200", 20000, "P10", "5", "3.15", "0", "15.75", "0", "10", "1.4");
        linea(tipo, "A000200", 30000, "P21B", "2", "40", "10", "72", "8", "21", "5.2");
        Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Serie, Estado, VenCliente, VenNombre, "
                            "MonedaDecimales, Cotizacion, PreciosConIVAIncluido) "
                            "VALUES (1, %1, 'A000201', 1, 0, 3, 'Cliente 3', 2, 1, 0)")
                 .arg(tipo));
        linea(tipo, "A000201", 10000, "P1", "2", "10", "0", "20", "0", "21", "0");
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET ImporteSuplidos = 5 WHERE Numero = 'A000201'"));
    }
    // The texts in this order on one printed row.
    const auto fila = [](std::initializer_list<const char*> textos) {
        QStringList partes;
        for (const char* t : textos) partes << QRegularExpression::escape(QString::fromLatin1(t));
        return QRegularExpression(partes.join(QStringLiteral(" +")));
    };
    const struct Caso {
        int tipo;
        const char* numero;
        const char* palabra;
        QList<QRegularExpression> muestra, calla;
    } casos[] = {
        {2, "A000200", "Pedido",
         {fila({"Suma Importes:", "125,25"}), fila({"Importe Dtos.:", "8,00"}),
          fila({"Base Imponible", "% IVA", "Cuota IVA", "% RE", "Cuota RE"}), fila({"15,75", "10,00", "1,58", "1,40", "0,22"}),
          fila({"109,50", "21,00", "23,00", "5,20", "5,69"}), fila({"Importe IVA:", "30,49"}),
          fila({"Total Con IVA:", "155,74"})},
         {QRegularExpression(QStringLiteral("Suma Suplidos"))}},
        {1, "A000200", "Presupuesto",
         {fila({"Suma Importes:", "125,25"}), fila({"15,75", "10,00", "1,58", "1,40", "0,22"}),
          fila({"109,50", "21,00", "23,00", "5,20", "5,69"}), fila({"Importe IVA:", "30,49"}),
          fila({"Total Con IVA:", "155,74"})},
         {}},
        {2, "A000201", "Pedido",
         {fila({"Suma Importes:", "20,00"}), fila({"20,00", "21,00", "4,20"}), fila({"Suma Suplidos:", "5,00"}),
          fila({"Importe IVA:", "4,20"}), fila({"Total Con IVA:", "29,20"})},
         // No discount line, no surcharge figures after the VAT amount.
         {QRegularExpression(QStringLiteral("Importe Dtos")), QRegularExpression(QStringLiteral("4,20 +\\d+,\\d\\d"))}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << k.palabra << " " << k.numero);
        TqzImprimirDocumentoVenta* w = Ventana(k.tipo);
        ASSERT_NE(w, nullptr);
        w->SetDocumento(1, 1, QString::fromLatin1(k.numero));
        w->RunPDFOptionsDialog = [&](TkxModuleOptionsForm*, const QString&, TkxPDFOptionsResult& r) {
            r.Folder = dir.path();
            return true;
        };
        Ejecutar(w, TkxPageReportOutput::proPDF);
        const QString pdf = dir.filePath(QStringLiteral("%1 %2 - Ejemplo S.A.pdf").arg(QString::fromLatin1(k.palabra),
                                                                                      QString::fromLatin1(k.numero)));
        const QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
        for (const QRegularExpression& e : k.muestra)
            EXPECT_TRUE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();
        for (const QRegularExpression& e : k.calla)
            EXPECT_FALSE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();
        if (k.tipo == 2 && qstrcmp(k.numero, "A000200") == 0) {
            // The first page, as a picture under the build folder.
            GuardarPrimeraPagina(pdf, dir.filePath(QStringLiteral("totales")), 90, KxScreenshotPath(QStringLiteral("order_pdf_page1.png")));
        }
    }
}

// "Imprimir Pedido" as the user sees it: the format proposed for the
// customer and the four buttons of a print window; its picture is saved
// under the build folder.
TEST_F(ImprimirDocumentosVentas, OrderPrintWindowShowsTheFormatAndThePrintButtons)
{
    TqzImprimirDocumentoVenta* w = Ventana(2);
    ASSERT_NE(w, nullptr);
    // Opened as the order window opens it: [series, customer, number].
    w->Link().InputValue = VariantList{Variant(2), Variant(2), Variant(QStringLiteral("A000123"))};
    w->ShowModule();
    QApplication::processEvents();
    ASSERT_NE(w->SubWindow(), nullptr);
    QWidget* marco = w->SubWindow();
    EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Pedido"));
    EXPECT_EQ(w->Formato(), QStringLiteral("CLIENTE"));
    QStringList botones;
    for (QPushButton* b : {w->btnPrint, w->btnView, w->btnPDF, w->btnCancel, w->btnOk, w->btnStart})
        if (b && b->isVisible()) botones << b->text();
    EXPECT_EQ(botones, QStringList({QStringLiteral("&Imprimir"), QStringLiteral("&Visualizar"), QStringLiteral("&PDF"),
                                    QStringLiteral("Cancelar")}));
    EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("order_print_options.png"))));
}

} // namespace
