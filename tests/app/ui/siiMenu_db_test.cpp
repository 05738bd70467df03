// The SII as a new user meets it, through the menus, keys and clicks only,
// on a new database whose first company the program made and which is
// enrolled in the SII with the agency's stand-in as the agency:
// "Impuestos > SII > Envío Facturas" opens "Envío Facturas al SII" with
// "Hasta hace 4 días"; the month typed in "Fecha Registro" and "Buscar"
// list the month's five pending invoices; F10 sends them (the received
// book first): one accepted of each book leaves the list, one accepted
// with errors (sent again as a modification in the same send) and one
// rejected stay with the agency's text in maroon, and one of five bases
// never leaves the program; "Histórico Envíos" of the invoice accepted
// with errors lists its two submissions newest first, and Ctrl+N opens
// the agency's check of its identifier. Then R-1's line is deleted from
// its draft entry, which marks the invoice to be annulled; the window
// opened again shows the month typed, and R-1 selected alone goes out as
// a cancellation; March of the issued book is reconciled with what the
// agency holds. What the agency
// received is read from the stand-in, the book and the history with plain
// SQL. The windows' pictures are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "support/sii/siiEntorno.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV561LS.h"
#include "tax/ui/qzZEV576.h"
#include "tax/ui/qzZEV590.h"
#include "tax/ui/qzZEV577.h"
#include "../../tax/siiConsultaPaginas.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV521.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"

#include <QDialog>
#include <QImage>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QPointer>
#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// Valid tax identifiers (checked with python-stdnum).
const char* const kProveedor = "B12345674";
const char* const kCliente = "A58818501";

class SiiMenu : public KxDatedMenuWalk {
protected:
    SiiMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 4, 10), QTime(10, 0))) {}

    void Datos()
    {
        EjercicioNatural(2026);
        entorno.EmpresaSII(*form->Connection(), e, QDate(2017, 7, 1));
        // Received R-1, R-2 and R-3 (five bases), issued V-1 and V-2, all
        // of March and never sent; an April invoice outside the month.
        const struct {
            int libro, numero, dia, mes;
            const char *documento, *nombre, *nif;
        } facturas[] = {
            {0, 1, 5, 3, "R-1", "SUMINISTROS NORTE SL", kProveedor},  {0, 2, 12, 3, "R-2", "SUMINISTROS NORTE SL", kProveedor},
            {0, 3, 15, 3, "R-3", "SUMINISTROS NORTE SL", kProveedor}, {1, 1, 10, 3, "V-1", "CLIENTES DEL SUR SA", kCliente},
            {1, 2, 20, 3, "V-2", "CLIENTES DEL SUR SA", kCliente},    {1, 3, 2, 4, "V-3", "CLIENTES DEL SUR SA", kCliente},
        };
        for (const auto& f : facturas) {
            const QString fecha = Fecha(QDate(2026, f.mes, f.dia));
            Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, FechaCreado, "
                                "Tipo, Naturaleza, Nombre, TipoNIF, NIF, Pais, Documento, ImporteFactura, DescripcionOperacion, "
                                "SII_Estado) VALUES (%1, 2026, %2, %3, %4, %4, %4, 0, 0, '%5', 1, '%6', 'ES', '%7', 121, "
                                "'Venta de material', 0)")
                     .arg(e)
                     .arg(f.libro)
                     .arg(f.numero)
                     .arg(fecha, QString::fromLatin1(f.nombre), QString::fromLatin1(f.nif), QString::fromLatin1(f.documento)));
            const int lineas = f.libro == 0 && f.numero == 3 ? 5 : 1;
            for (int l = 1; l <= lineas; ++l)
                Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, "
                                    "PorcRE, CuotaRE, PorcDeducible, CuotaDeducible, TipoBase) VALUES "
                                    "(%1, 2026, %2, %3, %4, 100, 21, 21, 0, 0, 100, %5, 0)")
                         .arg(e)
                         .arg(f.libro)
                         .arg(f.numero)
                         .arg(l * 10000)
                         .arg(f.libro == 0 ? 21 : 0));
        }
    }
    // The state of the book's invoices of March, and their history.
    QStringList Libro()
    {
        return Rows(QStringLiteral("SELECT Documento, SII_Estado, SII_EstadoHacienda, SII_CSV FROM ZEVFacturasCab WHERE Empresa = %1 "
                                   "ORDER BY Libro, Numero")
                        .arg(e));
    }
    QStringList Historico()
    {
        return Rows(QStringLiteral("SELECT c.Documento, l.Accion, l.Resultado FROM ZEVFacturasSIILog l JOIN ZEVFacturasCab c ON "
                                   "c.Empresa = l.Empresa AND c.Ejercicio = l.Ejercicio AND c.Libro = l.Libro AND c.Numero = "
                                   "l.Numero WHERE l.Empresa = %1 ORDER BY l.Libro, l.Numero, l.FechaEnvio")
                        .arg(e));
    }
    // The records of each request the stand-in received.
    QStringList Registros()
    {
        QStringList out;
        for (const QByteArray& r : entorno.StandIn().Requests())
            out << QString::number(r.count("RegistroLRFacturasRecibidas>") / 2) + u'/' +
                       QString::number(r.count("RegistroLRFacturasEmitidas>") / 2);
        return out;
    }
    // Pixels of the cell's picture in maroon (red well above green and blue).
    static int Granates(TkxBaseDBGrid* grid, int fila, const QString& titulo)
    {
        const int c = KxColumnaRejilla(grid, titulo);
        if (c < 0) return -1;
        const QRect celda = grid->visualRect(grid->model()->index(fila, c));
        const QImage img = grid->viewport()->grab(celda).toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (p.red() > 90 && p.red() - p.green() > 50 && p.red() - p.blue() > 50 && p.green() < 60) ++n;
            }
        return n;
    }
    // The stand-in serves the whole test program: the next test finds it
    // without this one's plan or requests.
    void TearDown() override
    {
        entorno.StandIn().Reset();
        KxDatedMenuWalk::TearDown();
    }
    TkxEntornoSII entorno;
};

