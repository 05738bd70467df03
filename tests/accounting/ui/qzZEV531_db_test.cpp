// The account statement window on both backends, offscreen: it opens on an
// account's line, shows the lines with the balance after each and the
// earlier year's marker, which F9 or a double click loads; it refuses to
// close while a page loads and closes the ticking panel when it closes; in
// restricted mode a user without the restricted-area right can neither open
// the card, the bills or the entry, nor tick, nor step to another account;
// Space ticks a line and moves on; the grid is light yellow while it has
// the focus; the Punteo column is appended when ticking starts and drawn as
// pictures; the menus and the shipped design. Every expected figure was
// worked out by hand from the entries below. Pictures of the statement and
// of the ticking panel are saved.
#include "accounting/accountingOptions.h"
#include "accounting/dmZEVTemporal.h"
#include "accounting/pcExtracto.h"
#include "accounting/ui/qzZEV531.h"
#include "accounting/ui/qzZEV531Diseno.h"
#include "accounting/ui/qzZEV531P2.h"
#include "accounting/ui/qzZEV533.h"
#include "accounting/ui/qzZEV531Punteo.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxGrids.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxTestShots.h"
#include "support/ui/kxVentanasContables.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace {

using namespace accounting;

class Statement : public TkxVentanasContablesTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        TkxVentanasContablesTest::MoreTables(c);
        CreateViews(c, AccountingViews());
    }
    QString MoreTablesName() const override { return TkxVentanasContablesTest::MoreTablesName() + QStringLiteral(" Statement"); }
    void SetUp() override
    {
        MainWindowSize = QSize(1200, 720);
        TkxVentanasContablesTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        masters::RegistroEmpresaActiva().Decimales = 2;
        savedGrupos = AccountingOptions().ContableGruposClientes;
        AccountingOptions().ContableGruposClientes = QStringLiteral("43");
        savedAcceso = Session().UserRestrictedAreaAccess;
        SetCurrentDateTime(QDateTime(QDate(2024, 11, 8), QTime(10, 0)));
        KxAltaEmpresa(*conn, 1, QStringLiteral("Uno"), QStringLiteral("B12345678"));
        // 2023 closed (the earlier year), 2024 open (the statement's year).
        for (const auto& [year, estado] : {std::pair{2023, 1}, std::pair{2024, 0}})
            Fecha(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) "
                                 "VALUES (1, %1, %2, %3, %4)")
                      .arg(year)
                      .arg(estado),
                  {QDate(year, 1, 1), QDate(year, 12, 31)});
        const char* cuentas[][2] = {{"43000001", "Ferreteria Lopez"}, {"43000002", "Hierros del Norte"},
                                    {"57200001", "Banco Uno"}, {"70000001", "Ventas"}};
        for (const auto& c : cuentas)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', '%2', 0)")
                     .arg(QLatin1String(c[0]), QLatin1String(c[1])));
        // 43000001: a sale of 2023; in 2024 a sale of 100, a collection of
        // 40 and a sale of 250,50 (balance of the open year 310,50); a
        // draft that never shows.
        Asiento(2023, 1, 1, QDate(2023, 5, 10), {{"43000001", "D", "500", "F-0"}, {"70000001", "H", "500", "F-0"}});
        Asiento(2024, 1, 1, QDate(2024, 1, 15), {{"43000001", "D", "100", "F-1"}, {"70000001", "H", "100", "F-1"}});
        Asiento(2024, 2, 1, QDate(2024, 2, 10), {{"57200001", "D", "40", "F-1"}, {"43000001", "H", "40", "F-1"}});
        Asiento(2024, 3, 1, QDate(2024, 3, 5), {{"43000001", "D", "250.5", "F-2"}, {"70000001", "H", "250.5", "F-2"}});
        Asiento(2024, 4, 0, QDate(2024, 3, 6), {{"43000001", "D", "999", "B-1"}, {"70000001", "H", "999", "B-1"}});
    }
    void TearDown() override
    {
        TkxVentanasContablesTest::TearDown();
        AccountingOptions().ContableGruposClientes = savedGrupos;
        Session().UserRestrictedAreaAccess = savedAcceso;
        SetCurrentDateTime(QDateTime());
    }

    struct TLinea {
        const char* cuenta;
        const char* signo;
        const char* importe;
        const char* documento;
    };
    void Asiento(int ejercicio, int numero, int estado, const QDate& fecha, std::initializer_list<TLinea> lineas)
    {
        Fecha(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                             "VALUES (1, %1, %2, %3, 1, %4, %5)")
                  .arg(ejercicio)
                  .arg(numero)
                  .arg(estado)
                  .arg(fecha.month()),
              {fecha});
        int linea = 10000;
        for (const TLinea& l : lineas) {
            Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, "
                                "Concepto, Documento) VALUES (1, %1, %2, %3, '%4', '%5', %6, 'Asiento %2', '%7')")
                     .arg(ejercicio)
                     .arg(numero)
                     .arg(linea)
                     .arg(QLatin1String(l.cuenta), QLatin1String(l.signo), QLatin1String(l.importe), QLatin1String(l.documento)));
            linea += 10000;
        }
    }
    // A statement whose last %n are dates in the dialect's form.
    void Fecha(QString sql, const QList<QDate>& fechas)
    {
        for (const QDate& f : fechas) sql = sql.arg(conn->Dialect().DateTimeLiteral(QDateTime(f, QTime(0, 0))));
        Exec(sql);
    }

    // The statement created by class name with a start value; `antes` runs
    // before it shows (and loads).
    template <typename W = TqzZEV531>
    W* Extracto(const Variant& inicio, const QString& clase = QStringLiteral("TqzZEV531"),
                const std::function<void(W*)>& antes = nullptr)
    {
        auto* w = dynamic_cast<W*>(CreateModule(clase));
        if (!w) return nullptr;
        w->Link().InputValue = inicio;
        w->Link().SetInputKind(QStringLiteral("PK"));
        if (antes) antes(w);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static Variant Clave(const char* cuenta, int ejercicio, int numero, int linea)
    {
        return VarArrayOf({Variant(QString::fromLatin1(cuenta)), Variant(ejercicio), Variant(numero), Variant(linea)});
    }
    // The grid as the user reads it, the named columns joined by "|".
    static QStringList Filas(TqzZEV531* w, const QStringList& campos)
    {
        QStringList out;
        TkxDBGrid* g = w->Rejilla();
        if (!g) return {QStringLiteral("<no grid>")};
        QList<int> columnas;
        for (const QString& c : campos)
            for (int i = 0; i < g->Columns().Count(); ++i)
                if (g->Columns().Item(i)->FieldName() == c) columnas << i;
        QAbstractItemModel* m = g->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c : columnas) cells << m->index(r, c).data().toString().trimmed();
            out << cells.join(u'|');
        }
        return out;
    }
    // The current row of the grid's view: Ejercicio/Numero/Linea.
    static QString Actual(TqzZEV531* w)
    {
        TkxMemoryDataSet* v = w->Extracto->Vista();
        if (!v || !v->Active() || v->IsEmpty()) return QStringLiteral("-");
        return QStringLiteral("%1/%2/%3")
            .arg(v->FieldByName(QStringLiteral("Ejercicio"))->AsString(), v->FieldByName(QStringLiteral("Numero"))->AsString(),
                 v->FieldByName(QStringLiteral("Linea"))->AsString());
    }
    static bool Abierta(const QString& clase)
    {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* f = dynamic_cast<TkxModuleForm*>(top); f && f->ClassName() == clase && f->isVisible()) return true;
        return false;
    }
    static QString Refusal(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QStringLiteral("<none>");
    }
    static void Maximizar(QWidget* w)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        QApplication::processEvents();
    }

    QString savedGrupos;
    bool savedAcceso = false;
};

