// The tax declarations' checks as a user meets them, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Impuestos > Declaración > Cuadre y Resumen IRPF" opens empty,
// takes "Trimestre 2" typed in its period and shows the received
// invoices' withholdings per kind and supplier beside the withholding
// accounts' journal movements; a double click on a total row says to
// click on a row with an account. The window's picture is checked and
// saved. "Impuestos > Declaración > Cuadre y Liquidación IVA" shows the
// first quarter's four grids; from "&Liquidación" it prints the settlement
// as a PDF (read back with pdftotext, its page drawn with pdftoppm), writes
// the 303 file (read back at its positions), numbers the first form 340
// declaration (whose generation is not in this program yet), posts the
// settlement entry (the entry window opened on it) and closes the period;
// a received invoice of the quarter changed then is refused.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/pdfWalkSupport.h"
#include "accounting/ui/qzZEV521.h"
#include "masters/qzParametrosEmpresa.h"
#include "support/ui/kxTestShots.h"
#include "tax/ui/qzZEV568A.h"
#include "tax/ui/qzZEV568L.h"
#include "tax/ui/qzZEV568M.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "tax/ui/qzZEV568M3.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestQuestions.h"
#include "framework/windows/kxDSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class VatSettlementMenu : public KxDatedMenuWalk {
protected:
    VatSettlementMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 7, 10), QTime(10, 0))) {}

    // Two professionals (kind 1) and a landlord (kind 2) with withholdings
    // in the second quarter, one professional's invoice of July, and the
    // withholdings posted to 4751 (a draft entry left out).
    void Datos()
    {
        EjercicioNatural(2026);
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF, LibreEntero1) VALUES "
                            "(%1, '41000001', 'ABOGADOS RUIZ', 0, 'B-12.345.678', 1), "
                            "(%1, '41000002', 'ALQUILERES SOL', 0, '12345678-Z', 2), "
                            "(%1, '41000004', 'ASESORES PEREZ', 0, 'B87654321', 1), "
                            "(%1, '47510001', 'H.P. RET. PROFESIONALES', 0, NULL, 0), "
                            "(%1, '47510002', 'H.P. RET. ALQUILERES', 0, NULL, 0)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, "
                            "Cuenta, Nombre, Documento, ImporteFactura, IRPFBase, IRPFImporte) VALUES "
                            "(%1, 2026, 0, 1, %2, %2, 0, '41000001', 'ABOGADOS RUIZ', 'A-1', 1060, 1000, 150), "
                            "(%1, 2026, 0, 2, %3, %3, 0, '41000002', 'ALQUILERES SOL', 'R-5', 816, 800, 152), "
                            "(%1, 2026, 0, 3, %3, %3, 0, '41000004', 'ASESORES PEREZ', 'P-9', 530, 500, 75), "
                            "(%1, 2026, 0, 4, %4, %4, 0, '41000001', 'ABOGADOS RUIZ', 'A-2', 212, 200, 30)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 4, 10)), Fecha(QDate(2026, 5, 12)), Fecha(QDate(2026, 7, 1))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES "
                            "(%1, 2026, 1, 1, %2), (%1, 2026, 2, 1, %3), (%1, 2026, 3, 0, %3)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 4, 10)), Fecha(QDate(2026, 5, 12))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
                            "(%1, 2026, 1, 1, '47510001', 'H', 150), (%1, 2026, 2, 1, '47510002', 'H', 152), "
                            "(%1, 2026, 2, 2, '47510001', 'H', 75), (%1, 2026, 3, 1, '47510001', 'H', 999)")
                 .arg(e));
    }
};

