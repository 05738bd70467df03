// The trial balance as a new user works it, through the menus: on a new
// database whose first company keeps a small chart (five levels,
// sub-accounts of eight digits) and the posted entries of 2026 (the
// opening entry in period 0, sales in February, collections and a sale
// that cancels out in March, and a draft that never counts), "Contable >
// Saldos > Balance Sumas y Saldos" opens "Balances"; its options are set
// on the sheet and "&Visualizar" shows the report. Every figure of every
// column is checked against the table below, worked out by hand from the
// entries: the opening, month and accumulated debit and credit, the
// balances and the split of the accumulated balance, with and without
// "Saldo Inicial en Acumulados", over two ranges, at two level lists,
// with "Solo con Movimientos" and an account filter; the totals count the
// accounts of the last level only. The refusals stop the run with their
// message. A double click on a figure of an account opens "Detalle Saldo"
// on the journal lines behind it. "Listado de Saldos" opens the same
// report as "Saldos".
#include "accounting/ui/qzZEV541.h"
#include "accounting/ui/qzZEV541D.h"
#include "accounting/ui/qzZEVNiveles.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxModInputUtils.h"
#include "support/ui/kxVentanasContables.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(",\n ")).toStdString() << '}'; }

using namespace app;

namespace {

using accounting::TqrZEVBalances;
using accounting::TqzZEV541;
using accounting::TqzZEV541D;

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The chart: code and title.
const char* const kCuentas[][2] = {
    {"1", "FINANCIACION BASICA"}, {"10", "CAPITAL"},       {"100", "CAPITAL SOCIAL"}, {"1000", "CAPITAL SOCIAL"},
    {"10000001", "CAPITAL"},      {"4", "DEUDORES"},       {"43", "CLIENTES"},        {"430", "CLIENTES"},
    {"4300", "CLIENTES EUROS"},   {"43000001", "CLIENTE UNO"}, {"43000002", "CLIENTE DOS"}, {"43000003", "CLIENTE TRES"},
    {"5", "FINANCIERAS"},         {"57", "TESORERIA"},     {"572", "BANCOS"},         {"5720", "BANCOS EUROS"},
    {"57200001", "BANCO UNO"},    {"7", "VENTAS"},         {"70", "VENTAS"},          {"700", "VENTAS"},
    {"7000", "VENTAS"},           {"70000001", "VENTAS MERCADERIAS"}};

// One line of the expected report: the account (empty for the end
// total), the opening, month and accumulated debit and credit as the
// columns show them, and the accumulated balance, worked out by hand. The
// balances of the other columns follow from them as debit minus credit,
// and the split from the accumulated balance.
struct TLineaEsperada {
    const char* cuenta;
    const char *debeIni, *haberIni, *debeMes, *haberMes, *debeAcu, *haberAcu, *saldoAcu;
};

// The report on the screen, line by line: "D|" and the account column as
// shown (indented), or "T|" for a total line, then the eleven figures
// (Money texts; empty where the line shows nothing).
QStringList Lineas(TqrZEVBalances* report)
{
    QStringList out;
    TLineReport* e = report->Engine();
    if (!e || !e->DataTable()) return {QStringLiteral("<no report on screen>")};
    TLineReportTable* t = e->DataTable();
    const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
    const char* nombres[] = {"_CuentaPiramidal", "_DebeIni", "_HaberIni", "_SaldoIni", "_DebeMes",       "_HaberMes",
                             "_SaldoMes",        "_DebeAcu", "_HaberAcu", "_SaldoAcu", "_SaldoDeudorAcu", "_SaldoAcreedorAcu"};
    QList<int> indices;
    for (const char* n : nombres) {
        int index = -1;
        for (TLineReportCol* c : e->VisibleColumns())
            if (c->Name == QLatin1String(n)) index = t->FieldByName(c->DataFieldName())->Index();
        if (index < 0) return {QStringLiteral("<no column ") + QLatin1String(n) + u'>'};
        indices << index;
    }
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& row = t->RecordValues(r);
        const int k = static_cast<int>(row.at(kind).ToInt64());
        if (k == 1) continue;
        QStringList cells;
        cells << (k == 0 ? QStringLiteral("D") : QStringLiteral("T"));
        for (int i = 0; i < indices.size(); ++i) {
            const Variant& v = row.at(indices[i]);
            if (i == 0) cells << v.ToString();
            else cells << (v.IsEmpty() ? QString() : v.ToMoney().ToSqlText());
        }
        out << cells.join(u'|');
    }
    return out;
}

