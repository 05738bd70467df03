// The production orders' header on a real database, once per backend: a
// new order's defaults, what a save stamps, and the planned cost its amount
// operation computes.
#include "production/dmProduccion.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "production/productionLibrary.h"
#include "production/productionSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace production;

namespace {

class OrdenesProduccion : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        RegisterLibraries({&production::Library()});
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 14), QTime(10, 30)));
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, ProductionTables());
        });
        cab.reset(CreateDataComponent<TdcOrdenesProduccionCab>(nullptr, conn.get()));
    }
    void TearDown() override
    {
        cab.reset();
        conn.reset();
        SetCurrentDateTime(QDateTime());
        Session() = saved;
    }
    TField* F(const char* name) const { return cab->FieldByName(QString::fromLatin1(name)); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TdcOrdenesProduccionCab> cab;
};

// A new order is a normal, planned order of series A dated today, for the
// task "P"; its save sets the planned end to its date and stamps the user.
TEST_F(OrdenesProduccion, ANewOrderTakesItsDefaultsAndItsSaveTheEndDateAndStamps)
{
    cab->SelectAll();
    cab->Append();
    EXPECT_EQ(F("Tipo")->AsInteger(), 0);
    EXPECT_EQ(F("Estado")->AsInteger(), 0);
    EXPECT_EQ(F("Serie")->AsInteger(), 1);
    EXPECT_EQ(F("Fecha")->AsDateTime(), QDateTime(QDate(2026, 5, 14), QTime(0, 0)));
    EXPECT_EQ(F("TipoTareaMarcaje")->AsString(), QStringLiteral("P"));
    F("Numero")->SetAsString(QStringLiteral("A000001"));
    F("AlmacenProduccion")->SetAsString(QStringLiteral("ALM"));
    F("Fecha")->SetAsDateTime(QDateTime(QDate(2026, 5, 20), QTime(0, 0)));
    cab->Post();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Operador, CASE WHEN FechaFinalizacionPrevista = Fecha THEN 1 "
                                                "ELSE 0 END FROM OrdenesProduccionCab")),
              QStringList{QStringLiteral("A000001|7|1")});
    EXPECT_EQ(F("FechaFinalizacionPrevista")->AsDateTime(), QDateTime(QDate(2026, 5, 20), QTime(0, 0)));
}

// Importe = Cantidad x Precio kept to four decimals, an exact half to the
// even digit (values worked out with Python's decimal module,
// ROUND_HALF_EVEN).
TEST_F(OrdenesProduccion, TheAmountIsQuantityTimesPriceHalvesToEven)
{
    struct Caso {
        const char *cantidad, *precio, *importe;
    } casos[] = {
        {"3", "12.5", "37.5"},          {"0.5", "0.0001", "0"},        {"1.5", "0.0001", "0.0002"},
        {"2.5", "0.0001", "0.0002"},    {"0.3333", "0.3333", "0.1111"}, {"-1.5", "0.0001", "-0.0002"},
        {"7", "0", "0"},
    };
    cab->SelectAll();
    cab->Append();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cantidad);
        F("Cantidad")->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(c.cantidad)));
        F("Precio")->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(c.precio)));
        cab->CalcImporte();
        EXPECT_EQ(F("Importe")->AsCurrency(), *Money::FromSqlText(QString::fromLatin1(c.importe)));
    }
}

} // namespace
