// The balance components on a real database, once per backend: the sums of a
// year by account and level with the centre, project, company and period
// conditions, the distribution of indirect centres (fixed and variable), the
// group of accounts over two years, the current balance over the open years,
// the single sub-account look-ups and the monthly table. Expected sums were
// worked out by hand; a journal of a few thousand entries is checked against
// hledger's balance report besides.
#include "accounting/nurSaldos.h"

#include "journalDatabase.h"
#include "kxSaldosHledger.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>

using namespace accounting;

// Both overloads stand in the global namespace, outside the unnamed one below, because GoogleTest
// finds PrintTo by argument-dependent lookup in the namespace of the printed type. Moved inside,
// they would no longer be found and a failed comparison would not show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

namespace {

// Fixture with the pieces of a small ledger. A test inserts centres, headers and lines through the
// helpers, calls Resumir once the last line is in, and only then computes, since lines added after
// Resumir are not in the summary it rebuilt.
class Saldos : public JournalDatabase {
protected:
    // The base's tables come first and the views after them, because a backend that checks a
    // view's tables on creation would refuse the other order.
    void MoreTables(TkxConnection& c) const override
    {
        JournalDatabase::MoreTables(c);
        CreateViews(c, AccountingViews());
    }
    // The suffix keeps this fixture's set, which has the views too, under a name different from
    // that of its base.
    QString MoreTablesName() const override { return JournalDatabase::MoreTablesName() + QStringLiteral(" Saldos"); }
    void SetUp() override
    {
        JournalDatabase::SetUp();
        // Some tests switch analytics off for single cases, so the switch is set again here and a
        // test does not depend on the one that ran before it.
        masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
        // State 1 is a closed year and 0 an open one. The current balance test relies on 2024
        // being closed and on 2025 and 2026 being open for company 1.
        Exec("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2024, 1), (1, 2025, 0), (1, 2026, 0), "
             "(2, 2026, 0)");
    }

    // An entry header: its state (0 draft, 1 journal) and period.
    void Asiento(int ejercicio, int numero, int estado, int mes, int empresa = 1)
    {
        // Tipo is 1 for every period, 0 and 13 included, so in these tests an opening entry
        // differs from the others by its Mes alone. The same number may be used again in another
        // year or company.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Mes) "
                            "VALUES (%1, %2, %3, %4, 1, %5)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(estado)
                 .arg(mes));
    }
    // A line of the entry: side 'D' or 'H', the amount as SQL text.
    void Apunte(int ejercicio, int numero, int linea, const char* cuenta, char signo, const char* importe,
                const char* centro = nullptr, const char* proyecto = nullptr, int empresa = 1)
    {
        // A null pointer becomes SQL NULL and not an empty string, so a line without centre or
        // project is stored as having none.
        const auto texto = [](const char* t) {
            return t ? QStringLiteral("'%1'").arg(QString::fromLatin1(t)) : QStringLiteral("NULL");
        };
        // Only Signo and Importe are written, while Resumir sums L.Debe and L.Haber, so the
        // database has to derive those two columns. The amount goes in unquoted as a number. The
        // last five texts are filled by a single arg call, which does not search the inserted
        // values for further place markers.
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe, "
                            "Centro, Proyecto) VALUES (%1, %2, %3, %4, '%5', '%6', %7, %8, %9)")
                 .arg(empresa)
                 .arg(ejercicio)
                 .arg(numero)
                 .arg(linea)
                 .arg(QString::fromLatin1(cuenta), QString(QChar::fromLatin1(signo)), QString::fromLatin1(importe),
                      texto(centro), texto(proyecto)));
    }
    void Centro(const char* codigo, int tipo, const char* formula = nullptr)
    {
        // Type 0 is a direct centre and 1 an indirect one. An indirect centre with a NULL formula
        // distributes by its stored percentages alone; with a formula, such as 70, the balances of
        // the accounts beginning with it weigh in. The marker %1 stands twice, so code A gets the
        // description "Centro A".
        Exec(QStringLiteral("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion, Tipo, Formula) VALUES "
                            "(1, '%1', 'Centro %1', %2, %3)")
                 .arg(QString::fromLatin1(codigo))
                 .arg(tipo)
                 .arg(formula ? QStringLiteral("'%1'").arg(QString::fromLatin1(formula)) : QStringLiteral("NULL")));
    }
    void Reparto(const char* indirecto, const char* directo, const char* porcentaje)
    {
        // The percentage is stored as a plain number, 60 for 60 %. Nothing here asks that the rows
        // of one indirect centre add up to 100; the variable distribution test stores 200 in all.
        Exec(QStringLiteral("INSERT INTO ZEVCentrosIndirectosReparto (Empresa, CentroIndirecto, CentroDirecto, "
                            "PorcentajeReparto) VALUES (1, '%1', '%2', %3)")
                 .arg(QString::fromLatin1(indirecto), QString::fromLatin1(directo), QString::fromLatin1(porcentaje)));
    }

    // The test's stand-in for the summary the program keeps in step with the
    // lines: rebuilt from them by one grouped statement.
    void Resumir()
    {
        // Emptying the table first lets the summary be rebuilt without doubling the sums.
        Exec("DELETE FROM ZEVSubcuentasSaldos");
        // The state is part of the grouping, so drafts get rows of their own here instead of being
        // dropped. Leaving them out is up to the components, which is what the tests with drafts
        // check. Lines with a NULL centre or project fall into one group for that NULL.
        Exec("INSERT INTO ZEVSubcuentasSaldos (Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber, "
             "Apuntes) SELECT L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Proyecto, C.Mes, Sum(L.Debe), "
             "Sum(L.Haber), Count(*) FROM ZEVAsientosLin L JOIN ZEVAsientosCab C ON C.Empresa = L.Empresa AND "
             "C.Ejercicio = L.Ejercicio AND C.Numero = L.Numero "
             "GROUP BY L.Empresa, L.Ejercicio, C.Estado, L.Cuenta, L.Centro, L.Proyecto, C.Mes");
    }

    // "found|debit|credit" of one look-up.
    static QString Sumas(TNURSaldosCuentas& saldos, const QString& cuenta)
    {
        // The look-up is a statement of its own because Debe and Haber read the row it finds.
        // Inside the argument list below, the compiler would be free to read the sums before the
        // search. A code that is not found must give zero sums, hence the expected "no|0|0".
        const bool found = saldos.Buscar(cuenta);
        return QStringLiteral("%1|%2|%3")
            .arg(found ? QStringLiteral("si") : QStringLiteral("no"), saldos.Debe().ToSqlText(), saldos.Haber().ToSqlText());
    }
};

