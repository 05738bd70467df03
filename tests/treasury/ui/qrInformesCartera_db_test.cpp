// The portfolio reports run to a text file, once per backend, on a few
// bills whose sums are worked out by hand:
// - "Riesgo en Cobros" by months: one line per account, a column per month
//   found, "Total" their sum; cancelled and payable bills left out; a cell
//   of March drills into the account's bills of March, "Total" into all of
//   them;
// - "Listado de Pagos": the payables only, "Acumulado" running down;
// - "Cuadre Cartera con Cuentas": an account whose balance matches its
//   bills left out with "Solo Descuadres", one whose payable offsets part of
//   its receivable listed with the difference;
// - "Planifcación Financiera": the bank balance opening the running
//   balance, the bills of both portfolios in due-date order, a periodic
//   payment of 500,00 lowering it, an unpaid bill only with "Incluir
//   Impagados".
#include "accounting/accountingSchema.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/salesSchema.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestMainWindow.h"
#include "treasury/ui/qrCACuadre.h"
#include "treasury/ui/qrEstadistica.h"
#include "treasury/ui/qzCA420.h"
#include "treasury/ui/qzCA428.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class InformesCartera : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        // Purchases after the warehouses, products and payment methods its
        // documents name.
        return masters::MastersTables() + products::ProductsTables() + accounting::AccountingTables() + sales::SalesTables() +
               portfolio::PortfolioTables() + purchases::PurchasesTables();
    }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &treasury::UiLibrary()}; }

    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("0.00");
        Session().CurrentCompany = 1;
    }
    void Efecto(int numero, int cartera, const char* cuenta, int importe, const QDate& vto, int cancelado = 0, int situacion = 0)
    {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, Nombre, ImporteInicial, ImportePdte, "
                            "Cancelado, Situacion, FechaVto) VALUES (1, %1, %2, 'D-%1', '%3', 'NOMBRE %3', %4, %4, %5, %6, '%7')")
                 .arg(numero)
                 .arg(cartera)
                 .arg(QString::fromLatin1(cuenta))
                 .arg(importe)
                 .arg(cancelado)
                 .arg(situacion)
                 .arg(vto.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")));
    }
    void Saldo(const char* cuenta, int debe, int haber)
    {
        Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) SELECT 1, 2024, 0 WHERE NOT EXISTS "
                            "(SELECT 1 FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2024)"));
        Exec(QStringLiteral("INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Mes, Debe, Haber) VALUES "
                            "(1, 2024, 1, '%1', 3, %2, %3)")
                 .arg(QString::fromLatin1(cuenta))
                 .arg(debe)
                 .arg(haber));
    }
    // The report's lines that contain one of the marks, blanks folded.
    QStringList Lineas(TkxQueryLineReport& report, const QStringList& marcas)
    {
        const QString path = dir.filePath(QStringLiteral("informe%1.txt").arg(++m_run));
        report.Output = TkxLineReportOutput::lroTextFile;
        report.ExportFileName = path;
        try {
            report.Execute();
        } catch (const EAbort&) {
            return {QStringLiteral("stopped")};
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("no file")};
        QStringList lineas;
        for (const QString& texto : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString linea = texto.simplified();
            bool marcada = false;
            for (const QString& m : marcas) marcada = marcada || linea.contains(m);
            if (marcada) lineas << linea;
        }
        return lineas;
    }
    QTemporaryDir dir;
    int m_run = 0;
};

std::string J(const QStringList& l) { return l.join(QStringLiteral(" / ")).toStdString(); }

