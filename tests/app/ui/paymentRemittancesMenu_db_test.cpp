// A payment remittance by transfer as a user works it, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Cartera > Pagos > Transferencias / Cheques" opens the window; F6
// starts a remittance whose bank and kind are typed, Ctrl+Space in its
// number ("Asignar Automático") gives it the next number of its counter and
// Ctrl+G saves it; the number's pop-up menu opens "Contadores...";
// "Añadir Efectos..." opens
// "Seleccionar Efectos a Pagar", where both pending bills to pay are ticked
// (the bill already paid is not offered); the grid shows them and "Total
// Remesa" their sum. F9 asks "¿Confirma Remesa?", the folder typed in
// "Remesa Báncaria" takes the transfer file (which the official schema
// takes), "Contabilizar Pagos" posts the payment and the entry shows;
// Alt+F9 steps everything back. A number typed in the header moves to that
// remittance, even over a posted one, or names the one that does not
// exist. The pictures of the windows are checked and saved. The cheques
// print their amounts in words. The window's shipped design is the data
// file
// data/designs/CA340.xml (KX_WRITE_DESIGNS=1 writes it there).
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/pdfWalkSupport.h"
#include "accounting/ui/qzZEV521.h"
#include "framework/data/kxModulesXML.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "support/kxTestCertificate.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN031.h"
#include "portfolio/dmEfectos.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qzCA340.h"
#include "treasury/ui/qzCA340A.h"
#include "treasury/ui/qzCA340B.h"
#include "treasury/ui/qzCA340D.h"
#include "treasury/ui/qzCA640C.h"
#include "treasury/ui/qrCheques.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PaymentRemittancesMenu : public KxPdfMenuWalk {
protected:
    PaymentRemittancesMenu() : KxPdfMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0)), "cheques.pdf") {}

    // The year, the suppliers' and the bank's accounts, supplier 1, bank 1
    // with its IBAN, BIC and suffix, the company's identifier and address;
    // bills 1 and 2 pending, bill 3 already paid.
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"40", "PROVEEDORES"}, {"400", "PROVEEDORES"}, {"4000", "PROVEEDORES EUROS"},
                          {"40000001", "PROVEEDOR UNO"}, {"5", "CUENTAS FINANCIERAS"}, {"57", "TESORERIA"}, {"572", "BANCOS"},
                          {"5720", "BANCOS EUROS"}, {"57200001", "BANCO UNO"}});
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DirFiscal1, Poblacion, CPostal, "
                            "CuentaContable) VALUES (%1, 1, 'PROVEEDOR UNO', 'Proveedor Uno S.L.', 'Calle Luna 3', 'Murcia', "
                            "'30001', '40000001')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre, CuentaContable, CCC, Swift, RemesaSufijo) VALUES "
                            "(%1, '1', 'BANCO UNO', '57200001', 'ES9121000418450200051332', 'CAIXESBBXXX', '001')")
                 .arg(e));
        const auto efecto = [this](int numero, const char* documento, const char* importe, const char* iban, int cancelado) {
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, ClienteProveedor, Nombre, Documento, "
                                "NumeroVto, ImporteInicial, ImportePdte, CCC, FechaFra, FechaVto, Estado, Cancelado) VALUES "
                                "(%1, %2, 1, '40000001', 1, 'PROVEEDOR UNO', '%3', 1, %4, %4, '%5', %6, %7, 0, %8)")
                     .arg(e)
                     .arg(numero)
                     .arg(QString::fromLatin1(documento), QString::fromLatin1(importe), QString::fromLatin1(iban),
                          Fecha(QDate(2026, 3, 1)), Fecha(QDate(2026, 3, 20 + numero)))
                     .arg(cancelado));
        };
        efecto(1, "P-1", "121", "ES4753062472490207388624", 0);
        efecto(2, "P-2", "60.5", "ES9087801543732179419893", 0);
        efecto(3, "P-3", "10", "ES3106151409426157461338", 1);
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.NIF = QStringLiteral("B12345674");
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("DomicilioFiscal"), QStringLiteral("Calle Mayor 1"));
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("Poblacion"), QStringLiteral("Valencia"));
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("CPostal"), QStringLiteral("46001"));
    }
    static void Aceptar(QWidget* d)
    {
        Clic(Boton(d, QStringLiteral("Aceptar")));
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            QTest::keyClick(d, Qt::Key_Escape);
        }
    }
    QStringList Efectos()
    {
        return Rows(QStringLiteral("SELECT Numero, Remesa, Estado, Banco, Cancelado, MedioCobroPago FROM Efectos WHERE Empresa = %1 "
                                   "ORDER BY Numero")
                        .arg(e));
    }
};

