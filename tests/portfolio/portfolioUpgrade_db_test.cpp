// A database of version 50 brought up to this program's by the unattended
// upgrade, once per backend: every bank, payment method, bill and
// collection remittance is kept; a bank's description becomes its name;
// a remittance's number and a bill's remittance become their text (a bill
// of remittance 0, which meant none, is left without one), so that a bill
// still finds its remittance; the new columns are empty or take their
// defaults, and the payment remittances' table exists.
#include "portfolio/dmBancos.h"
#include "portfolio/dmCajas.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/qzProperties.h"
#include "app/upgradeFixture.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace portfolio;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral("], [")).toStdString() << ']'; }

namespace {

constexpr int kVersionAnterior = 50;

// A database of `version` holding the company table and the portfolio's
// tables `names` as that version had them.
std::unique_ptr<TkxConnection> BaseAnterior(TkxTestDatabase& db, int version, std::initializer_list<const char*> names)
{
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    RegisterLibraries({&app::Library(), &portfolio::Library()});
    std::unique_ptr<TkxConnection> conn = KxConnectTestDatabase(db);
    CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
    app::WriteVersion(*conn, version, 0);
    CreateTables(*conn, {TableOf(masters::MastersTables(), QStringLiteral("Empresa"))});
    QList<TkxTableDecl> anteriores;
    for (const char* name : names) anteriores << TableAtVersion(portfolio::Table(QString::fromLatin1(name)), version);
    CreateTables(*conn, anteriores);
    return conn;
}

TEST(PortfolioUpgrade, BanksBillsAndRemittancesKeepTheirRowsWithTheNewColumns)
{
    const TkxSession saved = Session();
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = BaseAnterior(db, kVersionAnterior, {"FormasPago", "Bancos", "Efectos", "RemesasCobros"});
    const auto exec = [&](const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); };
    exec("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno')");
    exec("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos) VALUES (1, 'G30', 'Giro a 30', 1)");
    exec("INSERT INTO Bancos (Empresa, Codigo, Descripcion, CCC, Swift, CuentaContable) "
         "VALUES (1, 'B1', 'Banco Uno', 'ES6812345678061234567890', 'CAGLESMMXXX', '57200001')");
    exec("INSERT INTO RemesasCobros (Empresa, Numero, Estado) VALUES (1, 7, 1), (1, 12, 0)");
    exec("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, ImportePdte, Remesa) VALUES "
         "(1, 1, 0, 'F-1', '43000001', 121.5, 7), (1, 2, 0, 'F-2', '43000001', 50, 0), (1, 3, 1, 'C-3', '40000001', 8, NULL)");

    KxUpgradeTestDatabase(db);

    const auto rows = [&](const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); };
    EXPECT_EQ(rows("SELECT Version FROM _Properties"), QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(rows("SELECT Codigo, Nombre, CCC, Swift, CuentaContable, Estatus, IBAN, RemesaSufijo, NIF, FechaAlta, Operador, "
                   "LibreTexto1 FROM Bancos"),
              QStringList{"B1|Banco Uno|ES6812345678061234567890|CAGLESMMXXX|57200001|0|<null>|<null>|<null>|<null>|<null>|<null>"});
    EXPECT_EQ(rows("SELECT Codigo, Descripcion, FianzaAlquiler, CodigoCYC, Cuenta, Swift FROM FormasPago"),
              QStringList{"G30|Giro a 30|0|<null>|<null>|<null>"});
    EXPECT_EQ(rows("SELECT Numero, Remesa, ImportePdte, Seleccionado, GastosImpago, MotivoImpago, CancelacionAsientoNumero, "
                   "ImpagoNuevoEfecto, ImpagoAnteriorEfecto, NumeroCheque FROM Efectos ORDER BY Numero"),
              (QStringList{"1|7|121.5|0|0|<null>|<null>|<null>|<null>|<null>", "2|<null>|50|0|0|<null>|<null>|<null>|<null>|<null>",
                           "3|<null>|8|0|0|<null>|<null>|<null>|<null>|<null>"}));
    EXPECT_EQ(rows("SELECT Numero, Serie, Tipo, Estado, Banco FROM RemesasCobros ORDER BY Numero"),
              (QStringList{"12|0|0|0|<null>", "7|0|0|1|<null>"}));
    EXPECT_EQ(rows("SELECT Efectos.Numero, RemesasCobros.Estado FROM Efectos JOIN RemesasCobros ON "
                   "(Efectos.Empresa = RemesasCobros.Empresa AND Efectos.Remesa = RemesasCobros.Numero)"),
              QStringList{"1|1"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RemesasPagos"), QStringList{"0"});

    // The components read the upgraded rows.
    std::unique_ptr<TdcBancos> bancos(CreateDataComponent<TdcBancos>(nullptr, conn.get()));
    ASSERT_TRUE(bancos->SelectByPK(Variant(QStringLiteral("B1"))));
    EXPECT_EQ(bancos->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Banco Uno"));
    EXPECT_EQ(bancos->FieldByName(QStringLiteral("Estatus"))->DisplayText(), QStringLiteral("Activo"));
    std::unique_ptr<TdcRemesasCobros> remesas(CreateDataComponent<TdcRemesasCobros>(nullptr, conn.get()));
    ASSERT_TRUE(remesas->SelectByPK(Variant(QStringLiteral("7"))));
    EXPECT_EQ(remesas->FieldByName(QStringLiteral("Estado"))->DisplayText(), QStringLiteral("Procesada"));
    conn.reset();
    Session() = saved;
}

// A database of version 52 with a desk and a registered movement: the desk
// gains its warehouse and free fields, the movement its count, limit,
// balance and analytic centre, and the operations and counts tables come.
TEST(PortfolioUpgrade, CashDesksAndMovementsOfVersion52KeepTheirRows)
{
    const TkxSession saved = Session();
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = BaseAnterior(db, 52, {"Cajas", "CajasMovimientos"});
    const auto exec = [&](const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); };
    exec("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno')");
    exec("INSERT INTO Cajas (Empresa, Codigo, Descripcion, Contabilizar, CajonActivo, CuentaCaja, CuentaDiferencias) "
         "VALUES (1, 'CENTRAL', 'CAJA CENTRAL', 1, 0, '57000001', '57000001')");
    exec("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, TipoOperacion, Documento) "
         "VALUES (1, '000000001', 0, 'CENTRAL', 1, 0, 'A-15')");

    KxUpgradeTestDatabase(db);

    const auto rows = [&](const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); };
    EXPECT_EQ(rows("SELECT Codigo, Descripcion, CuentaCaja, Almacen, LibreTexto1, LibreNumerico1 FROM Cajas"),
              QStringList{"CENTRAL|CAJA CENTRAL|57000001|<null>|<null>|0"});
    EXPECT_EQ(rows("SELECT Numero, Estado, Documento, NumeroCierre, ImporteMaximo, SaldoArqueo, CentroContable "
                   "FROM CajasMovimientos"),
              QStringList{"000000001|1|A-15|<null>|0|0|<null>"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CajasOperaciones"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CajasMovimientosCierre"), QStringList{"0"});
    std::unique_ptr<TdcCajasOperaciones> operaciones(CreateDataComponent<TdcCajasOperaciones>(nullptr, conn.get()));
    operaciones->AddDefaults(1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CajasOperaciones"), QStringList{"6"});
    conn.reset();
    Session() = saved;
}

} // namespace
