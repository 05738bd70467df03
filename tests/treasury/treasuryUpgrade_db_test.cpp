// A database of version 35 brought up to this program's by the unattended
// upgrade, once per backend: the banks get their three ledger accounts and
// the suppliers the data their ledger account is kept in line with, every
// row kept, the new columns empty (a supplier's VAT regime "Normal").
#include "treasury/treasuryLibrary.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/frmActualizatBDSteps.h"
#include "app/qzProperties.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"
#include "app/upgradeFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// The banks and suppliers as version 35 had them.
QList<TkxTableDecl> TablesOfVersion35()
{
    // Bancos is declared by hand without CuentaContable, CuentaEfecDescontados and
    // CuentaDeudasPorEfectos, so these can only be there at the end if the upgrade adds them.
    TkxTableDecl bancos;
    bancos.Name = QStringLiteral("Bancos");
    bancos.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)), NotNull(SchemaColumn("Codigo", T::String, 10)),
                      SchemaColumn("Descripcion", T::String, 50), SchemaColumn("CCC", T::String, 34),
                      SchemaColumn("Swift", T::String, 11)};
    bancos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    bancos.PerCompany = true;
    TkxTableDecl proveedores;
    proveedores.Name = QStringLiteral("Proveedores");
    // None of the columns read as new further down, from CuentaContable to RegimenIVA, may be
    // declared here, or the test would no longer prove that the upgrade creates them.
    proveedores.Columns = {NotNull(SchemaColumn("Empresa", T::Smallint)), NotNull(SchemaColumn("Codigo", T::Integer)),
                           SchemaColumn("Nombre", T::String, 100), WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
                           SchemaColumn("NIF", T::String, 20), SchemaColumn("FormatoDocumentos", T::String, 50),
                           SchemaColumn("Email1", T::String, 100), SchemaColumn("Email2", T::String, 100),
                           SchemaColumn("Idioma", T::String, 10)};
    proveedores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    proveedores.PerCompany = true;
    return {bancos, proveedores};
}

TEST(TreasuryUpgrade, BanksAndSuppliersGetTheirAccountColumns)
{
    // Session() is shared by the whole program, so a copy is kept and put back at the end;
    // otherwise company 1 and the audit setting would leak into later tests.
    const TkxSession saved = Session();
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    RegisterLibraries({&app::Library(), &treasury::Library()});
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn = KxConnectTestDatabase(db);
    // _Properties has to exist before WriteVersion, which records in it that the database stands
    // at version 35.
    CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
    app::WriteVersion(*conn, 35, 0);
    // Empresa is taken from the current declarations, unlike the two tables under test, which come
    // from the old ones.
    CreateTables(*conn, {TableOf(masters::MastersTables(), QStringLiteral("Empresa"))});
    CreateTables(*conn, TablesOfVersion35());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Uno')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Bancos (Empresa, Codigo, Descripcion) VALUES (1, 'B1', 'Banco')"));
    // The row has values from before the upgrade in Codigo, Nombre and NIF, so the check below can
    // tell a kept row from one lost or rebuilt.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NIF) VALUES (1, 7, 'Sol', 'B1')"));

    // The upgrade is given the test database, not this connection; conn stays open and reads the
    // result afterwards.
    KxUpgradeTestDatabase(db);

    // Compared with the program's own constant, so the expectation follows when the database
    // version rises.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")),
              QStringList{QString::number(app::kDatabaseVersion)});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, Nombre, CuentaContable, CuentaEfecDescontados, "
                                                "CuentaDeudasPorEfectos FROM Bancos"),
                          true),
              QStringList{QStringLiteral("B1|Banco|<null>|<null>|<null>")});
    // Of the twelve fields, the first three are the values inserted above, the next eight are null
    // and RegimenIVA is 0. Nulls are spelled out as <null>, so a column filled with empty text
    // would fail.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, Nombre, NIF, CuentaContable, NombreFiscal, Responsable, "
                                                "DirFiscal1, Poblacion, CPostal, Telefono1, Fax, RegimenIVA FROM Proveedores"),
                          true),
              QStringList{QStringLiteral("7|Sol|B1|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|0")});
    // The connection is closed while the test's session values still hold, and before db goes out
    // of scope.
    conn.reset();
    Session() = saved;
}

} // namespace
