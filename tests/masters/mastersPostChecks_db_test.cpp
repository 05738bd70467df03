// A postcode and an exchange rate name a country and a currency that must
// exist: posting one that does not is refused, on both backends, before the
// database is asked, with a message naming the field.
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersLibrary.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace masters;

namespace {

// Drives data components through append, fill and post against a test database that knows one
// country and one currency, and compares the message raised with the rows that end up stored. The
// fixture copies the global session before changing it, registers the masters library, creates the
// tables and inserts the two rows. A single test then walks a list of cases over that one
// database, so what an earlier case stores is still there for the later ones. TearDown drops the
// connection and puts the session back.
class MastersPostChecks : public ::testing::Test {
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
        // With only ES and EUR stored, the codes ZZ and USD used by the cases have no row to refer
        // to.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion) VALUES ('EUR', 'Euro')"));
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db, so that it would also be destroyed before it.
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(MastersPostChecks, PostcodeAndRateNameAnExistingCountryAndCurrency)
{
    const struct {
        const char* name;
        // Returning the base class lets one loop handle both components. The component is created
        // when the case runs, not when the list is built.
        std::function<std::unique_ptr<TkxDataComponent>()> create;
        const char* field;
        const char* value;
        QString message; // empty: saved
        const char* countSql;
    } cases[] = {
        {"postcode of an unknown country",
         [&] { return std::unique_ptr<TkxDataComponent>(CreateDataComponent<TdcCodigosPostales>(nullptr, conn.get())); },
         "Pais", "ZZ", QStringLiteral("El valor \"ZZ\" de País no existe en la tabla \"Paises\"."),
         "SELECT Codigo FROM CodigosPostales WHERE Codigo = '99999'"},
        {"postcode of a known country",
         [&] { return std::unique_ptr<TkxDataComponent>(CreateDataComponent<TdcCodigosPostales>(nullptr, conn.get())); },
         "Pais", "ES", QString(), "SELECT Codigo FROM CodigosPostales WHERE Codigo = '99999'"},
        {"rate of an unknown currency",
         [&] { return std::unique_ptr<TkxDataComponent>(CreateDataComponent<TdcMonedasCotizaciones>(nullptr, conn.get())); },
         "Moneda", "USD", QStringLiteral("El valor \"USD\" de Moneda no existe en la tabla \"Monedas\"."),
         "SELECT Moneda FROM MonedasCotizaciones"},
        {"rate of a known currency",
         [&] { return std::unique_ptr<TkxDataComponent>(CreateDataComponent<TdcMonedasCotizaciones>(nullptr, conn.get())); },
         "Moneda", "EUR", QString(), "SELECT Moneda FROM MonedasCotizaciones"},
    };
    // Order matters within each pair: the refused case comes first. Both postcode cases use the
    // code 99999, so with the accepted one ahead the refused one would count 1 row instead of 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TkxDataComponent> dc = c.create();
        dc->AppendRecord();
        // FindField may give null, which lets the loop fill Codigo for postcodes and Cotizacion
        // for rates without knowing which component it holds. The field under test goes through
        // FieldByName, as it has to exist.
        if (TField* codigo = dc->FindField(QStringLiteral("Codigo"))) codigo->SetValue(QStringLiteral("99999"));
        if (TField* cotizacion = dc->FindField(QStringLiteral("Cotizacion"))) cotizacion->SetValue(1.08);
        dc->FieldByName(QString::fromLatin1(c.field))->SetValue(QString::fromLatin1(c.value));
        // An empty text stands for a Post that raised nothing, so this one comparison covers both
        // refused and saved cases.
        EXPECT_EQ(KxMessageOf([&] { dc->Post(); }), c.message);
        // A refused record is still pending in the component and is dropped before the count; a
        // saved one has nothing left to cancel.
        if (!c.message.isEmpty()) dc->Cancel();
        EXPECT_EQ(KxQueryRows(*conn, QString::fromLatin1(c.countSql)).size(), c.message.isEmpty() ? 1 : 0);
    }
}