// The lines the table expects, written as Lineas writes them.
QStringList Esperadas(const std::vector<TLineaEsperada>& lineas)
{
    QHash<QString, QString> titulos;
    for (const auto& c : kCuentas) titulos.insert(QLatin1String(c[0]), QLatin1String(c[1]));
    QStringList out;
    for (const TLineaEsperada& l : lineas) {
        const QString cuenta = QLatin1String(l.cuenta);
        const Money saldo = M(l.saldoAcu);
        QStringList cells;
        if (cuenta.isEmpty()) {
            cells << QStringLiteral("T") << QString();
        } else {
            // Levels 1 to 4 are the codes' lengths, the sub-accounts level 5.
            const int nivel = cuenta.size() == 8 ? 5 : static_cast<int>(cuenta.size());
            cells << QStringLiteral("D") << QString((nivel - 1) * 4, u' ') + cuenta + QStringLiteral("  ") + titulos.value(cuenta);
        }
        cells << M(l.debeIni).ToSqlText() << M(l.haberIni).ToSqlText() << (M(l.debeIni) - M(l.haberIni)).ToSqlText()
              << M(l.debeMes).ToSqlText() << M(l.haberMes).ToSqlText() << (M(l.debeMes) - M(l.haberMes)).ToSqlText()
              << M(l.debeAcu).ToSqlText() << M(l.haberAcu).ToSqlText() << saldo.ToSqlText();
        if (cuenta.isEmpty()) cells << QString() << QString();
        else cells << (saldo > Money() ? saldo : Money()).ToSqlText() << (saldo < Money() ? -saldo : Money()).ToSqlText();
        out << cells.join(u'|');
    }
    return out;
}

