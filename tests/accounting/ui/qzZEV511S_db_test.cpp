// The monthly balances of an account and the balance drill-down on both
// backends, offscreen. An account in two open years (the first 2026, the
// second 2025, as the statement opens it) with an opening entry, months with
// amounts in one year only, a draft and a closing entry that never show;
// the table in balance, debit and credit; the walk over the chart; the
// filters a double click gives "Detalle Saldo" (March has amounts only in
// the second year); the running balance of the drill-down, reset at each
// group; and the trial balance of a range of periods, printed with "Solo
// Totales". Every expected figure was worked out by hand from the entries
// below. Pictures of both windows and of the printed trial balance are
// saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/nurSaldos.h"
#include "accounting/qzAsientosEdicion.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV511S.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/ui/qzZEV541D.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSchema.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModInputUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMap>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace {

using accounting::TqrZEVBalancesDrillDown;
using accounting::TqzZEV511S;
using accounting::TqzZEV541D;

class SaldosMensuales : public TkxVentanasContablesTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        TkxVentanasContablesTest::MoreTables(c);
        CreateViews(c, accounting::AccountingViews());
    }
    QString MoreTablesName() const override { return TkxVentanasContablesTest::MoreTablesName() + QStringLiteral(" SaldosMensuales"); }
    void SetUp() override
    {
        MainWindowSize = QSize(1100, 700);
        TkxVentanasContablesTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.Decimales = 2;
        KxAltaEmpresa(*conn, 1, QStringLiteral("Uno"), QStringLiteral("B12345678"));
        for (int year : {2025, 2026})
            Fecha(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                 "VALUES (1, %1, 0, %2, %3)")
                      .arg(year),
                  {QDate(year, 1, 1), QDate(year, 12, 31)});
        const char* cuentas[][2] = {{"4", "Acreedores y deudores"}, {"43", "Clientes"}, {"430", "Clientes"},
                                    {"4300", "Clientes"}, {"43000001", "Ferreteria Lopez"}, {"5", "Cuentas financieras"},
                                    {"57", "Tesoreria"}, {"572", "Bancos"}, {"5720", "Bancos"},
                                    {"57200001", "Banco Uno"}, {"7", "Ventas"}, {"70", "Ventas"},
                                    {"700", "Ventas"}, {"7000", "Ventas"}, {"70000001", "Ventas mercaderias"}};
        for (const auto& c : cuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '%1', '%2')")
                     .arg(QLatin1String(c[0]), QLatin1String(c[1])));

        // 2026, the first year: the opening entry, January, February, and a
        // draft of January that never counts.
        Asiento(2026, 1, 1, 0, QDate(2026, 1, 1), {{"43000001", "D", "300"}, {"57200001", "H", "300"}});
        Asiento(2026, 2, 1, 1, QDate(2026, 1, 15), {{"43000001", "D", "50"}, {"70000001", "H", "50"}});
        Asiento(2026, 3, 1, 2, QDate(2026, 2, 10), {{"57200001", "D", "20"}, {"43000001", "H", "20"}});
        Asiento(2026, 4, 0, 1, QDate(2026, 1, 20), {{"43000001", "D", "999"}, {"70000001", "H", "999"}});
        // 2025, the second year: January, March twice, and the closing entry.
        Asiento(2025, 1, 1, 1, QDate(2025, 1, 10), {{"43000001", "D", "200"}, {"70000001", "H", "200"}});
        Asiento(2025, 2, 1, 3, QDate(2025, 3, 5), {{"43000001", "D", "80.5"}, {"70000001", "H", "80.5"}});
        Asiento(2025, 3, 1, 3, QDate(2025, 3, 20), {{"57200001", "D", "30"}, {"43000001", "H", "30"}});
        Asiento(2025, 4, 1, 13, QDate(2025, 12, 31),
                {{"70000001", "D", "280.5"}, {"43000001", "H", "250.5"}, {"57200001", "H", "30"}});
    }

    struct TLinea {
        const char* cuenta;
        const char* signo;
        const char* importe;
    };
    void Asiento(int ejercicio, int numero, int estado, int mes, const QDate& fecha, std::initializer_list<TLinea> lineas)
    {
        Fecha(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                             "VALUES (1, %1, %2, %3, 1, %4, %5)")
                  .arg(ejercicio)
                  .arg(numero)
                  .arg(estado)
                  .arg(mes),
              {fecha});
        int linea = 10000;
        for (const TLinea& l : lineas) {
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, "
                                "Concepto) VALUES (1, %1, %2, %3, '%4', '%5', %6, 'Asiento %2')")
                     .arg(ejercicio)
                     .arg(numero)
                     .arg(linea)
                     .arg(QLatin1String(l.cuenta), QLatin1String(l.signo), QLatin1String(l.importe)));
            linea += 10000;
        }
    }
    // A statement whose last %n are dates in the dialect's form.
    void Fecha(QString sql, const QList<QDate>& fechas)
    {
        for (const QDate& f : fechas) sql = sql.arg(conn->Dialect().DateTimeLiteral(QDateTime(f, QTime(0, 0))));
        Exec(sql);
    }

    // The monthly window on an account, first year 2026, second 2025.
    TqzZEV511S* AbrirMensual(const QString& cuenta)
    {
        auto* w = dynamic_cast<TqzZEV511S*>(CreateModule(QStringLiteral("TqzZEV511S")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(VariantList{Variant(cuenta), Variant(2026), Variant(2025)});
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static QStringList Filas(TqzZEV511S* w) { return KxFilasSaldosMensuales(w); }
    static QStringList Titulos(TqzZEV511S* w)
    {
        QStringList out;
        QAbstractItemModel* m = w->Grid()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // The drill-down windows open, newest last.
    static QList<TqzZEV541D*> Detalles()
    {
        QList<TqzZEV541D*> out;
        for (QWidget* top : QApplication::allWidgets())
            if (auto* d = dynamic_cast<TqzZEV541D*>(top)) out << d;
        return out;
    }
    static QString Filtro(TqzZEV541D* d, const char* tabla, const char* campo) { return KxFiltroDetalleSaldo(d, tabla, campo); }
    static QStringList Lineas(TqrZEVBalancesDrillDown* report) { return KxLineasDetalleSaldo(report); }
    static void Filtrar(TqzZEV541D* d, const QString& cuenta, const QString& ejercicio, const QString& mes) { KxFiltrarDetalleSaldo(d, cuenta, ejercicio, mes); }
    static void AgruparPorCuenta(TqrZEVBalancesDrillDown* r) { KxAgruparDetallePorCuenta(r); }
    static void Ver(TqzZEV541D* d) { KxVerDetalleSaldo(d); }
    static void CerrarVista(TqzZEV541D* d) { KxCerrarVistaDetalleSaldo(d); }
};

// ------------------------------------------------------------ the monthly table

TEST_F(SaldosMensuales, TheTableComparesTheTwoYearsMonthByMonthInEachKind)
{
    TqzZEV511S* w = AbrirMensual(QStringLiteral("43000001"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Saldos Mensuales"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Ferreteria Lopez"))) << w->windowTitle().toStdString();
    const QStringList vacios = {"abril||||", "mayo||||", "junio||||", "julio||||", "agosto||||", "septiembre||||",
                                "octubre||||", "noviembre||||", "diciembre||||", "||||"};
    struct Caso {
        QAction* accion;
        const char* tipo;
        const char* prefijo;
        QStringList filas; // Inicial, blank, enero, febrero, marzo; then TOTALES
    };
    const Caso casos[] = {
        // Opening 300 only in 2026; January 50 against 200; February -20
        // only in 2026; March 80.50 - 30 only in 2025; the closing entry of
        // 2025 (-250.50) neither shown nor totalled, nor the draft of 2026.
        {w->actSaldo, "S", "Saldo ",
         {"Inicial|300,00||300,00|0,00", "||||", "enero|50,00|200,00|-150,00|-75,00", "febrero|-20,00||-20,00|0,00",
          "marzo||50,50|-50,50|-100,00", "TOTALES|330,00|250,50|79,50|31,7365"}},
        {w->actDebe, "D", "Debe ",
         {"Inicial|300,00||300,00|0,00", "||||", "enero|50,00|200,00|-150,00|-75,00", "febrero|0,00||0,00|0,00",
          "marzo||80,50|-80,50|-100,00", "TOTALES|350,00|280,50|69,50|24,7772"}},
        {w->actHaber, "H", "Haber ",
         {"Inicial|0,00||0,00|0,00", "||||", "enero|0,00|0,00|0,00|0,00", "febrero|20,00||20,00|0,00",
          "marzo||30,00|-30,00|-100,00", "TOTALES|20,00|30,00|-10,00|-33,3333"}},
    };
    // Debit first, so that the balance is a recomputation too.
    for (int i : {1, 2, 0}) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.tipo);
        c.accion->trigger();
        QApplication::processEvents();
        EXPECT_EQ(w->Tipo(), QLatin1String(c.tipo));
        EXPECT_EQ((QList<bool>{w->actSaldo->isChecked(), w->actDebe->isChecked(), w->actHaber->isChecked()}),
                  (QList<bool>{i == 0, i == 1, i == 2}));
        const QString prefijo = QLatin1String(c.prefijo);
        EXPECT_EQ(Titulos(w), (QStringList{QStringLiteral("Mes"), prefijo + QStringLiteral("2026"), prefijo + QStringLiteral("2025"),
                                           QStringLiteral("Diferencia"), QStringLiteral("% Desv.")}));
        EXPECT_EQ(Filas(w), c.filas.mid(0, 5) + vacios + c.filas.mid(5));
    }

    w->SubWindow()->resize(620, 520);
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(w->SubWindow());
    const QString file = KxTestFilePath(QStringLiteral("zev511s_saldos_mensuales.png"));
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    EXPECT_EQ(KxCellsShownProblems(shot, w->SubWindow(), w->Grid(), {2, 15}, {0, 1, 2, 3, 4}), QString());
}