TEST_F(PaymentRemittancesMenu, ATransferRemittanceIsMadeProcessedPostedAndSteppedBack)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // 1. The window from the menu; F6, the bank and the kind typed; Ctrl+Space
    // in the number ("Asignar Automático") draws it from counter 17; Ctrl+G.
    auto* w = dynamic_cast<treasury::TqzCA340*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Pagos"), QStringLiteral("Transferencias / Cheques")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Transferencias / Cheques"));
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Banco"), QStringLiteral("1"));
    Escribir(w, QStringLiteral("Tipo"), QStringLiteral("Transferencias SEPA (Norma 34.14)"));
    Clic(Campo(w, QStringLiteral("Numero"))->Editor());
    Tecla(Qt::Key_Space, Qt::ControlModifier);
    const QString asignado = Muestra(w, QStringLiteral("Numero"));
    EXPECT_FALSE(asignado.isEmpty()) << J(messages);
    Tecla(Qt::Key_G, Qt::ControlModifier);
    const QStringList remesa =
        Rows(QStringLiteral("SELECT Numero, Banco, Tipo, Estado FROM RemesasPagos WHERE Empresa = %1").arg(e));
    ASSERT_EQ(remesa.size(), 1) << J(messages);
    const QString numero = remesa.first().section(u'|', 0, 0);
    EXPECT_EQ(numero, asignado);
    EXPECT_EQ(remesa.first().section(u'|', 1), QStringLiteral("1|1|0")) << J(messages);
    // One number drawn: the one shown was saved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores WHERE Empresa = %1 AND Codigo = 17").arg(e)),
              QStringList{QStringLiteral("1")});
    // "Contadores..." of the number's pop-up menu opens the counters; Esc.
    EXPECT_EQ(TituloAlAbrir<masters::TqzGN031>(form.get(), [w] { EXPECT_TRUE(MenuCampo(w, QStringLiteral("Numero"), QStringLiteral("Contadores..."))); }),
              QStringLiteral("Contadores"))
        << J(messages);
    ActivarVentana(form.get(), w);

    // 2. "Añadir Efectos...": the wizard offers the two pending bills; "Todo",
    // "Finalizar".
    int ofrecidos = -1;
    KxWhenShown<treasury::TqzCA340A>(form.get(), [&](treasury::TqzCA340A* a) {
        EXPECT_EQ(a->Title(), QStringLiteral("Seleccionar Efectos a Pagar"));
        Clic(Boton(a, QStringLiteral("Siguiente >")));
        ofrecidos = static_cast<int>(KxFilasRejilla(Rejilla(a), {QStringLiteral("Documento")}).size());
        Clic(Boton(a, QStringLiteral("Todo")));
        KxSaveCheckedShot(a, KxTestFilePath(QStringLiteral("ca340a_walk_seleccionar.png")), {QStringLiteral("P-1"), QStringLiteral("P-2")});
        Clic(Boton(a, QStringLiteral("Siguiente >")));
        Clic(Boton(a, QStringLiteral("Finalizar")));
        if (a->isVisible()) {
            ADD_FAILURE() << "the wizard stayed open";
            QTest::keyClick(a, Qt::Key_Escape);
        }
    });
    MenuVentana(w, QStringLiteral("Añadir Efectos..."));
    EXPECT_EQ(ofrecidos, 2);
    EXPECT_EQ(J(Efectos()), "1|" + numero.toStdString() + "|0|<null>|0|<null>|2|" + numero.toStdString() +
                                "|0|<null>|0|<null>|3|<null>|0|<null>|1|<null>");
    EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Documento"), QStringLiteral("Importe Pdte.")}),
              (QStringList{QStringLiteral("P-1|121,00"), QStringLiteral("P-2|60,50")}));
    EXPECT_EQ(Muestra(w, QStringLiteral("TotalRemesa")), QStringLiteral("181,50"));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca340_walk_remesa.png")),
                      {QStringLiteral("P-1"), QStringLiteral("P-2"), QStringLiteral("181,50")});

    // 3. F9: the question answered, the folder typed, the posting date
    // accepted; the entry shows.
    QTemporaryDir carpeta;
    KxWhenShown<treasury::TqzCA640C>(form.get(), [&](treasury::TqzCA640C* c) {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(c, QStringLiteral("Carpeta Destino"), &hoja);
        ASSERT_NE(fila, nullptr);
        EscribirFila(hoja, fila, carpeta.path());
        KxSaveCheckedShot(c, KxTestFilePath(QStringLiteral("ca340c_walk_carpeta.png")), {QStringLiteral("Carpeta Destino")});
        Aceptar(c);
        KxWhenShown<treasury::TqzCA340D>(form.get(), [](treasury::TqzCA340D* d) {
            // The payment date proposed; the posting dated the 10th.
            TkxDataSheet* hojaFecha = nullptr;
            TkxDataSheetNode* fecha = FilaTitulada(d, QStringLiteral("Fecha Asiento"), &hojaFecha);
            ASSERT_NE(fecha, nullptr);
            EscribirFila(hojaFecha, fecha, QStringLiteral("10-03-2026"));
            // The sheet keeps a zero-wide editor past its one row, which the
            // shot's check takes for a cut edit: the picture is looked at.
            KxSaveShot(d, "ca340d_walk_contabilizar.png");
            Aceptar(d);
        });
    });
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F9);
    QWidget* a = nullptr;
    Esperar([&] { return (a = Activa(form.get())) && dynamic_cast<accounting::TqzZEV521*>(a); });
    ASSERT_NE(dynamic_cast<accounting::TqzZEV521*>(a), nullptr) << J(messages);
    const QString archivo = QDir(carpeta.path()).filePath(QStringLiteral("REMESA_PAGOS_") + numero + QStringLiteral(".XML"));
    EXPECT_EQ(J(messages), "¿Confirma Remesa?|Archivo Generado: " + archivo.toStdString());
    CerrarVentana(form.get(), a);
    EXPECT_EQ(J(Efectos()), "1|" + numero.toStdString() + "|3|1|1|0|2|" + numero.toStdString() +
                                "|3|1|1|0|3|<null>|0|<null>|1|<null>");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM RemesasPagos WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("2")});
    ASSERT_TRUE(QFile::exists(archivo));
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(KX_DATA_FOLDER "/sepa/pain.001.001.03.xsd"), archivo});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
    ActivarVentana(form.get(), w);
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Contabilizada"));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca340_walk_contabilizada.png")),
                      {QStringLiteral("Contabilizada"), QStringLiteral("181,50")});
    // The posted remittance takes no typing but its number: a comment is
    // refused silently; a number that does not exist is named and the
    // remittance stays.
    Escribir(w, QStringLiteral("Comentario"), QStringLiteral("no"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RemesasPagos WHERE Empresa = %1 AND Comentario IS NOT NULL").arg(e)),
              QStringList{QStringLiteral("0")});
    messages.clear();
    Escribir(w, QStringLiteral("Numero"), QStringLiteral("Z999"));
    EXPECT_EQ(J(messages), "Numero Inexistente: Z999");
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), numero);
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Contabilizada"));

    // 4. Alt+F9: both questions answered; the remittance back to draft.
    messages.clear();
    Tecla(Qt::Key_F9, Qt::AltModifier);
    Esperar([&] { return Rows(QStringLiteral("SELECT Estado FROM RemesasPagos WHERE Empresa = %1").arg(e)) == QStringList{QStringLiteral("0")}; });
    EXPECT_EQ(J(messages), "¿Confirma pasar Remesa al Borrador?|Esta Remesa esta contabilizada, si confirma el retroceso se "
                           "borrara el asiento. ¿Desea Continuar?");
    EXPECT_EQ(J(Efectos()), "1|" + numero.toStdString() + "|1||0|<null>|2|" + numero.toStdString() +
                                "|1||0|<null>|3|<null>|0|<null>|1|<null>");
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Borrador"));

    // 5. A second remittance (F6, bank, Ctrl+G); the first one's number
    // typed over it shows the first with its two bills.
    messages.clear();
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Banco"), QStringLiteral("1"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    const QString segunda = Muestra(w, QStringLiteral("Numero"));
    ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RemesasPagos WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("2")})
        << J(messages) << segunda.toStdString();
    EXPECT_NE(segunda, numero);
    EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Documento")}).size(), 0);
    messages.clear();
    Escribir(w, QStringLiteral("Numero"), numero);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), numero) << J(messages);
    EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Documento")}), (QStringList{QStringLiteral("P-1"), QStringLiteral("P-2")}));
    EXPECT_EQ(Muestra(w, QStringLiteral("TotalRemesa")), QStringLiteral("181,50"));
    // A new remittance (F6) given the second one's number drops the new one
    // and shows the second.
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Numero"), segunda);
    EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), segunda) << J(messages);
    EXPECT_EQ(KxFilasRejilla(Rejilla(w), {QStringLiteral("Documento")}).size(), 0);
    Tecla(Qt::Key_G, Qt::ControlModifier);
    // Nothing saved by the moves: both remittances as they were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM RemesasPagos WHERE Empresa = %1 ORDER BY Numero").arg(e)),
              (QStringList{numero + QStringLiteral("|0"), segunda + QStringLiteral("|0")}));
    EXPECT_EQ(J(messages), "");
    CerrarVentana(form.get(), w);
}

