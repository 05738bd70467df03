// The bill windows of a hand-typed entry on both backends, offscreen: the
// selection windows list the pending bills of the account (of both
// portfolios, to collect, to pay), the user ticks two with the mouse and
// "  OK  " settles them into the entry and closes with result 1; the bills
// of a line's account filter, make a new bill with the account's and the
// line's data, cancel and reopen a bill, and ask for the bill windows by
// class name. A picture of a selection window with two bills ticked is
// saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzCA642.h"
#include "accounting/ui/qzZEV521E.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDBGrids.h"
#include <QLineEdit>
#include <QMdiSubWindow>
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxVentanasContables.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

using namespace accounting;

class BillWindows : public TkxVentanasContablesTest {
protected:
    void SetUp() override
    {
        TkxVentanasContablesTest::SetUp();
        masters::RegistroEmpresaActiva().Decimales = 2;
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 12), QTime(9, 30)));
        for (const char* c : {"4", "40", "400", "4000", "43", "430", "4300"}) Add(c, "Grupo");
        Add("43000001", "Hierros del Norte S.L.");
        Add("40000001", "Suministros Sur S.A.");
        Exec(QStringLiteral("UPDATE ZEVCuentas SET NombreComercial = 'Hierros del Norte', "
                            "CuentaBanco = 'ES9121000418450200051332', IBAN = 'ES00OBSOLETO', Swift = 'CAIXESBBXXX' "
                            "WHERE Cuenta = '43000001'"));
        Exec(QStringLiteral("UPDATE ZEVCuentas SET NombreComercial = 'Suministros Sur' WHERE Cuenta = '40000001'"));
        // Entry 5 of 2026, a draft of 10 March with one line.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha, Tipo, Mes) "
                            "VALUES (1, 2026, 5, 0, %1, 1, 3)")
                 .arg(Fecha(QDate(2026, 3, 10))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Signo, Importe) "
                            "VALUES (1, 2026, 5, 10000, '62600001', 'GASTOS', 'D', 10)"));
    }
    void TearDown() override
    {
        TkxVentanasContablesTest::TearDown();
        SetCurrentDateTime(QDateTime());
    }
    void Add(const char* cuenta, const char* titulo)
    {
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', '%2', 0)")
                 .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo)));
    }
    // The rows with nulls as "<null>".
    QStringList Filas(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    void Bill(int numero, const char* cuenta, int cartera, int cancelado, const QDate& vto, const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Cancelado, Estado, Documento, Nombre, "
                            "FechaFra, FechaVto, ImportePdte) VALUES (1, %1, %2, '%3', %4, 1, 'F-%1', 'Cliente %1', %5, %6, %7)")
                 .arg(numero)
                 .arg(cartera)
                 .arg(QString::fromLatin1(cuenta))
                 .arg(cancelado)
                 .arg(Fecha(QDate(2026, 1, 15)), Fecha(vto), QString::fromLatin1(importe)));
    }
    // The usual bills: to collect 1 (due 20 April) and 2 (5 March) and,
    // on the same account, 3 to pay (31 March) and 4 cancelled; 5 of
    // another account.
    void Bills()
    {
        Bill(1, "43000001", 0, 0, QDate(2026, 4, 20), "60.25");
        Bill(2, "43000001", 0, 0, QDate(2026, 3, 5), "121.50");
        Bill(3, "43000001", 1, 0, QDate(2026, 3, 31), "15");
        Bill(4, "43000001", 0, 1, QDate(2026, 1, 31), "99");
        Bill(5, "40000001", 1, 0, QDate(2026, 3, 1), "80");
    }
    static QStringList Listed(portfolio::TdcEfectos* dc)
    {
        QStringList out;
        TDataSet* ds = dc->Query();
        const int actual = ds->FieldByName(QStringLiteral("Numero"))->AsInteger();
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Documento"))->AsString();
        for (ds->First(); !ds->Eof() && ds->FieldByName(QStringLiteral("Numero"))->AsInteger() != actual;) ds->Next();
        return out;
    }
    // The window of the class shown on the account's bills.
    template <class W>
    W* Mostrar(const char* clase, const char* cuenta)
    {
        auto* w = dynamic_cast<W*>(CreateModule(QString::fromLatin1(clase)));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(QString::fromLatin1(cuenta));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // A click on the first cell of the grid's row, as the user ticks it.
    static void Click(TkxModuleFormGrid* w, int row)
    {
        QTableView* grid = w->Grid();
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }
    static QStringList Columns(TkxModuleFormGrid* w)
    {
        QStringList out;
        QAbstractItemModel* m = w->Grid()->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
};

// The documents a selection window lists, in its grid's order.
QStringList Listados(TqzSeleccionEfectos* w)
{
    QStringList out;
    TDataSet* ds = w->gridQuery->DataSet();
    if (!ds) return out;
    for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Documento"))->AsString();
    return out;
}

// A click on the first cell of a selection window's row, as the user ticks it.
void Marcar(TqzSeleccionEfectos* w, int row)
{
    QTableView* grid = w->gridQuery;
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
}

// The selections list the bills still to settle of their portfolio, by due
// date: of the account handed in, or those the search text finds; never
// the settled (4), remitted (6) or accounted (8) ones.
TEST_F(BillWindows, TheSelectionWindowsListThePendingBillsOfTheirPortfolio)
{
    Bills();
    Bill(6, "43000001", 0, 0, QDate(2026, 3, 6), "10");
    Exec(QStringLiteral("UPDATE Efectos SET Remesa = 'R-1', Estado = 2 WHERE Numero = 6"));
    Bill(8, "43000001", 0, 0, QDate(2026, 3, 7), "10");
    Exec(QStringLiteral("UPDATE Efectos SET Estado = 3 WHERE Numero = 8"));
    struct Caso {
        const char* clase;
        const char* cuenta;
        const char* texto;
        QString titulo;
        QStringList efectos;
    };
    const QList<Caso> casos = {
        {"TqzCA642", "43000001", "", QStringLiteral("Buscar Efectos"), {"F-2", "F-3", "F-1"}},
        {"TqzCA642C", "43000001", "", QStringLiteral("Seleccionar efectos a Cobrar"), {"F-2", "F-1"}},
        {"TqzCA642P", "43000001", "", QStringLiteral("Seleccionar efectos a Pagar"), {"F-3"}},
        {"TqzCA642", "", "cliente 5", QStringLiteral("Buscar Efectos"), {"F-5"}},
        {"TqzCA642C", "", "121,50", QStringLiteral("Seleccionar efectos a Cobrar"), {"F-2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.clase << " " << c.cuenta << c.texto);
        auto* w = dynamic_cast<TqzCA642*>(CreateModule(QString::fromLatin1(c.clase)));
        ASSERT_NE(w, nullptr);
        w->Link().InputValue = Variant(QString::fromLatin1(c.cuenta));
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), c.titulo);
        if (*c.texto) {
            w->SetSearchMode(true);
            w->edtTexto->setText(QString::fromLatin1(c.texto));
            w->Search();
        }
        EXPECT_EQ(Listados(w), c.efectos);
        w->close();
        FlushDeletes();
    }
}

// Two bills ticked, and one whose account left the chart: "Conforme" (F4)
// settles them into the entry with the line's model; with none ticked it
// does nothing, nor do Enter or a double click.
TEST_F(BillWindows, TheBillsTickedAreSettledIntoTheEntryOnConforme)
{
    Bills();
    Bill(7, "43000099", 0, 0, QDate(2026, 5, 1), "7.5");
    Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoCab (Codigo, Descripcion) VALUES (3, 'Cobros')"));
    auto* w = dynamic_cast<TqzCA642*>(CreateModule(QStringLiteral("TqzCA642C")));
    ASSERT_NE(w, nullptr);
    w->AsientoEjercicio = 2026;
    w->AsientoNumero = 5;
    w->Modelo = 3;
    QTimer::singleShot(0, w, [&] {
        EXPECT_EQ(Listados(w), (QStringList{"F-2", "F-1", "F-7"}));
        QStringList titulos;
        QAbstractItemModel* m = w->gridQuery->model();
        for (int c = 0; c < 4 && c < m->columnCount(); ++c) titulos << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QStringList esperados;
        for (const char* f : {"Documento", "Cuenta", "Nombre", "ImportePdte"})
            esperados << w->dcEfectos->FieldByName(QString::fromLatin1(f))->DisplayLabel();
        EXPECT_EQ(titulos, esperados);
        EXPECT_EQ(w->actConforme->text(), QStringLiteral("Conforme"));
        EXPECT_EQ(w->actConforme->shortcut(), QKeySequence(QStringLiteral("F4")));
        // Nothing ticked: nothing done, the window stays.
        w->actConforme->trigger();
        QTest::keyClick(w->gridQuery, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        // Ticked and unticked again, then three.
        Marcar(w, 1);
        Marcar(w, 1);
        EXPECT_TRUE(w->EfectosElegidos().isEmpty());
        Marcar(w, 0);
        Marcar(w, 1);
        Marcar(w, 2);
        EXPECT_EQ(w->EfectosElegidos(), (QList<int>{2, 1, 7}));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        QApplication::processEvents();
        Screenshot(QStringLiteral("ca642c_seleccion"));
        w->actConforme->trigger();
    });
    const int resultado = w->ShowModuleModal();
    EXPECT_EQ(resultado, 1);
    FreeModule(w);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Cuenta, CuentaError, Signo, Importe, Concepto, Documento, Efecto, Modelo "
                                  "FROM ZEVAsientosLin ORDER BY Linea")),
              (QStringList{"10000|62600001|<null>|D|10|GASTOS|<null>|<null>|<null>",
                           "20000|43000001|<null>|H|121.5|COBRO FACTURA VTO: 05-03-26|F-2|2|3",
                           "30000|43000001|<null>|H|60.25|COBRO FACTURA VTO: 20-04-26|F-1|1|3",
                           "40000|<null>|43000099|H|7.5|COBRO FACTURA VTO: 01-05-26|F-7|7|3",
                           "50000|<null>|<null>|D|189.25|Cliente 7|VARIOS|<null>|3"}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Cancelado, Estado, FechaCobroPago FROM Efectos WHERE Numero IN (1, 2, 3, 7) "
                                  "ORDER BY Numero")),
              (QStringList{"1|1|3|10-03-2026", "2|1|3|10-03-2026", "3|0|1|<null>", "7|1|3|10-03-2026"}));
}

