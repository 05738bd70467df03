// A warehouse transfer as a user works it, through the menus, keys and
// clicks only, on a new database whose first company the program made:
// "Almacén > Traspasos > Entrar" opens "Traspasos"; F6 starts a transfer
// from the user's centre's warehouse, the destination is typed and the
// lines "Líneas Traspaso": a product with its quantity, a weight barcode
// typed as the product (the line saved and a new one started), an exit of
// more than the stock refused; "Traspaso > Finalizar" locks it ("TRASPASO
// FINALIZADO" when a line is touched) and "Restroceder" opens it again.
// "Almacén > Traspasos > Buscar" finds it by two words of its comment;
// "Almacén > Expediciones > Traspasos Pendientes" opens "Preparar
// Traspaso", whose find lists the transfers in edition at once. Each
// window's picture is checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulFind.h"
#include "masters/qzParametrosEmpresa.h"
#include "stock/ui/qzPR335.h"
#include "stock/ui/qzPR335B.h"
#include "stock/ui/qzPR335D.h"
#include "stock/ui/qzPR335EM.h"
#include "stock/ui/qzPR335EMC.h"
#include "stock/ui/qzPR335EML.h"
#include "stock/ui/qzPR335EMPL.h"
#include "stock/ui/qzPR336.h"
#include "stock/ui/qzPR335I.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/stockPackingExcel.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "stock/dmTraspasos.h"
#include "app/ui/deliveryNoteWalkSupport.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestMail.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QLineEdit>
#include <QPointer>
#include <QMdiSubWindow>
#include <iostream>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class StockTransfersMenu : public KxDatedMenuWalk {
protected:
    StockTransfersMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        m_prefijo = WeightBarcodePrefix();
        m_hooks = QueryPageReportHooks();
        // The file the user names in the save dialog of a PDF; nothing opens it.
        QueryPageReportHooks().AskPDFFileName = [this](QString& file) {
            file = pdf;
            return true;
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        // Every message kept; the questions answered as Enter would, but the
        // not-fully-packed question answered Yes.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            if (r.message == stock::kAsignacionIncompleta) return mrYes;
            if (r.message == stock::kEnviarPackingListEmail) return enviarEmail ? mrYes : mrNo;
            if (!modelChart && r.message == QString::fromUtf8("¿Desea Copiar el Plan Contable Modelo?")) return int(mrNo);
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    void TearDown() override
    {
        QueryPageReportHooks() = m_hooks;
        SetWeightBarcodePrefix(m_prefijo);
        KxDatedMenuWalk::TearDown();
    }
    // Products P1 and 12345 (sold by weight) with 10 and 5 in the centre's
    // warehouse, a second warehouse NORTE, the weight barcodes of prefix 21
    // (product 5 digits, weight 5 with 3 decimals).
    void Datos()
    {
        for (const auto& [clave, valor] : {std::pair{"EANPesoDigitosPrefijo", "21"}, std::pair{"EANPesoCodigoLong", "5"},
                                           std::pair{"EANPesoPesoLong", "5"}, std::pair{"EANPesoPesoPosDecimales", "3"},
                                           std::pair{"AvisaStockNegativo", "True"}, std::pair{"PermiteSalidaStockNegativo", "False"},
                                           std::pair{"NumeroEANFabricante", "12345"}})
            masters::SetParametroEmpresa(form->Connection(), e, QString::fromLatin1(clave), QString::fromLatin1(valor));
        masters::LoadActiveCompanySettings(form->Connection());
        SetWeightBarcodePrefix(QStringLiteral("21"));
        Productos({{"P1", "Tornillos", "Normal", "1"}, {"12345", "Queso al peso", "Normal", "9"}});
        Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 2.5, CantPorEnvase = 1, AvisaFaltaStock = 1 WHERE Empresa = %1").arg(e));
        almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo, EMail1, EMail2) VALUES (%1, 'NORTE', 'Norte', 1, "
                            "'recepcion@norte.es', 'jefe@norte.es')")
                 .arg(e));
        for (const auto& [producto, unidades] : {std::pair{"P1", "10"}, std::pair{"12345", "5"}})
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Fecha) VALUES "
                                "(%1, '%2', '%3', 0, %4, %4, %5)")
                     .arg(e)
                     .arg(QLatin1String(producto), almacen, QLatin1String(unidades), Fecha(QDate(2026, 3, 2))));
    }
    QStringList Lineas(const QString& numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM TraspasosProductosLin WHERE Empresa = %2 AND Numero = '%3' ORDER BY Linea")
                        .arg(QLatin1String(campos))
                        .arg(e)
                        .arg(numero));
    }

    QString almacen;
    // The answer to "¿Enviar por EMail?".
    bool enviarEmail = false;
    // The file of the print under way.
    QString pdf;