const QStringList kColumnasVistas = {QStringLiteral("Fecha"), QStringLiteral("Numero"), QStringLiteral("Debe"),
                                     QStringLiteral("Haber"), QStringLiteral("Saldo")};
const QString kMarcadorAnterior = QStringLiteral("2023 : Pulse [F9] ") + QString(100, u':');

// Opened on [account, year, number, line] the statement shows the account,
// its title and sums, the lines of the open year oldest first with the
// balance after each (310,50 back to 100,00), the earlier year's marker on
// top, and stands on the line given with the focus on its date.
TEST_F(Statement, OpensOnTheLineGivenWithTheRunningBalances)
{
    TqzZEV531* w = Extracto(Clave("43000001", 2024, 2, 20000));
    ASSERT_NE(w, nullptr);
    TDataSet* cab = w->Extracto->Cabecera()->Query();
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Texto1"))->AsString(), QStringLiteral("43000001"));
    EXPECT_EQ(cab->FieldByName(QStringLiteral("Texto2"))->AsString(), QStringLiteral("Ferreteria Lopez"));
    EXPECT_EQ(w->windowTitle().contains(QStringLiteral("43000001")), true) << w->windowTitle().toStdString();
    EXPECT_EQ(Filas(w, kColumnasVistas), (QStringList{QStringLiteral("|0|||"), QStringLiteral("15-01-2024|1|100,00||100,00"),
                                                      QStringLiteral("10-02-2024|2||40,00|60,00"),
                                                      QStringLiteral("05-03-2024|3|250,50||310,50")}));
    EXPECT_EQ(Actual(w), QStringLiteral("2024/2/20000"));
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->hasFocus());
    ASSERT_NE(g->GetSelectedField(), nullptr);
    EXPECT_EQ(g->GetSelectedField()->FieldName(), QStringLiteral("Fecha"));

    // Opened on the account alone it stands on the newest line.
    TqzZEV531* otra = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(Actual(otra), QStringLiteral("2024/3/10000"));
}