TEST_F(BillWindows, TheBillsOfALinesAccountByFilterWithTheirColumns)
{
    Bills();
    auto* w = Mostrar<TqzZEV521E>("TqzZEV521E", "43000001");
    ASSERT_NE(w, nullptr);
    struct Caso {
        int filtro;
        QString titulo;
        QStringList efectos;
    };
    const QList<Caso> casos = {
        {1, QStringLiteral("Efectos Cancelados de"), {"F-4"}},
        {2, QStringLiteral("Todos los Efectos de"), {"F-4", "F-2", "F-3", "F-1"}},
        {0, QStringLiteral("Efectos Pendientes de"), {"F-2", "F-3", "F-1"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        w->actFiltro[c.filtro]->trigger();
        EXPECT_TRUE(w->windowTitle().startsWith(c.titulo)) << w->windowTitle().toStdString();
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("43000001")));
        EXPECT_EQ(Listed(w->dcEfectos), c.efectos);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->actFiltro[i]->isChecked(), i == c.filtro);
    }
    QStringList esperadas;
    for (const char* f : {"Cartera", "Documento", "FechaFra", "FechaVto", "ImportePdte", "TipoEfecto", "Banco", "CALEstado"})
        esperadas << w->dcEfectos->FieldByName(QString::fromLatin1(f))->DisplayLabel();
    EXPECT_EQ(Columns(w), esperadas);
    EXPECT_EQ(esperadas.last(), QStringLiteral("Estado Efecto"));
    // The bill windows come with their own library: until then the factory
    // says the class is missing.
    try {
        w->actFicha->trigger();
        ADD_FAILURE() << "no refusal";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encontró la Clase TqzCA601"));
    }
}

