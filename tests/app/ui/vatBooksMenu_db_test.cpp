// The VAT books as a user meets them, through the menus, keys and clicks
// only, on a new database whose first company the program made:
// "Impuestos > Facturas Recibidas > Buscar " finds the received invoices of
// the book (not the issued one of the same number), Enter on its row opens
// "Factura Recibida" on the invoice; closing a cash-basis invoice whose
// bills fall short of its total lists that problem and asks "¿Confirma
// Registro Factura?": No keeps the window open, Yes closes it. "Impuestos >
// Facturas Emitidas > Buscar" finds the issued invoice and opens "Factura
// Emitida"; "Libro Facturas Emitidas" lists the issued book with its
// total. "Impuestos > Declaración > Intrastat" declares April's dispatches
// by delivery-note date and writes their file. The windows' pictures are
// checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "support/kxTestQuestions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "support/ui/kxTestShots.h"
#include "masters/qzParametrosEmpresa.h"
#include "tax/qzIntrastat.h"
#include "tax/ui/qzGN201.h"
#include "tax/ui/qzZEV561.h"
#include "treasury/ui/qzCA401.h"
#include "tax/ui/qzZEV562.h"
#include "sales/ui/qzVE301.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class VatBooksMenu : public KxDatedMenuWalk {
protected:
    VatBooksMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 5, 20), QTime(10, 0))) {}

    // The year 2026; the supplier 40000007 with the received invoice 5, of
    // the cash-basis kind: 1.000,00 + 210,00 = 1.210,00 with one bill of
    // 1.000,00; the customer 43000001 with the issued invoice 5.
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"40", "PROVEEDORES"}, {"400", "PROVEEDORES"},
                          {"4000", "PROVEEDORES EUROS"}, {"43", "CLIENTES"}, {"430", "CLIENTES"}, {"4300", "CLIENTES EUROS"}});
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, TipoNIF, Pais, RegimenIVA) VALUES "
                            "(%1, '40000007', 'SUMINISTROS NORTE SL', 0, 'B95000001', 1, 'ES', 7), "
                            "(%1, '43000001', 'CLIENTE UNO', 0, 'A41000002', 1, 'ES', 0)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                            "Nombre, NIF, TipoNIF, Pais, Documento, ImporteFactura, SII_Estado) VALUES "
                            "(%1, 2026, 0, 5, %2, %2, 7, '40000007', 'SUMINISTROS NORTE SL', 'B95000001', 1, 'ES', 'N-77', "
                            "1210, 4), "
                            "(%1, 2026, 1, 5, %2, %2, 0, '43000001', 'CLIENTE UNO', 'A41000002', 1, 'ES', 'V-12', 242, 4), "
                            "(%1, 2026, 1, 6, %2, %2, 0, '43000001', 'CLIENTE UNO', 'A41000002', 1, 'ES', 'V-13', 121, 4)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 5, 12))));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
                            "CuotaRE, PorcDeducible, CuotaDeducible) VALUES "
                            "(%1, 2026, 0, 5, 10000, 1000, 21, 210, 0, 0, 100, 210), "
                            "(%1, 2026, 1, 5, 10000, 200, 21, 42, 0, 0, 100, 0)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, Nombre, ImportePdte, "
                            "ImporteInicial, FechaVto, FraContableLibro, FraContableEjercicio, FraContableNumero) VALUES "
                            "(%1, 1, 1, 'N-77', '40000007', 'SUMINISTROS NORTE SL', 1000, 1000, %2, 0, 2026, 5)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 6, 12))));
    }

    // Alt+P ("Factura › PDF") in the invoice window: "Factura PDF" finds no
    // file of the invoice and offers to attach one; the PDF chosen in the
    // file dialog is kept as ZEVFacturas/2026/<guardada> of the linked
    // files and opened; Esc closes it.
    void AdjuntarPdf(QWidget* factura, const char* guardadaComo, const char* titulo, const char* foto)
    {
        QTemporaryDir vinculos;
        const QString origen = vinculos.filePath(QStringLiteral("escaneada.pdf"));
        {
            QFile f(origen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n% factura escaneada\n");
        }
        const QString guardada = vinculos.filePath(QStringLiteral("Vinculos/ZEVFacturas/2026/") + QString::fromLatin1(guardadaComo));
        const QString carpetaAntes = CompanyOptions().CarpetaVinculos;
        CompanyOptions().CarpetaVinculos = vinculos.filePath(QStringLiteral("Vinculos"));
        QStringList abiertos;
        const auto abrirAntes = DesktopOpenHook();
        DesktopOpenHook() = [&abiertos](const QUrl& url) {
            abiertos << url.toLocalFile();
            return true;
        };
        KxWhenShown<QFileDialog>(form.get(), [origen](QFileDialog* f) {
            Esperar([f] { return DelanteConTeclado(f); });
            auto* nombre = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            Clic(nombre);
            Tecla(Qt::Key_A, Qt::ControlModifier);
            Teclear(origen);
            Tecla(Qt::Key_Return);
        });
        ActivarVentana(form.get(), factura);
        Clic(Campo(factura, QStringLiteral("Documento")));
        Tecla(Qt::Key_P, Qt::AltModifier);
        TkxModuleForm* pdf = nullptr;
        Esperar([&] { return (pdf = dynamic_cast<TkxModuleForm*>(Activa(form.get()))) && pdf != factura && !abiertos.isEmpty(); },
                3000);
        EXPECT_NE(pdf, nullptr) << J(messages);
        if (pdf) {
            EXPECT_EQ(pdf->ClassName(), QStringLiteral("TqzZEV561V"));
            EXPECT_TRUE(pdf->windowTitle().startsWith(QString::fromUtf8(titulo))) << pdf->windowTitle().toStdString();
            EXPECT_TRUE(QFile::exists(guardada)) << guardada.toStdString();
            EXPECT_EQ(J(abiertos), guardada.toStdString());
            KxSaveCheckedShot(pdf, KxTestFilePath(QString::fromLatin1(foto)), {QFileInfo(guardada).fileName()});
            // The closed dialog left no window active (no window manager
            // here gives the program back its activation); then Esc closes it.
            form->activateWindow();
            CerrarVentana(form.get(), pdf);
        }
        DesktopOpenHook() = abrirAntes;
        CompanyOptions().CarpetaVinculos = carpetaAntes;
    }

    // A listing of the menu's sub-area shown with "Visualizar": its lines
    // of invoices (those with a document "V-" or "N-"), cells joined by "|".
    QStringList Visualizar(const char* subArea, const char* entrada, const char* titulo, TkxModuleLReportPreview** preview)
    {
        *preview = nullptr;
        auto* listado = dynamic_cast<TkxModuleLinesReport*>(
            Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8(subArea), QString::fromUtf8(entrada)));
        if (!listado) {
            ADD_FAILURE() << "no listing " << entrada << " " << J(messages);
            return {};
        }
        EXPECT_EQ(listado->Title(), QString::fromUtf8(titulo));
        Esperar([listado] { return DelanteConTeclado(listado); });
        Clic(Boton(listado, QStringLiteral("Visualizar")));
        Esperar([&] { return (*preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) || !messages.isEmpty(); });
        if (!*preview || !(*preview)->Viewer()) {
            ADD_FAILURE() << "no preview " << J(messages);
            return {};
        }
        QStringList lineas;
        QAbstractItemModel* m = (*preview)->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celdas;
            for (int c = 0; c < m->columnCount(); ++c) celdas << m->index(r, c).data().toString().trimmed();
            if (celdas.join(u'|').contains(QStringLiteral("|V-")) || celdas.join(u'|').contains(QStringLiteral("|N-")))
                lineas << celdas.join(u'|');
        }
        return lineas;
    }

    // "Buscar" of the book's sub-area, its search run with "Buscar >", the
    // row of `documento` clicked and opened with Enter: the invoice window.
    tax::TqzZEV561* Abrir(const char* subArea, const char* entrada, const char* titulo, const char* documento, const char* foto,
                          QStringList* filas)
    {
        QWidget* b = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8(subArea), QString::fromUtf8(entrada));
        auto* buscar = dynamic_cast<tax::TqzZEV562*>(b);
        if (!buscar) {
            ADD_FAILURE() << "no search window " << J(messages);
            return nullptr;
        }
        EXPECT_EQ(buscar->Title(), QString::fromUtf8(titulo));
        Esperar([b] { return DelanteConTeclado(b); });
        Pulsar(b, QStringLiteral("Buscar >"));
        TkxBaseDBGrid* g = nullptr;
        Esperar([&] { return (g = Rejilla(b)) && g->model() && g->model()->rowCount() > 0; });
        if (!g || g->model()->rowCount() == 0) {
            ADD_FAILURE() << "no rows " << J(messages);
            return nullptr;
        }
        *filas = KxFilasRejilla(g, {QStringLiteral("Número"), QStringLiteral("Documento"), QStringLiteral("Nombre")});
        KxSaveCheckedShot(b, KxTestFilePath(QString::fromLatin1(foto)), {QString::fromLatin1(documento)});
        ClicFila(g, QStringLiteral("Documento"), QString::fromLatin1(documento));
        Tecla(Qt::Key_Return);
        tax::TqzZEV561* factura = nullptr;
        Esperar([&] { return (factura = dynamic_cast<tax::TqzZEV561*>(Activa(form.get()))) != nullptr; });
        if (!factura) {
            QStringList w;
            for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
                if (auto* m = dynamic_cast<TkxModuleForm*>(sub->widget())) w << m->ClassName();
            ADD_FAILURE() << "no invoice window " << J(*filas) << " " << J(messages) << " windows " << J(w)
                          << " key " << buscar->ClaveFila().Elements().size();
        }
        return factura;
    }
};

