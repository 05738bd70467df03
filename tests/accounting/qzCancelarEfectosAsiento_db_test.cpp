// The bills chosen from a hand-typed entry settled into it, once per
// backend: the bills cancelled on the entry's date, one line per bill on the
// side that settles it, numbered on from the entry's last line, and the
// closing lines without account; a run that fails after its first bill (an
// exception, or the program killed there) leaves no bill cancelled and no
// line written. And the registered undo of a bill's cash-basis VAT movement
// when the bill goes back to pending. The expected lines were written by
// hand from the bills below.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/qzCancelarEfectosAsiento.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace accounting;

// GoogleTest finds these printers by argument-dependent lookup, so they stand in the global
// namespace, where QString lives, and not in the unnamed one below. A failed comparison then shows
// the text, and a list as [first], [second].
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// The code under test reads process-wide state: the session, the active company's record, the main
// connection and the clock. SetUp replaces all four and TearDown puts them back, so a new global
// changed here needs its own restore there.
class CancelarEfectosAsiento : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before anything below changes them; taken later, TearDown would restore the
        // test's own values.
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        // The cash-basis test at the end depends on this: the undo it checks comes from what the
        // accounting library registers.
        RegisterLibraries({&accounting::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, AccountingTables());
        });
        SetMainConnection(conn.get());
        Session().CurrentCompany = 1;
        // User 7 differs from the entry's creator, user 3, so Cabecera() can tell which of the two
        // a save stamped.
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::RegistroEmpresaActiva().Decimales = 2;
        // The clock stands two days after the entry's date. The collection date (10-03-2026) and
        // the moment of cancelling (12-03-2026 09:30:00) therefore can't be mistaken for each
        // other in the expected rows.
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 12), QTime(9, 30)));
        // Entry 5 of 2026, a draft of 10 March created by user 3, with two
        // lines; another company's entry of the same key.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Fecha, Tipo, Mes, FechaCreado, "
                            "CreadoPor) VALUES (1, 2026, 5, 0, %1, 1, 3, %1, 3), (2, 2026, 5, 0, %1, 1, 3, %1, 3)")
                 .arg(Fecha(QDate(2026, 3, 10))));
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Signo, Importe) "
                            "VALUES (1, 2026, 5, 10000, '62600001', 'GASTOS', 'D', 10), "
                            "(1, 2026, 5, 20000, '57200001', 'GASTOS', 'H', 10), "
                            "(2, 2026, 5, 90000, '57200001', 'OTRA', 'H', 1)"));
        // The bills' accounts in the chart.
        Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '43000001', 'Hierros del Norte', 0), "
                            "(1, '40000001', 'Suministros Sur', 0)"));
        // Bills 1 and 2 to collect, 3 and 4 to pay.
        Bill(1, 0, "43000001", "F-101", "Hierros del Norte", "121.50", QDate(2026, 3, 5));
        // Same account as bill 1 but another name, so the closing line shows whose name it takes.
        // The due dates also differ from the entry's date, which proves that the concept carries
        // the bill's own.
        Bill(2, 0, "43000001", "F-102", "Hierros del Norte SL", "60.25", QDate(2026, 4, 20));
        Bill(3, 1, "40000001", "C-7", "Suministros Sur", "80", QDate(2026, 2, 28));
        Bill(4, 1, "40000001", "C-8", "Suministros Sur SA", "19.99", QDate(2026, 12, 31));
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        // The main connection is a plain pointer to conn's object, so it is cleared before conn is
        // destroyed.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    // Each row comes back as one string, its fields joined by "|", with NULL as <null>. Trailing
    // zeros are dropped: 121.50 is compared as 121.5.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    // Midnight of the day, written as the literal of the backend in use, since the same tests run
    // on several.
    QString Fecha(const QDate& d) { return conn->Dialect().DateTimeLiteral(QDateTime(d, QTime(0, 0))); }
    // Adds a pending bill of company 1; cartera is 0 to collect and 1 to pay. The amount goes into
    // the SQL unquoted, so it must be a plain number with a decimal point. The dates of collection
    // and cancelling stay NULL, as kEfectosPendientes expects.
    void Bill(int numero, int cartera, const char* cuenta, const char* documento, const char* nombre, const char* importe,
              const QDate& vto)
    {
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cuenta, Documento, Nombre, ImportePdte, FechaVto, "
                            "Cancelado, Estado) VALUES (1, %1, %2, '%3', '%4', '%5', %6, %7, 0, 1)")
                 .arg(numero)
                 .arg(cartera)
                 .arg(QString::fromLatin1(cuenta), QString::fromLatin1(documento), QString::fromLatin1(nombre),
                      QString::fromLatin1(importe), Fecha(vto)));
    }
    // Filters by company alone, which is enough while company 1 has a single entry.
    QStringList Lineas()
    {
        return Rows(QStringLiteral("SELECT Linea, Cuenta, Signo, Importe, Concepto, Documento, Efecto FROM ZEVAsientosLin "
                                   "WHERE Empresa = 1 ORDER BY Linea"));
    }
    QStringList Efectos()
    {
        return Rows(QStringLiteral("SELECT Numero, Cancelado, Estado, FechaCobroPago, FechaCancel FROM Efectos ORDER BY Numero"));
    }
    QStringList Cabecera()
    {
        return Rows(QStringLiteral("SELECT Empresa, ActualizadoPor FROM ZEVAsientosCab ORDER BY Empresa"));
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    // Declared before conn, so it is destroyed after it: the connection closes while its database
    // still exists.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// The two lines SetUp inserts for company 1, as Lineas() returns them; change both together.
const QStringList kLineasPrevias = {"10000|62600001|D|10|GASTOS|<null>|<null>", "20000|57200001|H|10|GASTOS|<null>|<null>"};
// Ordered by bill number, so bill n is at index n - 1.
const QStringList kEfectosPendientes = {"1|0|1|<null>|<null>", "2|0|1|<null>|<null>", "3|0|1|<null>|<null>",
                                        "4|0|1|<null>|<null>"};

TEST_F(CancelarEfectosAsiento, TheChosenBillsAreCancelledIntoTheEntry)
{
    // What follows the bill's number in an Efectos() row once cancelled: bill 1 reads
    // "1|1|3|10-03-2026|12-03-2026 09:30:00".
    const QString cancelado = QStringLiteral("|1|3|10-03-2026|12-03-2026 09:30:00");
    struct Caso {
        const char* nombre;
        QList<int> efectos;
        QStringList lineas; // after the entry's two lines
        QList<int> cancelados;
    };
    // A bill to collect goes to H and one to pay to D, and each side is closed by its own total on
    // the opposite side. Bills 1 and 2 give 121.50 + 60.25 = 181.75 on D; bills 2 and 4 give 60.25
    // and 19.99 apart, not their difference. The closing lines take the last bill's name, and its
    // document only when it is the sole bill; otherwise VARIOS.
    const QList<Caso> casos = {
        {"two bills to collect",
         {1, 2},
         {"30000|43000001|H|121.5|COBRO FACTURA VTO: 05-03-26|F-101|1",
          "40000|43000001|H|60.25|COBRO FACTURA VTO: 20-04-26|F-102|2",
          "50000|<null>|D|181.75|Hierros del Norte SL|VARIOS|<null>"},
         {1, 2}},
        {"one bill to pay",
         {3},
         {"30000|40000001|D|80|PAGO FACTURA VTO: 28-02-26|C-7|3", "40000|<null>|H|80|Suministros Sur|C-7|<null>"},
         {3}},
        {"one of each, the payment last",
         {2, 4},
         {"30000|43000001|H|60.25|COBRO FACTURA VTO: 20-04-26|F-102|2",
          "40000|40000001|D|19.99|PAGO FACTURA VTO: 31-12-26|C-8|4",
          "50000|<null>|D|60.25|Suministros Sur SA|VARIOS|<null>", "60000|<null>|H|19.99|Suministros Sur SA|VARIOS|<null>"},
         {2, 4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The cases share one database, so each starts by undoing the one before; lines up to
        // 20000 are the entry's own.
        Exec(QStringLiteral("DELETE FROM ZEVAsientosLin WHERE Empresa = 1 AND Linea > 20000"));
        Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 0, Estado = 1, FechaCobroPago = NULL, FechaCancel = NULL"));
        // Clearing the stamps makes the save in each case count as the first again, which is why
        // every case expects user 3.
        Exec(QStringLiteral("UPDATE ZEVAsientosCab SET Actualizado = NULL, ActualizadoPor = NULL"));
        TpuCancelarEfectosAsiento(nullptr, conn.get()).Ejecutar(2026, 5, c.efectos);
        EXPECT_EQ(Lineas(), kLineasPrevias + c.lineas);
        QStringList efectos;
        // All four bills are compared, so one cancelled without being chosen fails the case too.
        for (int i = 1; i <= 4; ++i)
            efectos << (c.cancelados.contains(i) ? QString::number(i) + cancelado : kEfectosPendientes[i - 1]);
        EXPECT_EQ(Efectos(), efectos);
        // The header saved again (the first save stamps its creator), the
        // other company's entry untouched.
        EXPECT_EQ(Cabecera(), (QStringList{"1|3", "2|<null>"}));
        // Lineas() reads company 1 only, so a line written to the other company would show up just
        // here.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 2")), QStringList{"1"});
    }
}

TEST_F(CancelarEfectosAsiento, AFailureAfterTheFirstBillLeavesNothing)
{
    TpuCancelarEfectosAsiento proceso(nullptr, conn.get());
    // The hook runs once a bill is cancelled, so throwing from it stops the run with bill 1 done
    // and bill 2 untouched.
    proceso.OnEfectoCancelado = [](int) { throw EStop(QStringLiteral("fallo")); };
    EXPECT_THROW(proceso.Ejecutar(2026, 5, {1, 2}), EStop);
    // Checked before reading: this connection would see its own uncommitted changes if the
    // transaction were still open.
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Lineas(), kLineasPrevias);
    EXPECT_EQ(Efectos(), kEfectosPendientes);
    EXPECT_EQ(Cabecera(), (QStringList{"1|<null>", "2|<null>"}));
    // A bill that does not exist stops the run the same way.
    EXPECT_THROW(TpuCancelarEfectosAsiento(nullptr, conn.get()).Ejecutar(2026, 5, {1, 99}), EkxBase);
    // Bill 1 exists and comes first in the list, yet it must stay pending as well.
    EXPECT_EQ(Lineas(), kLineasPrevias);
    EXPECT_EQ(Efectos(), kEfectosPendientes);
}

// The helper program settles bills 1 and 2 into the entry; told to stop, it
// holds its transaction after the first bill and is killed there.
TEST_F(CancelarEfectosAsiento, ARunKilledAfterTheFirstBillLeavesNothing)
{
    // Without an argument the helper runs to the end; with "stop" it waits inside its transaction.
    const auto start = [&](const QString& stop) {
        return KxStartWorkerProgram(db, QStringLiteral(KX_CANCELAR_EFECTOS_WORKER), stop.isEmpty() ? QStringList() : QStringList{stop});
    };
    std::unique_ptr<QProcess> p = start(QStringLiteral("stop"));
    // Waiting for this line ensures the kill lands after the first bill. "held 1 3" means one bill
    // cancelled and three lines: the entry's two plus bill 1's.
    const QByteArray salida = KxReadWorkerLine(*p);
    // Inside its transaction: one bill cancelled, its line written.
    ASSERT_EQ(salida.toStdString(), "held 1 3\n") << p->readAllStandardError().constData();
    // SIGKILL can't be caught, so no rollback or destructor runs in the helper; discarding the
    // open transaction is left to the database.
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(Lineas(), kLineasPrevias);
    EXPECT_EQ(Efectos(), kEfectosPendientes);
    EXPECT_EQ(Cabecera(), (QStringList{"1|<null>", "2|<null>"}));

    // The same work is run again, to completion, on what the killed run left behind.
    p = start(QString());
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).toStdString(), "done\n") << p->readAllStandardError().constData();
    // Two earlier lines, one for each bill and one closing line.
    EXPECT_EQ(Lineas().size(), 5);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM Efectos WHERE Cancelado = 1 AND Estado = 3 ORDER BY Numero")),
              (QStringList{"1", "2"}));
}

