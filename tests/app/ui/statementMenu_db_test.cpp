// The account statement as a new user works it, through the menus only, on
// a new database whose first company has closed 2025 and keeps 2026 open,
// with a bank account moved in both years (documents that cancel out in
// pairs or threes, one across the years, some that do not, two lines
// without a document that cancel out, a line ticked already, a draft) and
// a customer's account. "Contable > Histórico > Extractos": the bank
// typed as "572.1" shows this year's debit, credit and balance (hledger's
// balance of 2026) and the lines with the balance after each, the year
// marker of 2025 first; F9 loads 2025 and the balance runs on (hledger's
// running total). "Puntear": Space ticks a line, Ctrl+click on the two
// lines without a document and "Conciliar" (F10) ticks them, the automatic
// reconciliation by document answered "Sí a todo" ticks the groups that
// cancel out; the ticks in the database are the ones marked by hand in
// the fixture. "Imprimir" proposes the period of the lines and stops when
// the printer dialog is cancelled; "Exportar a Excel" writes a workbook
// read back with openpyxl (the opening balance, the lines of the period,
// the totals, against hledger). "Documentos Vivos" (Alt+F6) lists the
// documents that do not cancel out. A user without the restricted-area
// right opens the customer's statement from the customer card ("Extracto
// Contable") and is refused ticking, the account card and the bills. The
// windows are saved as pictures.
#include "../../accounting/kxSaldosHledger.h"
#include "../../framework/reports/LineReportTestData.h"
#include "accounting/pcExtracto.h"
#include "accounting/dmZEVTemporal.h"
#include "accounting/ui/qzZEV531.h"
#include "accounting/ui/qzZEV531P2.h"
#include "accounting/ui/qzZEV531Punteo.h"
#include "accounting/ui/qzZEV533.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "sales/dmClientes.h"
#include "sales/ui/qzVE002.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.ToSqlText().toStdString(); }

using namespace app;

