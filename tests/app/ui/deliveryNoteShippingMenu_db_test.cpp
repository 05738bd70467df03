// A delivery note made ready to leave the warehouse by a new user, through
// the menus only, on a new database whose first company the program itself
// made: the user makes a customer and two products sold in containers
// ("UD" of 5 and "ud" of 4), sets the counters of the notes and of the
// SSCC codes and the company's "NumeroEANFabricante"; "Ventas > Albaranes >
// Entrar" opens "Albarán Venta", "Nuevo" starts a note with two product
// lines and a text line. "Duplicar" copies it to a new date, the copy
// takes the first note's lines again with "Importar de otro Albarán...",
// its packages are made in "Embalajes" (one from "Asignar Líneas Albarán",
// one from a new row whose SSCC the cell button draws and whose contents
// "Agregar Líneas..." fills), the packing list and the package labels
// print to PDF after the question about the line left unpacked, and the
// note's "Etiquetas..." prints the line labels to PDF.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzVE302DU.h"
#include "sales/ui/qzVE302ET.h"
#include "sales/ui/qzVE302L.h"
#include "sales/ui/qzVE303.h"
#include "sales/ui/qzVE303C.h"
#include "sales/ui/qzVE303CE.h"
#include "sales/ui/qzVE303E.h"
#include "sales/ui/qzVE303L.h"
#include "sales/ui/qzVE303PL.h"
#include "support/kxTestCertificate.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace app;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// Runs `act` once a visible window of type T other than `salvo` shows (a
// modal one runs it in its own loop); the window is closed after `act`
// whatever happened in it, so that a failed check never leaves a loop
// waiting.
template <class T>
void Cuando(QObject* owner, QWidget* salvo, std::function<void(T*)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, salvo, act] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* w = dynamic_cast<T*>(top); w && w != salvo && w->isVisible()) {
                timer->stop();
                timer->deleteLater();
                QPointer<T> guard(w);
                auto cerrar = qScopeGuard([guard] {
                    if (guard && guard->isVisible()) guard->SetModalResult(mrCancel);
                });
                QTest::qWait(50);
                act(w);
                return;
            }
    });
    timer->start();
}

// Saves the window's picture with its title bar (its MDI frame); the
// window takes the size given, or the whole area of the main window (a
// window opened while another is maximized is marked so without taking
// the area).
void Foto(QWidget* w, const char* name, QSize tamano = QSize())
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (sub) {
        sub->showNormal();
        if (tamano.isValid()) sub->resize(tamano);
        else sub->showMaximized();
        QTest::qWait(50);
    }
    KxSaveShot(sub ? static_cast<QWidget*>(sub) : w, name);
}

