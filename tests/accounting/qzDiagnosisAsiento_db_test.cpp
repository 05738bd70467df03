// The check of journal entries on a real database, once per backend: the
// full check, the back-to-draft check and the structural one with their
// errors in order; the bank-reconciliation links removed only when every
// line passed; the drafts of a list passed to the journal; the deletion of a
// document's entry (its VAT-book invoices taken out of the book) and the
// change of an invoice's fiscal data, with the company switch asked of the
// rights check. Expected texts and values come from the rules of the checks,
// worked out by hand over the rows written here.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/qzDiagnosisAsiento.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestTrace.h"

#include <gtest/gtest.h>

using namespace accounting;

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Brackets each element, so a list of two reads [a], [b] and a text that itself holds a comma
// cannot be taken for two. An empty list prints as []. Both printers stay outside the anonymous
// namespace, where googletest finds them by argument-dependent lookup.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

// Gives each test its own database with two companies, their years and a small chart of accounts.
// The session and the active-company register are shared by the whole process, so they are copied
// before the test changes them and put back afterwards.
class DiagnosisAsientos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both copies must be taken before the first assignment below, or TearDown would hand the
        // test's own values to the next test.
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        // Audit is off by default. The one test that looks at audit rows switches it on around its
        // own call.
        Session().AuditDataChanges = false;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // Five levels with sub-accounts of eight digits: 43000001 sits under 4300, 430, 43 and 4.
        // The parent-level and short-account tests count on these two numbers.
        r.ContableNivelesPC = 5;
        r.ContableSubcuentasLong = 8;
        // With two decimals 121.00 passes and 100.125 is refused. Tests about other rules raise
        // this value when their amounts need more decimals.
        r.Decimales = 2;
        r.ContableAnaliticaActivada = false;
        // The groups are the leading digits of the accounts that need a centre, and they matter
        // only while analytics is switched on: 62900001 and 70000001 belong to them, 43000001 does
        // not.
        r.ContableAnaliticaGrupos = QStringLiteral("6;7");
        RegisterLibraries({&accounting::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, AccountingTables());
        });
        // Company 2 exists so that tests can show its rows stay untouched when company 1 holds the
        // same entry numbers.
        for (int id : {1, 2}) KxAltaEmpresa(*conn, id, QStringLiteral("Empresa %1").arg(id), QStringLiteral("B1234567%1").arg(id));
        // Estado 0 is an open year and 1 a closed one. No row is written for 2024, and the "no
        // year" case relies on that gap.
        Exec("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) VALUES "
             "(1, 2026, 0, '2026-01-01 00:00:00', '2026-12-31 00:00:00'), "
             "(1, 2025, 1, '2025-01-01 00:00:00', '2025-12-31 00:00:00'), "
             "(2, 2026, 0, '2026-01-01 00:00:00', '2026-12-31 00:00:00')");
        // Each sub-account comes with all its parent levels, so a correct entry raises nothing
        // about accounts. A test that wants a missing level deletes it; accounts such as 43000009
        // are left out and serve as unknown ones.
        for (int empresa : {1, 2})
            Cuentas(empresa, {"4", "43", "430", "4300", "43000001", "47", "477", "4770", "47700001", "7", "70", "700", "7000",
                              "70000001", "6", "62", "629", "6290", "62900001"});
    }
    // Also runs after a failed assertion, so the shared state is given back in that case too.
    void TearDown() override
    {
        // The check set by a test may be a lambda holding references to that test's locals, so it
        // must not outlive the test.
        SetCompanyRightCheck(nullptr);
        SetCurrentDateTime(QDateTime());
        // The connection is closed while the test's session is still in place; the saved session
        // comes back only after that.
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    // Dates written as the layer writes them: 'yyyy-MM-dd 00:00:00' becomes
    // the dialect's literal.
    // Dates written as 'yyyy-MM-dd 00:00:00' become the dialect's literal.
    void Exec(const QString& sql) { KxExecWithDates(*conn, sql); }
    // Plain literals are read as UTF-8, then go to the QString overload, so both forms have their
    // dates converted.
    void Exec(const char* sql) { Exec(QString::fromUtf8(sql)); }
    // One string per row with its columns joined by '|': entry 2 in state 1 reads "2|1", and a
    // null column reads "<null>". The queries need an ORDER BY when more than one row is expected,
    // since the lists are compared in order.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    QStringList Rows(const char* sql) { return Rows(QString::fromUtf8(sql)); }
    void Cuentas(int empresa, const QStringList& codigos)
    {
        // Both %2 markers are filled by the one arg call, so account 430 gets the title "Cuenta
        // 430".
        for (const QString& c : codigos)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (%1, '%2', 'Cuenta %2')").arg(empresa).arg(c));
    }
    // A header of company 1 (year 2026 unless given).
    void Asiento(int numero, const QString& fecha, int tipo = 1, int mes = -1, int estado = 0, int ejercicio = 2026,
                 int empresa = 1, const QString& origen = QString())
    {
        const QDate f = QDate::fromString(fecha, QStringLiteral("yyyy-MM-dd"));
        // Without a given period it follows the type: 0 for an opening entry (type 0), 13 for a
        // closing one (type 2), otherwise the month of the date, so 2026-03-10 gives 3. Tests of a
        // wrong period overwrite the column afterwards.
        if (mes < 0) mes = tipo == 0 ? 0 : tipo == 2 ? 13 : f.month();
        // The last two texts are filled by a single arg call, so a '%' inside one is not taken as
        // a marker for the other. An empty origin is written as NULL, not as an empty text.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes, Fecha, OrigenDocumento) "
                            "VALUES (%1, %2, %3, %4, %5, %6, '%7 00:00:00', %8)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(estado)
                 .arg(tipo)
                 .arg(mes)
                 .arg(fecha, origen.isEmpty() ? QStringLiteral("NULL") : u'\'' + origen + u'\''));
    }
    // The amount is passed as text and put into the SQL unquoted, so "100.0001" reaches the
    // database with exactly those decimals and never goes through a double.
    void Linea(int numero, int linea, const QString& cuenta, const QString& signo, const QString& importe,
               const QString& centro = QString(), int ejercicio = 2026, int empresa = 1, int factura = 0, int libro = 0)
    {
        // An empty account, side or centre becomes NULL, which is how a test writes a line without
        // an account. Quotes inside the value are not doubled, so the texts given here must not
        // contain any.
        const auto texto = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : u'\'' + v + u'\''; };
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, Centro, "
                            "FacturaLibro, FacturaNumero) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(linea)
                 .arg(texto(cuenta), texto(signo), importe, texto(centro))
                 .arg(libro)
                 .arg(factura == 0 ? QStringLiteral("NULL") : QString::number(factura)));
    }
    // A balanced entry of two lines (43000001 'D' and 70000001 'H').
    void AsientoCorrecto(int numero, const QString& fecha, const QString& importe = QStringLiteral("121.00"), int estado = 0)
    {
        Asiento(numero, fecha, 1, -1, estado);
        // Both lines take the same text as amount, so debit and credit match to the last decimal
        // whatever the amount is.
        Linea(numero, 10000, QStringLiteral("43000001"), QStringLiteral("D"), importe);
        Linea(numero, 20000, QStringLiteral("70000001"), QStringLiteral("H"), importe);
    }

    // The checker bound to a header and lines positioned on the entry.
    struct Checker {
        // The order of the members matters: they are destroyed in reverse, so the checker goes
        // before the header and the lines it points to.
        std::unique_ptr<TdcZEVAsientosCab> cab;
        std::unique_ptr<TdcZEVAsientosLin> lin;
        std::unique_ptr<TqzDiagnosisAsiento> diag;
    };
    // Positions the header by year and number, then reads the lines of the same entry. The company
    // is not passed, so the helper serves entries of the session's company.
    Checker Entry(int numero, int ejercicio = 2026)
    {
        Checker c;
        c.cab.reset(CreateDataComponent<TdcZEVAsientosCab>(nullptr, conn.get()));
        c.lin.reset(CreateDataComponent<TdcZEVAsientosLin>(nullptr, conn.get()));
        c.diag = std::make_unique<TqzDiagnosisAsiento>(nullptr, conn.get());
        // The checker keeps plain pointers. They stay valid when the struct is returned, because
        // moving a unique_ptr leaves the object it owns at the same address.
        c.diag->Cabecera = c.cab.get();
        c.diag->Lineas = c.lin.get();
        // An EXPECT and not an ASSERT, since the fatal form cannot be used in a function that
        // returns a value. If the entry is missing, the test is marked as failed but goes on.
        EXPECT_TRUE(c.cab->SelectByPK(VarArrayOf({Variant(ejercicio), Variant(numero)})));
        // Sorted by Linea because the tests compare the errors in the order in which the lines are
        // checked.
        c.lin->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                           VarArrayOf({Variant(ejercicio), Variant(numero)}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        return c;
    }
    static QStringList Texts(const TAsientoErrorColeccion& errores)
    {
        QStringList out;
        for (int i = 0; i < errores.Count(); ++i) out << errores.Item(i).Mensaje();
        return out;
    }
    // The errors of a check of entry `numero` without raising: 0 full,
    // 1 back to the draft, 2 structure.
    QStringList Check(int numero, int tipo, int ejercicio = 2026)
    {
        // A new checker for each call, so rows changed through Exec since the last check are read
        // again.
        Checker c = Entry(numero, ejercicio);
        // Type 1 is not read-only: when the back-to-draft check passes it also deletes the
        // reconciliation links of the entry's lines. Tests that count links must mind how many
        // times they call it.
        const bool ok = tipo == 0   ? c.diag->Diagnosticar(false)
                        : tipo == 1 ? c.diag->DiagnosticarBorrador(false)
                                    : c.diag->DiagnosticarEstructura(false);
        const QStringList texts = Texts(c.diag->Errores());
        // The result and the list must agree: true exactly when no error was collected. This is
        // verified on every call, whatever errors the test itself expects.
        EXPECT_EQ(ok, texts.isEmpty()) << numero;
        return texts;
    }
    // The message of what `work` raises as EStop; empty when nothing.
    static QString Stop(const std::function<void()>& work)
    {
        // Only EStop is turned into a text. Another exception goes through and fails the test, so
        // it cannot pass for a refusal.
        try {
            work();
        } catch (const EStop& e) {
            return e.Message();
        }
        return QString();
    }
    QString Raised(int numero, int tipo)
    {
        Checker c = Entry(numero);
        // Only the full check (0) and the back-to-draft check (any other value) are run here;
        // unlike Check, there is no structural variant.
        return Stop([&] { tipo == 0 ? c.diag->Diagnosticar(true) : c.diag->DiagnosticarBorrador(true); });
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    // Declared before the connection, so it is destroyed after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// The two errors that belong to the entry as a whole and carry no detail after the text.
const QString kIncompleto = QStringLiteral("Asiento Incompleto");
const QString kDescuadrado = QStringLiteral("Asiento Descuadrado");

// ------------------------------------------------------------ the checks

TEST_F(DiagnosisAsientos, OneDebitLineIsIncompleteThenUnbalancedAndRaisingReportsTheFirstOnly)
{
    Asiento(5, QStringLiteral("2026-03-10"));
    Linea(5, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("100"));
    // Debit 100 against credit 0, with a single line: the entry is both incomplete and unbalanced,
    // and the order of the two errors is part of what is checked.
    EXPECT_EQ(Check(5, 0), (QStringList{kIncompleto, kDescuadrado}));
    EXPECT_EQ(Check(5, 2), (QStringList{kIncompleto, kDescuadrado}));
    EXPECT_EQ(Check(5, 1), QStringList()); // leaving the journal looks at locks and dates only

    Checker c = Entry(5);
    // When raising, the check ends at the first error, so the unbalanced one is never added and
    // the collection holds one item.
    EXPECT_EQ(Stop([&] { c.diag->Diagnosticar(true); }), kIncompleto);
    EXPECT_EQ(c.diag->Errores().Count(), 1);
    // An error of the entry is keyed by year and number; an error of a line adds the line number
    // as a third value.
    EXPECT_EQ(c.diag->Errores().Item(0).Clave, (QVariantList{2026, 5}));
}

TEST_F(DiagnosisAsientos, TheBalanceIsComparedToTheLastTenThousandth)
{
    Asiento(6, QStringLiteral("2026-03-10"));
    // Debit 100.0001 less credit 100.0000 leaves 0.0001, the smallest difference that must still
    // count as unbalanced.
    Linea(6, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("100.0001"));
    Linea(6, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("100.0000"));
    // At the usual two decimals 100.0001 would add its own error and the expected list would not
    // show the balance alone.
    masters::RegistroEmpresaActiva().Decimales = 4; // the decimals rule aside
    EXPECT_EQ(Check(6, 0), QStringList{kDescuadrado});
    // The same amount on both sides balances, which shows that the error above came from the
    // difference and not from the fourth decimal.
    AsientoCorrecto(7, QStringLiteral("2026-03-10"), QStringLiteral("100.0001"));
    EXPECT_EQ(Check(7, 0), QStringList());
}

TEST_F(DiagnosisAsientos, AMissingParentLevelCountsInTheFullCheckOnly)
{
    // Takes away the parent directly above 43000001. The sub-account itself stays, so the only
    // thing wrong is the level.
    Exec("DELETE FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '4300'");
    AsientoCorrecto(8, QStringLiteral("2026-03-10"));
    EXPECT_EQ(Check(8, 0), QStringList{QStringLiteral("Cuenta Nivel superior no existe:  4300")});
    EXPECT_EQ(Check(8, 1), QStringList());
    Checker c = Entry(8);
    c.diag->Diagnosticar(false);
    EXPECT_EQ(c.diag->Errores().Item(0).Clave, (QVariantList{2026, 8, 10000}));

    // Up to the first level.
    Exec("DELETE FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '4'");
    // The levels are reported from the longest to the shortest: 4300 first, then 4. The levels 430
    // and 43 still exist and add nothing, so the search goes on past a level that is present.
    EXPECT_EQ(Check(8, 0), (QStringList{QStringLiteral("Cuenta Nivel superior no existe:  4300"),
                                        QStringLiteral("Cuenta Nivel superior no existe:  4")}));
}

TEST_F(DiagnosisAsientos, AnAccountLockedOnTheEntryDateStopsBothChecks)
{
    AsientoCorrecto(9, QStringLiteral("2026-03-10"));
    const QString bloqueada = QStringLiteral("Cuenta Bloqueada:  70000001");
    // The lock date is inclusive: an account locked on 10 March refuses an entry of 10 March.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-03-10 00:00:00' WHERE Empresa = 1 AND Cuenta = '70000001'");
    EXPECT_EQ(Check(9, 0), QStringList{bloqueada});
    EXPECT_EQ(Check(9, 1), QStringList{bloqueada});
    // Locked only up to the day before, the account takes the entry of 10 March again.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-03-09 00:00:00' WHERE Empresa = 1 AND Cuenta = '70000001'");
    EXPECT_EQ(Check(9, 0), QStringList());
    EXPECT_EQ(Check(9, 1), QStringList());
    // A locked group locks its sub-accounts.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-12-31 00:00:00' WHERE Empresa = 1 AND Cuenta = '43'");
    // The message names the locked group 43 and not the sub-account 43000001 of the line. The lock
    // on 70000001 is still there but ends before the entry date, so it is not reported.
    EXPECT_EQ(Check(9, 1), QStringList{QStringLiteral("Cuenta Bloqueada:  43")});
}

TEST_F(DiagnosisAsientos, MoreDecimalsThanTheCompanysAreRefused)
{
    AsientoCorrecto(10, QStringLiteral("2026-03-10"), QStringLiteral("100.125"));
    // The rule works line by line, and both lines carry 100.125, so the same text comes twice. The
    // amounts are equal, so no unbalanced error follows.
    EXPECT_EQ(Check(10, 0), (QStringList{QStringLiteral("Número de decimales Incorrecto:  100.125"),
                                         QStringLiteral("Número de decimales Incorrecto:  100.125")}));
    masters::RegistroEmpresaActiva().Decimales = 3;
    EXPECT_EQ(Check(10, 0), QStringList());
}

TEST_F(DiagnosisAsientos, AnOpeningEntryMustBeDatedOnTheFirstDay)
{
    // Type 0 with period 0 is a consistent opening entry; only its date, one day after the start
    // of the year, is wrong.
    Asiento(1, QStringLiteral("2026-01-02"), 0, 0);
    Linea(1, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("50"));
    Linea(1, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("50"));
    const QStringList expected{QStringLiteral("Asiento con Fecha Incorrecta:  El Asiento de apertura debe tener la fecha 01-01-2026")};
    EXPECT_EQ(Check(1, 0), expected);
    EXPECT_EQ(Check(1, 2), expected);
    // The back-to-draft check does not look at the opening date, so such an entry can still leave
    // the journal to be corrected.
    EXPECT_EQ(Check(1, 1), QStringList());
    Exec("UPDATE ZEVAsientosCab SET Fecha = '2026-01-01 00:00:00' WHERE Numero = 1");
    EXPECT_EQ(Check(1, 0), QStringList());
}

TEST_F(DiagnosisAsientos, EachRuleOfTheHeaderAndTheLinesGivesItsError)
{
    // Each case prepares entry 1 from nothing and lists what the three checks must report: full,
    // back to draft, structure. An error that appears in only some lists shows which check owns
    // the rule.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QStringList full, draft, structure;
    };
    // The cases share one database, so each may change only what the loop below resets. In the
    // unknown type case the header is stored with period 4, from its April date, yet the period
    // error is expected to name 99.
    const Case cases[] = {
        {"closed year",
         [&] {
             // The entry is otherwise correct, so the closed state of 2025 is the only error. The
             // structural check does not look at it.
             Asiento(1, QStringLiteral("2025-05-05"), 1, -1, 0, 2025);
             Linea(1, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("5"), {}, 2025);
             Linea(1, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("5"), {}, 2025);
         },
         {"Ejercicio cerrado:  2025"}, {"Ejercicio cerrado:  2025"}, {}},
        {"date outside the year",
         [&] {
             // Two errors with different owners: the limits of the year belong to the full and
             // back-to-draft checks, the period to the full and structural ones. Only the full
             // check gives both, limits first.
             AsientoCorrecto(1, QStringLiteral("2027-02-01"));
             Exec("UPDATE ZEVAsientosCab SET Mes = 99");
         },
         {"Asiento con Fecha Incorrecta:  La fecha no esta en los límites establecidos para el ejercicio 2026",
          "Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 99"},
         {"Asiento con Fecha Incorrecta:  La fecha no esta en los límites establecidos para el ejercicio 2026"},
         {"Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 99"}},
        {"protected date",
         [&] {
             // Entry and protection share the date 31 March, so the case also shows that the
             // protected date itself is included.
             AsientoCorrecto(1, QStringLiteral("2026-03-31"));
             Exec("UPDATE ZEVEjercicios SET FechaProtegido = '2026-03-31 00:00:00' WHERE Empresa = 1 AND Ejercicio = 2026");
         },
         {"Asiento con Fecha Protegida"}, {"Asiento con Fecha Protegida"}, {}},
        {"no year",
         [&] {
             // With no row for 2024, the full and structural checks report the missing year and no
             // date error besides. The back-to-draft check does not take it as an error.
             Asiento(1, QStringLiteral("2024-05-05"), 1, -1, 0, 2024);
             Linea(1, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("5"), {}, 2024);
             Linea(1, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("5"), {}, 2024);
         },
         {"Ejercicio no existe:  2024"}, {}, {"Ejercicio no existe:  2024"}},
        {"wrong period",
         [&] {
             // An April date with period 3: the error names the stored period, not the month
             // expected.
             AsientoCorrecto(1, QStringLiteral("2026-04-15"));
             Exec("UPDATE ZEVAsientosCab SET Mes = 3");
         },
         {"Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 3"}, {}, {"Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 3"}},
        {"closing entry before the last day",
         [&] { AsientoCorrecto(1, QStringLiteral("2026-12-30")), Exec("UPDATE ZEVAsientosCab SET Tipo = 2, Mes = 13"); },
         {"Asiento con Fecha Incorrecta:  El Asiento de cierre debe tener la fecha 31-12-2026"}, {},
         {"Asiento con Fecha Incorrecta:  El Asiento de cierre debe tener la fecha 31-12-2026"}},
        {"unknown type",
         [&] { AsientoCorrecto(1, QStringLiteral("2026-04-15")), Exec("UPDATE ZEVAsientosCab SET Tipo = 5"); },
         {"Tipo Asiento Incorrecto:  5", "Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 99"}, {},
         {"Tipo Asiento Incorrecto:  5", "Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 99"}},
        {"short, empty and missing accounts",
         [&] {
             // Debit 5 against credit 3 + 2 balances, so only the errors of the accounts remain,
             // in line order.
             Asiento(1, QStringLiteral("2026-04-15"));
             // 430 exists in the chart but has three digits where eight are required, so it is
             // refused as incorrect and not as missing.
             Linea(1, 10000, QStringLiteral("430"), QStringLiteral("D"), QStringLiteral("5"));
             Linea(1, 20000, QString(), QStringLiteral("H"), QStringLiteral("3"));
             // The line has no account, so its error shows the text kept in CuentaError. The
             // expected list holds that error twice for this one line.
             Exec("UPDATE ZEVAsientosLin SET CuentaError = '43000077' WHERE Linea = 20000");
             Linea(1, 30000, QStringLiteral("43000009"), QStringLiteral("H"), QStringLiteral("2"));
         },
         {"Subcuenta Incorrecta:  430", "Subcuenta no existe:  43000077", "Subcuenta no existe:  43000077",
          "Subcuenta no existe:  43000009"},
         {},
         {}},
        {"bad side and missing centre",
         [&] {
             Asiento(1, QStringLiteral("2026-04-15"));
             // A side other than D or H does not count as debit: if it did, 5 against 5 would
             // balance and the last error would not appear.
             Linea(1, 10000, QStringLiteral("43000001"), QStringLiteral("X"), QStringLiteral("5"));
             Linea(1, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("5"), QStringLiteral("NORTE"));
         },
         {"Signo Incorrecto (D/H):  X", "Centro no existe:  NORTE", "Asiento Descuadrado"},
         {},
         {"Signo Incorrecto (D/H):  X", "Centro no existe:  NORTE", "Asiento Descuadrado"}},
    };
    for (const Case& c : cases) {
        // Removes the previous case's entry so that number 1 is free again, and lifts the
        // protected date, which would otherwise reach the later cases of March and before.
        Exec("DELETE FROM ZEVAsientosLin");
        Exec("DELETE FROM ZEVAsientosCab");
        Exec("UPDATE ZEVEjercicios SET FechaProtegido = NULL");
        c.prepare();
        // The table holds a single header at this point, so its year tells which year the case
        // wrote: 2025, 2024 or 2026.
        const int ejercicio = Rows("SELECT Ejercicio FROM ZEVAsientosCab").value(0).toInt();
        EXPECT_EQ(Check(1, 0, ejercicio), c.full) << c.what;
        EXPECT_EQ(Check(1, 1, ejercicio), c.draft) << c.what;
        EXPECT_EQ(Check(1, 2, ejercicio), c.structure) << c.what;
    }
}

TEST_F(DiagnosisAsientos, WithAnalyticsTheCentreFollowsTheAccountGroup)
{
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
    // The centre must exist, or its absence would add an error that has nothing to do with the
    // account groups.
    Exec("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion, Tipo) VALUES (1, 'NORTE', 'Norte', 0)");
    Asiento(1, QStringLiteral("2026-04-15"));
    // Of the three lines, the first breaks the rule by lacking a centre in group 6 and the second
    // by having one in group 4. The third is right, and its amount of 0 leaves the entry balanced
    // at 10.
    Linea(1, 10000, QStringLiteral("62900001"), QStringLiteral("D"), QStringLiteral("10"));
    Linea(1, 20000, QStringLiteral("43000001"), QStringLiteral("H"), QStringLiteral("10"), QStringLiteral("NORTE"));
    Linea(1, 30000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("0"), QStringLiteral("NORTE"));
    EXPECT_EQ(Check(1, 0), (QStringList{QStringLiteral("Cuenta Analitica Falta Centro:  62900001"),
                                        QStringLiteral("Cuenta NO Analitica con Centro:  NORTE")}));
    // Without analytics neither rule applies, and the same lines pass unchanged.
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = false;
    EXPECT_EQ(Check(1, 0), QStringList());
}

TEST_F(DiagnosisAsientos, TheEntryGoesToTheJournalAndBack)
{
    AsientoCorrecto(3, QStringLiteral("2026-04-15"));
    Checker c = Entry(3);
    c.diag->MarcarDiario();
    // Read back from the table, not from the component: Estado 1 is the journal and 0 a draft.
    EXPECT_EQ(Rows("SELECT Estado FROM ZEVAsientosCab WHERE Numero = 3"), QStringList{"1"});
    c.diag->MarcarBorrador();
    EXPECT_EQ(Rows("SELECT Estado FROM ZEVAsientosCab WHERE Numero = 3"), QStringList{"0"});
}

// ------------------------------------------------------------ reconciliation links

TEST_F(DiagnosisAsientos, BackToTheDraftRemovesTheLinksOfItsLinesOnlyWhenEveryLinePassed)
{
    AsientoCorrecto(4, QStringLiteral("2026-04-15"), QStringLiteral("121.00"), 1);
    AsientoCorrecto(5, QStringLiteral("2026-04-15"), QStringLiteral("121.00"), 1);
    // Two links belong to the lines of entry 4 and one to entry 5. The fourth has the same year,
    // number and line as the first but is in company 2, so a delete that forgot the company would
    // take it too.
    Exec("INSERT INTO BancosMovimientosConciliacion (Empresa, NumOperacion, AsientoEjercicio, AsientoNumero, AsientoLinea) VALUES "
         "(1, 1, 2026, 4, 10000), (1, 2, 2026, 4, 20000), (1, 3, 2026, 5, 10000), (2, 4, 2026, 4, 10000)");
    const char* links = "SELECT Empresa, NumOperacion FROM BancosMovimientosConciliacion ORDER BY Empresa, NumOperacion";
    const QStringList all{"1|1", "1|2", "1|3", "2|4"};

    // An error at the last line: every link stays, with and without raising.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-04-15 00:00:00' WHERE Empresa = 1 AND Cuenta = '70000001'");
    EXPECT_EQ(Check(4, 1), QStringList{QStringLiteral("Cuenta Bloqueada:  70000001")});
    EXPECT_EQ(Rows(links), all);
    // The transaction is committed although the check raised, so the links below are there because
    // nothing was deleted, not because a rollback restored them.
    conn->BeginTrans();
    EXPECT_EQ(Raised(4, 1), QStringLiteral("Cuenta Bloqueada:  70000001"));
    conn->CommitTrans();
    EXPECT_EQ(Rows(links), all);

    // Passed: the links of entry 4's lines go; those of entry 5 and of
    // company 2 stay.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = NULL");
    EXPECT_EQ(Check(4, 1), QStringList());
    EXPECT_EQ(Rows(links), (QStringList{"1|3", "2|4"}));

    // Inside the caller's transaction: a rollback gives them back.
    conn->BeginTrans();
    // The check passes and deletes the link within the open transaction; it must not commit by
    // itself, or the rollback below could not restore it.
    EXPECT_EQ(Check(5, 1), QStringList());
    EXPECT_EQ(Rows(links), QStringList{"2|4"});
    conn->RollbackTrans();
    EXPECT_EQ(Rows(links), (QStringList{"1|3", "2|4"}));
}

// ------------------------------------------------------------ drafts to the journal

TEST_F(DiagnosisAsientos, CorrectDraftsOfAListGoToTheJournal)
{
    // Entries 2 and 5 are correct, 3 has a single line, and 4 is balanced but uses an account
    // locked below on its own date.
    AsientoCorrecto(2, QStringLiteral("2026-04-15"));
    Asiento(3, QStringLiteral("2026-04-16"));
    Linea(3, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("10"));
    Asiento(4, QStringLiteral("2026-04-17"));
    Linea(4, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("21"));
    Linea(4, 20000, QStringLiteral("47700001"), QStringLiteral("H"), QStringLiteral("21"));
    AsientoCorrecto(5, QStringLiteral("2026-04-18"));
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-04-17 00:00:00' WHERE Empresa = 1 AND Cuenta = '47700001'");
    const char* estados = "SELECT Numero, Estado FROM ZEVAsientosCab ORDER BY Numero";
    // The list is not in number order and includes entry 99, which does not exist.
    const QList<TClaveAsiento> claves{{2026, 2}, {2026, 3}, {2026, 99}, {2026, 4}, {2026, 5}};

    TqzTraspasoBorradores traspaso(nullptr, conn.get());
    QStringList tareas;
    int pasos = 0;
    traspaso.AlEmpezarAsiento = [&](const QString& t) { tareas << t; };
    traspaso.AlTerminarAsiento = [&] { ++pasos; };
    TAsientoErrorItem primero;
    // Stops at the first entry with errors and returns it in primero. Entry 2, before it, has
    // already gone to the journal and stays there; 4 and 5 are not tried.
    EXPECT_FALSE(traspaso.ProcesarHastaError(claves, primero));
    EXPECT_EQ(primero.Mensaje(), kIncompleto);
    EXPECT_EQ(primero.Clave, (QVariantList{2026, 3}));
    EXPECT_EQ(Rows(estados), (QStringList{"2|1", "3|0", "4|0", "5|0"}));
    EXPECT_EQ(tareas, (QStringList{"Asiento: 2026 / 2", "Asiento: 2026 / 3"}));
    // The closing callback also fires for the entry that failed, so a progress bar fed by it keeps
    // in step with the entries begun.
    EXPECT_EQ(pasos, 2);

    // Every entry; the missing one is skipped, two have errors.
    tareas.clear();
    // The result counts the entries with errors, 3 and 4. Entry 2 is already in the journal and
    // goes through again without counting as an error.
    EXPECT_EQ(traspaso.ProcesarTodos(claves), 2);
    EXPECT_EQ(Rows(estados), (QStringList{"2|1", "3|0", "4|0", "5|1"}));
    // Announced are 2, 3, 4 and 5; the missing entry 99 is skipped without a callback.
    EXPECT_EQ(tareas.size(), 4);

    Exec("UPDATE ZEVCuentas SET FechaBloqueo = NULL");
    // The missing credit of 10 completes and balances entry 3, and with the locks gone the whole
    // list passes.
    Linea(3, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("10"));
    EXPECT_TRUE(traspaso.ProcesarHastaError(claves, primero));
    EXPECT_EQ(Rows(estados), (QStringList{"2|1", "3|1", "4|1", "5|1"}));
}

// The lines' accounts of a batch of drafts and their levels are read
// together, each lock date as the check of one entry reads it: a locked
// level and a locked sub-account still stop their entries.
TEST_F(DiagnosisAsientos, TheDraftsOfABatchReadTheirAccountsTogether)
{
    AsientoCorrecto(2, QStringLiteral("2026-04-15"));
    Asiento(4, QStringLiteral("2026-04-17"));
    Linea(4, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("21"));
    Linea(4, 20000, QStringLiteral("47700001"), QStringLiteral("H"), QStringLiteral("21"));
    AsientoCorrecto(5, QStringLiteral("2026-04-18"));
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-04-17 00:00:00' WHERE Empresa = 1 AND Cuenta = '47700001'");
    // A lock on level 70 up to 15 April stops entry 2, dated that day, but not entry 5 of 18 April
    // with the same accounts. One lock date read for the whole batch must still be compared with
    // the date of each entry.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-04-15 00:00:00' WHERE Empresa = 1 AND Cuenta = '70'");
    TqzTraspasoBorradores traspaso(nullptr, conn.get());
    TkxTraceCapture trace;
    EXPECT_EQ(traspaso.ProcesarTodos({{2026, 2}, {2026, 4}, {2026, 5}}), 2);
    EXPECT_EQ(Rows("SELECT Numero, Estado FROM ZEVAsientosCab ORDER BY Numero"), (QStringList{"2|0", "4|0", "5|1"}));
    int una = 0, juntas = 0;
    // The statements are told apart by how they begin: reading one account selects only the lock
    // date, reading several selects the account as well. A change in the text of those queries
    // must be matched here, or the counts lose their meaning.
    for (const QString& l : trace.Lines) {
        if (l.startsWith(QStringLiteral("SELECT FechaBloqueo FROM ZEVCuentas"))) ++una;
        if (l.startsWith(QStringLiteral("SELECT Cuenta, FechaBloqueo FROM ZEVCuentas"))) ++juntas;
    }
    EXPECT_EQ(una, 0);
    // A single query serves the accounts and levels of the three entries.
    EXPECT_EQ(juntas, 1);
}

// ------------------------------------------------------------ deleting a document's entry

class BorrarAsiento : public DiagnosisAsientos {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it opens the connection and writes the companies and
        // accounts needed below.
        DiagnosisAsientos::SetUp();
        // Entry 12, sales invoice "F-12": its book invoice 7 (issued) with
        // two bases; entry 13 a purchase whose received invoice 3 has its
        // issued twin 8.
        Asiento(12, QStringLiteral("2026-04-15"), 1, -1, 0, 2026, 1, QStringLiteral("F-12"));
        // The line and the book number the same book differently: FacturaLibro 2 on the line
        // stands for Libro 1 of the invoice, and 1 for Libro 0. On a line, 0 means no invoice.
        Linea(12, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("121"), {}, 2026, 1, 7, 2);
        Linea(12, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("100"));
        Linea(12, 30000, QStringLiteral("47700001"), QStringLiteral("H"), QStringLiteral("21"), {}, 2026, 1, 7, 2);
        // Invoice 6 belongs to entry 11 and must never change. Invoices 3 and 8 name each other in
        // NumeroVinculado, and 8 carries SII_Estado 4, with which the deletion of entry 13 is
        // still expected to pass.
        Exec("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Cuenta, "
             "ImporteFactura, IRPFBase, IRPFImporte, Asiento, SII_Estado, NumeroVinculado) VALUES "
             "(1, 2026, 1, 7, '2026-04-15 00:00:00', '2026-04-15 00:00:00', 'F-12', '43000001', 121, 100, 15, 12, 0, NULL), "
             "(1, 2026, 1, 6, '2026-04-14 00:00:00', '2026-04-14 00:00:00', 'F-11', '43000001', 50, 0, 0, 11, 0, NULL), "
             "(1, 2026, 0, 3, '2026-04-15 00:00:00', '2026-04-15 00:00:00', 'C-3', '40000001', 200, 0, 0, 13, 0, 8), "
             "(1, 2026, 1, 8, '2026-04-15 00:00:00', '2026-04-15 00:00:00', 'C-3', '40000001', 200, 0, 0, 13, 4, 3)");
        // The two bases of invoice 7 add up to the entry: 50 + 50 = 100 on the sales line and 10.5
        // + 10.5 = 21 on the VAT line.
        Exec("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA) VALUES "
             "(1, 2026, 1, 7, 10000, 50, 21, 10.5), (1, 2026, 1, 7, 20000, 50, 21, 10.5), (1, 2026, 1, 6, 10000, 50, 0, 0), "
             "(1, 2026, 0, 3, 10000, 200, 0, 0), (1, 2026, 1, 8, 10000, 200, 0, 0)");
        Asiento(13, QStringLiteral("2026-04-15"), 1, -1, 0, 2026, 1, QStringLiteral("C-3"));
        Linea(13, 10000, QStringLiteral("62900001"), QStringLiteral("D"), QStringLiteral("200"), {}, 2026, 1, 3, 1);
        Linea(13, 20000, QStringLiteral("43000001"), QStringLiteral("H"), QStringLiteral("200"));
    }
    bool Borrar(int numero, const QString& documento = QString(), int empresa = 1)
    {
        // A new component for each call, so nothing read for one deletion is carried into the
        // next. With an empty document the entry is not compared with any document.
        TqzBorrarAsiento borrar(nullptr, conn.get());
        return borrar.Borrar(empresa, 2026, documento, numero);
    }
    QString BorrarStop(int numero, const QString& documento = QString(), int empresa = 1)
    {
        // Drops the boolean result, so an empty text means only that nothing was raised: the entry
        // was deleted or did not exist.
        return Stop([&] { Borrar(numero, documento, empresa); });
    }
    QStringList Asientos() { return Rows("SELECT Empresa, Numero FROM ZEVAsientosCab ORDER BY Empresa, Numero"); }
    QStringList LineasDe(int numero)
    {
        return Rows(QStringLiteral("SELECT Linea FROM ZEVAsientosLin WHERE Numero = %1 ORDER BY Linea").arg(numero));
    }
    // Each book invoice: book, number, whether its total and withholding
    // are zero, its entry link, its bases.
    QStringList Libro()
    {
        // Shows in one string all that a deletion changes: "1|7|importes|12|2" is issued invoice 7
        // with its amounts, linked to entry 12 and with two bases. Afterwards it must read
        // "1|7|cero|<null>|0".
        return Rows("SELECT c.Libro, c.Numero, CASE WHEN c.ImporteFactura = 0 AND c.IRPFBase = 0 AND c.IRPFImporte = 0 "
                    "THEN 'cero' ELSE 'importes' END, c.Asiento, (SELECT COUNT(*) FROM ZEVFacturasIVA b WHERE "
                    "b.Empresa = c.Empresa AND b.Ejercicio = c.Ejercicio AND b.Libro = c.Libro AND b.Numero = c.Numero) "
                    "FROM ZEVFacturasCab c ORDER BY c.Libro, c.Numero");
    }
};