namespace {

using accounting::TqzZEV531;

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

const QString kBanco = QStringLiteral("57200001");
const QString kSinPermiso = QStringLiteral("No tiene permisos para realizar esta acción");

// One bank line, the entry it stands in (its other line on the
// counterpart), and what the walk must leave: `fin` the tick after the
// automatic reconciliation, `vivo` whether "Documentos Vivos" lists it.
// Worked out by hand: C-01, C-02 (across the years), T-03 (three lines)
// and C-06 cancel out and are reconciled; the two "Traspaso" lines without
// a document are reconciled by hand; F-13 is ticked with Space; R-04's
// debit was ticked before, so its credit stays alone and unticked (R-04
// still cancels out, so it is not open); F-11 misses by 0.01; "P-05" and
// "p-05" are two documents of one line each; the draft F-14 is never
// shown.
struct TMovimiento {
    int ejercicio, numero, tipo;
    QDate fecha;
    const char* documento;
    const char* concepto;
    bool debe;
    const char* importe;
    int estado, punteo, fin;
    bool vivo;
};
const TMovimiento kBancoMov[] = {
    {2025, 1, 1, QDate(2025, 1, 2), "K-00", "Aportación socios", true, "5000", 1, 0, 0, true},
    {2025, 2, 1, QDate(2025, 1, 15), "C-01", "Cobro", true, "250", 1, 0, 1, false},
    {2025, 3, 1, QDate(2025, 2, 3), "C-01", "Devolución cobro", false, "250", 1, 0, 1, false},
    {2025, 4, 1, QDate(2025, 2, 20), "F-10", "Pago proveedor", false, "300", 1, 0, 0, true},
    {2025, 5, 1, QDate(2025, 3, 11), "C-02", "Cobro", true, "1200.5", 1, 0, 1, false},
    {2025, 6, 1, QDate(2025, 4, 8), "", "Traspaso", true, "75.25", 1, 0, 1, false},
    {2025, 7, 1, QDate(2025, 5, 19), "T-03", "Cobro parcial", true, "100", 1, 0, 1, false},
    {2025, 8, 1, QDate(2025, 6, 2), "T-03", "Cobro parcial", true, "50", 1, 0, 1, false},
    {2025, 9, 1, QDate(2025, 7, 14), "T-03", "Devolución cobros", false, "150", 1, 0, 1, false},
    {2025, 10, 1, QDate(2025, 9, 30), "R-04", "Cobro", true, "60", 1, 1, 1, false},
    {2025, 11, 1, QDate(2025, 11, 5), "R-04", "Devolución cobro", false, "60", 1, 0, 0, false},
    // Closing: 5000 + 250 - 250 - 300 + 1200.50 + 75.25 + 100 + 50 - 150 + 60 - 60.
    {2025, 12, 2, QDate(2025, 12, 31), "", "Cierre", false, "5975.75", 1, 0, 0, false},
    {2026, 1, 0, QDate(2026, 1, 1), "", "Apertura", true, "5975.75", 1, 0, 0, false},
    {2026, 2, 1, QDate(2026, 1, 12), "C-02", "Devolución cobro", false, "1200.5", 1, 0, 1, false},
    {2026, 3, 1, QDate(2026, 1, 20), "", "Traspaso", false, "75.25", 1, 0, 1, false},
    {2026, 4, 1, QDate(2026, 2, 2), "F-11", "Cobro", true, "80", 1, 0, 0, true},
    {2026, 5, 1, QDate(2026, 2, 16), "F-11", "Devolución cobro", false, "79.99", 1, 0, 0, true},
    {2026, 6, 1, QDate(2026, 3, 20), "P-05", "Cobro", true, "40", 1, 0, 0, true},
    {2026, 7, 1, QDate(2026, 3, 25), "p-05", "Pago", false, "40", 1, 0, 0, true},
    {2026, 8, 1, QDate(2026, 4, 7), "C-06", "Cobro", true, "500", 1, 0, 1, false},
    {2026, 9, 1, QDate(2026, 4, 7), "C-06", "Devolución cobro", false, "500", 1, 0, 1, false},
    {2026, 10, 1, QDate(2026, 5, 4), "F-12", "Pago proveedor", false, "45", 1, 0, 0, true},
    {2026, 11, 1, QDate(2026, 5, 18), "F-13", "Cobro", true, "19.9", 1, 0, 1, true},
    {2026, 12, 1, QDate(2026, 5, 20), "F-14", "Cobro en borrador", true, "999", 0, 0, 0, false},
};
// The customer's two entries, against the cash account.
const TMovimiento kClienteMov[] = {
    {2026, 13, 1, QDate(2026, 2, 10), "V-1", "Factura V-1", true, "121", 1, 0, 0, true},
    {2026, 14, 1, QDate(2026, 3, 10), "V-1", "Cobro parcial V-1", false, "100", 1, 0, 0, true},
};

QString Clave(int ejercicio, int numero) { return QStringLiteral("%1/%2").arg(ejercicio).arg(numero); }


// hledger's register of one account: for each posting, in the journal's
// order (by date, entries of one date as written), the entry's
// description ("Asiento 2025/7") and the running total after it.
QStringList HledgerRegistro(const QString& diario, const QString& cuenta)
{
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), diario, QStringLiteral("reg"), cuenta, QStringLiteral("-O"),
                                              QStringLiteral("csv")});
    EXPECT_TRUE(hledger.waitForStarted(10000)) << "hledger is not installed";
    hledger.waitForFinished(60000);
    EXPECT_EQ(hledger.exitCode(), 0) << hledger.readAllStandardError().toStdString();
    QStringList filas;
    for (const QString& linea : QString::fromUtf8(hledger.readAllStandardOutput()).split(u'\n')) {
        QStringList c = linea.trimmed().split(u',');
        if (c.size() != 7) continue;
        for (QString& v : c) v.remove(u'"');
        if (c.at(0) == QLatin1String("txnidx")) continue;
        const auto total = Money::FromSqlText(c.at(6));
        EXPECT_TRUE(total.has_value()) << linea.toStdString();
        filas << c.at(3).section(u' ', 1) + u'|' + total.value_or(Money()).ToSqlText();
    }
    return filas;
}