TEST_F(VatBooksMenu, AReceivedAndAnIssuedInvoiceAreFoundOpenedAndClosedThroughTheirChecks)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    QStringList filas;
    tax::TqzZEV561* recibida = Abrir("Facturas Recibidas", "Buscar ", "Buscar Facturas Recibida", "N-77", "zev562_walk_buscar.png", &filas);
    ASSERT_NE(recibida, nullptr) << J(messages);
    EXPECT_EQ(J(filas), "5|N-77|SUMINISTROS NORTE SL");
    EXPECT_EQ(recibida->ClassName(), QStringLiteral("TqzZEV561"));
    EXPECT_EQ(recibida->Title(), QStringLiteral("Factura Recibida"));
    EXPECT_EQ(Muestra(recibida, QStringLiteral("Documento")), QStringLiteral("N-77"));
    EXPECT_EQ(Muestra(recibida, QStringLiteral("Nombre")), QStringLiteral("SUMINISTROS NORTE SL"));
    KxSaveCheckedShot(recibida, KxTestFilePath(QStringLiteral("zev561_walk_recibida.png")),
                      {QStringLiteral("N-77"), QStringLiteral("SUMINISTROS NORTE SL"), QStringLiteral("1.000,00")});

    // The docked "Efectos": the invoice's bill of 1.000,00.
    TkxBaseDBGrid* efectos = Rejilla(recibida, QStringLiteral("Fecha Vencimiento"));
    ASSERT_NE(efectos, nullptr);
    EXPECT_EQ(J(KxFilasRejilla(efectos, {QStringLiteral("Fecha Vencimiento"), QStringLiteral("Importe"),
                                         QStringLiteral("Documento")})),
              "12-06-2026|1.000,00|N-77");
        // A payment of 605,00 typed in the docked "IVA Caja": split into
    // 500,00 of base and 105,00 of VAT, half of each.
    TkxBaseDBGrid* caja = Rejilla(recibida, QStringLiteral("Importe Pagado"));
    ASSERT_NE(caja, nullptr);
    TeclearLineas(caja, {QStringLiteral("Fecha"), QStringLiteral("Importe Pagado"), QStringLiteral("Medio")},
                  {{QStringLiteral("20-05-2026"), QStringLiteral("605"), QStringLiteral("Cheque")}});
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Lin, Fecha, Importe, Base, IVA, Medio FROM ZEVFacturasIVACaja WHERE Empresa = %1 "
                                    "AND Libro = 0 AND Numero = 5")
                         .arg(e))),
              "10000|20-05-2026|605|500|105|1")
        << J(messages);
    KxSaveCheckedShot(recibida, KxTestFilePath(QStringLiteral("zev561_walk_ivacaja.png")),
                      {QStringLiteral("605,00"), QStringLiteral("105,00"), QStringLiteral("Cheque")});

    // Alt+P ("Factura › PDF"): "Factura PDF" finds no file of invoice 5 and
    // offers to attach one; the chosen PDF is kept as
    // ZEVFacturas/2026/Compra/5.pdf of the linked files and opened.
    AdjuntarPdf(recibida, "Compra/5.pdf", "Factura PDF - 2026 - 5 - SUMINISTROS NORTE SL", "zev561v_walk_pdf.png");

    // A double click on the bill opens it in "Efecto a Pagar".
    QString efectoAbierto;
    KxWhenShown<treasury::TqzCA401>(form.get(), [&](treasury::TqzCA401* w) {
        Esperar([w] { return DelanteConTeclado(w); });
        efectoAbierto = w->Title() + u'|' + Muestra(w, QStringLiteral("Numero"));
        w->close();
    });
    DobleClicFila(efectos, QStringLiteral("Importe"), QStringLiteral("1.000,00"));
    Esperar([&] { return !efectoAbierto.isEmpty(); }, 3000);
    EXPECT_EQ(efectoAbierto, QStringLiteral("Efecto a Pagar|1")) << J(messages);
    ActivarVentana(form.get(), recibida);
    QTest::qWait(50);
    // Esc: the bills fall short of the total; the question's No (its
    // default) keeps the window open.
    const QString pregunta =
        QStringLiteral("- En las Facturas con Regimen Criterio de IVA de Caja es Necesario que el Total de la Factura sea "
                       "igual el Total en Cartera \r\n\r\n\r\n¿Confirma Registro Factura?");
    QPointer<QWidget> ventana = recibida;
    {
        // The question as the program's box shows it, its picture kept.
        const TkxMessagePresenter anterior = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            std::unique_ptr<TMessageForm> caja(CreateMessageForm(r.message, r.kind, r.buttons));
            caja->setWindowTitle(r.caption);
            caja->show();
            KxSaveCheckedShot(caja.get(), KxTestFilePath(QStringLiteral("zev561_walk_pregunta_cierre.png")),
                              {QString::fromUtf8("¿Confirma Registro Factura?")});
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
        ActivarVentana(form.get(), recibida);
        Clic(Campo(recibida, QStringLiteral("Documento")));
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
        SetMessagePresenter(anterior);
        // The box gone left no window active: the program takes it back.
        form->activateWindow();
    }
    EXPECT_EQ(J(messages), pregunta.toStdString());
    EXPECT_TRUE(ventana && ventana->isVisible());
    // Yes closes it with its problem.
    {
        TkxScriptedQuestions si;
        si.Answers = {mrYes};
        ActivarVentana(form.get(), recibida);
        Clic(Campo(recibida, QStringLiteral("Documento")));
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
        ASSERT_EQ(si.Asked.size(), 1);
        EXPECT_EQ(si.Asked[0].Message, pregunta);
        EXPECT_EQ(si.Asked[0].Caption, QStringLiteral("Factura Recibida"));
    }
    EXPECT_TRUE(!ventana || !ventana->isVisible());

    // The issued book: its own invoice 5, which adds up and closes without a question.
    messages.clear();
    tax::TqzZEV561* emitida = Abrir("Facturas Emitidas", "Buscar", "Buscar Facturas Emitidas", "V-12", "zev566_walk_buscar.png", &filas);
    ASSERT_NE(emitida, nullptr) << J(messages);
    EXPECT_EQ(J(filas), "5|V-12|CLIENTE UNO|6|V-13|CLIENTE UNO");
    EXPECT_EQ(emitida->ClassName(), QStringLiteral("TqzZEV565"));
    EXPECT_EQ(emitida->Title(), QStringLiteral("Factura Emitida"));
    // The number typed moves the window: 6 shows V-13; 9 does not exist
    // (a warning, the window stays on 6); 5 goes back to V-12.
    const auto irA = [&](const char* numero) {
        Clic(Campo(emitida, QStringLiteral("Numero")));
        Tecla(Qt::Key_A, Qt::ControlModifier);
        Teclear(QString::fromLatin1(numero));
        Tecla(Qt::Key_Tab);
        QTest::qWait(30);
        return Muestra(emitida, QStringLiteral("Documento"));
    };
    messages.clear();
    EXPECT_EQ(irA("6"), QStringLiteral("V-13"));
    EXPECT_TRUE(messages.isEmpty()) << J(messages);
    EXPECT_EQ(irA("9"), QStringLiteral("V-13"));
    EXPECT_EQ(J(messages), "Numero Inexistente: 9");
    EXPECT_EQ(Muestra(emitida, QStringLiteral("Numero")), QStringLiteral("6"));
    messages.clear();
    EXPECT_EQ(irA("5"), QStringLiteral("V-12"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Documento FROM ZEVFacturasCab WHERE Empresa = %1 AND Libro = 1 ORDER BY Numero")
                         .arg(e))),
              "5|V-12|6|V-13");

    // A second base typed in the docked "Bases Factura Emitida": 10 % of
    // 100,00, its quota 10,00 worked out, the header saved first.
    TkxBaseDBGrid* bases = Rejilla(emitida, QStringLiteral("% IVA"));
    ASSERT_NE(bases, nullptr);
    ASSERT_GE(ClicFila(bases, QStringLiteral("% IVA"), QStringLiteral("21,00")), 0);
    Tecla(Qt::Key_Down);
    TabHasta(bases, QStringLiteral("% IVA"));
    Teclear(QStringLiteral("10"));
    TabHasta(bases, QStringLiteral("Base"));
    Teclear(QStringLiteral("100"));
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Escape);
    QTest::qWait(30);
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Lin, Base, PorcIVA, CuotaIVA, CuotaDeducible FROM ZEVFacturasIVA WHERE Empresa = %1 "
                                    "AND Libro = 1 AND Numero = 5 ORDER BY Lin")
                         .arg(e))),
              "10000|200|21|42|0|20000|100|10|10|0")
        << J(messages);
    KxSaveCheckedShot(emitida, KxTestFilePath(QStringLiteral("zev565_walk_emitida.png")),
                      {QStringLiteral("V-12"), QStringLiteral("CLIENTE UNO"), QStringLiteral("10,00")});
    EXPECT_EQ(irA("6"), QStringLiteral("V-13"));
    // Ctrl+B: the book's search, modal; the row of V-12 picked with Enter
    // shows invoice 5 again (the window was moved to 6 with its number).
    QString buscada;
    // (The search the menu opened stays open behind: the one that picks.)
    Cuando<tax::TqzZEV566>(
        form.get(), [](tax::TqzZEV566* b) { return b->Link().Mode() == QStringLiteral("LOOKUP"); },
        [&](tax::TqzZEV566* b) {
        Esperar([b] { return DelanteConTeclado(b); });
        buscada = b->Title();
        Pulsar(b, QStringLiteral("Buscar >"));
        TkxBaseDBGrid* g = nullptr;
        Esperar([&] { return (g = Rejilla(b)) && g->model() && g->model()->rowCount() > 1; });
        ClicFila(g, QStringLiteral("Documento"), QStringLiteral("V-12"));
        Tecla(Qt::Key_Return);
        });
    messages.clear();
    Clic(Campo(emitida, QStringLiteral("Documento")));
    Tecla(Qt::Key_B, Qt::ControlModifier);
    Esperar([&] { return !buscada.isEmpty() && Muestra(emitida, QStringLiteral("Documento")) == QStringLiteral("V-12"); },
            3000);
    EXPECT_EQ(buscada, QStringLiteral("Buscar Facturas Emitidas"));
    EXPECT_EQ(Muestra(emitida, QStringLiteral("Documento")), QStringLiteral("V-12")) << J(messages);
    EXPECT_EQ(Muestra(emitida, QStringLiteral("Numero")), QStringLiteral("5"));
    // Its total (242,00) no longer adds up (352,00): closing says so and
    // Yes closes it.
    {
        TkxScriptedQuestions si;
        si.Answers = {mrYes};
        QPointer<QWidget> v = emitida;
        ActivarVentana(form.get(), emitida);
        Clic(Campo(emitida, QStringLiteral("Documento")));
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
        EXPECT_TRUE(!v || !v->isVisible());
        ASSERT_EQ(si.Asked.size(), 1) << J(messages);
        EXPECT_EQ(si.Asked[0].Message, QStringLiteral("- El Total de la Factura no Cuadra con los Importes Introducidos "
                                                      "(Diferencia: -110,00)\r\n\r\n\r\n¿Confirma Registro Factura?"));
    }
    EXPECT_TRUE(messages.isEmpty()) << J(messages);

    // "Libro Facturas Emitidas": "Visualizar" shows the issued book.
    TkxModuleLReportPreview* preview = nullptr;
    QStringList lineas = Visualizar("Facturas Emitidas", "Libro Facturas Emitidas", "Listado IVA Facturas Emitidas", &preview);
    // V-13 has no bases yet.
    EXPECT_EQ(J(lineas), "1|12-05-2026|V-12|43000001|CLIENTE UNO|A41000002|242,00|200,00|21,00|42,00||"
                         "2|12-05-2026|V-13|43000001|CLIENTE UNO|A41000002|121,00|0,00|0,00|0,00|")
        << J(lineas);
    ASSERT_NE(preview, nullptr);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("zev567_walk_libro.png")),
                      {QStringLiteral("V-12"), QStringLiteral("242,00")});

    // "Libro Facturas Criterio Caja " of the received book: the cash-basis
    // invoice 5 of 1.210,00 beside the 605,00 paid in "IVA Caja" above,
    // 605,00 still to pay.
    lineas = Visualizar("Facturas Recibidas", "Libro Facturas Criterio Caja ", "Listado Facturas Recibidas Criterio Caja",
                        &preview);
    EXPECT_EQ(J(lineas), "1|12-05-2026|N-77|40000007|SUMINISTROS NORTE SL|1.210,00|1.210,00|1.000,00|210,00|605,00|500,00|"
                         "105,00|605,00|500,00|105,00")
        << J(lineas);
    ASSERT_NE(preview, nullptr);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("zev574_walk_criterio_caja.png")),
                      {QStringLiteral("N-77"), QStringLiteral("1.210,00")});
    // "Libro Facturas Pagadas ": that payment.
    lineas = Visualizar("Facturas Recibidas", "Libro Facturas Pagadas ", "Listado de Facturas Recibidas Pagadas", &preview);
    EXPECT_EQ(J(lineas), "1|N-77|40000007|SUMINISTROS NORTE SL|B95000001|1.210,00|20-05-2026|605,00|500,00|105,00|Cheque")
        << J(lineas);
    ASSERT_NE(preview, nullptr);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("zev572_walk_pagadas.png")),
                      {QStringLiteral("N-77"), QStringLiteral("1.210,00")});
}