// The book as SetUp leaves it; a refused deletion must end with exactly this.
const QStringList kLibroEntero{"0|3|importes|13|1", "1|6|importes|11|1", "1|7|importes|12|2", "1|8|importes|13|1"};

TEST_F(BorrarAsiento, ADraftEntryGoesWithItsLinesAndItsInvoiceLeavesTheBook)
{
    // The blanks around the document are deliberate: they must not make it differ from the stored
    // F-12.
    EXPECT_TRUE(Borrar(12, QStringLiteral(" F-12 ")));
    EXPECT_EQ(Asientos(), (QStringList{"1|13"}));
    EXPECT_EQ(LineasDe(12), QStringList());
    // The register number stays; amounts, bases and the entry link go.
    EXPECT_EQ(Libro(), (QStringList{"0|3|importes|13|1", "1|6|importes|11|1", "1|7|cero|<null>|0", "1|8|importes|13|1"}));

    // The received intra-community invoice takes its issued twin with it.
    EXPECT_TRUE(Borrar(13));
    EXPECT_EQ(Libro(), (QStringList{"0|3|cero|<null>|0", "1|6|importes|11|1", "1|7|cero|<null>|0", "1|8|cero|<null>|0"}));
    EXPECT_EQ(Asientos(), QStringList());
    EXPECT_FALSE(Borrar(13)); // no entry: nothing to do
}

