// The reconciliation of the VAT books with the SII as a user meets it,
// through the menus, keys and clicks only, on a new database whose first
// company the program made, enrolled in the SII with the agency's stand-in
// on loopback: "Impuestos > SII > Conciliar y Cuadre Facturas" refuses the
// period "1.3" and the months 06..03; May of both books then shows every
// invoice with its differences (the agency's texts written out from the
// rules of the comparison), and the tab " No Conciliadas (n) " keeps the
// rows not reconciled; a double click opens an invoice; nothing is written
// and the choices are there at the next opening. The window's pictures
// are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "support/sii/siiEntorno.h"
#include "support/ui/kxTestShots.h"
#include "support/kxTestQuestions.h"
#include "tax/ui/qzZEV561.h"
#include "tax/ui/qzZEV577.h"
#include "../../tax/siiConsultaPaginas.h"

#include <QPointer>
#include <QTabBar>
#include <QTest>

using namespace app;
using namespace kxpaseo;
using namespace siitest;

namespace {

std::string JC(const QStringList& list) { return list.join(u'|').toStdString(); }

class SiiReconcileMenu : public KxDatedMenuWalk {
protected:
    SiiReconcileMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 6, 10), QTime(10, 0))) {}

    // May 2026: two issued invoices (one the agency holds as it is, one
    // with another total) and a received one registered but unknown there.
    void Datos()
    {
        EjercicioNatural(2026);
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Documento, "
                            "Nombre, NIF, TipoNIF, Pais, Naturaleza, ImporteFactura, SII_Estado, SII_EstadoHacienda, SII_CSV, "
                            "SII_TipoFactura, SII_ClaveRegimen, SII_TipoNoExenta) VALUES "
                            "(%1, 2026, 1, 1, %2, %2, 0, 'V-1', 'CLIENTE NORTE SL', 'B95000001', 1, 'ES', 0, 121, 3, 1, 'CSV1', 'F1', '01', 'S1'), "
                            "(%1, 2026, 1, 2, %3, %3, 0, 'V-2', 'CLIENTE NORTE SL', 'B95000001', 1, 'ES', 0, 242, 3, 1, 'CSV2', 'F1', '01', 'S1'), "
                            "(%1, 2026, 0, 1, %3, %2, 0, 'C-9', 'PROVEEDOR SUR SL', 'B95000002', 1, 'ES', 0, 121, 3, 1, 'CSV3', 'F1', '01', NULL)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 5, 4)), Fecha(QDate(2026, 5, 6))));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
                            "CuotaRE, CuotaDeducible, TipoBase) VALUES "
                            "(%1, 2026, 1, 1, 1, 100, 21, 21, 0, 0, 0, 0), (%1, 2026, 1, 2, 1, 200, 21, 42, 0, 0, 0, 0), "
                            "(%1, 2026, 0, 1, 1, 100, 21, 21, 0, 0, 21, 0)")
                 .arg(e));
    }
    static void Fila(QWidget* w, const char* caption, const QString& texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(w, QString::fromUtf8(caption), &hoja);
        ASSERT_NE(fila, nullptr) << caption;
        EscribirFila(hoja, fila, texto);
    }

    TkxEntornoSII entorno;
};

