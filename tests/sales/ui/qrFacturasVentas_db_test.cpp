// The invoice report and the batch print and PDF options of invoices
// ("Imprimir Facturas" VE402I, "Opciones Factura PDF" VE402F), on both
// backends, offscreen. Invoices are written row by row with hand-computed
// figures; their PDFs are read back with pdftotext: the lines of all the
// notes, the VAT breakdown per rate with its surcharge, the withholding,
// the early-payment discount or the financing, the outlays, the total and
// the due dates. The PDF of an invoice is named "Factura " + number + " - "
// + company without its full stop and no separator from the number; its
// e-mail takes the texts of the customer's language; the batch size below
// 1 becomes 1 and the batches ask before going on. The first page of an
// invoice is saved as a picture under the build folder.
#include "sales/ui/qrFacturasVentas.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "salesWindowsStage.h"
#include "support/ui/kxShippedReportDesign.h"

#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/kxTextoEmails.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qzVE402F.h"
#include "sales/ui/qzVE402I.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sales;

namespace {

// The texts in this order on one printed row.
QRegularExpression Fila(std::initializer_list<const char*> textos)
{
    QStringList partes;
    for (const char* t : textos) partes << QRegularExpression::escape(QString::fromUtf8(t));
    return QRegularExpression(partes.join(QStringLiteral(" +")));
}

class ImprimirFacturas : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        KxCrearTablasVentanasVentas(c);
        CreateTables(c, FrameworkReportsTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" ImprimirFacturas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        savedHooks = QueryPageReportHooks();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Nombre = QStringLiteral("Ventas S.L.");
        Session().CurrentCompanyName = QStringLiteral("Ventas S.L.");
        QueryPageReportHooks().PrintPages = [this](const TkxPreparedPages& pages, const QString& impresora) {
            impresos << QStringLiteral("%1|%2").arg(impresora).arg(pages.PageCount());
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        masters::RegistroEmpresaActiva() = savedRegistro;
        MastersWindows::TearDown();
    }

    // An invoice header: net, discounts, financing (% and amount),
    // withholding (% and amount), outlays, VAT and total.
    void Factura(const char* numero, const char* neto, const char* porcFinan, const char* finan, const char* porcIRPF,
                 const char* irpf, const char* suplidos, const char* iva, const char* total, const char* tipoEFactura = "")
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Serie, Fecha, Estado, Cliente, Nombre, "
                                              "Direc1, CPostal, Poblacion, NIF, FormaPago, ImporteDtos, ImporteNeto, "
                                              "PorcFinan, ImporteFinan, PorcIRPF, ImporteIRPF, ImporteSuplidos, ImporteIVA, "
                                              "TotalFactura, eFacturaTipo) VALUES (1, '%1', 1, '2026-12-16 00:00:00', 1, 1, "
                                              "'Ferretería Sol', 'Calle Mayor 1', '46001', 'Valencia', '12345678Z', 'R30', 0, "
                                              "%2, %3, %4, %5, %6, %7, %8, %9, %10)")
                                   .arg(QString::fromLatin1(numero), QString::fromLatin1(neto), QString::fromLatin1(porcFinan),
                                        QString::fromLatin1(finan), QString::fromLatin1(porcIRPF), QString::fromLatin1(irpf),
                                        QString::fromLatin1(suplidos), QString::fromLatin1(iva), QString::fromLatin1(total))
                                   .arg(QString::fromLatin1(tipoEFactura).isEmpty() ? 0 : 1));
    }
    void Iva(const char* numero, const char* tipo, const char* base, const char* porcIva, const char* cuotaIva,
             const char* porcRe, const char* cuotaRe)
    {
        Exec(QStringLiteral("INSERT INTO FacturasVentasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) "
                            "VALUES (1, '%1', '%2', %3, %4, %5, %6, %7)")
                 .arg(QString::fromLatin1(numero), QString::fromLatin1(tipo), QString::fromLatin1(base),
                      QString::fromLatin1(porcIva), QString::fromLatin1(cuotaIva), QString::fromLatin1(porcRe),
                      QString::fromLatin1(cuotaRe)));
    }
    // A note of the invoice with one line.
    void Nota(const char* factura, const char* albaran, int linea, const char* descripcion, const char* cantidad,
              const char* precio, const char* importe)
    {
        if (KxQueryRows(*conn, QStringLiteral("SELECT Numero FROM FacturasVentasAlba WHERE NumAlbaran = '%1'")
                                   .arg(QString::fromLatin1(albaran)))
                .isEmpty())
            Exec(QStringLiteral("INSERT INTO FacturasVentasAlba (Empresa, Numero, NumAlbaran) VALUES (1, '%1', '%2')")
                     .arg(QString::fromLatin1(factura), QString::fromLatin1(albaran)));
        if (KxQueryRows(*conn, QStringLiteral("SELECT Numero FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero = '%1'")
                                   .arg(QString::fromLatin1(albaran)))
                .isEmpty())
            Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, '%1')").arg(QString::fromLatin1(albaran)));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Cantidad, "
                            "PrecioVenta, Importe) VALUES (1, '%1', %2, 'P%2', '%3', %4, %5, %6)")
                 .arg(QString::fromLatin1(albaran))
                 .arg(linea)
                 .arg(QString::fromLatin1(descripcion), QString::fromLatin1(cantidad), QString::fromLatin1(precio),
                      QString::fromLatin1(importe)));
    }
    void Efecto(int numero, const char* factura, int vto, const char* fecha, const char* importe)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Factura, NumeroVto, "
                                              "FechaVto, ImporteInicial, ImportePdte) VALUES (1, %1, 0, '%2', '%2', %3, "
                                              "'%4 00:00:00', %5, %5)")
                                   .arg(numero)
                                   .arg(QString::fromLatin1(factura))
                                   .arg(vto)
                                   .arg(QString::fromLatin1(fecha), QString::fromLatin1(importe)));
    }
    // The invoice of two notes under the surcharge regime (hand-computed):
    //   note A1: 100,00 at 21 % (VAT 21,00, surcharge 5,2 % 5,20) and
    //            50,00 at 10 % (VAT 5,00, surcharge 1,4 % 0,70);
    //   note A2: 20,00 at 4 % (VAT 0,80, surcharge 0,5 % 0,10);
    //   net 170,00; VAT 26,80 + surcharge 6,00 = 32,80; total 202,80;
    //   one receivable of 202,80 due on the invoice date.
    void FacturaDosAlbaranes(const char* numero)
    {
        Factura(numero, "170", "0", "0", "0", "0", "0", "32.8", "202.8");
        Iva(numero, "G21", "100", "21", "21", "5.2", "5.2");
        Iva(numero, "R10", "50", "10", "5", "1.4", "0.7");
        Iva(numero, "S4", "20", "4", "0.8", "0.5", "0.1");
        Nota(numero, "A1", 10000, "Tornillo", "4", "25", "100");
        Nota(numero, "A1", 20000, "Tuerca", "10", "5", "50");
        Nota(numero, "A2", 10000, "Arandela", "8", "2.5", "20");
        Efecto(1, numero, 1, "2026-12-16", "202.8");
    }

    TqzVE402F* OpcionesPDF()
    {
        auto* w = dynamic_cast<TqzVE402F*>(CreateModule(QStringLiteral("TqzVE402F"), main.get()));
        if (!w) return nullptr;
        w->LoadUserSettings();
        w->OptionSheet->NodeByName(QStringLiteral("Carpeta"))->SetValue(Variant(dir.path()));
        w->EnviarEmail = [this](const TkxMailMessage& m) { correos << m; };
        return w;
    }
    QString Texto(const QString& pdf)
    {
        return KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    }
    // The report written as a PDF into the test's folder, without asking.
    void EnPDF(TqrFacturasVentas& informe)
    {
        informe.Output = TkxPageReportOutput::proPDF;
        informe.AskFileName = false;
        informe.OpenPDF = false;
        informe.SetEmailMode(0);
        informe.PDFFolder = dir.path();
    }
    // The PDF's first page as a picture under the build folder.
    void GuardarPrimeraPagina(const QString& pdf, int resolucion, const QString& nombre)
    {
        const QString base = dir.filePath(QStringLiteral("pagina"));
        ASSERT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(resolucion),
                                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("1"), pdf, base})
                      .Code,
                  0);
        EXPECT_TRUE(QImage(base + QStringLiteral("-1.png")).save(KxTestFilePath(nombre), "PNG"));
    }

    QStringList impresos;
    QList<TkxMailMessage> correos;
    TkxQueryPageReportHooks savedHooks;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QTemporaryDir dir;
};