// The navigation commands walk the chart in code order (groups included)
// and the table follows; past the last account it stays.
TEST_F(SaldosMensuales, TheNavigationWalksTheChartAndTheTableFollows)
{
    TqzZEV511S* w = AbrirMensual(QStringLiteral("43000001"));
    ASSERT_NE(w, nullptr);
    const auto primeraYTotal = [&] {
        const QStringList f = Filas(w);
        return QStringList{w->Cuenta(), f.value(0), f.value(15)};
    };
    w->ExecuteCommand(9); // next
    // Group 5 in 2026: the opening -300 and February's 20; in 2025 March's 30.
    EXPECT_EQ(primeraYTotal(), (QStringList{"5", "Inicial|-300,00||-300,00|0,00", "TOTALES|-280,00|30,00|-310,00|-1.033,3333"}));
    w->ExecuteCommand(10); // last
    EXPECT_EQ(primeraYTotal(), (QStringList{"70000001", "Inicial||||", "TOTALES|-50,00|-280,50|230,50|-82,1747"}));
    w->ExecuteCommand(9); // past the end: a beep, the same account
    EXPECT_EQ(w->Cuenta(), QStringLiteral("70000001"));
    w->ExecuteCommand(7); // first
    EXPECT_EQ(primeraYTotal(), (QStringList{"4", "Inicial|300,00||300,00|0,00", "TOTALES|330,00|250,50|79,50|31,7365"}));
    w->ExecuteCommand(8); // prior of the first
    EXPECT_EQ(w->Cuenta(), QStringLiteral("4"));
}