class BalancesMenu : public KxDatedMenuWalk {
protected:
    BalancesMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 4, 15), QTime(9, 0))) {}

    // The chart, the year 2026 and its entries.
    void Datos()
    {
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVEjercicios WHERE Empresa = %1 AND Ejercicio = 2026").arg(e)) ==
            QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                "VALUES (%1, 2026, 0, %2, %3)")
                     .arg(e)
                     .arg(Fecha(QDate(2026, 1, 1)), Fecha(QDate(2026, 12, 31))));
        for (const auto& c : kCuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (%1, '%2', '%3', 0)")
                     .arg(e)
                     .arg(QLatin1String(c[0]), QLatin1String(c[1])));
        // Opening: the bank 1000 and the first customer 200 against the capital.
        Asiento(1, 1, 0, 0, QDate(2026, 1, 1), {{"57200001", "D", "1000"}, {"43000001", "D", "200"}, {"10000001", "H", "1200"}});
        // February: a sale to the first customer.
        Asiento(2, 1, 1, 2, QDate(2026, 2, 10), {{"43000001", "D", "300"}, {"70000001", "H", "300"}});
        // March: the first customer pays 250; the second buys and pays 40.
        Asiento(3, 1, 1, 3, QDate(2026, 3, 5), {{"57200001", "D", "250"}, {"43000001", "H", "250"}});
        Asiento(4, 1, 1, 3, QDate(2026, 3, 20), {{"43000002", "D", "40"}, {"70000001", "H", "40"}});
        Asiento(5, 1, 1, 3, QDate(2026, 3, 25), {{"57200001", "D", "40"}, {"43000002", "H", "40"}});
        // A draft of March: never in the balances.
        Asiento(6, 0, 1, 3, QDate(2026, 3, 28), {{"43000001", "D", "999"}, {"70000001", "H", "999"}});
    }
    struct TApunte {
        const char* cuenta;
        const char* signo;
        const char* importe;
    };
    void Asiento(int numero, int estado, int tipo, int mes, const QDate& fecha, std::initializer_list<TApunte> apuntes)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                            "VALUES (%1, 2026, %2, %3, %4, %5, %6)")
                 .arg(e)
                 .arg(numero)
                 .arg(estado)
                 .arg(tipo)
                 .arg(mes)
                 .arg(Fecha(fecha)));
        int linea = 10000;
        for (const TApunte& a : apuntes) {
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, "
                                "Concepto) VALUES (%1, 2026, %2, %3, '%4', '%5', %6, 'Asiento %2')")
                     .arg(e)
                     .arg(numero)
                     .arg(linea)
                     .arg(QLatin1String(a.cuenta), QLatin1String(a.signo), QLatin1String(a.importe)));
            linea += 10000;
        }
    }

    // The program started and the data written.
    void Empezar()
    {
        StartForKeys(*form);
        ASSERT_TRUE(form->CompanyOpen()) << J(messages);
        e = Session().CurrentCompany;
        Datos();
        messages.clear();
    }
    // "Contable > Saldos > <entry>" reached with F12 and clicks.
    TqzZEV541* Abrir(const char* entrada)
    {
        return dynamic_cast<TqzZEV541*>(
            kxpaseo::Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Saldos"), QString::fromUtf8(entrada)));
    }
    static void IrA(TkxDataSheet* sheet, TkxDataSheetNode* n) { kxpaseo::FilaHoja(sheet, n); }
    static void Escribir(TkxDataSheet* sheet, TkxDataSheetNode* n, const QString& texto) { kxpaseo::EscribirFila(sheet, n, texto); }
    // An option row of the sheet, its text typed ("Si" or "No" for a
    // yes/no row, "31/03/2026" for a date, empty to clear it).
    static void Opcion(TqzZEV541* w, const char* nombre, const QString& texto)
    {
        Escribir(w->OptionSheet, w->OptionSheet->FindNode(QString::fromLatin1(nombre)), texto);
    }
    static void Opcion(TqzZEV541* w, const char* nombre, bool si) { Opcion(w, nombre, si ? QStringLiteral("Si") : QStringLiteral("No")); }
    // The filter row of the sheet on the table's field, typed.
    static bool Filtro(TqzZEV541* w, const char* tabla, const char* campo, const QString& texto)
    {
        TkxDataSheetNode* fila = nullptr;
        std::function<void(TkxDataSheetNode*)> recorrer = [&](TkxDataSheetNode* n) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                TkxDataSheetNode* c = n->Child(i);
                if (const TkxQueryFilter* f = FilterOfRow(c);
                    f && f->TableName == QLatin1String(tabla) && f->FieldName == QLatin1String(campo))
                    fila = c;
                recorrer(c);
            }
        };
        recorrer(w->OptionSheet->Root());
        if (fila) Escribir(w->OptionSheet, fila, texto);
        return fila;
    }
    // "&Visualizar" clicked: the report's lines on the screen.
    QStringList Ver(TqzZEV541* w)
    {
        kxpaseo::ActivarVentana(form.get(), w);
        kxpaseo::Clic(w->btnStart);
        return Lineas(w->report);
    }
    static void CerrarVista(TqzZEV541* w) { kxpaseo::CerrarVista(w->report->Preview()); }

    static const std::vector<TLineaEsperada> kTodas;
};

// Range 00..03, no levels, "Saldo Inicial en Acumulados" off: every account
// of the chart; "Debe/Haber Acumulado" leave the opening entry out, the
// accumulated balance keeps it; the month is March.
const std::vector<TLineaEsperada> BalancesMenu::kTodas = {
    {"1", "0", "1200", "0", "0", "0", "0", "-1200"},
    {"10", "0", "1200", "0", "0", "0", "0", "-1200"},
    {"100", "0", "1200", "0", "0", "0", "0", "-1200"},
    {"1000", "0", "1200", "0", "0", "0", "0", "-1200"},
    {"10000001", "0", "1200", "0", "0", "0", "0", "-1200"},
    {"4", "200", "0", "40", "290", "340", "290", "250"},
    {"43", "200", "0", "40", "290", "340", "290", "250"},
    {"430", "200", "0", "40", "290", "340", "290", "250"},
    {"4300", "200", "0", "40", "290", "340", "290", "250"},
    {"43000001", "200", "0", "0", "250", "300", "250", "250"},
    {"43000002", "0", "0", "40", "40", "40", "40", "0"},
    {"43000003", "0", "0", "0", "0", "0", "0", "0"},
    {"5", "1000", "0", "290", "0", "290", "0", "1290"},
    {"57", "1000", "0", "290", "0", "290", "0", "1290"},
    {"572", "1000", "0", "290", "0", "290", "0", "1290"},
    {"5720", "1000", "0", "290", "0", "290", "0", "1290"},
    {"57200001", "1000", "0", "290", "0", "290", "0", "1290"},
    {"7", "0", "0", "0", "40", "0", "340", "-340"},
    {"70", "0", "0", "0", "40", "0", "340", "-340"},
    {"700", "0", "0", "0", "40", "0", "340", "-340"},
    {"7000", "0", "0", "0", "40", "0", "340", "-340"},
    {"70000001", "0", "0", "0", "40", "0", "340", "-340"},
    // The sub-accounts only: opening 1200/1200, March 330/330, the
    // accumulated 1830/1830 less the opening.
    {"", "1200", "1200", "330", "330", "630", "630", "0"},
};