// ------------------------------------------------------------ fixed distribution

// Centres A, B, C direct; I indirect, giving 60 % to A and 40 % to B. One
// posted entry in March 2026, and a draft that never counts.
TEST_F(Saldos, FixedDistributionOfAnIndirectCentre)
{
    Centro("A", 0);
    Centro("B", 0);
    Centro("C", 0);
    Centro("I", 1);
    Reparto("I", "A", "60");
    Reparto("I", "B", "40");
    Asiento(2026, 1, 1, 3);
    Apunte(2026, 1, 10000, "60000001", 'D', "100", "A");
    Apunte(2026, 1, 20000, "60000001", 'D', "1000", "I");
    Apunte(2026, 1, 30000, "60000001", 'D', "50", "C");
    // A has no line of its own in this account, so what it shows there can only come from the
    // distribution: 60 % of 500 is 300.
    Apunte(2026, 1, 40000, "70000001", 'H', "500", "I");
    Apunte(2026, 1, 50000, "62900001", 'D', "30", "B");
    Apunte(2026, 1, 60000, "57200001", 'H', "680");
    // The draft uses the same month, account and centre as the posted entry, so counting it by
    // mistake would show at once: 60000001 on A would give 1699 instead of 700.
    Asiento(2026, 2, 0, 3);
    Apunte(2026, 2, 10000, "60000001", 'D', "999", "A");
    Apunte(2026, 2, 20000, "57200001", 'H', "999");
    Resumir();

    struct Caso {
        const char* centros;
        bool repartir;
        bool analitica;
        const char* cuenta;
        const char* esperado;
    };
    // The sums follow from the entry above. A and B together have A's own 100 plus 600 and 400
    // from I, which is 1100, without C's 50. With analytics off the three lines of 60000001 add up
    // whole: 100 + 1000 + 50 = 1150.
    const Caso casos[] = {
        // Its own 100 and 60 % of the indirect centre's 1000.
        {"A", true, true, "60000001", "si|700|0"},
        {"A", true, true, "600", "si|700|0"},
        {"A", true, true, "6", "si|700|0"},
        // Only distributed movements: found through the distributed sums.
        {"A", true, true, "70000001", "si|0|300"},
        {"A", true, true, "62900001", "no|0|0"},
        {"A|B", true, true, "60000001", "si|1100|0"},
        {"A|B", true, true, "70000001", "si|0|500"},
        {"A|B", true, true, "62900001", "si|30|0"},
        {"C", true, true, "60000001", "si|50|0"},
        // The indirect centre itself: no distribution row goes to it.
        {"I", true, true, "60000001", "si|1000|0"},
        {"A", false, true, "60000001", "si|100|0"},
        {"A", false, true, "70000001", "no|0|0"},
        // Analytics off: no centre condition, no distribution.
        {"A", true, false, "60000001", "si|1150|0"},
        {"A", true, false, "70000001", "si|0|500"},
        // Distribute without a centre filter computes nothing more.
        {"", true, true, "60000001", "si|1150|0"},
        {"", true, true, "57200001", "si|0|680"},
    };
    TNURSaldosCuentas saldos(nullptr, conn.get());
    for (const Caso& c : casos) {
        // The switch is set before Calcular so that the sums are computed under the case's value.
        masters::RegistroEmpresaActiva().ContableAnaliticaActivada = c.analitica;
        // One component serves all the cases, so the previous result is closed before the next
        // computation.
        saldos.Cerrar();
        saldos.Calcular(1, 2026, 0, 12, QString(), QString::fromLatin1(c.centros), c.repartir, QString(), QString());
        EXPECT_EQ(Sumas(saldos, QString::fromLatin1(c.cuenta)), QString::fromLatin1(c.esperado))
            << c.centros << " " << c.repartir << " " << c.analitica << " " << c.cuenta;
    }
    // The temporary table lives on the connection that computed.
    EXPECT_EQ(Rows("SELECT CentroIndirecto, CentroDirecto FROM \"#REPARTO\" ORDER BY CentroDirecto"),
              (QStringList{"I|A", "I|B"}));
}