// The earlier year waits behind its marker with F9 enabled; F9 (the menu or
// a double click on the marker) loads 2023, whose line carries the balance
// on (100,00 - 100,00 = 0,00), and F9 is disabled: no year is left.
TEST_F(Statement, F9LoadsTheEarlierYearBehindItsMarker)
{
    struct TCaso {
        const char* como;
        std::function<void(TqzZEV531*)> cargar;
    };
    const TCaso casos[] = {
        {"F9", [](TqzZEV531* w) { QTest::keyClick(w->Rejilla(), Qt::Key_F9); }},
        {"double click on the marker",
         [](TqzZEV531* w) {
             TkxDBGrid* g = w->Rejilla();
             g->setFocus();
             const QRect celda = g->visualRect(g->model()->index(0, 2));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celda.center());
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, celda.center());
         }},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.como);
        TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->actCargarMas->isEnabled());
        EXPECT_EQ(Filas(w, {QStringLiteral("Concepto")}).value(0), kMarcadorAnterior);
        c.cargar(w);
        QApplication::processEvents();
        EXPECT_FALSE(w->actCargarMas->isEnabled());
        EXPECT_EQ(Filas(w, kColumnasVistas),
                  (QStringList{QStringLiteral("10-05-2023|1|500,00||0,00"), QStringLiteral("15-01-2024|1|100,00||100,00"),
                               QStringLiteral("10-02-2024|2||40,00|60,00"), QStringLiteral("05-03-2024|3|250,50||310,50")}));
        w->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(asked, QStringList{});
}

// While a page loads (the status bar says "Cargando Apuntes: " every 5.000
// lines) the statement refuses to close; once loaded it closes.
TEST_F(Statement, RefusesToCloseWhileAPageLoads)
{
    Fecha(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha) "
                         "VALUES (1, 2024, 10, 1, 1, 6, %1)"),
          {QDate(2024, 6, 1)});
    Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, Concepto, Documento) "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5001) "
                        "SELECT 1, 2024, 10, i * 10, '57200001', 'D', 1, 'Cobro', 'C' FROM n"));
    QStringList estados;
    QList<bool> cerro;
    TqzZEV531* w = Extracto<TqzZEV531>(Variant(QStringLiteral("57200001")), QStringLiteral("TqzZEV531"), [&](TqzZEV531* v) {
        auto original = v->Extracto->MostrarEstado;
        v->Extracto->MostrarEstado = [&, v, original](const QString& texto) {
            original(texto);
            if (!texto.startsWith(QStringLiteral("Cargando Apuntes: "))) return;
            estados << texto;
            cerro << v->close();
        };
    });
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(estados.isEmpty());
    for (const QString& e : estados) EXPECT_EQ(e, QStringLiteral("Cargando Apuntes: 5000"));
    EXPECT_FALSE(cerro.contains(true));
    EXPECT_TRUE(Abierta(QStringLiteral("TqzZEV531")));
    EXPECT_TRUE(w->close());
    QApplication::processEvents();
    EXPECT_FALSE(Abierta(QStringLiteral("TqzZEV531")));
}

// Closing the statement with ticking on switches ticking off: the panel
// closes with it.
TEST_F(Statement, ClosingWithTickingOnClosesThePanel)
{
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    w->mnuPuntear->menuAction()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(w->Extracto->Punteo());
    EXPECT_TRUE(Abierta(QStringLiteral("TqzZEV531Punteo")));
    EXPECT_TRUE(w->close());
    QApplication::processEvents();
    EXPECT_FALSE(Abierta(QStringLiteral("TqzZEV531Punteo")));
    EXPECT_FALSE(Abierta(QStringLiteral("TqzZEV531")));
}

// "Terminar" in the panel switches ticking off in the statement, which
// stays open.
TEST_F(Statement, TerminarSwitchesTickingOff)
{
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    w->SetPunteo(true);
    QApplication::processEvents();
    ASSERT_NE(w->Panel(), nullptr);
    w->Panel()->sbtTerminar->click();
    QApplication::processEvents();
    EXPECT_FALSE(w->Extracto->Punteo());
    EXPECT_EQ(w->Panel(), nullptr);
    EXPECT_FALSE(Abierta(QStringLiteral("TqzZEV531Punteo")));
    EXPECT_TRUE(Abierta(QStringLiteral("TqzZEV531")));
}

// The restricted statement of the customer windows, for a user without the
// restricted-area right: the card, the bills, the entry, ticking and the
// steps to another account are refused; the right lets them through.
TEST_F(Statement, RestrictedModeRefusesWithoutTheRight)
{
    Session().UserRestrictedAreaAccess = false;
    TqzZEV531* w = Extracto(Clave("43000001", 2024, 1, 10000), QStringLiteral("TqzZEV531D"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(dynamic_cast<TqzZEV531D*>(w), nullptr);
    ASSERT_NE(w->Rejilla(), nullptr);
    const QString sinPermiso = QStringLiteral("No tiene permisos para realizar esta acción");
    struct TCaso {
        const char* accion;
        std::function<void()> hacer;
    };
    const TCaso casos[] = {
        {"Ficha", [w] { w->actFicha->trigger(); }},
        {"Cartera", [w] { w->actCartera->trigger(); }},
        {"Mostrar Asiento", [w] { w->actMostrarAsiento->trigger(); }},
        {"Puntear", [w] { w->mnuPuntear->menuAction()->trigger(); }},
        {"first", [w] { w->ExecuteCommand(7); }},
        {"prior", [w] { w->ExecuteCommand(8); }},
        {"next", [w] { w->ExecuteCommand(9); }},
        {"last", [w] { w->ExecuteCommand(10); }},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.accion);
        EXPECT_EQ(Refusal(c.hacer), sinPermiso);
        QApplication::processEvents();
        EXPECT_EQ(w->Extracto->Cuenta(), QStringLiteral("43000001"));
    }
    EXPECT_EQ(w->Panel(), nullptr);
    EXPECT_FALSE(w->Extracto->Punteo());
    for (const char* clase : {"TqzZEV511", "TqzZEV521E", "TqzZEV521", "TqzZEV531Punteo"})
        EXPECT_FALSE(Abierta(QString::fromLatin1(clase))) << clase;
    // "+" in the grid: the refusal reaches the user as a message.
    asked.clear();
    QTest::keyClick(w->Rejilla(), Qt::Key_Plus);
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{sinPermiso});
    EXPECT_EQ(w->Extracto->Cuenta(), QStringLiteral("43000001"));

    // With the right the next sub-account is shown and ticking starts.
    Session().UserRestrictedAreaAccess = true;
    w->ExecuteCommand(9);
    EXPECT_EQ(w->Extracto->Cuenta(), QStringLiteral("43000002"));
    w->mnuPuntear->menuAction()->trigger();
    QApplication::processEvents();
    EXPECT_NE(w->Panel(), nullptr);
}

