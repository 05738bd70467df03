// The hand-held readers as a user works them, through the menus, keys and
// clicks only, on a new database whose first company the program made.
// "Traspasos" > "Importar Datos de Lector" opens "Importar Datos Lector"
// with the transfer's two warehouses; its data file is chosen through the
// row's button, "Filtrar Vendedor" keeps one reader's readings, "Iniciar"
// shows them in "Resultado Lectura Datos Lector": Esc asks and drops the
// import (the file stays), "Ok" writes one line per product, batch and
// expiry date and moves the file into "Ok" beside it; a reading beyond the
// stock writes nothing and leaves its file. "Palets" > "Importar de
// Lector" (Alt+F6) reads the pallets ("Leer Datos Lector", "Resultado
// Lectura Datos", "Conforme"): one package for the pallet matched to the
// line, none for its second reading nor for a pallet production does not
// know; an SSCC typed over it with a wrong check digit asks and stands
// only when accepted. "Imprimir Etiquetas" prints a label per unit of the line
// ("Etiquetas Traspasos", read back from its PDF). A stock journal's "Importar Datos de Lector" writes an entry and
// an exit line of a product read in and out. Each window's picture is
// checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/stockWalkSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "masters/qzParametrosEmpresa.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/stockLectores.h"
#include "stock/ui/qzPR310.h"
#include "stock/ui/qzPR335.h"
#include "stock/ui/qzPR335E.h"
#include "stock/ui/qzPR335EM.h"
#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "stock/ui/qzPR900.h"
#include "stock/stockPaletsProduccion.h"
#include "stock/ui/qzPR906.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

void EscribirFichero(const QString& fichero, const QByteArray& texto)
{
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
}