// What each invoice prints, and what it must not.
TEST_F(ImprimirFacturas, InvoicePrintsTheLinesOfItsNotesTaxesWithholdingDiscountsOutlaysTotalAndDueDates)
{
    FacturaDosAlbaranes("A000001");
    // 1.000,00 at 21 %, withholding 15 % of the base: VAT 210,00, IRPF
    // 150,00, total 1.060,00 in three receivables 353,33 + 353,33 + 353,34.
    Factura("A000002", "1000", "0", "0", "15", "150", "0", "210", "1060");
    Iva("A000002", "G21", "1000", "21", "210", "0", "0");
    Nota("A000002", "A3", 10000, "Servicio", "1", "1000", "1000");
    Efecto(2, "A000002", 1, "2027-01-15", "353.33");
    Efecto(3, "A000002", 2, "2027-02-14", "353.33");
    Efecto(4, "A000002", 3, "2027-03-16", "353.34");
    // Early-payment discount 2 % on 100,00 at 21 % and 50,00 at 10 %: bases
    // 98,00 and 49,00, VAT 20,58 and 4,90, discount 3,00, total
    // 150,00 + 25,48 - 3,00 = 172,48.
    Factura("A000003", "150", "2", "3", "0", "0", "0", "25.48", "172.48");
    Iva("A000003", "G21", "98", "21", "20.58", "0", "0");
    Iva("A000003", "R10", "49", "10", "4.9", "0", "0");
    Nota("A000003", "A4", 10000, "Tornillo", "4", "25", "100");
    Nota("A000003", "A4", 20000, "Tuerca", "10", "5", "50");
    // Financing 2 % on 100,00 at 21 % with 10,00 of outlays: base 102,00,
    // VAT 21,42, total 100,00 + 21,42 + 2,00 + 10,00 = 133,42.
    Factura("A000004", "100", "2", "-2", "0", "0", "10", "21.42", "133.42");
    Iva("A000004", "G21", "102", "21", "21.42", "0", "0");
    Nota("A000004", "A5", 10000, "Tornillo", "4", "25", "100");

    const struct Caso {
        const char* numero;
        QList<QRegularExpression> muestra;
        QStringList calla;
    } casos[] = {
        {"A000001",
         {Fila({"A1", "P10000", "Tornillo", "4,00", "25,00", "100,00"}), Fila({"A1", "P20000", "Tuerca", "10,00", "5,00", "50,00"}),
          Fila({"A2", "P10000", "Arandela", "8,00", "2,50", "20,00"}), Fila({"Suma Bases:", "170,00"}),
          Fila({"100,00", "21,00", "21,00", "5,20", "5,20"}), Fila({"50,00", "10,00", "5,00", "1,40", "0,70"}),
          Fila({"20,00", "4,00", "0,80", "0,50", "0,10"}), Fila({"Importe IVA:", "32,80"}), Fila({"Total Factura:", "202,80"}),
          Fila({"16-12-2026", "202,80"})},
         {QStringLiteral("Retención"), QStringLiteral("Pronto Pago"), QStringLiteral("Financiación"), QStringLiteral("Suplidos"),
          QStringLiteral("Importe Dtos")}},
        {"A000002",
         {Fila({"1.000,00", "21,00", "210,00"}), Fila({"Retención IRPF %:", "15,00", "-150,00"}),
          Fila({"Total Factura:", "1.060,00"}), Fila({"15-01-2027", "353,33"}), Fila({"14-02-2027", "353,33"}),
          Fila({"16-03-2027", "353,34"})},
         {QStringLiteral("Pronto Pago"), QStringLiteral("Tornillo")}},
        {"A000003",
         {Fila({"Suma Bases:", "150,00"}), Fila({"Dto. Pronto Pago %:", "2,00", "-3,00"}), Fila({"98,00", "21,00", "20,58"}),
          Fila({"49,00", "10,00", "4,90"}), Fila({"Importe IVA:", "25,48"}), Fila({"Total Factura:", "172,48"})},
         {QStringLiteral("Financiación"), QStringLiteral("Retención")}},
        {"A000004",
         {Fila({"Financiación %:", "2,00", "2,00"}), Fila({"102,00", "21,00", "21,42"}), Fila({"Suplidos:", "10,00"}),
          Fila({"Total Factura:", "133,42"})},
         {QStringLiteral("Pronto Pago")}},
    };
    TqrFacturasVentas informe(nullptr, conn.get());
    EnPDF(informe);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.numero);
        informe.Numero = QString::fromLatin1(k.numero);
        informe.DocumentName = informe.Numero;
        informe.RunSeleccion();
        const QString texto = Texto(dir.filePath(informe.Numero + QStringLiteral(".pdf")));
        for (const QRegularExpression& e : k.muestra)
            EXPECT_TRUE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();
        for (const QString& t : k.calla) EXPECT_FALSE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
        // Only this invoice.
        EXPECT_EQ(texto.count(QStringLiteral("Total Factura:")), 1) << texto.toStdString();
    }
}

