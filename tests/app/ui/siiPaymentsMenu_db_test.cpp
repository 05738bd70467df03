// The cash-criterion payments and collections sent to the SII as a user
// meets them, through the menus, keys and clicks only, on a new database
// whose first company is enrolled in the SII with the agency's stand-in as
// the agency: "Impuestos > SII > Envío Pagos/Cobros (C. Caja)" offers
// "Hasta hace 4 días" the first time, takes the month typed in "Fecha
// Registro" (its button's date-range picker opens on it) and, with
// "Buscar", lists the month's payments and collections
// of invoices the agency already has; F10 sends them: the accepted ones
// leave the list, the payment the agency accepted with errors stays with
// its error in maroon, and a double click opens its received invoice. The
// next opening offers the month typed. The list's picture is checked and
// saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/windows/kxPickDateRange.h"
#include "support/kxTestQuestions.h"
#include "support/sii/siiEntorno.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV561.h"
#include "tax/ui/qzZEV576PC.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class SIIPaymentsMenu : public KxDatedMenuWalk {
protected:
    SIIPaymentsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 6, 3), QTime(11, 0))) {}

    void Datos()
    {
        EjercicioNatural(2026);
        entorno.EmpresaSII(*form->Connection(), e, QDate(2017, 7, 1));
        // A received and an issued cash-criterion invoice the agency has,
        // and a received one it has not.
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Nombre, NIF, "
                            "TipoNIF, Pais, Documento, ImporteFactura, SII_Estado) VALUES "
                            "(%1, 2026, 0, 1, %2, %2, 7, 'SUMINISTROS NORTE SA', 'A58818501', 1, 'ES', 'C-101', 1210, 3), "
                            "(%1, 2026, 1, 1, %3, %3, 7, 'CLIENTE UNO SA', 'B11111119', 1, 'ES', 'V-1', 2420, 3), "
                            "(%1, 2026, 0, 2, %3, %3, 7, 'SUMINISTROS NORTE SA', 'A58818501', 1, 'ES', 'C-102', 605, 0)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 5, 4)), Fecha(QDate(2026, 5, 7))));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, Base, IVA, Medio, "
                            "SII_Estado, FechaCreado, FechaModificado, Operador) VALUES "
                            "(%1, 2026, 0, 1, 1, %2, 605, 500, 105, 1, 0, %2, %2, 1), "
                            "(%1, 2026, 1, 1, 1, %3, 1210, 1000, 210, 0, 0, %3, %3, 1), "
                            "(%1, 2026, 1, 1, 2, %4, 1210, 1000, 210, 0, 0, %4, %4, 1), "
                            "(%1, 2026, 0, 2, 1, %4, 605, 500, 105, 0, 0, %4, %4, 1)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 5, 10)), Fecha(QDate(2026, 5, 14)), Fecha(QDate(2026, 5, 20))));
    }

    TkxEntornoSII entorno;
};