// In ticking mode Space ticks the current line (saved at once, dated
// today) and moves to the next; on the ticked line it unticks it.
TEST_F(Statement, SpaceTicksTheLineAndMovesOn)
{
    TqzZEV531* w = Extracto(Clave("43000001", 2024, 1, 10000));
    ASSERT_NE(w, nullptr);
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    // Outside ticking mode Space does nothing.
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(Actual(w), QStringLiteral("2024/1/10000"));
    w->SetPunteo(true);
    QApplication::processEvents();
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(Actual(w), QStringLiteral("2024/2/20000"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Ejercicio, Numero, Linea, Punteo, FechaValor FROM ZEVAsientosLin "
                                  "WHERE Empresa = 1 AND Cuenta = '43000001' AND Punteo <> 0 ORDER BY Ejercicio, Numero")),
              QStringList{QStringLiteral("2024|1|10000|1|08-11-2024")});
    // The panel counts it among the ticked debits: 1 line of 100; the
    // unticked debits of every year are 2023's 500 and 2024's 250,50.
    ASSERT_NE(w->Panel(), nullptr);
    EXPECT_EQ(w->Panel()->lblDebeCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Panel()->lblDebeImporte->text(), QStringLiteral("100,00"));
    EXPECT_EQ(w->Panel()->lblDebeCountNP->text(), QStringLiteral("2"));
    EXPECT_EQ(w->Panel()->lblDebeImporteNP->text(), QStringLiteral("750,50"));
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(Actual(w), QStringLiteral("2024/1/10000"));
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_EQ(Actual(w), QStringLiteral("2024/2/20000"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND Punteo <> 0")), QStringList{"0"});
    EXPECT_EQ(asked, QStringList{});
}

// The grid is light yellow (255, 255, 196) while it has the focus and
// white once the focus leaves it for the account.
TEST_F(Statement, TheGridIsLightYellowWhileFocused)
{
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    Maximizar(w);
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    // A point of the grid's empty area, below its rows.
    const auto fondo = [g] {
        QApplication::processEvents();
        const QImage shot = g->viewport()->grab().toImage();
        return QColor(shot.pixel(shot.width() - 5, shot.height() - 5));
    };
    struct TCaso {
        const char* foco;
        bool rejilla;
        QColor color;
    };
    const TCaso casos[] = {{"grid", true, QColor(255, 255, 196)}, {"account", false, QColor(255, 255, 255)},
                           {"grid again", true, QColor(255, 255, 196)}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.foco);
        if (c.rejilla) g->setFocus();
        else
            for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>())
                if (e->Field() && e->Field()->FieldName() == QLatin1String("Texto1")) e->setFocus();
        EXPECT_EQ(fondo().name(), c.color.name());
    }
}