class DeliveryNoteShippingMenu : public KxDatedMenuWalk {
protected:
    DeliveryNoteShippingMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        savedHooks = QueryPageReportHooks();
        // The file the user names in the save dialog of a PDF; nothing opens
        // it afterwards.
        QueryPageReportHooks().AskPDFFileName = [this](QString& file) {
            file = pdf;
            return true;
        };
        QueryPageReportHooks().OpenFile = [](const QString&) {};
        // What the printer gets is written into the same file.
        QueryPageReportHooks().PrintPages = [this](const TkxPreparedPages& pages, const QString&) { ExportPagesToPDF(pdf, &pages); };
    }
    void TearDown() override
    {
        QueryPageReportHooks() = savedHooks;
        KxDatedMenuWalk::TearDown();
    }
    // Every message kept; the questions answered as Enter would, but the
    // not-fully-packed question answered Yes.
    void Respuestas()
    {
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            if (r.message == sales::qzVE303::kRepartoIncompleto) return mrYes;
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }

    // What the new user sets up after the program made the company: no
    // stock warnings, the company's GS1 prefix, the customer, the products
    // and their containers, the counters of notes (9, series 1) and of the
    // SSCC codes (28), whose last serial is 41.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("AvisaStockNegativo"), QStringLiteral("0"));
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("NumeroEANFabricante"), QStringLiteral("1234567"));
        masters::LoadActiveCompanySettings(form->Connection());
        ClienteContado("Suministros Ebro", 0);
        Productos({{"P1", "Tornillo M6", "Normal", "5"}, {"P2", "Tuerca M6", "Normal", "2"}});
        Exec(QStringLiteral("UPDATE Productos SET UnidadMedidaBase = 'UD', UnidadMedidaVenta = 'UD', CantPorEnvase = 5 "
                            "WHERE Empresa = %1 AND Codigo = 'P1'")
                 .arg(e));
        Exec(QStringLiteral("UPDATE Productos SET UnidadMedidaBase = 'ud', UnidadMedidaVenta = 'ud', CantPorEnvase = 4 "
                            "WHERE Empresa = %1 AND Codigo = 'P2'")
                 .arg(e));
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores WHERE Empresa = %1 AND Codigo = 9 AND Serie = 1").arg(e))
            == QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 9, 1, %2, 'A0000')")
                     .arg(e)
                     .arg(Fecha(QDate(2000, 1, 1))));
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM Contadores WHERE Empresa = %1 AND Codigo = 28").arg(e))
            == QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) "
                                "VALUES (%1, 28, 0, %2, '000000041')")
                     .arg(e)
                     .arg(Fecha(QDate(2000, 1, 1))));
        else
            Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '000000041' WHERE Empresa = %1 AND Codigo = 28").arg(e));
    }

    // A line typed in the lines grid: the product (or none) and its
    // containers (or the description of a text line); Down stores it and
    // starts the next.
    void Linea(const char* producto, const char* envases, const char* descripcion = "")
    {
        const std::pair<const char*, const char*> celdas[] = {{"Producto", producto}, {"Envases", envases}, {"Descripción", descripcion}};
        for (const auto& [columna, texto] : celdas) {
            if (!*texto) continue;
            kxpaseo::TabHasta(grid, QString::fromUtf8(columna));
            kxpaseo::Teclear(QString::fromLatin1(texto));
        }
        // Tab writes the last cell typed (Down alone leaves a new row untouched).
        kxpaseo::Tecla(Qt::Key_Tab);
        kxpaseo::Tecla(Qt::Key_Down);
    }
    // The note's lines: product, unit, quantity per container, containers
    // and quantity.
    QStringList Lineas(const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, UnidadMedida, CantPorEnvase, Envases, Cantidad FROM AlbaranesVentasLin "
                                   "WHERE Empresa = %1 AND Numero = '%2' ORDER BY Linea")
                        .arg(e)
                        .arg(numero));
    }
    QStringList Paquetes(const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Pos, EAN FROM AlbaranesVentasEmbalajes WHERE Empresa = %1 AND Numero = '%2' ORDER BY Pos")
                        .arg(e)
                        .arg(numero));
    }
    QStringList Contenido(const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Pos, Linea, Cantidad FROM AlbaranesVentasEmbalajesContenido "
                                   "WHERE Empresa = %1 AND Numero = '%2' ORDER BY Pos, Linea")
                        .arg(e)
                        .arg(numero));
    }
    // Ticks, in a multi-select grid, the row of each line given.
    // A row of the window's grid whose cell shows the text: clicked (not on
    // its tick); -1 when none.
    static int ClicTexto(QWidget* v, const QString& texto)
    {
        TkxBaseDBGrid* g = kxpaseo::Rejilla(v);
        if (!g) return -1;
        const QAbstractItemModel* m = g->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = g->Columns().Count() - 1; c >= 0; --c)
                if (g->CellText(r, c).trimmed().remove(u'.') == texto) {
                    const QModelIndex i = m->index(r, c);
                    g->scrollTo(i);
                    kxpaseo::Clic(g->viewport(), g->visualRect(i).center());
                    return r;
                }
        return -1;
    }
    // Ticks, in a multi-select grid, the row of each line given: its row
    // (the grid shows the lines in the data's order) clicked, Space.
    template <class T>
    static void Marcar(T* v, TDataSet* ds, std::initializer_list<int> lineas)
    {
        TkxBaseDBGrid* g = kxpaseo::Rejilla(v);
        ASSERT_NE(g, nullptr);
        for (int linea : lineas) {
            int fila = 0, en = -1;
            for (ds->First(); !ds->Eof(); ds->Next(), ++fila)
                if (ds->FieldByName(QStringLiteral("Linea"))->AsInteger() == linea) en = fila;
            ASSERT_GE(en, 0) << linea;
            const QModelIndex i = g->model()->index(en, g->Columns().Count() - 1);
            g->scrollTo(i);
            kxpaseo::Clic(g->viewport(), g->visualRect(i).center());
            kxpaseo::Tecla(Qt::Key_Space);
        }
        QApplication::processEvents();
    }
    // The PDF the last print made: its size, 0 when there is none.
    qint64 Pdf() const { return QFileInfo(pdf).exists() ? QFileInfo(pdf).size() : 0; }
    // The text of the last PDF, its lines without repeated blanks.
    QString TextoPdf() const
    {
        QString t = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
        return t.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
    }
    // The "PDF" entry of the "&Imprimir" button's menu of a report window;
    // the PDF made, the program offers to send it ("Enviar PDF"), which the
    // user closes. The title of that window.
    QString ImprimirPDF(TkxModulePageReport* v)
    {
        QString enviar;
        Cuando<TkxPDFOptionsEmailReport>(form.get(), nullptr, [&](TkxPDFOptionsEmailReport* d) { enviar = d->windowTitle(); });
        // "Imprimir", then "PDF" in the menu it drops.
        kxpaseo::Pulsar(v, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
        QApplication::processEvents();
        return enviar;
    }

    sales::TqzVE302* w = nullptr;
    TkxBaseDBGrid* grid = nullptr;
    TkxQueryPageReportHooks savedHooks;
    // The file of the print under way.
    QString pdf;
};

