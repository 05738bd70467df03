// A database of version 33 brought up to this program's by the unattended
// upgrade, once per backend: the accounts keep their rows, their title
// moving from Descripcion to Titulo; every company gets the fiscal year of
// today, open, its entry counter at 1; a year a company already has is
// left alone; account codes sort byte by byte.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "masters/mastersSchema.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/frmActualizatBDSteps.h"
#include "app/qzProperties.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "app/upgradeFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test a database that holds only _Properties, stamped as version 33, and a session on
// company 1. A test adds the tables and rows it starts from, calls Upgrade and reads the outcome
// through conn.
class AccountingUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process, so it is copied before the changes below and
        // restored in TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &accounting::Library()});
        conn = KxConnectTestDatabase(db);
        // The version is stored in _Properties, so that table has to exist before WriteVersion.
        CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
        app::WriteVersion(*conn, 33, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // Works on the database and not on conn, which stays open to read the result.
    void Upgrade() { KxUpgradeTestDatabase(db); }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db, so that it is destroyed before the database it is connected to.
    std::unique_ptr<TkxConnection> conn;
};

// Starts from tables in their version 33 shape. Company 1 has accounts but no fiscal year, company
// 2 has a year and no accounts, so one run shows both the year that is created and the one that is
// kept.
TEST_F(AccountingUpgrade, AccountsKeepTheirTitleAndCompaniesGetTheYearOfToday)
{
    CreateTables(*conn, {TableOf(masters::MastersTables(), QStringLiteral("Empresa"))});
    QList<TkxTableDecl> v33;
    for (const char* t : {"ZEVCuentas", "ZEVEjercicios"})
        v33 << TableAtVersion(accounting::Table(QString::fromLatin1(t)), 33);
    // Checks the test's own premise: without a Descripcion column at version 33 there would be no
    // title to move, and the insert below would fail.
    ASSERT_TRUE(FindColumn(v33[0], QStringLiteral("Descripcion")));
    CreateTables(*conn, v33);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
    // The codes 'a' and 'Z' tell byte order from a language's order: Z is byte 90 and a is 97,
    // while a language's collation usually puts a first.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Descripcion, NIF) VALUES "
                                       "(1, '43000001', 'Ferretería Sol', 'B1'), (1, '4300', 'Clientes', NULL), "
                                       "(1, 'a', 'Letra', NULL), (1, 'Z', 'Mayúscula', NULL)"));
    const int year = QDate::currentDate().year();
    // Estado 1 differs from the 0 of a year the upgrade creates, so an overwritten row would show.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (2, %1, 1)").arg(year));

    Upgrade();

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    // The titles are now read from Titulo, and the three last columns, which the insert did not
    // fill, hold 0 and not null.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Cuenta, Titulo, NIF, Estatus, RegimenIVA, LibreEntero1 FROM ZEVCuentas "
                                                "ORDER BY Cuenta"),
                          true),
              (QStringList{"4300|Clientes|<null>|0|0|0", "43000001|Ferretería Sol|B1|0|0|0", "Z|Mayúscula|<null>|0|0|0",
                           "a|Letra|<null>|0|0|0"}));
    // Comparisons have to follow byte order as well as sorting: 4300, 43000001 and Z are all below
    // 'a', and Z is the greatest of them.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Max(Cuenta) FROM ZEVCuentas WHERE Cuenta < 'a'")), QStringList{"Z"});
    // Company 1 has its new year with the entry counter at 1; company 2 keeps Estado 1 and a null
    // counter, so its row was not filled in.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Ejercicio, Estado, ContadorAsientos, ContadorFrasCompra, "
                                                "ContadorFrasVenta FROM ZEVEjercicios ORDER BY Empresa"),
                          true),
              (QStringList{QStringLiteral("1|%1|0|1|<null>|<null>").arg(year),
                           QStringLiteral("2|%1|1|<null>|<null>|<null>").arg(year)}));
    // Read back as dates (the short format of the settings).
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT FechaApertura, FechaCierre FROM ZEVEjercicios WHERE Empresa = 1")),
              QStringList{QStringLiteral("01-01-%1|31-12-%1").arg(year)});
}

// A database whose book invoices have no index by book and date, brought
// up: the invoices are indexed so, every row is kept, and on SQLite a month
// of one book is read through that index, not by walking the company's
// invoices.
TEST_F(AccountingUpgrade, BookInvoicesAreIndexedByBookAndDate)
{
    // Here the tables and the stored version are already the program's own, so the index has to
    // come back without a step up from an older version.
    const int version = app::kDatabaseVersion;
    QList<TkxTableDecl> tables;
    // SetUp has already created _Properties, and creating it again would clash.
    for (const TkxTableDecl& t : DeclaredTables())
        if (t.Version <= version && t.Name != u"_Properties") tables << TableAtVersion(t, version);
    CreateTables(*conn, tables);
    // Removes the row for version 33 that SetUp wrote, so that the current version stands alone.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Properties"));
    app::WriteVersion(*conn, version, 0);
    const bool sqlite = conn->Backend() == TkxBackend::SQLite;
    // Each backend lists its indexes in its own catalogue. SQLite keeps a name as it was written
    // and PostgreSQL folds unquoted names to lower case, so the names are lowered and sorted to
    // compare alike.
    const auto indices = [&] {
        QStringList out;
        for (const QString& i :
             KxQueryRows(*conn, sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                        "lower(tbl_name) = 'zevfacturascab' AND name LIKE 'IX%'")
                                       : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                                        "AND tablename = 'zevfacturascab' AND indexname LIKE 'ix%'")))
            out << i.toLower();
        out.sort();
        return out;
    };
    conn->ExecuteDirect(QStringLiteral("DROP INDEX IX_ZEVFacturasCab_Empresa_Libro_Fecha"));
    // Proves that the index is gone before the upgrade; otherwise the check after it would pass
    // without any work done.
    EXPECT_EQ(indices(), QStringList{"ix_zevfacturascab_empresa_cuenta_libro"});
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Documento) VALUES "
                                       "(1, 2026, 1, 1, 'E-1'), (1, 2026, 0, 1, 'R-1'), (2, 2026, 1, 1, 'E-2')"));

    Upgrade();

    EXPECT_EQ(indices(), (QStringList{"ix_zevfacturascab_empresa_cuenta_libro", "ix_zevfacturascab_empresa_libro_fecha"}));
    // Two companies and two books, so a row lost or changed while indexing would be seen.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Libro, Documento FROM ZEVFacturasCab ORDER BY Empresa, Libro")),
              (QStringList{"1|0|R-1", "1|1|E-1", "2|1|E-2"}));
    // EXPLAIN QUERY PLAN is SQLite's own syntax, and PostgreSQL may well scan a table of three
    // rows whatever its indexes.
    if (sqlite) {
        const QString plan = KxQueryRows(*conn, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM ZEVFacturasCab WHERE Empresa = 1 "
                                                               "AND Fecha >= '2026-05-01' AND Fecha <= '2026-05-31' AND Libro = 1"))
                                 .join(u'\n');
        // SQLite names the chosen index in the plan's text, and the plan is printed when the name
        // is not there.
        EXPECT_TRUE(plan.contains(QStringLiteral("IX_ZEVFacturasCab_Empresa_Libro_Fecha"))) << plan.toStdString();
    }
}

} // namespace
