// The portfolio reports as a user meets them, through the menus, keys and
// clicks only, on a new database whose first company the program made:
// "Cartera > Cobros > Informe Riesgo" ("Riesgo en Cobros") shows the
// customer's pending bills by month, and a double click on the March cell
// opens "Listado de Cartera Cobros" on the account's bills of March;
// "Cartera > Pagos > Informe Pdte. de Pagar" lists the payables with their
// running total and "Informe Previsión" them by month; "Cartera > Informes
// > Cuadre" lists the account whose bills differ from its balance; and
// "Planificación Financiera" runs the bank balance through the bills. The
// windows' pictures are checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxClass.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "support/ui/kxTestShots.h"
#include "treasury/ui/qzCA401.h"
#include "treasury/ui/qzCA428.h"
#include "treasury/ui/qzCA625D.h"
#include "framework/windows/kxDSheet.h"
#include "support/kxTestQuestions.h"

#include <QTest>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PortfolioReportsMenu : public KxDatedMenuWalk {
protected:
    PortfolioReportsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // The customer 43000001 owes 100,00 due in March and 50,00 in April
    // (and has 160,00 of balance); the supplier 40000001 is owed 200,00 in
    // April (balance 200,00 to its credit); the bank 57200001 holds 1.000,00.
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"43000001", "CLIENTE UNO"}, {"40000001", "PROVEEDOR UNO"}, {"57200001", "BANCO UNO"}});
        const struct {
            int numero, cartera;
            const char* cuenta;
            int importe;
            QDate vto;
        } efectos[] = {{1, 0, "43000001", 100, QDate(2026, 3, 15)},
                       {2, 0, "43000001", 50, QDate(2026, 4, 20)},
                       {3, 1, "40000001", 200, QDate(2026, 4, 10)}};
        for (const auto& f : efectos)
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Nombre, Documento, ImporteInicial, ImportePdte, "
                                "FechaVto, Cancelado) VALUES (%1, %2, %3, '%4', 'NOMBRE %4', 'F-%2', %5, %5, %6, 0)")
                     .arg(e)
                     .arg(f.numero)
                     .arg(f.cartera)
                     .arg(QLatin1String(f.cuenta))
                     .arg(f.importe)
                     .arg(Fecha(f.vto)));
        for (const auto& [cuenta, debe, haber] :
             {std::tuple{"43000001", 160, 0}, std::tuple{"40000001", 0, 200}, std::tuple{"57200001", 1000, 0}})
            Exec(QStringLiteral("INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Mes, Debe, Haber) VALUES "
                                "(%1, 2026, 1, '%2', 3, %3, %4)")
                     .arg(e)
                     .arg(QLatin1String(cuenta))
                     .arg(debe)
                     .arg(haber));
    }
    // The report of the menu entry shown with "Visualizar": its preview.
    TkxModuleLReportPreview* Ver(const char* subArea, const char* entrada, const char* titulo, TkxModuleLinesReport** ventana)
    {
        auto* listado = dynamic_cast<TkxModuleLinesReport*>(
            Menu(form.get(), QStringLiteral("Cartera"), QString::fromUtf8(subArea), QString::fromUtf8(entrada)));
        *ventana = listado;
        if (!listado) {
            ADD_FAILURE() << "no report window " << J(messages);
            return nullptr;
        }
        EXPECT_EQ(listado->Title(), QString::fromUtf8(titulo));
        Esperar([listado] { return DelanteConTeclado(listado); });
        Clic(Boton(listado, QStringLiteral("Visualizar")));
        TkxModuleLReportPreview* preview = nullptr;
        Esperar([&] { return (preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) || !messages.isEmpty(); });
        if (!preview || !preview->Viewer()) ADD_FAILURE() << "no preview " << J(messages);
        return preview;
    }
    // The preview's lines that hold the text, cells joined by "|".
    static QStringList Lineas(TkxModuleLReportPreview* preview, const QString& texto)
    {
        QStringList lineas;
        QAbstractItemModel* m = preview->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celdas;
            for (int c = 0; c < m->columnCount(); ++c) celdas << m->index(r, c).data().toString().trimmed();
            if (celdas.join(u'|').contains(texto)) lineas << celdas.join(u'|');
        }
        return lineas;
    }
    void Cerrar(TkxModuleLReportPreview* preview, TkxModuleLinesReport* listado)
    {
        if (preview) CerrarVentana(form.get(), preview);
        if (listado) CerrarVentana(form.get(), listado);
    }
};