// Ticking appends the Punteo column when the layout lacks it, its title
// centred; its cells show pictures: in ticking mode a box on every dated
// line and none on the marker; outside it a mark on the ticked line only.
TEST_F(Statement, ThePunteoColumnIsAppendedAndDrawn)
{
    Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Punteo = 1 WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = 2 AND Linea = 20000"));
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    Maximizar(w);
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    const auto columna = [g]() -> int {
        for (int i = 0; i < g->Columns().Count(); ++i)
            if (g->Columns().Item(i)->FieldName() == QLatin1String("Punteo")) return i;
        return -1;
    };
    ASSERT_GE(columna(), 0);
    g->Columns().Delete(columna());
    ASSERT_EQ(columna(), -1);
    w->SetPunteo(true);
    QApplication::processEvents();
    const int c = columna();
    ASSERT_GE(c, 0);
    EXPECT_EQ(g->Columns().Item(c)->Title().Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The pixels drawn in each row's Punteo cell (rows: marker, 2024/1,
    // 2024/2 ticked, 2024/3).
    const auto pintados = [g, c] {
        QApplication::processEvents();
        g->clearFocus();
        QApplication::processEvents();
        const QImage shot = g->viewport()->grab().toImage();
        QList<bool> out;
        for (int r = 0; r < 4; ++r) {
            const QRect celda = g->visualRect(g->model()->index(r, c));
            out << (KxCountPixels(shot, celda, [](QRgb p) { return qGray(p) < 220; }, 2) > 0);
        }
        return out;
    };
    EXPECT_EQ(pintados(), (QList<bool>{false, true, true, true}));
    KxSaveCheckedShot(g,
        KxScreenshotPath(QStringLiteral("zev531_punteo_rejilla_") + Backend() + QStringLiteral(".png")));
    w->SetPunteo(false);
    EXPECT_EQ(pintados(), (QList<bool>{false, false, true, false}));
}

// The menus, their entries in order with their keys and separators, the
// enabled state of F9 and of the statement's outputs, and "Puntear" on
// top.
TEST_F(Statement, TheMenusAndTheirKeys)
{
    TqzZEV531* vacia = Extracto(Variant());
    ASSERT_NE(vacia, nullptr);
    EXPECT_FALSE(vacia->actCargarMas->isEnabled());
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    QStringList menus;
    for (QMenu* m : w->ModuleMenu()) {
        QStringList items;
        for (QAction* a : m->actions())
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->shortcut().isEmpty() ? QString() : u'=' + a->shortcut().toString()) +
                                             (a->isEnabled() ? QString() : QStringLiteral("(off)")));
        menus << m->title().trimmed() + u':' + items.join(u',');
    }
    const QStringList esperados = {
        QStringLiteral("&Cuenta:Ficha,-,Cartera=F7,-,Saldos Mensuales=Ctrl+S"),
        QStringLiteral("&Lineas:Cargar más líneas=F9,-,Buscar=Ctrl+B,Ir a Fecha=F3,-,Mostrar Asiento,-,Conciliar=F10"),
        QStringLiteral("&Extracto:Imprimir=Ctrl+P,Exportar a Excel,-,Documentos Vivos=Alt+F6"),
        QStringLiteral("Puntear:"),
    };
    for (const QString& m : esperados) EXPECT_TRUE(menus.contains(m)) << m.toStdString() << "\n[" << menus.join(QStringLiteral("]\n[")).toStdString() << "]";
    // The statement's outputs need the lines open.
    for (QAction* a : {w->actImprimir, w->actExportarExcel, w->actDocumentosVivos}) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

