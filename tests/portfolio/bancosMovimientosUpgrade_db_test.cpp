// A database of version 50 brought up to this program's by the unattended
// upgrade, once per backend: it gets the bank movements and their sums,
// whose triggers keep the sums from its first movement on.
#include "portfolio/portfolioLibrary.h"
#include "portfolio/qzSaldosBancos.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "bancosMovimientosDb.h"

namespace {

TEST(BancosMovimientosUpgrade, ADatabaseOfVersion50GetsTheMovementsAndTheirKeptSums)
{
    const TkxSession saved = Session();
    Session().AuditDataChanges = false;
    RegisterLibraries({&app::Library(), &portfolio::Library()});
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = KxConnectTestDatabase(db);
    CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
    app::WriteVersion(*conn, 50, 0);

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO BancosMovimientos (Empresa, Banco, FechaOperacion, SignoOperacion, ImporteOperacion) "
                                          "VALUES (1, 'B1', '2024-05-01 00:00:00', 'D', 100), (1, 'B1', '2024-05-01 00:00:00', 'H', 30)"));
    EXPECT_EQ(BancosSumas(*conn, true), BancosSumas(*conn, false));
    EXPECT_EQ(BancosSumas(*conn, true).size(), 2u);
    portfolio::TqzSaldoActualBanco saldo(nullptr, conn.get());
    EXPECT_EQ(saldo.Saldo(1, QStringLiteral("B1")), Money::FromInt(70));
    Session() = saved;
}

} // namespace
