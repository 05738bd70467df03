// The chart of accounts walked as a new user walks it, through the menus
// only, on a new database whose first company holds a small chart, three
// bills of one customer and five posted entries over two years:
// "Contable > Cuentas > Plan Contable" shows the tree and, after "43" and a
// pause, the 43 accounts; "Insertar Nueva" on a customer opens the real
// card on the next free sub-account, which is saved with its title; the
// card opened again cancels and blocks it ("BAJA BLOQUEADA " in its bar);
// "Cartera" lists the customer's pending bills; "Sistema > Empresas >
// Modificar / Borrar" widens the sub-accounts from 8 to 9 digits, with the
// bills, the lines and the balance summary following; back in the chart,
// "Saldos" shows the monthly balances, a double click drills into a month,
// and "Detalle Saldo" widened to every account, a range of periods, grouped
// by account with "Solo Totales", prints the trial balance. Every expected
// figure was worked out by hand from the entries below. Every window is
// reached with F12, clicks and the windows' keys; every value is typed in
// its field or row. The windows are saved as pictures.
#include "accounting/dmZEVCuentas.h"
#include "accounting/nurSaldos.h"
#include "accounting/ui/qzZEV500.h"
#include "accounting/ui/qzZEV511.h"
#include "accounting/ui/qzZEV511R.h"
#include "accounting/ui/qzZEV511S.h"
#include "accounting/ui/qzZEV541D.h"
#include "accounting/ui/qzZEVGruposAnaliticos.h"
#include "app/ui/kxDlgAvancedUserForm.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModInputUtils.h"
#include "portfolio/dmBancos.h"
#include "support/kxTestDb.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

using namespace app;
using namespace kxpaseo;

namespace {

using accounting::TqrZEVBalancesDrillDown;
using accounting::TqzZEV500;
using accounting::TqzZEV511;
using accounting::TqzZEV511R;
using accounting::TqzZEV511S;
using accounting::TqzZEV541D;

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }


