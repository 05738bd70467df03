// The print options of orders ("Imprimir Pedido") and quotes ("Imprimir
// Presupuesto") and the delivery-note date ("Crear Albarán"), once per
// backend, offscreen: the format, e-mail address and language proposed
// from the customer or the series; the company's copies put in the printer
// dialog and printed of the one document asked for; the preview before the
// PDF options and the PDF's name made of the document word, number and
// company; the designs of both reports as the program ships them in
// data/designs. The first page of an order is saved as a picture under the
// build folder.
#include "sales/ui/qzVE102B.h"
#include "sales/ui/qzVE202B.h"
#include "sales/ui/qzVE202c.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "sales/ui/qrDocumentosVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>

using namespace sales;

namespace {

QString Leer(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

class ImprimirDocumentosVentas : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        CreateTables(*conn, SalesTables());
        CreateTables(*conn, FrameworkReportsTables());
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
    const QString base = dir.filePath(QStringLiteral("pagina"));
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("1"), pdf, base})
                  .Code,
              0);
    const QImage pagina(base + QStringLiteral("-1.png"));
    ASSERT_FALSE(pagina.isNull());
    EXPECT_TRUE(pagina.save(KxTestFilePath(QStringLiteral("qzVE202B_pedido.png")), "PNG"));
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
    }
}

} // namespace