TEST_F(InformesCartera, RiskByMonthOneLinePerAccountAndItsDrillDown)
{
    Efecto(1, 0, "43000001", 100, QDate(2024, 3, 15));
    Efecto(2, 0, "43000001", 50, QDate(2024, 3, 31));
    Efecto(3, 0, "43000001", 25, QDate(2024, 5, 1));
    Efecto(4, 0, "43000002", 70, QDate(2024, 5, 20));
    Efecto(5, 0, "43000002", 999, QDate(2024, 4, 20), 1);
    Efecto(6, 1, "43000002", 888, QDate(2024, 4, 20));
    treasury::TqrEstadistica report(nullptr, conn.get());
    report.SetCartera(0);
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Cuenta"), QStringLiteral("Efectos"));
    EXPECT_EQ(J(Lineas(report, {QStringLiteral("4300000")})), "43000001 150 25 175 / 43000002 0 70 70") ;
    EXPECT_EQ(report.Periodos(), (QStringList{QStringLiteral("2024/ 3"), QStringLiteral("2024/ 5")}));

    QStringList filtros;
    for (const auto& f : report.FiltrosDetalle(QStringLiteral("43000001"), QStringLiteral("2024/ 3")))
        filtros << f.Tabla + u'.' + f.Campo + u'=' + f.Texto;
    EXPECT_EQ(J(filtros), "Efectos.Cuenta=43000001 / Efectos.FechaVto=01-03-2024..31-03-2024 / Efectos.Cancelado=0");
    // The report's own active filters go first; with "Incluir Cancelados"
    // the list is not restricted to the pending bills.
    report.Filters.Add(QStringLiteral("Efectos"), QStringLiteral("Documento"))->Expression = QStringLiteral("D-*");
    report.Options.FindByName(QStringLiteral("IncluirCancelados"))->SetValue(Variant(true));
    filtros.clear();
    for (const auto& f : report.FiltrosDetalle(QStringLiteral("43000001"), QStringLiteral("2024/ 5")))
        filtros << f.Tabla + u'.' + f.Campo + u'=' + f.Texto;
    EXPECT_EQ(J(filtros), "Efectos.Documento=D-* / Efectos.Cuenta=43000001 / Efectos.FechaVto=01-05-2024..31-05-2024");
    // Cancelled bill 5 now counts: 43000002 has 999,00 in April.
    EXPECT_EQ(J(Lineas(report, {QStringLiteral("4300000")})), "43000001 150 0 25 175 / 43000002 0 999 70 1069");
    report.Filters.Delete(report.Filters.Count() - 1);
    report.Options.FindByName(QStringLiteral("IncluirCancelados"))->SetValue(Variant(false));
    // A cell outside the periods ("Total", the account): no date.
    QList<treasury::TqrEstadistica::TFiltro> abiertos;
    int cartera = -1;
    report.AbrirDetalle = [&](int c, const QList<treasury::TqrEstadistica::TFiltro>& f) {
        cartera = c;
        abiertos = f;
    };
    report.DrillDown(QStringLiteral("43000002"));
    EXPECT_EQ(cartera, 0);
    ASSERT_EQ(abiertos.size(), 2);
    EXPECT_EQ(abiertos[0].Texto, QStringLiteral("43000002"));
    EXPECT_EQ(abiertos[1].Campo, QStringLiteral("Cancelado"));

    // "Previsión de Pagos" by quarters: the payable of 888,00 in the second.
    report.SetCartera(1);
    report.Options.FindByName(QStringLiteral("IntervaloPeriodos"))->SetValue(Variant(3));
    EXPECT_EQ(J(Lineas(report, {QStringLiteral("4300000")})), "43000002 888 888");
    EXPECT_EQ(report.Periodos(), QStringList{QStringLiteral("2024/ 2")});
}

TEST_F(InformesCartera, ThePaymentsListRunsItsTotalDownThePayables)
{
    Efecto(1, 1, "40000001", 100, QDate(2024, 3, 15));
    Efecto(2, 0, "43000001", 50, QDate(2024, 3, 20));
    Efecto(3, 1, "40000002", 30, QDate(2024, 4, 1));
    Efecto(4, 1, "40000002", 7, QDate(2024, 4, 2), 1);
    treasury::qzCA420::TqrEfectos report(nullptr, conn.get());
    report.DesignColumns.Delete(0);
    EXPECT_EQ(J(Lineas(report, {QStringLiteral("D-")})), "D-1 15-03-2024 100 100 / D-3 01-04-2024 30 130");
}