TEST_F(SiiReconcileMenu, AMonthOfBothBooksIsReconciledAndItsTabsShown)
{
    ASSERT_TRUE(entorno.Listo()) << entorno.Error().toStdString();
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << JC(messages);
    e = Session().CurrentCompany;
    entorno.EmpresaSII(*form->Connection(), e);
    // The stand-in is the test program's: forget what earlier tests asked.
    entorno.StandIn().Reset();
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QStringLiteral("Conciliar y Cuadre Facturas"));
    ASSERT_NE(w, nullptr) << JC(messages);
    QPointer<QWidget> opciones(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Conciliar y Cuadre Facturas con SII"));
    // The first time: this year, January, both books.
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Ejercicio"))->GetValue().ToString(), QStringLiteral("2026"));
    EXPECT_EQ(FilaTitulada(w, QStringLiteral("Periodo"))->GetValue().ToString(), QStringLiteral("01"));

    // Periods refused before anything is asked of the agency.
    for (const auto& [texto, mensaje] : {std::pair{"1.3", "Rango Incorrecto. Falta un punto entre los meses"},
                                         std::pair{"06..03", "El Rango de Meses Incorrecto"}}) {
        Fila(w, "Periodo", QString::fromLatin1(texto));
        Clic(Boton(w, QStringLiteral("Conciliar")));
        Esperar([&] { return !messages.isEmpty(); });
        EXPECT_EQ(JC(messages), mensaje);
        messages.clear();
    }
    EXPECT_TRUE(entorno.StandIn().Requests().isEmpty());

    // May: the received book's page, then the issued book's.
    entorno.StandIn().Reset(PlanConsultas(
        {PaginaRecibidas(2026, 5, {}),
         PaginaEmitidas(2026, 5,
                        {{.Numero = "V-1", .Fecha = "04-05-2026", .NIF = "B95000001", .Nombre = "CLIENTE NORTE SL",
                          .Importe = "121.00", .Bienes = {{"21", "100.00", "21.00"}}, .CSV = "CSV1", .Cuadre = "5"},
                         {.Numero = "V-2", .Fecha = "06-05-2026", .NIF = "B95000001", .Nombre = "CLIENTE NORTE SL",
                          .Importe = "240.00", .Bienes = {{"21", "200.00", "42.00"}}, .CSV = "CSV2", .Cuadre = "3"},
                         {.Numero = "V-7", .Fecha = "07-05-2026", .NIF = "B95000003", .Nombre = "CLIENTE OESTE SL",
                          .Importe = "60.50", .Bienes = {{"21", "50.00", "10.50"}}, .CSV = "CSV7", .Cuadre = "1"}})}));
    const QStringList titulos{QStringLiteral("Libro"), QStringLiteral("Documento"), QStringLiteral("Nombre"),
                              QStringLiteral("Estado Hacienda"), QStringLiteral("Conciliada"), QStringLiteral("Incidencia")};
    QStringList todas, pendientes, pestanas;
    QString titulo, factura;
    bool cerrada = false;
    KxWhenShown<tax::TqzZEV577L>(form.get(), [&](tax::TqzZEV577L* lista) {
        Esperar([lista] { return Delante(lista); });
        titulo = lista->windowTitle();
        TkxBaseDBGrid* rejilla = Rejilla(lista);
        ASSERT_NE(rejilla, nullptr);
        auto* tabs = lista->findChild<QTabBar*>(QStringLiteral("mfTabSet"));
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(tabs->isVisible());
        for (int i = 0; i < tabs->count(); ++i) pestanas << tabs->tabText(i);
        todas = KxFilasRejilla(rejilla, titulos);
        KxSaveCheckedShot(lista, KxTestFilePath(QStringLiteral("ZEV577L_conciliacion_todas.png")),
                          {QStringLiteral("V-1"), QStringLiteral("V-7")});
        Clic(tabs, tabs->tabRect(1).center());
        Esperar([&] { return rejilla->model()->rowCount() == 3; });
        pendientes = KxFilasRejilla(rejilla, titulos);
        KxSaveCheckedShot(lista, KxTestFilePath(QStringLiteral("ZEV577L_conciliacion_no_conciliadas.png")),
                          {QStringLiteral("V-2"), QStringLiteral("C-9")});
        Clic(tabs, tabs->tabRect(0).center());
        Esperar([&] { return rejilla->model()->rowCount() == 4; });
        // A double click on an issued invoice opens it in its book's window;
        // Esc closes it, its close checks (the fixture's invoice has no
        // account) answered Yes.
        KxWhenShown<tax::TqzZEV565>(form.get(), [&](tax::TqzZEV565* f) {
            Esperar([f] { return Delante(f); });
            factura = Muestra(f, QStringLiteral("Documento"));
            TkxScriptedQuestions preguntas;
            preguntas.Answers = {mrYes};
            CerrarConEsc(f);
        });
        DobleClicFila(rejilla, QStringLiteral("Documento"), QStringLiteral("V-1"));
        Esperar([&] { return !factura.isEmpty(); });
        Esperar([lista] { return Delante(lista); });
        QTest::keyClick(lista, Qt::Key_Escape);
        cerrada = true;
    });
    Fila(w, "Periodo", QStringLiteral("05"));
    Fila(w, "Libro", QStringLiteral("Todos"));
    Clic(Boton(w, QStringLiteral("Conciliar")));
    Esperar([&] { return cerrada; }, 30000);
    EXPECT_EQ(JC(messages), "");
    EXPECT_EQ(entorno.StandIn().Invalid(), QString());
    EXPECT_EQ(entorno.StandIn().Requests().size(), 2);
    EXPECT_EQ(titulo, QString::fromUtf8("Resultado de la Conciliación de Facturas con el Sistema SII - 2026 - Periodo: 05..05"));
    EXPECT_EQ(pestanas, (QStringList{QStringLiteral(" Todas "), QStringLiteral(" No Conciliadas (3) ")}));
    const QString p = MessageApplicationTitle();
    const QString v = QStringLiteral(" [Valor ") + p + QStringLiteral(": ");
    // The received month first; in each month the agency's record that the
    // books lack comes first (no year, no number).
    const QString todasEsperadas[] = {
        QStringLiteral("Recibida|C-9|PROVEEDOR SUR SL||No|No existe en Sistema SII"),
        QStringLiteral("Emitida|V-7|CLIENTE OESTE SL|Aceptada|No|No existe en ") + p,
        QStringLiteral("Emitida|V-1|CLIENTE NORTE SL|Aceptada|Si|"),
        QStringLiteral("Emitida|V-2|CLIENTE NORTE SL|Aceptada|No|El Importe Total de la Factura no es igual") + v +
            QStringLiteral("242,00] [Valor SII: 240,00]"),
    };
    EXPECT_EQ(todas, QStringList(std::begin(todasEsperadas), std::end(todasEsperadas)));
    EXPECT_EQ(pendientes, (QStringList{todasEsperadas[0], todasEsperadas[1], todasEsperadas[3]}));
    EXPECT_EQ(factura, QStringLiteral("V-1"));
    // Nothing written: the book's states are as they were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Documento, SII_Estado, SII_EstadoHacienda FROM ZEVFacturasCab ORDER BY Documento")),
              (QStringList{"C-9|3|1", "V-1|3|1", "V-2|3|1"}));
    // The choices are kept for the next time.
    if (opciones) CerrarConEsc(opciones);
    Esperar([&] { return !opciones; });
    QWidget* otra = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("SII"), QStringLiteral("Conciliar y Cuadre Facturas"));
    ASSERT_NE(otra, nullptr) << JC(messages);
    EXPECT_EQ(FilaTitulada(otra, QStringLiteral("Periodo"))->GetValue().ToString(), QStringLiteral("05"));
    EXPECT_EQ(FilaTitulada(otra, QStringLiteral("Libro"))->GetValue().ToInt(), 0);
    CerrarConEsc(otra);
}

} // namespace
