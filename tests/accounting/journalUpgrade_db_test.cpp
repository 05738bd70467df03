// A database of version 33 whose journal holds lines of plain Debe and
// Haber, brought up by the program's unattended upgrade, once per backend:
// each line gets its Importe and Signo, the database derives Debe and Haber
// from them, the rows and their balances are kept; the new tables exist.
#include "accounting/accountingLibrary.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/frmActualizatBDSteps.h"
#include "app/qzProperties.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "app/upgradeFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Connects without passing a callback that creates tables, so the test itself has to build the old
// schema before it inserts anything.
class JournalUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 4;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &accounting::Library()});
        conn = KxConnectTestDatabase(db);
    }
    void TearDown() override
    {
        // The connection is dropped while the test's session is still in place; the saved session
        // goes back only after that.
        conn.reset();
        Session() = saved;
    }
    // Reads the first column of the first row. The column is declared BCD beforehand so that the
    // amount comes back as Money on each backend and compares exactly.
    Money MoneyOf(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.SetColumnTypes({TFieldType::BCD});
        q.Open();
        return q.Fields()[0]->AsCurrency();
    }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(JournalUpgrade, TheLinesOfAVersion33JournalKeepTheirSides)
{
    // Builds the version 33 schema from today's declarations: tables introduced later are dropped
    // and the rest cut back to their shape at 33. _Properties is left out here because it is
    // created on its own first, giving WriteVersion a table to write to.
    QList<TkxTableDecl> tables = DeclaredTables();
    tables.removeIf([](const TkxTableDecl& t) { return t.Version > 33 || t.Name == QLatin1String("_Properties"); });
    for (TkxTableDecl& t : tables) t = TableAtVersion(t, 33);
    CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
    app::WriteVersion(*conn, 33, 0);
    CreateTables(*conn, tables);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado) VALUES (1, 2023, 7, 1)"));
    // Two ordinary one-sided lines, and a third with amounts on both sides, which one Importe with
    // one Signo cannot hold as it stands.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Debe, Haber) VALUES "
                                       "(1, 2023, 7, 10000, '43000001', 121, 0), (1, 2023, 7, 20000, '70000001', 0, 100), "
                                       "(1, 2023, 7, 30000, '47700001', 25.5, 4.5)"));
    // Guards the starting point: if Importe already existed, the checks below could pass without
    // the upgrade having converted anything.
    ASSERT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("SELECT Importe FROM ZEVAsientosLin")));

    // The upgrade is given the database, not this connection; conn stays open and reads the result
    // afterwards.
    KxUpgradeTestDatabase(db);

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    // The two-sided line is netted: 25.5 - 4.5 = 21 goes to the debit, so Signo is D and Haber
    // becomes 0. Its balance survives, its original split does not.
    const struct {
        int linea;
        const char* signo;
        const char* importe;
        const char* debe;
        const char* haber;
    } expected[] = {{10000, "D", "121", "121", "0"}, {20000, "H", "100", "0", "100"}, {30000, "D", "21", "21", "0"}};
    for (const auto& e : expected) {
        // Linea alone identifies a row here, as the journal holds a single entry.
        const QString where = QStringLiteral(" FROM ZEVAsientosLin WHERE Linea = %1").arg(e.linea);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Signo") + where), QStringList{QString::fromLatin1(e.signo)});
        EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Importe") + where), M(e.importe)) << e.linea;
        EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Debe") + where), M(e.debe)) << e.linea;
        EXPECT_EQ(MoneyOf(QStringLiteral("SELECT Haber") + where), M(e.haber)) << e.linea;
    }
    // The header keeps its row and gains the normal kind; the new tables are there.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Estado, Tipo FROM ZEVAsientosCab")), QStringList{"7|1|1"});
    // A count of 0 proves two things: the table exists, since the query would fail otherwise, and
    // the upgrade put no rows in it.
    for (const char* table : {"ZEVDiarios", "ZEVCentros", "ZEVCentrosIndirectosReparto", "ZEVInmovilizado", "ZEVCuentasPresupuesto",
                              "BancosMovimientosConciliacion", "ZEVModelosAsientoCab", "ZEVModelosAsientoLin", "ZEVInformesCab",
                              "ZEVInformesLin", "ZEVTablaLibre1", "ZEVTemporal"})
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringList{"0"}) << table;
}

} // namespace