// What a Spanish invoice must show, full or simplified, read from the PDF
// of each of the program's designs: the issuer's name for tax purposes,
// its tax identifier and address (from the company's row); the number
// (its series' letter first) and date; the VAT rate and quota of each rate
// and the total; a full one also the customer's tax identifier and address.
TEST_F(ImprimirFacturas, EachKindOfInvoiceShowsTheIssuerAndWhatTheLawAsks)
{
    FacturaDosAlbaranes("A000001");
    const QString parametros = QStringLiteral("NombreFiscal=Distribuciones del Turia S.L.\r\nDomicilioFiscal=Avenida del Puerto 12\r\n"
                                              "CPostal=46980\r\nPoblacion=Paterna\r\nEstado=Valencia\r\nTelefono=961234567");
    if (KxQueryRows(*conn, QStringLiteral("SELECT ID FROM Empresa WHERE ID = 1")).isEmpty())
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Parametros) VALUES (1, 'Ventas S.L.', 'B96123453', '%1')").arg(parametros));
    else
        Exec(QStringLiteral("UPDATE Empresa SET Nombre = 'Ventas S.L.', NIF = 'B96123453', Parametros = '%1' WHERE ID = 1").arg(parametros));
    // The invoice's figures by hand: 100,00 at 21 % is 21,00 of VAT, 50,00
    // at 10 % is 5,00, 20,00 at 4 % is 0,80; with the surcharges 5,20 +
    // 0,70 + 0,10 the total is 170,00 + 26,80 + 6,00 = 202,80.
    const QList<QRegularExpression> emisor = {Fila({"Distribuciones del Turia S.L."}), Fila({"NIF:", "B96123453"}),
                                              Fila({"Avenida del Puerto 12"}), Fila({"46980", "Paterna"})};
    const QRegularExpression Fecha(QStringLiteral("Fecha: *16-12-2026"));
    const struct {
        const char* nombre;
        bool simplificada;
        QList<QRegularExpression> muestra;
    } casos[] = {
        {"completa",
         false,
         {Fila({"Valencia"}), Fila({"Nº Factura:", "A000001"}), Fecha, Fila({"Ferretería Sol"}),
          Fila({"Calle Mayor 1"}), Fila({"46001", "Valencia"}), Fila({"NIF:", "12345678Z"}),
          Fila({"100,00", "21,00", "21,00", "5,20", "5,20"}), Fila({"50,00", "10,00", "5,00", "1,40", "0,70"}),
          Fila({"20,00", "4,00", "0,80", "0,50", "0,10"}), Fila({"Total Factura:", "202,80"})}},
        {"simplificada",
         true,
         {Fila({"FACTURA SIMPLIFICADA"}), Fila({"Nº:", "A000001"}), Fecha, Fila({"21,00", "100,00", "21,00"}),
          Fila({"10,00", "50,00", "5,00"}), Fila({"4,00", "20,00", "0,80"}), Fila({"Total Factura:", "202,80"})}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        TqrFacturasVentas informe(nullptr, conn.get());
        informe.Simplificada = k.simplificada;
        EnPDF(informe);
        informe.Numero = QStringLiteral("A000001");
        informe.DocumentName = QString::fromLatin1(k.nombre);
        informe.RunSeleccion();
        const QString texto = Texto(informe.DocumentName); // the file written
        for (const QRegularExpression& e : emisor + k.muestra)
            EXPECT_TRUE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();
        // The issuer's name, not the company's short one.
        EXPECT_FALSE(texto.contains(QStringLiteral("Ventas S.L."))) << texto.toStdString();
    }
}