// A digit in the grid opens "Ir a Fecha" proposing the current line's
// date; the grid moves to the first line dated on or after the date
// chosen. Escape in a statement opened on a value closes it.
TEST_F(Statement, ADigitGoesToADateAndEscapeCloses)
{
    TqzZEV531* w = Extracto(Clave("43000001", 2024, 1, 10000));
    ASSERT_NE(w, nullptr);
    QDate propuesta;
    w->PedirFecha = [&propuesta](QDate& fecha) {
        propuesta = fecha;
        fecha = QDate(2024, 2, 1);
        return true;
    };
    QTest::keyClick(w->Rejilla(), Qt::Key_1);
    EXPECT_EQ(propuesta, QDate(2024, 1, 15));
    EXPECT_EQ(Actual(w), QStringLiteral("2024/2/20000"));
    QTest::keyClick(w->Rejilla(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(Abierta(QStringLiteral("TqzZEV531")));
}

// Opened empty, the account typed in "Cuenta" is expanded and shown
// ("43.2" is 43000002, with its title in the caption); Escape in the grid
// then clears the account, gives "Cuenta" the focus and keeps the window.
TEST_F(Statement, TheAccountTypedIsShownAndEscapeClearsIt)
{
    TqzZEV531* w = Extracto(Variant());
    ASSERT_NE(w, nullptr);
    TkxMaskDBEdit* cuenta = nullptr;
    for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>())
        if (e->Field() && e->Field()->FieldName() == QLatin1String("Texto1")) cuenta = e;
    ASSERT_NE(cuenta, nullptr);
    TField* texto1 = w->Extracto->Cabecera()->Query()->FieldByName(QStringLiteral("Texto1"));
    texto1->SetAsString(QStringLiteral("43.2"));
    QApplication::processEvents();
    EXPECT_EQ(w->Extracto->Cuenta(), QStringLiteral("43000002"));
    EXPECT_EQ(texto1->AsString(), QStringLiteral("43000002"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Hierros del Norte"))) << w->windowTitle().toStdString();
    w->Rejilla()->setFocus();
    QTest::keyClick(w->Rejilla(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(Abierta(QStringLiteral("TqzZEV531")));
    EXPECT_EQ(w->Extracto->Cuenta(), QString());
    EXPECT_TRUE(texto1->IsNull() || texto1->AsString().isEmpty());
    EXPECT_TRUE(cuenta->hasFocus() || cuenta->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(asked, QStringList{});
}

// "Conciliar" (F10) takes the lines selected in the grid with Ctrl and a
// click: one line alone is refused, 100 and 40 do not cancel out, the two
// lines of 30 of document R-1 do and are ticked; the selection is cleared.
TEST_F(Statement, ConciliarTakesTheLinesSelectedInTheGrid)
{
    Asiento(2024, 5, 1, QDate(2024, 4, 1), {{"43000001", "D", "30", "R-1"}, {"43000001", "H", "30", "R-1"}});
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    Maximizar(w);
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    // Rows: the marker, 2024/1, 2024/2, 2024/3, 2024/5 line 10000, line 20000.
    ASSERT_EQ(Filas(w, {QStringLiteral("Numero")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                           QStringLiteral("5")}));
    const auto seleccionar = [g](std::initializer_list<int> filas) {
        g->setFocus();
        for (int f : filas)
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, g->visualRect(g->model()->index(f, 2)).center());
    };
    const QString ticked = QStringLiteral("SELECT Numero, Linea FROM ZEVAsientosLin WHERE Empresa = 1 AND Punteo = 1 ORDER BY Numero, Linea");
    struct TCaso {
        const char* seleccion;
        std::initializer_list<int> filas;
        const char* mensaje;
        QStringList punteadas;
    };
    const TCaso casos[] = {
        {"one line", {1}, "Debe seleccionar al menos dos líneas", {}},
        {"100 and 40", {1, 2}, "No es posible conciliar porque los importes no suman 0", {}},
        {"30 and 30", {4, 5}, nullptr, {QStringLiteral("5|10000"), QStringLiteral("5|20000")}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.seleccion);
        asked.clear();
        seleccionar(c.filas);
        ASSERT_EQ(g->SelectedRows().Count(), static_cast<int>(c.filas.size()));
        QTest::keyClick(g, Qt::Key_F10);
        QApplication::processEvents();
        if (c.mensaje) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8(c.mensaje))) << asked[0].toStdString();
        } else {
            EXPECT_EQ(asked, QStringList{});
            EXPECT_EQ(g->SelectedRows().Count(), 0);
        }
        EXPECT_EQ(Rows(ticked), c.punteadas);
        // A plain click clears what is left selected.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(3, 2)).center());
    }
}

// "Imprimir" and "Exportar a Excel" open the print options with the
// statement's caption and the period from the line after the current one
// (2024/2) to the last line, for the printer (1) or a workbook (4), and
// leave the grid where it stood, also after the workbook was written;
// "Documentos Vivos" shows the open items of the lines loaded: F-1
// (100 - 40) and F-2, not the marker.
TEST_F(Statement, ThePrintTheExportAndTheOpenItems)
{
    TqzZEV531* w = Extracto(Clave("43000001", 2024, 1, 10000));
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString libro = dir.filePath(QStringLiteral("extracto.xlsx"));
    TqzZEV531P2::Dialogos() = {};
    TqzZEV531P2::Dialogos().GuardarComo = [&libro](TkxReportFileDialog& d) {
        d.FileName = libro;
        return true;
    };
    TqzZEV531P2::Dialogos().AbrirArchivo = [](const QString&) {};
    struct TVolver {
        ~TVolver() { TqzZEV531P2::Dialogos() = {}; }
    } volver;
    struct TCaso {
        const char* accion;
        QAction* TqzZEV531::*accionDe;
        int salida;
    };
    const TCaso casos[] = {{"Imprimir", &TqzZEV531::actImprimir, 1}, {"Exportar a Excel", &TqzZEV531::actExportarExcel, 4}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.accion);
        QString periodo, caption;
        int salida = 0;
        bool modal = false;
        QTimer::singleShot(0, w, [&] {
            for (QWidget* top : QApplication::allWidgets())
                if (auto* p = dynamic_cast<TqzZEV531P2*>(top); p && p->isVisible()) {
                    periodo = p->Periodo();
                    caption = p->Caption();
                    salida = p->Salida();
                    modal = p->InModalLoop();
                    // The workbook is written ("Aceptar"); the printer is left.
                    if (salida == 4) p->Execute();
                    else p->SetModalResult(mrCancel);
                }
        });
        (w->*c.accionDe)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(modal);
        EXPECT_EQ(periodo, QStringLiteral("10-02-2024..05-03-2024"));
        EXPECT_EQ(caption, w->windowTitle());
        EXPECT_EQ(salida, c.salida);
        EXPECT_EQ(Actual(w), QStringLiteral("2024/1/10000"));
        EXPECT_TRUE(w->Rejilla()->updatesEnabled());
        EXPECT_EQ(QFileInfo::exists(libro), c.salida == 4);
    }
    QStringList vivos;
    QTimer::singleShot(0, w, [&] {
        for (QWidget* top : QApplication::allWidgets())
            if (auto* d = dynamic_cast<TqzZEV533*>(top); d && d->isVisible()) {
                TDataSet* ds = d->Grid()->DataSet();
                for (ds->First(); !ds->Eof(); ds->Next())
                    vivos << ds->FieldByName(QStringLiteral("Documento"))->AsString() + u'|' +
                                 ds->FieldByName(QStringLiteral("Numero"))->AsString();
                d->SetModalResult(mrCancel);
            }
    });
    w->actDocumentosVivos->trigger();
    QApplication::processEvents();
    EXPECT_EQ(vivos, (QStringList{QStringLiteral("F-1|1"), QStringLiteral("F-1|2"), QStringLiteral("F-2|3")}));
    EXPECT_FALSE(Abierta(QStringLiteral("TqzZEV533")));
}

// The mouse in ticking mode: a click in the Punteo cell ticks the line and
// a double click there opens nothing; a double click elsewhere on a line
// opens its entry modally on [Ejercicio, Numero, Linea].
TEST_F(Statement, TheMouseTicksInThePunteoColumnAndOpensTheEntryElsewhere)
{
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    Maximizar(w);
    w->SetPunteo(true);
    QApplication::processEvents();
    TkxDBGrid* g = w->Rejilla();
    ASSERT_NE(g, nullptr);
    int punteo = -1, concepto = -1;
    for (int i = 0; i < g->Columns().Count(); ++i) {
        if (g->Columns().Item(i)->FieldName() == QLatin1String("Punteo")) punteo = i;
        if (g->Columns().Item(i)->FieldName() == QLatin1String("Concepto")) concepto = i;
    }
    ASSERT_GE(punteo, 0);
    ASSERT_GE(concepto, 0);
    const auto centro = [g](int fila, int col) { return g->visualRect(g->model()->index(fila, col)).center(); };
    QStringList asientos;
    const auto vigilar = [&] {
        QTimer::singleShot(0, w, [&] {
            for (QWidget* top : QApplication::allWidgets())
                if (auto* a = dynamic_cast<TkxModuleForm*>(top); a && a->isVisible() && a->ClassName() == QLatin1String("TqzZEV521")) {
                    QStringList clave;
                    for (const Variant& v : a->Link().InputValue.Elements()) clave << v.ToString();
                    asientos << clave.join(u'/') + (a->InModalLoop() ? QStringLiteral(" modal") : QString());
                    a->SetModalResult(mrCancel);
                    a->close();
                }
        });
    };
    // Row 2 is 2024/2, the collection of 40.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro(2, punteo));
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Linea FROM ZEVAsientosLin WHERE Empresa = 1 AND Punteo = 1")),
              QStringList{QStringLiteral("2|20000")});
    EXPECT_EQ(w->Panel()->lblHaberCount->text(), QStringLiteral("1"));
    vigilar();
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centro(2, punteo));
    QApplication::processEvents();
    EXPECT_EQ(asientos, QStringList{});
    vigilar();
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centro(2, concepto));
    QApplication::processEvents();
    EXPECT_EQ(asientos, QStringList{QStringLiteral("2024/2/20000 modal")});
}