// Given no connection, a component opens its own: the distribution table
// lives there and nowhere else.
TEST_F(Saldos, TheDistributionTableLivesOnTheComponentsOwnConnection)
{
    // This has to come before the component is made below. Built without a connection, it opens
    // its own, and that must reach the same database as conn or it would not find the rows
    // inserted here.
    KxPointSettingsAtTestDatabase(db);
    Centro("A", 0);
    Centro("I", 1);
    Reparto("I", "A", "60");
    Asiento(2026, 1, 1, 3);
    Apunte(2026, 1, 10000, "60000001", 'D', "1000", "I");
    Apunte(2026, 1, 20000, "57200001", 'H', "1000");
    Resumir();
    TNURSaldosCuentas saldos;
    // The addresses are compared because the point is that the two connections are different
    // objects, not that they lead to different databases.
    EXPECT_NE(&saldos.Connection(), conn.get());
    saldos.Calcular(1, 2026, 0, 12, QString(), QStringLiteral("A"), true, QString(), QString());
    EXPECT_EQ(Sumas(saldos, QStringLiteral("60000001")), QStringLiteral("si|600|0"));
    // A temporary table is seen only by the connection that made it, so reading it through conn
    // must fail. If the component created an ordinary table, this query would succeed.
    EXPECT_THROW(Rows("SELECT * FROM \"#REPARTO\""), EkxBase);
}

// ------------------------------------------------------------ variable distribution

// V distributes by the balance of the accounts beginning with 70 on each
// direct centre times its stored percentage: A 50 %, B 50 %, C 100 %.
TEST_F(Saldos, VariableDistributionFollowsTheBalanceOfTheFormulaAccounts)
{
    Centro("A", 0);
    Centro("B", 0);
    Centro("C", 0);
    // The formula makes this centre variable, so the percentages below act as weights and not as
    // final shares. They add up to 200, and each weighted balance is divided by the total of them
    // all.
    Centro("V", 1, "70");
    Reparto("V", "A", "50");
    Reparto("V", "B", "50");
    Reparto("V", "C", "100");
    Asiento(2026, 1, 1, 3);
    Apunte(2026, 1, 10000, "70000001", 'H', "300", "A");
    Apunte(2026, 1, 20000, "70000001", 'H', "100", "B");
    Apunte(2026, 1, 30000, "62000001", 'D', "80", "V");
    Apunte(2026, 1, 40000, "57200001", 'D', "320");
    Asiento(2026, 2, 1, 5);
    Apunte(2026, 2, 10000, "70000001", 'H', "200", "C");
    Apunte(2026, 2, 20000, "57200001", 'D', "200");
    Resumir();

    // The range limits the balances that set the shares as well as the movements distributed. The
    // 80 on V is dated in March, yet A's part falls from 60 to 30 when the range takes in C's
    // sales of May.
    struct Caso {
        int desde, hasta;
        const char* centros;
        const char* esperado;
    };
    // Each expected sum is the centre's share of the 80 on V. In March A gets 150 / 200 of it, 60,
    // and B gets 50 / 200, 20. Over the year A gets 150 / 400, 30, B gets 10, and C gets 200 /
    // 400, 40. The shares add up to the whole, so asking for the three centres gives back 80.
    const Caso casos[] = {
        // March alone: S(A) = -300, S(B) = -100, C none; T = -150 - 50 = -200:
        // A 75 %, B 25 %, C no share.
        {3, 3, "A", "si|60|0"},
        {3, 3, "B", "si|20|0"},
        {3, 3, "C", "no|0|0"},
        {3, 3, "A|B|C", "si|80|0"},
        // The whole year: S(C) = -200 too; T = -400: A 37.5 %, B 12.5 %, C 50 %.
        {0, 12, "A", "si|30|0"},
        {0, 12, "B", "si|10|0"},
        {0, 12, "C", "si|40|0"},
    };
    TNURSaldosCuentas saldos(nullptr, conn.get());
    for (const Caso& c : casos) {
        saldos.Cerrar();
        saldos.Calcular(1, 2026, c.desde, c.hasta, QString(), QString::fromLatin1(c.centros), true, QString(), QString());
        EXPECT_EQ(Sumas(saldos, QStringLiteral("62000001")), QString::fromLatin1(c.esperado))
            << c.desde << ".." << c.hasta << " " << c.centros;
    }
    // The direct centre without movements in the formula accounts has no row.
    saldos.Cerrar();
    // March is computed again because the last case took the whole year, where C does have a
    // share. That also shows that a new computation leaves no rows of the earlier one in the
    // table.
    saldos.Calcular(1, 2026, 3, 3, QString(), QStringLiteral("A"), true, QString(), QString());
    EXPECT_EQ(Rows("SELECT CentroIndirecto, CentroDirecto FROM \"#REPARTO\" ORDER BY CentroDirecto"),
              (QStringList{"V|A", "V|B"}));
}