TEST_F(SIIPaymentsMenu, AMonthOfPaymentsAndCollectionsIsSent)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QStringLiteral("Envío Pagos/Cobros (C. Caja)"));
    ASSERT_NE(w, nullptr) << J(messages);
    QPointer<QWidget> opciones(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Envío Pagos/Cobros al SII (Criterio de Caja)"));
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* fecha = FilaTitulada(w, QStringLiteral("Fecha Registro"), &hoja);
    ASSERT_NE(fecha, nullptr);
    EXPECT_EQ(fecha->GetValue().ToString(), QStringLiteral("Hasta hace 4 días"));
    ASSERT_NE(FilaTitulada(w, QStringLiteral("Libro")), nullptr);
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Libro"))->GetAsInteger(), 0);
    EscribirFila(hoja, fecha, QStringLiteral("01-05-2026..31-05-2026"));
    // The row's button (F2) opens the date-range picker on the dates typed;
    // cancelled, the row keeps them.
    QString desde, hasta;
    KxWhenShown<TkxPickDateRangeForm>(form.get(), [&](TkxPickDateRangeForm* d) {
        desde = d->EdtFrom()->text();
        hasta = d->EdtTo()->text();
        Clic(d->Button2());
    });
    FilaHoja(hoja, fecha);
    Tecla(Qt::Key_F2);
    Esperar([&] { return !desde.isEmpty(); });
    EXPECT_EQ(desde, QStringLiteral("01-05-2026"));
    EXPECT_EQ(hasta, QStringLiteral("31-05-2026"));
    EXPECT_EQ(fecha->GetValue().ToString(), QStringLiteral("01-05-2026..31-05-2026"));

    // The payment accepted with errors, the two collections accepted.
    entorno.StandIn().Reset(QStringLiteral(
        R"([{"action": "lines", "estados": ["AceptadoConErrores"], "codigos": [[1104, "Valor del NIF incorrecto"]], "csv": "CSVP"},)"
        R"( {"action": "lines", "csv": "CSVC"}])"));
    QString titulo;
    QStringList antes, despues;
    QColor colorIncidencia, colorFondo;
    QString factura;
    bool cerrada = false;
    KxWhenShown<tax::TqzZEV576PCL>(form.get(), [&](tax::TqzZEV576PCL* lista) {
        Esperar([lista] { return Delante(lista); });
        titulo = lista->windowTitle();
        TkxBaseDBGrid* rejilla = Rejilla(lista);
        ASSERT_NE(rejilla, nullptr);
        Esperar([&] { return rejilla->model() && rejilla->model()->rowCount() > 0; });
        const QStringList columnas{QStringLiteral("Libro"), QStringLiteral("Documento"), QStringLiteral("Nombre"),
                                   QStringLiteral("Importe"), QStringLiteral("Incidencia")};
        antes = KxFilasRejilla(rejilla, columnas);
        Tecla(Qt::Key_F10);
        Esperar([&] { return rejilla->model()->rowCount() == 1; }, 20000);
        despues = KxFilasRejilla(rejilla, columnas);
        const int c = KxColumnaRejilla(rejilla, QStringLiteral("Incidencia"));
        if (c >= 0) colorIncidencia = rejilla->Columns().Item(c)->FontColor;
        // The grid in the list's grey (below its rows), the texts of the
        // incident in maroon.
        const QImage foto = lista->grab().toImage();
        const QRect celda = rejilla->visualRect(rejilla->model()->index(0, c));
        colorFondo = foto.pixelColor(rejilla->viewport()->mapTo(lista, celda.bottomLeft() + QPoint(5, 3 * celda.height())));
        KxSaveCheckedShot(lista, KxTestFilePath(QStringLiteral("ZEV576PCL_pendientes_tras_envio.png")),
                          {QStringLiteral("C-101"), QStringLiteral("Valor del NIF incorrecto")});
        // The remaining row opens its received invoice.
        KxWhenShown<tax::TqzZEV561>(form.get(), [&](tax::TqzZEV561* f) {
            Esperar([f] { return Delante(f); });
            factura = Muestra(f, QStringLiteral("Documento"));
            // Closed with Esc; the close checks' question (the invoice's
            // bills fall short of its total) answered Yes.
            TkxScriptedQuestions si;
            si.Answers = {mrYes, mrYes, mrYes};
            Clic(Campo(f, QStringLiteral("Documento")));
            Tecla(Qt::Key_Escape);
            QTest::qWait(50);
        });
        DobleClicFila(rejilla, QStringLiteral("Documento"), QStringLiteral("C-101"));
        Esperar([&] { return !factura.isEmpty(); });
        Esperar([lista] { return Delante(lista); });
        QTest::keyClick(lista, Qt::Key_Escape);
        cerrada = true;
    });
    auto progreso = std::make_unique<KxProgresoVisto>();
    Clic(Boton(w, QStringLiteral("Buscar")));
    Esperar([&] { return cerrada; }, 30000);
    const QStringList textos = progreso->Textos;
    progreso.reset();
    EXPECT_EQ(J(messages), "");
    // The progress window: the search, then each book's batch sent.
    const auto visto = [&textos](const QString& inicio) {
        return std::any_of(textos.begin(), textos.end(), [&](const QString& t) { return t.startsWith(inicio); });
    };
    EXPECT_TRUE(visto(QStringLiteral("|Buscando Pendientes de Enviar"))) << J(textos);
    EXPECT_TRUE(visto(QStringLiteral("Enviando Cobros/Pagos al Sistema SII|Recibidas - Pendiente Alta en SII"))) << J(textos);
    EXPECT_TRUE(visto(QStringLiteral("Enviando Cobros/Pagos al Sistema SII|Emitidas - Pendiente Alta en SII"))) << J(textos);
    EXPECT_EQ(ModuleStatusBar().ProcessDialog(), nullptr);
    EXPECT_EQ(titulo, QStringLiteral("Pagos / Cobros Pendientes de Enviar al SII del ") +
                          QLocale().toString(QDate(2026, 5, 1), QLocale::ShortFormat) + QStringLiteral("..") +
                          QLocale().toString(QDate(2026, 5, 31), QLocale::ShortFormat));
    EXPECT_EQ(antes, (QStringList{QStringLiteral("Recibida|C-101|SUMINISTROS NORTE SA|605,00|"),
                                  QStringLiteral("Emitida|V-1|CLIENTE UNO SA|1.210,00|"),
                                  QStringLiteral("Emitida|V-1|CLIENTE UNO SA|1.210,00|")}));
    EXPECT_EQ(despues, (QStringList{QStringLiteral("Recibida|C-101|SUMINISTROS NORTE SA|605,00|Error: 1104. Valor del NIF incorrecto")}));
    EXPECT_EQ(colorIncidencia, QColor(128, 0, 0));
    EXPECT_EQ(colorFondo, QColor(233, 233, 233));
    EXPECT_EQ(factura, QStringLiteral("C-101"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Libro, Numero, Lin, SII_Estado, SII_CSV FROM ZEVFacturasIVACaja ORDER BY Libro, Numero, Lin")),
              (QStringList{QStringLiteral("0|1|1|0|<null>"), QStringLiteral("0|2|1|0|<null>"), QStringLiteral("1|1|1|3|CSVC"),
                           QStringLiteral("1|1|2|3|CSVC")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Libro, Numero, Accion, Resultado FROM ZEVFacturasSIILog ORDER BY Libro, Numero, FechaEnvio")),
              (QStringList{QStringLiteral("0|1|0|Cobro/Pago Error: 1104. Valor del NIF incorrecto "),
                           QStringLiteral("1|1|0|Cobro/Pago Coreccto. CSV: CSVC"), QStringLiteral("1|1|0|Cobro/Pago Coreccto. CSV: CSVC")}));
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());

    // The next opening offers the dates typed.
    ASSERT_TRUE(opciones);
    CerrarVentana(form.get(), opciones);
    QWidget* otra = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QStringLiteral("Envío Pagos/Cobros (C. Caja)"));
    ASSERT_NE(otra, nullptr) << J(messages);
    ASSERT_NE(FilaTitulada(otra, QStringLiteral("Fecha Registro")), nullptr);
    EXPECT_EQ(FilaTitulada(otra, QStringLiteral("Fecha Registro"))->GetValue().ToString(), QStringLiteral("01-05-2026..31-05-2026"));
}

} // namespace