TEST_F(BorrarAsiento, AnEntryOfAnotherDocumentOrSubmittedToTheSIIIsLeftWhole)
{
    EXPECT_EQ(BorrarStop(12, QStringLiteral("F-99")),
              QStringLiteral("No es posible borrar el asiento: 12 porque no esta vinculado con el documento F-99"));
    // Either mark is enough to refuse: first the state alone, then, with the state back to 0, the
    // CSV alone.
    Exec("UPDATE ZEVFacturasCab SET SII_Estado = 3 WHERE Libro = 1 AND Numero = 7");
    EXPECT_EQ(BorrarStop(12), QStringLiteral("No es posible continuar porque la factura F-12 ya esta presentada al Sistema SII"));
    Exec("UPDATE ZEVFacturasCab SET SII_Estado = 0, SII_CSV = 'ABC123' WHERE Libro = 1 AND Numero = 7");
    EXPECT_EQ(BorrarStop(12), QStringLiteral("No es posible continuar porque la factura F-12 ya esta presentada al Sistema SII"));
    // The refusal must come before anything is written: header, lines and book are compared with
    // what was there at the start.
    EXPECT_EQ(Asientos(), (QStringList{"1|12", "1|13"}));
    EXPECT_EQ(LineasDe(12), (QStringList{"10000", "20000", "30000"}));
    EXPECT_EQ(Libro(), kLibroEntero);
}