class StatementMenu : public KxDatedMenuWalk {
protected:
    StatementMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 6, 15), QTime(10, 0))) {}

    // 2025 closed, 2026 open; the chart the entries use.
    void Datos()
    {
        for (const auto& [ejercicio, estado] : {std::pair{2025, 1}, std::pair{2026, 0}}) {
            Exec(QStringLiteral("DELETE FROM ZEVEjercicios WHERE Empresa = %1 AND Ejercicio = %2").arg(e).arg(ejercicio));
            Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                "VALUES (%1, %2, %3, %4, %5)")
                     .arg(e)
                     .arg(ejercicio)
                     .arg(estado)
                     .arg(Fecha(QDate(ejercicio, 1, 1)), Fecha(QDate(ejercicio, 12, 31))));
        }
        ASSERT_EQ(Rows(QStringLiteral("SELECT Ejercicio, Estado FROM ZEVEjercicios WHERE Empresa = %1 ORDER BY Ejercicio").arg(e)),
                  (QStringList{"2025|1", "2026|0"}));
        const char* cuentas[][2] = {{"1", "FINANCIACION BASICA"}, {"10", "CAPITAL"},     {"100", "CAPITAL SOCIAL"},
                                    {"1000", "CAPITAL SOCIAL"},     {"10000001", "CAPITAL SOCIAL"},
                                    {"5", "CUENTAS FINANCIERAS"},   {"57", "TESORERIA"}, {"570", "CAJA"},
                                    {"5700", "CAJA EUROS"},         {"57000001", "CAJA"}, {"572", "BANCOS"},
                                    {"5720", "BANCOS EUROS"},       {"57200001", "BANCO UNO"},
                                    {"6", "COMPRAS Y GASTOS"},      {"62", "SERVICIOS EXTERIORES"},
                                    {"629", "OTROS SERVICIOS"},     {"6290", "OTROS SERVICIOS"},
                                    {"62900001", "OTROS SERVICIOS"}, {"7", "VENTAS"}, {"70", "VENTAS"},
                                    {"700", "VENTAS"},              {"7000", "VENTAS"},  {"70000001", "VENTAS MERCADERIAS"}};
        for (const auto& c : cuentas)
            if (Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta = '%2'").arg(e).arg(QLatin1String(c[0]))) ==
                QStringList{QStringLiteral("0")})
                Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (%1, '%2', '%3', 0)")
                         .arg(e)
                         .arg(QLatin1String(c[0]), QLatin1String(c[1])));
    }
    // The entry of one line of `cuenta`, its other line on `contra`; into
    // the database and, posted, into the hledger journal.
    void Asiento(const TMovimiento& m, const QString& cuenta, const QString& contra)
    {
        const int mes = m.tipo == 0 ? 0 : m.tipo == 2 ? 13 : m.fecha.month();
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha, Comentario) "
                            "VALUES (%1, %2, %3, %4, %5, %6, %7, '%8')")
                 .arg(e)
                 .arg(m.ejercicio)
                 .arg(m.numero)
                 .arg(m.estado)
                 .arg(m.tipo)
                 .arg(mes)
                 .arg(Fecha(m.fecha), QString::fromUtf8(m.concepto)));
        const QString doc = QString::fromLatin1(m.documento);
        const struct {
            int linea;
            QString cuenta;
            bool debe;
            int punteo;
        } lineas[] = {{10000, cuenta, m.debe, m.punteo}, {20000, contra, !m.debe, 0}};
        for (const auto& l : lineas)
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Documento, Signo, "
                                "Importe, Punteo, FechaValor) VALUES (%1, %2, %3, %4, '%5', '%6', %7, '%8', %9, %10, %11)")
                     .arg(e)
                     .arg(m.ejercicio)
                     .arg(m.numero)
                     .arg(l.linea)
                     .arg(l.cuenta, QString::fromUtf8(m.concepto), doc.isEmpty() ? QStringLiteral("NULL") : u'\'' + doc + u'\'',
                          QString(l.debe ? u'D' : u'H'), QLatin1String(m.importe))
                     .arg(l.punteo)
                     .arg(l.punteo ? Fecha(QDate(2025, 12, 1)) : QStringLiteral("NULL")));
        diario.entradas.push_back({m.ejercicio, m.numero, m.estado, m.tipo, mes, m.fecha,
                                   {{cuenta, QString(), m.debe, M(m.importe)}, {contra, QString(), !m.debe, M(m.importe)}}});
    }
    void Movimientos()
    {
        for (const TMovimiento& m : kBancoMov)
            Asiento(m, kBanco,
                    m.tipo != 1 || QLatin1String(m.documento) == QLatin1String("K-00") ? QStringLiteral("10000001")
                    : m.debe                                                            ? QStringLiteral("70000001")
                                                                                        : QStringLiteral("62900001"));
        diario.EscribirDiario();
    }
    // Debit, credit and balance of each account over one year, by hledger.
    std::vector<QMap<QString, Money>> SaldosAnyo(int anyo)
    {
        const QStringList fechas{QStringLiteral("-b"), QDate(anyo, 1, 1).toString(Qt::ISODate), QStringLiteral("-e"),
                                 QDate(anyo + 1, 1, 1).toString(Qt::ISODate)};
        return diario.Hledger({fechas + QStringList{QStringLiteral("amt:>0")}, fechas + QStringList{QStringLiteral("amt:<0")}, fechas});
    }
    // A key of the window pressed in its grid, where the keyboard is.
    static void TeclaEn(TqzZEV531* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Away from the grid, a click on its current row brings the keys.
        TkxDBGrid* g = w->Rejilla();
        if (!g->hasFocus()) {
            const QModelIndex i = g->currentIndex().isValid() ? g->currentIndex() : g->model()->index(0, 2);
            kxpaseo::Clic(g->viewport(), g->visualRect(i).center());
            // (Its window comes to the front a moment later on a busy machine.)
            EXPECT_TRUE(kxpaseo::Esperar([g] { return g->hasFocus(); }, 20000));
        }
        kxpaseo::Tecla(key, mods);
        QTest::qWait(80);
    }
    static void Foto(QWidget* w, const char* nombre) { KxSaveShot(w, nombre); }
    // The header's figures: debit, credit, balance.
    QStringList Cabecera(TqzZEV531* w)
    {
        auto* c = w->Extracto->Cabecera();
        QStringList r;
        for (const char* f : {"Money1", "Money2", "Money3"}) r << c->FieldByName(QString::fromLatin1(f))->AsCurrency().ToSqlText();
        return r;
    }
    // The grid's rows as it shows them: "Ejercicio/Numero|Saldo", marker
    // rows as their Concepto.
    QStringList Saldos(TqzZEV531* w)
    {
        TDataSet* v = w->Extracto->Vista();
        QStringList r;
        for (v->First(); !v->Eof(); v->Next()) {
            if (v->FieldByName(QStringLiteral("Numero"))->AsInteger() == 0)
                r << v->FieldByName(QStringLiteral("Concepto"))->AsString();
            else
                r << Clave(v->FieldByName(QStringLiteral("Ejercicio"))->AsInteger(), v->FieldByName(QStringLiteral("Numero"))->AsInteger()) +
                         u'|' + v->FieldByName(QStringLiteral("Saldo"))->AsCurrency().ToSqlText();
        }
        return r;
    }
    // The statement's workbook: the rows below the column titles, each as
    // its Numero, Concepto, Debe, Haber, Saldo and Punteo cells
    // ("|"-joined; amounts as Money texts; empty cells and amounts of 0,
    // blank on screen, empty); the blank separating row left out.
    QStringList HojaExtracto(const QString& libro)
    {
        QStringList filas;
        QMap<QString, int> col;
        for (const QString& fila : linereporttest::XlsxRows(libro)) {
            const QStringList c = fila.split(u'|').mid(2);
            const auto texto = [&](const char* nombre) {
                const QString v = c.value(col.value(QString::fromLatin1(nombre), -1));
                if (v.isEmpty() || v == QLatin1String("None")) return QString();
                if (v.startsWith(u'\'')) return v.mid(1, v.size() - 2);
                // The other side of a line is 0: shown blank, as on screen.
                const auto m = Money::FromSqlText(v);
                return !m ? v : *m == Money() ? QString() : m->ToSqlText();
            };
            if (col.isEmpty()) {
                for (int i = 0; i < c.size(); ++i) col.insert(c.at(i).mid(1, c.at(i).size() - 2), i);
                if (!col.contains(QStringLiteral("Concepto"))) col.clear();
                continue;
            }
            QStringList celdas;
            for (const char* nombre : {"Numero", "Concepto", "Debe", "Haber", "Saldo", "Punteo"}) celdas << texto(nombre);
            if (celdas.join(QString()).isEmpty()) continue;
            filas << celdas.join(u'|');
        }
        return filas;
    }
    // The grid's row (0 first) of an entry's line; -1 when not shown.
    int FilaDe(TqzZEV531* w, int ejercicio, int numero)
    {
        TDataSet* v = w->Extracto->Vista();
        int fila = 0;
        for (v->First(); !v->Eof(); v->Next(), ++fila)
            if (v->FieldByName(QStringLiteral("Ejercicio"))->AsInteger() == ejercicio &&
                v->FieldByName(QStringLiteral("Numero"))->AsInteger() == numero)
                return fila;
        return -1;
    }
    // A click on a row of the grid, with Ctrl when `control`.
    void ClicFila(TqzZEV531* w, int fila, bool control)
    {
        TkxDBGrid* g = w->Rejilla();
        const QModelIndex i = g->model()->index(fila, 2);
        g->scrollTo(i);
        QApplication::processEvents();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier, g->visualRect(i).center());
        QApplication::processEvents();
    }

    TkxSaldosHledger diario;
};

