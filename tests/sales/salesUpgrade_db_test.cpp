// A database of the version before the sales data (31), brought up to this
// program's by the start-up and the upgrade, once per backend: every
// customer and bank account is kept, the customers complete their record
// (invoicing themselves, with the defaults of a new customer) and an
// account's number code becomes its text; the customers' new tables exist.
#include "sales/dmClientes.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

using T = TFieldType;

// The customers and their accounts as version 31 had them.
QList<TkxTableDecl> TablesOfVersion31()
{
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("Clientes");
    clientes.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)), NotNull(SchemaColumn("Codigo", T::Integer)),
                        SchemaColumn("Nombre", T::String, 100), WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
                        SchemaColumn("NIF", T::String, 20)};
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    clientes.PerCompany = true;
    TkxTableDecl cuentas;
    cuentas.Name = QStringLiteral("ClientesCtaPago");
    cuentas.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)),
                       NotNull(SchemaColumn("Cliente", T::Integer)),
                       NotNull(SchemaColumn("Codigo", T::Smallint)),
                       SchemaColumn("NumeroCuenta", T::String, 34),
                       SchemaColumn("Swift", T::String, 11),
                       SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
                       SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
                       WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
                       WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0")};
    cuentas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    cuentas.PerCompany = true;
    return {clientes, cuentas};
}

TEST(SalesUpgrade, CustomersAndTheirAccountsOfVersion31AreKeptWhole)
{
    const TkxSession saved = Session();
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 4;
    Session().AuditDataChanges = false;
    RegisterLibraries({&app::Library(), &sales::Library()});
    TkxTestDatabase db;
    auto conn = KxConnectTestDatabase(db);
    CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
    app::WriteVersion(*conn, 31, 0);
    CreateTables(*conn, TablesOfVersion31());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Estatus, NIF) VALUES "
                                       "(1, 7, 'Bar Pepe', 0, 'B12345678'), (1, -2, 'Posible', 1, NULL), (2, 7, 'Otra', 0, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, NumeroCuenta, Swift, "
                                       "SEPA_ReferenciaMandato, SEPA_TipoPago, SEPA_TipoMandato) VALUES "
                                       "(1, 7, 1, 'ES9121000418450200051332', 'CAIXESBBXXX', 'M-1', 1, 1), "
                                       "(1, 7, 12, 'ES0021000418450200051332', NULL, NULL, 0, 0)"));

    // What the start-up and the upgrade do.
    app::InitializeDatabase(*conn);
    app::TkxBDScript script;
    script.Connect = [&] { return KxConnectTestDatabase(db); };
    QStringList log;
    script.Log = [&](const QString& line) { log << line; };
    ASSERT_TRUE(script.UpgradeDatabase()) << log.join(u'\n').toStdString();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")),
              QStringList{QStringLiteral("%1|%2").arg(app::kDatabaseVersion).arg(app::kDatabaseRevision)});
    EXPECT_EQ(app::kDatabaseVersion, 32);

    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Empresa, Codigo, Nombre, Estatus, NIF, FacturarA, PermiteDtoCant, "
                                                "PermiteComision, ValorarAlbaran, EnviarATPV, TTelefono3, TipoNIF "
                                                "FROM Clientes ORDER BY Empresa, Codigo"),
                          true),
              (QStringList{"1|-2|Posible|1|<null>|-2|1|1|1|1|6|1", "1|7|Bar Pepe|0|B12345678|7|1|1|1|1|6|1",
                           "2|7|Otra|0|A1|7|1|1|1|1|6|1"}));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Cliente, Codigo, NumeroCuenta, Swift, SEPA_ReferenciaMandato, SEPA_TipoPago, "
                                                "SEPA_TipoMandato, ContadorUsada, Cancelada FROM ClientesCtaPago ORDER BY Codigo"),
                          true),
              (QStringList{"7|1|ES9121000418450200051332|CAIXESBBXXX|M-1|1|1|0|0", "7|12|ES0021000418450200051332|<null>|<null>|0|0|0|0"}));

    // The code is text now: an account named in words joins them, in the
    // order of text.
    auto dc = std::unique_ptr<TdcClientesCtaPago>(CreateDataComponent<TdcClientesCtaPago>(nullptr, conn.get()));
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(7);
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("Principal"));
    dc->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo FROM ClientesCtaPago ORDER BY Codigo")),
              (QStringList{"1", "12", "Principal"}));
    // The customers' new tables are there.
    for (const char* table : {"ClientesDirEnvio", "ClientesPrecios", "ClientesContactos", "ClientesCategorias"})
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringList{"0"}) << table;
    Session() = saved;
}

} // namespace