// ------------------------------------------------------------ drilling down

// A double click opens "Detalle Saldo" on the account followed by "*", the
// year of the column that has the amount and the row's month.
TEST_F(SaldosMensuales, ADoubleClickDrillsIntoTheYearWithTheAmountAndTheMonth)
{
    TqzZEV511S* w = AbrirMensual(QStringLiteral("43000001"));
    ASSERT_NE(w, nullptr);
    const struct {
        int fila;
        const char* ejercicio;
        const char* mes;
    } casos[] = {
        {0, "2026", "0"},  // "Inicial": the opening entries
        {2, "2026", "1"},  // amounts in both years: the first
        {3, "2026", "2"},  // only in the first year
        {4, "2025", "3"},  // March: only in the second year
        {5, "2026", "4"},  // no amount at all: the first
        {1, "2026", ""},   // the blank row: no month
        {15, "2026", ""},  // "TOTALES": no month
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fila);
        const QList<TqzZEV541D*> antes = Detalles();
        w->saldos->DataSet()->SetRecNo(c.fila + 1);
        w->GridDblClick();
        QApplication::processEvents();
        TqzZEV541D* d = nullptr;
        for (TqzZEV541D* o : Detalles())
            if (!antes.contains(o)) d = o;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Title(), QStringLiteral("Detalle Saldo"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Filtro(d, "ZEVCuentas", "Cuenta"), QStringLiteral("43000001*"));
        EXPECT_EQ(Filtro(d, "ZEVAsientosCab", "Ejercicio"), QLatin1String(c.ejercicio));
        EXPECT_EQ(Filtro(d, "ZEVAsientosCab", "Mes"), QLatin1String(c.mes));
    }
}