TEST_F(PortfolioReportsMenu, RiskForecastPaymentsReconciliationAndPlanAreRunFromTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    TkxModuleLinesReport* listado = nullptr;
    TkxModuleLReportPreview* preview = nullptr;
    // "Listado de Pagos": the payable with its running total.
    preview = Ver("Pagos", "Informe Pdte. de Pagar", "Listado de Pagos", &listado);
    ASSERT_NE(preview, nullptr);
    const QStringList pagos = Lineas(preview, QStringLiteral("|F-"));
    ASSERT_EQ(pagos.size(), 1) << J(pagos);
    EXPECT_TRUE(pagos[0].startsWith(QStringLiteral("3|F-3|10-04-2026|200,00|200,00"))) << J(pagos);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("ca420_walk_pagos.png")), {QStringLiteral("200,00")});
    Cerrar(preview, listado);

    // "Previsión de Pagos": the supplier's 200,00 in April.
    preview = Ver("Pagos", "Informe Previsión", "Previsión de Pagos", &listado);
    ASSERT_NE(preview, nullptr);
    const QStringList prevision = Lineas(preview, QStringLiteral("40000001"));
    ASSERT_EQ(prevision.size(), 1) << J(prevision);
    EXPECT_TRUE(prevision[0].endsWith(QStringLiteral("|200,00|200,00"))) << J(prevision);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("ca425_walk_prevision.png")), {QStringLiteral("200,00")});
    Cerrar(preview, listado);

    // "Cuadre Cartera con Cuentas": the customer's 150,00 of bills against
    // 160,00 of balance; the supplier matches and is left out.
    preview = Ver("Informes", "Cuadre", "Cuadre Cartera con Cuentas", &listado);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(J(Lineas(preview, QStringLiteral("4000000"))), "");
    // The bank is neither a customer nor a supplier.
    EXPECT_EQ(J(Lineas(preview, QStringLiteral("57200001"))), "");
    const QStringList cuadre = Lineas(preview, QStringLiteral("43000001"));
    ASSERT_EQ(cuadre.size(), 1) << J(cuadre);
    EXPECT_TRUE(cuadre[0].endsWith(QStringLiteral("|150,00|160,00|10,00"))) << J(cuadre);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("ca426_walk_cuadre.png")), {QStringLiteral("10,00")});
    Cerrar(preview, listado);

    // "Planifcación Financiera": the bank's 1.000,00, less 200,00 on 10
    // April, plus 100,00 and 50,00 of the customer.
    preview = Ver("Informes", "Planificación Financiera", "Planifcación Financiera", &listado);
    ASSERT_NE(preview, nullptr);
    const QStringList banco = Lineas(preview, QStringLiteral("BANCO UNO"));
    ASSERT_EQ(banco.size(), 1) << J(banco);
    EXPECT_TRUE(banco[0].endsWith(QStringLiteral("|1.000,00"))) << J(banco);
    const QStringList plan = Lineas(preview, QStringLiteral("NOMBRE"));
    ASSERT_EQ(plan.size(), 3) << J(plan);
    EXPECT_TRUE(plan[0].startsWith(QStringLiteral("15-03-2026|43000001"))) << J(plan);
    EXPECT_TRUE(plan[0].endsWith(QStringLiteral("|1.100,00"))) << J(plan);
    EXPECT_TRUE(plan[1].endsWith(QStringLiteral("|900,00"))) << J(plan);
    EXPECT_TRUE(plan[2].endsWith(QStringLiteral("|950,00"))) << J(plan);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("ca428_walk_plan.png")), {QStringLiteral("1.000,00")});
    // A double click on the customer's March bill opens it, not the bill
    // of another line.
    QString efecto;
    KxWhenShown<treasury::TqzCA601>(form.get(), [&](treasury::TqzCA601* w) {
        Esperar([w] { return DelanteConTeclado(w); });
        efecto = w->Title() + u'|' + Muestra(w, QStringLiteral("Numero"));
        w->close();
    });
    {
        TLineReportGrid* grid = preview->Viewer()->Grid();
        QAbstractItemModel* m = grid->model();
        int fila = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString().trimmed() == QStringLiteral("15-03-2026")) fila = r;
        ASSERT_GE(fila, 0);
        const QModelIndex index = m->index(fila, 2);
        grid->scrollTo(index);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    Esperar([&] { return !efecto.isEmpty(); }, 6000);
    EXPECT_EQ(efecto, QStringLiteral("Efecto a Cobrar|1")) << J(messages);
    ActivarVentana(form.get(), preview);
    Cerrar(preview, listado);

    // "Riesgo en Cobros": 100,00 in March, 50,00 in April, 150,00 in all.
    preview = Ver("Cobros", "Informe Riesgo", "Riesgo en Cobros", &listado);
    ASSERT_NE(preview, nullptr);
    const QStringList riesgo = Lineas(preview, QStringLiteral("43000001"));
    ASSERT_EQ(riesgo.size(), 1) << J(riesgo);
    EXPECT_TRUE(riesgo[0].endsWith(QStringLiteral("|100,00|50,00|150,00"))) << J(riesgo);
    KxSaveCheckedShot(preview, KxTestFilePath(QStringLiteral("ca625_walk_riesgo.png")), {QStringLiteral("150,00")});
    // A double click on the March cell: the list of the account's bills of March.
    QString abierto;
    KxWhenShown<treasury::TqzCA625D>(form.get(), [&](treasury::TqzCA625D* w) {
        QStringList filtros;
        for (int i = 0; i < w->GetFieldFilters().Count(); ++i)
            filtros << w->GetFieldFilters()[i]->FieldName + u'=' + w->GetFieldFilters()[i]->Expression;
        abierto = w->Title() + u'|' + filtros.join(u'|');
        KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca625d_walk_detalle.png")));
        w->close();
    });
    {
        TLineReportGrid* grid = preview->Viewer()->Grid();
        QAbstractItemModel* m = grid->model();
        int fila = -1, columna = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString().trimmed() == QStringLiteral("43000001")) fila = r;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(fila, c).data().toString().trimmed() == QStringLiteral("100,00")) columna = c;
        ASSERT_GE(fila, 0);
        ASSERT_GE(columna, 0);
        const QModelIndex index = m->index(fila, columna);
        grid->scrollTo(index);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    Esperar([&] { return !abierto.isEmpty(); }, 6000);
    EXPECT_EQ(abierto.toStdString(), "Listado de Cartera Cobros|Cuenta=43000001|FechaVto=01-03-2026..31-03-2026|Cancelado=0")
        << J(messages);
    Cerrar(preview, listado);
}

} // namespace