// A new invoice of each book made at the keyboard: the book's search opens
// an invoice, "Factura › Nueva" (F6) empties the window, the header is
// typed field by field (the account fills the name and tax number) and
// saved with Ctrl+G, which gives it the year's next number of its book;
// its base is typed in the docked bases, the quota worked out, its bill in
// the docked bills, half its total paid in the docked "IVA Caja", its PDF
// attached (Alt+P), and Esc closes the invoice, which adds up, without a
// question; "Libro Facturas Recibidas" and "Libro Facturas Emitidas" then
// list them.
TEST_F(VatBooksMenu, ANewInvoiceOfEachBookIsTypedNumberedGivenItsBaseAndClosed)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("UPDATE ZEVEjercicios SET ContadorFrasCompra = 41, ContadorFrasVenta = 7 WHERE Empresa = %1 AND "
                        "Ejercicio = 2026")
             .arg(e));
    struct TLibro {
        const char *subArea, *buscar, *titulo, *abrir, *cuenta, *documento, *base, *foto;
        int libro;
        // The bill's number: the company's next (bill 1 is the fixture's).
        std::string nombreNif, numero, contadores, bases, efecto;
        // Of the cash criterion, its kind typed as the book names it (the
        // issued book offers to keep it on the customer's account, Enter
        // accepts); half the total paid in "IVA Caja": half the base and
        // half the quota.
        // (collected, in the issued book).
        const char *tipo, *aviso, *importe, *pagado;
        std::string caja;
    };
    const TLibro libros[] = {
        {"Facturas Recibidas", "Buscar ", "Buscar Facturas Recibida", "N-77", "40000007", "N-90", "1000",
         "zev561_walk_nueva.png", 0, "SUMINISTROS NORTE SL|B95000001", "42", "42|7", "10000|1000|21|210|210", "2", "Criterio Caja", "", "Importe Pagado", "605",
         "10000|20-05-2026|605|500|105|1"},
        {"Facturas Emitidas", "Buscar", "Buscar Facturas Emitidas", "V-12", "43000001", "V-20", "200",
         "zev565_walk_nueva.png", 1, "CLIENTE UNO|A41000002", "8", "42|8", "10000|200|21|42|0", "3", "Criterio IVA de Caja",
         "¿Desea guardar el Tipo de IVA: \"Criterio IVA de Caja\" a la Cuenta: 43000001", "Importe Cobrado", "121",
         "10000|20-05-2026|121|100|21|1"},
    };
    for (const TLibro& l : libros) {
        SCOPED_TRACE(l.subArea);
        messages.clear();
        QStringList filas;
        tax::TqzZEV561* w = Abrir(l.subArea, l.buscar, l.titulo, l.abrir, "zev56x_walk_buscar_nueva.png", &filas);
        ASSERT_NE(w, nullptr) << J(messages);
        QPointer<QWidget> ventana = w;
        ActivarVentana(form.get(), w);
        Clic(Campo(w, QStringLiteral("Documento")));
        Tecla(Qt::Key_F6);
        EXPECT_EQ(Muestra(w, QStringLiteral("Documento")), QString());
        Escribir(w, QStringLiteral("Fecha"), QStringLiteral("15-05-2026"));
        // The issue date follows the book date.
        EXPECT_EQ(Muestra(w, QStringLiteral("FechaEmision")), QStringLiteral("15-05-2026"));
        Escribir(w, QStringLiteral("Documento"), QString::fromLatin1(l.documento));
        Escribir(w, QStringLiteral("Cuenta"), QString::fromLatin1(l.cuenta));
        EXPECT_EQ(Muestra(w, QStringLiteral("Nombre")) + u'|' + Muestra(w, QStringLiteral("NIF")),
                  QString::fromStdString(l.nombreNif));
        Escribir(w, QStringLiteral("ImporteFactura"), QStringLiteral("%1").arg(QString::fromLatin1(l.base).toInt() * 121 / 100));
        Escribir(w, QStringLiteral("Tipo"), QString::fromUtf8(l.tipo));
        Clic(Campo(w, QStringLiteral("Documento")));
        Tecla(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(J(messages), l.aviso);
        messages.clear();
        EXPECT_EQ(Muestra(w, QStringLiteral("Numero")), QString::fromStdString(l.numero));
        EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Ejercicio, Fecha, FechaEmision, Cuenta, Nombre, NIF, Tipo FROM "
                                        "ZEVFacturasCab WHERE Empresa = %1 AND Libro = %2 AND Documento = '%3'")
                             .arg(e)
                             .arg(l.libro)
                             .arg(QString::fromLatin1(l.documento)))),
                  l.numero + "|2026|15-05-2026|15-05-2026|" + l.cuenta + '|' + l.nombreNif + "|7");
        EXPECT_EQ(J(Rows(QStringLiteral("SELECT ContadorFrasCompra, ContadorFrasVenta FROM ZEVEjercicios WHERE Empresa = %1 "
                                        "AND Ejercicio = 2026")
                             .arg(e))),
                  l.contadores);

        EXPECT_EQ(J(messages), "");
        messages.clear();

        // The base typed in the docked bases: 21 % of it, its quota worked out.
        TkxBaseDBGrid* bases = Rejilla(w, QStringLiteral("% IVA"));
        ASSERT_NE(bases, nullptr);
        TeclearLineas(bases, {QStringLiteral("% IVA"), QStringLiteral("Base")},
                      {{QStringLiteral("21"), QString::fromLatin1(l.base)}});
        EXPECT_EQ(J(Rows(QStringLiteral("SELECT Lin, Base, PorcIVA, CuotaIVA, CuotaDeducible FROM ZEVFacturasIVA WHERE "
                                        "Empresa = %1 AND Ejercicio = 2026 AND Libro = %2 AND Numero = %3")
                             .arg(e)
                             .arg(l.libro)
                             .arg(QString::fromStdString(l.numero)))),
                  l.bases)
            << J(messages);
        // Its bill typed in the docked "Efectos": due a month later, the
        // whole total.
        TkxBaseDBGrid* efectos = Rejilla(w, QStringLiteral("Fecha Vencimiento"));
        ASSERT_NE(efectos, nullptr);
        const QString total = QStringLiteral("%1").arg(QString::fromLatin1(l.base).toInt() * 121 / 100);
        TeclearLineas(efectos, {QStringLiteral("Fecha Vencimiento"), QStringLiteral("Importe")},
                      {{QStringLiteral("15-06-2026"), total}});
        EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Cartera, FechaVto, ImportePdte, Documento, Cuenta, FraContableLibro, "
                                        "FraContableEjercicio, FraContableNumero FROM Efectos WHERE Empresa = %1 AND "
                                        "Documento = '%2'")
                             .arg(e)
                             .arg(QString::fromLatin1(l.documento)))),
                  l.efecto + '|' + std::to_string(1 - l.libro) + "|15-06-2026|" + total.toStdString() + '|' + l.documento + '|' + l.cuenta +
                      '|' + std::to_string(l.libro) + "|2026|" + l.numero)
            << J(messages);
        // A payment of half the total typed in the docked "IVA Caja" (the
        // cash criterion's payments), by cheque.
        TkxBaseDBGrid* caja = Rejilla(w, QString::fromLatin1(l.importe));
        ASSERT_NE(caja, nullptr);
        TeclearLineas(caja, {QStringLiteral("Fecha"), QString::fromLatin1(l.importe), QStringLiteral("Medio")},
                      {{QStringLiteral("20-05-2026"), QString::fromLatin1(l.pagado), QStringLiteral("Cheque")}});
        EXPECT_EQ(J(Rows(QStringLiteral("SELECT Lin, Fecha, Importe, Base, IVA, Medio FROM ZEVFacturasIVACaja WHERE Empresa = %1 "
                                        "AND Libro = %2 AND Numero = %3")
                             .arg(e)
                             .arg(l.libro)
                             .arg(QString::fromStdString(l.numero)))),
                  l.caja)
            << J(messages);
        KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(l.foto)),
                          {QString::fromLatin1(l.documento), QStringLiteral("21,00"), QStringLiteral("15-06-2026"),
                           QStringLiteral("Cheque")});
        // Its PDF attached with Alt+P.
        const std::string pdf = std::string(l.libro ? "Venta/" : "Compra/") + l.numero + ".pdf";
        const std::string tituloPdf = "Factura PDF - 2026 - " + l.numero + " - " + l.nombreNif.substr(0, l.nombreNif.find('|'));
        AdjuntarPdf(w, pdf.c_str(), tituloPdf.c_str(), l.libro ? "zev565v_walk_pdf_nueva.png" : "zev561v_walk_pdf_nueva.png");
        // It adds up: Esc closes it without a question.
        TkxScriptedQuestions preguntas;
        ActivarVentana(form.get(), w);
        Clic(Campo(w, QStringLiteral("Documento")));
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
        EXPECT_TRUE(preguntas.Asked.isEmpty()) << preguntas.Asked.value(0).Message.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << J(messages);
        EXPECT_TRUE(!ventana || !ventana->isVisible());
    }
    // "Libro Facturas Recibidas" lists the new received invoice after the
    // book's invoice 5 (dated before it).
    TkxModuleLReportPreview* preview = nullptr;
    const QStringList lineas =
        Visualizar("Facturas Recibidas", "Libro Facturas Recibidas", "Listado IVA Facturas Recibidas", &preview);
    EXPECT_EQ(J(lineas), "1|12-05-2026|N-77|40000007|SUMINISTROS NORTE SL|B95000001|1.210,00|1.000,00|21,00|210,00||"
                         "2|15-05-2026|N-90|40000007|SUMINISTROS NORTE SL|B95000001|1.210,00|1.000,00|21,00|210,00|")
        << J(lineas);
    ASSERT_NE(preview, nullptr);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("zev563_walk_libro.png")), {QStringLiteral("N-90")});
    // "Libro Facturas Emitidas" lists the new issued one after the book's
    // invoices 5 and 6 (V-13 has no bases).
    preview = nullptr;
    EXPECT_EQ(J(Visualizar("Facturas Emitidas", "Libro Facturas Emitidas", "Listado IVA Facturas Emitidas", &preview)),
              "1|12-05-2026|V-12|43000001|CLIENTE UNO|A41000002|242,00|200,00|21,00|42,00||"
              "2|12-05-2026|V-13|43000001|CLIENTE UNO|A41000002|121,00|0,00|0,00|0,00||"
              "3|15-05-2026|V-20|43000001|CLIENTE UNO|A41000002|242,00|200,00|21,00|42,00|");
    ASSERT_NE(preview, nullptr);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("zev567_walk_libro_nueva.png")), {QStringLiteral("V-20")});
}