private:
    QString m_prefijo;
    TkxQueryPageReportHooks m_hooks;
};

TEST_F(StockTransfersMenu, ATransferTypedFinalisedSteppedBackAndFound)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    ASSERT_FALSE(almacen.isEmpty());

    auto* w = dynamic_cast<stock::TqzPR335*>(Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Traspasos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Traspasos"));
    Tecla(Qt::Key_F6);
    EXPECT_EQ(Muestra(w, QStringLiteral("AlmacenOrigen")), almacen);
    Escribir(w, QStringLiteral("AlmacenDestino"), QStringLiteral("NORTE"));
    Escribir(w, QStringLiteral("Comentario"), QStringLiteral("Camion del lunes"));
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("4"));
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    ASSERT_FALSE(numero.isEmpty()) << J(messages);
    EXPECT_EQ(J(Lineas(numero, "Linea, Producto, AlmacenOrigen, AlmacenDestino, Cantidad")),
              QStringLiteral("10000|P1|%1|NORTE|4").arg(almacen).toStdString())
        << J(messages);

    // A weight barcode: 1,234 of 12345 (21 12345 01234 and the check digit
    // 6, by python3-stdnum), saved, a new line started.
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("2112345012346"));
    Tecla(Qt::Key_Tab);
    QTest::qWait(100);
    EXPECT_EQ(J(Lineas(numero, "Linea, Producto, Cantidad")), "10000|P1|4|20000|12345|1.234") << J(messages);

    // 50 of P1 with 6 left: refused, nothing saved.
    messages.clear();
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("50"));
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("Stock Insuficiente"))) << J(messages);
    Tecla(Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(Lineas(numero, "Linea").size(), 2) << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr335_walk_traspaso.png")),
                      {QStringLiteral("Tornillos"), QStringLiteral("Queso al peso"), QStringLiteral("NORTE")});

    // "Traspaso > Finalizar": asked, then locked.
    messages.clear();
    MenuVentana(w, QStringLiteral("Finalizar"));
    QTest::qWait(100);
    EXPECT_EQ(J(messages), "¿Confirma la Finalización del Traspaso?");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM TraspasosProductosCab WHERE Empresa = %1 AND Numero = '%2'").arg(e).arg(numero)).value(0),
              QStringLiteral("1"));
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Finalizado"));
    ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P1"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("3"));
    Tecla(Qt::Key_Down);
    QTest::qWait(100);
    EXPECT_EQ(J(Lineas(numero, "Cantidad")), "4|1.234");
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr335_walk_finalizado.png")), {QStringLiteral("TRASPASO FINALIZADO")});
    Tecla(Qt::Key_Escape);

    // "Restroceder": asked, open again.
    messages.clear();
    MenuVentana(w, QStringLiteral("Restroceder"));
    QTest::qWait(100);
    EXPECT_EQ(J(messages), "¿Confirma el Retroceso del Traspaso?");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM TraspasosProductosCab WHERE Empresa = %1 AND Numero = '%2'").arg(e).arg(numero)).value(0),
              QStringLiteral("0"));
    EXPECT_EQ(J(messages), "¿Confirma el Retroceso del Traspaso?");

    // "Traspaso > Palets" (Alt+F6): "Generar Código SSCC" twice makes two
    // pallets, numbered from counter 28 with the company's prefix 12345
    // (the check digits by python3-stdnum); the first one's "Contenido"
    // button opens "Contenido Embalajes", whose "Agregar Líneas..." offers
    // both lines in "Lineas Traspaso": P1 ticked, Enter, its 4 containers
    // go in. While a pallet has no SSCC the window does not close.
    const QString sscc1 = QStringLiteral("100123450000000017"), sscc2 = QStringLiteral("100123450000000024");
    auto paquetes = [&] {
        return Rows(QStringLiteral("SELECT Pos, EAN FROM TraspasosProductosEmbalajes WHERE Empresa = %1 AND Numero = '%2' ORDER BY Pos")
                        .arg(e)
                        .arg(numero));
    };
    bool paletsHecho = false;
    QStringList ofrecidas, totales;
    Cuando<stock::TqzPR335EM>(form.get(), [](stock::TqzPR335EM*) { return true; }, [&](stock::TqzPR335EM* v) {
        Esperar([v] { return DelanteConTeclado(v); });
        EXPECT_EQ(v->Title(), QStringLiteral("Palets"));
        MenuVentana(v, QString::fromUtf8("Generar Código SSCC"));
        MenuVentana(v, QString::fromUtf8("Generar Código SSCC"));
        QTest::qWait(100);
        EXPECT_EQ(J(paquetes()), ("10000|" + sscc1 + "|20000|" + sscc2).toStdString()) << J(messages);
        Cuando<stock::TqzPR335EMC>(form.get(), [](stock::TqzPR335EMC*) { return true; }, [&](stock::TqzPR335EMC* c) {
            Esperar([c] { return DelanteConTeclado(c); });
            Cuando<stock::TqzPR335EML>(form.get(), [](stock::TqzPR335EML*) { return true; }, [&](stock::TqzPR335EML* l) {
                Esperar([l] { return DelanteConTeclado(l); });
                TDataSet* ds = l->dcLineas->Query();
                for (ds->First(); !ds->Eof(); ds->Next())
                    ofrecidas << ds->FieldByName(QStringLiteral("Producto"))->AsString() + u':' +
                                     ds->FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsString();
                TkxBaseDBGrid* g = Rejilla(l);
                if (g) ClicFila(g, QStringLiteral("Producto"), QStringLiteral("P1"));
                Tecla(Qt::Key_Space);
                KxSaveCheckedShot(l, KxTestFilePath(QStringLiteral("pr335eml_walk_lineas.png")), {QStringLiteral("Tornillos")});
                Tecla(Qt::Key_Return);
            });
            MenuVentana(c, QString::fromUtf8("Agregar Líneas..."));
            Esperar([c] { return c->dcContenido->DataSet()->RecordCount() > 0; });
            for (QLabel* p : c->TotalsBar->findChildren<QLabel*>()) totales << p->text().trimmed();
            KxSaveCheckedShot(c, KxTestFilePath(QStringLiteral("pr335emc_walk_contenido.png")), {QStringLiteral("Tornillos")});
            Tecla(Qt::Key_Escape);
        });
        TkxBaseDBGrid* gp = Rejilla(v);
        ASSERT_NE(gp, nullptr);
        KxBotonCelda(gp, QStringLiteral("Contenido"), 0);
        Esperar([&] { return !totales.isEmpty(); }, 10000);
        KxSaveCheckedShot(v, KxTestFilePath(QStringLiteral("pr335em_walk_palets.png")), {sscc2.right(4)});
        // "Imprimir Packing List...": 12345 is not packed, so the question
        // comes first (Yes); printed to PDF: one row per package content
        // with its SSCC, the line and the containers.
        pdf = KxTestFilePath(QStringLiteral("pr335empl_walk_packing.pdf"));
        QFile::remove(pdf);
        messages.clear();
        QString enviar;
        Cuando<stock::TqzPR335EMPL>(form.get(), [](stock::TqzPR335EMPL*) { return true; }, [&](stock::TqzPR335EMPL* p) {
            Esperar([p] { return DelanteConTeclado(p); });
            EXPECT_EQ(p->Title(), QString::fromUtf8("Impresión Packing List"));
            // "Imprimir", "PDF" in the menu it drops; the PDF written, the
            // e-mail dialog that follows is closed.
            Cuando<TkxPDFOptionsEmailReport>(form.get(), [](TkxPDFOptionsEmailReport*) { return true; },
                                             [&](TkxPDFOptionsEmailReport* d) {
                                                 enviar = d->windowTitle();
                                                 d->SetModalResult(mrCancel);
                                             });
            Pulsar(p, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
            Esperar([&] { return QFileInfo(pdf).size() > 0; }, 20000);
            QPointer<stock::TqzPR335EMPL> g = p;
            if (g && g->isVisible()) g->SetModalResult(mrCancel);
        });
        MenuVentana(v, QStringLiteral("Imprimir Packing List..."));
        Esperar([&] { return QFileInfo(pdf).size() > 0; }, 20000);
        EXPECT_EQ(messages.value(0), stock::kAsignacionIncompleta) << J(messages);
        EXPECT_EQ(enviar, QStringLiteral("Enviar PDF"));
        QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
        texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
        EXPECT_TRUE(texto.contains(QStringLiteral("PACKING LIST"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(numero)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(sscc1 + QStringLiteral(" 10000 P1 Tornillos"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(sscc2)) << texto.toStdString();

        // "Generar Excel Packing List...": the save dialog proposes the
        // transfer's number + ".xlsx"; Esc there writes nothing. Then a name
        // typed: after the completeness question the sheet is written (read
        // back with openpyxl: the titles and P1's 4 boxes in the first
        // pallet) and "¿Enviar por EMail?" is answered Sí: the user's mail
        // setting is the program's own sender, whose server is the test's
        // local one; the message goes to NORTE's first address with copy to
        // its second, "<number> - <company>" as its subject, the number as
        // its body and the sheet attached.
        const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString propuesto = QDir(documentos).filePath(numero + QStringLiteral(".xlsx"));
        QFile::remove(propuesto);
        QString nombreVisto;
        bool dialogo = false;
        KxWhenShown<QFileDialog>(v, [&](QFileDialog* f) {
            Esperar([f] { return DelanteConTeclado(f); });
            if (auto* nombre = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) nombreVisto = nombre->text();
            dialogo = true;
            Tecla(Qt::Key_Escape);
        });
        messages.clear();
        MenuVentana(v, QStringLiteral("Generar Excel Packing List..."));
        Esperar([&] { return dialogo; }, 10000);
        QTest::qWait(100);
        EXPECT_EQ(nombreVisto, numero + QStringLiteral(".xlsx"));
        EXPECT_FALSE(QFileInfo::exists(propuesto));
        EXPECT_EQ(J(messages), J({stock::kAsignacionIncompleta}));
        const QString xlsx = KxTestFilePath(QStringLiteral("pr335em_walk_packing.xlsx"));
        QFile::remove(xlsx);
        GuardarPdfComo(v, xlsx);
        TkxSmtpSink correo;
        ASSERT_GT(correo.Port(), 0);
        TkxMailSettingsScope ajustesCorreo;
        SmtpSettings() = correo.Settings(QStringLiteral("almacen@empresa.es"));
        const int gestor = Session().UserUsesOutlook;
        Session().UserUsesOutlook = 1;
        enviarEmail = true;
        messages.clear();
        MenuVentana(v, QStringLiteral("Generar Excel Packing List..."));
        Esperar([&] { return QFileInfo(xlsx).size() > 0 && messages.size() >= 2 && !correo.Messages().isEmpty(); }, 20000);
        enviarEmail = false;
        Session().UserUsesOutlook = gestor;
        EXPECT_EQ(J(messages), J({stock::kAsignacionIncompleta, stock::kEnviarPackingListEmail}));
        const QList<QJsonObject> enviados = correo.Messages();
        ASSERT_EQ(enviados.size(), 1) << J(messages);
        const QJsonObject& m = enviados[0];
        QStringList destinatarios;
        for (const QJsonValue& d : m[QStringLiteral("rcpt_tos")].toArray()) destinatarios << d.toString();
        destinatarios.sort();
        EXPECT_EQ(J(destinatarios), "jefe@norte.es|recepcion@norte.es");
        EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("recepcion@norte.es"));
        EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("jefe@norte.es"));
        EXPECT_EQ(m[QStringLiteral("subject")].toString().toStdString(),
                  (numero + QStringLiteral(" - ") + Rows(QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = %1").arg(e)).value(0)).toStdString());
        EXPECT_EQ(m[QStringLiteral("body")].toString().trimmed(), numero);
        const QJsonArray adjuntos = m[QStringLiteral("attachments")].toArray();
        ASSERT_EQ(adjuntos.size(), 1);
        EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString().toStdString(), QFileInfo(xlsx).fileName().toStdString());
        {
            QFile hoja(xlsx);
            ASSERT_TRUE(hoja.open(QIODevice::ReadOnly));
            EXPECT_EQ(QByteArray::fromBase64(adjuntos[0][QStringLiteral("content")].toString().toLatin1()), hoja.readAll());
        }
        const QString leer = QStringLiteral(
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
            "for row in ws.iter_rows(values_only=True):\n"
            "    print('|'.join('' if v is None else str(v) for v in row[:10]))\n");
        EXPECT_EQ(KxRunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), leer, xlsx}).Output.trimmed().toStdString(),
                  ("Cliente|Fecha|Matricula|Almacén|Artículo|Palets|Cajas|Unid|Hora|SSCC\n" +
                   Rows(QStringLiteral("SELECT Nombre FROM Empresa WHERE ID = %1").arg(e)).value(0) +
                   "|2026-03-10 00:00:00||NORTE|P1|0|4|4|0|" + sscc1)
                      .toStdString());

        // A pallet without its SSCC (written beside the window) keeps it open.
        Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos) VALUES (%1, '%2', 30000)").arg(e).arg(numero));
        messages.clear();
        Tecla(Qt::Key_Escape);
        QTest::qWait(100);
        EXPECT_TRUE(v->isVisible());
        EXPECT_EQ(J(messages), "El Campo: SSCC no puede quedar en blanco");
        Exec(QStringLiteral("DELETE FROM TraspasosProductosEmbalajes WHERE Empresa = %1 AND Pos = 30000").arg(e));
        paletsHecho = true;
        EXPECT_TRUE(CerrarConEsc(v));
    });
    MenuVentana(w, QStringLiteral("Palets"));
    Esperar([&] { return paletsHecho; }, 30000);
    EXPECT_TRUE(paletsHecho);
    EXPECT_EQ(J(ofrecidas), "P1:4|12345:1.234") << J(messages);
    EXPECT_EQ(J(totales), ": 4|TOTAL:   4") << J(messages);
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Pos, Linea, Cantidad FROM TraspasosProductosEmbalajesContenido WHERE Empresa = %1 AND "
                                    "Numero = '%2' ORDER BY Pos, Linea")
                         .arg(e)
                         .arg(numero))),
              "10000|10000|4");

    // "Traspaso > Imprimir": "Imprimir Traspaso" printed to PDF closes by
    // itself; the header and both lines are in the text.
    pdf = KxTestFilePath(QStringLiteral("pr335i_walk_traspaso.pdf"));
    QFile::remove(pdf);
    QPointer<stock::TqzPR335I> impresion;
    Cuando<stock::TqzPR335I>(form.get(), [](stock::TqzPR335I*) { return true; }, [&](stock::TqzPR335I* p) {
        impresion = p;
        Esperar([p] { return DelanteConTeclado(p); });
        Cuando<TkxPDFOptionsEmailReport>(form.get(), [](TkxPDFOptionsEmailReport*) { return true; },
                                         [&](TkxPDFOptionsEmailReport* d) { d->SetModalResult(mrCancel); });
        Pulsar(p, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
    });
    MenuVentana(w, QStringLiteral("Imprimir"));
    Esperar([&] { return QFileInfo(pdf).size() > 0 && !(impresion && impresion->isVisible()); }, 20000);
    EXPECT_FALSE(impresion && impresion->isVisible());
    {
        QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
        texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
        for (const QString& parte : {QString::fromUtf8("TRASPASO DE ALMACÉN"), numero, QStringLiteral("P1 Tornillos"),
                                     QStringLiteral("12345 Queso al peso")})
            EXPECT_TRUE(texto.contains(parte)) << parte.toStdString() << "\n" << texto.toStdString();
    }

    // "Traspaso > Crear como Entrada a otra Empresa", "Empresa Destino" left
    // at 0 (this company), "Aceptar": an "Entrada Directa" journal of the
    // lines into NORTE, told, and the transfer naming it.
    QString tituloEntrada;
    KxWhenShown<stock::TqzPR335EX>(form.get(), [&](stock::TqzPR335EX* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        tituloEntrada = d->Title();
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("pr335ex_walk_entrada.png")), {QStringLiteral("Empresa Destino")});
        Clic(Boton(d, QStringLiteral("Aceptar")));
        if (d->isVisible()) d->close();
    });
    messages.clear();
    MenuVentana(w, QStringLiteral("Crear como Entrada a otra Empresa"));
    QTest::qWait(100);
    EXPECT_EQ(tituloEntrada, QStringLiteral("Generar Entrada a otra Empresa"));
    const QStringList diario =
        Rows(QStringLiteral("SELECT Numero, DocumentoExterno FROM DiarioMovProductosCab WHERE Empresa = %1").arg(e)).value(0).split(u'|');
    ASSERT_EQ(diario.size(), 2) << J(messages);
    EXPECT_EQ(diario[1], numero);
    EXPECT_EQ(J(messages), ("Se ha creado la Entrada Directa: " + diario[0] + " en la empresa " + QString::number(e)).toStdString());
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Linea, Tipo, Producto, Almacen, Cantidad FROM DiarioMovProductosLin WHERE Empresa = %1 "
                                    "ORDER BY Linea")
                         .arg(e))),
              "10000|0|P1|NORTE|4|20000|0|12345|NORTE|1.234");
    EXPECT_EQ(Rows(QStringLiteral("SELECT DestinoNumDoc FROM TraspasosProductosCab WHERE Numero = '%1'").arg(numero)).value(0), diario[0]);

    // "Traspaso > Duplicar" to tomorrow: the copy opens in its own window.
    QString tituloDuplicar;
    KxWhenShown<stock::TqzPR335D>(form.get(), [&](stock::TqzPR335D* d) {
        Esperar([d] { return DelanteConTeclado(d); });
        tituloDuplicar = d->Title();
        TkxDataSheet* hoja = nullptr;
        if (TkxDataSheetNode* fila = FilaTitulada(d, QStringLiteral("Nueva Fecha"), &hoja)) EscribirFila(hoja, fila, QStringLiteral("11-03-2026"));
        KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("pr335d_walk_duplicar.png")), {QStringLiteral("11-03-2026")});
        Clic(Boton(d, QStringLiteral("Aceptar")));
        if (d->isVisible()) d->close();
    });
    MenuVentana(w, QStringLiteral("Duplicar"));
    stock::TqzPR335* copia = nullptr;
    // The copy's window, opened beside the transfer's.
    Esperar(
        [&] {
            for (QWidget* v : QApplication::allWidgets())
                if (auto* t = dynamic_cast<stock::TqzPR335*>(v); t && t != w && t->isVisible()) copia = t;
            return copia != nullptr;
        },
        20000);
    EXPECT_EQ(tituloDuplicar, QStringLiteral("Duplicar Traspaso"));
    // The transfer had gone to the journal: the copy asked first.
    EXPECT_TRUE(messages.join(u'|').contains(QString::fromUtf8("¿Desea volverlo a Duplicar?"))) << J(messages);
    ASSERT_TRUE(copia && copia != w) << J(messages);
    ActivarVentana(form.get(), copia);
    const QString nuevo = copia->Numero();
    EXPECT_NE(nuevo, numero);
    EXPECT_EQ(Muestra(copia, QStringLiteral("Fecha")), QStringLiteral("11-03-2026"));
    EXPECT_EQ(J(Lineas(nuevo, "Linea, Producto, Cantidad")), "10000|P1|4|20000|12345|1.234");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT OrigenNumDoc, DestinoNumDoc FROM TraspasosProductosCab WHERE Numero = '%1'").arg(nuevo))),
              (numero + QStringLiteral("|<null>")).toStdString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT DestinoNumDoc FROM TraspasosProductosCab WHERE Numero = '%1'").arg(numero)).value(0), nuevo);
    EXPECT_TRUE(CerrarConEsc(copia));

    // Esc leaves the lines' grid, Esc again closes the window.
    ActivarVentana(form.get(), w);
    EXPECT_TRUE(CerrarConEsc(w));

    // "Almacén > Traspasos > Buscar": two words of the comment in order.
    QWidget* b = Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Traspasos"), QStringLiteral("Buscar"));
    ASSERT_NE(dynamic_cast<stock::TqzPR335B*>(b), nullptr) << J(messages);
    Esperar([b] { return DelanteConTeclado(b); });
    Teclear(QStringLiteral("camion lunes"));
    TkxBaseDBGrid* g = nullptr;
    Esperar([&] { return (g = Rejilla(b)) && g->model() && g->model()->rowCount() > 0; });
    ASSERT_NE(g, nullptr);
    // Both, the copy (of tomorrow) first.
    EXPECT_EQ(J(KxFilasRejilla(g, {QString::fromUtf8("Número"), QStringLiteral("Comentario")})),
              (nuevo + QStringLiteral("|Camion del lunes|") + numero + QStringLiteral("|Camion del lunes")).toStdString());
    KxSaveCheckedShot(b, KxTestFilePath(QStringLiteral("pr335b_walk_buscar.png")), {numero});
    // (The find window stays open behind the next one.)

    // "Almacén > Traspasos > Listado" opens "Listado Traspasos" with its
    // "Solo Totales" option.
    auto* listado = dynamic_cast<stock::TqzPR336*>(Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Traspasos"), QStringLiteral("Listado")));
    ASSERT_NE(listado, nullptr) << J(messages);
    EXPECT_EQ(listado->Title(), QStringLiteral("Listado Traspasos"));
    KxSaveCheckedShot(listado, KxTestFilePath(QStringLiteral("pr336_walk_listado.png")), {QStringLiteral("Solo Totales")});
    CerrarVentana(form.get(), listado);

    // "Almacén > Expediciones > Traspasos Pendientes": Ctrl+B lists the
    // transfers in edition at once; Enter shows it, read-only.
    auto* p = dynamic_cast<stock::TqzPR337*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Expediciones"), QStringLiteral("Traspasos Pendientes")));
    ASSERT_NE(p, nullptr) << J(messages);
    EXPECT_EQ(p->Title(), QStringLiteral("Preparar Traspaso"));
    QStringList pendientes;
    Cuando<stock::TqzPR335B>(form.get(), [b](stock::TqzPR335B* f) { return f != b; }, [&](stock::TqzPR335B* f) {
        TkxBaseDBGrid* r = nullptr;
        Esperar([&] { return (r = Rejilla(f)) && r->model() && r->model()->rowCount() > 0; });
        if (r) pendientes = KxFilasRejilla(r, {QString::fromUtf8("Número")});
        KxSaveCheckedShot(f, KxTestFilePath(QStringLiteral("pr335b_walk_pendientes.png")), {numero});
        if (r) r->setFocus();
        Tecla(Qt::Key_F4);
    });
    Tecla(Qt::Key_B, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(J(pendientes), (nuevo + u'|' + numero).toStdString()) << J(messages);
    EXPECT_EQ(p->Numero(), nuevo);
    KxSaveCheckedShot(p, KxTestFilePath(QStringLiteral("pr337_walk_preparar.png")), {QStringLiteral("Tornillos"), nuevo});
    EXPECT_EQ(Muestra(p, QStringLiteral("Estado")), QString::fromUtf8("Edición"));
}

// "Almacén > Utilidades > Exportar al Lector EAN": the file chosen through
// the button of "Fichero Datos", "Aceptar": one line a product in code order, the barcode
// (or the code) in 15 columns and the name, in Windows-1252 (read back by
// iconv); no loading program set, none is run.
TEST_F(StockTransfersMenu, TheProductListForTheReader)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Productos({{"P1", "Tornillos", "Normal", "1"}, {"P2", "Nuevo", "Normal", "1"}});
    Exec(QStringLiteral("UPDATE Productos SET CodBarras = '8412345000270' WHERE Empresa = %1 AND Codigo = 'P1'").arg(e));
    Exec(QString::fromUtf8("UPDATE Productos SET Nombre = 'Año nuevo' WHERE Empresa = %1 AND Codigo = 'P2'").arg(e));
    const QString fichero = KxTestFilePath(QStringLiteral("pr905_walk_productos.txt"));
    QFile::remove(fichero);
    QWidget* v = Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Utilidades"), QStringLiteral("Exportar al Lector EAN"));
    ASSERT_NE(v, nullptr) << J(messages);
    Esperar([v] { return DelanteConTeclado(v); });
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* fila = FilaTitulada(v, QStringLiteral("Fichero Datos"), &hoja);
    ASSERT_NE(fila, nullptr);
    ElegirFicheroFila(hoja, fila, fichero);
    EXPECT_EQ(fila->GetValue().ToString(), fichero);
    KxSaveCheckedShot(v, KxTestFilePath(QStringLiteral("pr905_walk_exportar.png")), {QStringLiteral("Programa Lector")});
    Clic(Boton(v, QStringLiteral("Aceptar")));
    Esperar([&] { return QFileInfo::exists(fichero); });
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << J(messages);
    const QByteArray bytes = f.readAll();
    const TkxToolRun texto = KxRunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                                                                   QStringLiteral("UTF-8"), fichero});
    EXPECT_EQ(texto.Output.toStdString(), "8412345000270  Tornillos\r\nP2             Año nuevo\r\n");
    // "ñ" is one byte: 15 + 9 characters of the name + CR LF.
    EXPECT_EQ(bytes.split('\n').value(1).size(), 15 + 9 + 1);
}

} // namespace