namespace {

// "Planificación Financiera": the option "Detalle" (Ctrl+Enter on its row)
// opens "Pagos / Cobros Periódicos" with the five default items; "Acciones
// > Restablecer Cuentas por Defecto" asks first; the rows go back to the
// report.
TEST_F(PortfolioReportsMenu, ThePeriodicItemsAreEditedFromThePlansOptions)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    auto* listado = dynamic_cast<TkxModuleLinesReport*>(
        Menu(form.get(), QStringLiteral("Cartera"), QStringLiteral("Informes"), QStringLiteral("Planificación Financiera")));
    ASSERT_NE(listado, nullptr) << J(messages);
    ASSERT_TRUE(Esperar([listado] { return DelanteConTeclado(listado); }));
    QStringList cuentas;
    QStringList preguntas;
    KxWhenShown<treasury::TqzCA428P>(form.get(), [&](treasury::TqzCA428P* w) {
        EXPECT_EQ(w->Title(), QStringLiteral("Pagos / Cobros Periódicos"));
        cuentas = KxFilasRejilla(Rejilla(w), {QStringLiteral("Tipo"), QStringLiteral("Cuenta"), QStringLiteral("Calculo Fecha")});
        KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("ca428p_walk_periodicos.png")), {QStringLiteral("4720")});
        {
            TkxScriptedQuestions si;
            si.Answers = {mrYes};
            MenuVentana(w, QStringLiteral("Restablecer Cuentas por Defecto"));
            for (const auto& a : si.Asked) preguntas << a.Message;
        }
        w->close();
    });
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* detalle = FilaTitulada(listado, QStringLiteral("Detalle"), &hoja);
    ASSERT_NE(detalle, nullptr);
    FilaHoja(hoja, detalle);
    Tecla(Qt::Key_Return, Qt::ControlModifier);
    Esperar([&] { return !cuentas.isEmpty(); }, 6000);
    EXPECT_EQ(J(cuentas), "Saldo Cuenta|4720|Impuestos Trimestral|Saldo Cuenta|4770|Impuestos Trimestral|Saldo Cuenta|4751|"
                          "Impuestos Trimestral|Saldo Cuenta|4650|Fin Mes actual|Saldo Cuenta|4760|Fin Mes actual")
        << J(messages);
    EXPECT_EQ(J(preguntas), "¿Desea restablecer las cuentas por defecto?");
    CerrarVentana(form.get(), listado);
}

} // namespace