// The declaration window once shown: its title and rows (member state,
// net mass, notes) read, its picture checked for the commodity code, and
// "Generar Fichero para Agencia Tributaria" run until the file and its
// message are there.
void DeclararYGenerar(tax::TqzGN201D* d, const QString& foto, const QString& codigoNC, const QString& fichero,
                      const QStringList& messages, QString& titulo, QStringList& filas)
{
    Esperar([d] { return DelanteConTeclado(d); });
    titulo = d->Title();
    TkxBaseDBGrid* g = nullptr;
    Esperar([&] { return (g = Rejilla(d)) && g->model() && g->model()->rowCount() > 0; });
    if (g) filas = KxFilasRejilla(g, {QStringLiteral("Estado Miembro"), QStringLiteral("Masa Neta (Kg.)"),
                                      QStringLiteral("Lista de Albaranes Agrupados")});
    KxSaveCheckedShot(d, KxTestFilePath(foto), {codigoNC});
    MenuVentana(d, QStringLiteral("Generar Fichero para Agencia Tributaria"));
    Esperar([&] { return QFile::exists(fichero) && !messages.isEmpty(); });
}

// "Impuestos > Declaración > Intrastat": the flow and April typed as
// "Fecha Albarán", "Seguir >"; the declaration shows notes A1 and A2 of one
// key in one row; "Acciones > Generar Fichero para Agencia Tributaria" and
// the file's name typed in the save dialog write its one line.
TEST_F(VatBooksMenu, TheDispatchesOfAMonthAreDeclaredAndTheirFileWritten)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("CPostal"), QStringLiteral("46001"));
    for (const auto& [numero, dia] : {std::pair{"A1", 10}, std::pair{"A2", 11}}) {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Cotizacion, RegimenIVA, Estado, "
                            "VenPais, IncotermsCodigo, IntrastatDeclarar, IntrastatNaturaleza, IntrastatModoTransporte) "
                            "VALUES (%1, '%2', %3, 1, 1, 4, 2, 'FR', 'EXW', 1, '11', '3')")
                 .arg(e)
                 .arg(QString::fromLatin1(numero), Fecha(QDate(2026, 4, dia))));
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe, Descripcion, "
                            "IntrastatCodigoNC, IntrastatPaisOrigen, IntrastatRegimenEstadistico, IntrastatMasaNeta, "
                            "IntrastatUnidadSuplementaria, IntrastatImporteFacturado, IntrastatValorEstadistico) VALUES "
                            "(%1, '%2', 10000, 'P1', 10, 500, 'TORNILLOS', '73181535', 'ES', 1, 617.2839, 0, 500, 500)")
                 .arg(e)
                 .arg(QString::fromLatin1(numero)));
    }
    // A national note of April: neither declared nor among the notes shown.
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, Cotizacion, RegimenIVA, Estado) "
                        "VALUES (%1, 'B5', %2, 1, 1, 0, 2)")
             .arg(e)
             .arg(Fecha(QDate(2026, 4, 12))));
    messages.clear();
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("intrastat_abril.txt"));

    auto* opciones = dynamic_cast<tax::TqzGN201*>(
        Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"), QStringLiteral("Intrastat")));
    ASSERT_NE(opciones, nullptr) << J(messages);
    EXPECT_EQ(opciones->Title(), QString::fromUtf8("Declaración Intrastat"));
    ASSERT_TRUE(Esperar([opciones] { return DelanteConTeclado(opciones); }));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* flujo = FilaTitulada(opciones, QStringLiteral("Flujo"), &hoja);
    ASSERT_NE(flujo, nullptr);
    EscribirFila(hoja, flujo, QString::fromUtf8("Expedición (Ventas)"));
    TkxDataSheetNode* albaran = FilaTitulada(opciones, QString::fromUtf8("Fecha Albarán"), &hoja);
    ASSERT_NE(albaran, nullptr);
    EscribirFila(hoja, albaran, QStringLiteral("01-04-2026..30-04-2026"));
    KxSaveCheckedShot(opciones, KxTestFilePath(QStringLiteral("gn201_walk_opciones.png")), {QString::fromUtf8("Fecha Albarán")});

    QStringList filas, albaranesVistos;
    QString titulo, filtroAlbaranes;
    KxWhenShown<QFileDialog>(form.get(), [fichero](QFileDialog* f) { TeclearNombreFichero(f, fichero); });
    KxWhenShown<tax::TqzGN201D>(form.get(), [&](tax::TqzGN201D* d) {
        DeclararYGenerar(d, QStringLiteral("gn201d_walk_declaracion.png"), QStringLiteral("73181535"), fichero, messages, titulo, filas);
        // "Acciones › Ver Albaranes ": the row's notes in "Buscar Albaranes
        // Ventas", their numbers its preset filter; "Buscar >" lists them.
        KxWhenShown<sales::TqzVE301>(form.get(), [&](sales::TqzVE301* v) {
            Esperar([v] { return DelanteConTeclado(v); });
            TkxDataSheetNode* numero = FilaTitulada(v, QString::fromUtf8("Nº Albarán"));
            if (numero) filtroAlbaranes = numero->GetValue().ToString();
            Pulsar(v, QStringLiteral("Buscar"));
            TkxBaseDBGrid* g = nullptr;
            Esperar([&] { return (g = Rejilla(v)) && g->model() && g->model()->rowCount() > 0; });
            if (g) albaranesVistos = KxFilasRejilla(g, {QString::fromUtf8("Nº Albarán")});
            // The notes' search is the sales window's own (its sheet's last
            // row scrolls at this size): its picture is only kept.
            v->grab().save(KxTestFilePath(QStringLiteral("gn201d_walk_ver_albaranes.png")));
            v->close();
        });
        d->activateWindow();
        MenuVentana(d, QStringLiteral("Ver Albaranes"));
        Esperar([&] { return !albaranesVistos.isEmpty(); }, 3000);
        Tecla(Qt::Key_Escape);
        QTest::qWait(30);
        if (d->isVisible()) d->close();
    });
    Pulsar(opciones, QStringLiteral("Seguir >"));
    Esperar([&] { return !titulo.isEmpty() && !Activa(form.get()); }, 2000);
    EXPECT_EQ(titulo, QString::fromUtf8("Declaración Intrastat: Expedición - 01-04-2026..30-04-2026"));
    EXPECT_EQ(J(filas), "FR|1.234,5678|A1|A2");
    EXPECT_EQ(filtroAlbaranes, QStringLiteral("A1|A2"));
    EXPECT_EQ(J(albaranesVistos), "A2|A1") << J(messages);
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << J(messages);
    EXPECT_EQ(f.readAll(), QByteArray("FR;46;EXW;11;3;;73181535;ES;1;1234,568;0;1000;1000\r\n"));
    EXPECT_TRUE(messages.join(u'|').startsWith(QStringLiteral("Fichero Generado Correctamente."))) << J(messages);
}

