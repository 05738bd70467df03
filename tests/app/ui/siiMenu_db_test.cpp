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
// with errors lists its two submissions newest first; the month
// typed is there when the window is opened again. What the agency
// received is read from the stand-in, the book and the history with plain
// SQL. The windows' pictures are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "support/sii/siiEntorno.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV561LS.h"
#include "tax/ui/qzZEV576.h"

#include <QImage>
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

    QString titulo;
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

    // The month typed is this user's next time.
    ASSERT_TRUE(opciones);
    CerrarVentana(form.get(), opciones);
    w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QString::fromUtf8("Envío Facturas"));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Fecha Registro"))->GetText().toStdString(), "01-03-2026..31-03-2026");
    CerrarVentana(form.get(), w);
}

} // namespace