// The accounts of the formula do have movements, but their weighted balances cancel out: 50 % of a
// debit of 10 on A less 50 % of a credit of 10 on B is 0. No share can be worked out of that
// total, so the computation must stop with an error the user can act on.
TEST_F(Saldos, AVariableDistributionWhoseTotalIsZeroNamesTheCentre)
{
    Centro("A", 0);
    Centro("B", 0);
    Centro("Z", 1, "71");
    Reparto("Z", "A", "50");
    Reparto("Z", "B", "50");
    Asiento(2026, 1, 1, 3);
    Apunte(2026, 1, 10000, "71000001", 'D', "10", "A");
    Apunte(2026, 1, 20000, "71000001", 'H', "10", "B");
    Apunte(2026, 1, 30000, "62000001", 'D', "80", "Z");
    Apunte(2026, 1, 40000, "57200001", 'H', "80");
    Resumir();
    TNURSaldosCuentas saldos(nullptr, conn.get());
    try {
        saldos.Calcular(1, 2026, 0, 12, QString(), QStringLiteral("A"), true, QString(), QString());
        ADD_FAILURE() << "a zero total is refused";
    } catch (const EStop& e) {
        // The message has to give both the indirect centre and its formula, since those are what
        // the user needs to find the balances that cancel out.
        EXPECT_EQ(e.Message(), QStringLiteral("No se puede repartir el centro indirecto Z: el saldo de las cuentas 71 de "
                                              "sus centros directos suma cero (división por cero)."));
    }
    // Nothing was kept of the failed computation.
    EXPECT_FALSE(saldos.Buscar(QStringLiteral("71000001")));
}

// ------------------------------------------------------------ conditions

TEST_F(Saldos, CompaniesLevelsAccountsProjectsAndPeriods)
{
    // Each entry differs from the others in one condition (period, state, year or company) and
    // mostly in its amounts, so a condition that lets too much through changes the expected sum in
    // a way that can be recognised. Entry 3 credits 110.25, exactly the 10 and 100.25 debited
    // before it.
    Asiento(2026, 1, 1, 0);
    Apunte(2026, 1, 10000, "43000001", 'D', "10", nullptr, "P1");
    Apunte(2026, 1, 20000, "43100002", 'D', "20");
    Apunte(2026, 1, 30000, "70000001", 'H', "30", nullptr, "P1");
    Asiento(2026, 2, 1, 4);
    Apunte(2026, 2, 10000, "43000001", 'D', "100.25");
    Apunte(2026, 2, 20000, "70000001", 'H', "100.25");
    Asiento(2026, 3, 1, 13);
    Apunte(2026, 3, 10000, "43000001", 'H', "110.25");
    Apunte(2026, 3, 20000, "70000001", 'D', "110.25");
    Asiento(2026, 4, 0, 4);
    Apunte(2026, 4, 10000, "43000001", 'D', "5000");
    Apunte(2026, 4, 20000, "70000001", 'H', "5000");
    Asiento(2025, 1, 1, 4);
    Apunte(2025, 1, 10000, "43000001", 'D', "7");
    Apunte(2025, 1, 20000, "70000001", 'H', "7");
    // Number 1 of 2026 again, this time in company 2. A join that left out the company would mix
    // its lines with those of the first entry.
    Asiento(2026, 1, 1, 4, 2);
    Apunte(2026, 1, 10000, "43000001", 'D', "1000", nullptr, nullptr, 2);
    Apunte(2026, 1, 20000, "70000001", 'H', "1000", nullptr, nullptr, 2);
    Resumir();

    // The field cuentas is the filter given to Calcular, while cuenta is the code looked up
    // afterwards in the result. A code can therefore be missing because of the levels, the filter
    // or the period.
    struct Caso {
        int desde, hasta;
        const char* niveles;
        const char* proyecto;
        bool analitica;
        const char* cuentas;
        const char* otras;
        const char* cuenta;
        const char* esperado;
    };
    // Group 43 adds 110.25 of 43000001 and 20 of 43100002, which gives 130.25. With company 2 the
    // April sum is 100.25 + 1000 = 1100.25, whereas the range 3..9 holds no company with entries
    // and leaves 100.25.
    const Caso casos[] = {
        // Periods 0 and 13 count only when the range holds them; drafts never.
        {0, 13, "", "", true, "", "", "43000001", "si|110.25|110.25"},
        {0, 12, "", "", true, "", "", "43000001", "si|110.25|0"},
        {1, 12, "", "", true, "", "", "43000001", "si|100.25|0"},
        {4, 4, "", "", true, "", "", "43000001", "si|100.25|0"},
        {0, 0, "", "", true, "", "", "43000001", "si|10|0"},
        {5, 12, "", "", true, "", "", "43000001", "no|0|0"},
        // Every prefix of 1 to 6 characters has its own row.
        {0, 12, "", "", true, "", "", "43", "si|130.25|0"},
        {0, 12, "", "", true, "", "", "431", "si|20|0"},
        {0, 12, "", "", true, "", "", "430000", "si|110.25|0"},
        // Levels: 2 and the sub-accounts (the last of five levels).
        {0, 12, "2;5", "", true, "", "", "43", "si|130.25|0"},
        {0, 12, "2;5", "", true, "", "", "430", "no|0|0"},
        {0, 12, "2;5", "", true, "", "", "43000001", "si|110.25|0"},
        {0, 12, "3", "", true, "", "", "43000001", "no|0|0"},
        // A plain account value is a prefix, at every level.
        {0, 12, "", "", true, "43", "", "430", "si|110.25|0"},
        {0, 12, "", "", true, "43", "", "70000001", "no|0|0"},
        {0, 12, "", "", true, "430*|70", "", "70000001", "si|0|130.25"},
        // A quote stays a value and never enters the statement.
        {0, 12, "", "", true, "4' OR '1'='1", "", "43000001", "no|0|0"},
        // The project, with analytics on only.
        {0, 12, "", "P1", true, "", "", "43000001", "si|10|0"},
        {0, 12, "", "P1", true, "", "", "43100002", "no|0|0"},
        {0, 12, "", "P1", false, "", "", "43100002", "si|20|0"},
        {0, 12, "", "P1' OR '1'='1", true, "", "", "43000001", "no|0|0"},
        // Further companies consolidated with the first.
        {4, 4, "", "", true, "", "2", "43000001", "si|1100.25|0"},
        {4, 4, "", "", true, "", "3..9", "43000001", "si|100.25|0"},
    };
    TNURSaldosCuentas saldos(nullptr, conn.get());
    for (const Caso& c : casos) {
        masters::RegistroEmpresaActiva().ContableAnaliticaActivada = c.analitica;
        saldos.Cerrar();
        saldos.Calcular(1, 2026, c.desde, c.hasta, QString::fromLatin1(c.niveles), QString(), false,
                        QString::fromLatin1(c.proyecto), QString::fromLatin1(c.cuentas), QString::fromLatin1(c.otras));
        EXPECT_EQ(Sumas(saldos, QString::fromLatin1(c.cuenta)), QString::fromLatin1(c.esperado))
            << c.desde << ".." << c.hasta << " [" << c.niveles << "] [" << c.proyecto << "] [" << c.cuentas << "] ["
            << c.otras << "] " << c.cuenta;
    }
    // A filter the parser refuses stops with its message.
    EXPECT_THROW(saldos.Calcular(1, 2026, 0, 12, QString(), QString(), false, QString(), QStringLiteral("4..3..2")),
                 EStop);
}