class StockReadersMenu : public KxStockMenuWalk {
protected:
    void SetUp() override
    {
        KxStockMenuWalk::SetUp();
        // A folder of the test's own (numbered by its place in the suite,
        // short enough for the file's row to show it whole): the program's
        // shards run the tests of this file side by side, and each empties
        // its folder first.
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        int orden = 0;
        for (int i = 0; suite && i < suite->total_test_count(); ++i)
            if (suite->GetTestInfo(i) == ::testing::UnitTest::GetInstance()->current_test_info()) orden = i + 1;
        m_carpeta = KxTestFilePath(QStringLiteral("lector_walk%1").arg(orden));
        QDir(m_carpeta).removeRecursively();
        QDir().mkpath(m_carpeta);
        fichero = m_carpeta + QStringLiteral("/Lector.txt");
        // Production's pallet 1 0012345 000000001 7 (check digit by
        // python3-stdnum): 5 containers of P1, batch L7, expiry 31-12-2026.
        stock::RegistrarBuscarPaletSSCC([](TkxConnection*, int, const QString& sscc) -> std::optional<stock::TPaletProduccion> {
            if (sscc != QLatin1String("100123450000000017")) return std::nullopt;
            stock::TPaletProduccion p;
            p.Producto = QStringLiteral("P1");
            p.Descripcion = QStringLiteral("Tornillos");
            p.CantPorPalet = Money::FromInt(5);
            p.Lote = QStringLiteral("L7");
            p.FechaCaducidad = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
            return p;
        });
    }
    void TearDown() override
    {
        stock::RegistrarBuscarPaletSSCC({});
        KxStockMenuWalk::TearDown();
    }
    // P1 (barcode 8412345000270) with 10 of batch L7 expiring 31-12-2026 in
    // the centre's warehouse, 10 without batch; a second warehouse NORTE.
    void Datos()
    {
        for (const auto& [clave, valor] : {std::pair{"AvisaStockNegativo", "True"}, std::pair{"PermiteSalidaStockNegativo", "False"}})
            masters::SetParametroEmpresa(form->Connection(), e, QString::fromLatin1(clave), QString::fromLatin1(valor));
        masters::LoadActiveCompanySettings(form->Connection());
        Productos({{"P1", "Tornillos", "Normal", "1"}});
        Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 2.5, CantPorEnvase = 1, CodBarras = '8412345000270' WHERE Empresa = %1").arg(e));
        almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'NORTE', 'Norte', 1)").arg(e));
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Fecha, NumeroSerie, "
                            "FechaCaducidad) VALUES (%1, 'P1', '%2', 0, 10, 10, %3, 'L7', %4)")
                 .arg(e)
                 .arg(almacen, Fecha(QDate(2026, 3, 2)), Fecha(QDate(2026, 12, 31))));
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Fecha) VALUES "
                            "(%1, 'P1', '%2', 0, 10, 10, %3)")
                 .arg(e)
                 .arg(almacen, Fecha(QDate(2026, 3, 2))));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 13, 1, %2, 'E0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
    }
    // The program started at its main window, the company's data written.
    void Empezar()
    {
        StartForKeys(*form);
        ASSERT_TRUE(form->CompanyOpen()) << J(messages);
        e = Session().CurrentCompany;
        Datos();
        ASSERT_FALSE(almacen.isEmpty());
    }
    // "Importar Datos Lector" in front: its rows' values checked, the file
    // chosen (through the row's button when asked), the reader filtered,
    // its picture saved, "Iniciar"; then the result grid: its rows kept,
    // its picture saved, closed with "Ok" (or Esc).
    void Leer(QObject* owner, const QStringList& valores, bool boton, const QString& vendedor, bool aceptar, const char* foto)
    {
        KxWhenShown<stock::TqzPR900>(owner, [=, this](stock::TqzPR900* w) {
            Esperar([w] { return DelanteConTeclado(w); });
            titulos << w->Title();
            TkxDataSheet* hoja = nullptr;
            QStringList vistos;
            for (const QString& c : {QStringLiteral("Almacén Salida"), QStringLiteral("Almacén Entrada")})
                if (TkxDataSheetNode* n = FilaTitulada(w, c, &hoja)) vistos << n->GetValue().ToString();
            EXPECT_EQ(vistos, valores);
            TkxDataSheetNode* filaFichero = FilaTitulada(w, QStringLiteral("Fichero Datos"), &hoja);
            ASSERT_NE(filaFichero, nullptr);
            if (boton) ElegirFicheroFila(hoja, filaFichero, fichero);
            else EXPECT_EQ(filaFichero->GetValue().ToString(), fichero);
            EscribirFila(hoja, FilaTitulada(w, QStringLiteral("Filtrar Vendedor")), vendedor);
            if (foto) KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(foto)), {QStringLiteral("Filtrar Vendedor")});
            KxWhenShown<stock::TqzPR900R>(w, [=, this](stock::TqzPR900R* r) {
                Esperar([r] { return DelanteConTeclado(r); });
                titulos << r->Title();
                TkxBaseDBGrid* g = nullptr;
                Esperar([&] { return (g = Rejilla(r)) && g->model() && g->model()->rowCount() > 0; });
                if (g) leidas = KxFilasRejilla(g, {QStringLiteral("Incidencia"), QString::fromUtf8("Código Producto"), QStringLiteral("Cant."),
                                                   QStringLiteral("Lote")});
                if (foto) KxSaveCheckedShot(r, KxTestFilePath(QStringLiteral("pr900r_") + QString::fromLatin1(foto)), {QStringLiteral("Tornillos")});
                if (aceptar) Pulsar(r, QStringLiteral("Ok"));
                else Tecla(Qt::Key_Escape);
            });
            Clic(Boton(w, QStringLiteral("Iniciar")));
        });
    }
    QStringList Lineas(const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, AlmacenOrigen, AlmacenDestino, NumeroSerie, Unidades FROM TraspasosProductosLin "
                                   "WHERE Empresa = %1 AND Numero = '%2' ORDER BY Linea")
                        .arg(e)
                        .arg(numero));
    }
    bool Movido() const { return QFileInfo::exists(m_carpeta + QStringLiteral("/Ok/Lector.txt")); }

    QString almacen, fichero;
    QStringList titulos, leidas;

private:
    QString m_carpeta;
};

