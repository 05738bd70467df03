// The accounting look-ups on a real database: accounts, codes proposed for
// new accounts, fiscal years, entry counts and totals, bills, and the
// posted balances by level and prefix. Expected values are the cases the
// look-ups are defined by, worked out by hand over the rows written here.
#include "accounting/accountingSchema.h"
#include "accounting/qmZEV.h"
#include "journalDatabase.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

// The tests write a few rows by hand, run one look-up object on the fixture's connection and
// compare what it returns or leaves in its output arguments. Company 1 is the open one, and rows
// of company 2 are mixed in to show that they are left out. Output arguments often start with a
// leftover value, so a look-up that finds nothing must clear them.
class QueryComponents : public JournalDatabase {
protected:
    // Dates written as 'yyyy-MM-dd 00:00:00' become the dialect's literal.
    void Exec(const QString& sql) { KxExecWithDates(*conn, sql); }
    // The title repeats the code, as in "Cuenta 4300": the code fills both places of %2 in one
    // call.
    void Accounts(int empresa, const QStringList& codes)
    {
        for (const QString& c : codes)
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (%1, '%2', 'Cuenta %2')").arg(empresa).arg(c));
    }
    QString Libre(const QString& cuenta)
    {
        TNURBuscarCuentaLibreSiguiente buscar(nullptr, conn.get());
        // The leftover "x" makes a search without a proposal fail unless it empties its output,
        // which the cases expecting "" rely on.
        QString siguiente = QStringLiteral("x");
        buscar.Buscar(cuenta, siguiente);
        return siguiente;
    }
};