TEST_F(BalancesMenu, TheTrialBalanceShowsEveryFigureOfTheYear)
{
    Empezar();
    TqzZEV541* w = Abrir("Balance Sumas y Saldos");
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Balances"));
    // The year of today's date and the whole year proposed.
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Ejercicio"))->GetValue().ToInt(), 2026);
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Mes"))->GetValue().ToString(), QStringLiteral("00..12"));
    EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Mes"))->Items(),
              (QStringList{"- Con Saldos Iniciales:", "00..03", "00..06", "00..09", "00..12", "", "- Sin Saldos Iniciales:",
                           "01..03", "01..06", "01..09", "01..12"}));

    struct TCaso {
        const char* nombre;
        const char* meses;
        const char* niveles;
        bool soloConMovimientos, inicialEnAcumulados;
        const char* cuenta; // the account filter
        std::vector<TLineaEsperada> lineas;
    };
    const std::vector<TCaso> casos = {
        {"00..03 without the opening in the accumulated figures", "00..03", "", false, false, "", kTodas},
        // With the option on, the accumulated debit and credit keep the opening entry.
        {"00..03 with the opening in the accumulated figures",
         "00..03",
         "",
         false,
         true,
         "",
         {{"1", "0", "1200", "0", "0", "0", "1200", "-1200"},
          {"10", "0", "1200", "0", "0", "0", "1200", "-1200"},
          {"100", "0", "1200", "0", "0", "0", "1200", "-1200"},
          {"1000", "0", "1200", "0", "0", "0", "1200", "-1200"},
          {"10000001", "0", "1200", "0", "0", "0", "1200", "-1200"},
          {"4", "200", "0", "40", "290", "540", "290", "250"},
          {"43", "200", "0", "40", "290", "540", "290", "250"},
          {"430", "200", "0", "40", "290", "540", "290", "250"},
          {"4300", "200", "0", "40", "290", "540", "290", "250"},
          {"43000001", "200", "0", "0", "250", "500", "250", "250"},
          {"43000002", "0", "0", "40", "40", "40", "40", "0"},
          {"43000003", "0", "0", "0", "0", "0", "0", "0"},
          {"5", "1000", "0", "290", "0", "1290", "0", "1290"},
          {"57", "1000", "0", "290", "0", "1290", "0", "1290"},
          {"572", "1000", "0", "290", "0", "1290", "0", "1290"},
          {"5720", "1000", "0", "290", "0", "1290", "0", "1290"},
          {"57200001", "1000", "0", "290", "0", "1290", "0", "1290"},
          {"7", "0", "0", "0", "40", "0", "340", "-340"},
          {"70", "0", "0", "0", "40", "0", "340", "-340"},
          {"700", "0", "0", "0", "40", "0", "340", "-340"},
          {"7000", "0", "0", "0", "40", "0", "340", "-340"},
          {"70000001", "0", "0", "0", "40", "0", "340", "-340"},
          {"", "1200", "1200", "330", "330", "1830", "1830", "0"}}},
        // 02..03: the month is March, the accumulated figures February and
        // March (no opening, whatever the option), the opening columns
        // still period 0; levels 1 and 3 listed, the three-digit accounts
        // in the totals.
        {"02..03 at levels 1 and 3",
         "02..03",
         "1;3",
         false,
         false,
         "",
         {{"1", "0", "1200", "0", "0", "0", "0", "0"},
          {"100", "0", "1200", "0", "0", "0", "0", "0"},
          {"4", "200", "0", "40", "290", "340", "290", "50"},
          {"430", "200", "0", "40", "290", "340", "290", "50"},
          {"5", "1000", "0", "290", "0", "290", "0", "290"},
          {"572", "1000", "0", "290", "0", "290", "0", "290"},
          {"7", "0", "0", "0", "40", "0", "340", "-340"},
          {"700", "0", "0", "0", "40", "0", "340", "-340"},
          {"", "1200", "1200", "330", "330", "630", "630", "0"}}},
        // Movements only: the third customer, without a figure, goes; the
        // second, whose debit and credit cancel out, stays. The account
        // filter reaches the sums: the totals are those of the customers.
        {"00..03, customers with movements only",
         "00..03",
         "",
         true,
         false,
         "43*",
         {{"43", "200", "0", "40", "290", "340", "290", "250"},
          {"430", "200", "0", "40", "290", "340", "290", "250"},
          {"4300", "200", "0", "40", "290", "340", "290", "250"},
          {"43000001", "200", "0", "0", "250", "300", "250", "250"},
          {"43000002", "0", "0", "40", "40", "40", "40", "0"},
          {"", "200", "0", "40", "290", "340", "290", "250"}}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Opcion(w, "Mes", QString::fromLatin1(c.meses));
        if (QLatin1String(c.niveles) == QLatin1String("1;3")) {
            // The row's button: levels 1 and 3 ticked in the level
            // selector, "Aceptar".
            // The row emptied, then F2 on it presses its button.
            Opcion(w, "Niveles", QString());
            bool mostrado = false;
            KxWhenShown<accounting::TqzZEVNiveles>(form.get(), [&mostrado](accounting::TqzZEVNiveles* n) {
                mostrado = true;
                for (int nivel = 1; nivel <= n->Niveles(); ++nivel)
                    Escribir(n->OptionSheet, n->OptionSheet->FindNode(QStringLiteral("Nivel%1").arg(nivel)),
                             nivel == 1 || nivel == 3 ? QStringLiteral("Si") : QStringLiteral("No"));
                kxpaseo::Clic(n->btnOk);
            });
            IrA(w->OptionSheet, w->OptionSheet->FindNode(QStringLiteral("Niveles")));
            kxpaseo::Tecla(Qt::Key_F2);
            EXPECT_TRUE(mostrado);
            EXPECT_EQ(w->OptionSheet->NodeByName(QStringLiteral("Niveles"))->GetValue().ToString(), QStringLiteral("1;3"));
        } else {
            Opcion(w, "Niveles", QString::fromLatin1(c.niveles));
        }
        Opcion(w, "SoloConMovimiento", c.soloConMovimientos);
        Opcion(w, "SaldoInicialEnAcumulados", c.inicialEnAcumulados);
        EXPECT_TRUE(Filtro(w, "ZEVCuentas", "Cuenta", QString::fromLatin1(c.cuenta)));
        EXPECT_EQ(Ver(w), Esperadas(c.lineas)) << J(messages);
        EXPECT_EQ(J(messages), "");
        CerrarVista(w);
    }

    // The columns' titles and formats as the user reads them: a zero
    // shows blank.
    Opcion(w, "Mes", QStringLiteral("00..03"));
    Opcion(w, "Niveles", QString());
    Opcion(w, "SoloConMovimiento", false);
    Opcion(w, "SaldoInicialEnAcumulados", false);
    Filtro(w, "ZEVCuentas", "Cuenta", QString());
    Ver(w);
    TLineReport* e = w->report->Engine();
    ASSERT_NE(e, nullptr);
    QStringList titulos;
    for (TLineReportCol* c : e->VisibleColumns()) titulos << c->Title().Caption();
    EXPECT_EQ(titulos, (QStringList{"Cuenta Piramidal", "Debe Inicial", "Haber Inicial", "Saldo Inicial", "Debe Mes", "Haber Mes",
                                    "Saldo Mes", "Debe Acumulado", "Haber Acumulado", "Saldo Acumulado", "Saldo Deudor Acumulado",
                                    "Saldo Acreedor Acumulado"}));
    const auto texto = [e](const char* columna, const char* cifra) {
        for (TLineReportCol* c : e->VisibleColumns())
            if (c->Name == QLatin1String(columna)) return c->ValueText(Variant(M(cifra)), false).trimmed();
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(texto("_DebeAcu", "1234.5"), QStringLiteral("1.234,50"));
    EXPECT_EQ(texto("_DebeAcu", "0.1234"), QStringLiteral("0,1234"));
    EXPECT_EQ(texto("_DebeAcu", "0"), QString());
    EXPECT_EQ(texto("_SaldoDeudorAcu", "150"), QStringLiteral("150,00"));
    EXPECT_EQ(texto("_SaldoAcreedorAcu", "0"), QString());
    CerrarVista(w);
}

TEST_F(BalancesMenu, OnlyTotalsThePageAndTheDateOfThePrint)
{
    Empezar();
    TqzZEV541* w = Abrir("Balance Sumas y Saldos");
    ASSERT_NE(w, nullptr) << J(messages);
    Opcion(w, "Mes", QStringLiteral("00..03"));
    Opcion(w, "SoloTotales", true);
    Opcion(w, "Pagina", QStringLiteral("5"));
    Opcion(w, "FechaListado", QStringLiteral("31/03/2026"));
    const QStringList lineas = Ver(w);
    ASSERT_NE(w->report->Engine(), nullptr) << J(messages);
    EXPECT_TRUE(w->report->Engine()->OnlyTotals);
    EXPECT_EQ(w->report->Engine()->PageNumberOffset, 4);
    EXPECT_EQ(w->report->Engine()->PrintDate, QDateTime(QDate(2026, 3, 31), QTime()));
    EXPECT_EQ(lineas.filter(QRegularExpression(QStringLiteral("^T"))), Esperadas({kTodas.back()}));
    CerrarVista(w);
    // No page given: numbering from 1, the date of the run.
    Opcion(w, "SoloTotales", false);
    Opcion(w, "Pagina", QString());
    Opcion(w, "FechaListado", QString());
    Ver(w);
    ASSERT_NE(w->report->Engine(), nullptr);
    EXPECT_FALSE(w->report->Engine()->OnlyTotals);
    EXPECT_EQ(w->report->Engine()->PageNumberOffset, 0);
    EXPECT_TRUE(w->report->Engine()->PrintDate.isNull());
    CerrarVista(w);
}

TEST_F(BalancesMenu, WhatTheReportCannotHonourStopsTheRun)
{
    Empezar();
    TqzZEV541* w = Abrir("Balance Sumas y Saldos");
    ASSERT_NE(w, nullptr) << J(messages);
    // A filter on the account's title, added through "[Más Filtros...]":
    // F2 on its row opens "Seleccionar Campos a Filtrar", where the
    // account's title is chosen (its table opened with a double click, the
    // field clicked, "Incluir"), "Aceptar".
    bool elegido = false;
    KxWhenShown<TkxFormDualList>(form.get(), [&elegido](TkxFormDualList* d) {
        QTreeWidget* t = d->SourceList;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j) {
                QTreeWidgetItem* campo = t->topLevelItem(i)->child(j);
                QString tabla, nombre;
                TkxBaseSelectorEx::NodeNames(campo, tabla, nombre);
                if (tabla != QLatin1String("ZEVCuentas") || nombre != QLatin1String("Titulo")) continue;
                if (!campo->parent()->isExpanded()) {
                    t->scrollToItem(campo->parent());
                    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(campo->parent()).center());
                }
                t->scrollToItem(campo);
                kxpaseo::Clic(t->viewport(), t->visualItemRect(campo).center());
                kxpaseo::Clic(d->IncludeBtn);
                elegido = true;
            }
        kxpaseo::Clic(d->OKBtn);
    });
    TkxDataSheetNode* mas = nullptr;
    std::function<void(TkxDataSheetNode*)> buscar = [&](TkxDataSheetNode* n) {
        for (int i = 0; i < n->ChildCount(); ++i) {
            if (n->Child(i)->Caption() == QStringLiteral("[Más Filtros...]")) mas = n->Child(i);
            buscar(n->Child(i));
        }
    };
    buscar(w->OptionSheet->Root());
    ASSERT_NE(mas, nullptr);
    IrA(w->OptionSheet, mas);
    kxpaseo::Tecla(Qt::Key_F2);
    EXPECT_TRUE(elegido);
    struct TCaso {
        const char* nombre;
        int ejercicio;
        const char* meses;
        const char* centro;
        bool indirectos;
        const char* titulo;
        QString mensaje;
    };
    const TCaso casos[] = {
        {"title filter", 2026, "00..12", "", false, "CLIENTE*",
         QStringLiteral("No es posible utilizar el filtro: Titulo en los Balances")},
        {"no such year", 2019, "00..12", "", false, "", QStringLiteral("La clave \"2019\" no existe en la tabla")},
        {"range backwards", 2026, "06..02", "", false, "", QStringLiteral("El Rango de Meses Incorrecto")},
        {"single dot", 2026, "1.3", "", false, "", QStringLiteral("Rango Incorrecto. Falta un punto entre los meses")},
        {"centre without analytics", 2026, "00..12", "C1", false, "",
         QStringLiteral("Solo es posible Indicar un centro en el caso de tener activada la contabilidad analítica")},
        {"indirect without analytics", 2026, "00..12", "", true, "",
         QStringLiteral("Solo es posible imputar los indirectos en el caso de tener activada la contabilidad analítica")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        messages.clear();
        Opcion(w, "Ejercicio", QString::number(c.ejercicio));
        Opcion(w, "Mes", QString::fromLatin1(c.meses));
        Opcion(w, "Centro", QString::fromLatin1(c.centro));
        Opcion(w, "ImputarIndirectos", c.indirectos);
        ASSERT_TRUE(Filtro(w, "ZEVCuentas", "Titulo", QString::fromLatin1(c.titulo)));
        Ver(w);
        EXPECT_EQ(w->report->Preview(), nullptr);
        ASSERT_EQ(messages.size(), 1) << J(messages);
        EXPECT_TRUE(messages.first().startsWith(c.mensaje)) << messages.first().toStdString();
        CerrarVista(w);
    }
    // All put right, the run goes through.
    messages.clear();
    Opcion(w, "Ejercicio", QStringLiteral("2026"));
    Opcion(w, "Mes", QStringLiteral("00..03"));
    Opcion(w, "Centro", QString());
    Opcion(w, "ImputarIndirectos", false);
    Filtro(w, "ZEVCuentas", "Titulo", QString());
    EXPECT_EQ(Ver(w), Esperadas(kTodas)) << J(messages);
    CerrarVista(w);
}