// The ticking panel opens as "Puntear Extracto", 252 by 500 at 712, 150,
// where the user left it next time; "Ver" filters the grid ("Solo
// Punteados": the ticked line and the marker); "Conciliar" offers its
// three tools.
TEST_F(Statement, TheTickingPanel)
{
    Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Punteo = 1 WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = 2 AND Linea = 20000"));
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    w->SetPunteo(true);
    QApplication::processEvents();
    TqzZEV531Punteo* p = w->Panel();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->SubWindow(), nullptr);
    EXPECT_EQ(p->SubWindow()->geometry(), QRect(712, 150, 252, 500));
    EXPECT_EQ(p->Title(), QStringLiteral("Puntear Extracto"));
    EXPECT_TRUE(p->rbtTodos->isChecked());
    EXPECT_TRUE(p->rbtPorFecha->isChecked());
    p->rbtSoloPunteados->click();
    QApplication::processEvents();
    EXPECT_EQ(w->Extracto->FiltroPunteo(), 1);
    EXPECT_EQ(Filas(w, {QStringLiteral("Numero")}), (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
    p->rbtTodos->click();
    QApplication::processEvents();
    EXPECT_EQ(Filas(w, {QStringLiteral("Numero")}).size(), 4);
    QStringList conciliar;
    for (QAction* a : p->PopupMenu1->actions()) conciliar << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(conciliar, (QStringList{QStringLiteral("Conciliar Automáticamente por Documento"), QStringLiteral("-"),
                                      QStringLiteral("Puntear Todos hasta Fecha"), QStringLiteral("Despuntear todos hasta Fecha")}));
    // Moved and closed, it opens where it was left.
    p->SubWindow()->setGeometry(600, 100, 260, 480);
    p->sbtTerminar->click();
    QApplication::processEvents();
    ASSERT_EQ(w->Panel(), nullptr);
    w->SetPunteo(true);
    QApplication::processEvents();
    ASSERT_NE(w->Panel(), nullptr);
    EXPECT_EQ(w->Panel()->SubWindow()->geometry(), QRect(600, 100, 260, 480));
}

// The account's windows open by class name on the account: the card as a
// normal window, the bills modally, the monthly balances of the statement
// year against the year before; the entry of the current line modally.
TEST_F(Statement, TheAccountsWindowsOpenOnTheAccount)
{
    TqzZEV531* w = Extracto(Clave("43000001", 2024, 3, 10000));
    ASSERT_NE(w, nullptr);
    // The button of "Saldo Cartera" opens the bills too.
    const auto botonCartera = [w] {
        GetFieldAnnex(w->Extracto->Cabecera()->Query()->FieldByName(QStringLiteral("Money4")))->DoEditButton();
    };
    struct TCaso {
        const char* clase;
        std::function<void()> abrir;
        const char* valor;
        bool modal;
    };
    const TCaso casos[] = {
        {"TqzZEV511", [w] { w->actFicha->trigger(); }, "43000001", false},
        {"TqzZEV521E", [w] { w->actCartera->trigger(); }, "43000001", true},
        {"TqzZEV521E", botonCartera, "43000001", true},
        {"TqzZEV511S", [w] { w->actSaldosMensuales->trigger(); }, "43000001/2024/2023", false},
        {"TqzZEV521", [w] { w->actMostrarAsiento->trigger(); }, "2024/3/10000", true},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.clase);
        QStringList vistas;
        const auto mirar = [&] {
            for (QWidget* top : QApplication::allWidgets())
                if (auto* a = dynamic_cast<TkxModuleForm*>(top);
                    a && a != w && a->isVisible() && a->ClassName() == QLatin1String(c.clase)) {
                    QStringList valor;
                    const Variant& v = a->Link().InputValue;
                    for (const Variant& e : v.IsArray() ? v.Elements() : VariantList{v}) valor << e.ToString();
                    vistas << valor.join(u'/') + (a->InModalLoop() ? QStringLiteral(" modal") : QString());
                    a->SetModalResult(mrCancel);
                    a->close();
                }
        };
        QTimer::singleShot(0, w, mirar);
        c.abrir();
        QApplication::processEvents();
        if (!c.modal) mirar();
        QApplication::processEvents();
        EXPECT_EQ(vistas, QStringList{QString::fromLatin1(c.valor) + (c.modal ? QStringLiteral(" modal") : QString())});
    }
    EXPECT_EQ(asked, QStringList{});
}

