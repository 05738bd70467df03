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

class AccountingUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &accounting::Library()});
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
        app::WriteVersion(*conn, 33, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    void Upgrade() { KxUpgradeTestDatabase(db); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(AccountingUpgrade, AccountsKeepTheirTitleAndCompaniesGetTheYearOfToday)
{
    CreateTables(*conn, {TableOf(masters::MastersTables(), QStringLiteral("Empresa"))});
    QList<TkxTableDecl> v33;
    for (const char* t : {"ZEVCuentas", "ZEVEjercicios"})
        v33 << TableAtVersion(accounting::Table(QString::fromLatin1(t)), 33);
    ASSERT_TRUE(FindColumn(v33[0], QStringLiteral("Descripcion")));
    CreateTables(*conn, v33);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Descripcion, NIF) VALUES "
                                       "(1, '43000001', 'Ferretería Sol', 'B1'), (1, '4300', 'Clientes', NULL), "
                                       "(1, 'a', 'Letra', NULL), (1, 'Z', 'Mayúscula', NULL)"));
    const int year = QDate::currentDate().year();
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (2, %1, 1)").arg(year));

    Upgrade();

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Cuenta, Titulo, NIF, Estatus, RegimenIVA, LibreEntero1 FROM ZEVCuentas "
                                                "ORDER BY Cuenta"),
                          true),
              (QStringList{"4300|Clientes|<null>|0|0|0", "43000001|Ferretería Sol|B1|0|0|0", "Z|Mayúscula|<null>|0|0|0",
                           "a|Letra|<null>|0|0|0"}));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Max(Cuenta) FROM ZEVCuentas WHERE Cuenta < 'a'")), QStringList{"Z"});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Ejercicio, Estado, ContadorAsientos, ContadorFrasCompra, "
                                                "ContadorFrasVenta FROM ZEVEjercicios ORDER BY Empresa"),
                          true),
              (QStringList{QStringLiteral("1|%1|0|1|<null>|<null>").arg(year),
                           QStringLiteral("2|%1|1|<null>|<null>|<null>").arg(year)}));
    // Read back as dates (the short format of the settings).
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT FechaApertura, FechaCierre FROM ZEVEjercicios WHERE Empresa = 1")),
              QStringList{QStringLiteral("01-01-%1|31-12-%1").arg(year)});
}

} // namespace