// A double click on a figure of an account opens "Detalle Saldo" on the
// lines of every account that begins with it, in the periods behind that
// figure; a total line (a band of the report, as a group's summary is)
// opens nothing.
TEST_F(BalancesMenu, AFigureOpensTheLinesBehindIt)
{
    Empezar();
    TqzZEV541* w = Abrir("Balance Sumas y Saldos");
    ASSERT_NE(w, nullptr) << J(messages);
    Opcion(w, "Mes", QStringLiteral("00..03"));
    struct TCaso {
        const char* cuenta;
        const char* columna; // its title
        bool inicialEnAcumulados;
        const char* mes;     // the period filter of the window opened
        QStringList lineas;  // its lines: account, debit, credit, running balance
    };
    const TCaso casos[] = {
        // The credit accumulated over 00..03 without the opening: periods 1 to 3.
        {"430", "Haber Acumulado", false, "1..3",
         {"D|43000001|300,00||300,00", "D|43000001||250,00|50,00", "D|43000002|40,00||90,00", "D|43000002||40,00|50,00",
          "T|TOTALES|340,00|290,00|50,00"}},
        // With the opening in the accumulated figures: the range as typed.
        {"430", "Haber Acumulado", true, "00..03",
         {"D|43000001|200,00||200,00", "D|43000001|300,00||500,00", "D|43000001||250,00|250,00", "D|43000002|40,00||290,00",
          "D|43000002||40,00|250,00", "T|TOTALES|540,00|290,00|250,00"}},
        {"5", "Debe Inicial", false, "0", {"D|57200001|1.000,00||1.000,00", "T|TOTALES|1.000,00||1.000,00"}},
        {"70000001", "Saldo Mes", false, "3", {"D|70000001||40,00|-40,00", "T|TOTALES||40,00|-40,00"}},
        // Any other column: the range as typed.
        {"70000001", "Saldo Acumulado", false, "00..03",
         {"D|70000001||300,00|-300,00", "D|70000001||40,00|-340,00", "T|TOTALES||340,00|-340,00"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.cuenta) + " " + c.columna);
        messages.clear();
        Opcion(w, "SaldoInicialEnAcumulados", c.inicialEnAcumulados);
        Ver(w);
        auto* preview = dynamic_cast<TkxModuleLReportPreview*>(w->report->Preview());
        ASSERT_NE(preview, nullptr) << J(messages);
        TLineReportGrid* grid = preview->Viewer()->Grid();
        QAbstractItemModel* m = grid->model();
        int columna = -1, fila = -1, total = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal).toString() == QLatin1String(c.columna)) columna = i;
        // The grid's rows are the lines of the report's table.
        TLineReportTable* t = w->report->Engine()->DataTable();
        const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toString().trimmed().startsWith(QLatin1String(c.cuenta) + QStringLiteral("  "))) fila = r;
            if (t->RecordValues(r).at(kind).ToInt64() == 2) total = r;
        }
        ASSERT_GE(total, 0);
        ASSERT_GE(columna, 0);
        ASSERT_GE(fila, 0);
        const auto dobleClic = [grid, m](int r, int col) {
            const QModelIndex index = m->index(r, col);
            grid->scrollTo(index);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            QApplication::processEvents();
        };
        const auto detalles = [this] {
            QList<TqzZEV541D*> out;
            for (QMdiSubWindow* s : form->MdiArea()->subWindowList())
                if (auto* d = dynamic_cast<TqzZEV541D*>(s->widget()); d && d->isVisible()) out << d;
            return out;
        };
        dobleClic(total, columna);
        EXPECT_TRUE(detalles().isEmpty());
        dobleClic(fila, columna);
        const QList<TqzZEV541D*> abiertos = detalles();
        ASSERT_EQ(abiertos.size(), 1) << J(messages);
        TqzZEV541D* d = abiertos.first();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Detalle Saldo"));
        EXPECT_EQ(d->Link().InputValue.ToString(), QLatin1String(c.cuenta));
        EXPECT_EQ(KxFiltroDetalleSaldo(d, "ZEVCuentas", "Cuenta"), QLatin1String(c.cuenta) + u'*');
        EXPECT_EQ(KxFiltroDetalleSaldo(d, "ZEVAsientosCab", "Mes"), QLatin1String(c.mes));
        EXPECT_EQ(KxFiltroDetalleSaldo(d, "ZEVAsientosCab", "Ejercicio"), QStringLiteral("2026"));
        EXPECT_EQ(KxFiltroDetalleSaldo(d, "ZEVAsientosLin", "Centro"), QString());
        kxpaseo::Clic(d->btnStart);
        EXPECT_EQ(KxLineasDetalleSaldo(d->report), c.lineas);
        kxpaseo::CerrarVista(d->report->Preview());
        kxpaseo::CerrarVentana(form.get(), d);
        CerrarVista(w);
    }
}

// "Contable > Saldos > Listado de Saldos": the same report as "Saldos".
TEST_F(BalancesMenu, TheBalanceListingIsTheSameReport)
{
    Empezar();
    TqzZEV541* w = Abrir("Listado de Saldos");
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Saldos"));
    EXPECT_NE(dynamic_cast<accounting::TqzZEV543*>(w), nullptr);
    Opcion(w, "Mes", QStringLiteral("00..03"));
    // Enter in the options sheet shows the report.
    IrA(w->OptionSheet, w->OptionSheet->FindNode(QStringLiteral("Mes")));
    kxpaseo::Tecla(Qt::Key_Return);
    EXPECT_EQ(Lineas(w->report), Esperadas(kTodas)) << J(messages);
    if (auto* preview = dynamic_cast<QWidget*>(w->report->Preview())) {
        if (QMdiSubWindow* sub = form->MdiArea()->activeSubWindow()) sub->showMaximized();
        KxSaveShot(preview, "balances_saldos.png");
    }
    CerrarVista(w);
}

} // namespace