// Registered by the accounting: a bill back to pending loses its last
// cash-basis VAT movement.
TEST_F(CancelarEfectosAsiento, ABillBackToPendingLosesItsCashBasisMovement)
{
    Exec(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Tipo, "
                        "ImporteFactura) VALUES (1, 2026, 1, 1, %1, %1, 'F-101', 7, 121.5)")
             .arg(Fecha(QDate(2026, 2, 1))));
    // The movement of bill 1 (Efecto 1): 100.41 base + 21.09 VAT = 121.50, the bill's whole
    // amount.
    Exec(QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, Base, IVA, "
                        "Medio, Efecto) VALUES (1, 2026, 1, 1, 1, %1, 121.5, 100.41, 21.09, 0, 1)")
             .arg(Fecha(QDate(2026, 3, 5))));
    // Puts the bill directly into the collected state. Its year, book, number and line (2026, 1,
    // 1, 1) must match the movement inserted above, as they are its link to it.
    Exec(QStringLiteral("UPDATE Efectos SET Cancelado = 1, Estado = 3, FechaCobroPago = %1, MedioCobroPago = 0, "
                        "FraContableEjercicio = 2026, FraContableLibro = 1, FraContableNumero = 1, "
                        "FraContableIVACajaLinea = 1 WHERE Numero = 1")
             .arg(Fecha(QDate(2026, 3, 5))));
    std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
    ASSERT_TRUE(efectos->SelectByPK(Variant(1)));
    TkxScriptedQuestions preguntas;
    // The scripted answer stands in for the user, so no dialog waits for a reply.
    preguntas.Answers = {mrYes};
    efectos->DejarPendienteDesdeApunte();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")), QStringList{"0"});
    // Estado ends at 0, not at the 1 that Bill() inserted, and the link to the movement's line is
    // cleared with the collection data.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cancelado, Estado, FechaCobroPago, MedioCobroPago, FraContableIVACajaLinea "
                                  "FROM Efectos WHERE Numero = 1")),
              QStringList{"0|0|<null>|<null>|<null>"});
}

} // namespace