// data/designs/VE402.xml is the report's standard design and a new
// database takes it; the format given chooses a stored design.
TEST_F(ImprimirFacturas, ShippedDesignIsTheReportsAndTheFormatChoosesTheStoredOne)
{
    FacturaDosAlbaranes("A000001");
    TqrFacturasVentas informe(nullptr, conn.get());
    TkxDCFormStore::Design estandard;
    KxShippedReportDesign(*conn, informe, QStringLiteral("TqrFacturasVentas"), QStringLiteral("Factura"), QStringLiteral("VE402.xml"),
                          dir, estandard);
    if (HasFatalFailure()) return;
    QString propio = estandard.Object;
    propio.replace(QStringLiteral("Forma Pago:"), QStringLiteral("FACTURA CON DISEÑO PROPIO"));
    ASSERT_NE(propio, estandard.Object);
    TkxDCFormStore disenos(conn.get());
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqrFacturasVentas"), QStringLiteral("CLIENTE"), propio, kPageReportViewType));
    for (const char* formato : {"", "CLIENTE"}) {
        SCOPED_TRACE(formato);
        EnPDF(informe);
        informe.DocumentName = QStringLiteral("formato");
        informe.Numero = QStringLiteral("A000001");
        informe.SetFormato(QString::fromLatin1(formato));
        informe.RunSeleccion();
        const QString texto = Texto(informe.DocumentName);
        EXPECT_EQ(texto.contains(QStringLiteral("FACTURA CON DISE")), *formato != 0) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("202,80"))) << texto.toStdString();
    }
}