// ------------------------------------------------------------ current balance and look-ups

TEST_F(Saldos, CurrentBalanceSumsTheOpenYearsOnly)
{
    Asiento(2024, 1, 1, 4); // a closed year
    Apunte(2024, 1, 10000, "43000001", 'D', "1000");
    Apunte(2024, 1, 20000, "70000001", 'H', "1000");
    Asiento(2025, 1, 1, 4);
    Apunte(2025, 1, 10000, "43000001", 'D', "100");
    Apunte(2025, 1, 20000, "70000001", 'H', "100");
    Asiento(2026, 1, 1, 2);
    // The credit falls in another open year than the debit of 100. The look-ups below must return
    // 100 and 30.5 on their own sides and not one net figure.
    Apunte(2026, 1, 10000, "43000001", 'H', "30.5");
    Apunte(2026, 1, 20000, "57200001", 'D', "30.5");
    Asiento(2026, 2, 0, 2); // a draft
    Apunte(2026, 2, 10000, "43000001", 'D', "9");
    Apunte(2026, 2, 20000, "57200001", 'H', "9");
    Asiento(2026, 3, 1, 5);
    Apunte(2026, 3, 10000, "43000002", 'D', "4");
    Apunte(2026, 3, 20000, "57200001", 'H', "4");
    Resumir();

    TNURSaldoActualSubCuenta actual(nullptr, conn.get());
    Money debe, haber;
    actual.GetSaldo(1, QStringLiteral("43000001"), debe, haber);
    EXPECT_EQ(debe, M("100"));
    EXPECT_EQ(haber, M("30.5"));
    // The variables still hold 100 and 30.5 from the call before, so this checks that an account
    // without movements sets both to zero instead of leaving them as they were.
    actual.GetSaldo(1, QStringLiteral("43000009"), debe, haber);
    EXPECT_EQ(debe, Money());
    EXPECT_EQ(haber, Money());
    actual.GetSaldo(2, QStringLiteral("43000001"), debe, haber);
    EXPECT_EQ(debe, Money());

    TNURSaldoSubCuenta periodo(nullptr, conn.get());
    // The range ends in April and leaves out the credit of 4 dated in May; the next call takes May
    // in and finds it.
    periodo.GetSaldo(1, QStringLiteral("57200001"), 2026, 2, 4, debe, haber);
    EXPECT_EQ(debe, M("30.5"));
    EXPECT_EQ(haber, Money());
    periodo.GetSaldo(1, QStringLiteral("57200001"), 2026, 2, 5, debe, haber);
    EXPECT_EQ(haber, M("4"));
    // Here the year is given by the caller, so a closed year answers too, unlike the current
    // balance above.
    periodo.GetSaldo(1, QStringLiteral("43000001"), 2024, 0, 12, debe, haber);
    EXPECT_EQ(debe, M("1000"));
    periodo.GetSaldo(1, QStringLiteral("43000001"), 2026, 3, 12, debe, haber);
    EXPECT_EQ(debe, Money());
    EXPECT_EQ(haber, Money());

    TNURSaldoActualCuentas cuentas(nullptr, conn.get());
    EXPECT_TRUE(cuentas.Fin());
    // The walk begins with Primero, so it does not depend on where the component stands, and it
    // leaves it past the last row, which the check on Debe further down relies on.
    const auto recorrer = [&] {
        QStringList out;
        for (cuentas.Primero(); !cuentas.Fin(); cuentas.Siguiente())
            out << cuentas.Cuenta() + u'|' + cuentas.Debe().ToSqlText() + u'|' + cuentas.Haber().ToSqlText() + u'|' +
                       cuentas.Saldo().ToSqlText();
        return out;
    };
    cuentas.Abrir(1, QString(), QString());
    EXPECT_EQ(cuentas.Cuenta(), QStringLiteral("43000001"));
    EXPECT_EQ(cuentas.Saldo(), M("69.5"));
    // The balance is debit less credit: 100 - 30.5 = 69.5 and 30.5 - 4 = 26.5. Account 70000001
    // shows only the 100 of 2025, as the 1000 belongs to the closed year, and the draft of 9
    // appears nowhere.
    EXPECT_EQ(recorrer(), (QStringList{"43000001|100|30.5|69.5", "43000002|4|0|4", "57200001|30.5|4|26.5",
                                       "70000001|0|100|-100"}));
    // Past the end the sums are zero.
    EXPECT_EQ(cuentas.Debe(), Money());
    EXPECT_TRUE(cuentas.Buscar(QStringLiteral("57200001")));
    EXPECT_EQ(cuentas.Saldo(), M("26.5"));
    // The search before this one stood on 57200001, so the zero that follows shows that a failed
    // search does not keep the sums of the last account found.
    EXPECT_FALSE(cuentas.Buscar(QStringLiteral("57200002")));
    EXPECT_EQ(cuentas.Debe(), Money());
    cuentas.Abrir(1, QString(), QStringLiteral("43"));
    EXPECT_EQ(recorrer(), (QStringList{"43000001|100|30.5|69.5", "43000002|4|0|4"}));
    cuentas.Abrir(1, QStringLiteral("3"), QString());
    EXPECT_TRUE(cuentas.Fin());
    cuentas.Cerrar();
    EXPECT_TRUE(cuentas.Fin());
}