TEST_F(StatementMenu, TheBankStatementIsReadTickedReconciledPrintedAndExportedThroughTheMenus)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    Movimientos();
    messages.clear();

    // hledger over this year's posted lines; by hand: debit 5975.75 + 80 +
    // 40 + 500 + 19.90, credit 1200.50 + 75.25 + 79.99 + 40 + 500 + 45.
    const auto anyo = SaldosAnyo(2026);
    EXPECT_EQ(anyo.at(0).value(kBanco), M("6615.65"));
    EXPECT_EQ(-anyo.at(1).value(kBanco), M("1940.74"));
    EXPECT_EQ(anyo.at(2).value(kBanco), M("4674.91"));

    // 1. Contable > Histórico > Extractos; the bank typed as "572.1".
    auto* w = dynamic_cast<TqzZEV531*>(RunEntry(*form, QStringLiteral("Contable"), QStringLiteral("Histórico"), QStringLiteral("Extractos")));
    ASSERT_NE(w, nullptr) << J(messages);
    // It opens empty, waiting for an account.
    EXPECT_EQ(w->Title(), QStringLiteral("Extracto"));
    EXPECT_EQ(w->Extracto->Cuenta(), QString());
    EXPECT_FALSE(w->actCargarMas->isEnabled());
    TField* cuenta = w->Extracto->Cabecera()->FieldByName(QStringLiteral("Texto1"));
    kxpaseo::Escribir(w, QStringLiteral("Texto1"), QStringLiteral("572.1"));
    QApplication::processEvents();
    EXPECT_EQ(cuenta->AsString(), kBanco) << J(messages);
    EXPECT_EQ(Cabecera(w), (QStringList{anyo.at(0).value(kBanco).ToSqlText(), (-anyo.at(1).value(kBanco)).ToSqlText(),
                                        anyo.at(2).value(kBanco).ToSqlText()}));
    // The running balance over both years, in the statement's order.
    const QStringList registro = HledgerRegistro(diario.diario, kBanco);
    ASSERT_EQ(registro.size(), 23) << J(registro);
    QStringList esperado{QStringLiteral("2025 : Pulse [F9] ") + QString(100, u':')};
    for (const QString& r : registro)
        if (r.startsWith(QLatin1String("2026/"))) esperado << r;
    EXPECT_EQ(J(Saldos(w)), J(esperado));
    TDataSet* v = w->Extracto->Vista();
    v->Last();
    EXPECT_EQ(v->FieldByName(QStringLiteral("Saldo"))->AsCurrency(), anyo.at(2).value(kBanco));
    EXPECT_TRUE(w->actCargarMas->isEnabled());
    EXPECT_EQ(w->actCargarMas->shortcut().toString(), QStringLiteral("F9"));
    Foto(form.get(), "statement_walk_extracto.png");
    // The marker's and the newest line's Concepto are drawn.
    QApplication::processEvents();
    EXPECT_EQ(KxCellsShownProblems(w->grab().toImage(), w, w->Rejilla(), {0, v->RecordCount() - 1}, {2}), QString());

    // F9: 2025, its balance running on from this year's.
    TeclaEn(w, Qt::Key_F9);
    EXPECT_EQ(J(Saldos(w)), J(registro)) << J(messages);
    EXPECT_FALSE(w->actCargarMas->isEnabled());
    Foto(form.get(), "statement_walk_extracto_2025.png");

    // 2. "Puntear": the panel with the totals of every year.
    int debeNP = 0;
    for (const TMovimiento& m : kBancoMov)
        if (m.estado == 1 && m.debe && !m.punteo) ++debeNP;
    kxpaseo::Pulsar(w, QStringLiteral("Puntear"));
    auto* panel = w->Panel();
    ASSERT_NE(panel, nullptr) << J(messages);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Puntear Extracto"));
    Foto(form.get(), "statement_walk_puntear_abierto.png");
    EXPECT_EQ(panel->lblDebeCount->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->lblDebeCountNP->text(), QString::number(debeNP));
    // Space on F-13 ticks it; the counts move.
    ClicFila(w, FilaDe(w, 2026, 11), false);
    kxpaseo::Tecla(Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(panel->lblDebeCount->text(), QStringLiteral("2"));
    EXPECT_EQ(panel->lblDebeCountNP->text(), QString::number(debeNP - 1));
    Foto(form.get(), "statement_walk_puntear.png");
    Foto(panel->SubWindow() ? static_cast<QWidget*>(panel->SubWindow()) : panel, "statement_walk_puntear_panel.png");
    EXPECT_EQ(KxControlsShownProblems(panel->grab().toImage(), panel,
                                      {panel->lblDebeImporte, panel->lblHaberImporte, panel->lblDebeImporteNP,
                                       panel->lblHaberImporteNP, panel->SpeedButton1, panel->sbtTerminar}),
              QString());
    // Ctrl+click on the two "Traspaso" lines, "Conciliar" (F10).
    ClicFila(w, FilaDe(w, 2025, 6), true);
    ClicFila(w, FilaDe(w, 2026, 3), true);
    EXPECT_EQ(w->actConciliar->shortcut().toString(), QStringLiteral("F10"));
    messages.clear();
    TeclaEn(w, Qt::Key_F10);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Ejercicio, Numero, Punteo FROM ZEVAsientosLin WHERE Empresa = %1 AND Cuenta = '%2' "
                                  "AND Concepto = 'Traspaso' ORDER BY Ejercicio")
                       .arg(e)
                       .arg(kBanco)),
              (QStringList{"2025|6|1", "2026|3|1"}))
        << J(messages);
    // "Conciliar Automáticamente por Documento", "Sí a todo".
    const TkxMessagePresenter anterior = SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.buttons.testFlag(TMsgDlgBtn::mbYesToAll)) return int(mrYesToAll);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    messages.clear();
    kxpaseo::Pulsar(panel, QStringLiteral("Conciliar"), QStringLiteral("Conciliar Automáticamente por Documento"));
    SetMessagePresenter(anterior);
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Confirma Conciliación?"))) << J(messages);
    EXPECT_EQ(messages.count(QStringLiteral("¿Confirma Conciliación?")), 1) << J(messages);
    EXPECT_TRUE(messages.contains(QStringLiteral("Conciliación Finalizada"))) << J(messages);
    QStringList punteos;
    for (const TMovimiento& m : kBancoMov) punteos << Clave(m.ejercicio, m.numero) + u'|' + QString::number(m.fin);
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Ejercicio, Numero, Punteo FROM ZEVAsientosLin WHERE Empresa = %1 AND Cuenta = '%2' "
                                    "ORDER BY Ejercicio, Numero")
                         .arg(e)
                         .arg(kBanco))
                    .replaceInStrings(QRegularExpression(QStringLiteral("^(\\d+)\\|")), QStringLiteral("\\1/"))),
              J(punteos));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = %1 AND Cuenta <> '%2' AND Punteo <> 0").arg(e).arg(kBanco)),
              QStringList{QStringLiteral("0")});
    Foto(form.get(), "statement_walk_conciliado.png");

    // 3. "Imprimir" (Ctrl+P) on the newest line: the period of the lines
    // shown is proposed; the printer dialog is cancelled: nothing printed,
    // no message.
    EXPECT_EQ(w->actImprimir->shortcut().toString(), QStringLiteral("Ctrl+P"));
    auto& dialogos = accounting::TqzZEV531P2::Dialogos();
    const auto dialogosAntes = dialogos;
    int impresora = 0;
    QStringList abiertos;
    QString propuesto, titulo;
    KxWhenShown<accounting::TqzZEV531P2>(form.get(), [&](accounting::TqzZEV531P2* p) {
        titulo = p->windowTitle();
        propuesto = p->OptionSheet->NodeByName(QStringLiteral("Periodo"))->GetText();
        Foto(p, "statement_walk_imprimir.png");
        // The printer dialog, cancelled.
        KxWhenShown<QPrintDialog>(form.get(), [&](QPrintDialog* d) {
            ++impresora;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        kxpaseo::Clic(kxpaseo::Boton(p, QStringLiteral("Aceptar")));
    });
    // The newest line: Ctrl+End in the grid.
    TeclaEn(w, Qt::Key_End, Qt::ControlModifier);
    messages.clear();
    TeclaEn(w, Qt::Key_P, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Imprimir Extracto"))) << titulo.toStdString();
    EXPECT_EQ(propuesto, QStringLiteral("02-01-2025..18-05-2026"));
    EXPECT_EQ(impresora, 1);
    EXPECT_TRUE(messages.isEmpty()) << J(messages);

    // "Exportar a Excel" from 1 February 2026 on: a workbook in the build
    // folder, read back with openpyxl.
    const QString libro = KxTestFilePath(QStringLiteral("statement_walk.xlsx"));
    QFile::remove(libro);
    QString tituloGuardar;
    dialogos.GuardarComo = [&](TkxReportFileDialog& d) {
        tituloGuardar = d.Title;
        d.FileName = libro;
        return true;
    };
    dialogos.AbrirArchivo = [&](const QString& f) { abiertos << f; };
    KxWhenShown<accounting::TqzZEV531P2>(form.get(), [&](accounting::TqzZEV531P2* p) {
        titulo = p->windowTitle();
        kxpaseo::EscribirFila(p->OptionSheet, p->OptionSheet->NodeByName(QStringLiteral("Periodo")), QStringLiteral("01-02-2026.."));
        kxpaseo::Clic(kxpaseo::Boton(p, QStringLiteral("Aceptar")));
    });
    kxpaseo::MenuVentana(w, QStringLiteral("Exportar a Excel"));
    QTest::qWait(100);
    dialogos = dialogosAntes;
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Exportar Extracto a Excel"))) << titulo.toStdString();
    ASSERT_TRUE(QFileInfo::exists(libro)) << J(messages);
    EXPECT_EQ(abiertos, QStringList{libro});
    const auto antes = diario.Hledger({{QStringLiteral("-e"), QStringLiteral("2026-02-01")}});
    const auto periodo = diario.Hledger({{QStringLiteral("-b"), QStringLiteral("2026-02-01"), QStringLiteral("amt:>0")},
                                         {QStringLiteral("-b"), QStringLiteral("2026-02-01"), QStringLiteral("amt:<0")}});
    // By hand: 5975.75 - 1200.50 - 75.25 before; 80 + 40 + 500 + 19.90 and
    // 79.99 + 40 + 500 + 45 after.
    EXPECT_EQ(antes.at(0).value(kBanco), M("4700"));
    EXPECT_EQ(periodo.at(0).value(kBanco), M("639.9"));
    EXPECT_EQ(-periodo.at(1).value(kBanco), M("664.99"));
    QStringList hoja;
    // Each line with hledger's running total after it, "·" when ticked.
    QMap<QString, QString> saldoTras;
    for (const QString& r : registro) saldoTras.insert(r.section(u'|', 0, 0), r.section(u'|', 1));
    QStringList esperadoHoja{QStringLiteral("|SALDO ANTERIOR .......|||") + antes.at(0).value(kBanco).ToSqlText() + u'|'};
    for (const TMovimiento& m : kBancoMov)
        if (m.estado == 1 && m.fecha >= QDate(2026, 2, 1))
            esperadoHoja << QStringList{QString::number(m.numero), QString::fromUtf8(m.concepto),
                                        m.debe ? M(m.importe).ToSqlText() : QString(), m.debe ? QString() : M(m.importe).ToSqlText(),
                                        saldoTras.value(Clave(m.ejercicio, m.numero)), m.fin ? QStringLiteral("·") : QString()}
                                .join(u'|');
    esperadoHoja << QStringLiteral("|TOTAL .......|") + periodo.at(0).value(kBanco).ToSqlText() + u'|' +
                        (-periodo.at(1).value(kBanco)).ToSqlText() + QStringLiteral("||");
    EXPECT_EQ(J(HojaExtracto(libro)), J(esperadoHoja));

    // 4. "Documentos Vivos" (Alt+F6): the documents that do not cancel out.
    EXPECT_EQ(w->actDocumentosVivos->shortcut().toString(), QStringLiteral("Alt+F6"));
    QStringList vivos;
    KxWhenShown<accounting::TqzZEV533>(form.get(), [&](accounting::TqzZEV533* d) {
        TDataSet* t = d->GetGridDataSet();
        for (t->First(); !t->Eof(); t->Next())
            vivos << t->FieldByName(QStringLiteral("Documento"))->AsString() + u'|' +
                         t->FieldByName(QStringLiteral("Debe"))->AsCurrency().ToSqlText() + u'|' +
                         t->FieldByName(QStringLiteral("Haber"))->AsCurrency().ToSqlText();
        d->resize(760, 420);
        Foto(d, "statement_walk_documentos_vivos.png");
        kxpaseo::Tecla(Qt::Key_Escape);
    });
    TeclaEn(w, Qt::Key_F6, Qt::AltModifier);
    QStringList esperadoVivos;
    for (const TMovimiento& m : kBancoMov)
        if (m.vivo)
            esperadoVivos << QString::fromLatin1(m.documento) + u'|' + (m.debe ? M(m.importe) : Money()).ToSqlText() + u'|' +
                                 (m.debe ? Money() : M(m.importe)).ToSqlText();
    vivos.sort();
    esperadoVivos.sort();
    EXPECT_EQ(J(vivos), J(esperadoVivos)) << J(messages);
}

TEST_F(StatementMenu, WithoutTheRestrictedAreaRightTheCustomersStatementRefusesItsTools)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    // A customer made with the card; its account, moved twice.
    auto* ficha = dynamic_cast<sales::TqzVE002*>(RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Clientes"), QStringLiteral("Entrar")));
    ASSERT_NE(ficha, nullptr) << J(messages);
    // F6, the name and NIF typed, Ctrl+G.
    kxpaseo::Tecla(Qt::Key_F6);
    TDataSet* ds = ficha->dcClientes->DataSet();
    kxpaseo::Escribir(ficha, QStringLiteral("Nombre"), QStringLiteral("Cliente Uno"));
    kxpaseo::Escribir(ficha, QStringLiteral("NIF"), QStringLiteral("12345678Z"));
    kxpaseo::Tecla(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(ds->State(), TDataSetState::Browse) << J(messages);
    const QString cliente = ds->FieldByName(QStringLiteral("CuentaContable"))->AsString();
    ASSERT_TRUE(cliente.startsWith(QLatin1String("430"))) << cliente.toStdString();
    for (const TMovimiento& m : kClienteMov) Asiento(m, cliente, QStringLiteral("57000001"));
    diario.EscribirDiario();
    const auto anyo = SaldosAnyo(2026);
    EXPECT_EQ(anyo.at(2).value(cliente), M("21"));

    // The user loses the restricted-area right.
    Exec(QStringLiteral("UPDATE Usuarios SET AccesoAreasRestingidas = 0 WHERE ID = %1").arg(Session().CurrentUserNumber));
    {
        TdcUsuarios2 usuarios(nullptr, form->Connection());
        ASSERT_TRUE(usuarios.SelectByPK(Session().CurrentUserNumber));
        LoadCurrentUser(&usuarios);
    }
    ASSERT_FALSE(Session().UserRestrictedAreaAccess);

    // "Cliente > Extracto Contable" (Alt+F3): the restricted statement.
    auto* extracto = ficha->findChild<QAction*>(QStringLiteral("actExtractoContable"));
    ASSERT_NE(extracto, nullptr);
    messages.clear();
    const int ventanas = form->MdiArea()->subWindowList().size();
    EXPECT_EQ(extracto->shortcut().toString(), QStringLiteral("Alt+F3"));
    kxpaseo::Tecla(Qt::Key_F3, Qt::AltModifier);
    QTest::qWait(80);
    ASSERT_EQ(form->MdiArea()->subWindowList().size(), ventanas + 1) << J(messages);
    auto* w = dynamic_cast<accounting::TqzZEV531D*>(form->MdiArea()->subWindowList().last()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Extracto->Restringido());
    EXPECT_EQ(w->Extracto->Cuenta(), cliente);
    EXPECT_EQ(Cabecera(w), (QStringList{anyo.at(0).value(cliente).ToSqlText(), (-anyo.at(1).value(cliente)).ToSqlText(),
                                        anyo.at(2).value(cliente).ToSqlText()}));
    Foto(form.get(), "statement_walk_cliente.png");
    // "Puntear", "Ficha", "Cartera": refused, nothing opens.
    // "Puntear" on its button, "Ficha" from the window's menu, "Cartera" with F7.
    const char* acciones[] = {"Puntear", "Ficha", "Cartera"};
    for (const char* nombre : acciones) {
        const struct {
            const char* nombre;
        } a{nombre};
        messages.clear();
        if (qstrcmp(nombre, "Puntear") == 0) kxpaseo::Pulsar(w, QStringLiteral("Puntear"));
        else if (qstrcmp(nombre, "Ficha") == 0) kxpaseo::MenuVentana(w, QStringLiteral("Ficha"));
        else TeclaEn(w, Qt::Key_F7);
        QApplication::processEvents();
        EXPECT_EQ(J(messages), J({kSinPermiso})) << a.nombre;
        EXPECT_EQ(form->MdiArea()->subWindowList().size(), ventanas + 1) << a.nombre;
        EXPECT_EQ(w->Panel(), nullptr) << a.nombre;
    }
    EXPECT_FALSE(w->Extracto->Punteo());
}

} // namespace