// The arrivals: "Introducción (Compras)" and April typed as "Fecha
// Factura"; the purchase notes C1 and C2 invoiced in April (regime 4) make
// one row, the note invoiced in May none; the file gets that row.
TEST_F(VatBooksMenu, TheArrivalsInvoicedInAMonthAreDeclaredAndTheirFileWritten)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("CPostal"), QStringLiteral("46001"));
    // The lists the notes name.
    Exec(QStringLiteral("INSERT INTO Incoterms (Codigo, Descripcion) VALUES ('EXW', 'En fábrica')"));
    Exec(QStringLiteral("INSERT INTO IntrastatNaturalezaTransaccion (Codigo, Descripcion) VALUES ('11', 'Compra en firme')"));
    Exec(QStringLiteral("INSERT INTO IntrastatModoTransporte (Codigo, Descripcion) VALUES ('3', 'Carretera')"));
    Exec(QStringLiteral("INSERT INTO IntraestatCodigosNC (Codigo, Descripcion) VALUES ('73181600', 'Tuercas')"));
    for (const auto& [numero, factura, dia] :
         {std::tuple{"C1", "FC1", 10}, std::tuple{"C2", "FC2", 20}, std::tuple{"C3", "FC3", 40}}) {
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, FechaFra, RegimenIVA) VALUES (%1, '%2', %3, 4)")
                 .arg(e)
                 .arg(QString::fromLatin1(factura), Fecha(QDate(2026, 4, 1).addDays(dia - 1))));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, Estado, ComPais, NumFactura, "
                            "IncotermsCodigo, IntrastatDeclarar, IntrastatNaturaleza, IntrastatModoTransporte) "
                            "VALUES (%1, '%2', %3, 2, 'DE', '%4', 'EXW', 1, '11', '3')")
                 .arg(e)
                 .arg(QString::fromLatin1(numero), Fecha(QDate(2026, 4, 1)), QString::fromLatin1(factura)));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Cantidad, Importe, Descripcion, "
                            "IntrastatCodigoNC, IntrastatPaisOrigen, IntrastatRegimenEstadistico, IntrastatMasaNeta, "
                            "IntrastatUnidadSuplementaria, IntrastatImporteFacturado, IntrastatValorEstadistico) VALUES "
                            "(%1, '%2', 10000, 10, 300, 'TUERCAS', '73181600', 'DE', 1, 12.5, 0, 300, 300)")
                 .arg(e)
                 .arg(QString::fromLatin1(numero)));
    }
    messages.clear();
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("intrastat_llegadas.txt"));

    auto* opciones = dynamic_cast<tax::TqzGN201*>(
        Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"), QStringLiteral("Intrastat")));
    ASSERT_NE(opciones, nullptr) << J(messages);
    ASSERT_TRUE(Esperar([opciones] { return DelanteConTeclado(opciones); }));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* flujo = FilaTitulada(opciones, QStringLiteral("Flujo"), &hoja);
    ASSERT_NE(flujo, nullptr);
    EscribirFila(hoja, flujo, QString::fromUtf8("Introducción (Compras)"));
    TkxDataSheetNode* factura = FilaTitulada(opciones, QStringLiteral("Fecha Factura"), &hoja);
    ASSERT_NE(factura, nullptr);
    EscribirFila(hoja, factura, QStringLiteral("01-04-2026..30-04-2026"));

    QStringList filas;
    QString titulo;
    KxWhenShown<QFileDialog>(form.get(), [fichero](QFileDialog* f) { TeclearNombreFichero(f, fichero); });
    KxWhenShown<tax::TqzGN201D>(form.get(), [&](tax::TqzGN201D* d) {
        DeclararYGenerar(d, QStringLiteral("gn201d_walk_llegadas.png"), QStringLiteral("73181600"), fichero, messages, titulo, filas);
        if (d->isVisible()) d->close();
    });
    Pulsar(opciones, QStringLiteral("Seguir >"));
    Esperar([&] { return !titulo.isEmpty() && !Activa(form.get()); }, 2000);
    EXPECT_EQ(titulo, QString::fromUtf8("Declaración Intrastat: Introducción - 01-04-2026..30-04-2026"));
    EXPECT_EQ(J(filas), "DE|25,00|C1|C2");
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << J(messages);
    EXPECT_EQ(f.readAll(), QByteArray("DE;46;EXW;11;3;;73181600;DE;1;25;0;600;600\r\n"));
    EXPECT_TRUE(messages.join(u'|').startsWith(QStringLiteral("Fichero Generado Correctamente."))) << J(messages);
}

} // namespace
