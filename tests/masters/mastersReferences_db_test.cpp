// The masters that other masters name, on a real database, once per
// backend: a country of postcodes or of a carrier, a currency with
// exchange rates and an accounting group of the accounts configuration are
// not deleted, and the message names the table that uses them; a carrier
// goes with its tariffs and a currency with its coins and notes; a master
// nobody names is deleted.
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmTransporte.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace masters;

namespace {

// Deletes masters through their data components and checks, by reading the tables back, which rows
// stay and which go. SetUp fills the database so that some masters are named by other tables, some
// own detail rows and some are named by nobody; the tests depend on exactly that arrangement. Each
// test opens a master by its code with Open(), calls Delete() and compares the remaining rows
// through Rows(). The global session is copied first and restored at the end, since the company
// set in it decides which carrier a code refers to.
class MastersReferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&masters::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        // ES is named by a postcode, FR by the carrier Geodis and IT by nobody; Nacional is named
        // by an accounts row and Export is not. Seur exists in companies 1 and 2 with the tariff
        // 08 in both, which shows whether a delete keeps to its own company. Adding a row that
        // names IT, EUR or Export would break the second test.
        for (const char* sql : {
                 "INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España'), ('FR', 'Francia'), ('IT', 'Italia')",
                 "INSERT INTO CodigosPostales (Pais, Codigo, Poblacion) VALUES ('ES', '28001', 'Madrid')",
                 "INSERT INTO Transportistas (Empresa, Codigo, Pais) VALUES (1, 'Seur', NULL), (1, 'Geodis', 'FR'), (2, 'Seur', NULL)",
                 "INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES (1, 'Seur', '08', 12), "
                 "(1, 'Seur', '28', 9), (2, 'Seur', '08', 11)",
                 "INSERT INTO Monedas (Codigo, Descripcion) VALUES ('EUR', 'Euro'), ('USD', 'Dólar')",
                 "INSERT INTO MonedasFracciones (CodigoMoneda, CodigoFraccion, Valor) VALUES ('EUR', '1 EURO', 1), ('EUR', '2 EUROS', 2)",
                 "INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (1, 'Nacional'), (1, 'Export')",
                 "INSERT INTO GruposContablesCtas (Empresa, GrupoContableNegocio, GrupoContableProducto, CtaVentas) "
                 "VALUES (1, 'Nacional', NULL, '70000001')",
             })
            conn->ExecuteDirect(QString::fromUtf8(sql));
        // The rate belongs to USD on purpose: EUR has only coins and can be deleted, while USD is
        // held back by this row.
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO MonedasCotizaciones (Fecha, Moneda, Cotizacion) "
                                              "VALUES ('2026-03-02 00:00:00', 'USD', 1.08)"));
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // Each row comes back as one string with its columns joined by a bar, such as "1|Geodis".
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    // The code alone is passed, also for tables that have a company column. The carrier test shows
    // that the row opened is then the one of the session's company, 1.
    template <class C>
    std::unique_ptr<C> Open(const char* code)
    {
        auto dc = std::unique_ptr<C>(CreateDataComponent<C>(nullptr, conn.get()));
        // An ASSERT macro cannot be used in a function that returns a value, so a row that is not
        // found is recorded as a failure and the component is returned all the same.
        EXPECT_TRUE(dc->SelectByPK(Variant(QString::fromUtf8(code))));
        return dc;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(MastersReferences, AMasterOthersNameIsKeptAndTheMessageNamesTheirTable)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<TkxDataComponent>()> open;
        // This is the table's display name as it appears in the message, not its SQL name:
        // "Codigos Postales" for CodigosPostales.
        const char* usedIn;
    } cases[] = {
        {"a country of postcodes", [&] { return std::unique_ptr<TkxDataComponent>(Open<TdcPaises>("ES")); }, "Codigos Postales"},
        {"the country of a carrier", [&] { return std::unique_ptr<TkxDataComponent>(Open<TdcPaises>("FR")); }, "Transportistas"},
        {"a currency with exchange rates", [&] { return std::unique_ptr<TkxDataComponent>(Open<TdcMonedas>("USD")); },
         "Monedas Cotizaciones"},
        {"the business group of an accounts row",
         [&] { return std::unique_ptr<TkxDataComponent>(Open<TdcGruposContablesNegocio>("Nacional")); },
         "Tabla Configuración Cuentas Contables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = c.open();
        try {
            dc->Delete();
            // Reached only if Delete() returns normally, which means that a master in use has been
            // removed.
            ADD_FAILURE() << "deleted";
        } catch (const EStop& e) {
            // Only the beginning is compared, so any text after the table's name is left
            // unchecked. The name is read as UTF-8 because one of them has an accent.
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("No es posible borrar este registro porque está siendo utilizado en la tabla %1.").arg(QString::fromUtf8(c.usedIn))))
                << e.Message().toStdString();
        }
    }
    // The exception alone would not prove that the row survived, so the three tables are read back
    // whole after all the cases.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Paises ORDER BY Codigo")), (QStringList{"ES", "FR", "IT"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Monedas ORDER BY Codigo")), (QStringList{"EUR", "USD"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM GruposContablesNegocio ORDER BY Codigo")), (QStringList{"Export", "Nacional"}));
}

// Four deletes in company 1 that must all go through. The checks then look at the masters, at the
// detail rows and at the neighbours that have to remain.
TEST_F(MastersReferences, ACarrierGoesWithItsTariffsAndACurrencyWithItsCoinsAndNotes)
{
    // The temporary component lives until the end of the statement. Company 1's Seur has the
    // tariffs 08 and 28, and both must go with it.
    Open<TdcTransportistas>("Seur")->Delete();
    Open<TdcMonedas>("EUR")->Delete();
    // Nobody names Italy or the export group.
    Open<TdcPaises>("IT")->Delete();
    // The one accounts row names Nacional, so Export is free to go while Nacional stays.
    Open<TdcGruposContablesNegocio>("Export")->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM Transportistas ORDER BY Empresa, Codigo")),
              (QStringList{"1|Geodis", "2|Seur"}));
    // The other company's carrier of the same code keeps its tariff.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Transportista, Codigo FROM TransportistasTarifas")), (QStringList{"2|Seur|08"}));
    // COUNT(*) yields one row, hence the text "0" and not an empty list. Both fractions belonged
    // to EUR.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM MonedasFracciones")), (QStringList{"0"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Paises ORDER BY Codigo")), (QStringList{"ES", "FR"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM GruposContablesNegocio")), (QStringList{"Nacional"}));
}

} // namespace