TEST_F(BillWindows, ANewBillTakesTheAccountsAndTheLinesData)
{
    struct Caso {
        const char* cuenta;
        QString fila; // Numero, Cartera, Cuenta, Nombre, CCC, IBAN, Swift, Documento, FechaFra, ImportePdte
    };
    const QList<Caso> casos = {
        {"43000001", QStringLiteral("1|0|43000001|Hierros del Norte|ES9121000418450200051332|ES00OBSOLETO|CAIXESBBXXX|"
                                    "A-77|10-03-2026|45.3")},
        {"40000001", QStringLiteral("2|1|40000001|Suministros Sur|<null>|<null>|<null>|A-77|10-03-2026|45.3")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuenta);
        auto* w = dynamic_cast<TqzZEV521E*>(CreateModule(QStringLiteral("TqzZEV521E")));
        ASSERT_NE(w, nullptr);
        QTimer::singleShot(0, w, [&] {
            EXPECT_EQ(w->actNuevo->shortcut(), QKeySequence(QStringLiteral("F6")));
            w->actNuevo->trigger();
            EXPECT_EQ(w->dcEfectos->GetState(), TDataSetState::Insert);
            // The due date, which a bill needs, as the user gives it.
            if (w->dcEfectos->GetState() == TDataSetState::Insert) {
                w->dcEfectos->FieldByName(QStringLiteral("FechaVto"))->SetAsDateTime(QDateTime(QDate(2026, 4, 10), QTime(0, 0)));
                w->dcEfectos->Post();
            }
            w->close();
        });
        w->MostrarParaCuenta(QString::fromLatin1(c.cuenta), QStringLiteral("A-77"), *Money::FromSqlText(QStringLiteral("45.30")),
                             QDate(2026, 3, 10));
        FreeModule(w);
        EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Cartera, Cuenta, Nombre, CCC, IBAN, Swift, Documento, FechaFra, "
                                      "ImportePdte FROM Efectos WHERE Cuenta = '%1'")
                           .arg(QString::fromLatin1(c.cuenta))),
                  QStringList{c.fila});
    }
}

