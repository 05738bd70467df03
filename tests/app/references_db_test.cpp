// Groups and the masters' keys on a real database, once per backend: a
// group with users is not deleted and the message names the users' table,
// a group's rights and denied companies go with it; a database of version
// 46 brought up by the unattended upgrade keeps its rows and gets the keys,
// the rows they would refuse removed (or, for a code that may be missing,
// cleared), and the group of users whose group had been deleted made again.
#include "usersFixture.h"

#include "app/frmActualizatBDSteps.h"
#include "app/qzProperties.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "app/upgradeFixture.h"

#include <QTemporaryDir>

namespace {

class GroupReferences : public Users {
protected:
    // One string per row, its columns joined by a bar and a null written as <null>, so a whole
    // result can be compared with one list.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
};

TEST_F(GroupReferences, AGroupWithUsersIsKeptAndAGroupGoesWithItsRightsAndCompanies)
{
    // Ventas has a user, Ana, while Almacen has none but holds two rights and one company. Admin
    // is not inserted here: it comes with the database the fixture prepares.
    for (const char* sql : {"INSERT INTO UsuariosGrupos (Nombre) VALUES ('Ventas'), ('Almacen')",
                            "INSERT INTO Usuarios (ID, Login, Grupo) VALUES (7, 'ana', 'Ventas')",
                            "INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'GN001', 1), "
                            "('Almacen', 'GN001', 1), ('Almacen', 'GN002', 1)",
                            "INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Almacen', 2), ('Ventas', 2)"})
        conn->ExecuteDirect(QString::fromLatin1(sql));
    for (const char* group : {"Admin", "Ventas"}) {
        SCOPED_TRACE(group);
        app::TdcUsuariosGrupos groups(nullptr, conn.get());
        ASSERT_TRUE(groups.SelectByPK(Variant(QString::fromLatin1(group))));
        // Caught by hand because the message matters as well as the exception. If Delete returns,
        // ADD_FAILURE records it and the loop still goes on to the next group.
        try {
            groups.Delete();
            ADD_FAILURE() << "deleted";
        } catch (const EStop& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("No es posible borrar este registro porque está siendo utilizado en la tabla Usuarios.")))
                << e.Message().toStdString();
        }
    }
    app::TdcUsuariosGrupos groups(nullptr, conn.get());
    ASSERT_TRUE(groups.SelectByPK(Variant(QStringLiteral("Almacen"))));
    // No user belongs to Almacen, so the delete goes through and takes its dependent rows along:
    // of the three rights only Ventas with GN001 stays, and of the two company rows only that of
    // Ventas.
    groups.Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM UsuariosGrupos ORDER BY Nombre")), (QStringList{"Admin", "Ventas"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Grupo, Modulo FROM UsuariosGruposPermisos")), (QStringList{"Ventas|GN001"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Grupo, Empresa FROM UsuariosGruposEmpresa")), (QStringList{"Ventas|2"}));
}

// A database that says it is of version 46, with the tables as that version
// had them, brought up by the program's unattended upgrade.
class ReferencesUpgrade : public ::testing::Test {
protected:
    // Builds the old database in order: library registered, connection made, tables created,
    // version written. The session is replaced by a fresh one with auditing of data changes off,
    // and the saved one comes back in TearDown.
    void SetUp() override
    {
        saved = Session();
        Session() = TkxSession();
        Session().AuditDataChanges = false;
        RegisterLibraries({&app::Library()});
        conn = KxConnectTestDatabase(db);
        QList<TkxTableDecl> tables;
        // Tables declared after version 46 are left out, and the others are cut back to their form
        // at 46, so the upgrade has to bring in whatever is newer.
        for (const TkxTableDecl& t : DeclaredTables())
            if (t.Version <= 46) tables << TableAtVersion(t, 46);
        CreateTables(*conn, tables);
        // The upgrade must find 46 here; the test later expects this mark to have moved to
        // kDatabaseVersion.
        app::WriteVersion(*conn, 46, 0);
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // Works from the test database, not from conn, which stays open throughout and is used
    // afterwards to read the result.
    void Upgrade()
    {
        KxUpgradeTestDatabase(db);
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db so that it is destroyed before it, even without the reset in TearDown.
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(ReferencesUpgrade, ADatabaseOfVersion46KeepsItsRowsAndGetsTheKeys)
{
    // Good rows are mixed with rows whose master is absent: country XX, currency GBP, carrier Ido,
    // accounting group Borrado and user groups Almacen and Viejo. They can be inserted only
    // because the tables of version 46 do not have these keys yet. Some masters exist in company 1
    // alone, which tests that the keys include Empresa.
    for (const char* sql : {
             "INSERT INTO Paises (Codigo) VALUES ('ES')",
             "INSERT INTO CodigosPostales (Pais, Codigo) VALUES ('ES', '28001'), ('XX', '99999')",
             "INSERT INTO Transportistas (Empresa, Codigo, Pais) VALUES (1, 'Seur', 'XX'), (1, 'Mrw', ''), (1, 'Dhl', 'ES')",
             "INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES (1, 'Seur', '08', 12), "
             "(1, 'Dhl', '08', 10), (1, 'Ido', '08', 9), (2, 'Seur', '08', 11)",
             "INSERT INTO Monedas (Codigo) VALUES ('EUR')",
             "INSERT INTO MonedasFracciones (CodigoMoneda, CodigoFraccion, Valor) VALUES ('EUR', '1 EURO', 1), ('GBP', '1 POUND', 1)",
             "INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (1, 'Nacional')",
             "INSERT INTO GruposContablesCtas (Empresa, GrupoContableNegocio, CtaVentas) VALUES (1, 'Nacional', '7001'), "
             "(1, 'Borrado', '7002'), (2, 'Nacional', '7003')",
             "INSERT INTO UsuariosGrupos (Nombre) VALUES ('Admin'), ('Ventas')",
             "INSERT INTO Usuarios (ID, Login, Grupo) VALUES (0, 'Admin', 'Admin'), (5, 'ana', 'Almacen'), (6, 'luis', '')",
             "INSERT INTO UsuariosGruposPermisos (Grupo, Modulo) VALUES ('Ventas', 'GN001'), ('Almacen', 'GN002'), ('Viejo', 'GN003')",
             "INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 3), ('Viejo', 2)",
         })
        conn->ExecuteDirect(QString::fromLatin1(sql));
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO MonedasCotizaciones (Fecha, Moneda, Cotizacion) VALUES "
                                          "('2026-03-02 00:00:00', 'EUR', 1), ('2026-03-02 00:00:00', 'GBP', 1.2)"));

    Upgrade();

    EXPECT_EQ(Rows(QStringLiteral("SELECT Version FROM _Properties")), QStringList{QString::number(app::kDatabaseVersion)});
    // What the keys refuse went; the rest stayed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Pais, Codigo FROM CodigosPostales")), QStringList{"ES|28001"});
    // A carrier may lack a country, so the row stays and only the code is cleared: the unknown XX
    // of Seur and the empty text of Mrw both become null, since an empty text would match no
    // country either.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Pais FROM Transportistas ORDER BY Codigo")),
              (QStringList{"Dhl|ES", "Mrw|<null>", "Seur|<null>"}));
    // Seur lost its country but not its row, so its rate in company 1 stays. The rate of company 2
    // goes because Seur exists only in company 1, and that of Ido because there is no such
    // carrier.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Transportista FROM TransportistasTarifas ORDER BY Empresa, Transportista")),
              (QStringList{"1|Dhl", "1|Seur"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT CodigoMoneda FROM MonedasFracciones")), QStringList{"EUR"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Moneda FROM MonedasCotizaciones")), QStringList{"EUR"});
    // The group code is cleared, not the account row. Nacional with account 7003 loses its code
    // although the name exists, because that group belongs to company 1 and the row to company 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, GrupoContableNegocio, CtaVentas FROM GruposContablesCtas ORDER BY CtaVentas")),
              (QStringList{"1|Nacional|7001", "1|<null>|7002", "2|<null>|7003"}));
    // Ana's deleted group is there again; Luis has none.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM UsuariosGrupos ORDER BY Nombre")), (QStringList{"Admin", "Almacen", "Ventas"}));
    // A group is made again only when a user names it: Almacen returns for Ana, while Viejo, named
    // only by rights and company rows, does not. Luis's empty group becomes null.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, Grupo FROM Usuarios ORDER BY ID")), (QStringList{"0|Admin", "5|Almacen", "6|<null>"}));
    // GN002 survives only if Almacen is made again before rights without a group are removed; in
    // the opposite order Ana's group would come back without its rights.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Grupo, Modulo FROM UsuariosGruposPermisos ORDER BY Grupo")),
              (QStringList{"Almacen|GN002", "Ventas|GN001"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Grupo, Empresa FROM UsuariosGruposEmpresa")), QStringList{"Ventas|3"});

    // The keys are in the database: a used row is refused, a detail goes
    // with its master.
    const char* refused[] = {"DELETE FROM Paises WHERE Codigo = 'ES'", "DELETE FROM Monedas WHERE Codigo = 'EUR'",
                             "DELETE FROM GruposContablesNegocio WHERE Codigo = 'Nacional'",
                             "DELETE FROM UsuariosGrupos WHERE Nombre = 'Almacen'"};
    // Each of these masters is still in use: ES by a postal code and by Dhl, EUR by a fraction and
    // a quotation, Nacional by account 7001 and Almacen by Ana.
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        // Plain SQL goes past the data components, so the refusal has to come from the database's
        // own key.
        EXPECT_THROW(conn->ExecuteDirect(QString::fromLatin1(sql)), EDBForeignKey);
    }
    conn->ExecuteDirect(QStringLiteral("DELETE FROM Transportistas WHERE Codigo = 'Dhl'"));
    // Ventas has no user in this test, so nothing holds it back, and its right GN001 and its
    // company 3 go with it.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM UsuariosGrupos WHERE Nombre = 'Ventas'"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Transportista FROM TransportistasTarifas ORDER BY Transportista")),
              QStringList{"1|Seur"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Grupo FROM UsuariosGruposPermisos")), QStringList{"Almacen"});
    // Ventas with company 3 was the last row the upgrade had left here, so the table ends up
    // empty.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM UsuariosGruposEmpresa")), QStringList{"0"});
}

} // namespace