// New, Save, Delete and Cancel do nothing; Refresh reads the account
// again, with a line posted meanwhile (balance 310,50 + 9,50 = 320,00).
TEST_F(Statement, StandardCommandsDoNothingAndRefreshReloads)
{
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    const QStringList antes = Filas(w, kColumnasVistas);
    for (uint8_t orden : {0, 1, 2, 5}) {
        SCOPED_TRACE(orden);
        w->ExecuteCommand(orden);
        QApplication::processEvents();
        EXPECT_EQ(Filas(w, kColumnasVistas), antes);
        EXPECT_EQ(w->Extracto->Cuenta(), QStringLiteral("43000001"));
    }
    EXPECT_EQ(asked, QStringList{});
    Asiento(2024, 6, 1, QDate(2024, 5, 2), {{"43000001", "D", "9.5", "F-3"}, {"70000001", "H", "9.5", "F-3"}});
    w->ExecuteCommand(4);
    QApplication::processEvents();
    EXPECT_EQ(Filas(w, kColumnasVistas).value(4), QStringLiteral("02-05-2024|6|9,50||320,00"));
    EXPECT_EQ(w->Extracto->Cabecera()->Query()->FieldByName(QStringLiteral("Money3"))->AsCurrency(), Money::FromUnits(3200000));
}

// In the restricted statement the bank account typed is refused, and
// "Cuenta" shows the customer's account again.
TEST_F(Statement, TheRestrictedStatementRefusesAnAccountOfNoCustomer)
{
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")), QStringLiteral("TqzZEV531D"));
    ASSERT_NE(w, nullptr);
    TField* texto1 = w->Extracto->Cabecera()->Query()->FieldByName(QStringLiteral("Texto1"));
    EXPECT_EQ(Refusal([texto1] { texto1->SetAsString(QStringLiteral("57200001")); }),
              QStringLiteral("La Cuenta a consultar no pertence a ningun grupo previsto para Clientes o Proveedores"));
    EXPECT_EQ(w->Extracto->Cuenta(), QStringLiteral("43000001"));
    EXPECT_EQ(texto1->AsString(), QStringLiteral("43000001"));
}

// The statement and the ticking panel beside it, as pictures.
TEST_F(Statement, Pictures)
{
    Exec(QStringLiteral("UPDATE ZEVAsientosLin SET Punteo = 1 WHERE Empresa = 1 AND Ejercicio = 2024 AND Numero = 2 AND Linea = 20000"));
    TqzZEV531* w = Extracto(Variant(QStringLiteral("43000001")));
    ASSERT_NE(w, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->setGeometry(0, 0, 1000, 420);
    QApplication::processEvents();
    Screenshot(QStringLiteral("zev531_extracto"));
    // The panel opens at 712, 150: the statement narrows to its left.
    sub->setGeometry(0, 0, 710, 560);
    w->SetPunteo(true);
    QApplication::processEvents();
    ASSERT_NE(w->Panel(), nullptr);
    EXPECT_EQ(w->Panel()->Title(), QStringLiteral("Puntear Extracto"));
    Screenshot(QStringLiteral("zev531_puntear_extracto"));
}

// The design shipped in data/designs/ZEV531.xml is the window's, as the
// program's design export writes it (KX_WRITE_DESIGNS=1 writes it there
// first).
TEST_F(Statement, TheShippedDesignFileIsTheWindowsDesign)
{
    TqzZEV531* w = Extracto(Variant());
    ASSERT_NE(w, nullptr);
    QTemporaryDir salida;
    const QString escrito = salida.filePath(QStringLiteral("ZEV531.xml"));
    TkxModulesXML().ExportModule(escrito, 1, conn.get(), QStringLiteral("Extracto"), QStringLiteral("Form"), QStringLiteral("TqzZEV531"));
    QFile nuevo(escrito);
    ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
    const QByteArray bytes = nuevo.readAll();
    EXPECT_TRUE(bytes.contains("DataField = 'Money4'"));
    if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
        QFile f(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/ZEV531.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile enviado(QStringLiteral(KX_SOURCE_FOLDER "/data/designs/ZEV531.xml"));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    EXPECT_EQ(enviado.readAll(), bytes);
}

} // namespace