// March has amounts only in 2025: the drill-down lists the two posted
// lines of the account in March 2025 with their running balance.
TEST_F(SaldosMensuales, TheMarchDrillDownListsThePostedLinesOfTheSecondYear)
{
    TqzZEV511S* w = AbrirMensual(QStringLiteral("43000001"));
    ASSERT_NE(w, nullptr);
    w->saldos->DataSet()->SetRecNo(5); // marzo
    w->GridDblClick();
    QApplication::processEvents();
    ASSERT_EQ(Detalles().size(), 1);
    TqzZEV541D* d = Detalles().first();
    Ver(d);
    EXPECT_EQ(Lineas(d->report),
              (QStringList{"D|43000001|80,50||80,50", "D|43000001||30,00|50,50", "T|TOTALES|80,50|30,00|50,50"}));
    CerrarVista(d);
}

// Grouped by account, the running balance starts again with every account
// and each total carries the balance of its account; the end total that of
// the whole report. 2026, every period, posted entries only.
TEST_F(SaldosMensuales, TheRunningBalanceStartsAgainAtEachGroup)
{
    auto* d = Open<TqzZEV541D>(QStringLiteral("TqzZEV541D"));
    ASSERT_NE(d, nullptr);
    Filtrar(d, QStringLiteral("*"), QStringLiteral("2026"), QString());
    AgruparPorCuenta(d->report);
    Ver(d);
    EXPECT_EQ(Lineas(d->report), (QStringList{
                                     "G|43000001 - Ferreteria Lopez",
                                     "D|43000001|300,00||300,00",
                                     "D|43000001|50,00||350,00",
                                     "D|43000001||20,00|330,00",
                                     "T|43000001 - Ferreteria Lopez|350,00|20,00|330,00",
                                     "G|57200001 - Banco Uno",
                                     "D|57200001||300,00|-300,00",
                                     "D|57200001|20,00||-280,00",
                                     "T|57200001 - Banco Uno|20,00|300,00|-280,00",
                                     "G|70000001 - Ventas mercaderias",
                                     "D|70000001||50,00|-50,00",
                                     "T|70000001 - Ventas mercaderias||50,00|-50,00",
                                     "T|TOTALES|370,00|370,00|",
                                 }));
    CerrarVista(d);

    // Without groups the balance runs over the whole report.
    d->report->GroupBy.Clear();
    d->report->GroupByShow.Clear();
    Filtrar(d, QStringLiteral("43*"), QStringLiteral("2026"), QStringLiteral("0..1"));
    Ver(d);
    EXPECT_EQ(Lineas(d->report), (QStringList{"D|43000001|300,00||300,00", "D|43000001|50,00||350,00", "T|TOTALES|350,00||350,00"}));
    CerrarVista(d);
}