class ChartMenu : public NewProgramMenu {
protected:
    void SetUp() override
    {
        NewProgramMenu::SetUp();
        form = std::make_unique<TqzMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        NewProgramMenu::TearDown();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*form->Connection(), sql, true); }
    void Exec(const QString& sql) { form->Connection()->ExecuteDirect(sql); }
    QString Fecha(const QDate& d) { return form->Connection()->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }

    // The company's chart, bills and posted entries.
    void Datos()
    {
        for (int year : {2025, 2026})
            if (Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVEjercicios WHERE Empresa = %1 AND Ejercicio = %2").arg(e).arg(year)) ==
                QStringList{QStringLiteral("0")})
                Exec(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                    "VALUES (%1, %2, 0, %3, %4)")
                         .arg(e)
                         .arg(year)
                         .arg(Fecha(QDate(year, 1, 1)), Fecha(QDate(year, 12, 31))));
        const char* cuentas[][2] = {{"4", "ACREEDORES Y DEUDORES"}, {"43", "CLIENTES"}, {"430", "CLIENTES"},
                                    {"4300", "CLIENTES EUROS"},     {"43000001", "CLIENTE UNO"}, {"43000002", "CLIENTE DOS"},
                                    {"5", "CUENTAS FINANCIERAS"},   {"57", "TESORERIA"},   {"572", "BANCOS"},
                                    {"5720", "BANCOS EUROS"},       {"57200001", "BANCO UNO"}, {"7", "VENTAS"},
                                    {"70", "VENTAS"},               {"700", "VENTAS"},     {"7000", "VENTAS"},
                                    {"70000001", "VENTAS MERCADERIAS"}};
        for (const auto& c : cuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (%1, '%2', '%3', 0)")
                     .arg(e)
                     .arg(QLatin1String(c[0]), QLatin1String(c[1])));
        // Bills of the first customer: 1 and 3 pending, 2 collected; 4 of the second.
        const struct {
            int numero;
            const char* cuenta;
            int cancelado;
            QDate vto;
            const char* importe;
        } efectos[] = {{1, "43000001", 0, QDate(2026, 3, 10), "100.50"},
                       {2, "43000001", 1, QDate(2026, 1, 10), "0"},
                       {3, "43000001", 0, QDate(2026, 2, 10), "250"},
                       {4, "43000002", 0, QDate(2026, 4, 10), "75"}};
        for (const auto& b : efectos)
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Cancelado, Documento, FechaFra, FechaVto, "
                                "ImportePdte) VALUES (%1, %2, 0, '%3', %4, 'F-%2', %5, %6, %7)")
                     .arg(e)
                     .arg(b.numero)
                     .arg(QLatin1String(b.cuenta))
                     .arg(b.cancelado)
                     .arg(Fecha(QDate(2026, 1, 5)), Fecha(b.vto), QLatin1String(b.importe)));
        // 2025: March and April; 2026: January and February (twice).
        Asiento(2025, 1, 3, QDate(2025, 3, 5), {{"43000001", "D", "100"}, {"70000001", "H", "100"}});
        Asiento(2025, 2, 4, QDate(2025, 4, 10), {{"57200001", "D", "60"}, {"43000001", "H", "60"}});
        Asiento(2026, 1, 1, QDate(2026, 1, 15), {{"43000001", "D", "250"}, {"70000001", "H", "250"}});
        Asiento(2026, 2, 2, QDate(2026, 2, 10), {{"57200001", "D", "100"}, {"43000001", "H", "100"}});
        Asiento(2026, 3, 2, QDate(2026, 2, 20), {{"43000002", "D", "40.5"}, {"70000001", "H", "40.5"}});
    }
    struct TLinea {
        const char* cuenta;
        const char* signo;
        const char* importe;
    };
    void Asiento(int ejercicio, int numero, int mes, const QDate& fecha, std::initializer_list<TLinea> lineas)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                            "VALUES (%1, %2, %3, 1, 1, %4, %5)")
                 .arg(e)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(mes)
                 .arg(Fecha(fecha)));
        int linea = 10000;
        for (const TLinea& l : lineas) {
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, "
                                "Concepto) VALUES (%1, %2, %3, %4, '%5', '%6', %7, 'Asiento %3')")
                     .arg(e)
                     .arg(ejercicio)
                     .arg(numero)
                     .arg(linea)
                     .arg(QLatin1String(l.cuenta), QLatin1String(l.signo), QLatin1String(l.importe)));
            linea += 10000;
        }
    }

    // The balance summary, and the same sums grouped here over the lines
    // joined to their headers (amounts as Money texts on both sides).
    static QStringList Importes(const QStringList& rows)
    {
        QStringList out;
        for (const QString& r : rows) {
            QStringList c = r.split(u'|');
            for (int i = 7; i <= 8 && i < c.size(); ++i) c[i] = Money::FromSqlText(c[i]).value_or(Money()).ToSqlText();
            out << c.join(u'|');
        }
        return out;
    }
    QStringList Resumen()
    {
        return Importes(Rows(QStringLiteral("SELECT Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, ROUND(Debe, 4), "
                                            "ROUND(Haber, 4), Apuntes FROM ZEVSubcuentasSaldos ORDER BY Empresa, Ejercicio, "
                                            "Estado, Cuenta, Centro, Proyecto, Mes")));
    }
    QStringList Agrupado()
    {
        return Importes(Rows(QStringLiteral(
            "SELECT l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes, ROUND(SUM(l.Debe), 4), "
            "ROUND(SUM(l.Haber), 4), COUNT(*) FROM ZEVAsientosLin l, ZEVAsientosCab c WHERE c.Empresa = l.Empresa "
            "AND c.Ejercicio = l.Ejercicio AND c.Numero = l.Numero GROUP BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, "
            "l.Centro, l.Proyecto, c.Mes ORDER BY l.Empresa, l.Ejercicio, c.Estado, l.Cuenta, l.Centro, l.Proyecto, c.Mes")));
    }

    // The menu entry that opens a modal dialog instead of a window, reached
    // with F12 and clicks; `whileShown` runs with the dialog of type T.
    template <class T>
    void RunModalEntry(const QString& area, const QString& subArea, const QString& entry, std::function<void(T*)> whileShown)
    {
        const QPoint fila = MenuHasta(form.get(), area, subArea, entry);
        ASSERT_FALSE(fila.isNull());
        bool shown = false;
        KxWhenShown<T>(form.get(), [&shown, whileShown](T* w) {
            shown = true;
            whileShown(w);
        });
        ClicEntrada(form.get(), fila);
        EXPECT_TRUE(shown) << entry.toStdString() << ": " << J(messages);
    }

    static QStringList Listadas(TqzZEV500* w) { return KxFilasRejilla(w->gridQuery, {QStringLiteral("Cuenta")}); }
    // The text typed in the chart's search box (a click in it, what it held
    // selected), and the pause of the type-ahead.
    static void Buscar(TqzZEV500* w, const QString& text)
    {
        Clic(w->edtTexto);
        Tecla(Qt::Key_A, Qt::ControlModifier);
        kxpaseo::Teclear(text);
        QTest::qWait(400);
    }
    // The account's row of the list clicked.
    static bool IrA(TqzZEV500* w, const char* cuenta)
    {
        return ClicFila(w->gridQuery, QStringLiteral("Cuenta"), QString::fromLatin1(cuenta)) >= 0;
    }
    template <class T>
    T* Abierta() const
    {
        QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
        return sub ? dynamic_cast<T*>(sub->widget()) : nullptr;
    }

    static QStringList Lineas(TqrZEVBalancesDrillDown* report) { return KxLineasDetalleSaldo(report); }
    static QString Filtro(TqzZEV541D* d, const char* tabla, const char* campo) { return KxFiltroDetalleSaldo(d, tabla, campo); }
    // The filter rows of the drill-down's sheet typed as the user does.
    static void Filtrar(TqzZEV541D* d, const QString& cuenta, const QString& ejercicio, const QString& mes)
    {
        const QMap<QString, QString> textos = {{QStringLiteral("ZEVCuentas.Cuenta"), cuenta},
                                               {QStringLiteral("ZEVAsientosCab.Ejercicio"), ejercicio},
                                               {QStringLiteral("ZEVAsientosCab.Mes"), mes}};
        QList<TkxDataSheetNode*> filas;
        std::function<void(TkxDataSheetNode*)> recorrer = [&](TkxDataSheetNode* n) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                TkxDataSheetNode* c = n->Child(i);
                if (const TkxQueryFilter* f = FilterOfRow(c); f && textos.contains(f->TableName + u'.' + f->FieldName)) filas << c;
                recorrer(c);
            }
        };
        recorrer(d->OptionSheet->Root());
        ASSERT_EQ(filas.size(), 3);
        for (TkxDataSheetNode* n : filas) {
            const TkxQueryFilter* f = FilterOfRow(n);
            EscribirFila(d->OptionSheet, n, textos.value(f->TableName + u'.' + f->FieldName));
        }
    }
    static void AgruparPorCuenta(TqrZEVBalancesDrillDown* r) { KxAgruparDetallePorCuenta(r); }
    // "&Visualizar" clicked.
    static void Ver(TqzZEV541D* d) { Clic(d->btnStart); }
    // Esc in the preview closes it.
    static void CerrarVista(TqzZEV541D* d) { kxpaseo::CerrarVista(d->report->Preview()); }
    static QStringList Filas(TqzZEV511S* w) { return KxFilasSaldosMensuales(w); }

    std::unique_ptr<TqzMainForm> form;
    int e = 0;
};