TEST_F(Saldos, AGroupOfAccountsInAYearAndTheYearBefore)
{
    // The accounts 43100001 and 43000003 are there to be left out: one is of another group and the
    // other of company 2.
    Exec("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '430', 'Clientes'), (1, '43000001', 'Cliente uno'), "
         "(1, '43000002', 'Cliente dos'), (1, '43100001', 'Otro grupo'), (2, '43000003', 'De la empresa dos')");
    Asiento(2025, 1, 1, 4);
    Apunte(2025, 1, 10000, "43000001", 'D', "70");
    Apunte(2025, 1, 20000, "70000001", 'H', "70");
    Asiento(2026, 1, 1, 4);
    Apunte(2026, 1, 10000, "43000001", 'D', "100");
    Apunte(2026, 1, 20000, "43000002", 'H', "25");
    Apunte(2026, 1, 30000, "70000001", 'H', "75");
    Resumir();

    TNURSaldoGrupoCuentas grupo(nullptr, conn.get());
    QStringList filas;
    // Abrir returns a reference to a query that the component keeps. Moving that query is what
    // changes the account, name and balances read from the component, so both must be used
    // together and the component has to outlive the reference.
    for (TkxQuery& lista = grupo.Abrir(1, 2026, 0, 12, QString(), false, QString(), QStringLiteral("430"));
         !lista.Eof(); lista.Next())
        filas << grupo.Cuenta() + u'|' + grupo.NombreCuenta() + u'|' + grupo.SaldoActual().ToSqlText() + u'|' +
                     grupo.SaldoAnterior().ToSqlText();
    // The row of group 430 adds up its sub-accounts: 100 - 25 = 75 this year and 70 the year
    // before. 43000002 has no entries in 2025 and shows 0 there.
    EXPECT_EQ(filas, (QStringList{"430|Clientes|75|70", "43000001|Cliente uno|100|70", "43000002|Cliente dos|-25|0"}));
    EXPECT_EQ(grupo.SaldoActual(), Money());

    // A group without accounts: both years uncomputed, balances 0.
    EXPECT_TRUE(grupo.Abrir(1, 2026, 0, 12, QString(), false, QString(), QStringLiteral("439")).Eof());
    EXPECT_EQ(grupo.SaldoActual(), Money());
    EXPECT_EQ(grupo.SaldoAnterior(), Money());
    // A quote in the group is a value.
    EXPECT_TRUE(grupo.Abrir(1, 2026, 0, 12, QString(), false, QString(), QStringLiteral("4' OR '1'='1")).Eof());
}

// ------------------------------------------------------------ month by month