TEST_F(VatSettlementMenu, WithholdingsOfAQuarterBesideTheirAccounts)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"),
                      QStringLiteral("Cuadre y Resumen IRPF"));
    ASSERT_NE(w, nullptr) << J(messages);
    auto* ventana = dynamic_cast<TkxModuleForm*>(w);
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->ClassName(), QStringLiteral("TqzZEV564"));
    TkxBaseDBGrid* facturas = nullptr;
    TkxBaseDBGrid* cuentas = nullptr;
    QPointer<QWidget> abierta(w);
    const auto rejillas = [&] {
        if (!abierta) return false;
        facturas = Rejilla(w, QStringLiteral("Importe IRPF"));
        cuentas = Rejilla(w, QStringLiteral("Debe"));
        return facturas && cuentas && facturas->model() && cuentas->model();
    };
    Esperar(rejillas);
    ASSERT_TRUE(rejillas()) << J(messages) << (abierta ? " open" : " closed");
    // No period remembered: both grids empty.
    EXPECT_EQ(facturas->model()->rowCount(), 0);
    EXPECT_EQ(cuentas->model()->rowCount(), 0);

    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("Trimestre 2"));
    Esperar([&] { return rejillas() && facturas->model()->rowCount() > 0; });
    ASSERT_TRUE(rejillas()) << J(messages) << (abierta ? " open" : " closed");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cuadre y Resumen IRPF - 01-04-2026..30-06-2026"));
    const QStringList columnasF = {QStringLiteral("Tipo"), QStringLiteral("Cuenta"), QStringLiteral("Nombre"), QStringLiteral("NIF"),
                                   QStringLiteral("Base Imponible"), QStringLiteral("Importe IRPF"), QStringLiteral("Total"),
                                   QString::fromUtf8("Nº Total Registros")};
    EXPECT_EQ(KxFilasRejilla(facturas, columnasF),
              (QStringList{"Profesionales|41000001|ABOGADOS RUIZ|B12345678|1.000,00|150,00|1.150,00|1",
                           "Profesionales|41000004|ASESORES PEREZ|B87654321|500,00|75,00|575,00|1",
                           "|||||||",
                           "||TOTAL Profesionales||1.500,00|225,00|1.725,00|2",
                           "|||||||",
                           "Alquileres|41000002|ALQUILERES SOL|12345678Z|800,00|152,00|952,00|1",
                           "|||||||",
                           "||TOTAL Alquileres||800,00|152,00|952,00|1",
                           "|||||||"}));
    EXPECT_EQ(KxFilasRejilla(cuentas, {QStringLiteral("Cuenta"), QStringLiteral("Titulo"), QStringLiteral("Debe"),
                                       QStringLiteral("Haber"), QStringLiteral("Saldo"), QString::fromUtf8("Nº Total Registros")}),
              (QStringList{"47510001|H.P. RET. PROFESIONALES|0,00|225,00|-225,00|2",
                           "47510002|H.P. RET. ALQUILERES|0,00|152,00|-152,00|1", "|||||",
                           "|T O T A L E S|0,00|377,00|-377,00|3"}));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ZEV564_cuadre_irpf.png")),
                      {QStringLiteral("TOTAL Profesionales"), QStringLiteral("T O T A L E S")});

    // A double click on a total row: the message, nothing opened.
    messages.clear();
    const int subventanas = form->MdiArea()->subWindowList().size();
    DobleClicFila(facturas, QStringLiteral("Nombre"), QStringLiteral("TOTAL Profesionales"));
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_EQ(J(messages), "Haga Doble clic sobre una línea con número de cuenta");
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), subventanas);
}

class VatSettlementEntryMenu : public KxPdfMenuWalk {
protected:
    VatSettlementEntryMenu() : KxPdfMenuWalk(QDateTime(QDate(2026, 4, 10), QTime(10, 0)), "liquidacion.pdf") {}

    // The first quarter: an issued invoice of 1.000,00 at 21 % and a
    // received one of 500,00 at 21 %, both posted to their VAT accounts.
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"4", "ACREEDORES Y DEUDORES"}, {"47", "ADMINISTRACIONES PUBLICAS"}, {"470", "H.P. DEUDORA"},
                          {"4700", "H.P. DEUDORA"}, {"472", "H.P. IVA SOPORTADO"}, {"4720", "H.P. IVA SOPORTADO"},
                          {"475", "H.P. ACREEDORA"}, {"4750", "H.P. ACREEDORA"}, {"477", "H.P. IVA REPERCUTIDO"},
                          {"4770", "H.P. IVA REPERCUTIDO"}, {"47000001", "H.P. DEUDOR POR IVA"},
                          {"47200001", "H.P. IVA SOPORTADO"}, {"47500001", "H.P. ACREEDOR POR IVA"},
                          {"47700001", "H.P. IVA REPERCUTIDO"}});
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus, NIF) VALUES "
                            "(%1, '40000007', 'SUMINISTROS NORTE SL', 0, 'B95000001'), "
                            "(%1, '43000001', 'CLIENTE UNO', 0, 'A41000002')")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, "
                            "Nombre, Documento, ImporteFactura, Naturaleza) VALUES "
                            "(%1, 2026, 0, 1, %2, %2, 0, '40000007', 'SUMINISTROS NORTE SL', 'N-1', 605, 0), "
                            "(%1, 2026, 1, 1, %2, %2, 0, '43000001', 'CLIENTE UNO', 'V-1', 1210, 0)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 2, 12))));
        Exec(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
                            "CuotaRE, PorcDeducible, CuotaDeducible) VALUES "
                            "(%1, 2026, 0, 1, 10000, 500, 21, 105, 0, 0, 100, 105), "
                            "(%1, 2026, 1, 1, 10000, 1000, 21, 210, 0, 0, 100, 0)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha) VALUES "
                            "(%1, 2026, 1, 1, %2), (%1, 2026, 2, 1, %2)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 2, 12))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) VALUES "
                            "(%1, 2026, 1, 1, '47200001', 'D', 105), (%1, 2026, 2, 1, '47700001', 'H', 210)")
                 .arg(e));
        Exec(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = 2 WHERE Empresa = %1 AND Ejercicio = 2026").arg(e));
    }
};