TEST_F(StockReadersMenu, ATransferReadFromTheReaderAndItsPalletsRead)
{
    Empezar();
    if (HasFatalFailure()) return;

    auto* w = dynamic_cast<stock::TqzPR335*>(Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Traspasos"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("AlmacenDestino"), QStringLiteral("NORTE"));

    // Reader 3 read P1 of batch L7 by its barcode twice (2 and 3) and a
    // product that does not exist; reader 4 read 9 of P1.
    EscribirFichero(fichero, "3,8412345000270 L7 311226,2,0\r\n4,P1,9,0\r\n3,8412345000270 L7 311226,3,0\r\n3,NOHAY,1,0\r\n");
    // The result closed with Esc: asked, Yes; nothing written, the file stays.
    Leer(form.get(), {almacen, QStringLiteral("NORTE")}, true, QStringLiteral("3"), false, "pr900_walk_cancelar.png");
    MenuVentana(w, QStringLiteral("Importar Datos de Lector"));
    Esperar([&] { return titulos.size() >= 2; });
    QTest::qWait(100);
    EXPECT_EQ(J(titulos), "Importar Datos Lector|Resultado Lectura Datos Lector");
    EXPECT_TRUE(messages.contains(QString::fromUtf8("¿Desea cancelar la Importación de estos datos?"))) << J(messages);
    EXPECT_EQ(J(leidas), "|P1|2|L7||P1|3|L7|Producto Inexistente: NOHAY||1|");
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    EXPECT_TRUE(Lineas(numero).isEmpty()) << J(Lineas(numero));
    EXPECT_TRUE(QFileInfo::exists(fichero));
    EXPECT_FALSE(Movido());

    // Again, "Ok": one line of 5, the file in "Ok".
    titulos.clear();
    messages.clear();
    Leer(form.get(), {almacen, QStringLiteral("NORTE")}, false, QStringLiteral("3"), true, "pr900_walk_traspaso.png");
    MenuVentana(w, QStringLiteral("Importar Datos de Lector"));
    Esperar([&] { return Movido(); });
    const QString n = Muestra(w, QStringLiteral("Numero"));
    ASSERT_FALSE(n.isEmpty()) << J(messages);
    EXPECT_EQ(J(Lineas(n)), ("10000|P1|" + almacen + "|NORTE|L7|5").toStdString()) << J(messages);
    EXPECT_FALSE(QFileInfo::exists(fichero));
    EXPECT_TRUE(Movido());
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr335_walk_lector.png")), {QStringLiteral("Tornillos")});

    // "Imprimir Etiquetas": "Etiquetas Traspasos" lists the line with its 5
    // labels; "PDF" writes them (the file's name typed, the e-mail offer
    // closed with Esc), read back with pdftotext: the description, the
    // product and batch, and the product, batch and expiry date as ddmmyy
    // on each; Esc closes the window.
    const QString pdf = KxTestFilePath(QStringLiteral("pr335e_walk_etiquetas.pdf"));
    QFile::remove(pdf);
    QStringList filasEtiquetas;
    bool etiquetasCerrada = false;
    KxWhenShown<stock::TqzPR335E>(form.get(), [&](stock::TqzPR335E* p) {
        Esperar([p] { return DelanteConTeclado(p); });
        titulos << p->Title();
        if (TkxDataSheetNode* lineas = p->OptionSheet->FindNode(TkxModulePageLabels::MasterNodeName))
            for (int i = 0; i < lineas->ChildCount(); ++i)
                filasEtiquetas << lineas->Child(i)->GetCaption().trimmed() + u'=' + lineas->Child(i)->GetValue().ToString();
        KxSaveCheckedShot(p, KxTestFilePath(QStringLiteral("pr335e_walk_etiquetas.png")), {QStringLiteral("Tornillos")});
        GuardarPdfComo(p, pdf);
        bool enviar = false;
        // The e-mail offer takes the keyboard as the desktop would give it.
        Cuando<TkxPDFOptionsEmailReport>(p, [](TkxPDFOptionsEmailReport*) { return true; }, [&enviar](TkxPDFOptionsEmailReport* d) {
            QApplication::setActiveWindow(d);
            d->setFocus();
            Esperar([d] { return DelanteConTeclado(d); });
            enviar = true;
            Tecla(Qt::Key_Escape);
        });
        Clic(Boton(p, QStringLiteral("PDF")));
        Esperar([&] { return QFileInfo::exists(pdf) && enviar; }, 20000);
        QPointer<stock::TqzPR335E> guard(p);
        Esperar([p] { return DelanteConTeclado(p); });
        Tecla(Qt::Key_Escape);
        Esperar([&guard] { return !guard || !guard->isVisible(); });
        etiquetasCerrada = !guard || !guard->isVisible();
        if (guard && guard->isVisible()) guard->close();
    });
    titulos.clear();
    MenuVentana(w, QStringLiteral("Imprimir Etiquetas"));
    EXPECT_TRUE(etiquetasCerrada);
    EXPECT_EQ(J(titulos), "Etiquetas Traspasos");
    EXPECT_EQ(J(filasEtiquetas), "Tornillos=5") << J(messages);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << J(messages);
    const QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    EXPECT_EQ(texto.count(QStringLiteral("Tornillos")), 5) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("P1 L7 311226")), 5) << texto.toStdString();
    EXPECT_EQ(texto.count(n), 5) << texto.toStdString();

    // 50 more of P1, beyond its stock: refused, nothing written, the file
    // left where it is.
    EscribirFichero(fichero, "3,P1,50,0\r\n");
    messages.clear();
    Leer(form.get(), {almacen, QStringLiteral("NORTE")}, false, QString(), true, nullptr);
    MenuVentana(w, QStringLiteral("Importar Datos de Lector"));
    Esperar([&] { return messages.join(u'|').contains(QStringLiteral("Stock Insuficiente")); });
    EXPECT_TRUE(messages.join(u'|').contains(QStringLiteral("Stock Insuficiente"))) << J(messages);
    EXPECT_EQ(Lineas(n).size(), 1) << J(Lineas(n));
    EXPECT_TRUE(QFileInfo::exists(fichero));

    // "Palets" (Alt+F6), "Importar de Lector" (Alt+F6): the pallet read twice and
    // one production does not know; "Conforme" makes one package of it.
    EscribirFichero(fichero, "00100123450000000017,1\r\n00100123450000000017,1\r\n00100123450000000024,1\r\n");
    QStringList pasos, palets;
    bool hecho = false;
    Cuando<stock::TqzPR335EM>(form.get(), [](stock::TqzPR335EM*) { return true; }, [&](stock::TqzPR335EM* v) {
        Esperar([v] { return DelanteConTeclado(v); });
        KxWhenShown<stock::TqzPR906>(v, [&](stock::TqzPR906* l) {
            Esperar([l] { return DelanteConTeclado(l); });
            pasos << l->Title();
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* fila = FilaTitulada(l, QStringLiteral("Fichero Datos"), &hoja);
            if (fila) EscribirFila(hoja, fila, fichero);
            KxSaveCheckedShot(l, KxTestFilePath(QStringLiteral("pr906_walk_palets.png")), {QStringLiteral("Fichero Datos")});
            KxWhenShown<stock::TqzPR906R>(l, [&](stock::TqzPR906R* r) {
                Esperar([r] { return DelanteConTeclado(r); });
                pasos << r->Title();
                TkxBaseDBGrid* g = nullptr;
                Esperar([&] { return (g = Rejilla(r)) && g->model() && g->model()->rowCount() > 0; });
                if (g) palets = KxFilasRejilla(g, {QStringLiteral("Incidencia"), QStringLiteral("Producto")});
                // The incidences in red.
                if (g) {
                    const int c = KxColumnaRejilla(g, QStringLiteral("Incidencia"));
                    ASSERT_GE(c, 0);
                    EXPECT_EQ(g->Columns().Item(c)->FontColor, QColor(Qt::red));
                }
                KxSaveCheckedShot(r, KxTestFilePath(QStringLiteral("pr906r_walk_palets.png")), {QStringLiteral("Lectura Duplicada")});
                Pulsar(r, QStringLiteral("Conforme"));
            });
            Clic(Boton(l, QStringLiteral("Iniciar")));
        });
        Tecla(Qt::Key_F6, Qt::AltModifier);
        Esperar([&] { return pasos.size() >= 2 && !Rows(QStringLiteral("SELECT Pos FROM TraspasosProductosEmbalajes")).isEmpty(); });
        QTest::qWait(100);
        KxSaveCheckedShot(v, KxTestFilePath(QStringLiteral("pr335em_walk_lector.png")), {QStringLiteral("0017")});
        // A typed SSCC whose check digit is wrong (8 for 7) asks; "Cancelar"
        // keeps the SSCC the package had, "Aceptar" stores it as typed.
        int respuesta = mrCancel;
        const TkxMessagePresenter previo = SetMessagePresenter([&](const TkxMessageRequest& r) {
            messages << r.message;
            return r.message.contains(QStringLiteral("Valor Incorrecto")) ? respuesta : DefaultAnswer(r.buttons, r.defaultButton);
        });
        const auto ean = [&] { return Rows(QStringLiteral("SELECT EAN FROM TraspasosProductosEmbalajes")).join(u'|'); };
        TkxBaseDBGrid* gp = Rejilla(v);
        ASSERT_NE(gp, nullptr);
        messages.clear();
        ClicFila(gp, QStringLiteral("SSCC"), QStringLiteral("100123450000000017"));
        Teclear(QStringLiteral("100123450000000018"));
        Tecla(Qt::Key_Tab);
        QTest::qWait(50);
        Tecla(Qt::Key_Escape);
        QTest::qWait(50);
        EXPECT_EQ(J(messages), "SSCC: Valor Incorrecto: 100123450000000018");
        EXPECT_EQ(ean(), QStringLiteral("100123450000000017"));
        respuesta = mrOk;
        ClicFila(gp, QStringLiteral("SSCC"), QStringLiteral("100123450000000017"));
        Teclear(QStringLiteral("100123450000000018"));
        Tecla(Qt::Key_Tab);
        Tecla(Qt::Key_G, Qt::ControlModifier);
        QTest::qWait(50);
        EXPECT_EQ(ean(), QStringLiteral("100123450000000018")) << J(messages);
        SetMessagePresenter(previo);
        hecho = true;
        Tecla(Qt::Key_Escape);
    });
    Tecla(Qt::Key_F6, Qt::AltModifier);
    Esperar([&] { return hecho; }, 30000);
    EXPECT_EQ(J(pasos), "Leer Datos Lector|Resultado Lectura Datos");
    EXPECT_EQ(J(palets), "|P1|Lectura Duplicada|P1|" + std::string("No Existe nigún palet con este código|"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT E.Pos, E.EAN, C.Linea, C.Cantidad FROM TraspasosProductosEmbalajes E JOIN "
                                    "TraspasosProductosEmbalajesContenido C ON C.Empresa = E.Empresa AND C.Numero = E.Numero AND "
                                    "C.Pos = E.Pos WHERE E.Empresa = %1 AND E.Numero = '%2'")
                         .arg(e)
                         .arg(n))),
              "10000|100123450000000018|10000|5");
    // The pallet file is only read, never moved.
    EXPECT_TRUE(QFileInfo::exists(fichero));
}