TEST_F(SiiMenu, ANewUserSendsAMonthSeesTheAgencysComplaintsAndTheHistory)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    // The agency accepts R-1 and accepts R-2 with errors; R-2, now to be
    // modified, goes out again in the same send as a modification and is
    // accepted with the same errors; then it accepts V-1 and rejects V-2.
    entorno.StandIn().Reset(QStringLiteral(
        R"([{"action": "lines", "estados": ["Correcto", "AceptadoConErrores"], "codigos": [null, [1117, "El NIF no esta identificado"]], "csv": "CSVRECIBIDAS"},)"
        R"( {"action": "lines", "estados": ["AceptadoConErrores"], "codigos": [[1117, "El NIF no esta identificado"]], "csv": "CSVMODIFICADA"},)"
        R"( {"action": "lines", "estados": ["Correcto", "Incorrecto"], "codigos": [null, [1104, "Valor del campo ID incorrecto"]], "csv": "CSVEMITIDAS"}])"));
    messages.clear();

    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QString::fromUtf8("Envío Facturas"));
    ASSERT_NE(w, nullptr) << J(messages);
    QPointer<QWidget> opciones(w);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Envío Facturas al SII"));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* fecha = FilaTitulada(w, QStringLiteral("Fecha Registro"), &hoja);
    ASSERT_NE(fecha, nullptr);
    // A first-time user.
    EXPECT_EQ(fecha->GetText().toStdString(), "Hasta hace 4 días");
    for (const char* fila : {"Libro", "Tipo Comunicación", "Estado Hacienda"})
        EXPECT_EQ(FilaTitulada(w, QString::fromUtf8(fila))->GetDisplayText().toStdString(), "Todos") << fila;
    EscribirFila(hoja, fecha, QStringLiteral("01-03-2026..31-03-2026"));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ZEV576_envio_facturas_sii.png")),
                      {QStringLiteral("01-03-2026..31-03-2026"), QStringLiteral("Todos")});

    QString titulo, verificar;
    QStringList antes, despues, historico;
    int granateIncidencia = -1, granateNombre = -1;
    bool cerrada = false;
    std::unique_ptr<KxProgresoVisto> progreso;
    QStringList textos;
    KxWhenShown<tax::TqzZEV576L>(form.get(), [&](tax::TqzZEV576L* lista) {
        Esperar([lista] { return Delante(lista); });
        titulo = lista->windowTitle();
        TkxBaseDBGrid* rejilla = Rejilla(lista);
        ASSERT_NE(rejilla, nullptr);
        const QStringList columnas = {QStringLiteral("Documento"), QStringLiteral("Nombre"), QStringLiteral("Incidencia")};
        antes = KxFilasRejilla(rejilla, {QStringLiteral("Documento")});
        // F10 sends the whole list (no row selected).
        ClicActual(rejilla);
        progreso = std::make_unique<KxProgresoVisto>();
        Tecla(Qt::Key_F10);
        Esperar([&] { return !ModuleStatusBar().ProcessDialog() && rejilla->model()->rowCount() == 3; }, 60000);
        textos = progreso->Textos;
        progreso.reset();
        despues = KxFilasRejilla(rejilla, columnas);
        const int r2 = FilaRejilla(rejilla, {QStringLiteral("Documento")}, QStringLiteral("R-2"));
        granateIncidencia = Granates(rejilla, r2, QStringLiteral("Incidencia"));
        granateNombre = Granates(rejilla, r2, QStringLiteral("Nombre"));
        KxSaveCheckedShot(lista, KxTestFilePath(QStringLiteral("ZEV576L_pendientes_tras_envio.png")),
                          {QStringLiteral("R-2"), QStringLiteral("V-2"), QStringLiteral("Error: 1104")});

        // The history of the invoice accepted with errors.
        KxWhenShown<tax::TqzZEV561LS>(form.get(), [&](tax::TqzZEV561LS* v) {
            Esperar([v] { return Delante(v); });
            historico = KxFilasRejilla(Rejilla(v), {QStringLiteral("Acción"), QStringLiteral("Resultado")});
            historico.prepend(v->windowTitle());
            KxSaveCheckedShot(v, KxTestFilePath(QStringLiteral("ZEV561LS_log_registro_sii.png")), {QStringLiteral("Error: 1117")});
            QTest::keyClick(v, Qt::Key_Escape);
        });
        ClicFila(rejilla, QStringLiteral("Documento"), QStringLiteral("R-2"));
        MenuVentana(lista, QString::fromUtf8("Histórico Envíos"));
        Esperar([&] { return !historico.isEmpty(); });
        Esperar([lista] { return Delante(lista); });
        // Ctrl+N: the agency's check of the current row's counterpart.
        KxWhenShown<tax::TqzZEV590>(form.get(), [&](tax::TqzZEV590* v) {
            Esperar([v] { return Delante(v); });
            for (const char* fila : {"Tipo ID", "NIF", "Nombre Fiscal"})
                verificar += FilaTitulada(v, QString::fromUtf8(fila))->GetDisplayText() + u'|';
            verificar += v->DisplayTitle();
            CerrarConEsc(v);
        });
        ClicFila(rejilla, QStringLiteral("Documento"), QStringLiteral("R-2"));
        Tecla(Qt::Key_N, Qt::ControlModifier);
        Esperar([&] { return !verificar.isEmpty(); });
        Esperar([lista] { return Delante(lista); });
        QTest::keyClick(lista, Qt::Key_Escape);
        cerrada = true;
    });
    Clic(Boton(w, QStringLiteral("Buscar")));
    Esperar([&] { return cerrada; }, 90000);
    EXPECT_EQ(J(messages), "");

    EXPECT_EQ(titulo.toStdString(), "Facturas Pendientes de Enviar al SII del 01-03-2026..31-03-2026");
    EXPECT_EQ(J(antes), "R-1|R-2|R-3|V-1|V-2");
    // The progress window while the files went out.
    EXPECT_TRUE(textos.filter(QStringLiteral("Enviando Facturas al Sistema SII")).size() > 0) << J(textos);
    // Left: the errors of the agency and of the program, in maroon.
    ASSERT_EQ(despues.size(), 3) << J(despues);
    EXPECT_EQ(despues[0].toStdString(), "R-2|SUMINISTROS NORTE SL|Error: 1117. El NIF no esta identificado");
    EXPECT_TRUE(despues[1].startsWith(QStringLiteral("R-3|SUMINISTROS NORTE SL|Hay demasiadas bases imponibles. El máximo son 4")))
        << despues[1].toStdString();
    EXPECT_TRUE(despues[1].contains(QStringLiteral("{Clave:2026|0|3}"))) << despues[1].toStdString();
    EXPECT_EQ(despues[2].toStdString(), "V-2|CLIENTES DEL SUR SA|Error: 1104. Valor del campo ID incorrecto");
    EXPECT_GT(granateIncidencia, 20);
    EXPECT_EQ(granateNombre, 0);
    // Three files: the two received invoices that could be built, the one
    // to modify, then the two issued ones of March.
    EXPECT_EQ(J(Registros()), "2/0|1/0|0/2");
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    EXPECT_EQ(J(Libro()), "R-1|3|1|CSVRECIBIDAS|R-2|1|2|CSVMODIFICADA|R-3|0|<null>|<null>|V-1|3|1|CSVEMITIDAS|"
                          "V-2|0|<null>|<null>|V-3|0|<null>|<null>");
    EXPECT_EQ(J(Historico()), "R-1|0|Coreccto. CSV: CSVRECIBIDAS|R-2|0|Error: 1117. El NIF no esta identificado |"
                              "R-2|1|Error: 1117. El NIF no esta identificado |V-1|0|Coreccto. CSV: CSVEMITIDAS|"
                              "V-2|0|Error: 1104. Valor del campo ID incorrecto ");
    // The history window, newest first.
    ASSERT_EQ(historico.size(), 3) << J(historico);
    EXPECT_TRUE(historico[0].startsWith(QStringLiteral("Log de Registro en SII"))) << historico[0].toStdString();
    EXPECT_TRUE(historico[0].contains(QStringLiteral("R-2"))) << historico[0].toStdString();
    EXPECT_EQ(historico[1].toStdString(), "Modificación|Error: 1117. El NIF no esta identificado");
    EXPECT_EQ(historico[2].toStdString(), "Alta|Error: 1117. El NIF no esta identificado");

    EXPECT_EQ(verificar.toStdString(), std::string("NIF|") + kProveedor + "|SUMINISTROS NORTE SL|Vertificar NIF en en Agencia Triburaria");
    ASSERT_TRUE(opciones);
    CerrarVentana(form.get(), opciones);

    // R-1, registered, is on a line of the draft entry 15 that another
    // user typed: the line deleted from the entry window (Ctrl+Delete,
    // "Marcar como ANULADA en el Sistema SII") leaves it to be annulled.
    CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"40", "PROVEEDORES"}, {"400", "PROVEEDORES"}, {"4000", "PROVEEDORES EUROS"},
                      {"40000001", "SUMINISTROS NORTE SL"}, {"6", "COMPRAS"}, {"60", "COMPRAS"}, {"600", "COMPRAS"},
                      {"6000", "COMPRAS"}, {"60000000", "COMPRAS DE MERCADERIAS"}});
    Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES (%1, 2026, 15, 0, %2)")
             .arg(e)
             .arg(Fecha(QDate(2026, 3, 5))));
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Signo, Importe, FacturaLibro, "
                        "FacturaNumero) VALUES (%1, 2026, 15, 10000, '40000001', 'Factura R-1', 'H', 121, 1, 1), "
                        "(%1, 2026, 15, 20000, '60000000', 'Factura R-1', 'D', 121, 0, NULL)")
             .arg(e));
    Exec(QStringLiteral("UPDATE ZEVFacturasCab SET Asiento = 15 WHERE Empresa = %1 AND Libro = 0 AND Numero = 1").arg(e));
    const TkxOptionsPresenter opcionesAntes = SetOptionsPresenter(nullptr);
    InstallWidgetMessagePresenter();
    // "¿Borrar Línea?" answered Yes.
    SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.buttons.testFlag(TMsgDlgBtn::mbYes)) return int(mrYes);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    const auto restaurar = qScopeGuard([&opcionesAntes] { SetOptionsPresenter(opcionesAntes); });
    auto* asiento = dynamic_cast<accounting::TqzZEV521*>(
        Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Asientos"), QStringLiteral("Entrar")));
    ASSERT_NE(asiento, nullptr) << J(messages);
    KxWhenShown<accounting::TqzZEV520>(form.get(), [&](accounting::TqzZEV520* f) {
        Clic(f->btnExecute);
        TkxBaseDBGrid* g = Rejilla(f, QStringLiteral("Numero"));
        const int fila = FilaRejilla(g, {QStringLiteral("Numero"), QStringLiteral("Linea")}, QStringLiteral("15|10000"));
        if (fila >= 0) {
            ClicCelda(g, fila, QStringLiteral("Numero"));
            Tecla(Qt::Key_Return);
        }
        if (f->isVisible()) {
            ADD_FAILURE() << "the search stays open";
            f->close();
        }
    });
    Tecla(Qt::Key_B, Qt::ControlModifier);
    QTest::qWait(100);
    TkxBaseDBGrid* lineas = Rejilla(asiento, QStringLiteral("Cuenta"));
    ASSERT_NE(lineas, nullptr);
    ASSERT_GE(ClicFila(lineas, QStringLiteral("Cuenta"), QStringLiteral("40000001")), 0) << J(messages);
    QString pregunta;
    KxWhenShown<QDialog>(form.get(), [&](QDialog* d) {
        pregunta = d->windowTitle();
        Clic(d->findChild<QRadioButton*>(QStringLiteral("rbt0")));
        Clic(d->findChild<QAbstractButton*>(QStringLiteral("OK")));
    });
    messages.clear();
    Tecla(Qt::Key_Delete, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(pregunta.toStdString(), "FACTURA REGISTRADA EN EL SISTEMA SII") << J(messages);
    EXPECT_EQ(J(messages), "¿Borrar Línea?");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT SII_Estado FROM ZEVFacturasCab WHERE Empresa = %1 AND Libro = 0 AND Numero = 1").arg(e))),
              "2");
    CerrarVentana(form.get(), asiento);

    // The window again: the month typed is this user's; R-1 is listed to
    // be annulled and, selected alone, F10 sends its cancellation.
    entorno.StandIn().Reset(QStringLiteral(R"([{"action": "lines", "csv": "CSVANULADA"}])"));
    w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QString::fromUtf8("Envío Facturas"));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Fecha Registro"))->GetText().toStdString(), "01-03-2026..31-03-2026");
    QStringList anulada;
    cerrada = false;
    KxWhenShown<tax::TqzZEV576L>(form.get(), [&](tax::TqzZEV576L* lista) {
        Esperar([lista] { return Delante(lista); });
        TkxBaseDBGrid* rejilla = Rejilla(lista);
        ASSERT_NE(rejilla, nullptr);
        anulada = KxFilasRejilla(rejilla, {QStringLiteral("Documento")});
        const int r1 = FilaRejilla(rejilla, {QStringLiteral("Documento")}, QStringLiteral("R-1"));
        ASSERT_GE(r1, 0) << J(anulada);
        const QModelIndex celda = rejilla->model()->index(r1, KxColumnaRejilla(rejilla, QStringLiteral("Documento")));
        QTest::mouseClick(rejilla->viewport(), Qt::LeftButton, Qt::ControlModifier, rejilla->visualRect(celda).center());
        Tecla(Qt::Key_F10);
        Esperar([&] { return !ModuleStatusBar().ProcessDialog() && rejilla->model()->rowCount() == 3; }, 60000);
        anulada << KxFilasRejilla(rejilla, {QStringLiteral("Documento")});
        QTest::keyClick(lista, Qt::Key_Escape);
        cerrada = true;
    });
    Clic(Boton(w, QStringLiteral("Buscar")));
    Esperar([&] { return cerrada; }, 90000);
    EXPECT_EQ(J(anulada), "R-1|R-2|R-3|V-2|R-2|R-3|V-2");
    ASSERT_EQ(entorno.StandIn().Requests().size(), 1);
    EXPECT_TRUE(entorno.StandIn().Requests()[0].contains("BajaLRFacturasRecibidas"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT SII_Estado, SII_EstadoHacienda FROM ZEVFacturasCab WHERE Empresa = %1 AND Libro = 0 AND "
                                    "Numero = 1")
                         .arg(e))),
              "3|3");
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Accion, Resultado FROM ZEVFacturasSIILog WHERE Empresa = %1 AND Libro = 0 AND Numero = 1 "
                                    "ORDER BY FechaEnvio")
                         .arg(e))),
              "0|Coreccto. CSV: CSVRECIBIDAS|2|Coreccto. CSV: CSVANULADA");
    CerrarVentana(form.get(), w);

    // March of the issued book reconciled with what the agency holds: V-1
    // as it was sent, reconciled without a text.
    entorno.StandIn().Reset(siitest::PlanConsultas(
        {siitest::PaginaEmitidas(2026, 3,
                                 {{.Numero = "V-1", .Fecha = "10-03-2026", .NIF = kCliente, .Nombre = "CLIENTES DEL SUR SA",
                                   .Importe = "121.00", .Bienes = {{"21", "100.00", "21.00"}}, .CSV = "CSVEMITIDAS", .Cuadre = "5"}})}));
    w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QStringLiteral("Conciliar y Cuadre Facturas"));
    ASSERT_NE(w, nullptr) << J(messages);
    for (const auto& [fila, texto] : {std::pair{"Periodo", "03"}, std::pair{"Libro", "Emitidas"}}) {
        TkxDataSheet* h = nullptr;
        TkxDataSheetNode* n = FilaTitulada(w, QString::fromLatin1(fila), &h);
        ASSERT_NE(n, nullptr) << fila;
        EscribirFila(h, n, QString::fromLatin1(texto));
    }
    QStringList conciliadas, pestanas;
    cerrada = false;
    KxWhenShown<tax::TqzZEV577L>(form.get(), [&](tax::TqzZEV577L* lista) {
        Esperar([lista] { return Delante(lista); });
        conciliadas = KxFilasRejilla(Rejilla(lista), {QStringLiteral("Libro"), QStringLiteral("Documento"), QStringLiteral("Conciliada"),
                                                      QStringLiteral("Incidencia")});
        if (auto* tabs = lista->findChild<QTabBar*>(QStringLiteral("mfTabSet")))
            for (int i = 0; i < tabs->count(); ++i) pestanas << tabs->tabText(i);
        QTest::keyClick(lista, Qt::Key_Escape);
        cerrada = true;
    });
    messages.clear();
    Clic(Boton(w, QStringLiteral("Conciliar")));
    Esperar([&] { return cerrada; }, 60000);
    EXPECT_EQ(J(messages), "");
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    EXPECT_TRUE(conciliadas.contains(QStringLiteral("Emitida|V-1|Si|"))) << J(conciliadas);
    EXPECT_EQ(pestanas.value(0).toStdString(), " Todas ");
    CerrarVentana(form.get(), w);
}

} // namespace