TEST_F(VatSettlementEntryMenu, AQuarterIsCheckedItsEntryPostedAndThePeriodClosed)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"),
                      QString::fromUtf8("Cuadre y Liquidación IVA"));
    ASSERT_NE(w, nullptr) << J(messages);
    QPointer<QWidget> abierta(w);
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("Trimestre 1"));
    QList<TkxBaseDBGrid*> rejillas;
    Esperar([&] {
        if (!abierta) return false;
        rejillas.clear();
        for (TkxBaseDBGrid* g : w->findChildren<TkxBaseDBGrid*>())
            if (g->isVisible() && g->model() && g->model()->rowCount() > 0) rejillas << g;
        return rejillas.size() == 4;
    });
    ASSERT_EQ(rejillas.size(), 4) << J(messages);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Cuadre y Liquidación IVA - 01-01-2026..31-03-2026"));
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ZEV568_cuadre_liquidacion.png")),
                      {QStringLiteral("47200001"), QStringLiteral("47700001")});

    // The settlement print as a PDF: the first quarter's boxes; its first
    // page drawn.
    bool impresa = false;
    KxWhenShown<tax::TqzZEV568L>(form.get(), [&](tax::TqzZEV568L* v) {
        Esperar([v] { return Delante(v); });
        Cuando<TkxPDFOptionsEmailReport>(form.get(), [](TkxPDFOptionsEmailReport*) { return true; },
                                         [](TkxPDFOptionsEmailReport* d) { QTest::keyClick(d, Qt::Key_Escape); });
        Pulsar(v, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
        QApplication::processEvents();
        Esperar([this] { return QFileInfo(pdf).size() > 0; });
        impresa = true;
        QTest::keyClick(v, Qt::Key_Escape);
    });
    MenuVentana(w, QString::fromUtf8("Imprimir Liquidación"));
    Esperar([&] { return impresa; });
    ASSERT_TRUE(QFileInfo::exists(pdf)) << J(messages);
    QString impreso = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    impreso.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
    EXPECT_TRUE(impreso.contains(QStringLiteral("1T-2026"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QString::fromUtf8("Total cuota devengada 210,00"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QStringLiteral("Total a deducir 105,00"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QString::fromUtf8("Resultado de la liquidación 105,00"))) << impreso.toStdString();
    EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                      QStringLiteral("-singlefile"), pdf,
                                                      KxTestFilePath(QStringLiteral("ZEV568L_liquidacion"))})
                  .Code,
              0);

    // The 303 file: its window takes the year and the quarter; the folder
    // typed, Aceptar writes it and "Salir" leaves.
    QTemporaryDir carpeta;
    bool escrito = false;
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {2};
        KxWhenShown<tax::TqzZEV568M3>(form.get(), [&](tax::TqzZEV568M3* m3) {
            Esperar([m3] { return Delante(m3); });
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* fila = FilaTitulada(m3, QStringLiteral("Carpeta Destino Archivo"), &hoja);
            ASSERT_NE(fila, nullptr);
            EscribirFila(hoja, fila, carpeta.path());
            KxSaveCheckedShot(m3, KxTestFilePath(QStringLiteral("ZEV568M3_modelo_303.png")),
                              {QStringLiteral("2026"), QStringLiteral("1T"), QStringLiteral("47000001")});
            Clic(Boton(m3, QStringLiteral("Aceptar")));
            escrito = true;
        });
        MenuVentana(w, QStringLiteral("Generar Fichero Modelo 303"));
        Esperar([&] { return escrito && !preguntas.Asked.isEmpty(); });
    }
    const QString fichero = carpeta.filePath(QStringLiteral("IVA 303_2026_1T_") + Session().CurrentCompanyName + QStringLiteral(".txt"));
    QFile f303(fichero);
    ASSERT_TRUE(f303.open(QIODevice::ReadOnly)) << fichero.toStdString() << J(messages);
    const QByteArray texto = f303.readAll();
    EXPECT_EQ(texto.size(), 2927);
    // Page 1 starts at 329: the declaration type (to pay, no bank) at its
    // 13th position; page 3 at 1771: RESULTADO at its 242nd, 105,00.
    EXPECT_EQ(texto.mid(328, 13), QByteArray("<T30301000> I"));
    EXPECT_EQ(texto.mid(328 + 1442 + 241, 17), QByteArray("00000000000010500"));

    // The form 340 of a first declaration: number 1; its generation is the
    // forms' component, not in this program yet.
    QString numero340;
    const QString contador = masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAContador"));
    KxWhenShown<tax::TqzZEV568M>(form.get(), [&](tax::TqzZEV568M* m) {
        Esperar([m] { return Delante(m); });
        numero340 = FilaTitulada(m, QString::fromUtf8("Nº Declaración"))->GetValue().ToString();
        Clic(Boton(m, QStringLiteral("Aceptar")));
        Esperar([&] { return !messages.isEmpty(); });
        QTest::keyClick(m, Qt::Key_Escape);
    });
    messages.clear();
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Generar Fichero Modelo 340"));
    Esperar([&] { return !messages.isEmpty() && !numero340.isEmpty(); });
    EXPECT_EQ(numero340, QStringLiteral("1"));
    EXPECT_EQ(J(messages), "No se encontró la Clase TNURModelo340");
    EXPECT_EQ(masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAContador")), contador);

    // The entry: its window proposes the day after the quarter; Aceptar
    // posts it and the entry window shows it, closed with Esc.
    QString tituloAsiento;
    KxWhenShown<tax::TqzZEV568A>(form.get(), [&](tax::TqzZEV568A* a) {
        Esperar([a] { return Delante(a); });
        KxSaveCheckedShot(a, KxTestFilePath(QStringLiteral("ZEV568A_asiento_liquidacion.png")),
                          {QStringLiteral("Fecha Asiento"), QStringLiteral("47500001")});
        KxWhenShown<accounting::TqzZEV521>(form.get(), [&](accounting::TqzZEV521* asiento) {
            Esperar([asiento] { return Delante(asiento); });
            tituloAsiento = asiento->windowTitle();
            QTest::keyClick(asiento, Qt::Key_Escape);
        });
        Clic(Boton(a, QStringLiteral("Aceptar")));
    });
    MenuVentana(w, QStringLiteral("Generar Asiento"));
    Esperar([&] { return !tituloAsiento.isEmpty(); });
    EXPECT_FALSE(tituloAsiento.isEmpty()) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Signo, Importe, Concepto FROM ZEVAsientosLin WHERE Empresa = %1 AND "
                                  "Ejercicio = 2026 AND Numero = 3 ORDER BY Linea")
                       .arg(e)),
              (QStringList{"47700001|D|210|IVA 1T-2026", "47200001|H|105|IVA 1T-2026", "47500001|H|105|IVA 1T-2026"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha FROM ZEVAsientosCab WHERE Empresa = %1 AND Numero = 3").arg(e)).value(0).left(10),
              QStringLiteral("01-04-2026"));

    // The closing proposes the quarter's end and writes it.
    bool cerrado = false;
    KxWhenShown<tax::TqzZEV568C>(form.get(), [&](tax::TqzZEV568C* c) {
        Esperar([c] { return Delante(c); });
        KxSaveCheckedShot(c, KxTestFilePath(QStringLiteral("ZEV568C_cerrar_periodo.png")), {QStringLiteral("31-03-2026")});
        Clic(Boton(c, QStringLiteral("Aceptar")));
        cerrado = true;
    });
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Cerrar Periodo"));
    Esperar([&] { return cerrado && !Rows(QStringLiteral("SELECT Parametros FROM Empresa WHERE ID = %1").arg(e)).value(0).isEmpty(); });
    EXPECT_EQ(masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAHastaFecha")),
              QStringLiteral("31-03-2026"))
        << J(messages);
    // The received invoice of the closed quarter, found and changed: its
    // save is refused with the declared period's message.
    QWidget* b = Menu(form.get(), QStringLiteral("Impuestos"), QStringLiteral("Facturas Recibidas"), QStringLiteral("Buscar "));
    ASSERT_NE(b, nullptr) << J(messages);
    Esperar([b] { return DelanteConTeclado(b); });
    Pulsar(b, QStringLiteral("Buscar >"));
    TkxBaseDBGrid* g = nullptr;
    Esperar([&] { return (g = Rejilla(b)) && g->model() && g->model()->rowCount() > 0; });
    ASSERT_NE(g, nullptr) << J(messages);
    ClicFila(g, QStringLiteral("Documento"), QStringLiteral("N-1"));
    Tecla(Qt::Key_Return);
    QWidget* factura = nullptr;
    Esperar([&] { return (factura = Activa(form.get())) && factura != b && factura != w; });
    ASSERT_NE(factura, nullptr) << J(messages);
    messages.clear();
    Escribir(factura, QStringLiteral("Documento"), QStringLiteral("N-1B"));
    Tecla(Qt::Key_Escape);
    Esperar([&] { return !messages.isEmpty(); });
    EXPECT_TRUE(J(messages).find("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS") != std::string::npos) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Documento FROM ZEVFacturasCab WHERE Empresa = %1 AND Libro = 0 AND Numero = 1").arg(e)),
              QStringList{"N-1"});
}

} // namespace