// The simplified invoice of a checkout prints on an 80 mm roll (226,77
// points wide, 227 as the PDF rounds it): its lines, the total, the VAT per
// rate and the taxes included; the format's own design for simplified
// invoices goes first.
TEST_F(ImprimirFacturas, SimplifiedInvoicePrintsOnATicketRollInTheFormatsDesign)
{
    FacturaDosAlbaranes("A000001");
    QString propio = DisenoFacturaSimplificada();
    propio.replace(QStringLiteral("FACTURA SIMPLIFICADA"), QStringLiteral("TICKET DEL FORMATO TPV"));
    Exec(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES ('TPV', 'Tienda')"));
    Exec(QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES ('TPV', 8, '%1')")
             .arg(QString(propio).replace(u'\'', QStringLiteral("''"))));
    TqrFacturasVentas informe(nullptr, conn.get());
    informe.Simplificada = true;
    EnPDF(informe);
    informe.Numero = QStringLiteral("A000001");
    for (const char* formato : {"", "TPV"}) {
        SCOPED_TRACE(formato);
        informe.SetFormato(QString::fromLatin1(formato));
        informe.DocumentName = QStringLiteral("ticket") + QString::fromLatin1(formato);
        informe.RunSeleccion();
        const QString pdf = informe.DocumentName; // the file written
        const QString texto = Texto(pdf);
        EXPECT_TRUE(texto.contains(*formato ? QStringLiteral("TICKET DEL FORMATO TPV") : QStringLiteral("FACTURA SIMPLIFICADA")))
            << texto.toStdString();
        for (const QRegularExpression& e :
             {Fila({"Tornillo", "4,00", "100,00"}), Fila({"Tuerca", "10,00", "50,00"}), Fila({"Arandela", "8,00", "20,00"}),
              Fila({"Total Factura:", "202,80"}), Fila({"21,00", "100,00", "21,00"}), Fila({"10,00", "50,00", "5,00"}),
              Fila({"4,00", "20,00", "0,80"}), Fila({"Impuestos incluidos:", "32,80"})})
            EXPECT_TRUE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();
        const QString info = KxRunTool(QStringLiteral("pdfinfo"), {pdf}).Output;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Page size: +22(6\\.7\\d|7) x ")).match(info).hasMatch()) << info.toStdString();
        if (*formato) continue;
        GuardarPrimeraPagina(pdf, 100, QStringLiteral("factura_simplificada.png"));
    }
}

// "Opciones Factura PDF": its rows and defaults; OK closes it, a batch
// size below 1 becomes 1, and folder and batch size stay for the user.
TEST_F(ImprimirFacturas, PdfOptionsStoreTheFolderAndABatchOfAtLeastOne)
{
    const struct {
        int lote, guardado;
    } casos[] = {{0, 1}, {-3, 1}, {25, 25}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.lote);
        auto* w = dynamic_cast<TqzVE402F*>(CreateModule(QStringLiteral("TqzVE402F"), main.get()));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Opciones Factura PDF"));
        EXPECT_EQ(w->TipoEFactura(), QStringLiteral("PDF"));
        EXPECT_TRUE(w->EnviarPorEmail());
        w->OptionSheet->NodeByName(QStringLiteral("Carpeta"))->SetValue(Variant(dir.path()));
        w->OptionSheet->NodeByName(QStringLiteral("EmailLotes"))->SetValue(Variant(k.lote));
        w->Execute();
        EXPECT_EQ(w->ModalResult(), mrOk);
        EXPECT_EQ(w->EmailLotes(), k.guardado);
        FreeModule(w);

        auto* otra = dynamic_cast<TqzVE402F*>(CreateModule(QStringLiteral("TqzVE402F"), main.get()));
        ASSERT_NE(otra, nullptr);
        otra->LoadUserSettings();
        EXPECT_EQ(otra->Carpeta(), dir.path());
        EXPECT_EQ(otra->EmailLotes(), k.guardado);
        FreeModule(otra);
    }
    // As the user sees it; its picture is saved under the build folder.
    auto* w = dynamic_cast<TqzVE402F*>(CreateModule(QStringLiteral("TqzVE402F"), main.get()));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    ASSERT_NE(w->SubWindow(), nullptr);
    EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow(), KxScreenshotPath(QStringLiteral("opciones_factura_pdf.png"))));
}

