// A database of version 62, before the customs deposit, brought up by the
// program's unattended upgrade, once per backend: the deposits' tables are
// made, take a deposit with its line, refuse a line of no deposit and let
// a deposit's lines go with it.
#include "customs/customsLibrary.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CustomsUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session() = TkxSession();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library(), &customs::Library()});
        conn = KxConnectTestDatabase(db);
        QList<TkxTableDecl> tables;
        for (const TkxTableDecl& t : DeclaredTables())
            if (t.Version <= 62) tables << TableAtVersion(t, 62);
        CreateTables(*conn, tables);
        app::WriteVersion(*conn, 62, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    void Exec(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(CustomsUpgrade, TheDepositTablesAreMadeWithTheirKeys)
{
    EXPECT_ANY_THROW(Exec("SELECT 1 FROM DepositoAlmacenCab"));
    Exec("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, 1, 'Aduanas')");

    KxUpgradeTestDatabase(db);

    EXPECT_EQ(Rows("SELECT Version FROM _Properties"), QStringList{QString::number(app::kDatabaseVersion)});
    Exec("INSERT INTO DepositoAlmacenCab (Empresa, Numero, VenCliente) VALUES (1, 'D1', 1)");
    Exec("INSERT INTO DepositoAlmacenLin (Empresa, Numero, Linea, Partida, Unidades) VALUES (1, 'D1', 10000, 'C1', 5)");
    EXPECT_EQ(Rows("SELECT Serie, Estado, Cotizacion, TipoMov, Situacion, Unidades FROM DepositoAlmacenCab "
                   "JOIN DepositoAlmacenLin ON DepositoAlmacenLin.Empresa = DepositoAlmacenCab.Empresa AND "
                   "DepositoAlmacenLin.Numero = DepositoAlmacenCab.Numero"),
              QStringList{"1|0|1|0|0|5"});
    // A line of no deposit is refused; a deposit's lines go with it.
    EXPECT_ANY_THROW(Exec("INSERT INTO DepositoAlmacenLin (Empresa, Numero, Linea, Partida) VALUES (1, 'D9', 10000, 'C1')"));
    Exec("DELETE FROM DepositoAlmacenCab WHERE Numero = 'D1'");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DepositoAlmacenLin"), QStringList{"0"});
}

} // namespace