TEST_F(DeliveryNoteShippingMenu, ACopiedNoteIsPackedAndItsPapersPrint)
{
    kxpaseo::TGestorVentanas gestor;
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Respuestas();
    messages.clear();

    // ---- "Albarán Venta": a note of two product lines and a text line,
    // typed in the lines grid with its column "Envases" shown.
    w = KxNuevoAlbaranVenta(form.get(), QStringLiteral("1"));
    ASSERT_NE(w, nullptr) << J(messages);
    grid = kxpaseo::Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    KxMostrarColumnas(form.get(), grid, {QStringLiteral("Envases")});
    kxpaseo::Clic(grid->viewport(), QPoint(30, 10));
    Linea("P1", "2");
    Linea("P2", "3");
    Linea("", "", "Entregar por la tarde");
    kxpaseo::Tecla(Qt::Key_Escape);
    const QString original = w->Numero();
    ASSERT_FALSE(original.isEmpty());
    // The containers give the quantities: P1 2 x 5 = 10 "UD", P2 3 x 4 =
    // 12 "ud"; the text line has no product nor containers.
    EXPECT_EQ(Lineas(original), (QStringList{"10000|P1|UD|5|2|10", "20000|P2|ud|4|3|12", "30000|<null>|<null>|1|0|0"})) << J(messages);
    // 10 x 5.00 + 12 x 2.00 = 74.00.
    EXPECT_EQ(kxpaseo::Muestra(w, QStringLiteral("SumaImportes")), QStringLiteral("74,00"));

    // ---- "Duplicar" (Ctrl+D): "Duplicar Albarán Venta" takes the 12th;
    // the copy opens in "Albarán Venta", which asks about the prices.
    EXPECT_EQ(w->actDuplicar->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    QString tituloDuplicar;
    QStringList lineasCopia;
    QString copia;
    Cuando<sales::TqzVE302DU>(form.get(), nullptr, [&](sales::TqzVE302DU* d) {
        tituloDuplicar = d->Title();
        EXPECT_EQ(d->Fecha(), QDate(2026, 3, 10));
        Foto(d, "delivery_shipping_duplicar.png", QSize(480, 280));
        Cuando<sales::TqzVE302>(form.get(), w, [&](sales::TqzVE302* c) {
            copia = c->Numero();
            lineasCopia = Lineas(copia);
            EXPECT_EQ(kxpaseo::Muestra(c, QStringLiteral("Fecha")), QStringLiteral("12-03-2026"));
        });
        kxpaseo::EscribirFila(d->OptionSheet, d->OptionSheet->NodeByName(QStringLiteral("Fecha")), QStringLiteral("12-03-2026"));
        kxpaseo::Clic(kxpaseo::Boton(d, QStringLiteral("Aceptar")));
    });
    kxpaseo::MenuVentana(w, QStringLiteral("Duplicar"));
    kxpaseo::Esperar([&] { return !copia.isEmpty(); }, 20000);
    EXPECT_EQ(tituloDuplicar, QString::fromUtf8("Duplicar Albarán Venta"));
    ASSERT_FALSE(copia.isEmpty()) << J(messages);
    EXPECT_NE(copia, original);
    EXPECT_EQ(messages.count(QString::fromUtf8("¿Desea actualizar los precios en las líneas?")), 1) << J(messages);
    EXPECT_EQ(lineasCopia, Lineas(original));
    EXPECT_EQ(lineasCopia.size(), 3);

    // ---- The note's window goes to its last note, the copy.
    kxpaseo::ActivarVentana(form.get(), w);
    kxpaseo::Clic(kxpaseo::Boton(form.get(), QStringLiteral(">|")));
    kxpaseo::Esperar([&] { return w->Numero() == copia; }, 20000);
    ASSERT_EQ(w->Numero(), copia) << J(messages);

    // ---- "Importar de otro Albarán...": the customer's notes; the first
    // one's lines are appended.
    QStringList listadas;
    Cuando<sales::TqzVE302L>(form.get(), nullptr, [&](sales::TqzVE302L* l) {
        // "Buscar >" lists them; the first note's row clicked, "Selecciona".
        TDataSet* filas = l->QueryMaker()->GetQuery();
        if (!filas || !filas->Active()) {
            kxpaseo::Clic(kxpaseo::Boton(l, QStringLiteral("Buscar >")));
            filas = l->QueryMaker()->GetQuery();
        }
        ASSERT_TRUE(filas && filas->Active());
        for (filas->First(); !filas->Eof(); filas->Next()) listadas << filas->FieldByName(QStringLiteral("Numero"))->AsString();
        listadas.sort();
        ASSERT_GE(ClicTexto(l, listadas.value(0)), 0);
        kxpaseo::Clic(kxpaseo::Boton(l, QStringLiteral("Selecciona")));
    });
    kxpaseo::MenuVentana(w, QStringLiteral("Importar de otro Albarán..."));
    kxpaseo::Esperar([&] { return Lineas(copia).size() == 6 && grid->model()->rowCount() == 6; }, 20000);
    EXPECT_EQ(listadas, (QStringList{original, copia}));
    // The copy's three lines and the original's three after them.
    EXPECT_EQ(Lineas(copia), (QStringList{"10000|P1|UD|5|2|10", "20000|P2|ud|4|3|12", "30000|<null>|<null>|1|0|0", "40000|P1|UD|5|2|10",
                                          "50000|P2|ud|4|3|12", "60000|<null>|<null>|1|0|0"}))
        << J(messages);
    EXPECT_EQ(grid->model()->rowCount(), 6);

    // ---- "Embalajes" (Alt+F6).
    // The SSCC by hand: "1" + "1234567" + serial on 9 digits, then the GS1
    // check digit (weights 3, 1, 3, ... from the right, sum to the next
    // ten). Serial 42: 11234567000000042: 2x3 + 4x1 + 0... + 7x1 + 6x3 +
    // 5x1 + 4x3 + 3x1 + 2x3 + 1x1 + 1x3 = 6+4+7+18+5+12+3+6+1+3 = 65 ->
    // 5. Serial 43: 3x3 = 9 instead of 6, sum 68 -> 2.
    const QString sscc42 = QStringLiteral("112345670000000425");
    const QString sscc43 = QStringLiteral("112345670000000432");
    EXPECT_EQ(w->actEmbalajes->shortcut(), QKeySequence(QStringLiteral("Alt+F6")));
    bool embalajesAbierta = false, embalajesHecha = false;
    Cuando<sales::TqzVE303>(form.get(), nullptr, [&](sales::TqzVE303* v) {
        embalajesAbierta = true;
        EXPECT_EQ(v->Title(), QStringLiteral("Embalajes"));
        EXPECT_EQ(v->Numero(), copia);
        TDataSet* paquetes = v->dcEmbalajes->DataSet();

        // "Asignar Líneas Albarán": P1 and P2 of the copy (10000, 20000)
        // ticked with their containers; "Confirmar" makes package 10000.
        QStringList pendientes;
        Cuando<sales::TqzVE303CE>(form.get(), nullptr, [&](sales::TqzVE303CE* ce) {
            EXPECT_EQ(ce->Title(), QString::fromUtf8("Lineas Albarán"));
            TDataSet* ds = ce->GetGridDataSet();
            for (ds->First(); !ds->Eof(); ds->Next())
                pendientes << ds->FieldByName(QStringLiteral("Linea"))->AsString() + u':' +
                                  ds->FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsString();
            pendientes.sort();
            Marcar(ce, ds, {10000, 20000});
            Foto(ce, "delivery_shipping_asignar_lineas.png");
            kxpaseo::Pulsar(ce, QStringLiteral("Confirmar"));
        });
        kxpaseo::MenuVentana(v, QStringLiteral("Asignar Líneas Albarán"));
        kxpaseo::Esperar([&] { return !pendientes.isEmpty() && !Paquetes(copia).isEmpty(); }, 20000);
        // Every product line is to pack, with its containers; no text line.
        EXPECT_EQ(pendientes, (QStringList{"10000:2", "20000:3", "40000:2", "50000:3"}));
        EXPECT_EQ(Paquetes(copia), QStringList{QStringLiteral("10000|") + sscc42}) << J(messages);
        EXPECT_EQ(Contenido(copia), (QStringList{"10000|10000|2", "10000|20000|3"}));

        // A new package row; the EAN cell button draws the next SSCC.
        // A new row (Down from the last one), its EAN cell's button.
        TkxBaseDBGrid* gp = kxpaseo::Rejilla(v);
        ASSERT_NE(gp, nullptr);
        kxpaseo::ClicCelda(gp, gp->model()->rowCount() - 1, QStringLiteral("SSCC"));
        kxpaseo::Tecla(Qt::Key_Down);
        KxBotonCelda(gp, QStringLiteral("SSCC"), -1);
        EXPECT_EQ(paquetes->FieldByName(QStringLiteral("EAN"))->AsString(), sscc43);

        // Its "Contenido" cell button stores it and opens "Contenido
        // Embalajes" on it; "Agregar Líneas..." ticks P1 of the imported
        // lines (40000) in "Lineas Albarán".
        QStringList ofrecidas;
        int filasContenido = -1;
        Cuando<sales::TqzVE303C>(form.get(), nullptr, [&](sales::TqzVE303C* c) {
            EXPECT_EQ(c->Title(), QStringLiteral("Contenido Embalajes"));
            Cuando<sales::TqzVE303L>(form.get(), nullptr, [&](sales::TqzVE303L* l) {
                EXPECT_EQ(l->Title(), QString::fromUtf8("Lineas Albarán"));
                TDataSet* ds = l->dcLineas->Query();
                for (ds->First(); !ds->Eof(); ds->Next()) ofrecidas << ds->FieldByName(QStringLiteral("Linea"))->AsString();
                ofrecidas.sort();
                Marcar(l, ds, {40000});
                Foto(l, "delivery_shipping_agregar_lineas.png");
                kxpaseo::Tecla(Qt::Key_Return);
            });
            kxpaseo::MenuVentana(c, QStringLiteral("Agregar Líneas..."));
            kxpaseo::Esperar([&] { return !ofrecidas.isEmpty() && c->dcContenido->DataSet()->RecordCount() > 0; }, 20000);
            filasContenido = c->dcContenido->DataSet()->RecordCount();
            Foto(c, "delivery_shipping_contenido.png");
        });
        // (The cell takes no typing: a click on it, then its button.)
        KxBotonCelda(gp, QStringLiteral("Contenido"), gp->model()->rowCount() - 1);
        QTest::qWait(300);
        // Lines 10000 and 20000 are packed: 40000 and 50000 are left.
        EXPECT_EQ(ofrecidas, (QStringList{"40000", "50000"}));
        EXPECT_EQ(filasContenido, 1);
        EXPECT_EQ(Paquetes(copia), (QStringList{QStringLiteral("10000|") + sscc42, QStringLiteral("20000|") + sscc43})) << J(messages);
        EXPECT_EQ(Contenido(copia), (QStringList{"10000|10000|2", "10000|20000|3", "20000|40000|2"}));
        EXPECT_EQ(paquetes->RecordCount(), 2);
        Foto(v, "delivery_shipping_embalajes.png");

        // "Packing List...": P2 of the imported lines (50000) is not
        // packed, so the question comes first; Yes; printed to PDF.
        pdf = KxTestFilePath(QStringLiteral("delivery_shipping_packing_list.pdf"));
        QFile::remove(pdf);
        messages.clear();
        qint64 packing = 0;
        QString enviarPacking;
        Cuando<sales::TqzVE303PL>(form.get(), nullptr, [&](sales::TqzVE303PL* p) {
            enviarPacking = ImprimirPDF(p);
            packing = Pdf();
        });
        kxpaseo::MenuVentana(v, QStringLiteral("Packing List..."));
        kxpaseo::Esperar([&] { return packing > 0 && !enviarPacking.isEmpty(); }, 20000);
        EXPECT_EQ(messages.value(0), sales::qzVE303::kRepartoIncompleto) << J(messages);
        EXPECT_GT(packing, 0) << J(messages);
        EXPECT_EQ(enviarPacking, QStringLiteral("Enviar PDF"));
        // One row per line in a package, with its package's SSCC and its
        // containers.
        const QString textoPacking = TextoPdf();
        for (const char* fila : {"112345670000000425 10000 P1 Tornillo M6 2,00", "112345670000000425 20000 P2 Tuerca M6 3,00",
                                 "112345670000000432 40000 P1 Tornillo M6 2,00"})
            EXPECT_TRUE(textoPacking.contains(QString::fromLatin1(fila))) << fila << "\n" << textoPacking.toStdString();
        EXPECT_FALSE(textoPacking.contains(QStringLiteral("50000"))) << textoPacking.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT ImpresoPackingList FROM AlbaranesVentasCab WHERE Empresa = %1 AND Numero = '%2'")
                           .arg(e)
                           .arg(copia)),
                  QStringList{QStringLiteral("1")});

        // "Etiquetas...": the same question, then the package labels.
        pdf = KxTestFilePath(QStringLiteral("delivery_shipping_package_labels.pdf"));
        QFile::remove(pdf);
        messages.clear();
        qint64 etiquetas = 0;
        QString enviarEtiquetas;
        Cuando<sales::TqzVE303E>(form.get(), nullptr, [&](sales::TqzVE303E* p) {
            enviarEtiquetas = ImprimirPDF(p);
            etiquetas = Pdf();
        });
        kxpaseo::MenuVentana(v, QStringLiteral("Etiquetas..."));
        kxpaseo::Esperar([&] { return etiquetas > 0 && !enviarEtiquetas.isEmpty(); }, 20000);
        EXPECT_EQ(messages.value(0), sales::qzVE303::kRepartoIncompleto) << J(messages);
        EXPECT_GT(etiquetas, 0) << J(messages);
        EXPECT_EQ(enviarEtiquetas, QStringLiteral("Enviar PDF"));
        // A label per package: 1 of 2 with 2 + 3 = 5 containers, 2 of 2
        // with 2; each with its SSCC as the GS1-128 text "(00)" + code.
        const QString textoEtiquetas = TextoPdf();
        for (const QString& parte : {QStringLiteral("Bulto 1 de 2"), QStringLiteral("Envases: 5"), QStringLiteral("(00)") + sscc42,
                                     QStringLiteral("Bulto 2 de 2"), QStringLiteral("Envases: 2"), QStringLiteral("(00)") + sscc43})
            EXPECT_TRUE(textoEtiquetas.contains(parte)) << parte.toStdString() << "\n" << textoEtiquetas.toStdString();
        embalajesHecha = true;
    });
    kxpaseo::ActivarVentana(form.get(), w);
    kxpaseo::Tecla(Qt::Key_F6, Qt::AltModifier);
    kxpaseo::Esperar([&] { return embalajesHecha; }, 90000);
    EXPECT_TRUE(embalajesAbierta);

    // ---- "Etiquetas..." (Ctrl+E) of the note: the line labels printed.
    EXPECT_EQ(w->actEtiquetas->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    pdf = KxTestFilePath(QStringLiteral("delivery_shipping_line_labels.pdf"));
    QFile::remove(pdf);
    qint64 lineasEtiquetas = 0;
    Cuando<sales::TqzVE302ET>(form.get(), nullptr, [&](sales::TqzVE302ET* et) {
        kxpaseo::Clic(kxpaseo::Boton(et, QStringLiteral("Imprimir")));
        lineasEtiquetas = Pdf();
    });
    kxpaseo::ActivarVentana(form.get(), w);
    kxpaseo::Tecla(Qt::Key_E, Qt::ControlModifier);
    kxpaseo::Esperar([&] { return lineasEtiquetas > 0; }, 20000);
    EXPECT_GT(lineasEtiquetas, 0) << J(messages);
    // As many labels as units: P1 10 + 10 = 20, P2 12 + 12 = 24; none of
    // the text lines.
    const QString textoLineas = TextoPdf();
    EXPECT_EQ(textoLineas.count(QStringLiteral("Tornillo M6")), 20);
    EXPECT_EQ(textoLineas.count(QStringLiteral("Tuerca M6")), 24);
    EXPECT_FALSE(textoLineas.contains(QStringLiteral("Entregar"))) << textoLineas.toStdString();
}

} // namespace