// The trial balance of a range of periods: every account (or a group's)
// with its debit, credit and balance, the lines themselves left out.
TEST_F(SaldosMensuales, TheTrialBalanceOfARangeOfPeriods)
{
    auto* d = Open<TqzZEV541D>(QStringLiteral("TqzZEV541D"));
    ASSERT_NE(d, nullptr);
    AgruparPorCuenta(d->report);
    d->report->Options.FindByName(QStringLiteral("SoloTotales"))->SetValue(Variant(true));
    const struct {
        const char* cuenta;
        const char* ejercicio;
        const char* meses;
        QStringList esperado;
    } casos[] = {
        // January to March 2025, the closing entry of period 13 left out.
        {"*", "2025", "1..3",
         {"T|43000001 - Ferreteria Lopez|280,50|30,00|250,50", "T|57200001 - Banco Uno|30,00||30,00",
          "T|70000001 - Ventas mercaderias||280,50|-280,50", "T|TOTALES|310,50|310,50|"}},
        // A group: its one account (one group, so no end total).
        {"4*", "2025", "1..3", {"T|43000001 - Ferreteria Lopez|280,50|30,00|250,50"}},
        // The opening and January 2026; the draft of January left out.
        {"*", "2026", "0..1",
         {"T|43000001 - Ferreteria Lopez|350,00||350,00", "T|57200001 - Banco Uno||300,00|-300,00",
          "T|70000001 - Ventas mercaderias||50,00|-50,00", "T|TOTALES|350,00|350,00|"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + c.ejercicio + " " + c.meses);
        Filtrar(d, QLatin1String(c.cuenta), QLatin1String(c.ejercicio), QLatin1String(c.meses));
        Ver(d);
        EXPECT_EQ(Lineas(d->report), c.esperado);
        if (QLatin1String(c.cuenta) == QLatin1String("*") && QLatin1String(c.ejercicio) == QLatin1String("2025")) {
            auto* preview = dynamic_cast<TkxModuleLReportPreview*>(d->report->Preview());
            ASSERT_NE(preview, nullptr);
            preview->SubWindow()->resize(900, 320);
            QApplication::processEvents();
            const QString file = KxTestFilePath(QStringLiteral("zev541d_balance.png"));
            EXPECT_TRUE(KxSaveCheckedShot(preview->SubWindow(), file)) << file.toStdString();
        }
        CerrarVista(d);
    }

    // Printed to a PDF: one line per account with its three figures.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("balance.pdf"));
    d->RunFileDialog = [&](TkxReportFileDialog& dlg) {
        dlg.FileName = pdf;
        return true;
    };
    Filtrar(d, QStringLiteral("*"), QStringLiteral("2025"), QStringLiteral("1..3"));
    d->StartRun(int(TkxLineReportOutput::lroPDF));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << asked.join(u'|').toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString impreso = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* cifra : {"250,50", "-280,50", "310,50"})
        EXPECT_TRUE(impreso.contains(QLatin1String(cifra))) << cifra << "\n" << impreso.toStdString();
    EXPECT_FALSE(impreso.contains(QStringLiteral("Asiento 2"))) << impreso.toStdString(); // no detail line
    QProcess png;
    const QString base = KxTestFilePath(QStringLiteral("zev541d_balance_print.png")).chopped(4);
    png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                           QStringLiteral("-singlefile"), pdf, base});
    png.waitForFinished(60000);
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".png")));
}

// A line of the journal opens its entry window (TqzZEV521) on the line's
// key; a total opens nothing.
TEST_F(SaldosMensuales, ADetailLineOpensItsEntry)
{
    auto* d = Open<TqzZEV541D>(QStringLiteral("TqzZEV541D"));
    ASSERT_NE(d, nullptr);
    Filtrar(d, QStringLiteral("43000001"), QStringLiteral("2025"), QStringLiteral("3"));
    Ver(d);
    TLineReport* e = d->report->Engine();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(static_cast<bool>(e->OnDrillDown));
    const Variant clave(VariantList{Variant(2025), Variant(2), Variant(10000)});
    TLineReportBand total(e, 99);
    const auto abiertos = [this] {
        QStringList out;
        for (accounting::TqzZEV521* w : main->findChildren<accounting::TqzZEV521*>()) {
            TDataSet* cab = w->Edicion->Cabecera()->Query();
            TDataSet* lin = w->Edicion->Lineas()->Query();
            out << cab->FieldByName(QStringLiteral("Ejercicio"))->AsString() + u'/' + cab->FieldByName(QStringLiteral("Numero"))->AsString() +
                       u'/' + (lin->IsEmpty() ? QString() : lin->FieldByName(QStringLiteral("Linea"))->AsString());
        }
        return out;
    };
    EXPECT_NO_THROW(e->OnDrillDown(e, nullptr, &total, clave));
    QApplication::processEvents();
    EXPECT_EQ(abiertos(), QStringList{});
    e->OnDrillDown(e, nullptr, nullptr, clave);
    QApplication::processEvents();
    EXPECT_EQ(abiertos(), QStringList{"2025/2/10000"});
    CerrarVista(d);
}

} // namespace