TEST_F(ChartMenu, AChartIsSearchedWidenedAndBalancedThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // 1. Contable > Cuentas > Plan Contable: the tree; "43" and a pause list the 43 accounts.
    auto* plan = dynamic_cast<TqzZEV500*>(
        Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Cuentas"), QStringLiteral("Plan Contable")));
    ASSERT_NE(plan, nullptr) << J(messages);
    EXPECT_EQ(plan->Title(), QStringLiteral("Plan Contable"));
    ASSERT_EQ(plan->TreeView->topLevelItemCount(), 3);
    EXPECT_EQ(plan->TreeView->topLevelItem(0)->text(0), QStringLiteral("4 ACREEDORES Y DEUDORES"));
    EXPECT_EQ(plan->TreeView->topLevelItem(0)->child(0)->text(0), QStringLiteral("43 CLIENTES"));
    Buscar(plan, QStringLiteral("43"));
    EXPECT_EQ(J(Listadas(plan)), "43|430|4300|43000001|43000002");
    // The tree opened whole: a click on its first group, "*".
    Clic(plan->TreeView->viewport(), plan->TreeView->visualItemRect(plan->TreeView->topLevelItem(0)).center());
    for (int i = 0; i < plan->TreeView->topLevelItemCount(); ++i) {
        Clic(plan->TreeView->viewport(), plan->TreeView->visualItemRect(plan->TreeView->topLevelItem(i)).center());
        Tecla(Qt::Key_Asterisk);
    }
    EXPECT_TRUE(form->grab().save(KxTestFilePath(QStringLiteral("walk_plan_contable.png")), "PNG"));

    // 2. "Insertar Nueva" (F6) on a customer: the real card proposes 43000003.
    // The title typed, Ctrl+G, Esc.
    Buscar(plan, QStringLiteral("43"));
    ASSERT_TRUE(IrA(plan, "43000002"));
    QString propuesta;
    KxWhenShown<TqzZEV511>(form.get(), [&](TqzZEV511* card) {
        propuesta = card->Cuenta();
        Escribir(card, QStringLiteral("Titulo"), QStringLiteral("CLIENTE TRES"));
        Tecla(Qt::Key_G, Qt::ControlModifier);
        Tecla(Qt::Key_Escape);
    });
    Tecla(Qt::Key_F6);
    QTest::qWait(50);
    EXPECT_EQ(propuesta, QStringLiteral("43000003")) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, Estatus FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta = '43000003'").arg(e)),
              QStringList{"43000003|CLIENTE TRES|0"});
    EXPECT_EQ(J(Listadas(plan)), "43000003");
    EXPECT_EQ(plan->CuentaSeleccionada(), QStringLiteral("43000003"));

    // 3. Enter on its row opens it: "Baja" and a blocking date typed,
    // Ctrl+G; the bar says so.
    QString barra;
    KxWhenShown<TqzZEV511>(form.get(), [&](TqzZEV511* card) {
        EXPECT_EQ(card->Cuenta(), QStringLiteral("43000003"));
        Escribir(card, QStringLiteral("Estatus"), QStringLiteral("Baja"));
        Escribir(card, QStringLiteral("FechaBloqueo"), QStringLiteral("30/11/2026"));
        Tecla(Qt::Key_G, Qt::ControlModifier);
        barra = card->GetInfoBarText();
        card->grab().save(KxTestFilePath(QStringLiteral("walk_cuenta.png")), "PNG");
        Tecla(Qt::Key_Escape);
    });
    ASSERT_TRUE(IrA(plan, "43000003"));
    Tecla(Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(barra.trimmed(), QStringLiteral("BAJA BLOQUEADA")) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estatus, FechaBloqueo FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta = '43000003'").arg(e)),
              QStringList{"1|30-11-2026"});

    // 4. "Cartera" (F7) on the first customer: its pending bills, by due date.
    Buscar(plan, QStringLiteral("43"));
    ASSERT_TRUE(IrA(plan, "43000001"));
    Tecla(Qt::Key_F7);
    QTest::qWait(50);
    auto* efectos = Abierta<TqzZEV511R>();
    ASSERT_NE(efectos, nullptr) << J(messages);
    EXPECT_TRUE(efectos->windowTitle().startsWith(QStringLiteral("Efectos Pendientes de"))) << efectos->windowTitle().toStdString();
    EXPECT_EQ(J(KxFilasRejilla(Rejilla(efectos, QStringLiteral("Documento")), {QStringLiteral("Documento")})), "F-3|F-1");
    EXPECT_TRUE(form->grab().save(KxTestFilePath(QStringLiteral("walk_efectos.png")), "PNG"));

    // 5. Sistema > Empresas > Modificar / Borrar: "Longitud Subcuentas" 8 -> 9, confirmed.
    const TkxMessagePresenter anterior = SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.message == QStringLiteral("¿Confirma el cambio de la longitud de las subcuentas?")) return int(mrYes);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    messages.clear();
    // The entry is of the restricted area: the user types his password
    // and Enter. In the editor, "Longitud Subcuentas" typed, "Aceptar".
    bool clave = false;
    KxWhenShown<TfrmAccessoAreaRestringida>(form.get(), [&clave](TfrmAccessoAreaRestringida* d) {
        clave = true;
        EXPECT_EQ(d->edtUsuario()->text(), QStringLiteral("Admin"));
        Clic(d->edtContrasenya());
        kxpaseo::Teclear(QStringLiteral("Primera#Clave-2024"));
        Tecla(Qt::Key_Return);
        if (d->isVisible()) {
            ADD_FAILURE() << "the password was refused";
            Tecla(Qt::Key_Escape);
        }
    });
    // "Grupos" of "Analítica": F2 on the row opens "Grupos Analíticos"
    // with the company's groups (6 and 7 on); "Grupo 8" switched on and 7
    // off, "Aceptar": the row shows "6;8".
    QStringList grupos;
    RunModalEntry<masters::TGN901B>(QStringLiteral("Sistema"), QStringLiteral("Empresas"), QStringLiteral("Modificar / Borrar"),
                                    [&grupos](masters::TGN901B* editor) {
                                        KxWhenShown<accounting::TqzZEVGruposAnaliticos>(
                                            editor, [&grupos](accounting::TqzZEVGruposAnaliticos* w) {
                                                EXPECT_EQ(w->Title(), QStringLiteral("Grupos Analíticos"));
                                                for (int n = 1; n <= 9; ++n)
                                                    if (TkxDataSheetNode* fila = FilaTitulada(w, QStringLiteral("Grupo %1").arg(n));
                                                        fila && fila->GetValue().ToBool())
                                                        grupos << fila->GetCaption();
                                                TkxDataSheet* hoja = nullptr;
                                                TkxDataSheetNode* ocho = FilaTitulada(w, QStringLiteral("Grupo 8"), &hoja);
                                                ASSERT_NE(ocho, nullptr);
                                                EscribirFila(hoja, ocho, QStringLiteral("Si"));
                                                EscribirFila(hoja, FilaTitulada(w, QStringLiteral("Grupo 7")), QStringLiteral("No"));
                                                EXPECT_TRUE(KxSaveCheckedShot(w, KxScreenshotPath(QStringLiteral("walk_grupos_analiticos.png")), {QStringLiteral("Grupo 9")}));
                                                Clic(Boton(w, QStringLiteral("Aceptar")));
                                            });
                                        FilaHoja(editor->Sheet(), editor->Row(QStringLiteral("ContableAnaliticaGrupos")));
                                        Tecla(Qt::Key_F2);
                                        EXPECT_EQ(editor->Row(QStringLiteral("ContableAnaliticaGrupos"))->GetText(), QStringLiteral("6;8"));
                                        EscribirFila(editor->Sheet(), editor->Row(QStringLiteral("ContableSubcuentasLong")),
                                                     QStringLiteral("9"));
                                        Clic(Boton(editor, QStringLiteral("Aceptar")));
                                        if (editor->isVisible()) {
                                            ADD_FAILURE() << "the editor refused";
                                            Clic(Boton(editor, QStringLiteral("Cancelar")));
                                        }
                                    });
    SetMessagePresenter(anterior);
    EXPECT_TRUE(clave);
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Confirma el cambio de la longitud de las subcuentas?"))) << J(messages);
    EXPECT_EQ(int(masters::RegistroEmpresaActiva().ContableSubcuentasLong), 9);
    EXPECT_EQ(grupos, (QStringList{QStringLiteral("Grupo 6"), QStringLiteral("Grupo 7")}));
    EXPECT_EQ(masters::RegistroEmpresaActiva().ContableAnaliticaGrupos, QStringLiteral("6;8"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, Estatus FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta LIKE '4%' "
                                  "ORDER BY Cuenta")
                       .arg(e)),
              (QStringList{"4|ACREEDORES Y DEUDORES|0", "43|CLIENTES|0", "430|CLIENTES|0", "4300|CLIENTES EUROS|0",
                           "430000001|CLIENTE UNO|0", "430000002|CLIENTE DOS|0", "430000003|CLIENTE TRES|1"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = %1 AND LENGTH(Cuenta) > 4 ORDER BY Cuenta").arg(e)),
              (QStringList{"430000001", "430000002", "430000003", "572000001", "700000001"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT FechaBloqueo FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta = '430000003'").arg(e)),
              QStringList{"30-11-2026"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cuenta FROM Efectos WHERE Empresa = %1 ORDER BY Numero").arg(e)),
              (QStringList{"1|430000001", "2|430000001", "3|430000001", "4|430000002"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Ejercicio, Numero, Linea, Cuenta FROM ZEVAsientosLin WHERE Empresa = %1 "
                                  "ORDER BY Ejercicio, Numero, Linea")
                       .arg(e)),
              (QStringList{"2025|1|10000|430000001", "2025|1|20000|700000001", "2025|2|10000|572000001",
                           "2025|2|20000|430000001", "2026|1|10000|430000001", "2026|1|20000|700000001",
                           "2026|2|10000|572000001", "2026|2|20000|430000001", "2026|3|10000|430000002",
                           "2026|3|20000|700000001"}));
    const QStringList agrupado = Agrupado();
    EXPECT_EQ(agrupado.size(), 10);
    EXPECT_EQ(Resumen(), agrupado);

    // 6. Back in the chart: "Saldos" on the first customer.
    plan = dynamic_cast<TqzZEV500*>(
        Menu(form.get(), QStringLiteral("Contable"), QStringLiteral("Cuentas"), QStringLiteral("Plan Contable")));
    ASSERT_NE(plan, nullptr) << J(messages);
    Buscar(plan, QStringLiteral("43"));
    EXPECT_EQ(J(Listadas(plan)), "43|430|4300|430000001|430000002|430000003");
    ASSERT_TRUE(IrA(plan, "430000001"));
    Tecla(Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(50);
    auto* mensual = Abierta<TqzZEV511S>();
    ASSERT_NE(mensual, nullptr) << J(messages);
    EXPECT_EQ(mensual->Title(), QStringLiteral("Saldos Mensuales"));
    EXPECT_EQ(mensual->Cuenta(), QStringLiteral("430000001"));
    // 2026 against 2025: January 250; February -100; March 100 and April
    // -60 only in 2025; totals 150 against 40, 110 more, 275 %.
    const QStringList filas = Filas(mensual);
    ASSERT_EQ(filas.size(), 16);
    EXPECT_EQ(filas.mid(2, 4), (QStringList{"enero|250,00||250,00|0,00", "febrero|-100,00||-100,00|0,00",
                                            "marzo||100,00|-100,00|-100,00", "abril||-60,00|60,00|-100,00"}));
    EXPECT_EQ(filas.last().toStdString(), "TOTALES|150,00|40,00|110,00|275,00");
    ASSERT_NE(mensual->SubWindow(), nullptr);
    mensual->SubWindow()->resize(620, 520);
    QApplication::processEvents();
    EXPECT_TRUE(mensual->SubWindow()->grab().save(KxTestFilePath(QStringLiteral("walk_saldos_mensuales.png")), "PNG"));

    // A double click on February: "Detalle Saldo" on its one line.
    DobleClicCelda(mensual->Grid(), 3, mensual->Grid()->Columns().Item(0)->Title().Caption());
    TqzZEV541D* detalle = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = dynamic_cast<TqzZEV541D*>(w)) detalle = d;
    ASSERT_NE(detalle, nullptr) << J(messages);
    EXPECT_EQ(detalle->Title(), QStringLiteral("Detalle Saldo"));
    EXPECT_EQ(Filtro(detalle, "ZEVCuentas", "Cuenta"), QStringLiteral("430000001*"));
    EXPECT_EQ(Filtro(detalle, "ZEVAsientosCab", "Ejercicio"), QStringLiteral("2026"));
    EXPECT_EQ(Filtro(detalle, "ZEVAsientosCab", "Mes"), QStringLiteral("2"));
    Ver(detalle);
    EXPECT_EQ(J(Lineas(detalle->report)), J({"D|430000001||100,00|-100,00", "T|TOTALES||100,00|-100,00"}));
    CerrarVista(detalle);

    // Every account, January and February 2026, by account, totals only:
    // the trial balance.
    Filtrar(detalle, QStringLiteral("*"), QStringLiteral("2026"), QStringLiteral("1..2"));
    AgruparPorCuenta(detalle->report);
    EscribirFila(detalle->OptionSheet, detalle->OptionSheet->FindNode(QStringLiteral("SoloTotales")), QStringLiteral("Si"));
    Ver(detalle);
    EXPECT_EQ(J(Lineas(detalle->report)),
              J({"T|430000001 - CLIENTE UNO|250,00|100,00|150,00", "T|430000002 - CLIENTE DOS|40,50||40,50",
                 "T|572000001 - BANCO UNO|100,00||100,00", "T|700000001 - VENTAS MERCADERIAS||290,50|-290,50",
                 "T|TOTALES|390,50|390,50|"}));
    if (auto* preview = dynamic_cast<TkxModuleLReportPreview*>(detalle->report->Preview())) {
        ASSERT_NE(preview->SubWindow(), nullptr);
        preview->SubWindow()->resize(1000, 300);
        QApplication::processEvents();
        EXPECT_TRUE(preview->SubWindow()->grab().save(KxTestFilePath(QStringLiteral("walk_detalle_saldo.png")), "PNG"));
    } else {
        ADD_FAILURE() << "no preview";
    }
    CerrarVista(detalle);

    // Printed to a PDF ("&Imprimir", "PDF", the file's name typed in the
    // file dialog, Enter): the four accounts with their figures, no line.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("balance.pdf"));
    KxWhenShown<QFileDialog>(form.get(), [&pdf](QFileDialog* f) {
        auto* nombre = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nombre, nullptr);
        Clic(nombre);
        Tecla(Qt::Key_A, Qt::ControlModifier);
        kxpaseo::Teclear(pdf);
        Tecla(Qt::Key_Return);
    });
    bool pdfElegido = false;
    Cuando<QMenu>(form.get(), [](QMenu* m) { return m->objectName() == QLatin1String("PrintMenu"); }, [&pdfElegido](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->text() == QLatin1String("PDF")) {
                pdfElegido = true;
                QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
            }
    });
    Clic(Boton(detalle, QStringLiteral("Imprimir")));
    Esperar([&pdf] { return QFileInfo::exists(pdf); });
    EXPECT_TRUE(pdfElegido);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << J(messages);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString impreso = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* cifra : {"430000001", "150,00", "40,50", "572000001", "-290,50", "390,50"})
        EXPECT_TRUE(impreso.contains(QLatin1String(cifra))) << cifra << "\n" << impreso.toStdString();
    EXPECT_FALSE(impreso.contains(QStringLiteral("Asiento 2"))) << impreso.toStdString();
}

} // namespace