TEST_F(Saldos, MonthlyTableOfTwoYears)
{
    Asiento(2025, 1, 1, 0);
    Apunte(2025, 1, 10000, "43000001", 'D', "50");
    Apunte(2025, 1, 20000, "70000001", 'H', "50");
    Asiento(2025, 2, 1, 3);
    Apunte(2025, 2, 10000, "43000001", 'D', "300");
    Apunte(2025, 2, 20000, "70000001", 'H', "300");
    Asiento(2026, 1, 1, 0);
    Apunte(2026, 1, 10000, "43000001", 'D', "100");
    Apunte(2026, 1, 20000, "70000001", 'H', "100");
    Asiento(2026, 2, 1, 1);
    Apunte(2026, 2, 10000, "43000001", 'D', "200");
    Apunte(2026, 2, 20000, "70000001", 'H', "200");
    Asiento(2026, 3, 1, 3);
    Apunte(2026, 3, 10000, "43000001", 'D', "140");
    Apunte(2026, 3, 20000, "43000001", 'H', "40");
    Apunte(2026, 3, 30000, "70000001", 'H', "100");
    // Periods 13 and 99 and the draft after them must stay out of the table, which covers the
    // opening period and the twelve months. Any of the three would change the 2026 total of 400.
    Asiento(2026, 4, 1, 13);
    Apunte(2026, 4, 10000, "43000001", 'D', "999");
    Apunte(2026, 4, 20000, "70000001", 'H', "999");
    Asiento(2026, 5, 1, 99);
    Apunte(2026, 5, 10000, "43000001", 'D', "777");
    Apunte(2026, 5, 20000, "70000001", 'H', "777");
    Asiento(2026, 6, 0, 2);
    Apunte(2026, 6, 10000, "43000001", 'D', "555");
    Apunte(2026, 6, 20000, "70000001", 'H', "555");
    Resumir();

    TNURSaldosMensuales mensual(nullptr, conn.get());
    TkxMemoryDataSet* ds = mensual.DataSet();
    // A NULL cell is written as <null> and kept apart from 0, since the table uses both: NULL for
    // a period without rows and 0 for a sum that comes to nothing.
    const auto filas = [&] {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList celdas;
            celdas << (mensual.Mes()->IsNull() ? QStringLiteral("<null>") : QString::number(mensual.Mes()->AsInteger()));
            celdas << (mensual.NombreMes()->IsNull() ? QStringLiteral("<null>") : mensual.NombreMes()->AsString());
            for (TField* f : {mensual.Importe1(), mensual.Importe2(), mensual.Diferencia(), mensual.Desviacion()})
                celdas << (f->IsNull() ? QStringLiteral("<null>") : f->AsCurrency().ToSqlText());
            out << celdas.join(u'|');
        }
        return out;
    };
    // The row of a month in which neither year has movements: its number and name, and four empty
    // amounts.
    const auto vacios = [&](int mes, const char* nombre) {
        return QStringLiteral("%1|%2|<null>|<null>|<null>|<null>").arg(mes).arg(QString::fromUtf8(nombre));
    };

    // Column S is debit less credit, so March of 2026 gives 140 - 40 = 100. The totals are 100 +
    // 200 + 100 = 400 and 50 + 300 = 350, with a deviation of 400 x 100 / 350 - 100 = 14.2857.
    mensual.Calcular(QStringLiteral("43000001"), QStringLiteral("S"), 2026, 2025, true);
    // The filled table must be left on its first row and not on the last one written.
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(mensual.Importe1()->DisplayLabel(), QStringLiteral("Saldo 2026"));
    EXPECT_EQ(mensual.Importe2()->DisplayLabel(), QStringLiteral("Saldo 2025"));
    EXPECT_EQ(mensual.Desviacion()->DisplayLabel(), QStringLiteral("% Desv."));
    // 100 x 100 / 50 - 100 = 100; March 100 x 100 / 300 - 100 = -66.6667;
    // January has no second year: 0; the totals 400 and 350.
    EXPECT_EQ(filas(), (QStringList{"0|Inicial|100|50|50|100", "<null>|<null>|<null>|<null>|<null>|<null>",
                                    "1|enero|200|<null>|200|0", vacios(2, "febrero"), "3|marzo|100|300|-200|-66.6667",
                                    vacios(4, "abril"), vacios(5, "mayo"), vacios(6, "junio"), vacios(7, "julio"),
                                    vacios(8, "agosto"), vacios(9, "septiembre"), vacios(10, "octubre"),
                                    vacios(11, "noviembre"), vacios(12, "diciembre"),
                                    "<null>|<null>|<null>|<null>|<null>|<null>", "<null>|TOTALES|400|350|50|14.2857"}));

    mensual.Calcular(QStringLiteral("43000001"), QStringLiteral("H"), 2025, 2026, false);
    EXPECT_EQ(mensual.Importe1()->DisplayLabel(), QStringLiteral("Haber 2025"));
    EXPECT_EQ(mensual.Importe2()->DisplayLabel(), QStringLiteral("Haber 2026"));
    QStringList haber = filas();
    // Without the last argument the totals and the empty row above them are missing: the opening,
    // an empty row and twelve months make 14, against 16 before. The check is an ASSERT because
    // the rows are then read by position.
    ASSERT_EQ(haber.size(), 14);
    // A credit of 0 in 2025 against 40: -100 %; periods without rows stay empty.
    EXPECT_EQ(haber.at(0), QStringLiteral("0|Inicial|0|0|0|0"));
    EXPECT_EQ(haber.at(4), QStringLiteral("3|marzo|0|40|-40|-100"));
    // January has no rows in 2025 and is empty there, while in 2026 it has a debit only, so its
    // credit is a real 0.
    EXPECT_EQ(haber.at(2), QStringLiteral("1|enero|<null>|0|0|0"));

    mensual.Calcular(QStringLiteral("43000001"), QStringLiteral("D"), 2026, 2026, true);
    EXPECT_EQ(mensual.Importe1()->DisplayLabel(), QStringLiteral("Debe 2026"));
    const QStringList debe = filas();
    ASSERT_EQ(debe.size(), 16);
    // The same year twice writes Importe1 and leaves Importe2 empty.
    EXPECT_EQ(debe.at(0), QStringLiteral("0|Inicial|100|<null>|100|0"));
    // Column D takes the debit side alone, 140, without subtracting the credit of 40. The total is
    // 100 + 200 + 140 = 440.
    EXPECT_EQ(debe.at(4), QStringLiteral("3|marzo|140|<null>|140|0"));
    EXPECT_EQ(debe.at(15), QStringLiteral("<null>|TOTALES|440|<null>|440|0"));
}