// A cheque remittance: made and filled as a transfer one, processed with no
// bank file (its bills paid by cheque), posted, and its cheques printed to
// a PDF with "Copias" 150 (one copy each, as any number out of 1..100
// gives); pdftotext reads the cheques back, pdftoppm draws the first page.
TEST_F(PaymentRemittancesMenu, AChequeRemittanceIsProcessedAndItsChequesPrinted)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    auto* w = dynamic_cast<treasury::TqzCA340*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Pagos"), QStringLiteral("Transferencias / Cheques")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Banco"), QStringLiteral("1"));
    Tecla(Qt::Key_G, Qt::ControlModifier);
    KxWhenShown<treasury::TqzCA340A>(form.get(), [](treasury::TqzCA340A* a) {
        Clic(Boton(a, QStringLiteral("Siguiente >")));
        Clic(Boton(a, QStringLiteral("Todo")));
        Clic(Boton(a, QStringLiteral("Siguiente >")));
        Clic(Boton(a, QStringLiteral("Finalizar")));
    });
    MenuVentana(w, QStringLiteral("Añadir Efectos..."));
    bool carpetaPedida = false;
    KxWhenShown<treasury::TqzCA640C>(form.get(), [&carpetaPedida](treasury::TqzCA640C* c) {
        carpetaPedida = true;
        Clic(Boton(c, QStringLiteral("Cancelar")));
    });
    KxWhenShown<treasury::TqzCA340D>(form.get(), [](treasury::TqzCA340D* d) { Aceptar(d); });
    ActivarVentana(form.get(), w);
    Tecla(Qt::Key_F9);
    QWidget* a = nullptr;
    Esperar([&] { return (a = Activa(form.get())) && dynamic_cast<accounting::TqzZEV521*>(a); });
    ASSERT_NE(dynamic_cast<accounting::TqzZEV521*>(a), nullptr) << J(messages);
    CerrarVentana(form.get(), a);
    EXPECT_FALSE(carpetaPedida);
    // Paid by cheque.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, MedioCobroPago FROM Efectos WHERE Empresa = %1 AND Remesa IS NOT NULL "
                                  "ORDER BY Numero")
                       .arg(e)),
              (QStringList{QStringLiteral("1|3|1"), QStringLiteral("2|3|1")}));

    // "Imprimir Lista...": the remittance's bills to the screen.
    QStringList lineas;
    KxWhenShown<treasury::TqzCA340B>(form.get(), [&](treasury::TqzCA340B* l) {
        EXPECT_EQ(l->Title(), QStringLiteral("Listado Remesa Pagos"));
        Cuando<TkxModuleLReportPreview>(
            // Once the preview shows its lines (on a busy machine it shows
            // before they are made).
            form.get(), [](TkxModuleLReportPreview* p) { return p->Viewer() && p->Viewer()->Model()->rowCount() > 2; },
            [&](TkxModuleLReportPreview* p) {
                QAbstractItemModel* m = p->Viewer()->Model();
                for (int r = 0; r < m->rowCount(); ++r) {
                    QStringList celdas;
                    for (int c = 0; c < m->columnCount(); ++c) celdas << m->index(r, c).data().toString().trimmed();
                    if (celdas.join(u'|').contains(QStringLiteral("|P-"))) lineas << celdas.join(u'|');
                }
                KxSaveCheckedShot(p, KxTestFilePath(QStringLiteral("ca340b_walk_listado.png")), {QStringLiteral("P-1")});
                QTest::keyClick(p, Qt::Key_Escape);
            });
        Clic(Boton(l, QStringLiteral("Visualizar")));
        Esperar([&] { return !lineas.isEmpty(); }, 30000);
        QTest::qWait(50);
        if (l->isVisible()) QTest::keyClick(l, Qt::Key_Escape);
    });
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Imprimir Lista..."));
    ASSERT_EQ(lineas.size(), 2) << J(lineas) << J(messages);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("1|P-1|PROVEEDOR UNO|21-03-2026|121,00"))) << J(lineas);
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("2|P-2|PROVEEDOR UNO|22-03-2026|60,50"))) << J(lineas);

    QString titulo;
    KxWhenShown<treasury::TqzCA340E>(form.get(), [&](treasury::TqzCA340E* v) {
        titulo = v->Title();
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* copias = FilaTitulada(v, QStringLiteral("Copias"), &hoja);
        ASSERT_NE(copias, nullptr);
        EscribirFila(hoja, copias, QStringLiteral("150"));
        // The offer to send the PDF, closed with Esc.
        Cuando<TkxPDFOptionsEmailReport>(form.get(), [](TkxPDFOptionsEmailReport*) { return true; },
                                         [](TkxPDFOptionsEmailReport* d) { QTest::keyClick(d, Qt::Key_Escape); });
        Pulsar(v, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
        QApplication::processEvents();
        Esperar([this] { return QFileInfo(pdf).size() > 0; });
        QTest::keyClick(v, Qt::Key_Escape);
    });
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Imprimir Cheques..."));
    EXPECT_EQ(titulo, QStringLiteral("Impresión Cheques/Pagares"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << J(messages);
    QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
    // Two bills, one cheque each, with amount, beneficiary, address and bank.
    EXPECT_EQ(texto.count(QStringLiteral("Páguese a:")), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("121,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("60,50"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PROVEEDOR UNO"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Calle Luna 3"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("BANCO UNO"))) << texto.toStdString();
    // The amounts in words, worked out by hand from the rules of amounts in
    // words: 121 is "ciento" and "veintiun", 60,50 "sesenta con cincuenta".
    EXPECT_EQ(texto.count(QStringLiteral("La cantidad de:")), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("La cantidad de: ciento veintiun\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("La cantidad de: sesenta con cincuenta\n"))) << texto.toStdString();
    const QString imagen = KxTestFilePath(QStringLiteral("ca340e_walk_cheque"));
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                      QStringLiteral("-singlefile"), pdf, imagen})
                  .Code,
              0);
    CerrarVentana(form.get(), w);
}

// The remittance window's design as the program ships it: the file is the
// design the window stores in a database without one, as the export writes
// it.
TEST_F(PaymentRemittancesMenu, TheShippedDesignFileIsTheRemittanceWindowsDesign)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    QWidget* w = Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Pagos"), QStringLiteral("Transferencias / Cheques"));
    ASSERT_NE(w, nullptr) << J(messages);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("CA340.xml"));
    TkxModulesXML().ExportModule(escrito, 1, form->Connection(), QStringLiteral("Transferencias / Cheques"), QStringLiteral("Form"),
                                 QStringLiteral("TqzCA340"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    EXPECT_TRUE(bytes.contains("DataField = 'TotalRemesa'"));
    EXPECT_TRUE(bytes.contains("DataField = 'Banco'"));
    const QString enviado = QStringLiteral(KX_DATA_FOLDER "/designs/CA340.xml");
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(enviado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(enviado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    CerrarVentana(form.get(), w);
}

} // namespace