// "Almacén > Entradas/Salidas > Entrar", "Importar Datos de Lector": P1
// read 4 in and 1 out (in two readings) is an entry line of 4 in the entry
// warehouse and an exit line of 1 from the exit warehouse.
TEST_F(StockReadersMenu, AJournalReadFromTheReader)
{
    Empezar();
    if (HasFatalFailure()) return;
    auto* w = dynamic_cast<stock::TqzPR310*>(Menu(form.get(), QStringLiteral("Almacén"), QStringLiteral("Entradas/Salidas"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Motivo"), QStringLiteral("Recuento"));
    EscribirFichero(fichero, "1,P1,4,0\r\n1,P1,0,1\r\n");
    Leer(form.get(), {almacen, almacen}, true, QString(), true, "pr900_walk_diario.png");
    MenuVentana(w, QStringLiteral("Importar Datos de Lector"));
    Esperar([&] { return Movido(); });
    EXPECT_EQ(J(titulos), "Importar Datos Lector|Resultado Lectura Datos Lector");
    const QString numero = Muestra(w, QStringLiteral("Numero"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Linea, Tipo, Producto, Almacen, Cantidad FROM DiarioMovProductosLin WHERE Empresa = %1 AND "
                                    "Numero = '%2' ORDER BY Linea")
                         .arg(e)
                         .arg(numero))),
              ("20000|0|P1|" + almacen + "|4|30000|1|P1|" + almacen + "|1").toStdString())
        << J(messages);
    EXPECT_TRUE(Movido());
}

// "Producción > Fábrica > Reimprimir Etiqueta Palet": "Reimprimir etiqueta
// Palet" with "Nº SSCC" typed and "Buscar". Before production registers its
// pallets none is found (the SSCC and ": No encontrado"); with a pallet of
// 40 boxes registered (faked here), "Palet" asks its boxes proposing 40,
// 36 typed is written and the label printed with them.
TEST_F(StockReadersMenu, APalletLabelReprintedByItsSSCC)
{
    Empezar();
    const QString sscc = QStringLiteral("100123450000000017");
    int cajas = 40, impresas = -1;
    QWidget* v = Menu(form.get(), QString::fromUtf8("Producción"), QString::fromUtf8("Fábrica"), QStringLiteral("Reimprimir Etiqueta Palet"));
    ASSERT_NE(v, nullptr) << J(messages);
    Esperar([v] { return DelanteConTeclado(v); });
    EXPECT_EQ(v->windowTitle().contains(QStringLiteral("Reimprimir etiqueta Palet")), true) << v->windowTitle().toStdString();
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* fila = FilaTitulada(v, QString::fromUtf8("Nº SSCC"), &hoja);
    ASSERT_NE(fila, nullptr);
    EscribirFila(hoja, fila, sscc);
    KxSaveCheckedShot(v, KxTestFilePath(QStringLiteral("pr338_walk_reimprimir.png")), {QString::fromUtf8("Nº SSCC")});
    messages.clear();
    Clic(Boton(v, QStringLiteral("Buscar")));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), (sscc + QStringLiteral(": No encontrado")).toStdString());

    stock::RegistrarPaletsProduccion(
        {[](TkxConnection*, int, const QString& codigo) -> std::optional<stock::TPaletEtiqueta> {
             if (codigo != QLatin1String("100123450000000017")) return std::nullopt;
             stock::TPaletEtiqueta p;
             p.Numero = 7;
             p.Linea = 10000;
             p.NumeroOrden = 1;
             p.Producto = QStringLiteral("P1");
             p.CantPorPalet = 40;
             return p;
         },
         [&cajas](TkxConnection*, int, const stock::TPaletEtiqueta&, int n) { cajas = n; },
         [&impresas](const stock::TPaletEtiqueta& p) { impresas = p.CantPorPalet; }});
    QString propuesta;
    KxWhenShown<QDialog>(v, [&propuesta](QDialog* d) {
        if (d->windowTitle() != QLatin1String("Palet")) return;
        Esperar([d] { return DelanteConTeclado(d); });
        if (auto* edit = d->findChild<QLineEdit*>()) propuesta = edit->text();
        Tecla(Qt::Key_A, Qt::ControlModifier);
        Teclear(QStringLiteral("36"));
        Tecla(Qt::Key_Return);
    });
    messages.clear();
    Clic(Boton(v, QStringLiteral("Buscar")));
    Esperar([&] { return impresas >= 0; });
    EXPECT_EQ(propuesta, QStringLiteral("40"));
    EXPECT_EQ(cajas, 36);
    EXPECT_EQ(impresas, 36);
    EXPECT_TRUE(messages.isEmpty()) << J(messages);
    stock::RegistrarPaletsProduccion({});
    Tecla(Qt::Key_Escape);
}

} // namespace