TEST_F(BorrarAsiento, AnInvoiceOfADeclaredPeriodKeepsTheEntry)
{
    // The limit is kept as a dd/MM/yyyy text. An invoice of 15 April falls within a period
    // declared up to 30 April.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("30/04/2026"));
    const QString stop = BorrarStop(12);
    // Only the start of the message is compared; the rest is left out of the test.
    EXPECT_TRUE(stop.startsWith(QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS"))) << stop.toStdString();
    EXPECT_EQ(Asientos(), (QStringList{"1|12", "1|13"}));
    EXPECT_EQ(Libro(), kLibroEntero);
}

TEST_F(BorrarAsiento, AnEntryInTheJournalLeavesOnlyThroughTheBackToDraftCheck)
{
    Exec("UPDATE ZEVAsientosCab SET Estado = 1 WHERE Numero = 12");
    Exec("INSERT INTO BancosMovimientosConciliacion (Empresa, NumOperacion, AsientoEjercicio, AsientoNumero, AsientoLinea) VALUES "
         "(1, 1, 2026, 12, 10000), (1, 2, 2026, 13, 10000)");
    // Locks the account of the last line, so the first two pass before the deletion is refused,
    // and the links must still be complete afterwards.
    Exec("UPDATE ZEVCuentas SET FechaBloqueo = '2026-04-15 00:00:00' WHERE Empresa = 1 AND Cuenta = '47700001'");
    EXPECT_EQ(BorrarStop(12), QStringLiteral("Cuenta Bloqueada:  47700001"));
    EXPECT_EQ(Asientos(), (QStringList{"1|12", "1|13"}));
    EXPECT_EQ(Libro(), kLibroEntero);
    EXPECT_EQ(Rows("SELECT NumOperacion FROM BancosMovimientosConciliacion ORDER BY NumOperacion"), (QStringList{"1", "2"}));

    Exec("UPDATE ZEVCuentas SET FechaBloqueo = NULL");
    EXPECT_TRUE(Borrar(12));
    EXPECT_EQ(Asientos(), (QStringList{"1|13"}));
    // Link 1 went because the back-to-draft check passed on the way to the deletion. Link 2
    // belongs to entry 13 and stays.
    EXPECT_EQ(Rows("SELECT NumOperacion FROM BancosMovimientosConciliacion"), QStringList{"2"});
}

TEST_F(BorrarAsiento, AnotherCompanyIsEnteredOnlyWhenTheGroupMayWorkInIt)
{
    // The same year, number and document as entry 12 of company 1, so deleting in the wrong
    // company would show in the list of entries.
    Asiento(12, QStringLiteral("2026-04-15"), 1, -1, 0, 2026, 2, QStringLiteral("F-12"));
    Linea(12, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("5"), {}, 2026, 2);
    Session().UserLoggedIn = true;
    // The user may delete, so the only thing that can refuse is the right to work in the company.
    Session().UserCanDelete = true;
    QList<int> asked;
    bool allowed = false;
    // The lambda refers to locals of this test, and TearDown removes it. Changing allowed later
    // changes the answer without setting the check again.
    SetCompanyRightCheck([&](int company) {
        asked << company;
        return allowed;
    });
    EXPECT_EQ(BorrarStop(12, QString(), 2), kxNoPermissionMessage);
    // Asked once and only for company 2: neither the open company nor the way back to it is put to
    // the check.
    EXPECT_EQ(asked, QList<int>{2});
    // A refused switch must leave company 1 open, or whatever the session does next would work on
    // the wrong company.
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(Asientos(), (QStringList{"1|12", "1|13", "2|12"}));

    allowed = true;
    EXPECT_TRUE(Borrar(12, QString(), 2));
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(Asientos(), (QStringList{"1|12", "1|13"}));
    // A refusal inside the other company gives the open company back too.
    Asiento(14, QStringLiteral("2026-04-15"), 1, -1, 0, 2026, 2, QStringLiteral("F-14"));
    // The right is still granted here; the refusal comes from the document F-99, raised after the
    // switch to company 2.
    EXPECT_FALSE(BorrarStop(14, QStringLiteral("F-99"), 2).isEmpty());
    EXPECT_EQ(CurrentCompany(), 1);
}

// The lines of the entry deleted go, and only they, whether their deletes
// are audited (one audit row per line, as a delete of each writes) or not
// (no row); a user who may not delete leaves the entry whole.
TEST_F(BorrarAsiento, TheLinesGoWithOrWithoutTheAuditOfTheirDeletes)
{
    // lineas20 holds the lines of entry 20 that must be left, and auditadas the audit rows
    // expected for its lines, each as the action and the key "year;number;line".
    struct Caso {
        bool auditoria;
        bool puedeBorrar;
        QString parada;
        QStringList lineas20, auditadas;
    };
    const QList<Caso> casos{
        {false, true, QString(), {}, {}},
        {true, true, QString(), {}, {"2|2026;20;10000", "2|2026;20;20000", "2|2026;20;30000"}},
        {false, false, kxNoPermissionMessage, {"10000", "20000", "30000"}, {}},
    };
    CreateAuditComponent();
    // The writer needs the test's connection for its rows to land in the database that is queried
    // below.
    AuditWriter()->SetConnection(conn.get());
    for (const Caso& caso : casos) {
        // Emptied for each case, so the rows of the audited one are not counted in the next.
        Exec("DELETE FROM _Audit");
        Asiento(20, QStringLiteral("2026-04-15"));
        Linea(20, 10000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("10"));
        Linea(20, 20000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("6"));
        Linea(20, 30000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("4"));
        Session().AuditDataChanges = caso.auditoria;
        // The refusal is tested with a logged-in user without the right to delete; the other two
        // cases run with nobody logged in.
        Session().UserLoggedIn = !caso.puedeBorrar;
        Session().UserCanDelete = caso.puedeBorrar;
        QString parada;
        // Stop is not used here because it catches only EStop; this refusal is taken through
        // EkxBase.
        try {
            Borrar(20);
        } catch (const EkxBase& e) {
            parada = e.Message();
        }
        EXPECT_EQ(parada, caso.parada);
        // Audit and login are switched off again before the clean-up and the next case, which must
        // not depend on what this one set.
        Session().AuditDataChanges = false;
        Session().UserLoggedIn = false;
        EXPECT_EQ(LineasDe(20), caso.lineas20);
        // Entries 12 and 13 are in the same tables, so a delete of lines that missed the entry
        // number would show here.
        EXPECT_EQ(LineasDe(12), (QStringList{"10000", "20000", "30000"}));
        EXPECT_EQ(LineasDe(13), (QStringList{"10000", "20000"}));
        // Restricted to the table of the lines, so an audit row for another table does not alter
        // the count.
        EXPECT_EQ(Rows("SELECT Action, KeyId FROM _Audit WHERE TableName = 'ZEVAsientosLin' ORDER BY KeyId"), caso.auditadas);
        // The refused case leaves entry 20 in place, and the number must be free for the next
        // round.
        Exec("DELETE FROM ZEVAsientosLin WHERE Numero = 20");
        Exec("DELETE FROM ZEVAsientosCab WHERE Numero = 20");
    }
    // The writer lets go of the connection before it is freed, as TearDown closes that connection
    // afterwards.
    AuditWriter()->SetConnection(nullptr);
    FreeAuditComponent();
}

// ------------------------------------------------------------ fiscal data

TEST_F(BorrarAsiento, TheFiscalDataOfTheEntrysInvoiceChangeWhenNothingForbidsIt)
{
    TqzModificarDatosFiscalesAsiento cambio(nullptr, conn.get());
    // Tries the same change with different entries and documents and returns the refusal text, or
    // an empty one when it went through.
    const auto modificar = [&](int numero, const QString& documento) {
        return Stop([&] {
            cambio.Modificar(1, 2026, 2, QStringLiteral("FR12345678901"), QStringLiteral("FR"), QStringLiteral("Dupont SARL"),
                             documento, numero);
        });
    };
    EXPECT_EQ(modificar(12, QStringLiteral("F-1")),
              QStringLiteral("No es posible modificar el asiento: 12 porque no esta vinculado con el documento F-1"));
    // The first line carries no invoice.
    Asiento(20, QStringLiteral("2026-04-15"));
    Linea(20, 10000, QStringLiteral("70000001"), QStringLiteral("H"), QStringLiteral("5"));
    Linea(20, 20000, QStringLiteral("43000001"), QStringLiteral("D"), QStringLiteral("5"), {}, 2026, 1, 7, 2);
    // Entry 20 does have invoice 7 on its second line, but the invoice is looked for on the first
    // line only, so it counts as having none.
    EXPECT_EQ(modificar(20, QString()), QStringLiteral("No tiene registro IVA Asociado"));
    Exec("UPDATE ZEVFacturasCab SET SII_CSV = 'X1' WHERE Libro = 1 AND Numero = 7");
    EXPECT_EQ(modificar(12, QString()), QStringLiteral("No es posible continuar porque la factura F-12 ya esta presentada al Sistema SII"));
    Exec("UPDATE ZEVFacturasCab SET SII_CSV = NULL WHERE Libro = 1 AND Numero = 7");
    // The limit is the date of the invoice itself, 15 April, which is still within the declared
    // period.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("15/04/2026"));
    EXPECT_TRUE(modificar(12, QString()).startsWith(QStringLiteral("PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS")));
    // Moves the limit before the invoice, which opens the period again for the change below.
    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("LiquidacionIVAHastaFecha"), QStringLiteral("31/03/2026"));
    // An entry that does not exist gives false without raising, unlike the refusals above.
    EXPECT_FALSE(cambio.Comprobar(1, 2026, QString(), 99));

    // Comprobar runs the conditions on their own; Modificar, called next with the same entry and
    // document, also writes the data.
    EXPECT_TRUE(cambio.Comprobar(1, 2026, QStringLiteral("F-12"), 12));
    EXPECT_TRUE(cambio.Modificar(1, 2026, 2, QStringLiteral("FR12345678901"), QStringLiteral("FR"),
                                 QStringLiteral("Dupont SARL"), QStringLiteral("F-12"), 12));
    // Read from the book invoice, where the four values must land together: the 2 passed as third
    // argument is TipoNIF.
    EXPECT_EQ(Rows("SELECT Nombre, Pais, NIF, TipoNIF FROM ZEVFacturasCab WHERE Libro = 1 AND Numero = 7"),
              QStringList{"Dupont SARL|FR|FR12345678901|2"});
}

} // namespace