// The PDF of one invoice: named by number and company without its full
// stop (the "/" of the number no separator), its figures those of the
// invoice; the e-mail in the language's texts, the subject with the
// company's full stop. The first page is saved as a picture.
TEST_F(ImprimirFacturas, PdfOfOneInvoiceIsNamedSafelyAndMailedWithTheTextsOfTheLanguage)
{
    FacturaDosAlbaranes("A/7");
    Exec(QStringLiteral("INSERT INTO TextoEmails (Empresa, Documento, Idioma, Asunto, Cuerpo) VALUES "
                        "(1, 'FacturaV', 'EN', 'Invoice', 'Your invoice %DOCUMENTO% is attached. %DOCUMENTO%'), "
                        "(1, 'FacturaV', 'CA', '', 'Factura %DOCUMENTO%')"));
    TqzVE402F* w = OpcionesPDF();
    ASSERT_NE(w, nullptr);
    const struct {
        const char* idioma;
        const char *asunto, *cuerpo;
    } casos[] = {
        {"en", "Invoice A/7 - Ventas S.L.", "Your invoice A/7 is attached. A/7"}, // language without letter case
        {"CA", "Factura A/7 - Ventas S.L.", "Factura A/7"},                        // no subject of its own
        {"FR", "Factura A/7 - Ventas S.L.", ""},                                   // no texts in the language
    };
    const QString pdf = dir.filePath(QStringLiteral("Factura A 7 - Ventas S.L.pdf"));
    for (const auto& k : casos) {
        SCOPED_TRACE(k.idioma);
        correos.clear();
        const QString archivo =
            w->GenerarPDFFactura(QStringLiteral("A/7"), QStringLiteral("cliente@correo.es"), QString(), QString::fromLatin1(k.idioma));
        EXPECT_EQ(archivo, pdf);
        ASSERT_EQ(correos.size(), 1);
        EXPECT_EQ(correos[0].To, QStringLiteral("cliente@correo.es"));
        EXPECT_EQ(correos[0].Subject, QString::fromLatin1(k.asunto));
        EXPECT_EQ(correos[0].Body, QString::fromLatin1(k.cuerpo));
        EXPECT_EQ(correos[0].Attachment, pdf);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Factura A 7 - Ventas S.L.pdf")});
    const QString texto = Texto(pdf);
    for (const QRegularExpression& e :
         {Fila({"100,00", "21,00", "21,00", "5,20", "5,20"}), Fila({"50,00", "10,00", "5,00", "1,40", "0,70"}),
          Fila({"20,00", "4,00", "0,80", "0,50", "0,10"}), Fila({"Total Factura:", "202,80"})})
        EXPECT_TRUE(e.match(texto).hasMatch()) << e.pattern().toStdString() << "\n" << texto.toStdString();

    // "Enviar" no: the file, no e-mail.
    correos.clear();
    w->OptionSheet->NodeByName(QStringLiteral("EnviarPorEmail"))->SetValue(Variant(false));
    QFile::remove(pdf);
    w->GenerarPDFFactura(QStringLiteral("A/7"), QStringLiteral("cliente@correo.es"), QString(), QStringLiteral("EN"));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(correos.isEmpty());

    GuardarPrimeraPagina(pdf, 60, QStringLiteral("factura_pdf_page1.png"));
    FreeModule(w);
}

// Without texts of invoices the first PDF writes the default ones, also
// when nothing is mailed.
TEST_F(ImprimirFacturas, FirstPdfWritesTheDefaultTextsOfInvoices)
{
    FacturaDosAlbaranes("A000001");
    TqzVE402F* w = OpcionesPDF();
    ASSERT_NE(w, nullptr);
    w->OptionSheet->NodeByName(QStringLiteral("EnviarPorEmail"))->SetValue(Variant(false));
    const auto textos = [&] {
        return KxQueryRows(*conn, QStringLiteral("SELECT Idioma, Asunto, Cuerpo FROM TextoEmails WHERE Documento = 'FacturaV' "
                                                 "ORDER BY Idioma"));
    };
    ASSERT_TRUE(textos().isEmpty());
    w->GenerarPDFFactura(QStringLiteral("A000001"), QString(), QString(), QString());
    QStringList esperados;
    for (const TkxEmailText& t : DefaultEmailTexts(QStringLiteral("FacturaV"))) esperados << t.Idioma + u'|' + t.Asunto + u'|' + t.Cuerpo;
    esperados.sort();
    QStringList escritos = textos();
    escritos.sort();
    EXPECT_FALSE(escritos.isEmpty());
    EXPECT_EQ(escritos, esperados);
    FreeModule(w);
}

// The batch: the invoices of the chosen e-invoice kind; with "Enviar" yes
// and batches of 1 it asks before the second and the third, and No ends
// it; without mail it asks nothing.
TEST_F(ImprimirFacturas, PdfBatchTakesTheKindAndAsksBetweenBatches)
{
    QList<TFacturaGenerada> facturas;
    for (const auto& [numero, tipo] : {std::pair{"F1", "PDF"}, {"F2", ""}, {"F3", "PDF"}, {"F4", "PDF"}, {"F5", "PDF"}}) {
        Factura(numero, "10", "0", "0", "0", "0", "0", "2.1", "12.1", tipo);
        facturas << TFacturaGenerada{QString::fromLatin1(numero), QString::fromLatin1(tipo), QStringLiteral("c@correo.es"),
                                     QString(), QString()};
    }
    TqzVE402F* w = OpcionesPDF();
    ASSERT_NE(w, nullptr);
    w->OptionSheet->NodeByName(QStringLiteral("EmailLotes"))->SetValue(Variant(1));
    answers = {mrYes, mrNo};
    asked.clear();
    QStringList avisadas;
    EXPECT_EQ(w->GenerarPDFFacturas(facturas, [&](const QString& n) { avisadas << n; }),
              QStringList({QStringLiteral("F1"), QStringLiteral("F3")}));
    EXPECT_EQ(avisadas, QStringList({QStringLiteral("F1"), QStringLiteral("F3")}));
    EXPECT_EQ(asked, QStringList(2, QString::fromUtf8("¿Generar el siguiente lote de \"e-mails\"?")));
    EXPECT_EQ(correos.size(), 2);

    w->OptionSheet->NodeByName(QStringLiteral("EnviarPorEmail"))->SetValue(Variant(false));
    w->OptionSheet->NodeByName(QStringLiteral("TipoeFactura"))->SetValue(Variant(QString()));
    asked.clear();
    EXPECT_EQ(w->GenerarPDFFacturas(facturas).size(), 5);
    EXPECT_TRUE(asked.isEmpty());
    FreeModule(w);
}

// "Imprimir Facturas": the invoices of the chosen kind print, each once
// with the copies on the printer given; an empty kind takes those without
// one.
TEST_F(ImprimirFacturas, PrintOptionsSelectTheInvoicesOfTheKind)
{
    QList<TFacturaGenerada> facturas;
    for (const auto& [numero, tipo] : {std::pair{"F1", ""}, {"F2", "PDF"}, {"F3", ""}}) {
        Factura(numero, "10", "0", "0", "0", "0", "0", "2.1", "12.1", tipo);
        facturas << TFacturaGenerada{QString::fromLatin1(numero), QString::fromLatin1(tipo), QString(), QString(), QString()};
    }
    auto* w = dynamic_cast<TqzVE402I*>(CreateModule(QStringLiteral("TqzVE402I"), main.get()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Facturas"));
    EXPECT_EQ(w->TipoEFactura(), QString());
    w->Execute();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->ImprimirFacturas(facturas, QStringLiteral("Impresora"), 2), QStringList({QStringLiteral("F1"), QStringLiteral("F3")}));
    EXPECT_EQ(impresos, QStringList(2, QStringLiteral("Impresora|2")));
    w->OptionSheet->NodeByName(QStringLiteral("TipoeFactura"))->SetValue(Variant(QStringLiteral("PDF")));
    EXPECT_EQ(w->ImprimirFacturas(facturas, QStringLiteral("Impresora"), 1), QStringList{QStringLiteral("F2")});
    FreeModule(w);
}

} // namespace