TEST_F(QueryComponents, AccountsAreFoundByCodeInTheOpenCompanyOnly)
{
    // The first account has a trade name that differs from its title in case alone, accented
    // letters included; the second has a truly different one. The third belongs to company 2.
    Exec("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NombreComercial) VALUES "
         "(1, '43000001', 'GARCÍA LÓPEZ SL', 'garcía lópez sl'), (1, '43000002', 'Ferreteria Sur SA', 'Ferretería'), "
         "(2, '43000003', 'Otra', NULL)");
    TNURExisteCuenta existe(nullptr, conn.get());
    QString titulo = QStringLiteral("x");
    EXPECT_TRUE(existe.Existe(QStringLiteral("43000001"), titulo));
    EXPECT_EQ(titulo, QStringLiteral("GARCÍA LÓPEZ SL"));
    // The title still holds the name found before, so the next check shows that a failed search
    // clears it.
    EXPECT_FALSE(existe.Existe(QStringLiteral("43000003"), titulo));
    EXPECT_TRUE(titulo.isEmpty());
    EXPECT_FALSE(existe.Existe(QStringLiteral("   "), titulo));

    TNURGetNombreCuenta nombre(nullptr, conn.get());
    QString n;
    nombre.GetNombre(QStringLiteral("43000001"), n);
    EXPECT_EQ(n, QStringLiteral("GARCÍA LÓPEZ SL")); // the trade name is the title in other letters
    nombre.GetNombre(QStringLiteral("43000002"), n);
    // A trade name that differs from the title goes first, with the title in brackets behind it.
    // The missing accent in "Ferreteria" is part of the data.
    EXPECT_EQ(n, QStringLiteral("Ferretería - [Ferreteria Sur SA]"));
    nombre.GetNombre(QStringLiteral("43000009"), n);
    EXPECT_TRUE(n.isEmpty());

    // An empty code asks for the first account. After 43000002 there is nothing, since 43000003 is
    // in the other company.
    TNURBuscarCuentaSiguiente siguiente(nullptr, conn.get());
    QString s;
    siguiente.Buscar(QString(), s);
    EXPECT_EQ(s, QStringLiteral("43000001"));
    siguiente.Buscar(QStringLiteral("43000002"), s);
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(QueryComponents, ANewAccountCodeIsProposedUnderItsParentOnly)
{
    // 43009995 lies far above the run from 43000001 to 43000005. The proposal for 4300 is
    // 43000006, so it neither follows the highest code, which would give 43009996, nor goes back
    // to the free 43000000.
    Accounts(1, {"4", "43", "430", "431", "4300", "43000001", "43000002", "43000003", "43000004", "43000005", "43009995",
                 "57", "572", "5729", "6", "60", "600", "601", "602", "603", "604", "605", "606", "607", "608", "609"});
    // The length of the code decides what is proposed: one digit gets a child of two, two get
    // three, three get four, and a four-digit group gets a sub-account of eight. The parent need
    // not exist, as 44 and 8 show.
    const struct {
        const char* cuenta;
        const char* propuesta;
    } cases[] = {
        {"43000005", "43000006"}, // a sub-account stands for its group
        {"4300", "43000006"},
        {"4310", "43100000"},     // a last-level group without sub-accounts
        {"43", "432"},
        {"430", "4301"},          // 4300 taken
        {"5", "58"},              // after its last child (57)
        {"8", "80"},              // a group without children gets its first
        {"44", "440"},
        {"60", ""},               // its last child (609) taken: nothing
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Libre(QString::fromUtf8(c.cuenta)), QString::fromUtf8(c.propuesta)) << c.cuenta;
}

// The result of Verificar tells whether the account exists, and the output argument whether it is
// locked on the given day. With the lock date on the 10th, an entry of the 10th is refused and one
// of the 11th is not.
TEST_F(QueryComponents, AnAccountIsLockedOnItsLockDateItself)
{
    Exec("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, FechaBloqueo) VALUES (1, '57200001', 'Banco', '2026-03-10 00:00:00'), "
         "(1, '57200002', 'Caja', NULL)");
    TNURVerificarCuenta verificar(nullptr, conn.get());
    bool bloqueada = false;
    const QDateTime dia(QDate(2026, 3, 10), QTime(0, 0));
    EXPECT_TRUE(verificar.Verificar(QStringLiteral("57200001"), dia, bloqueada));
    EXPECT_TRUE(bloqueada);
    // The flag is still true from the check before, so this also shows that it is set back to
    // false.
    EXPECT_TRUE(verificar.Verificar(QStringLiteral("57200001"), dia.addDays(1), bloqueada));
    EXPECT_FALSE(bloqueada);
    // An account without a lock date is open on the day that locks the other one.
    EXPECT_TRUE(verificar.Verificar(QStringLiteral("57200002"), dia, bloqueada));
    EXPECT_FALSE(bloqueada);
    EXPECT_FALSE(verificar.Verificar(QStringLiteral("57200003"), dia, bloqueada));
    EXPECT_FALSE(verificar.Verificar(QStringLiteral(" "), dia, bloqueada));
}

TEST_F(QueryComponents, FiscalYearsAndEntriesAreCounted)
{
    // 2025 has state 1 and 2026 has state 0, which is what the search for the first active year
    // goes by. 2027 is the latest year of all but belongs to company 2.
    Exec("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre) VALUES "
         "(1, 2025, 1, '2025-01-01 00:00:00', '2025-12-31 00:00:00'), (1, 2026, 0, '2026-01-01 00:00:00', '2026-12-31 00:00:00'), "
         "(2, 2027, 0, '2027-01-01 00:00:00', '2027-12-31 00:00:00')");
    // State 0 is a draft and 1 a posted entry; type 0 is an opening and 2 a closing. The numbers
    // of 2026 jump from 3 to 7, so the last number and the count of entries cannot be confused.
    Exec("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Fecha) VALUES "
         "(1, 2026, 1, 1, 0, '2026-01-01 00:00:00'), (1, 2026, 2, 0, 1, '2026-02-01 00:00:00'), "
         "(1, 2026, 3, 1, 1, '2026-02-02 00:00:00'), (1, 2026, 7, 1, 2, '2026-12-31 00:00:00'), "
         "(1, 2025, 4, 0, 1, '2025-05-01 00:00:00'), (2, 2027, 9, 0, 1, '2027-05-01 00:00:00')");
    // Entry 2 has an invoice number of 5, a NULL and a 0 on its three lines, which tells the two
    // invoice look-ups below apart.
    Exec("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, FacturaNumero) VALUES "
         "(1, 2026, 2, 10000, '43000001', 'D', 121.0000, 5), (1, 2026, 2, 20000, '70000001', 'H', 100.0000, NULL), "
         "(1, 2026, 2, 30000, '47700001', 'H', 21.0000, 0), (1, 2026, 3, 10000, '43000001', 'D', 10.0000, 6)");

    TNURBuscarEjercicio ejercicio(nullptr, conn.get());
    // The closing date itself still belongs to the year.
    EXPECT_EQ(ejercicio.Buscar(false, QDateTime(QDate(2026, 12, 31), QTime(0, 0))), 2026);
    EXPECT_EQ(ejercicio.Buscar(false, QDateTime(QDate(2027, 1, 1), QTime(0, 0))), 0); // 2027 is another company's
    // With true as first argument a date without a year raises an error, where the call above
    // returned 0. ADD_FAILURE catches the case of no error at all. The message is compared at its
    // two ends, the first of which includes the day, 02.
    try {
        ejercicio.Buscar(true, QDateTime(QDate(2027, 1, 2), QTime(0, 0)));
        ADD_FAILURE() << "no year stops";
    } catch (const EkxBase& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No existe ningun ejercicio para la fecha 02")));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("desde el módulo \"Ejercicios\"")));
    }
    EXPECT_EQ(TNURBuscarUltimoEjercicioCreado(nullptr, conn.get()).Buscar(), 2026);
    EXPECT_EQ(TNURBuscarPrimerEjercicioActivo(nullptr, conn.get()).Buscar(), 2026);
    // The highest number is 7 although the year has four entries; a year without entries gives 0.
    EXPECT_EQ(TNURBuscarUltimoNumeroAsiento(nullptr, conn.get()).Buscar(2026), 7);
    EXPECT_EQ(TNURBuscarUltimoNumeroAsiento(nullptr, conn.get()).Buscar(2024), 0);
    EXPECT_EQ(TNURBuscarUltimaLineaAsiento(nullptr, conn.get()).Buscar(2026, 2), 30000);
    EXPECT_EQ(TNURContarAsientos(nullptr, conn.get()).Contar(2026), 4);
    EXPECT_EQ(TNURContarAsientosEnElBorradorEjercicio(nullptr, conn.get()).Contar(2026), 1);
    // Counts the drafts of all years of the company: entry 2 of 2026 and entry 4 of 2025. The
    // check before it is limited to 2026 and finds one.
    EXPECT_EQ(TNURContarAsientosEnElBorrador(nullptr, conn.get()).Contar(), 2);
    // Entry 2 is the one draft with an invoice. Entry 3 carries invoice 6 but is posted, and the
    // draft of 2025 has no lines.
    EXPECT_EQ(TNURVerificarAsientosEnElBorradorConRegistroFactura(nullptr, conn.get()).Contar(), 1);
    EXPECT_EQ(TNURBuscarLineasVinculadasAFacturas(nullptr, conn.get()).Contar(2026, 2), 2);

    Money debe, haber;
    // Amounts are added up by their sign: 121 on the debit side, 100 + 21 = 121 on the credit
    // side.
    TNURTotalesAsiento(nullptr, conn.get()).GetTotales(2026, 2, debe, haber);
    EXPECT_EQ(debe, Money::FromInt(121));
    EXPECT_EQ(haber, Money::FromInt(121));
    // An entry that does not exist must put the total back to zero; the variable still holds 121
    // from the call before.
    TNURTotalesAsiento(nullptr, conn.get()).GetTotales(2026, 99, debe, haber);
    EXPECT_EQ(debe, Money());

    // The list starts with a leftover entry and is then reused, so each call has to replace its
    // contents instead of adding to them.
    QStringList lista{QStringLiteral("x")};
    EXPECT_TRUE(TNURListaAsientosDeApertura(nullptr, conn.get()).Listar(2026, lista));
    EXPECT_EQ(lista, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(TNURListaAsientosDeCierre(nullptr, conn.get()).Listar(2026, lista));
    EXPECT_EQ(lista, QStringList{QStringLiteral("7")});
    // 2025 has one entry, of type 1, so the answer is false and the list ends up empty.
    EXPECT_FALSE(TNURListaAsientosDeApertura(nullptr, conn.get()).Listar(2025, lista));
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(QueryComponents, DraftsWithInvoicesAreSentToTheDiagnosisUntilNoneIsLeft)
{
    Exec("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo) VALUES (1, 2026, 2, 0, 1)");
    Exec("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, FacturaNumero) VALUES "
         "(1, 2026, 2, 10000, '43000001', 'D', 1, 5)");
    int abierta = 0;
    // Takes the place of the diagnosis window. It posts the drafts, so when Verificar checks again
    // it finds none left and ends after one question and one opening.
    AbrirDiagnosisBorrador() = [&] {
        ++abierta;
        Exec("UPDATE ZEVAsientosCab SET Estado = 1");
    };
    {
        TkxScriptedQuestions questions;
        questions.Answers = {mrYes};
        TNURVerificarAsientosEnElBorradorConRegistroFactura(nullptr, conn.get()).Verificar();
        ASSERT_EQ(questions.Asked.size(), 1);
        EXPECT_TRUE(questions.Asked[0].Message.startsWith(QStringLiteral("¿Pasar asientos del borrador al diario?")));
    }
    EXPECT_EQ(abierta, 1);
    // Back to a draft, since the replacement above posted the entry and there would be nothing
    // left to ask about.
    Exec("UPDATE ZEVAsientosCab SET Estado = 0");
    {
        TkxScriptedQuestions questions;
        questions.Answers = {mrNo};
        // Answering No stops the caller with EAbort, and the diagnosis is not opened a second
        // time.
        EXPECT_THROW(TNURVerificarAsientosEnElBorradorConRegistroFactura(nullptr, conn.get()).Verificar(), EAbort);
    }
    EXPECT_EQ(abierta, 1);
    // The replacement refers to local variables of this test, so it has to be removed before they
    // go out of scope.
    AbrirDiagnosisBorrador() = nullptr;
}

TEST_F(QueryComponents, PendingBillsAndPostedBalancesByLevelAndPrefix)
{
    // The two open bills add up to 100.50 + 20.25 = 120.75, which is 1207500 in units of a
    // ten-thousandth. The cancelled bill of 999 and the one of company 2 stay out.
    Exec("INSERT INTO Efectos (Empresa, Numero, Cuenta, ImportePdte, Cancelado) VALUES "
         "(1, 1, '43000001', 100.5000, 0), (1, 2, '43000001', 20.2500, 0), (1, 3, '43000001', 999, 1), (2, 4, '43000001', 7, 0)");
    EXPECT_EQ(TNURSaldoCartera(nullptr, conn.get()).GetSaldo(QStringLiteral("43000001")), Money::FromUnits(1207500));
    EXPECT_EQ(TNURSaldoCartera(nullptr, conn.get()).GetSaldo(QStringLiteral("43000002")), Money());

    // The balance view stands in for the one the chart maintenance builds.
    Exec("CREATE VIEW ZEVCuentasSaldos AS SELECT L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Debe, L.Haber "
         "FROM ZEVAsientosLin L JOIN ZEVAsientosCab C ON C.Empresa = L.Empresa AND C.Ejercicio = L.Ejercicio AND C.Numero = L.Numero "
         "UNION ALL SELECT L.Empresa, L.Ejercicio, C.Estado, SUBSTR(L.Cuenta, 1, 2), L.Centro, L.Debe, L.Haber "
         "FROM ZEVAsientosLin L JOIN ZEVAsientosCab C ON C.Empresa = L.Empresa AND C.Ejercicio = L.Ejercicio AND C.Numero = L.Numero");
    // Entry 1 is posted and entry 2 is a draft on the same customer account. Its debit of 5 must
    // not show: the balance is 121, not 126.
    Exec("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo) VALUES (1, 2026, 1, 1, 1), (1, 2026, 2, 0, 1)");
    Exec("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Centro, Signo, Importe) VALUES "
         "(1, 2026, 1, 10000, '43000001', 'A', 'D', 121), (1, 2026, 1, 20000, '70000001', 'A', 'H', 100), "
         "(1, 2026, 1, 30000, '47700001', 'B', 'H', 21), (1, 2026, 2, 10000, '43000001', NULL, 'D', 5)");
    // Turns an opened query into one text per row, with its columns in order and a bar between
    // them.
    const auto rows = [](TkxQuery& q) {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (TField* f : q.Fields()) cells << f->AsString();
            out << cells.join(u'|');
        }
        return out;
    };
    TNURListaSaldoActualSubcuentas lista(nullptr, conn.get());
    // The levels come as a list: 2 asks for the two-digit groups and 5 for the eight-digit
    // sub-accounts. The columns are account, debit, credit and debit less credit, so 47700001 with
    // 21 on the credit side gives -21.
    EXPECT_EQ(rows(lista.Abrir(2026, QStringLiteral("2;5"), QString())),
              (QStringList{"43|121|0|121", "43000001|121|0|121", "47|0|21|-21", "47700001|0|21|-21", "70|0|100|-100",
                           "70000001|0|100|-100"}));
    // A prefix with a quote is a value, not part of the statement.
    EXPECT_EQ(rows(lista.Abrir(2026, QStringLiteral("5"), QStringLiteral(" 4' OR '1'='1 "))), QStringList());
    // The blanks around the prefix are dropped. Level 5 alone leaves out the row of the group 47,
    // which the prefix would also match.
    EXPECT_EQ(rows(lista.Abrir(2026, QStringLiteral("5"), QStringLiteral(" 47 "))), QStringList{"47700001|0|21|-21"});
    TNURListaSaldoActualSubcuentasCentros centros(nullptr, conn.get());
    // The centre becomes a second column here. The prefix 4 drops 70000001, and the line without a
    // centre belongs to the draft, so it gives no row.
    EXPECT_EQ(rows(centros.Abrir(2026, QStringLiteral("5"), QStringLiteral("4"))),
              (QStringList{"43000001|A|121|0|121", "47700001|B|0|21|-21"}));
}

} // namespace
