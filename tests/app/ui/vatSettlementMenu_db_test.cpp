// The tax declarations' checks as a user meets them, through the menus,
// keys and clicks only, on a new database whose first company the program
// made: "Impuestos > Declaración > Cuadre y Resumen IRPF" opens empty,
// takes "Trimestre 2" typed in its period and shows the received
// invoices' withholdings per kind and supplier beside the withholding
// accounts' journal movements; a double click on a total row says to
// click on a row with an account. The window's picture is checked and
// saved. "Impuestos > Declaración > Cuadre y Liquidación IVA" shows the
// first quarter's four grids; a double click on a row of received
// invoices opens the received book's listing on its kind, nature and
// rates; from "&Liquidación" it prints the settlement as a PDF (read back
// with pdftotext, its page drawn with pdftoppm), writes the 303 file to
// the folder chosen in the folder picker with the bank chosen from the
// company's banks (read back at its positions), numbers the first form
// 340 declaration (whose generation is not in this program yet), posts
// the settlement entry with an account chosen in the account search (the
// entry window opened on it) and closes the period; a received invoice of
// the quarter changed then is refused. A second walk prints the summary
// and reloads the window's design.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/pdfWalkSupport.h"
#include "accounting/ui/qzZEV512D.h"
#include "accounting/ui/qzZEV521.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxUMFData.h"
#include "tax/ui/qzZEV563.h"
#include "tax/ui/qzZEV568R.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxProgramFolder.h"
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
#include <QFileDialog>
#include <QDir>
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
        // The bank the 303's payment is charged to.
        Exec(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Nombre, CuentaContable, Estatus, Swift, CCC) VALUES "
                            "(%1, 'B1', 'BANCO DOMICILIACION', '57200001', 0, 'CAIXESBBXXX', 'ES9121000418450200051332')")
                 .arg(e));
    }
    // The grid of the docked window of the class in the window.
    static TkxBaseDBGrid* RejillaDe(QWidget* w, const char* clase)
    {
        auto* ventana = dynamic_cast<TkxMFData*>(w);
        auto* docked = ventana ? dynamic_cast<TkxModuleFormGrid*>(ventana->FindDockedModule(QString::fromLatin1(clase))) : nullptr;
        return docked ? Rejilla(docked) : nullptr;
    }
    // The page-report window of the class opened from the window's menu
    // item, printed as a PDF ("Imprimir" › "PDF", its e-mail question
    // closed) and left with Esc; the PDF's text, blanks squeezed, and its
    // first page drawn as `pagina` (an empty text when nothing was printed).
    template <class W>
    QString ImprimirPdf(QWidget* w, const QString& item, const QString& pagina)
    {
        QFile::remove(pdf);
        bool impresa = false;
        KxWhenShown<W>(form.get(), [&](W* v) {
            Esperar([v] { return Delante(v); });
            Cuando<TkxPDFOptionsEmailReport>(form.get(), [](TkxPDFOptionsEmailReport*) { return true; },
                                             [](TkxPDFOptionsEmailReport* d) { QTest::keyClick(d, Qt::Key_Escape); });
            Pulsar(v, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
            QApplication::processEvents();
            Esperar([this] { return QFileInfo(pdf).size() > 0; });
            impresa = true;
            QTest::keyClick(v, Qt::Key_Escape);
        });
        MenuVentana(w, item);
        Esperar([&] { return impresa; });
        if (!QFileInfo::exists(pdf)) return QString();
        QString texto = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
        texto.replace(QRegularExpression(QStringLiteral("[ \t]+")), QStringLiteral(" "));
        EXPECT_EQ(KxRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                          QStringLiteral("-singlefile"), pdf, KxTestFilePath(pagina)})
                      .Code,
                  0);
        return texto;
    }
    // The window's row "Carpeta Destino Archivo" given the folder in the
    // folder picker its button (F2) opens: typed there, Enter.
    void ElegirCarpeta(QWidget* ventana, const QString& carpeta)
    {
        const QString fila = QStringLiteral("Carpeta Destino Archivo");
        KxWhenShown<QFileDialog>(form.get(), [carpeta](QFileDialog* d) {
            auto* nombre = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nombre, nullptr);
            Clic(nombre);
            Tecla(Qt::Key_A, Qt::ControlModifier);
            Teclear(carpeta);
            Tecla(Qt::Key_Return);
        });
        BotonFila(ventana, fila);
        Esperar([&] { return FilaTitulada(ventana, fila)->GetValue().ToString() == carpeta; });
        EXPECT_EQ(FilaTitulada(ventana, fila)->GetValue().ToString(), carpeta);
    }
    // The button of an options sheet's row pressed with F2.
    static void BotonFila(QWidget* ventana, const QString& caption)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* fila = FilaTitulada(ventana, caption, &hoja);
        ASSERT_NE(fila, nullptr) << caption.toStdString();
        FilaHoja(hoja, fila);
        Tecla(Qt::Key_F2);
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

    // A double click on the received invoices' row of kind "General" opens
    // the received book's listing on the quarter, that kind, its bases of
    // 21 % and no surcharge; closed with Esc.
    QStringList filtros;
    KxWhenShown<tax::TqzZEV563D>(form.get(), [&](tax::TqzZEV563D* listado) {
        Esperar([listado] { return Delante(listado); });
        for (int i = 0; i < listado->GetFieldFilters().Count(); ++i) {
            const TkxFieldFilter* f = listado->GetFieldFilters()[i];
            filtros << f->TableName + u'.' + f->FieldName + u'=' + f->Expression;
        }
        QTest::keyClick(listado, Qt::Key_Escape);
    });
    TkxBaseDBGrid* soportado = RejillaDe(w, "TqzZEV568SF");
    ASSERT_NE(soportado, nullptr);
    ASSERT_GE(DobleClicFila(soportado, QStringLiteral("Tipo"), QStringLiteral("General")), 0) << J(KxFilasRejilla(soportado, {"Tipo"}));
    Esperar([&] { return !filtros.isEmpty(); });
    EXPECT_EQ(filtros, (QStringList{"ZEVFacturasCab.Fecha=Trimestre 1", "ZEVFacturasCab.Tipo=0", "ZEVFacturasIVA.Base=>=0",
                                    "ZEVFacturasCab.Naturaleza=0", "ZEVFacturasIVA.PorcIVA=21", "ZEVFacturasIVA.PorcRE=0"}))
        << J(messages);
    ActivarVentana(form.get(), w);

    // The settlement print as a PDF: the first quarter's boxes; its first
    // page drawn.
    const QString impreso = ImprimirPdf<tax::TqzZEV568L>(w, QString::fromUtf8("Imprimir Liquidación"), QStringLiteral("ZEV568L_liquidacion"));
    ASSERT_FALSE(impreso.isEmpty()) << J(messages);
    EXPECT_TRUE(impreso.contains(QStringLiteral("1T-2026"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QString::fromUtf8("Total cuota devengada 210,00"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QStringLiteral("Total a deducir 105,00"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QString::fromUtf8("Resultado de la liquidación 105,00"))) << impreso.toStdString();

    // The 303 file: its window takes the year and the quarter; the folder
    // and the bank chosen, Aceptar writes it and "Salir" leaves.
    QTemporaryDir carpeta;
    bool escrito = false;
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {2};
        KxWhenShown<tax::TqzZEV568M3>(form.get(), [&](tax::TqzZEV568M3* m3) {
            Esperar([m3] { return Delante(m3); });
            // The folder from the folder picker, the bank from the
            // drop-down of the company's banks.
            ElegirCarpeta(m3, carpeta.path());
            BotonFila(m3, QString::fromUtf8("Cód. Banco Domiciliación"));
            Tecla(Qt::Key_Down);
            Tecla(Qt::Key_Return);
            Tecla(Qt::Key_Tab);
            EXPECT_EQ(FilaTitulada(m3, QString::fromUtf8("Cód. Banco Domiciliación"))->GetValue().ToString(), QStringLiteral("B1"));
            KxSaveCheckedShot(m3, KxTestFilePath(QStringLiteral("ZEV568M3_modelo_303.png")),
                              {QStringLiteral("2026"), QStringLiteral("1T"), QStringLiteral("47000001")});
            Clic(Boton(m3, QStringLiteral("Aceptar")));
            escrito = true;
            if (!Esperar([m3] { return !m3->isVisible(); })) {
                ADD_FAILURE() << "Generar Modelo 303 stays open: " << J(messages);
                m3->close();
            }
        });
        MenuVentana(w, QStringLiteral("Generar Fichero Modelo 303"));
        Esperar([&] { return escrito && !preguntas.Asked.isEmpty(); });
    }
    const QString fichero = carpeta.filePath(QStringLiteral("IVA 303_2026_1T_") + Session().CurrentCompanyName + QStringLiteral(".txt"));
    QFile f303(fichero);
    ASSERT_TRUE(f303.open(QIODevice::ReadOnly)) << fichero.toStdString() << J(messages);
    const QByteArray texto = f303.readAll();
    EXPECT_EQ(texto.size(), 2927);
    // Page 1 starts at 329: the declaration type (to pay by direct debit)
    // at its 13th position; page 3 at 1771: RESULTADO at its 242nd,
    // 105,00, the bank's BIC at its 308th and its IBAN at its 319th.
    EXPECT_EQ(texto.mid(328, 13), QByteArray("<T30301000> U"));
    EXPECT_EQ(texto.mid(328 + 1442 + 241, 17), QByteArray("00000000000010500"));
    EXPECT_EQ(texto.mid(328 + 1442 + 307, 11), QByteArray("CAIXESBBXXX"));
    EXPECT_EQ(texto.mid(328 + 1442 + 318, 34), QByteArray("ES9121000418450200051332          "));

    // The form 340 of a first declaration: number 1, its folder chosen in
    // the folder picker; the two invoices without an identifier are
    // incidences the user declines to see, and declining the confirmation
    // writes nothing and leaves the counter as it was.
    QString numero340;
    const QString contador = masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAContador"));
    {
        TkxScriptedQuestions preguntas;
        preguntas.Answers = {mrNo, mrNo};
        KxWhenShown<tax::TqzZEV568M>(form.get(), [&](tax::TqzZEV568M* m) {
            Esperar([m] { return Delante(m); });
            numero340 = FilaTitulada(m, QString::fromUtf8("Nº Declaración"))->GetValue().ToString();
            ElegirCarpeta(m, carpeta.path());
            Clic(Boton(m, QStringLiteral("Aceptar")));
            Esperar([&] { return preguntas.Asked.size() >= 2; });
            QTest::keyClick(m, Qt::Key_Escape);
        });
        messages.clear();
        ActivarVentana(form.get(), w);
        MenuVentana(w, QStringLiteral("Generar Fichero Modelo 340"));
        Esperar([&] { return preguntas.Asked.size() >= 2 && !numero340.isEmpty(); });
        ASSERT_EQ(preguntas.Asked.size(), 2);
        EXPECT_EQ(preguntas.Asked[0].Message, QString::fromUtf8("Hay 2 Indidencia(s) \n¿Desea ver las incidencias?"));
        EXPECT_TRUE(preguntas.Asked[1].Message.startsWith(QString::fromUtf8("¿Confirma la declaración?")));
        EXPECT_TRUE(preguntas.Asked[1].Message.endsWith(QStringLiteral("01/04/2026"))) << preguntas.Asked[1].Message.toStdString();
    }
    EXPECT_EQ(numero340, QStringLiteral("1"));
    EXPECT_EQ(J(messages), "");
    EXPECT_EQ(masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAContador")), contador);
    EXPECT_TRUE(QDir(carpeta.path() + QStringLiteral("_2026")).isEmpty());

    // The entry: its window proposes the day after the quarter; Aceptar
    // posts it and the entry window shows it, closed with Esc.
    QString tituloAsiento;
    KxWhenShown<tax::TqzZEV568A>(form.get(), [&](tax::TqzZEV568A* a) {
        Esperar([a] { return Delante(a); });
        // The creditor account: "475" typed, then chosen in the account
        // search (F2 on its row), which lists the accounts it begins.
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* acreedor = FilaTitulada(a, QStringLiteral("Cuenta H.P. Acreedor por IVA"), &hoja);
        ASSERT_NE(acreedor, nullptr);
        EscribirFila(hoja, acreedor, QStringLiteral("475"));
        QStringList buscadas;
        KxWhenShown<accounting::TqzZEV512D>(form.get(), [&](accounting::TqzZEV512D* b) {
            Esperar([b] { return DelanteConTeclado(b); });
            TkxBaseDBGrid* cuentas = Rejilla(b);
            ASSERT_NE(cuentas, nullptr);
            Esperar([&] { return cuentas->model() && cuentas->model()->rowCount() > 0; });
            buscadas = KxFilasRejilla(cuentas, {QStringLiteral("Cuenta")});
            if (ClicFila(cuentas, QStringLiteral("Cuenta"), QStringLiteral("47500001")) < 0) {
                ADD_FAILURE() << "the account search does not list 47500001: " << J(buscadas);
                Tecla(Qt::Key_Escape);
                return;
            }
            Tecla(Qt::Key_Return);
        });
        BotonFila(a, QStringLiteral("Cuenta H.P. Acreedor por IVA"));
        Esperar([&] { return acreedor->GetValue().ToString() == QStringLiteral("47500001"); });
        EXPECT_EQ(acreedor->GetValue().ToString(), QStringLiteral("47500001")) << J(buscadas);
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

// The summary print of a period of three days opens without the
// declaration-period question that the settlement print asks (declined
// there); the first quarter's summary, printed as a PDF, lists both books'
// invoices with their totals (read back with pdftotext, its page drawn
// with pdftoppm). "Recargar Formularios IVA" of "&Módulo" puts back the
// window's design from the program's design file over a changed one, drops
// the users' layouts of the windows it reloads and closes the window,
// which opens again with its four grids.
// "Generar Fichero Modelo 340" of the first quarter, its invoices with
// valid identifiers: confirmed, the declaration is written into the
// folder chosen + "_2026" (created with its parents) as a declarant
// record and one record per VAT line, the identification number shown,
// and the declaration's number and last day kept.
TEST_F(VatSettlementEntryMenu, TheFirstQuarterIsDeclaredInAForm340File)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Exec(QStringLiteral("UPDATE ZEVFacturasCab SET NIF = CASE Libro WHEN 0 THEN 'A58818501' ELSE '12345678Z' END WHERE Empresa = %1").arg(e));
    messages.clear();
    QWidget* w = Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"),
                      QString::fromUtf8("Cuadre y Liquidación IVA"));
    ASSERT_NE(w, nullptr) << J(messages);
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("Trimestre 1"));
    Esperar([&] { return w->windowTitle().contains(QStringLiteral("31-03-2026")); });
    QTemporaryDir raiz;
    // The folder picker takes a folder that exists; the declaration's own
    // folder beside it is made by the program.
    const QString carpeta = raiz.filePath(QStringLiteral("AEAT/340"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {mrYes, 2};
    bool aceptada = false;
    KxWhenShown<tax::TqzZEV568M>(form.get(), [&](tax::TqzZEV568M* m) {
        Esperar([m] { return Delante(m); });
        ElegirCarpeta(m, carpeta);
        KxSaveCheckedShot(m, KxTestFilePath(QStringLiteral("ZEV568M_modelo_340.png")), {QStringLiteral("2026"), QStringLiteral("1T")});
        Clic(Boton(m, QStringLiteral("Aceptar")));
        aceptada = true;
        if (!Esperar([m] { return !m->isVisible(); })) {
            ADD_FAILURE() << "Generar Modelo 340 stays open: " << J(messages);
            m->close();
        }
    });
    ActivarVentana(form.get(), w);
    auto progreso = std::make_unique<KxProgresoVisto>();
    MenuVentana(w, QStringLiteral("Generar Fichero Modelo 340"));
    Esperar([&] { return aceptada && preguntas.Asked.size() >= 2; });
    const QStringList textos = progreso->Textos;
    progreso.reset();
    EXPECT_EQ(J(messages), "");
    // The books read, then the file written, under the progress window,
    // its bar up to the two invoices and then the two lines.
    EXPECT_TRUE(textos.contains(QStringLiteral("Generando Modelo 340|Fase 1 de 3|2 de 2"))) << J(textos);
    EXPECT_TRUE(textos.contains(QStringLiteral("Creando Archivo Modelo 340|Fase 3 de 3|2 de 2"))) << J(textos);
    EXPECT_EQ(ModuleStatusBar().ProcessDialog(), nullptr);
    ASSERT_EQ(preguntas.Asked.size(), 2);
    EXPECT_TRUE(preguntas.Asked[0].Message.startsWith(QString::fromUtf8("¿Confirma la declaración?")));
    EXPECT_EQ(preguntas.Asked[1].Caption, QString::fromUtf8("Declaración 340"));
    EXPECT_EQ(preguntas.Asked[1].Message, QString::fromUtf8("Número Justificante:  3402026030001"));

    const QDir destino(carpeta + QStringLiteral("_2026"));
    const QStringList ficheros = destino.entryList({QStringLiteral("*.340")}, QDir::Files);
    ASSERT_EQ(ficheros.size(), 1) << destino.path().toStdString();
    EXPECT_TRUE(ficheros[0].endsWith(QStringLiteral("_2026_03.340")));
    QFile f(destino.filePath(ficheros[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> registros = f.readAll().split('\n');
    // The declarant, the received line, the issued line.
    ASSERT_EQ(registros.size(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(registros[i].size(), 501) << i;
    EXPECT_EQ(registros[0].mid(107, 13), QByteArray("3402026030001"));
    EXPECT_EQ(registros[0].mid(135, 11), QByteArray("03000000002"));
    EXPECT_EQ(registros[1].mid(17, 9), QByteArray("A58818501"));
    EXPECT_EQ(registros[1].mid(98, 2), QByteArray("R "));
    EXPECT_EQ(registros[2].mid(17, 9), QByteArray("12345678Z"));
    EXPECT_EQ(registros[2].mid(121, 14), QByteArray(" 0000000100000"));
    EXPECT_EQ(masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAContador")), QStringLiteral("1"));
    EXPECT_EQ(masters::GetParametroEmpresa(form->Connection(), e, QStringLiteral("LiquidacionIVAHastaFecha")), QStringLiteral("31-03-2026"));
}

TEST_F(VatSettlementEntryMenu, TheSummaryIsPrintedAndTheFormsAreReloaded)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    const auto abrir = [&] {
        return Menu(form.get(), QStringLiteral("Impuestos"), QString::fromUtf8("Declaración"), QString::fromUtf8("Cuadre y Liquidación IVA"));
    };
    QWidget* w = abrir();
    ASSERT_NE(w, nullptr) << J(messages);
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("01-01-2026..03-01-2026"));
    Esperar([&] { return w->windowTitle().endsWith(QStringLiteral("01-01-2026..03-01-2026")); });
    {
        TkxScriptedQuestions preguntas;
        bool resumen = false;
        KxWhenShown<tax::TqzZEV568R>(form.get(), [&](tax::TqzZEV568R* r) {
            Esperar([r] { return Delante(r); });
            resumen = true;
            QTest::keyClick(r, Qt::Key_Escape);
        });
        MenuVentana(w, QStringLiteral("Imprimir Resumen"));
        Esperar([&] { return resumen; });
        EXPECT_TRUE(resumen);
        EXPECT_TRUE(preguntas.Asked.isEmpty()) << preguntas.Asked.value(0).Message.toStdString();
        preguntas.Answers = {mrNo};
        ActivarVentana(form.get(), w);
        MenuVentana(w, QString::fromUtf8("Imprimir Liquidación"));
        Esperar([&] { return !preguntas.Asked.isEmpty(); });
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message,
                  QString::fromUtf8("El rango de fechas: 01-01-2026..03-01-2026 no corresponde con un periodo valido para la "
                                    "declaración. ¿Confirma la declaración?"));
    }

    // The quarter's summary as a PDF.
    ActivarVentana(form.get(), w);
    Escribir(w, QStringLiteral("Texto1"), QStringLiteral("Trimestre 1"));
    Esperar([&] { return w->windowTitle().endsWith(QStringLiteral("01-01-2026..31-03-2026")); });
    const QString texto = ImprimirPdf<tax::TqzZEV568R>(w, QStringLiteral("Imprimir Resumen"), QStringLiteral("ZEV568R_resumen"));
    ASSERT_FALSE(texto.isEmpty()) << J(messages);
    // Each book's one invoice of 21 %: base, VAT, no surcharge, the VAT as
    // the total of quotas and base plus VAT as the total; the books' totals
    // below them.
    for (const char* linea : {"Periodo: 01-01-2026..31-03-2026", "IVA SOPORTADO", "IVA REPERCUTIDO",
                              "21,00 General 500,00 105,00 0,00 0,00 105,00 605,00", "TOTALES 500,00 105,00 0,00 105,00 605,00",
                              "21,00 General 1.000,00 210,00 0,00 0,00 210,00 1.210,00",
                              "TOTALES 1.000,00 210,00 0,00 210,00 1.210,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linea))) << linea << "\n" << texto.toStdString();
    EXPECT_LT(texto.indexOf(QStringLiteral("IVA SOPORTADO")), texto.indexOf(QStringLiteral("TOTALES 500,00")));
    EXPECT_LT(texto.indexOf(QStringLiteral("TOTALES 500,00")), texto.indexOf(QStringLiteral("IVA REPERCUTIDO")));

    // The program's design file (the settlement's shipped designs) beside
    // a changed design of the window and a user's layout of a grid.
    QTemporaryDir programa;
    {
        QByteArray cuerpo;
        for (const char* fichero : {"ZEV568.xml", "ZEV568L.xml", "ZEV568R.xml"}) {
            QFile f(QStringLiteral(KX_DATA_FOLDER "/designs/") + QString::fromLatin1(fichero));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fichero;
            const QByteArray t = f.readAll();
            const qsizetype desde = t.indexOf("<VavazModule "), hasta = t.lastIndexOf("</VavazModules>");
            ASSERT_TRUE(desde > 0 && hasta > desde) << fichero;
            cuerpo += t.mid(desde, hasta - desde);
        }
        QFile todo(programa.filePath(QStringLiteral("VavazModules.xml")));
        ASSERT_TRUE(todo.open(QIODevice::WriteOnly));
        todo.write("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n" + cuerpo + "</VavazModules>\r\n");
    }
    app::SetProgramDataFolder(programa.path());
    TkxDCFormStore disenos(form->Connection());
    TkxDCFormStore::Design original;
    ASSERT_TRUE(disenos.ReadDesign(QStringLiteral("TqzZEV568"), QStringLiteral("Form"), 1, original));
    QString cambiado = original.Object;
    cambiado.replace(QStringLiteral("Module = 'TqzZEV568RC'"), QStringLiteral("Module = 'TqzZEV568SC'"));
    ASSERT_NE(cambiado, original.Object);
    ASSERT_TRUE(disenos.WriteDesign(QStringLiteral("TqzZEV568"), QStringLiteral("Form"), cambiado, 1));
    Exec(QStringLiteral("INSERT INTO _ModulesUser (Empresa, ID, Usr, VarName, V_String) VALUES (%1, 'TqzZEV568SF', %2, "
                        "'Columnas', 'PorcIVA;Base')")
             .arg(e)
             .arg(Session().CurrentUserNumber));
    QPointer<QWidget> abierta(w);
    ActivarVentana(form.get(), w);
    MenuVentana(w, QStringLiteral("Recargar Formularios IVA"));
    Esperar([&] { return !abierta; });
    EXPECT_TRUE(abierta.isNull()) << J(messages);
    TkxDCFormStore::Design recargado;
    ASSERT_TRUE(disenos.ReadDesign(QStringLiteral("TqzZEV568"), QStringLiteral("Form"), 1, recargado));
    EXPECT_EQ(QString(recargado.Object).remove(u'\r').trimmed(), QString(original.Object).remove(u'\r').trimmed());
    EXPECT_EQ(Rows(QStringLiteral("SELECT VarName FROM _ModulesUser WHERE ID = 'TqzZEV568SF'")), QStringList());
    // Opened again: the four grids of the quarter.
    messages.clear();
    w = abrir();
    ASSERT_NE(w, nullptr) << J(messages);
    abierta = w;
    int rejillas = 0;
    Esperar([&] {
        rejillas = 0;
        for (const char* clase : {"TqzZEV568SF", "TqzZEV568RF", "TqzZEV568SC", "TqzZEV568RC"})
            if (abierta && RejillaDe(w, clase)) ++rejillas;
        return rejillas == 4;
    });
    EXPECT_EQ(rejillas, 4) << J(messages);
}

} // namespace