// ------------------------------------------------------------ against hledger

class SaldosHledger : public Saldos {
protected:
    // The order matters: the base gives the connection and the open years 2025 and 2026, Construir
    // writes the same entries to the database and to the journal, and the summary can be built
    // only once the lines are in.
    void SetUp() override
    {
        Saldos::SetUp();
        hledger.Construir(*conn);
        Resumir();
    }
    void Comparar(TNURSaldosCuentas& saldos, const QStringList& argumentos, const std::string& caso)
    {
        hledger.Comparar(saldos, argumentos, caso);
    }
    TkxSaldosHledger hledger;
};

TEST_F(SaldosHledger, YearsAndPeriodsEqualHledgersBalanceReport)
{
    // Periods and the dates they stand for: period 0 is 1 January alone.
    struct Rango {
        int desde, hasta;
    };
    // No range begins with month 1. It would start on 1 January for hledger and take in the
    // opening entries of that day, which the component keeps apart in period 0.
    const Rango rangos[] = {{0, 12}, {0, 0}, {0, 3}, {2, 7}, {12, 12}};
    const auto inicio = [](int ejercicio, int mes) { return mes == 0 ? QDate(ejercicio, 1, 1) : QDate(ejercicio, mes, 1); };
    // hledger leaves out the end date itself, so this gives the day after the range: 2 January for
    // period 0, and for month 12 the 1 January of the next year.
    const auto fin = [](int ejercicio, int mes) {
        return mes == 0 ? QDate(ejercicio, 1, 2) : QDate(ejercicio, mes, 1).addMonths(1);
    };
    TNURSaldosCuentas saldos(nullptr, conn.get());
    for (const int ejercicio : {2025, 2026}) {
        for (const Rango& r : rangos) {
            saldos.Cerrar();
            saldos.Calcular(1, ejercicio, r.desde, r.hasta, QString(), QString(), false, QString(), QString());
            Comparar(saldos,
                     {QStringLiteral("-b"), inicio(ejercicio, r.desde).toString(Qt::ISODate), QStringLiteral("-e"),
                      fin(ejercicio, r.hasta).toString(Qt::ISODate)},
                     QStringLiteral("%1 %2..%3").arg(ejercicio).arg(r.desde).arg(r.hasta).toStdString());
        }
    }
    // One centre (analytics on, no distribution): hledger's postings tagged
    // with it.
    for (const char* centro : {"A", "C"}) {
        saldos.Cerrar();
        saldos.Calcular(1, 2026, 0, 12, QString(), QString::fromLatin1(centro), false, QString(), QString());
        // The pattern is anchored at both ends so that the tag has to equal the centre's code and
        // not merely contain it.
        Comparar(saldos,
                 {QStringLiteral("-b"), QStringLiteral("2026-01-01"), QStringLiteral("-e"), QStringLiteral("2027-01-01"),
                  QStringLiteral("tag:centro=^%1$").arg(QString::fromLatin1(centro))},
                 std::string("centro ") + centro);
    }
}

TEST_F(SaldosHledger, CurrentBalancesEqualHledgerOverBothOpenYears)
{
    // With no dates the report covers the whole journal, which holds just the two open years, the
    // same ones the current balance adds up.
    const QMap<QString, Money> saldo = hledger.Hledger({QStringList()}).at(0);
    QStringList esperado;
    // Only the sub-accounts have eight characters, so the groups of the tree are left out. QMap
    // goes through its keys in order, which means that comparing the lists also checks that the
    // component returns its accounts sorted.
    for (auto it = saldo.cbegin(); it != saldo.cend(); ++it)
        if (it.key().size() == 8) esperado << it.key() + u'|' + it.value().ToSqlText();
    // Two empty lists would be equal, so without this check a report that could not be read might
    // pass.
    ASSERT_FALSE(esperado.isEmpty());

    TNURSaldoActualCuentas actuales(nullptr, conn.get());
    actuales.Abrir(1, QString(), QString());
    QStringList leido;
    for (; !actuales.Fin(); actuales.Siguiente()) leido << actuales.Cuenta() + u'|' + actuales.Saldo().ToSqlText();
    EXPECT_EQ(leido, esperado);

    TNURSaldoActualSubCuenta una(nullptr, conn.get());
    for (const QString& cuenta : hledger.cuentas) {
        Money debe, haber;
        una.GetSaldo(1, cuenta, debe, haber);
        // The journal writes credits as negative amounts, so hledger's balance is compared with
        // debit less credit.
        EXPECT_EQ(debe - haber, saldo.value(cuenta)) << cuenta.toStdString();
    }
}

} // namespace