TEST_F(BillWindows, CancelAndReopenABill)
{
    Bills();
    auto* w = Mostrar<TqzZEV521E>("TqzZEV521E", "43000001");
    ASSERT_NE(w, nullptr);
    TDataSet* q = w->dcEfectos->Query();
    const auto numero = [&] { return q->FieldByName(QStringLiteral("Numero"))->AsInteger(); };
    const auto estado = [&](int n) {
        return Filas(QStringLiteral("SELECT Cancelado, Estado, FechaCancel FROM Efectos WHERE Numero = %1").arg(n)).join(u';');
    };
    ASSERT_EQ(numero(), 2);
    EXPECT_EQ(w->actCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(w->actCancelar->shortcut(), QKeySequence(QStringLiteral("F9")));
    {
        // No (the default): nothing changes.
        TkxScriptedQuestions preguntas;
        w->actCancelar->trigger();
        ASSERT_EQ(preguntas.Asked.size(), 1);
        EXPECT_EQ(preguntas.Asked[0].Message, QStringLiteral("¿Cancelar Efecto?"));
        EXPECT_EQ(preguntas.Asked[0].DefaultButton, 2);
        EXPECT_EQ(estado(2), QStringLiteral("0|1|<null>"));
        EXPECT_EQ(numero(), 2);
        // Yes: cancelled now; the list stands on the next bill.
        preguntas.Answers = {mrYes};
        w->actCancelar->trigger();
        EXPECT_EQ(estado(2), QStringLiteral("1|1|12-03-2026 09:30:00"));
        EXPECT_EQ(Listed(w->dcEfectos), (QStringList{"F-3", "F-1"}));
        EXPECT_EQ(numero(), 3);
    }
    // All bills: on the cancelled bill the action reads "Descancelar", and
    // "Si" reopens it.
    w->actFiltro[2]->trigger();
    for (q->First(); !q->Eof() && numero() != 2;) q->Next();
    ASSERT_EQ(numero(), 2);
    EXPECT_EQ(w->actCancelar->text(), QStringLiteral("Descancelar"));
    TkxScriptedQuestions preguntas;
    preguntas.Answers = {1};
    w->actCancelar->trigger();
    ASSERT_EQ(preguntas.Asked.size(), 1);
    EXPECT_EQ(preguntas.Asked[0].Caption, QStringLiteral("Efecto : F-2"));
    EXPECT_EQ(estado(2), QStringLiteral("0|1|<null>"));
    // Listed F-4, F-2, F-3, F-1: on to bill 3.
    EXPECT_EQ(numero(), 3);
    EXPECT_EQ(w->actCancelar->text(), QStringLiteral("Cancelar"));
}

} // namespace