TEST_F(InformesCartera, TheReconciliationListsTheAccountsThatDoNotMatch)
{
    // 43000001: balance 300,00, bills of 300,00 and a payable of 50,00 on
    // the same account: 250,00 in the portfolio, 50,00 of difference.
    // 43000002: balance 80,00 and its bill of 80,00: it matches.
    // 40000001: a supplier owed 120,00 with its bill of 100,00.
    Saldo("43000001", 300, 0);
    Saldo("43000002", 100, 20);
    Saldo("40000001", 0, 120);
    // The bank is no customer nor supplier: left out.
    Saldo("57000001", 500, 0);
    Efecto(1, 0, "43000001", 200, QDate(2024, 3, 15));
    Efecto(2, 0, "43000001", 100, QDate(2024, 4, 15));
    Efecto(3, 1, "43000001", 50, QDate(2024, 4, 15));
    Efecto(4, 0, "43000002", 80, QDate(2024, 4, 15));
    Efecto(5, 1, "40000001", 100, QDate(2024, 4, 15));
    Efecto(6, 0, "43000002", 500, QDate(2024, 4, 15), 1);
    for (const char* cuenta : {"43000001", "43000002", "40000001", "57000001"})
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', 'CUENTA %1')").arg(QString::fromLatin1(cuenta)));
    treasury::TqrCACuadre report(nullptr, conn.get());
    const QStringList marcas{QStringLiteral("CUENTA")};
    EXPECT_EQ(J(Lineas(report, marcas)), "40000001 CUENTA 40000001 -100 -120 -20 / 43000001 CUENTA 43000001 250 300 50");
    report.Options.FindByName(QStringLiteral("SoloDescuadres"))->SetValue(Variant(false));
    EXPECT_EQ(J(Lineas(report, marcas)), "40000001 CUENTA 40000001 -100 -120 -20 / 43000001 CUENTA 43000001 250 300 50 / "
                                         "43000002 CUENTA 43000002 80 80 0");

    // A customer with a balance and no bills: listed, unless only the
    // accounts with bills are asked for.
    Saldo("43000003", 70, 0);
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000003', 'CUENTA 43000003')"));
    report.Options.FindByName(QStringLiteral("SoloDescuadres"))->SetValue(Variant(true));
    EXPECT_EQ(J(Lineas(report, marcas)), "40000001 CUENTA 40000001 -100 -120 -20 / 43000001 CUENTA 43000001 250 300 50 / "
                                         "43000003 CUENTA 43000003 0 70 70");
    report.Options.FindByName(QStringLiteral("SoloCuentasConCartera"))->SetValue(Variant(true));
    EXPECT_EQ(J(Lineas(report, marcas)), "40000001 CUENTA 40000001 -100 -120 -20 / 43000001 CUENTA 43000001 250 300 50");

    // Entries in the draft: the question; No stops without a report.
    Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado) VALUES (1, 2024, 1, 0)"));
    TkxScriptedQuestions no;
    no.Answers = {mrNo};
    EXPECT_EQ(J(Lineas(report, marcas)), "stopped");
    ASSERT_EQ(no.Asked.size(), 1);
    EXPECT_TRUE(no.Asked[0].Message.startsWith(QStringLiteral("ATENCIÓN: Hay Asientos en el Borrador")));
    EXPECT_TRUE(no.Asked[0].Message.endsWith(QStringLiteral("\n\n¿Desea continuar con el informe?")));
}

TEST_F(InformesCartera, ThePlanRunsTheBalanceFromTheBanksThroughBillsAndPeriodicItems)
{
    Saldo("57200001", 1000, 0);
    Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '57200001', 'BANCO UNO')"));
    Efecto(1, 0, "43000001", 300, QDate(2024, 5, 10));
    Efecto(2, 1, "40000001", 200, QDate(2024, 4, 10));
    Efecto(3, 0, "43000002", 40, QDate(2024, 4, 20), 0, 1);
    treasury::TQueryReport report(nullptr, conn.get());
    // One payment of 500,00 on 15 April 2024, typed.
    report.PagosPeriodicos = QStringLiteral(
        "{\"DataSet\":[{\"Tipo\":\"1\",\"Cuenta\":\"\",\"Descripcion\":\"ALQUILER\",\"PagoCobro\":\"1\",\"Importe\":\"500,00\","
        "\"Liquidacion\":\"0\",\"Fecha\":\"2024-04-15 00:00:00\"}]}");
    const QStringList marcas{QStringLiteral("BANCO"), QStringLiteral("NOMBRE"), QStringLiteral("ALQUILER")};
    EXPECT_EQ(J(Lineas(report, marcas)), "57200001 BANCO UNO 1000 0 0 1000 / 10-04-2024 40000001 NOMBRE 40000001 -200 0 200 800 / "
                                         "15-04-2024 ALQUILER -500 0 500 300 / 10-05-2024 43000001 NOMBRE 43000001 300 300 0 600");
    report.Options.FindByName(QStringLiteral("IncluirImpagados"))->SetValue(Variant(true));
    report.Options.FindByName(QStringLiteral("CuentasBancos"))->SetValue(Variant(QString()));
    EXPECT_EQ(J(Lineas(report, marcas)), "10-04-2024 40000001 NOMBRE 40000001 -200 0 200 -200 / 15-04-2024 ALQUILER -500 0 500 -700 / "
                                         "20-04-2024 43000002 NOMBRE 43000002 40 40 0 -660 / "
                                         "10-05-2024 43000001 NOMBRE 43000001 300 300 0 -360");

    // A stored value that cannot be read: the warning, and the default items.
    report.PagosPeriodicos = QStringLiteral("{\"DataSet\": [ roto");
    TkxScriptedQuestions avisos;
    const QStringList defecto = Lineas(report, {QStringLiteral(" 4720 "), QStringLiteral(" 4770 "), QStringLiteral(" 4751 "),
                                                QStringLiteral(" 4650 "), QStringLiteral(" 4760 ")});
    ASSERT_EQ(avisos.Asked.size(), 1);
    EXPECT_TRUE(avisos.Asked[0].Message.startsWith(QStringLiteral("No se han podido leer los pagos / cobros periódicos"))) << avisos.Asked[0].Message.toStdString();
    EXPECT_EQ(defecto.size(), 5) << J(defecto);
}

} // namespace
